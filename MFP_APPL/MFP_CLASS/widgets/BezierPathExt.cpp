/*
 * Builds rounded outlines from lines and cubic curves, and strokes hairlines. Both outlines share
 * topCorners(), which appends to a path whose current point must already lie on the left side,
 * since its first step is a line up that side.
 */
#include "BezierPathExt.h"

#include <QPainter>

namespace {

// From the left side up through the two rounded corners of the maximum-y
// edge down to (right, top - 2c).
void topCorners(QPainterPath& path, float x, float right, float top, float c)
{
    // With x 0, top 100 and c 5, the line ends at (0, 90) and the curve at (10, 100), its control
    // points 5 away from the corner. Sides shorter than 4c would make the corners overlap.
    path.lineTo(x, top - 2 * c);
    path.cubicTo(x, top - c, x + c, top, x + 2 * c, top);
    path.lineTo(right - 2 * c, top);
    path.cubicTo(right - c, top, right, top - c, right, top - 2 * c);
}

} // namespace

namespace BezierPathExt {

QPainterPath roundRect(const QRectF& rect, float corner)
{
    const float c = corner;
    const float x = float(rect.x());
    const float y = float(rect.y());
    const float right = float(rect.x() + rect.width());
    const float top = float(rect.y() + rect.height());
    QPainterPath path(QPointF(x, y + 2 * c));
    topCorners(path, x, right, top, c);
    path.lineTo(right, y + 2 * c);
    path.cubicTo(right, y + c, right - c, y, right - 2 * c, y);
    path.lineTo(x + 2 * c, y);
    path.cubicTo(x + c, y, x, y + c, x, y + 2 * c);
    return path;
}

QPainterPath topTabFramePath(const QRectF& rect, float corner)
{
    const float c = corner;
    const float x = float(rect.x());
    const float y = float(rect.y());
    const float right = float(rect.x() + rect.width());
    const float top = float(rect.y() + rect.height());
    QPainterPath path(QPointF(x, y));
    topCorners(path, x, right, top, c);
    path.lineTo(right, y);
    return path;
}

void strokeThinLineFrom(QPainter& painter, const QPointF& from, const QPointF& to)
{
    // The hint changes before save(), so restore() would bring back the switched-off state; it is
    // put back by hand at the end.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen = painter.pen();
    // Width 0 is Qt's cosmetic pen: one device pixel at whatever scale the painter has.
    pen.setWidth(0);
    painter.save();
    painter.setPen(pen);
    painter.drawLine(from, to);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace BezierPathExt
