/*
 * Announces a pane selection made by index and paints the background from image pieces. On
 * selection the signals go out first and the base class switches last, so directly connected slots
 * still find the old pane current. Painting runs from back to front: the middle fill, the sides,
 * the bottom edge and finally the two top lines.
 */
#include "FramedTabView.h"

#include "ImageDrawExt.h"
#include "ImageNamed.h"

#include <QPainter>

FramedTabView::FramedTabView(QWidget* parent) : TabView(parent) { }

void FramedTabView::selectTabViewItemAtIndex(int index)
{
    if (announcesSelection()) {
        if (index == kSearchPaneIndex)
            emit searchPaneWillShow();
        // Sent on each announced call, even for the pane already selected: index 3 gives false,
        // index 1 gives true.
        emit easySearchEnabledChanged(index != kSearchPaneIndex);
    }
    TabView::selectTabViewItemAtIndex(index);
}

void FramedTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF b(rect());
    const QImage middle = imageNamed(QStringLiteral("BackGround_Center_Middle"));
    const QImage left = imageNamed(QStringLiteral("BackGround_Center_Left"));
    const QImage right = imageNamed(QStringLiteral("BackGround_Center_Right"));
    ImageExt::drawInRect(painter, middle, b);
    ImageExt::drawInRect(painter, left, QRectF(b.x(), b.y(), left.width(), b.height()));
    // QRectF::right() is x plus width, so a piece 12 wide in a view 300 wide starts at 288.
    ImageExt::drawInRect(painter, right, QRectF(b.right() - right.width(), b.y(), right.width(), b.height()));

    const QImage under = imageNamed(QStringLiteral("BackGround_Under_Middle"));
    const QImage underLeft = imageNamed(QStringLiteral("BackGround_Under_Left"));
    const QImage underRight = imageNamed(QStringLiteral("BackGround_Under_Right"));
    const qreal underTop = b.bottom() - under.height();
    ImageExt::drawInRect(painter, under, QRectF(b.x(), underTop, b.width(), under.height()));
    ImageExt::drawInRect(painter, underLeft, QRectF(b.x(), underTop, underLeft.width(), underLeft.height()));
    ImageExt::drawInRect(painter, underRight,
        QRectF(b.right() - underRight.width(), underTop, underRight.width(), underRight.height()));

    painter.fillRect(QRectF(b.x(), b.y(), b.width(), 1), _lineColor);
    painter.fillRect(QRectF(b.x(), b.y() + 1, b.width(), 1), Qt::white);
}
