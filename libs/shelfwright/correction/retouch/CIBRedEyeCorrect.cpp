/*
 * Takes the red out of pupils in two ways. Both fit an ellipse to an eye rectangle and walk it
 * twice: the first pass gathers maxima, the second recolours the pixels against them, so measuring
 * is over before the first write. CIB_ManualCorrectRedEyeRect orders and checks the caller's
 * rectangle, turns a level into two strengths and, under recoverByCopy, goes through
 * CIBSubRedEyeManualCorrect to RedEyePrv_CorrectOneRedEye. The golden-eye repaint is separate: it
 * works on 8-bit values through fixed-point YCbCr tables and paints a highlight at the centre.
 */
#include "CIBRedEyeCorrect.h"

#include "CIBColourTables.h"
#include "CIBRedEyeParam.h"
#include "CIBRetouchKernels_p.h"
#include "IBMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Luminance and chroma weights per level 1..3; level 2 is the default set.
constexpr double kLevelWeights[3][2] = {{0.3, 0.5}, {0.5, 0.8}, {1.0, 1.0}};

// An exponent of 0 or less gives 1, so a factor 1 - power(v, 0) is 0 and switches off the
// correction it belongs to.
double power(double base, int exponent)
{
    double result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

struct Colour {
    double r, g, b;
};

Colour colourAt(const std::uint16_t* pixel)
{
    return {pixel[0] / 256.0, pixel[1] / 256.0, pixel[2] / 256.0};
}

double luminance(const Colour& c)
{
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// Result 0..100: the pixel (200, 50, 50) gives 75. The equal case also covers black, which would
// otherwise divide by zero.
double saturationPercent(const Colour& c)
{
    const double high = std::max({c.r, c.g, c.b});
    const double low = std::min({c.r, c.g, c.b});
    if (high == low)
        return 0;
    return (high - low) * 255 / high * 100 / 255;
}

// The ellipse of one red eye and its scan box.
struct EyeEllipse {
    int cx, cy, hx, hy;
    int x0, x1, y0, y1;
    bool contains(int x, int y, double& dx, double& dy) const
    {
        dx = static_cast<double>(x - cx) / hx;
        dy = static_cast<double>(y - cy) / hy;
        return dx * dx + dy * dy <= 1;
    }
};

// 8-bit values to full-range YCbCr through the 20-bit tables, chroma centred
// on 0, and back.
struct Ycc {
    int y, cb, cr;
};

Ycc toYcc(int r, int g, int b)
{
    return {(g_TrY_R[r] + g_TrY_G[g] + g_TrY_B[b]) >> 20, ((b << 19) + g_TrCb_R[r] + g_TrCb_G[g]) >> 20,
        ((r << 19) + g_TrCr_G[g] + g_TrCr_B[b]) >> 20};
}

std::uint16_t storeByte(int value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0, 255) << 8);
}

// Takes chroma centred on 128, so callers add 128 to what toYcc gave. The clamps come first
// because cb and cr index the tables.
void writeYcc(std::uint16_t* pixel, int y, int cb, int cr)
{
    y = std::clamp(y, 0, 255);
    cb = std::clamp(cb, 0, 255);
    cr = std::clamp(cr, 0, 255);
    pixel[0] = storeByte(((y << 20) + g_TrR_Cr[cr]) >> 20);
    pixel[1] = storeByte(((y << 20) + g_TrG_Cr[cr] + g_TrG_Cb[cb]) >> 20);
    pixel[2] = storeByte(((y << 20) + g_TrB_Cb[cb]) >> 20);
}

int roundHalfUp(double value)
{
    return static_cast<int>(value + 0.5);
}

} // namespace

