#pragma once

// A container with the panels' light grey-blue background, with the classic
// controls' hide and show; its view is remembered when it is made. Main
// thread only.

#include "ClassicHideShow.h"

#include <QWidget>

class mfpModeParentView : public QWidget {
public:
    explicit mfpModeParentView(QWidget* parent = nullptr);

    void mHide() { mHideShow.mHide(); }
    void mShow();
    bool mIsVisible() const { return mHideShow.mIsVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ClassicHideShow mHideShow { this, false, true };
};
