/*
 * Fills only the exposed area with one fixed colour and hands parent changes to mHideShow.
 */
#include "mfpModeParentView.h"

#include "ColorExt.h"

#include <QPaintEvent>
#include <QPainter>

mfpModeParentView::mfpModeParentView(QWidget* parent) : QWidget(parent) { }

void mfpModeParentView::mShow()
{
    mHideShow.mShow();
    // Without tracking, Qt reports pointer moves only while a button is held.
    setMouseTracking(true);
}

void mfpModeParentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ColorExt::colorWithHtml(QStringLiteral("E7EAEF")));
}

void mfpModeParentView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        mHideShow.parentChanged();
}
