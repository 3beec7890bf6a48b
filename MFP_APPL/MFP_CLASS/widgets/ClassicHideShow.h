#pragma once

// The classic controls hide by leaving their view and show by going back
// into it (on top of their siblings), instead of only clearing a visible
// flag: a hidden control keeps all its state and gets no events. This holds
// the remembered view and the control's own idea of being shown.
//
// A detached control has no parent; it is kept alive and deleted with the
// view it belongs to. Controls placed by a layout leave the layout when
// hidden; the classic controls are placed by their frames. Main thread only.

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class ClassicHideShow {
public:
    // `rememberNow`: the view is remembered at once (the controls that do
    // so when loaded) rather than at the first hide.
    ClassicHideShow(QWidget* control, bool visible, bool rememberNow);
    ~ClassicHideShow();
    ClassicHideShow(const ClassicHideShow&) = delete;
    ClassicHideShow& operator=(const ClassicHideShow&) = delete;

    void mHide();
    void mShow();
    bool mIsVisible() const { return mVisible; }
    // Whether the control is out of its view.
    bool isDetached() const { return mDetached; }
    QWidget* savedSuperview() const { return mSavedSuperview; }
    // The control moved into another view by other means.
    void parentChanged();

private:
    QWidget* mControl;
    QPointer<QWidget> mSavedSuperview;
    QMetaObject::Connection mOwnerGone;
    bool mVisible;
    bool mDetached = false;
};
