#pragma once

#include "CIBColourKernels_p.h"

#include <cstdint>

// RGB to full-range YCbCr and grey, and back, with the 20-bit integer
// formulas. Colour spaces are neither read nor changed. Each source row is
// read in picture order, so a bottom-up source keeps its orientation.
namespace CIBColourConversion {

// Re-creates dst at src's size and converts every row with kernel, which
// writes every byte of a destination row.
template <class Src, class Dst, class Kernel>
void convertRows(Src* src, Dst* dst, Kernel kernel)
{
    static_assert(Src::kPixelBytes == 3);
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->CreateToOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
        auto* in = src->PictureRow(y);
        auto* out = dst->PictureRow(y);
        kernel(in, out, width);
        src->SetCursor(in + 3 * width);
        dst->SetCursor(out + Dst::kChannels * width);
    }
}

} // namespace CIBColourConversion

template <class Src, class Dst>
void CIB_CopyRGBToYCC(Src* src, Dst* dst)
{
    static_assert(Dst::kPixelBytes == 3);
    CIBColourConversion::convertRows(src, dst,
                                     Src::kRed == 0 ? CIBColourKernels::rgbToYcc : CIBColourKernels::bgrToYcc);
}

template <class Src, class Dst>
void CIB_CopyYCCToRGB(Src* src, Dst* dst)
{
    static_assert(Dst::kPixelBytes == 3 && Dst::kRed == 0);
    CIBColourConversion::convertRows(src, dst, CIBColourKernels::yccToRgb);
}

template <class Src, class Dst>
void CIB_CopyToMono(Src* src, Dst* dst)
{
    static_assert(Dst::kPixelBytes == 1);
    CIBColourConversion::convertRows(src, dst,
                                     Src::kRed == 0 ? CIBColourKernels::rgbToGrey : CIBColourKernels::bgrToGrey);
}
