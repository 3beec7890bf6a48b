/*
 * Places images on a painter by scaling, tiling, centring, fitting or stretching in three parts.
 * The functions differ in how they work out the target and source rectangles; the drawing itself
 * ends in drawWith, which restores the painter's mode and opacity afterwards.
 */
#include "ImageDrawExt.h"

#include "RectFunctions.h"

#include <cmath>

namespace ImageExt {

namespace {

void drawWith(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source,
    QPainter::CompositionMode operation, float fraction)
{
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(fraction);
    painter.drawImage(target, image, source);
    painter.restore();
}

} // namespace

void drawInRect(QPainter& painter, const QImage& image, const QRectF& rect)
{
    const qreal x = std::trunc(rect.x());
    // The bottom edge is truncated, not the top, and the height is kept: y 3.5 with height 8.2
    // ends at 11 and starts at 2.8.
    const qreal bottom = std::trunc(rect.y() + rect.height());
    drawWith(painter, QRectF(x, bottom - rect.height(), rect.width(), rect.height()), image, image.rect(),
        QPainter::CompositionMode_SourceOver, 1);
}

void drawTileInRect(QPainter& painter, const QImage& image, const QRectF& rect)
{
    // A null image has height 0; a step of at least 1 lets the loop end.
    const int step = std::max(image.height(), 1);
    qreal y = rect.y();
    do {
        drawWith(painter, QRectF(QPointF(rect.x(), y), image.size()), image, image.rect(),
            QPainter::CompositionMode_SourceOver, 1);
        y += step;
    } while (y < rect.height());
}

void drawTileUpwardInRect(QPainter& painter, const QImage& image, const QRectF& rect)
{
    const int step = std::max(image.height(), 1);
    const qreal bottom = rect.y() + rect.height();
    qreal up = 0;
    do {
        // With a rectangle at y 0, 50 high, and tiles 20 high, the tops are 30, 10 and -10. The
        // last tile is not clipped and sticks out 10 above the rectangle.
        drawWith(painter, QRectF(QPointF(rect.x(), bottom - up - image.height()), image.size()), image, image.rect(),
            QPainter::CompositionMode_SourceOver, 1);
        up += step;
    } while (up < rect.height());
}

void drawInCenter(QPainter& painter, const QImage& image, const QRectF& rect, QPainter::CompositionMode operation)
{
    // An image 16 wide in a rectangle 25 wide gets an offset of 4.5, cut to 4, so it stays on
    // whole pixels.
    const qreal x = std::trunc(rect.x() + (rect.width() - image.width()) * 0.5);
    const qreal y = std::trunc(rect.y() + (rect.height() - image.height()) * 0.5);
    drawWith(painter, QRectF(QPointF(x, y), image.size()), image, image.rect(), operation, 1);
}

void drawInFlippedVeiw(QPainter& painter, const QImage& image, const QRectF& rect,
    QPainter::CompositionMode operation, float fraction)
{
    drawWith(painter, intRect(rect), image, image.rect(), operation, fraction);
}

void drawFitInFlippedVeiw(QPainter& painter, const QImage& image, const QRectF& rect,
    QPainter::CompositionMode operation, float fraction)
{
    // fitRect gets only sizes, so its result is moved to the rectangle's corner here.
    const QRectF fitted = fitRect(rect.width(), rect.height(), image.width(), image.height()).translated(rect.topLeft());
    drawInFlippedVeiw(painter, image, fitted, operation, fraction);
}

void drawInFlippedVeiw(QPainter& painter, const QImage& image, const QPointF& at,
    QPainter::CompositionMode operation, float fraction)
{
    drawWith(painter, QRectF(QPointF(std::trunc(at.x()), std::trunc(at.y())), image.size()), image, image.rect(),
        operation, fraction);
}

void drawInFlippedImage(QImage& target, const QImage& image, const QRectF& rect,
    QPainter::CompositionMode operation, float fraction)
{
    // QImage allows one active painter at a time, so the caller must not be painting on the
    // target.
    QPainter painter(&target);
    drawInFlippedVeiw(painter, image, rect, operation, fraction);
}

void drawWithTripartionInRect(QPainter& painter, const QImage& image, const QRectF& rect, float bothEnds,
    QPainter::CompositionMode operation)
{
    const qreal e = bothEnds;
    const qreal w = image.width();
    const qreal h = image.height();
    drawWith(painter, QRectF(rect.x(), rect.y(), e, rect.height()), image, QRectF(0, 0, e, h), operation, 1);
    // A rectangle no wider than both ends has no middle. At 15 wide with ends of 10 the ends
    // overlap by 5, and the right one is drawn over the left.
    if (rect.width() - 2 * e > 0)
        drawWith(painter, QRectF(rect.x() + e, rect.y(), rect.width() - 2 * e, rect.height()), image,
            QRectF(e, 0, w - 2 * e, h), operation, 1);
    drawWith(painter, QRectF(rect.x() + rect.width() - e, rect.y(), e, rect.height()), image, QRectF(w - e, 0, e, h),
        operation, 1);
}

QImage grayscale(const QImage& image, int bitsPerSample)
{
    QImage onWhite(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The grey formats have no alpha, so transparent parts are first laid on white and come out
    // white.
    onWhite.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted.
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, image);
    }
    return onWhite.convertToFormat(bitsPerSample == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
}

} // namespace ImageExt
