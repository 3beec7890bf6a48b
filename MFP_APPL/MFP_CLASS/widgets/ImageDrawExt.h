#pragma once

// Image drawing of the widget kit on a QPainter. Qt's widget coordinates
// grow downwards, as the design's flipped views do, so every image here is
// drawn upright. The design's copy operation is
// QPainter::CompositionMode_Source, its source-over operation
// QPainter::CompositionMode_SourceOver. QImage only: any thread for
// painters on images.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace ImageExt {

// Scaled to the rectangle (its origin truncated), source-over.
void drawInRect(QPainter& painter, const QImage& image, const QRectF& rect);
// One column of tiles from the rectangle's origin down while the next tile
// starts above the rectangle's height; at least one tile.
void drawTileInRect(QPainter& painter, const QImage& image, const QRectF& rect);
// The same column for a view of upward geometry: from the rectangle's bottom
// edge up, each tile upright.
void drawTileUpwardInRect(QPainter& painter, const QImage& image, const QRectF& rect);
// At its own size, centred (truncated) in the rectangle.
void drawInCenter(QPainter& painter, const QImage& image, const QRectF& rect, QPainter::CompositionMode operation);
// Into the truncated rectangle.
void drawInFlippedVeiw(QPainter& painter, const QImage& image, const QRectF& rect,
    QPainter::CompositionMode operation, float fraction);
// Into the largest centred rectangle of the image's proportions.
void drawFitInFlippedVeiw(QPainter& painter, const QImage& image, const QRectF& rect,
    QPainter::CompositionMode operation, float fraction);
// At its own size, top-left corner at the (truncated) point.
void drawInFlippedVeiw(QPainter& painter, const QImage& image, const QPointF& at,
    QPainter::CompositionMode operation, float fraction);
void drawInFlippedImage(QImage& target, const QImage& image, const QRectF& rect,
    QPainter::CompositionMode operation, float fraction);
// Both ends `bothEnds` wide at their size, the middle stretched.
void drawWithTripartionInRect(QPainter& painter, const QImage& image, const QRectF& rect, float bothEnds,
    QPainter::CompositionMode operation);
// A grey copy on white of the same size; 16 bits per sample for 16, else 8.
QImage grayscale(const QImage& image, int bitsPerSample);

} // namespace ImageExt