// With left 10, right 20 and a correctEnlarge of 1.5, ew is 15, hx 7 and cx 15, and the scanned
// columns run from 8 up to but not including 30. That box reaches past the ellipse, so contains
// decides for the pixels in it.
void CIBRedEyeCorrect::RedEyePrv_CorrectOneRedEye(CIBImageRAW8_8* source, CIBImageRAW8_8* destination,
    CIBRect* rect, const CIBRedEyeParam* param)
{
    if (!rect || !param)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::checkPair(source, destination);
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const double scale = param->correctEnlarge;
    const int ew = static_cast<int>((static_cast<double>(rect->right) - rect->left) * scale + 0.5);
    const int eh = static_cast<int>((static_cast<double>(rect->bottom) - rect->top) * scale + 0.5);
    // A size of -1, 0 or 1 halves to 0, and contains would divide by it. A reversed rectangle that
    // gets past this test has an empty scan box, so it ends with kIncomplete below.
    if ((ew >= -1 && ew <= 1) || (eh >= -1 && eh <= 1))
        throw CIBException(CIBException::kArgument);
    EyeEllipse eye;
    eye.cx = static_cast<int>((static_cast<std::int64_t>(rect->left) + rect->right) / 2);
    eye.cy = static_cast<int>((static_cast<std::int64_t>(rect->top) + rect->bottom) / 2);
    eye.hx = ew / 2;
    eye.hy = eh / 2;
    eye.x0 = std::max(0, eye.cx - eye.hx);
    eye.x1 = static_cast<int>(std::min<std::int64_t>(width, static_cast<std::int64_t>(eye.cx) + ew));
    eye.y0 = std::max(0, eye.cy - eye.hy);
    eye.y1 = static_cast<int>(std::min<std::int64_t>(height, static_cast<std::int64_t>(eye.cy) + eh));

    double lumaMax = 0;
    double saturationMax = 0;
    for (int y = eye.y0; y < eye.y1; ++y) {
        const std::uint16_t* row = source->PictureRow(y);
        for (int x = eye.x0; x < eye.x1; ++x) {
            double dx, dy;
            if (!eye.contains(x, y, dx, dy))
                continue;
            const Colour c = colourAt(row + x * 3);
            lumaMax = std::max(lumaMax, luminance(c));
            saturationMax = std::max(saturationMax, saturationPercent(c));
        }
    }
    // Both maxima are divisors in the second pass; a black or colourless ellipse stops here,
    // before anything is written.
    if (std::fabs(lumaMax) < 0.0001 || std::fabs(saturationMax) < 0.0001)
        throw CIBException(CIBException::kIncomplete);

    // In the darkening, e[0], e[1] and e[2] are the exponents for distance, saturation and
    // brightness; in the loss of colour, e[3] and e[4] serve distance and saturation.
    const double weightY = param->correctStrength[0];
    const double weightC = param->correctStrength[1];
    const std::int32_t* e = param->correctSettings;
    for (int y = eye.y0; y < eye.y1; ++y) {
        const std::uint16_t* in = source->PictureRow(y);
        std::uint16_t* out = destination->PictureRow(y);
        for (int x = eye.x0; x < eye.x1; ++x) {
            double dx, dy;
            if (!eye.contains(x, y, dx, dy))
                continue;
            const std::uint16_t* pixel = in + x * 3;
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0)
                continue;
            const Colour c = colourAt(pixel);
            // 0 at the centre and 1 at the rim, so with a positive exponent the correction fades
            // out towards the edge of the ellipse.
            const double rho = (x == eye.cx && y == eye.cy) ? 0.0 : IBsqrt(dx * dx + dy * dy);
            const double notSaturated = 1 - saturationPercent(c) / saturationMax;
            const double L = luminance(c);
            const double lambda = L / lumaMax;
            // With a positive e[2] the brightest pixel (lambda 1) keeps its luminance. For the
            // most saturated pixel, at the centre, with lambda 0.5, e[2] = 2, positive e[0] and
            // e[1] and a weight of 0.5, kY is (1 - 0.25) * 0.5 = 0.375.
            const double kY = std::clamp((1 - power(lambda, e[2])) * (1 - power(notSaturated, e[1]))
                    * (1 - power(rho, e[0])) * weightY,
                0.0, 1.0);
            const double kC =
                std::clamp((1 - power(notSaturated, e[4])) * (1 - power(rho, e[3])) * weightC, 0.0, 1.0);
            const double cb = -0.1687 * c.r - 0.3312 * c.g + 0.5 * c.b + 128;
            const double cr = 0.5 * c.r - 0.4187 * c.g - 0.0813 * c.b + 128;
            // Chroma shrinks towards the neutral 128: with kC 0.75 a cr of 200 becomes 128 + 0.25
            // * 72 = 146.
            const double L2 = std::clamp(L * (1 - kY), 0.0, 255.0);
            const double cb2 = std::clamp(128 + (1 - kC) * (cb - 128), 0.0, 255.0);
            const double cr2 = std::clamp(128 + (1 - kC) * (cr - 128), 0.0, 255.0);
            std::uint16_t* target = out + x * 3;
            target[0] = CIBRetouch::storeScaled((cr2 - 128) * 1.401978 + L2);
            target[1] = CIBRetouch::storeScaled((cr2 - 128) * (-0.71411) + (cb2 - 128) * (-0.34412) + L2);
            target[2] = CIBRetouch::storeScaled((cb2 - 128) * 1.771973 + L2);
        }
    }
}

