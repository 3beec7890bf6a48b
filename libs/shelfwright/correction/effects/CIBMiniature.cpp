/*
 * Builds the tilt-shift look from a stack of ever smaller, blurred copies. miniature shrinks the
 * source step by step, then grows the smallest copy back, and at each size conflation lays the
 * sharper copy of that size into a narrower band around the chosen row. The last blend uses the
 * source itself and is written over it; contrast then fills the destination from there. The order
 * matters, as each step consumes the picture the one before left in T.
 */
#include "CIBEffects.h"

#include "CIBEffectKernels_p.h"
#include "CIBEffectTool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace CIBEffectKernels;

// These tables are the binomial rows 1 2 1, 1 4 6 4 1 and 1 6 15 20 15 6 1 divided by 4, 16 and
// 64.
const double CIBMiniature::GaussianFillter3x3[3] = {0.25, 0.5, 0.25};
const double CIBMiniature::GaussianFillter5x5[5] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
const double CIBMiniature::GaussianFillter7x7[7] = {0.015625, 0.09375, 0.234375, 0.3125, 0.234375, 0.09375,
                                                    0.015625};

namespace {

// Band fractions of the image height per stage (quarter, half, working and
// source size) and level.
const double kBand[4][3] = {
    {0.96, 0.64, 0.32},
    {0.448, 0.448 * 2 / 3, 0.448 / 3},
    {0.192, 0.128, 0.064},
    {0.064, 0.064 * 2 / 3, 0.064 / 3},
};

// from->CopyTo(to) without filling a buffer of the same size first, which
// the copy overwrites at once.
void copyPicture(CIBImageRAW8_8* from, CIBImageRAW8_8* to)
{
    // The direct row copy is used only for a picture with pixels, a separate buffer and matching
    // or unset colour spaces; the other cases are left to CopyTo.
    if (!hasPixels(from) || !separateBuffers(from, to) || !sameOrUnsetSpace(from, to)) {
        from->CopyTo(to);
        return;
    }
    adoptSpace(from, to);
    to->CreateToOverwrite(from->GetWidth(), from->GetHeight());
    const std::size_t rowBytes = static_cast<std::size_t>(from->GetWidth()) * 3 * sizeof(std::uint16_t);
    for (int y = 0; y < from->GetHeight(); ++y)
        std::memcpy(to->PictureRow(y), from->PictureRow(y), rowBytes);
}

} // namespace

// Gives 44, 29 and 14 for levels 1 to 3, and 0 for other levels.
int CIBMiniature::getMiniatureWidth(int level)
{
    return level >= 1 && level <= 3 ? 59 - 15 * level : 0;
}

// Vertical pass first, then horizontal; the weights sum to one, so the
// clamp to 0..65280 never bites.
void CIBMiniature::GaussianFiller(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int radius)
{
    if (!binomialOf(radius).taps || !hasPixels(src))
        return;
    binomialInto(src, dst, radius, [radius](const CIBImageRAW8_8* from, CIBImageRAW8_8* to) {
        binomialColumns(from, to, radius, true);
    });
}

void CIBMiniature::GaussianFiller(CIBImageRAW8_8* img, int radius)
{
    if (!binomialOf(radius).taps || !hasPixels(img))
        return;
    binomialColumns(img, radius, true);
}

// Blends b into a around the row centre, changing a in place, then copies a to out. The share l of
// b is 1 in the band and falls to 0 over the ramp. With H 100, fraction 0.2, centre 50 and ramp 5,
// rows 40 to 61 are all b, rows 39 to 36 take 0.8 down to 0.2, and rows outside the ramp keep a.
void CIBMiniature::conflation(CIBImageRAW8_8* a, CIBImageRAW8_8* b, CIBImageRAW8_8* out, int centre, double fraction,
                              int ramp)
{
    const int H = a->GetHeight();
    const int W = std::min(a->GetWidth(), b->GetWidth());
    const int c = static_cast<int>(H * fraction * 0.5);
    // A ramp of 0 becomes 1, which keeps the divisions below defined.
    const int d = ramp ? ramp : 1;
    const std::int64_t e = static_cast<std::int64_t>(centre) - c - d;
    const std::int64_t f = static_cast<std::int64_t>(centre) + c + d + 1;
    const std::int64_t last = std::min<std::int64_t>({f, H, b->GetHeight()});
    for (std::int64_t i = std::max<std::int64_t>(e, 0); i < last; ++i) {
        double l = 1;
        if (i > centre + c)
            l = static_cast<double>(f - i) / d;
        else if (i < centre - c)
            l = static_cast<double>(i - e) / d;
        std::uint16_t* pa = a->PictureRow(static_cast<int>(i));
        const std::uint16_t* pb = b->PictureRow(static_cast<int>(i));
        for (int k = 0; k < 3 * W; ++k)
            pa[k] = static_cast<std::uint16_t>(pa[k] * (1 - l) + pb[k] * l);
    }
    copyPicture(a, out);
}

