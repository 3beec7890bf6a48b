#pragma once

// The one-click settings window's panel. While work is in progress it can
// be told to take no mouse buttons, moves or keys (the wheel still scrolls);
// a left click on the inactive application then only brings it to the front.
// Main thread only.

#include <QWidget>

class QEvent;

class OneClickWindow : public QWidget {
    Q_OBJECT

public:
    explicit OneClickWindow(QWidget* parent = nullptr);
    ~OneClickWindow() override;

    // The one-click window; nullptr while none exists.
    static OneClickWindow* currentWindow();

    // False makes the window ignore mouse and key events; true restores them.
    void setAcceptsLeftMouseEvent(bool accepts);
    bool acceptsLeftMouseEvent() const { return mAccepts; }

    // Whether a window that takes no user input drops `event`: mouse buttons,
    // moves, entering, leaving and keys; not the wheel or anything else.
    static bool dropsWhileBusy(const QEvent& event);

signals:
    // The window was closed by its close button or hidden by its owner.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool mAccepts = true;
};
