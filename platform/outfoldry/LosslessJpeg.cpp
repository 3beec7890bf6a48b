/*
 * Edits JPEG data by moving its compressed blocks through TurboJPEG. transform checks the crop
 * against the block grid, cuts in one pass, then mirrors and turns in a second. The flips and
 * turns are first multiplied into one matrix and looked up among eight, so a single operation
 * covers them. A refusal at any stage returns false and leaves the caller's output alone.
 */
#include "LosslessJpeg_p.h"

#include <QLoggingCategory>

#include <array>
#include <memory>
#include <turbojpeg.h>

Q_LOGGING_CATEGORY(lcLossless, "tessaro.outfoldry.lossless")

namespace {

// Lets a unique_ptr own the TurboJPEG handle, so each early return in transform frees it.
struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The eight ways to mirror and turn a picture as 2x2 matrices on (x, y) with
// y pointing down, and the TurboJPEG operation for each.
struct Orientation {
    // Row by row: {a, b, c, d} sends (x, y) to (ax + by, cx + dy).
    std::array<int, 4> matrix;
    int operation;
};

constexpr Orientation kOrientations[] = {
    {{1, 0, 0, 1}, TJXOP_NONE},       {{-1, 0, 0, 1}, TJXOP_HFLIP},     {{1, 0, 0, -1}, TJXOP_VFLIP},
    {{-1, 0, 0, -1}, TJXOP_ROT180},   {{0, -1, 1, 0}, TJXOP_ROT90},     {{0, 1, -1, 0}, TJXOP_ROT270},
    {{0, 1, 1, 0}, TJXOP_TRANSPOSE},  {{0, -1, -1, 0}, TJXOP_TRANSVERSE},
};

// The product applies b first and then a.
std::array<int, 4> multiply(const std::array<int, 4>& a, const std::array<int, 4>& b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}

int operationFor(bool flipHorizontal, bool flipVertical, int quarterTurns)
{
    std::array<int, 4> matrix = {flipHorizontal ? -1 : 1, 0, 0, flipVertical ? -1 : 1};
    const std::array<int, 4> clockwise = {0, -1, 1, 0};
    // The double remainder brings negative turns into 0..3, so -1 becomes 3. A horizontal flip and
    // one turn give {0, -1, -1, 0}, which is TJXOP_TRANSVERSE.
    for (int turn = 0; turn < ((quarterTurns % 4) + 4) % 4; ++turn)
        matrix = multiply(clockwise, matrix);
    for (const auto& orientation : kOrientations) {
        if (orientation.matrix == matrix)
            return orientation.operation;
    }
    // Not reached: flips and quarter turns combine only into the eight matrices listed.
    return TJXOP_NONE;
}

// `in` and `out` may be the same array, as in both calls below, because `out` is assigned only
// after TurboJPEG has finished. The buffer is allocated by TurboJPEG and freed with tjFree on
// success and failure alike.
bool runTransform(void* handle, const QByteArray& in, tjtransform transform, QByteArray* out)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int result = tjTransform(handle, reinterpret_cast<const unsigned char*>(in.constData()),
                                   static_cast<unsigned long>(in.size()), 1, &buffer, &size, &transform, 0);
    if (result == 0)
        *out = QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    else
        qCDebug(lcLossless) << "no lossless transform:" << tjGetErrorStr2(handle);
    tjFree(buffer);
    return result == 0;
}

} // namespace

namespace LosslessJpeg {

bool transform(const QByteArray& jpeg, const QRect& crop, bool flipHorizontal, bool flipVertical,
               int quarterTurnsClockwise, QByteArray* out)
{
    std::unique_ptr<void, HandleCloser> handle(tjInitTransform());
    int width = 0, height = 0, subsampling = -1, colourspace = 0;
    if (!handle
        || tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                               static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling, &colourspace) != 0
        || subsampling < 0 || subsampling >= TJ_NUMSAMP)
        return false;
    // The block grid depends on the colour subsampling: 8x8 pixels for 4:4:4, 16x16 for 4:2:0.
    const int blockWidth = tjMCUWidth[subsampling];
    const int blockHeight = tjMCUHeight[subsampling];
    const QRect whole(0, 0, width, height);
    if (!whole.contains(crop) || crop.isEmpty())
        return false;

    QByteArray current = jpeg;
    if (crop != whole) {
        // Whole blocks only: edges on block boundaries, or on the picture's edge.
        const bool aligned = crop.x() % blockWidth == 0 && crop.y() % blockHeight == 0
            && (crop.width() % blockWidth == 0 || crop.right() == whole.right())
            && (crop.height() % blockHeight == 0 || crop.bottom() == whole.bottom());
        if (!aligned)
            return false;
        tjtransform cut{};
        cut.r = {crop.x(), crop.y(), crop.width(), crop.height()};
        cut.op = TJXOP_NONE;
        cut.options = TJXOPT_CROP;
        if (!runTransform(handle.get(), current, cut, &current))
            return false;
    }
    const int operation = operationFor(flipHorizontal, flipVertical, quarterTurnsClockwise);
    if (operation != TJXOP_NONE) {
        tjtransform turn{};
        turn.op = operation;
        // Makes TurboJPEG fail rather than leave a partial edge block unturned. A picture 1000
        // wide with 16-pixel blocks (62.5 of them) cannot be mirrored horizontally, for instance.
        // Because the cut came first, the cropped size is what counts.
        turn.options = TJXOPT_PERFECT;
        if (!runTransform(handle.get(), current, turn, &current))
            return false;
    }
    *out = current;
    return true;
}

} // namespace LosslessJpeg
