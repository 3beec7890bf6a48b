/*
 * Pure edge arithmetic on rectangles: the four moveRect functions shift one edge by d and keep the
 * opposite one, and the ToWidth and ToHeight forms set a size while keeping the maximum-x or
 * maximum-y edge.
 */
#include "RectFunctions.h"

#include <algorithm>
#include <cmath>

// A positive d narrows the rectangle: x 5, width 100 and d 18 give x 23, width 82.
QRectF moveRectLeft(const QRectF& r, float d)
{
    return QRectF(r.x() + d, r.y(), r.width() - d, r.height());
}

QRectF moveRectTop(const QRectF& r, float d)
{
    return QRectF(r.x(), r.y() + d, r.width(), r.height() - d);
}

QRectF moveRectBottom(const QRectF& r, float d)
{
    return QRectF(r.x(), r.y(), r.width(), r.height() + d);
}

QRectF moveRectRight(const QRectF& r, float d)
{
    return QRectF(r.x(), r.y(), r.width() + d, r.height());
}

QPointF leftBottomOfRect(const QRectF& r)
{
    return QPointF(r.x(), r.y() + r.height());
}

QRectF moveRectLeftToWidth(const QRectF& r, float width)
{
    return QRectF(r.x() + r.width() - width, r.y(), width, r.height());
}

QRectF moveRectTopToHeight(const QRectF& r, float height)
{
    return QRectF(r.x(), r.y() + r.height() - height, r.width(), height);
}

// The larger ratio decides the scale. Content 200 x 50 in a box 100 x 100 has ratios 2 and 0.5, so
// it is divided by 2 to 100 x 25 and placed at (0, 37.5). Box and content sizes must not be zero,
// as they are divisors.
QRectF fitRect(qreal boxWidth, qreal boxHeight, qreal width, qreal height)
{
    const float ratioW = float(width / boxWidth);
    const float ratioH = float(height / boxHeight);
    const float m = std::max(ratioW, ratioH);
    const float w = float(width) / m;
    const float h = float(height) / m;
    return QRectF((float(boxWidth) - w) * 0.5f, (float(boxHeight) - h) * 0.5f, w, h);
}

QRectF intRect(const QRectF& r)
{
    return QRectF(std::trunc(r.x()), std::trunc(r.y()), std::trunc(r.width()), std::trunc(r.height()));
}
