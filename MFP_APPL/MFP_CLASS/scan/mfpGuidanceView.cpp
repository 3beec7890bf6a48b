/*
 * Paints the panel background, while mHide and mShow leave the swapping to PanelViewSwap and share
 * mSavedSuperview between them.
 */
#include "mfpGuidanceView.h"

#include "ColorExt.h"
#include "mfpSimpleImageView.h"

#include <QPaintEvent>
#include <QPainter>

mfpGuidanceView::mfpGuidanceView(QWidget* parent) : QWidget(parent) { }

void mfpGuidanceView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Fills just the exposed rectangle.
    painter.fillRect(event->rect(), ColorExt::colorWithHtml(QStringLiteral("E7EAEF")));
}

void mfpGuidanceView::mHide()
{
    PanelViewSwap::takeOut(this, &mSavedSuperview);
}

void mfpGuidanceView::mShow()
{
    PanelViewSwap::putBack(this, mSavedSuperview);
}
