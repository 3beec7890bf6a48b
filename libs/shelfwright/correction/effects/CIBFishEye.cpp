/*
 * Checks the arguments, scales the lens constants to the picture and then fills the destination
 * row by row through the sampling kernels. fishEye stores size, centre and scales in the object
 * and allaxisDoble reads them there, so fishEye has to come first and one object can't serve two
 * calls at once.
 */
#include "CIBEffects.h"

#include "CIBEffectKernels_p.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace CIBEffectKernels;

namespace {

// Lens constants A, B, C, D of levels 1 to 3.
constexpr double kLens[3][4] = {
    {5700, 273, 8150, -67},
    {4300, 377, 8200, -71},
    {2900, 481, 8250, -75},
};

} // namespace

void CIBFishEye::fishEye(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBPoint point)
{
    if (level < 1 || level > 3)
        throw CIBException(CIBException::kArgument);
    checkEffectImages(src, dst);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    if (point.x < 0 || point.x >= W || point.y < 0 || point.y >= H)
        throw CIBException(CIBException::kArgument);
    // Every output pixel is written at the source's coordinates: a
    // destination of another size would be written past its end.
    if (dst->GetWidth() != W || dst->GetHeight() != H)
        throw CIBException(CIBException::kArgument);
    recovering(src, dst, [&] {
        sourceWidth = W;
        sourceHeight = H;
        centre = point;
        xScale = W / 4000.0;
        yScale = H / 3000.0;
        const double* lens = kLens[level - 1];
        allaxisDoble(src, dst, lens[0], lens[1], lens[2], lens[3]);
    });
}

void CIBFishEye::allaxisDoble(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, double A, double B, double C, double D)
{
    const int W = sourceWidth;
    const int H = sourceHeight;
    const int cx = centre.x;
    const int cy = centre.y;
    const double sx = xScale;
    const double sy = yScale;
    // The farther edge on each axis, in units of the 4000 x 3000 frame. For 2000 x 1500 centred at
    // (1000, 750) this gives 2000 and 1500, so r is 2500.
    const auto dxs = static_cast<std::int64_t>(std::max(cx, W - cx) / sx);
    const auto dys = static_cast<std::int64_t>(std::max(cy, H - cy) / sy);
    const double r = std::sqrt(static_cast<double>(dxs * dxs + dys * dys));
    const double sx2 = sx * sx;
    const double sy2 = sy * sy;
    // The factor sx2 * sy2 cancels the one inside the kernels' squared distance, so the look
    // doesn't depend on picture size. At level 1 the centre's offsets shrink to about 0.995 *
    // 0.696 = 0.69, which enlarges the middle.
    const double Q = sx2 * sy2 * (r * 128 / 2500) * (r * 2048 / 2500) * 8192;
    const double a = A / 8192;
    const double b = B / Q;
    const double c = C / 8192;
    const double d = D / Q;
    const FishEyeLens lens{W, H, cx, cy, sx2, sy2, a, b, c, d};
    std::vector<double> sampleX(static_cast<std::size_t>(W)), sampleY(static_cast<std::size_t>(W));
    const FishEyeRead read{static_cast<const unsigned char*>(src->GetImagePtr()), src->GetStride(), W, H};
    for (int y = 0; y < H; ++y) {
        fishEyeSamples(lens, y, sampleX.data(), sampleY.data(), W);
        fishEyeRow(read, sampleX.data(), sampleY.data(), dst->PictureRow(y), W);
    }
}
