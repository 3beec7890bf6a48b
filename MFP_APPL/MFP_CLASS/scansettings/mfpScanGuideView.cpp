/*
 * Paints a white area that can leave its parent and later return to it.
 */
#include "mfpScanGuideView.h"

#include <QPaintEvent>
#include <QPainter>

mfpScanGuideView::mfpScanGuideView(QWidget* parent)
    : QWidget(parent)
    , mVisible(parent != nullptr)
{
}

void mfpScanGuideView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}

void mfpScanGuideView::mHide()
{
    // A second hide finds no parent, so the saved one is kept.
    if (QWidget* superview = parentWidget()) {
        superview->update();
        mSavedSuperview = superview;
        // Kept alive without a parent until it is shown again.
        setParent(nullptr);
    }
    mVisible = false;
}

void mfpScanGuideView::mShow()
{
    // The QPointer is null once the saved parent is deleted; then only the flag changes.
    if (mSavedSuperview) {
        setParent(mSavedSuperview);
        // setParent leaves the widget hidden, so it must be shown explicitly.
        QWidget::show();
        update();
    }
    mVisible = true;
}
