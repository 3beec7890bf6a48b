#pragma once

// The detail-window controller: one object, made by the picture-view manager
// and kept in its global slot. The core asks it for its window (quit is
// refused while the window is visible) and gives it an idle step on every
// tick while the window is visible. The window itself comes later; until
// then the controller has none. Main thread only.

class QWidget;

class mfpCloseviewDelegate {
public:
    virtual ~mfpCloseviewDelegate();

    // The detail window, or nullptr while there is none.
    virtual QWidget* window() const;
    virtual void idle();
};
