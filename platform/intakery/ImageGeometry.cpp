/*
 * Turns a trim given in fractions into pixels, and applies trim, mirroring and turning in that
 * order.
 */
#include "ImageGeometry_p.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

QRect trimmedPixelRect(const QSize& size, const QRectF& trimRect)
{
    if (trimRect == QRectF(0, 0, 0, 0))
        return QRect(QPoint(0, 0), size);
    // Edges are rounded, not the width: 0.25 plus 0.5 of 5 pixels runs from 1 to 4.
    const auto edge
        = [](double fraction, int extent) { return int(std::clamp(std::lround(fraction * extent), 0L, long(extent))); };
    const int left = edge(trimRect.left(), size.width());
    const int right = edge(trimRect.left() + trimRect.width(), size.width());
    const int top = edge(trimRect.top(), size.height());
    const int bottom = edge(trimRect.top() + trimRect.height(), size.height());
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

QImage retouchedImage(
    const QImage& image, const QRect& trim, bool mirrorHorizontally, bool mirrorVertically, int quarterTurns)
{
    // A null trim makes copy() return the whole picture.
    QImage result = trim == image.rect() ? image : image.copy(trim);
    if (mirrorHorizontally || mirrorVertically)
        result = result.mirrored(mirrorHorizontally, mirrorVertically);
    // The remainder keeps its sign in C++, so -1 becomes 3 clockwise turns.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns != 0)
        result = result.transformed(QTransform().rotate(90.0 * turns));
    return result;
}
