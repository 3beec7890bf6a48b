#pragma once

// The one-click window. So far the window's slot and its click blocking;
// the window's content comes with the one-click settings. Main thread only.

#include <QWidget>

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

private:
    bool mAccepts = true;
};
