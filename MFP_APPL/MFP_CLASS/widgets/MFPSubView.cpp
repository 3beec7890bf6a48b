/*
 * Paints the tiled texture if there is one, else the colour, then the frame on top.
 */
#include "MFPSubView.h"

#include "ImageDrawExt.h"

#include <QPainter>

MFPSubView::MFPSubView(QWidget* parent) : QWidget(parent) { }

void MFPSubView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds(rect());
    if (!_texture.isNull())
        ImageExt::drawTileUpwardInRect(painter, _texture, bounds);
    else
        painter.fillRect(bounds, _backgroundColor);
    if (mHasBorder) {
        painter.setPen(QPen(Qt::black, 1));
        // A one-pixel outline reaches one pixel past its rectangle, hence the smaller size.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