// Here right and bottom belong to the rectangle, and the enlargement is a fixed 1.5. Left 10 and
// right 19 make a width of 10, enlarged to 15, so hx is 7 and cx 15; columns 8 to 22 must exist,
// as the walk does not clip.
void CIBRedEyeCorrect::RedEyePrv_ManualCorrectGoldenEyeFunc(CIBImageRAW8_8* source, CIBImageRAW8_8* destination,
    CIBRect* rect)
{
    if (!rect)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::checkPair(source, destination);
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const std::int64_t cx = (static_cast<std::int64_t>(rect->right) + 1 + rect->left) / 2;
    const std::int64_t cy = (static_cast<std::int64_t>(rect->bottom) + 1 + rect->top) / 2;
    const std::int64_t hx =
        static_cast<std::int64_t>((static_cast<double>(rect->right) + 1 - rect->left) * 1.5 + 0.5) / 2;
    const std::int64_t hy =
        static_cast<std::int64_t>((static_cast<double>(rect->bottom) + 1 - rect->top) * 1.5 + 0.5) / 2;
    if (hx < 1 || hy < 1 || cx - hx < 0 || cy - hy < 0 || cx + hx > width - 1 || cy + hy > height - 1)
        throw CIBException(CIBException::kArgument);

    auto forEachEyePixel = [&](auto&& visit) {
        for (std::int64_t dy = -hy; dy <= hy; ++dy)
            for (std::int64_t dx = -hx; dx <= hx; ++dx) {
                // The ellipse equation multiplied out to whole numbers, so rounding cannot drop or
                // add a pixel on the rim.
                const std::int64_t a = dx * hy;
                const std::int64_t b = dy * hx;
                if (a * a + b * b > hx * hy * hx * hy)
                    continue;
                const double d2 = static_cast<double>(dx * dx) / static_cast<double>(hx * hx)
                    + static_cast<double>(dy * dy) / static_cast<double>(hy * hy);
                visit(static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(cx + dx),
                    static_cast<int>(cy + dy), d2);
            }
    };

    int redOverGreen = 0;
    int redOverBlue = 0;
    double ratioMax = 0;
    int lumaMax = 0;
    std::int64_t innerLuma = 0;
    std::int64_t innerCount = 0;
    forEachEyePixel([&](int, int, int x, int y, double d2) {
        const std::uint16_t* p = source->PictureRow(y) + x * 3;
        const int r = p[0] >> 8;
        const int g = p[1] >> 8;
        const int b = p[2] >> 8;
        // ratioMax rises above 0 together with redOverGreen, so the zero check after this pass
        // also guards the later division by ratioMax.
        if (r > g) {
            redOverGreen = std::max(redOverGreen, r - g);
            ratioMax = std::max(ratioMax, static_cast<double>(r - g) / r);
        }
        if (r > b)
            redOverBlue = std::max(redOverBlue, r - b);
        const int luma = toYcc(r, g, b).y;
        lumaMax = std::max(lumaMax, luma);
        if (d2 <= 0.25) {
            innerLuma += luma;
            ++innerCount;
        }
    });
    if (redOverGreen == 0 || redOverBlue == 0)
        throw CIBException(CIBException::kIncomplete);
    const double meanLuma = innerCount ? static_cast<double>(innerLuma / innerCount) : 0.0;
    // The brighter the inner half, the stronger the darkening: a mean of 102 gives 0.6, a mean of
    // 204 gives 0.2.
    const double a = 1 - meanLuma / 255;
    const int reach = static_cast<int>(std::max(hx, hy));
    const int k = reach / 8;
    // Up to a reach of 7, k is 0 and the highlight block would hold no pixel, so single pixels
    // take its place.
    const bool small = reach <= 7;

    forEachEyePixel([&](int dx, int dy, int x, int y, double d2) {
        const std::uint16_t* p = source->PictureRow(y) + x * 3;
        const int r = p[0] >> 8;
        const int g = p[1] >> 8;
        const int b = p[2] >> 8;
        const Ycc ycc = toYcc(r, g, b);
        const double rho = (dx == 0 && dy == 0) ? 0.0 : IBsqrt(d2);
        // A pixel without red (R = 0) counts as not red at all.
        const double t = r == 0 ? 1.0 : 1 - (std::abs(r - g) / static_cast<double>(r)) / ratioMax;
        const double lumaShare = lumaMax > 0 ? static_cast<double>(ycc.y) / lumaMax : 0.0;
        // t is 0 at the largest red ratio and 1 where red equals green. A pixel with t 1, on the
        // rim or at lumaMax keeps its luma; a dark central one with t 0 falls towards half.
        const int y1 = roundHalfUp((1 - (1 - lumaShare) * (1 - t) * (1 - rho * rho) * 0.5) * ycc.y);
        // At the centre with t 0 a fifth of the chroma is left: a cr of 60 becomes 12, or 140 with
        // the 128 added.
        const double f = 1 - 0.8 * (1 - t * t) * (1 - rho * rho * rho);
        const int cb1 = roundHalfUp(ycc.cb * f) + 128;
        const int cr1 = roundHalfUp(ycc.cr * f) + 128;
        int outY = y1, outCb = cb1, outCr = cr1;
        if (small) {
            // These pixels can also satisfy the d2 tests further down, so they must be picked out
            // first.
            if (dx == 0 && dy == 0) {
                outY = 255, outCb = 128, outCr = 128;
            } else if ((dx == 0 && dy == 1) || (dx == -1 && dy == 0)) {
                outY = 225, outCb = 127, outCr = 129;
            } else if ((dx == 1 && dy == 0) || (dx == 0 && dy == -1)) {
                outY = 112, outCb = 127, outCr = 130;
            } else if (d2 <= 0.25) {
                outY = std::min(y1, 53), outCb = 123, outCr = 140;
            } else if (d2 <= 0.49) {
                outY = std::min(y1, 43);
            }
        } else {
            // The block runs from -k to k - 1: with a reach of 16, k is 2 and the white patch is 4
            // by 4. One-pixel strips border it, brighter on the left and below; the four corners
            // between the strips take the toning of the last branch.
            const bool insideRows = dy >= -k && dy < k;
            const bool insideColumns = dx >= -k && dx < k;
            if (insideColumns && insideRows) {
                outY = 255, outCb = 128, outCr = 128;
            } else if ((dx == -k - 1 && insideRows) || (dy == k && insideColumns)) {
                outY = 225, outCb = 127, outCr = 129;
            } else if ((dy == -k - 1 && insideColumns) || (dx == k && insideRows)) {
                outY = 112, outCb = 127, outCr = 130;
            } else if (d2 <= 1) {
                double w = 0;
                // w is the share of the darkening. Up to 0.6 of the radius it follows red: r = 51
                // gives 1 - 0.64 = 0.36, r = 255 gives 1. Beyond that it falls from 1 - t * t to 0
                // at the rim, so the pupil ends without an edge.
                if (d2 <= 0.36) {
                    const double redShare = 1 - r / 255.0;
                    w = 1 - redShare * redShare;
                } else {
                    w = std::min(1.0, (1 - IBsqrt(d2)) / 0.4 * (1 - t * t));
                }
                outY = roundHalfUp(ycc.y * (a * w + 1 - w));
                outCb = roundHalfUp(ycc.cb * (0.5 * a * w + 1 - w)) + 128;
                outCr = roundHalfUp(ycc.cr * (0.5 * a * w + 1 - w)) + 128;
            }
        }
        writeYcc(destination->PictureRow(y) + x * 3, outY, outCb, outCr);
    });
}

