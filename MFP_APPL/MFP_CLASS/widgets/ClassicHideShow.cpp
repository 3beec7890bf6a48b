/*
 * Hides a widget by taking it out of its parent and shows it by putting it back. While it is
 * detached, a connection to the old parent's destroyed signal takes care of deleting it; mHide()
 * makes that connection, and mShow(), parentChanged() and the destructor drop it.
 */
#include "ClassicHideShow.h"

ClassicHideShow::ClassicHideShow(QWidget* control, bool visible, bool rememberNow)
    : mControl(control)
    , mVisible(visible)
{
    if (rememberNow)
        mSavedSuperview = control->parentWidget();
}

ClassicHideShow::~ClassicHideShow()
{
    QObject::disconnect(mOwnerGone);
}

void ClassicHideShow::mHide()
{
    QWidget* superview = mControl->parentWidget();
    if (superview) {
        superview->update(mControl->geometry());
        mSavedSuperview = superview;
        mDetached = true;
        // Out of the view, the control would be a window of its own and
        // never freed: the view it belongs to deletes it when it goes.
        QObject::disconnect(mOwnerGone);
        QWidget* control = mControl;
        // The control is also the context object, so the connection ends if the control is deleted
        // first.
        mOwnerGone = QObject::connect(superview, &QObject::destroyed, control, [control] { delete control; });
        // Saved because setParent() may change the geometry, which mShow() later reuses.
        const QRect frame = mControl->geometry();
        mControl->setParent(nullptr);
        mControl->setGeometry(frame);
        mControl->hide();
    }
    mVisible = false;
}

void ClassicHideShow::mShow()
{
    // The saved view is a QPointer and reads null once destroyed; then only mVisible changes.
    if (mSavedSuperview && mControl->parentWidget() != mSavedSuperview) {
        QObject::disconnect(mOwnerGone);
        const QRect frame = mControl->geometry();
        mDetached = false;
        mControl->setParent(mSavedSuperview);
        mControl->setGeometry(frame);
        mControl->show();
        mControl->raise();
        mControl->update();
    }
    mVisible = true;
}

void ClassicHideShow::parentChanged()
{
    QWidget* parent = mControl->parentWidget();
    if (!parent)
        return;
    if (mDetached) {
        QObject::disconnect(mOwnerGone);
        mDetached = false;
    }
    mSavedSuperview = parent;
}
