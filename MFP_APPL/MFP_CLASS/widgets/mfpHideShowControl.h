#pragma once

// The platform's push button, text field and slider with the classic
// controls' hide and show: the view is remembered at the first mHide, so an
// mShow before any mHide only sets the flag. Main thread only.

#include "ClassicHideShow.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

// Hide and show for a platform control `Base`.
template <typename Base>
class mfpHideShowControl : public Base {
public:
    explicit mfpHideShowControl(QWidget* parent = nullptr) : Base(parent) { }

    void mHide() { mHideShow.mHide(); }
    void mShow() { mHideShow.mShow(); }
    bool mIsVisible() const { return mHideShow.mIsVisible(); }

protected:
    void changeEvent(QEvent* event) override
    {
        Base::changeEvent(event);
        if (event->type() == QEvent::ParentChange)
            mHideShow.parentChanged();
    }

private:
    ClassicHideShow mHideShow { this, false, false };
};

using mfpButton = mfpHideShowControl<QPushButton>;
using mfpTextField = mfpHideShowControl<QLineEdit>;
using mfpSlider = mfpHideShowControl<QSlider>;
