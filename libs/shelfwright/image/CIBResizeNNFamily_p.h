#pragma once

#include "CIBPixelConversion_p.h"
#include "CIBResizeChecks_p.h"
#include "CIBScratch_p.h"

#include <algorithm>

// The nearest-neighbour resize family: one template for every pair of image
// classes. Destination pixel (x, y) takes source pixel
// (floor(x * sW / dW), floor(y * sH / dH)), aligned at the top-left corners.

// Sides up to this take the 32-bit integer path; above it the same formula
// is evaluated in double precision.
inline constexpr int kResizeNNIntegerLimit = 40000;

template <class Src, class Dst>
void CIB_ResizeNNBitmapMainFast(Src* src, Dst* dst, int width, int height)
{
    CIBResizeChecks::checkSides(*src, width, height);
    CIBResizeChecks::checkDistinct(*src, *dst);
    const auto sourceSpace = src->GetColorSpace();
    const auto destinationSpace = dst->GetColorSpace();
    dst->Create(width, height);
    const int sourceWidth = src->GetWidth();
    const int sourceHeight = src->GetHeight();
    const int destinationWidth = dst->GetWidth();
    const int destinationHeight = dst->GetHeight();
    const bool integerPath =
        std::max({sourceWidth, sourceHeight, destinationWidth, destinationHeight}) <= kResizeNNIntegerLimit;

    // The source column of every destination column, computed once per call
    // with the arithmetic of the path: the picks are those of the per-pixel
    // formula.
    CIBScratch<int> columns(static_cast<std::size_t>(destinationWidth));
    if (integerPath) {
        int numerator = 0;
        for (int x = 0; x < destinationWidth; ++x, numerator += sourceWidth)
            columns[x] = numerator / destinationWidth;
    } else {
        for (int x = 0; x < destinationWidth; ++x)
            columns[x] = static_cast<int>(static_cast<double>(x) * sourceWidth / destinationWidth);
    }

    using namespace CIBPixelConversion;
    withConverter<Src, Dst, Narrowing::Truncated>(sourceSpace, destinationSpace, [&](const auto& convert) {
        for (int y = 0; y < destinationHeight; ++y) {
            const int row = integerPath ? sourceHeight * y / destinationHeight
                                        : static_cast<int>(static_cast<double>(y) * sourceHeight / destinationHeight);
            auto* in = src->PictureRow(row);
            auto* out = dst->PictureRow(y);
            for (int x = 0; x < destinationWidth; ++x, out += Dst::kChannels) {
                const auto* pixel = in + static_cast<std::ptrdiff_t>(columns[x]) * Src::kChannels;
                unsigned red, green, blue;
                readPixel<Src>(pixel, red, green, blue);
                int values[3];
                convert(red, green, blue, values);
                writePixel<Dst>(out, values);
            }
            src->SetCursor(in + static_cast<std::ptrdiff_t>(columns[destinationWidth - 1]) * Src::kChannels);
            dst->SetCursor(out);
        }
    });
}

// The same for one-channel grey images; their colour spaces are not compared.
template <class Src, class Dst>
void CIB_ResizeNNBitmapMainFastMono(Src* src, Dst* dst, int width, int height)
{
    static_assert(Src::kChannels == 1 && Dst::kChannels == 1);
    CIB_ResizeNNBitmapMainFast(src, dst, width, height);
}
