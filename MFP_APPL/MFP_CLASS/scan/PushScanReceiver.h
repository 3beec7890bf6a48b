#pragma once

// The receiving side of a push scan's hand-over in a normal instance: the
// push-scan instance names the folder it saved into, and this instance shows
// that folder in the browser's chosen-folder view (view mode 6) when nothing
// keeps it from doing so. The core calls it from the bus; the panel of
// pictures on the computer, once made, is the target that keeps the sub-view
// and shows the folder in its grid.
// Main thread only.

#include <QString>

#include <cstdint>

class PushScanReceiver {
public:
    // The panel that shows handed-over folders.
    class Target {
    public:
        virtual ~Target();
        // The panel's sub-view: 0 My Box, 1 chosen folder, 2 recent history, 3 search.
        virtual std::int32_t handOverSubView() const = 0;
        virtual void setHandOverSubView(std::int32_t subView) = 0;
        // Makes `folder` the chosen folder and shows it in the grid (through
        // the browser's view mode 6 when the panel is not in front).
        virtual void showHandedOverFolder(const QString& folder) = 0;
    };

    static PushScanReceiver& shared();
    // The panel registers itself while it exists; nullptr goes back to the
    // receiver's own sub-view.
    void setTarget(Target* target) { mTarget = target; }
    Target* target() const { return mTarget; }

    // The observer of a hand-over: "YES" when the folder is shown, else "NO".
    QString mNotified(const QString& folder);
    // Shows `folder` unless the scanner is busy, a dialog is open or the
    // detail window is up; true when it was shown.
    bool mQueryRefreshViewArea(const QString& folder);

    // The disk views' sub-view: 0 My Box, 1 chosen folder, 2 recent history, 3 search.
    std::int32_t subView() const;
    void setSubView(std::int32_t subView);
    // A later showing of the recent history reads its pictures anew.
    bool historyCacheFlushPending() const { return mFlushHistoryCache; }

private:
    Target* mTarget = nullptr;
    std::int32_t mSubView = 0;
    bool mFlushHistoryCache = false;
};
