#pragma once

#include "CIBColourTables.h"

#include <cstdint>

// RGB to full-range YCbCr and grey, and back, with the 20-bit integer tables.
// Colour spaces are neither read nor changed. Shifts are arithmetic (toward
// minus infinity).

template <class Src, class Dst>
void CIB_CopyRGBToYCC(Src* src, Dst* dst)
{
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->Create(width, height);
    for (int y = 0; y < height; ++y) {
        auto* in = src->PictureRow(y);
        auto* out = dst->PictureRow(y);
        for (int x = 0; x < width; ++x, in += Src::kChannels, out += Dst::kChannels) {
            const unsigned red = in[Src::kRed];
            const unsigned green = in[Src::kGreen];
            const unsigned blue = in[Src::kBlue];
            const std::int32_t luma = (g_TrY_R[red] + g_TrY_G[green] + g_TrY_B[blue]) >> 20;
            const std::int32_t cb = ((static_cast<std::int32_t>(blue) << 19) + g_TrCb_R[red] + g_TrCb_G[green]) >> 20;
            const std::int32_t cr = ((static_cast<std::int32_t>(red) << 19) + g_TrCr_G[green] + g_TrCr_B[blue]) >> 20;
            out[0] = static_cast<std::uint8_t>(luma);
            out[1] = static_cast<std::uint8_t>(cb + 128);
            out[2] = static_cast<std::uint8_t>(cr + 128);
        }
        src->SetCursor(in);
        dst->SetCursor(out);
    }
}

template <class Src, class Dst>
void CIB_CopyYCCToRGB(Src* src, Dst* dst)
{
    const auto limited = [](std::int32_t value) -> std::uint8_t {
        return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->Create(width, height);
    for (int y = 0; y < height; ++y) {
        auto* in = src->PictureRow(y);
        auto* out = dst->PictureRow(y);
        for (int x = 0; x < width; ++x, in += Src::kChannels, out += Dst::kChannels) {
            const std::int32_t luma = static_cast<std::int32_t>(in[0]) << 20;
            const unsigned cb = in[1];
            const unsigned cr = in[2];
            out[Dst::kRed] = limited((luma + g_TrR_Cr[cr]) >> 20);
            out[Dst::kGreen] = limited((luma + g_TrG_Cr[cr] + g_TrG_Cb[cb]) >> 20);
            out[Dst::kBlue] = limited((luma + g_TrB_Cb[cb]) >> 20);
        }
        src->SetCursor(in);
        dst->SetCursor(out);
    }
}

template <class Src, class Dst>
void CIB_CopyToMono(Src* src, Dst* dst)
{
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->Create(width, height);
    for (int y = 0; y < height; ++y) {
        auto* in = src->PictureRow(y);
        auto* out = dst->PictureRow(y);
        for (int x = 0; x < width; ++x, in += Src::kChannels, ++out)
            *out = static_cast<std::uint8_t>((g_TrY_R[in[Src::kRed]] + g_TrY_G[in[Src::kGreen]] + g_TrY_B[in[Src::kBlue]]) >> 20);
        src->SetCursor(in);
        dst->SetCursor(out);
    }
}
