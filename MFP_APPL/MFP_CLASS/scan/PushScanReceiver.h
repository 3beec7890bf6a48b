#pragma once

// The receiving side of a push scan's hand-over in a normal instance: the
// push-scan instance names the folder it saved into, and this instance shows
// that folder in the browser's chosen-folder view (view mode 6) when nothing
// keeps it from doing so. The pictures-on-the-computer panel takes these two
// calls over when it exists; until then the core calls them from the bus.
// Main thread only.

#include <QString>

#include <cstdint>

class PushScanReceiver {
public:
    static PushScanReceiver& shared();

    // The observer of a hand-over: "YES" when the folder is shown, else "NO".
    QString mNotified(const QString& folder);
    // Shows `folder` unless the scanner is busy, a dialog is open or the
    // detail window is up; true when it was shown.
    bool mQueryRefreshViewArea(const QString& folder);

    // The disk views' sub-view: 0 My Box, 1 chosen folder, 2 recent history, 3 search.
    std::int32_t subView() const { return mSubView; }
    void setSubView(std::int32_t subView) { mSubView = subView; }
    // A later showing of the recent history reads its pictures anew.
    bool historyCacheFlushPending() const { return mFlushHistoryCache; }

private:
    std::int32_t mSubView = 0;
    bool mFlushHistoryCache = false;
};
