#pragma once

// A JPEG's Exif orientation says how its stored pixels are shown. Users trim,
// mirror and turn the picture as shown, while the writers work on the stored
// pixels (whole blocks, or decoded as stored): both are folded here into one
// edit of the stored pixels, so every road gives the same picture.

#include <QImage>
#include <QRect>
#include <QSize>

// Stored pixels cropped, then mirrored, then turned clockwise.
struct StoredEdit {
    QRect crop;
    bool flipHorizontal = false;
    bool flipVertical = false;
    int quarterTurns = 0; // 0..3
};

namespace ShownFrame {

// The size a picture of `stored` pixels shows at under `orientation` (1..8;
// anything else counts as 1).
QSize shownSize(const QSize& stored, int orientation);

// The edit of the stored pixels that gives `shownCrop` (pixels of the shown
// picture), mirrored as asked, then turned `quarterTurns` clockwise.
StoredEdit storedEdit(int orientation, const QSize& stored, const QRect& shownCrop, bool flipHorizontal,
                      bool flipVertical, int quarterTurns);

// `stored` edited so; the resolution follows the pixels.
QImage edited(const QImage& stored, const StoredEdit& edit);

// The whole picture as shown under `orientation`; `stored` itself for 1.
QImage upright(const QImage& stored, int orientation);

} // namespace ShownFrame
