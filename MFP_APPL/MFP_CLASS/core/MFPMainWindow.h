#pragma once

// The main-menu window: the application's first window, full or simplified.
// It can refuse the pointer and the keys while the application works, and
// keeps the two main-menu windows apart: each enters itself as the full or
// the simplified window when it is made, and `simpleMode` of gMFPGlobal says
// which of the two is current.
//
// Event filter (all events of the window and its children pass it):
// - while clicks are blocked, or the PDF page-edit window is visible, a left
//   press that arrives while the application is not active only activates
//   the window; every other mouse-button, pointer-move, enter, leave or key
//   event is dropped;
// - key presses and releases are always dropped, and entering and leaving
//   pass only while the window is the active one.
// Menu shortcuts are not key events of the window and still work.
//
// Main thread only.

#include <QEvent>
#include <QMainWindow>

#include <cstdint>
#include <functional>

class MFPMainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum class Kind { Full, Simplified };

    explicit MFPMainWindow(Kind kind = Kind::Full);
    ~MFPMainWindow() override;

    // The simplified window when simpleMode is set, else the full one;
    // nullptr when that window does not exist.
    static MFPMainWindow* currentMainWindow();
    // The browser window while it is active or shown, else the current
    // main-menu window: sheets and alerts attach to it.
    static QWidget* currentActiveWindow();
    static MFPMainWindow* fullWindow();
    static MFPMainWindow* simplifiedWindow();

    Kind kind() const { return mKind; }
    void setAcceptsLeftMouseEvent(bool accepts) { _acceptsLeftMouseEvent = accepts; }
    bool isAcceptsLeftMouseEvent() const { return _acceptsLeftMouseEvent; }
    // Swaps the full and the simplified window.
    void changeMode();
    std::uint8_t mode() const { return _mode; }
    // The user's close: true when the window may close. It may when the
    // browser is open, else when the application may end.
    bool windowShouldClose();
    // True once the user tried to close the window.
    bool isUserClose() const { return mIsUserClose; }

    // Whether an event of `type` for this window gets through the filter now.
    bool passesEvent(QEvent::Type type) const;

    // Tests say whether the application is in front; by default the
    // platform's application state does.
    static void setApplicationActiveCheckForTest(std::function<bool()> check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool belongsToThisWindow(QObject* watched) const;

    Kind mKind;
    bool _acceptsLeftMouseEvent = true;
    std::uint8_t _mode = 0;
    bool mIsUserClose = false;
};
