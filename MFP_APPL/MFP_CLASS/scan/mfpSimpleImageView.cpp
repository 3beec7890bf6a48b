/*
 * Hides picture views and shows them again under the parent they had. Hiding records the parent in
 * a guarded pointer, and showing relies on that record: without one the view stays as it is. The
 * guide view also keeps a press flag, set by a press while enabled and cleared by any release.
 */
#include "mfpSimpleImageView.h"

#include <QMouseEvent>

void PanelViewSwap::takeOut(QWidget* view, QPointer<QWidget>* saved)
{
    QWidget* parent = view->parentWidget();
    if (!parent)
        return;
    parent->update();
    *saved = parent;
    view->hide();
}

void PanelViewSwap::putBack(QWidget* view, QWidget* saved)
{
    if (!saved)
        return;
    // setParent hides a widget, so show has to come after it.
    if (view->parentWidget() != saved)
        view->setParent(saved);
    view->show();
    view->update();
}

mfpSimpleImageView::mfpSimpleImageView(QWidget* parent) : QLabel(parent) { }

void mfpSimpleImageView::mHide()
{
    PanelViewSwap::takeOut(this, &mSavedSuperview);
    // Records the last request, not what is on screen: a view without a parent is not hidden, yet
    // the flag still changes.
    mVisible = false;
}

void mfpSimpleImageView::mShow()
{
    PanelViewSwap::putBack(this, mSavedSuperview);
    mVisible = true;
}

mfpGuideView::mfpGuideView(QWidget* parent) : mfpSimpleImageView(parent)
{
    setMouseTracking(true);
}

void mfpGuideView::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled())
        mMouseDownStart = true;
    event->accept();
}

void mfpGuideView::mouseReleaseEvent(QMouseEvent* event)
{
    mMouseDownStart = false;
    event->accept();
}
