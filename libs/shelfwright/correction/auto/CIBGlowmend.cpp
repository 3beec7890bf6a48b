/*
 * Builds 17x17x17 colour tables from tone, shadow, matrix and face-colour settings, then runs an
 * image through one or two of them. CIB_Make3DLUTcommon sends each grid node through
 * ToneSaturationControl, which looks up the gamut edge for the hue that GetHue returns. The tables
 * live in CIBParamPrv, so LUT A has to be built before CIB_Glowmend_Correction, which throws
 * without it. LUT B works on the output of LUT A, and a grey mask decides per pixel how much of it
 * shows.
 */
#include "CIBAutoCommon_p.h"
#include "CIBColourAppearance.h"
#include "CIBCorrectionAuto.h"
#include "CIBParamPrv.h"
#include "CIBRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using CIBAuto::nearest;

// Angle of (a, b) in whole degrees, counted from the positive a axis towards positive b. The ratio
// |b|/|a| gives a first-quadrant angle and the signs then mirror it into place. Both axes are
// handled first, so the division never meets a zero.
int GetHue(int a, int b)
{
    if (a == 0)
        return b == 0 ? 0 : b < 1 ? 270 : 90;
    if (b == 0)
        return a < 1 ? 180 : 0;
    const std::int64_t A = std::llabs(a);
    const std::int64_t B = std::llabs(b);
    const std::int64_t d = B / A;
    int e = 0;
    if (d >= 120)
        e = 90;
    else if (d > 38)
        e = 89;
    else if (d > 22)
        e = 88;
    else if (d > 16)
        e = 87;
    else if (d > 12)
        e = 86;
    else if (d > 10)
        e = 85;
    else if (d > 8)
        e = 84;
    else {
        std::int64_t index = 0;
        // The table steps get coarser as the ratio grows: 64 for ratios 0 to 1, 32 for 1 to 2,
        // then 16, 8, 4, 4, and 2 from ratio 6 on. With a = 100 and b = 150, d is 1 and the index
        // is 50 * 32 / 100 + 64 = 80.
        switch (d) {
        case 0: index = 64 * B / A; break;
        case 1: index = ((B - A) * 32) / A + 64; break;
        case 2: index = ((B - 2 * A) * 16) / A + 96; break;
        case 3: index = ((B - 3 * A) * 8) / A + 112; break;
        case 4: index = ((B - 4 * A) * 4) / A + 120; break;
        case 5: index = ((B - 5 * A) * 4) / A + 124; break;
        case 6: index = (2 * B - 12 * A) / A + 128; break;
        case 7: index = (2 * B - 14 * A) / A + 130; break;
        default: index = (2 * B - 16 * A) / A + 132; break;
        }
        e = iAtan[std::clamp<std::int64_t>(index, 0, 133)];
    }
    if (a > 0 && b > 0)
        return e;
    if (a < 0 && b > 0)
        return 180 - e;
    if (a < 0 && b < 0)
        return 180 + e;
    // A zero angle stays 0 instead of becoming 360, as the result indexes the edge tables.
    return e == 0 ? 0 : 360 - e;
}

namespace {

// Tone-table lookups with the level held within 0..255 first, so a colour
// past the gamut cusp cannot index outside the table.
inline double toneAt(const int* tone, double level)
{
    // NaN would pass through std::clamp and make the cast to int undefined, so non-finite levels
    // read entry 0.
    const double held = std::isfinite(level) ? std::clamp(level, 0.0, 255.0) : 0.0;
    return tone[static_cast<int>(std::trunc(held * 256))] / 256.0;
}

inline double toneNear(const int* tone, double level)
{
    const double held = std::isfinite(level) ? std::clamp(level, 0.0, 255.0) : 0.0;
    return tone[static_cast<int>(nearest(held * 256))] / 256.0;
}

} // namespace

