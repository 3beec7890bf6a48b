#pragma once

// The browser's top-level window. While long work blocks clicks it drops
// the pointer and key events aimed at it (a click while the application is
// inactive only activates it); while a name is edited in place a press or a
// wheel turn first tells the rename to end. Closing is refused while clicks
// are blocked. Main thread only.

#include <QWidget>

#include <functional>

class BrowserWindow : public QWidget {
    Q_OBJECT
public:
    explicit BrowserWindow(QWidget* parent = nullptr);
    ~BrowserWindow() override;

    void setAcceptsLeftMouseEvent(bool accepts) { mAcceptsLeftMouseEvent = accepts; }
    bool acceptsLeftMouseEvent() const { return mAcceptsLeftMouseEvent; }
    void setNameChangeMode(bool on) { mIsNameChangeMode = on; }
    bool isNameChangeMode() const { return mIsNameChangeMode; }
    // The close button: while disabled (a scan runs) it closes nothing, and
    // the window system is asked to withdraw it.
    void setCloseButtonEnabled(bool enabled);
    bool isCloseButtonEnabled() const { return mCloseButtonEnabled; }
    // Once the user asked to close the window.
    bool isUserClose() const { return mIsUserClose; }

    // Whether the window may close now; a yes marks a close by the user.
    bool windowShouldClose();
    // Runs when the window closes.
    void setWillClose(std::function<void()> handler) { mWillClose = std::move(handler); }
    // Replaces the answer to "is the application active" (tests).
    static void setApplicationActiveCheckForTest(std::function<bool()> check);

    // What the filter does with an event of type `type` and button `button`
    // aimed at the window; exposed so the rules can be checked one by one.
    enum class Verdict { Pass, Drop, Activate };
    Verdict verdict(int type, Qt::MouseButton button) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tells the rename observers of a press or scroll while a name is edited
    // in place; true when that ended the edit, so the event hits nothing.
    bool endsNameChange(QEvent* event);
    bool mAcceptsLeftMouseEvent = true;
    bool mIsNameChangeMode = false;
    quint64 mLastToldTimestamp = 0;
    bool mIsUserClose = false;
    bool mCloseButtonEnabled = true;
    std::function<void()> mWillClose;
};
