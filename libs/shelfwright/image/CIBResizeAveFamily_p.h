#pragma once

#include "CIBPixelConversion_p.h"
#include "CIBResizeChecks_p.h"
#include "CIBScratch_p.h"

#include <cstdint>

// The box-average family: every destination pixel is the truncated mean of
// a box of source pixels, each brought to the destination's colour space and
// scale before it is added. The box is the whole part of the step in each
// direction, the same for every pixel; boxes start at the truncated
// multiples of the step, so with a fractional step some source rows and
// columns lie between boxes and take no part.

template <class Src, class Dst>
void CIB_ResizeAveBitmap(Src* src, Dst* dst, int width, int height)
{
    CIBResizeChecks::checkSides(*src, width, height);
    // The box only shrinks: a larger target would make the box empty.
    if (width > src->GetWidth() || height > src->GetHeight())
        throw CIBException(CIBException::kArgument);
    CIBResizeChecks::checkDistinct(*src, *dst);
    dst->Create(width, height);
    const int sourceWidth = src->GetWidth();
    const int sourceHeight = src->GetHeight();
    const int destinationWidth = dst->GetWidth();
    const int destinationHeight = dst->GetHeight();
    const double stepX = static_cast<double>(sourceWidth) / destinationWidth;
    const double stepY = static_cast<double>(sourceHeight) / destinationHeight;
    const int boxWidth = static_cast<int>(stepX);
    const int boxHeight = static_cast<int>(stepY);
    // 64-bit sums: a box of more than 32,896 16-bit samples overflows 32 bits.
    const std::int64_t area = static_cast<std::int64_t>(boxWidth) * boxHeight;

    CIBScratch<int> lefts(static_cast<std::size_t>(destinationWidth));
    int columnsInside = destinationWidth;
    for (int x = 0; x < destinationWidth; ++x) {
        lefts[x] = static_cast<int>(stepX * x);
        if (lefts[x] + boxWidth > sourceWidth && columnsInside == destinationWidth)
            columnsInside = x;
    }
    CIBScratch<std::int64_t> sums(static_cast<std::size_t>(destinationWidth) * 3);

    using namespace CIBPixelConversion;
    withConverter<Src, Dst, Narrowing::Rounded>(
        src->GetColorSpace(), dst->GetColorSpace(), [&](const auto& convert) {
            for (int y = 0; y < destinationHeight; ++y) {
                const int top = static_cast<int>(stepY * y);
                if (top + boxHeight > sourceHeight)
                    break;
                for (int i = 0; i < columnsInside * 3; ++i)
                    sums[i] = 0;
                for (int row = top; row < top + boxHeight; ++row) {
                    const auto* in = src->PictureRow(row);
                    for (int x = 0; x < columnsInside; ++x) {
                        const auto* pixel = in + static_cast<std::ptrdiff_t>(lefts[x]) * Src::kChannels;
                        std::int64_t red = 0, green = 0, blue = 0;
                        for (int column = 0; column < boxWidth; ++column, pixel += Src::kChannels) {
                            unsigned r, g, b;
                            readPixel<Src>(pixel, r, g, b);
                            int values[3];
                            convert(r, g, b, values);
                            red += values[0];
                            green += values[1];
                            blue += values[2];
                        }
                        sums[3 * x] += red;
                        sums[3 * x + 1] += green;
                        sums[3 * x + 2] += blue;
                        src->SetCursor(const_cast<typename Src::Element*>(pixel));
                    }
                }
                auto* out = dst->PictureRow(y);
                for (int x = 0; x < columnsInside; ++x, out += Dst::kChannels) {
                    const int values[3] = {static_cast<int>(sums[3 * x] / area), static_cast<int>(sums[3 * x + 1] / area),
                                           static_cast<int>(sums[3 * x + 2] / area)};
                    writePixel<Dst>(out, values);
                }
                dst->SetCursor(out);
            }
        });
}
