#pragma once

// Paths of the widget kit, in the design's y-up geometry: "top" is the
// maximum-y edge. Each rounded corner spans 2c along both edges.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace BezierPathExt {

QPainterPath roundRect(const QRectF& rect, float corner);
// Left side, rounded corners along the maximum-y edge, right side; the
// minimum-y edge stays open.
QPainterPath topTabFramePath(const QRectF& rect, float corner);
// The thinnest line the device draws, without antialiasing.
void strokeThinLineFrom(QPainter& painter, const QPointF& from, const QPointF& to);

} // namespace BezierPathExt
