#pragma once

// The geometry shared by the trimming query and the retouched pictures: a
// trim rectangle (fractions 0..1, origin top-left) over the unturned
// picture, mirrored, then turned clockwise by quarter turns.

#include <QImage>
#include <QRect>
#include <QRectF>

// The pixel rectangle of `trimRect` over a picture of `size`, rounded and
// clipped to the picture. The all-zero rectangle (an untrimmed record)
// means the whole picture. Empty when nothing is left.
QRect trimmedPixelRect(const QSize& size, const QRectF& trimRect);

// `image` cut to `trim` (in its pixels), mirrored left-right and/or
// top-bottom, then turned clockwise by `quarterTurns` (0..3).
QImage retouchedImage(
    const QImage& image, const QRect& trim, bool mirrorHorizontally, bool mirrorVertically, int quarterTurns);
