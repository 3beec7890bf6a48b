#pragma once

// Rectangle arithmetic of the widget kit. "Top" and "bottom" are as the
// design's y-up geometry names them: moveRectTop moves the minimum-y edge.

#include <QPointF>
#include <QRectF>

QRectF moveRectLeft(const QRectF& r, float d);
QRectF moveRectTop(const QRectF& r, float d);
QRectF moveRectBottom(const QRectF& r, float d);
QRectF moveRectRight(const QRectF& r, float d);
QPointF leftBottomOfRect(const QRectF& r);
QRectF moveRectLeftToWidth(const QRectF& r, float width);
QRectF moveRectTopToHeight(const QRectF& r, float height);
// Content of (width, height) scaled with its proportions to fit a box at
// (0, 0), centred; smaller content is enlarged.
QRectF fitRect(qreal boxWidth, qreal boxHeight, qreal width, qreal height);
// Each value truncated toward zero.
QRectF intRect(const QRectF& r);