// A skipped rectangle leaves the destination unwritten and raises nothing. One of 0 by 0 pixels
// passes the shape test, since 0 > 0 is false, and RedEyePrv_CorrectOneRedEye then refuses it with
// kArgument.
void CIBRedEyeCorrectManual::CIBSubRedEyeManualCorrect(CIBImageRAW8_8* source, CIBImageRAW8_8* destination,
    CIBRect* rect, const CIBRedEyeParam* param)
{
    if (!param || !rect)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::checkPair(source, destination);
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    if (std::min(width, height) <= 7)
        throw CIBException(CIBException::kArgument);
    const std::int64_t w = static_cast<std::int64_t>(rect->right) - rect->left;
    const std::int64_t h = static_cast<std::int64_t>(rect->bottom) - rect->top;
    if (rect->left < 0 || rect->top < 0 || rect->right > width || rect->bottom > height || w < 0 || h < 0
        || w > 3 * h || h > 3 * w)
        return;
    CIBRedEyeCorrect::RedEyePrv_CorrectOneRedEye(source, destination, rect, param);
}

void CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(CIBImageRAW8_8* source, CIBImageRAW8_8* destination,
    CIBRect* rect, int level)
{
    if (!rect || level < 1 || level > 3)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::checkPair(source, destination);
    CIBRect eye = *rect;
    if (eye.left > eye.right)
        std::swap(eye.left, eye.right);
    if (eye.top > eye.bottom)
        std::swap(eye.top, eye.bottom);
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    if (eye.left < 0 || eye.top < 0 || eye.right > width || eye.bottom > height || eye.right - eye.left <= 0
        || eye.bottom - eye.top <= 0)
        throw CIBException(CIBException::kArgument);
    const std::int64_t w = eye.right - eye.left;
    const std::int64_t h = eye.bottom - eye.top;
    if (w > 3 * h || h > 3 * w)
        return;
    CIBRetouch::recoverByCopy(source, destination, [&] {
        // The defaults must be loaded first, because the level then replaces both strengths: 0.3
        // and 0.5 for level 1, 1 and 1 for level 3.
        CIBRedEyeParam param;
        param.IBSubRedEyeGetDefaultParams();
        param.correctStrength[0] = kLevelWeights[level - 1][0];
        param.correctStrength[1] = kLevelWeights[level - 1][1];
        CIBSubRedEyeManualCorrect(source, destination, &eye, &param);
    });
}