// Works in place and leaves y, cb and cr untouched when it throws. A colour that the tone curve
// darkens keeps its chroma. Otherwise luma is lifted less the closer the chroma is to the gamut
// edge, and chroma is scaled by at least 1.
void ToneSaturationControl(const double* edgeS, const double* edgeY, const int* tone, double& y, double& cb,
    double& cr)
{
    if (!std::isfinite(y) || !std::isfinite(cb) || !std::isfinite(cr))
        throw CIBException(CIBException::kMathDomain);
    const double mapped = toneAt(tone, y);
    if (y > mapped) {
        y = mapped;
        return;
    }
    const double C = std::sqrt(cb * cb + cr * cr);
    // Held within the int range: the hue only needs the ratio.
    const double scale = std::max({std::fabs(cb), std::fabs(cr), 1.0}) > 1e8 ? 1e8 / std::max(std::fabs(cb), std::fabs(cr)) : 1.0;
    // The factor 4 keeps quarter steps of chroma that truncation to int would lose.
    const int hue = GetHue(static_cast<int>(std::trunc(4 * cb * scale)), static_cast<int>(std::trunc(4 * cr * scale)));
    const double yE = edgeY[hue];
    const double sE = edgeS[hue];
    // u and w are the upper and lower luma limits at chroma C: the lines from white (0, 255) and
    // black (0, 0) to the edge point (sE, yE).
    const double u = (yE - 255) / sE * C + 255;
    const double v = yE / sE;
    const double w = C * v;
    const double Tu = (C * u + toneNear(tone, u) * (sE - C)) / sE;
    const double Tw = (C * w + toneNear(tone, w) * (sE - C)) / sE;
    const double t = tone[static_cast<int>(std::trunc(256 * std::clamp(y, 0.0, 255.0) + 0.5))];
    // At the edge chroma a colour trails the tone curve by at most 6400, or 25 levels. With y =
    // 100 and t at level 140, base is level 115, and at C = sE / 2 D becomes 127.5.
    const double base = t - 256 * y > 6400 ? t - 6400 : 256 * y;
    double D = (base * C + t * (sE - C)) / sE / 256;
    const double B = std::min(Tw, (u + w) / 2);
    const double U = std::min(u + 0.2 * (u - w), Tu);
    // Moves D from its relative place between Tw and Tu to the same place between B and U. A gap
    // near zero is skipped because f divides by it.
    if (Tu - Tw > 0.001) {
        const double f = (D - Tw) / (Tu - Tw);
        D = U * f + (1 - f) * B;
    }
    const double G = std::min(std::clamp(B, 0.0, 255.0), yE);
    const double K = std::min(std::clamp(G / v, 0.0, sE), 2 * C);
    double M = 0;
    double G0 = 0;
    // The line through (K, G) and (C, U) in chroma and luma; N below is the chroma this line has
    // at luma D, relative to C.
    if (std::fabs(C - K) > 0.001) {
        M = (U - G) / (C - K);
        G0 = G - K * M;
    }
    double N = 1;
    if (C > 0.001 && std::fabs(M) > 0.001)
        N = std::max((D - G0) / M / C, 1.0);
    // Chroma follows 40% of the relative luma gain: y from 100 to 150 gives 0.4 * 1.5 + 0.6 = 1.2.
    const double O = std::fabs(y) > 0.001 ? 0.4 * std::clamp(D, 0.0, 255.0) / y + 0.6 : 1.0;
    const double factor = std::max({N, O, 1.0});
    if (!std::isfinite(D) || !std::isfinite(factor))
        throw CIBException(CIBException::kMathDomain);
    y = std::clamp(D, 0.0, 255.0);
    cb *= factor;
    cr *= factor;
}

void CIB_Make3DLUTcommon(CIB3DRGB* table, tagGLMMake3DInfo* info)
{
    if (!table || !info)
        throw CIBException(CIBException::kArgument);
    const int space = table->GetColorMode();
    if (space != 0 && space != 1)
        throw CIBException(CIBException::kUnexpected);
    const double* edgeS = space == 1 ? GmtEdgeLineS_aRGB : GmtEdgeLineS_sRGB;
    const double* edgeY = space == 1 ? GmtEdgeLineY_aRGB : GmtEdgeLineY_sRGB;
    if (!table->IsSetUp())
        table->SetUpLUT();
    // MarkFilled comes after the loops, so an exception thrown at a node skips it.
    table->MarkEmpty();
    const bool shiftFaces = std::fabs(info->faceShiftCb) > 0.001 || std::fabs(info->faceShiftCr) > 0.001;
    const double pi = static_cast<double>(3.14159274f);
    const CIBCam02Adaptation adaptation(info->white[0], info->white[1], info->white[2], info->adaptation);
    for (int red = 0; red < 17; ++red) {
        for (int green = 0; green < 17; ++green) {
            for (int blue = 0; blue < 17; ++blue) {
                table->SetCurrentPoint(red, green, blue);
                double y = 0, cb = 0, cr = 0;
                table->GetCurrentsYCC(y, cb, cr);
                y = std::clamp(y, 0.0, 255.0);
                ToneSaturationControl(edgeS, edgeY, info->tone, y, cb, cr);
                const double C = std::sqrt(cb * cb + cr * cr);
                double factor = info->saturation;
                // Limits the chroma gain to 10: C = 40 with saturation 1.3 would gain 12, so the
                // factor becomes 50 / 40 = 1.25. C = 0 cannot get here, so the division holds.
                if (info->saturation * C - C > 10)
                    factor = (C + 10) / C;
                cb *= factor;
                cr *= factor;
                const int index = y <= 0 ? 0 : static_cast<int>(std::trunc(std::min(y, 255.0) * 256));
                const double y1 = info->shadow[index] / 256.0;
                const double* m = info->matrix;
                const double y2 = m[0] * y1 + m[1] * cb + m[2] * cr;
                const double cb2 = m[3] * y1 + m[4] * cb + m[5] * cr;
                const double cr2 = m[6] * y1 + m[7] * cb + m[8] * cr;
                // The weight for this luma blends between the unchanged colour (0) and the full
                // matrix result (1).
                const double w = info->matrixWeights[static_cast<int>(std::trunc(std::clamp(y1, 0.0, 255.0)))];
                double y3 = std::clamp(y1 + (y2 - y1) * w, 0.0, 255.0);
                double cb3 = cb + (cb2 - cb) * w;
                double cr3 = cr + (cr2 - cr) * w;
                adaptation.adapt(y3, cb3, cr3);
                if (shiftFaces) {
                    const double d = std::hypot(cb3 - info->chosenCb, cr3 - info->chosenCr);
                    // Raised cosine around the chosen face colour: 1 at distance 0, 0.5 at 15, and
                    // practically 0 from 30 on.
                    const double h = 0.5 * std::cos(std::min(d, 30.0) / 30 * pi) + 0.5;
                    const double f = info->faceWeights[static_cast<int>(std::trunc(std::clamp(y3, 0.0, 255.0)))];
                    cb3 += info->faceShiftCb * f * h;
                    cr3 += info->faceShiftCr * f * h;
                }
                table->SetCurrentsYCC(y3, cb3, cr3);
            }
        }
    }
    table->MarkFilled();
}

