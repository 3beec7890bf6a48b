#pragma once

// A tool button of the source panels with an enabled and a dimmed look and
// a toggle state. So far only what the panels' button upkeep uses: the
// low-level enable that redraws even while hidden, and the toggle. The
// state images come with the full widget kit. Main thread only.

#include <QAbstractButton>

class mfpStaticTextButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit mfpStaticTextButton(QWidget* parent = nullptr);

    // Enables or disables the button and redraws it.
    void mSetEnabledLL(bool enabled);
    void mSetButtonTogglePushed(bool pushed);
    bool mGetButtonTogglePushed() const { return mTogglePushed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mTogglePushed = false;
};
