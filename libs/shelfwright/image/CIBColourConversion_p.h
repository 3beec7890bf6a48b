#pragma once

#include "CIBColourKernels_p.h"

#include <cstdint>

// RGB to full-range YCbCr and grey, and back, with the 20-bit integer
// formulas. Colour spaces are neither read nor changed. Each source row is
// read in picture order, so a bottom-up source keeps its orientation.

template <class Src, class Dst>
void CIB_CopyRGBToYCC(Src* src, Dst* dst)
{
    static_assert(Src::kPixelBytes == 3 && Dst::kPixelBytes == 3);
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->CreateToOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
        auto* in = src->PictureRow(y);
        auto* out = dst->PictureRow(y);
        if constexpr (Src::kRed == 0)
            CIBColourKernels::rgbToYcc(in, out, width);
        else
            CIBColourKernels::bgrToYcc(in, out, width);
        src->SetCursor(in + 3 * width);
        dst->SetCursor(out + 3 * width);
    }
}

template <class Src, class Dst>
void CIB_CopyYCCToRGB(Src* src, Dst* dst)
{
    static_assert(Src::kPixelBytes == 3 && Dst::kPixelBytes == 3 && Dst::kRed == 0);
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->CreateToOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
        auto* in = src->PictureRow(y);
        auto* out = dst->PictureRow(y);
        CIBColourKernels::yccToRgb(in, out, width);
        src->SetCursor(in + 3 * width);
        dst->SetCursor(out + 3 * width);
    }
}

template <class Src, class Dst>
void CIB_CopyToMono(Src* src, Dst* dst)
{
    static_assert(Src::kPixelBytes == 3 && Dst::kPixelBytes == 1);
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->CreateToOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
        auto* in = src->PictureRow(y);
        auto* out = dst->PictureRow(y);
        if constexpr (Src::kRed == 0)
            CIBColourKernels::rgbToGrey(in, out, width);
        else
            CIBColourKernels::bgrToGrey(in, out, width);
        src->SetCursor(in + 3 * width);
        dst->SetCursor(out + width);
    }
}