void CIB_Make3DLUTA(CIBParamPrv* prv, tagGLMMake3DInfo* info)
{
    if (!prv)
        throw CIBException(CIBException::kArgument);
    CIB_Make3DLUTcommon(&prv->lutA, info);
}

void CIB_Make3DLUTB(CIBParamPrv* prv, tagGLMMake3DInfo* info)
{
    if (!prv)
        throw CIBException(CIBException::kArgument);
    CIB_Make3DLUTcommon(&prv->lutB, info);
}

void CIB_GLMException(CIBParamPrv*) {}

namespace {

// Goes row by row, so the two intermediate results need one-row images instead of full-size ones.
void blendThroughMask(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBParamPrv* prv, CIBImageY8& mask)
{
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const int mW = mask.GetWidth();
    const int mH = mask.GetHeight();
    CIBImageRAW8_8 rowA(src->GetColorSpace());
    CIBImageRAW8_8 rowB(src->GetColorSpace());
    rowA.Create(W, 1);
    rowB.Create(W, 1);
    for (int y = 0; y < H; ++y) {
        CIBRect line{0, y, W, y + 1};
        src->Apply3DLUT(&rowA, &prv->lutA, &line);
        rowA.Apply3DLUT(&rowB, &prv->lutB);
        const std::uint16_t* a = CIBAuto::row16(&rowA, 0);
        const std::uint16_t* b = CIBAuto::row16(&rowB, 0);
        std::uint16_t* out = CIBAuto::row16(dst, y);
        // The mask may differ in size from the image; the nearest lower row and column are used,
        // with 64-bit products against overflow.
        const std::uint8_t* m = CIBAuto::row8(&mask, static_cast<int>(std::int64_t(mH) * y / H));
        for (int x = 0; x < W; ++x) {
            // Mask 255 keeps LUT A's result and mask 0 takes LUT B's. With mask 155 the weight is
            // 100, so 1000 and 2000 blend to 1000 + 100000 / 255 = 1392.
            const int weight = 255 - m[std::int64_t(x) * mW / W];
            for (int c = 0; c < 3; ++c) {
                const int av = a[3 * x + c];
                out[3 * x + c] = static_cast<std::uint16_t>(av + weight * (b[3 * x + c] - av) / 255);
            }
        }
    }
}

} // namespace

void CIB_Glowmend_Correction(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBParamPrv* prv)
{
    if (!src || !dst || !prv)
        throw CIBException(CIBException::kArgument);
    CIBAuto::guarded(src, dst, [&] {
        CIBAuto::requireImages(src, dst);
        if (!prv->lutA.IsFilled())
            throw CIBException(CIBException::kIncomplete);
        CIBImageY8& mask = prv->greyWork[2];
        // Without its mask LUT B cannot be blended in.
        const bool maskReady = mask.GetImagePtr() && mask.GetWidth() > 0 && mask.GetHeight() > 0;
        // The zero is stored in prv and outlasts this call. The weight is just a switch here; its
        // size does not scale the blend.
        if (!prv->lutB.IsFilled() || !maskReady)
            prv->dynamicRangeWeight = 0;
        if (prv->dynamicRangeWeight == 0) {
            src->Apply3DLUT(dst, &prv->lutA);
            return;
        }
        blendThroughMask(src, dst, prv, mask);
    });
}
