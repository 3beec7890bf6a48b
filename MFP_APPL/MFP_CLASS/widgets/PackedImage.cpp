/*
 * Cuts one row out of a stacked image and paints it: rowRect computes the source band,
 * compositeRow draws it unscaled at a point, and drawRow scales it into a rectangle at full
 * opacity.
 */
#include "PackedImage.h"

#include "ImageNamed.h"

void PackedImage::initWithResource(const QString& name)
{
    mImage = imageNamed(name);
    mName = name;
}

QRectF PackedImage::rowRect(std::int32_t row, const QRectF& from) const
{
    // At least one row, which avoids a division by zero. With 3 rows in a height of 90, row 2 is
    // the band from y 30, 30 high.
    const qreal rows = std::max(_numOfRow, 1);
    const qreal band = from.height() / rows;
    return QRectF(from.x(), (row - 1) * band, from.width(), band);
}

void PackedImage::compositeRow(QPainter& painter, std::int32_t row, const QPointF& at,
    QPainter::CompositionMode operation) const
{
    const QRectF source = rowRect(row, QRectF(mImage.rect()));
    painter.save();
    painter.setCompositionMode(operation);
    painter.drawImage(QRectF(at, source.size()), mImage, source);
    painter.restore();
}

void PackedImage::drawRow(QPainter& painter, std::int32_t row, const QRectF& toRect, const QRectF& fromRect,
    QPainter::CompositionMode operation) const
{
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(1);
    painter.drawImage(toRect, mImage, rowRect(row, fromRect));
    painter.restore();
}