void CIBMiniature::miniature(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int row, int level, int)
{
    if (level < 1 || level > 3)
        throw CIBException(CIBException::kArgument);
    checkEffectImages(src, dst);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    if (row < 0 || row >= H)
        throw CIBException(CIBException::kArgument);
    recovering(src, dst, [&] {
        sourceWidth = W;
        sourceHeight = H;
        // dst's pixels are never read; its buffer is held aside to take the
        // picture grown back to the source's size, which spares making two
        // more pictures of that size.
        CIBImageRAW8_8 grown;
        if (dst->GetOwnerFlag() == 1) {
            dst->Swap(grown);
            // The swap also gave away dst's colour space, so it is put back here.
            dst->SetColorSpace(grown.GetColorSpace());
        } else {
            dst->Delete();
        }
        const int L = level - 1;
        CIBEffectTool tool;
        const bool landscape = W > H;
        CIBImageRAW8_8 F, D, E, G, T;
        for (CIBImageRAW8_8* image : {&F, &D, &E, &G, &T})
            image->SetColorSpace(src->GetColorSpace());
        tool.ResizeFast(src, &F, landscape ? 2000 : 1488, landscape ? 1488 : 2000);
        F.ResizeNN(&D, F.GetWidth() / 2, F.GetHeight() / 2);
        T.CreateToOverwrite(D.GetWidth(), D.GetHeight());
        GaussianFiller(&D, &T, 1);
        T.ResizeNN(&E, T.GetWidth() / 2, T.GetHeight() / 2);
        T.Delete();
        T.CreateToOverwrite(E.GetWidth(), E.GetHeight());
        GaussianFiller(&E, &T, 1);
        T.ResizeNN(&G, T.GetWidth() / 2, T.GetHeight() / 2);
        GaussianFiller(&G, 1);
        tool.LinearResizeDouble(&G, &T);
        G.Delete();

        const int K = landscape ? 2976 : 4000;
        // m is the chosen row at quarter size; 2 * m and 4 * m below are the same row at half and
        // working size. For a landscape picture 3000 high, row 1500 gives 186, the middle of 372.
        const int m = static_cast<int>(static_cast<double>(row) * K / H * 0.125);
        const int hE = E.GetHeight();
        // The ramp runs from the band's edge to the farther picture edge. At level 1 with hE 372
        // and m 186 it is 186 - 178.56, cut to 7.
        const int r0 = static_cast<int>(hE * kBand[0][L] * (-0.5) + std::max(m, hE - m));
        conflation(&T, &E, &T, m, kBand[0][L], r0);
        E.Delete();

        GaussianFiller(&T, 1);
        tool.LinearResizeDouble(&T);
        // Half the difference between two bands makes the ramp end about where the previous, wider
        // band ended.
        conflation(&T, &D, &T, 2 * m, kBand[1][L],
                   static_cast<int>(D.GetHeight() * (kBand[0][L] - kBand[1][L]) * 0.5));
        D.Delete();

        GaussianFiller(&T, 1);
        tool.LinearResizeDouble(&T);
        conflation(&T, &F, &T, 4 * m, kBand[2][L],
                   static_cast<int>(F.GetHeight() * (kBand[1][L] - kBand[2][L]) * 0.5));
        F.Delete();

        GaussianFiller(&T, 1);
        grown.SetColorSpace(src->GetColorSpace());
        tool.ResizeFast(&T, &grown, W, H);
        T.Delete();
        // src is the sharp input here and is overwritten only when the blend is complete.
        conflation(&grown, src, src, row, kBand[3][L], static_cast<int>(H * (kBand[2][L] - kBand[3][L]) * 0.5));

        // Matching the colour spaces first means the swap brings dst a buffer of the right size
        // without changing its space.
        grown.SetColorSpace(dst->GetColorSpace());
        dst->Swap(grown);
        dst->CreateToOverwrite(W, H);
        contrast(src, dst, level);
    });
}
