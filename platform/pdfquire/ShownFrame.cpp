#include "ShownFrame.h"

#include "JpegCodec.h"
#include "PageCorrection.h"

#include <QPoint>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// A mirror or turn as a 2x2 matrix on (x, y) about the picture's centre,
// y pointing down, row by row.
using FrameMatrix = std::array<int, 4>;

FrameMatrix frameProduct(const FrameMatrix& a, const FrameMatrix& b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}

FrameMatrix mirrorThenTurn(bool flipHorizontal, bool flipVertical, int quarterTurns)
{
    FrameMatrix matrix = {flipHorizontal ? -1 : 1, 0, 0, flipVertical ? -1 : 1};
    const FrameMatrix clockwise = {0, -1, 1, 0};
    for (int turn = 0; turn < ((quarterTurns % 4) + 4) % 4; ++turn)
        matrix = frameProduct(clockwise, matrix);
    return matrix;
}

// Exif 2.3, 4.6.4 A: how stored pixels are shown, as a mirror (or none)
// followed by clockwise quarter turns.
struct OrientationStep {
    bool flipHorizontal;
    bool flipVertical;
    int quarterTurns;
};

constexpr OrientationStep kOrientationSteps[] = {
    {false, false, 0}, {true, false, 0}, {true, true, 0}, {false, true, 0},
    {false, true, 1},  {false, false, 1}, {true, false, 1}, {false, false, 3},
};

const OrientationStep& stepOf(int orientation)
{
    return kOrientationSteps[orientation >= 1 && orientation <= 8 ? orientation - 1 : 0];
}

// A point on the pixel edges of the shown picture, as a point of the stored
// one. Coordinates are doubled so that half-pixel centres stay whole.
QPoint storedPoint(const FrameMatrix& shownFromStored, const QSize& stored, const QSize& shown, const QPoint& point)
{
    const int x = 2 * point.x() - shown.width();
    const int y = 2 * point.y() - shown.height();
    // The matrix is orthogonal: its inverse is its transpose.
    const int storedX = shownFromStored[0] * x + shownFromStored[2] * y;
    const int storedY = shownFromStored[1] * x + shownFromStored[3] * y;
    return QPoint((storedX + stored.width()) / 2, (storedY + stored.height()) / 2);
}

} // namespace

namespace ShownFrame {

QSize shownSize(const QSize& stored, int orientation)
{
    return stepOf(orientation).quarterTurns % 2 ? stored.transposed() : stored;
}

StoredEdit storedEdit(int orientation, const QSize& stored, const QRect& shownCrop, bool flipHorizontal,
                      bool flipVertical, int quarterTurns)
{
    const OrientationStep& step = stepOf(orientation);
    const FrameMatrix shownFromStored = mirrorThenTurn(step.flipHorizontal, step.flipVertical, step.quarterTurns);
    const QSize shown = shownSize(stored, orientation);
    const QPoint a = storedPoint(shownFromStored, stored, shown, shownCrop.topLeft());
    const QPoint b = storedPoint(shownFromStored, stored, shown, shownCrop.bottomRight() + QPoint(1, 1));
    StoredEdit edit;
    edit.crop = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                      QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
    const FrameMatrix wanted =
        frameProduct(mirrorThenTurn(flipHorizontal, flipVertical, quarterTurns), shownFromStored);
    // Every one of the eight is a turn, or a left-right mirror and a turn.
    for (const bool flip : {false, true}) {
        for (int turns = 0; turns < 4; ++turns) {
            if (mirrorThenTurn(flip, false, turns) == wanted) {
                edit.flipHorizontal = flip;
                edit.quarterTurns = turns;
                return edit;
            }
        }
    }
    return edit;
}

QImage edited(const QImage& stored, const StoredEdit& edit)
{
    const QSizeF dpi = JpegCodec::imageDpi(stored);
    QImage image = stored.copy(edit.crop).mirrored(edit.flipHorizontal, edit.flipVertical);
    JpegCodec::setImageDpi(image, dpi);
    return PageCorrection::turned(image, edit.quarterTurns);
}

QImage upright(const QImage& stored, int orientation)
{
    if (orientation <= 1 || orientation > 8)
        return stored;
    const QRect whole(QPoint(0, 0), shownSize(stored.size(), orientation));
    return edited(stored, storedEdit(orientation, stored.size(), whole, false, false, 0));
}

} // namespace ShownFrame
