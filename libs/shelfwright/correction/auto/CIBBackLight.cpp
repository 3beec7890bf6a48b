/*
 * Brightens faces in backlit pictures in three stages: it measures the mean luma of the whole
 * image and of the faces, builds a 65536-entry tone curve from those two means, and maps each
 * pixel's luma through the curve while scaling its chroma by a gentler gain. Means and curve
 * values share a 0..65280 scale, and a failed measurement is passed on as -1, which the curve
 * stage answers with an identity curve. The curve must have its 65536 entries before it is
 * applied. Applying it has a plain, an AVX2 and an AVX-512 row kernel, which repeat the same
 * double operations in the same order.
 */
#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"
#include "CIBQuadrangle.h"
#include "IBGeometry.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using CIBAuto::row16;

inline int pixelLuma(const std::uint16_t* p)
{
    // The weights add up to 1, so 16-bit samples give a value within 0..65535, which can index a
    // full curve directly.
    return static_cast<int>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
}

// Runs a measurement; a recoverable kind gives -1 for both means.
template <class Body>
void measured(int& imageMean, int& faceMean, Body&& body)
{
    withRecovery([&] {
        body();
    }, [&] {
        imageMean = -1;
        faceMean = -1;
    });
}

// Writes curve entries through the clamp and reads them back, so a later piece of the curve starts
// from the stored, truncated level and not from the exact double. The array is borrowed: it must
// not be resized while a writer is in use.
class CurveWriter {
public:
    explicit CurveWriter(unsigned short* values) : values(values) {}
    // Truncated, then held within 0..65280.
    void put(int index, double value) { values[index] = CIBAuto::clampLevel(std::trunc(value)); }
    int at(int index) const { return values[index]; }

private:
    unsigned short* values;
};

// The arc between two lines of a curve: entries from the start to the end
// tangent point follow the circle touching both.
template <class Put>
void fillet(double p, double q, double jointX, double jointY, double length, Put&& put)
{
    double cx = 0, cy = 0, radius = 0, xs = 0, xe = 0;
    CIBBackLight::CalcContactPoint(p, q, jointX, jointY, length, cx, cy, radius, xs, xe);
    // An arc with a tangent point outside 0..65280 is left out, and the plain corner stays.
    // Written as a negated "all in range", the test also drops a NaN.
    if (!(xe <= 65280 && xs >= 0 && xs <= 65280 && xe >= 0))
        return;
    const int first = static_cast<int>(std::trunc(xs + 128));
    const int last = static_cast<int>(std::trunc(xe + 128));
    for (int l = first; l < last && l < 65536; ++l) {
        // Rounding can take the radicand just below 0 at the ends.
        const double radicand = std::max(radius * radius - (l - cx) * (l - cx), 0.0);
        // The positive root is the upper half of the circle, which suits a joint where the slope
        // drops. Callers therefore ask for an arc only if the first line is steeper than the
        // second by more than 0.01.
        put(l, std::sqrt(radicand) + cy + 128);
    }
}

// The fallback curve: levels map to themselves, with 65281..65535 flattened to 65280. It sizes the
// array itself, because a failure can come before the curve was created and the correction accepts
// only 65536 entries.
void identityCurve(CIBArray<unsigned short, 256>* curve)
{
    if (curve->GetSize() != 65536)
        curve->Create(65536);
    unsigned short* values = curve->GetData();
    for (int i = 0; i < 65536; ++i)
        values[i] = static_cast<unsigned short>(std::min(i, 65280));
}

} // namespace

// Finds the circle touching two lines that meet at the joint, with slope p before it and q after
// it. Both tangent points lie `length` away from the joint, measured along the lines. With the
// joint at (0, 0), p = 0.75, q = 0 and length 5, the start is (-4, -3), the end (5, 0), the centre
// (5, -15) and the radius 15.
void CIBBackLight::CalcContactPoint(double p, double q, double jointX, double jointY, double length,
    double& centreX, double& centreY, double& radius, double& startX, double& endX)
{
    // Both cases would divide by about 0 below: a level first line has a vertical normal, and
    // lines of equal slope have parallel normals that never meet.
    if (std::fabs(p) < 0.0001 || (q > 0 && std::fabs(p - q) < 0.0001))
        throw CIBException(CIBException::kIncomplete);
    const double along1 = std::sqrt(p * p + 1);
    const double along2 = std::sqrt(q * q + 1);
    startX = jointX - length / along1;
    const double startY = jointY - p * length / along1;
    endX = jointX + length / along2;
    const double endY = jointY + q * length / along2;
    if (q <= 0) {
        // A level second line has a vertical normal, so the centre shares its x with the end
        // tangent point; dividing by q is not possible here.
        centreX = jointX + length;
    } else {
        // Where the normals at both tangent points meet.
        centreX = (endY - startY + endX / q - startX / p) / (1 / q - 1 / p);
    }
    centreY = startY - (centreX - startX) / p;
    radius = std::hypot(centreX - startX, centreY - startY);
}

// Fills a curve that takes `input` to about `target`. Above 11519 it joins three straight pieces
// and rounds the corners; at or below that it mixes a gamma curve with a two-piece line. The array
// must already have its full size, as it is only written here.
void CIBBackLight::BLC_GenerateCurve(unsigned short input, unsigned short target, CIBArray<unsigned short, 256>* curve)
{
    if (!curve || curve->GetSize() != 65536 || target == 0)
        throw CIBException(CIBException::kIncomplete);
    // A face mean of 0 has no gamma through it: the identity stands.
    if (input == 0)
        throw CIBException(CIBException::kIncomplete);
    CurveWriter c(curve->GetData());
    const int a = input;
    const int b = target;
    // The second joint lies 7680 above the input while that stays below 65280: 57599 gives 65279.
    // For brighter inputs the joint is the input itself.
    const int end = a > 57599 ? a : a + 7680;
    if (a > 11519) {
        const int f = 65280 - end;
        // The middle piece tries slope 1.3 and falls back to 1 if the last piece would then have
        // to be flatter than 0.6. With input 20000 and target 30000, end is 27680 and f is 37600,
        // so the last slope would be 25296 / 37600 = 0.67 and 1.3 stays. With target 40000 it
        // would be 0.41, so G becomes 1.
        const double G = (end != 65280 && (65280 - ((end - a) * 1.3 + b)) / f < 0.6) ? 1.0 : 1.3;
        const int h = a - 7680;
        // The first joint must not fall below the identity line, and on the next line the first
        // piece must not be flatter than the middle one; otherwise the middle slope is 1. For
        // 20000 to 30000, h is 12320 and the joint level 20016, so both tests keep 1.3 and the
        // first slope o is 1.62.
        const double T = (b - 7680 * G < h) ? 1.0 : G;
        const double v = ((b - 7680 * T) / h < T) ? 1.0 : T;
        const double o = (b - 7680 * v) / h;
        for (int j = 0; j <= h; ++j)
            c.put(j, j * o + 128);
        // The middle piece passes through (a, b + 128), and o was chosen so that the first piece
        // reaches the same level at h.
        for (int j = h + 1; j <= end; ++j)
            c.put(j, j * v + (b - a * v) + 128);
        double w = 0;
        // With end at 65280 or above, f is 0 or less and there is no last piece to divide for; w
        // then stays 0.
        if (end <= 65279) {
            w = static_cast<double>(65280 - c.at(end)) / f;
            for (int j = end + 1; j < 65536; ++j)
                c.put(j, j * w + (1 - w) * 65280 + 128);
        }
        // Bounds the second arc by the length of the first, or by 7680 if the first corner needed
        // none.
        double limit = 7680;
        if (o > v + 0.01 && c.at(h) <= 65279) {
            // The arc reaches back no farther than the distance from the origin to the joint.
            // Should its start still fall below 0, fillet() drops it.
            const double length = std::min(std::sqrt(double(h) * h + double(c.at(h)) * c.at(h)), 7680.0);
            fillet(o, v, h, c.at(h), length, [&](int l, double value) { c.put(l, value); });
            limit = length;
        }
        // The level at `end` is still the one the middle line wrote. As v is at least 1, the first
        // arc stops at most 7680 / sqrt(2) + 128, about 5558 entries, after h, while `end` lies at
        // least 7680 after it.
        if (v > w + 0.01 && c.at(end) <= 65279) {
            const double rise = 65280.0 - c.at(end);
            const double length = std::min(std::sqrt(double(f) * f + rise * rise), limit);
            fillet(v, w, end, c.at(end), length, [&](int l, double value) { c.put(l, value); });
        }
        return;
    }
    const double lb = std::log(b / 65280.0);
    const double la = std::log(a / 65280.0);
    if (std::fabs(lb) < 0.0001 || std::fabs(la) < 0.0001)
        throw CIBException(CIBException::kIncomplete);
    // The exponent that takes a to b on the 0..65280 scale. For a = 4080 and b = 16320, which are
    // 1/16 and 1/4 of it, gamma is 0.5.
    const double gamma = lb / la;
    std::vector<double> gm(65536), ln(65536);
    for (int j = 0; j < 65536; ++j)
        gm[j] = std::trunc(std::pow(j / 65280.0, gamma) * 65280 + 128);
    for (int j = 0; j <= end; ++j)
        ln[j] = std::trunc(static_cast<double>(j) * b / a + 128);
    // Slope of the line from the joint at `end` to the top of the scale. A steep first line can
    // pass 65280 before `end`, as `ln` is not clamped yet; t is then negative, which reaches the q
    // <= 0 case of CalcContactPoint.
    const double t = (65280 - ln[end]) / (65280 - end);
    for (int j = end + 1; j < 65536; ++j)
        ln[j] = std::trunc(j * t + (1 - t) * 65280 + 128);
    const double slope = static_cast<double>(b) / a;
    if (slope > t + 0.01) {
        const double length = std::min(std::sqrt(double(end) * end + ln[end] * ln[end]), 7680.0);
        // Only `ln` is rounded here, before the mix; the gamma curve has no corner.
        fillet(slope, t, end, ln[end], length,
            [&](int l, double value) { ln[l] = std::clamp(std::trunc(value), 0.0, 65280.0); });
    }
    // Below the face mean both curves count equally, above it the gamma curve counts three to one.
    // The change of weights leaves no step, because at j = a both curves hold about b + 128.
    for (int j = 0; j < 65536; ++j)
        c.put(j, j < a ? (ln[j] + gm[j]) * 0.5 + 128 : (3 * gm[j] + ln[j]) * 0.25 + 128);
}

// Turns the two means and a strength of 1 to 10 into a curve. A null curve or a bad level throws
// straight to the caller, since that check stands outside withRecovery; means that cannot be used
// give the identity curve instead.
void CIBBackLight::CIBMakeBLCGammaCurve(int imageMean, int faceMean, CIBArray<unsigned short, 256>* curve, int level)
{
    if (!curve || level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] {
        // A mean of -1 from a failed measurement ends here and so yields the identity.
        if (imageMean < 0 || imageMean > 65280 || faceMean < 0 || faceMean > 65280)
            throw CIBException(CIBException::kIncomplete);
        const double A = imageMean;
        const double F = faceMean;
        // Extra lift for dark pictures: 1.3 below 5120, falling in a line to about 1.0 at 46079,
        // and none above.
        double d = A < 5120 ? 1.3 : A <= 46079 ? 1.338 - 0.3 * A / 40960 : 1.0;
        double g = 0;
        // Gain for the face on a scale where 25600 means unchanged. The pieces nearly meet at
        // their borders: about 51200 at 7680, 37150 at 15360 and 28160 at 33280, so neighbouring
        // means get similar curves.
        if (F < 7680) {
            g = 51200;
        } else if (F <= 15359) {
            g = 65280 - 1.83 * F;
        } else if (F <= 33279) {
            g = 44800 - 0.5 * F;
        } else {
            g = 28160;
            // For bright faces the dark-picture lift fades out, from all of d at a face mean of
            // 33280 to none at 48640.
            d = F <= 48639 ? (48640 - F) * (d - 1) / 15360 + 1 : 1.0;
        }
        // The level weighs how far the gain departs from 25600: 0.4 at level 1, 1 at level 5 and
        // 1.75 at level 10. With level 5, d = 1 and a face mean of 10240, g is 46540.8 and the
        // target 18616.32 + 128, cut to 18744.
        const double target = std::trunc(((0.15 * level + 0.25) * (g * d - 25600) + 25600) * F / 25600 + 128);
        // Past 16 bits the target would wrap below the face mean.
        if (target > 65535 || target < F)
            throw CIBException(CIBException::kIncomplete);
        // BLC_GenerateCurve refuses an array of another size, so this has to come first.
        if (curve->GetSize() != 65536)
            curve->Create(65536);
        BLC_GenerateCurve(static_cast<unsigned short>(faceMean), static_cast<unsigned short>(target), curve);
    }, [&] { identityCurve(curve); });
}

// Averages the luma of the pixels inside a four-sided face. Corners 0 and 1 bound the top, 2 and 3
// the bottom; 0 to 2 is the left edge and 1 to 3 the right. The corners come from q, which the
// validity check fills, and not from `face`.
int CIBBackLight::GetFaceBrightnessAvg(CIBImageRAW8_8* image, CIBQuadrangle* face)
{
    CIBQuadrangle q;
    const int W = image->GetWidth();
    const int H = image->GetHeight();
    if (!IBQuadrangle_IsValid(face, W, H, &q))
        throw CIBException(CIBException::kIncomplete);
    const CIBPoint p0 = q.corners[0], p1 = q.corners[1], p2 = q.corners[2], p3 = q.corners[3];
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (int i = std::min(p0.y, p1.y); i < std::max(p2.y, p3.y); ++i) {
        // The edge's x at row i, by integer interpolation: from (10, 0) to (20, 40), row 20 gives
        // 15. An edge with no height has no such x, so its outer end is used instead of dividing
        // by 0.
        const int left = p0.y == p2.y ? std::min(p0.x, p2.x) : (i - p0.y) * (p2.x - p0.x) / (p2.y - p0.y) + p0.x;
        int right = p1.y == p3.y ? std::max(p1.x, p3.x) : (i - p1.y) * (p3.x - p1.x) / (p3.y - p1.y) + p1.x;
        right = std::min(right, W);
        const std::uint16_t* row = row16(image, i);
        for (int k = std::max(left, 0); k < right; ++k) {
            // The left and right edges are extended as endless lines, so a tilted shape needs this
            // second test per column. For corners (50, 0), (100, 50), (0, 50), (50, 100), row 25
            // runs from 25 towards 125, and top = k - 50 ends the count at k = 75. The limits 0
            // and H also keep rows outside the image from being read.
            const int top = p1.x == p0.x ? std::min(p0.y, p1.y) : (k - p0.x) * (p1.y - p0.y) / (p1.x - p0.x) + p0.y;
            int bottom = p3.x == p2.x ? std::max(p2.y, p3.y) : (k - p2.x) * (p3.y - p2.y) / (p3.x - p2.x) + p2.y;
            bottom = std::min(bottom, H);
            if (std::max(top, 0) <= i && i < bottom) {
                sum += pixelLuma(row + 3 * k);
                ++count;
            }
        }
    }
    // A shape too thin to cover a pixel has no mean, and the division below would be by 0.
    if (count == 0)
        throw CIBException(CIBException::kIncomplete);
    return static_cast<int>(static_cast<double>(sum) / 65280 / static_cast<double>(count) * 65280);
}

// Measures the whole image, then averages the means of the faces. Each face counts the same
// whatever its size, so a small face weighs as much as a large one. Without faces the image mean
// stands for both.
void CIBBackLight::CIBAverageLuminanceMain(CIBImageRAW8_8* image, CIBFaceArray* faces, int& imageMean, int& faceMean)
{
    const int W = image->GetWidth();
    const int H = image->GetHeight();
    if (W <= 0 || H <= 0 || !image->GetImagePtr())
        throw CIBException(CIBException::kArgument);
    std::int64_t sum = 0;
    for (int y = 0; y < H; ++y) {
        const std::uint16_t* row = row16(image, y);
        for (int x = 0; x < W; ++x)
            sum += pixelLuma(row + 3 * x);
    }
    imageMean = static_cast<int>(static_cast<double>(sum) / 65280 / (static_cast<double>(W) * H) * 65280);
    if (!faces || faces->GetCount() == 0) {
        faceMean = imageMean;
        return;
    }
    double total = 0;
    // A face that cannot be measured throws out of the loop after imageMean has been written;
    // measured() in the callers then resets both means, so half a result is not passed on.
    for (int i = 0; i < faces->GetCount(); ++i)
        total += GetFaceBrightnessAvg(image, &(*faces)[i]);
    faceMean = static_cast<int>(total / 65280 / faces->GetCount() * 65280);
}

void CIBBackLight::CIBGetAverageLuminance(CIBImageRAW8_8* image, CIBFaceArray* faces, int& imageMean, int& faceMean)
{
    measured(imageMean, faceMean, [&] {
        if (!image || !faces)
            throw CIBException(CIBException::kArgument);
        if (faces->GetCount() == 0)
            throw CIBException(CIBException::kIncomplete);
        CIBFaceArray inner;
        for (int i = 0; i < faces->GetCount(); ++i) {
            const CIBFacePosition& face = (*faces)[i];
            // An invalid face is skipped and the others still count; only when none is left does
            // the measurement fail.
            if (!IBQuadrangle_IsValid(&face, image->GetWidth(), image->GetHeight(), nullptr))
                continue;
            const CIBPoint* p = face.corners;
            // Half steps along the top and right edges lead to the edge midpoints, so only the
            // rhombus between them is measured and the corners of the face box are left out. A
            // square from (0, 0) to (100, 100) gives (50, 0), (100, 50), (0, 50) and (50, 100).
            // The last two points assume opposite sides are parallel.
            const int f = (p[1].x - p[0].x) / 2, g = (p[1].y - p[0].y) / 2;
            const int h = (p[1].x - p[3].x) / 2, l = (p[3].y - p[1].y) / 2;
            CIBFacePosition rhombus;
            rhombus.corners[0] = {p[0].x + f, p[0].y + g};
            rhombus.corners[1] = {p[1].x - h, p[1].y + l};
            rhombus.corners[2] = {p[0].x - h, p[0].y + l};
            rhombus.corners[3] = {p[3].x - f, p[3].y - g};
            inner.InsertAt(inner.GetCount(), rhombus);
        }
        if (inner.GetCount() == 0)
            throw CIBException(CIBException::kIncomplete);
        CIBAverageLuminanceMain(image, &inner, imageMean, faceMean);
    });
}

void CIBBackLight::CIBGetAverageLuminance(CIBImageRAW8_8* image, CIBFacePosition* face, int& imageMean, int& faceMean)
{
    measured(imageMean, faceMean, [&] {
        if (!image || !face)
            throw CIBException(CIBException::kArgument);
        const CIBPoint* p = face->corners;
        const auto [minX, maxX] = std::minmax({p[0].x, p[1].x, p[2].x, p[3].x});
        const auto [minY, maxY] = std::minmax({p[0].y, p[1].y, p[2].y, p[3].y});
        // Too small to measure: the means read as failed.
        if (std::int64_t(maxX) - minX <= 1 || std::int64_t(maxY) - minY <= 1)
            throw CIBException(CIBException::kIncomplete);
        // Quarter steps along two edges shrink the box to half its width and height about the
        // centre, tilt included. A square from (0, 0) to (100, 100) becomes (25, 25) to (75, 75).
        const int o = (p[1].x - p[0].x) / 4, t = (p[1].x - p[3].x) / 4;
        const int u = (p[1].y - p[0].y) / 4, v = (p[3].y - p[1].y) / 4;
        CIBFaceArray inner;
        CIBFacePosition box;
        box.corners[0] = {p[0].x + o - t, p[0].y + u + v};
        box.corners[1] = {p[1].x - o - t, p[1].y + v - u};
        box.corners[2] = {p[2].x + o + t, p[2].y + u - v};
        box.corners[3] = {p[3].x + t - o, p[3].y - u - v};
        inner.InsertAt(0, box);
        CIBAverageLuminanceMain(image, &inner, imageMean, faceMean);
    });
}

namespace {

// The reference for the other two kernels: a change to an operation, its order or a truncation
// here must be made there too. Samples are read before the pixel is written, so in and out may be
// the same row.
void backlightRowPlain(const std::uint16_t* in, std::uint16_t* out, int width, const unsigned short* table)
{
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        const int R = in[0], G = in[1], B = in[2];
        const int Y = static_cast<int>(0.299 * R + 0.587 * G + 0.114 * B);
        // Luma 0 would divide by 0 in the gain, and generated curves lift entry 0 above 0, which
        // would turn black grey. Very dark colours count as black too: (0, 0, 8) has luma 0.912,
        // cut to 0.
        if (Y == 0) {
            out[0] = out[1] = out[2] = 0;
            continue;
        }
        const double t = table[Y];
        // Chroma follows only 40% of the luma change, so colours do not grow as strongly as
        // brightness. Luma 10000 mapped to 20000 gives 2 * 0.4 + 0.6 = 1.4.
        const double k = t / Y * 0.4 + 0.6;
        // Adding 0.5 before cutting takes 3.6 to 4 but -3.2 to -2. The vector kernels repeat
        // exactly these steps to give equal results.
        const double cb = std::trunc(std::trunc(-0.1687 * R - 0.3312 * G + 0.5 * B) * k + 0.5);
        const double cr = std::trunc(std::trunc(0.5 * R - 0.4187 * G - 0.0813 * B) * k + 0.5);
        out[0] = CIBAuto::clampLevel(std::trunc(t + 1.401978 * cr));
        out[1] = CIBAuto::clampLevel(std::trunc(t - 0.34412 * cb - 0.71411 * cr));
        out[2] = CIBAuto::clampLevel(std::trunc(t + 1.771973 * cb));
    }
}

__attribute__((target("avx2"))) inline __m256d truncLanes(__m256d v)
{
    return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// Truncated and held to 0 .. 65280. Converting first is the same: a lit
// pixel's samples stay under a million, far inside 32 bits.
__attribute__((target("avx2"))) inline __m128i levelLanes(__m256d v)
{
    return _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(v), _mm_setzero_si128()), _mm_set1_epi32(65280));
}

// Byte shuffles taking four pixels' samples (twelve words, read as words
// 0-7 and 4-11) to one channel's four 32-bit lanes, and the channels' words
// back to pixel order.
constexpr std::int8_t kNone = -1;
alignas(16) constexpr std::int8_t kChannelFromLow[3][16] = {
    {0, 1, kNone, kNone, 6, 7, kNone, kNone, 12, 13, kNone, kNone, kNone, kNone, kNone, kNone},
    {2, 3, kNone, kNone, 8, 9, kNone, kNone, 14, 15, kNone, kNone, kNone, kNone, kNone, kNone},
    {4, 5, kNone, kNone, 10, 11, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}};
alignas(16) constexpr std::int8_t kChannelFromHigh[3][16] = {
    {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 10, 11, kNone, kNone},
    {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 12, 13, kNone, kNone},
    {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 8, 9, kNone, kNone, 14, 15, kNone, kNone}};
// From R0-R3 G0-G3 and B0-B3: R0 G0 B0 R1 G1 B1 R2 G2 | B2 R3 G3 B3.
alignas(16) constexpr std::int8_t kPixelsFromRedGreen[2][16] = {
    {0, 1, 8, 9, kNone, kNone, 2, 3, 10, 11, kNone, kNone, 4, 5, 12, 13},
    {kNone, kNone, 6, 7, 14, 15, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}};
alignas(16) constexpr std::int8_t kPixelsFromBlue[2][16] = {
    {kNone, kNone, kNone, kNone, 0, 1, kNone, kNone, kNone, kNone, 2, 3, kNone, kNone, kNone, kNone},
    {4, 5, kNone, kNone, kNone, kNone, 6, 7, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}};

// A negative index such as kNone yields a zero byte, so two shuffles that fill different places
// can be joined with OR. The load is aligned: `order` must lie on a 16-byte border, as the tables
// above do.
__attribute__((target("avx2"))) inline __m128i bytesShuffled(__m128i v, const std::int8_t* order)
{
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(order)));
}

// Red is in samples 0, 3, 6 and 9: the first three come from `low`, sample 9 from word 5 of
// `high`, which starts at sample 4. The zeroed upper halves keep levels above 32767 positive in
// the 32-bit lanes.
__attribute__((target("avx2"))) inline __m256d channelLanes(__m128i low, __m128i high, int ch)
{
    return _mm256_cvtepi32_pd(
        _mm_or_si128(bytesShuffled(low, kChannelFromLow[ch]), bytesShuffled(high, kChannelFromHigh[ch])));
}

// Four pixels at a time, the same double operations in the same order as
// the plain row; the gain of each level comes from `gains`, worked out once
// a call by the same division. Samples come in and go out through byte
// shuffles: going through memory a lane at a time stalled every step on
// processors that cannot forward narrow stores to a wide load.
__attribute__((target("avx2"))) void backlightRowVector(const std::uint16_t* in, std::uint16_t* out, int width,
    const unsigned short* table, const double* gains)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 12, out += 12) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        // Starting at sample 4 overlaps the first load, but ends exactly at sample 11; a load from
        // sample 8 would read past the four pixels.
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
        const __m256d R = channelLanes(low, high, 0), G = channelLanes(low, high, 1), B = channelLanes(low, high, 2);
        const __m128i lumaInt = _mm256_cvttpd_epi32(_mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.299), R), _mm256_mul_pd(_mm256_set1_pd(0.587), G)),
            _mm256_mul_pd(_mm256_set1_pd(0.114), B)));
        const __m256d t = _mm256_cvtepi32_pd(_mm_setr_epi32(table[_mm_cvtsi128_si32(lumaInt)],
            table[_mm_extract_epi32(lumaInt, 1)], table[_mm_extract_epi32(lumaInt, 2)],
            table[_mm_extract_epi32(lumaInt, 3)]));
        // A black pixel picks up gains[0], which stays 0; its lanes are cleared by the mask below,
        // so the value has no effect.
        const __m256d k = _mm256_setr_pd(gains[_mm_cvtsi128_si32(lumaInt)], gains[_mm_extract_epi32(lumaInt, 1)],
            gains[_mm_extract_epi32(lumaInt, 2)], gains[_mm_extract_epi32(lumaInt, 3)]);
        const __m256d rawCb = truncLanes(_mm256_add_pd(
            _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(-0.1687), R), _mm256_mul_pd(_mm256_set1_pd(0.3312), G)),
            _mm256_mul_pd(_mm256_set1_pd(0.5), B)));
        const __m256d rawCr = truncLanes(_mm256_sub_pd(
            _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(0.5), R), _mm256_mul_pd(_mm256_set1_pd(0.4187), G)),
            _mm256_mul_pd(_mm256_set1_pd(0.0813), B)));
        const __m256d cb = truncLanes(_mm256_add_pd(_mm256_mul_pd(rawCb, k), _mm256_set1_pd(0.5)));
        const __m256d cr = truncLanes(_mm256_add_pd(_mm256_mul_pd(rawCr, k), _mm256_set1_pd(0.5)));
        // A black pixel stays black.
        const __m128i black = _mm_cmpeq_epi32(lumaInt, _mm_setzero_si128());
        const __m128i red
            = _mm_andnot_si128(black, levelLanes(_mm256_add_pd(t, _mm256_mul_pd(_mm256_set1_pd(1.401978), cr))));
        const __m128i green = _mm_andnot_si128(black, levelLanes(_mm256_sub_pd(
            _mm256_sub_pd(t, _mm256_mul_pd(_mm256_set1_pd(0.34412), cb)), _mm256_mul_pd(_mm256_set1_pd(0.71411), cr))));
        const __m128i blue
            = _mm_andnot_si128(black, levelLanes(_mm256_add_pd(t, _mm256_mul_pd(_mm256_set1_pd(1.771973), cb))));
        // Levels are within 0 .. 65280, so packing keeps them.
        const __m128i redGreen = _mm_packus_epi32(red, green);
        const __m128i blues = _mm_packus_epi32(blue, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
            _mm_or_si128(bytesShuffled(redGreen, kPixelsFromRedGreen[0]), bytesShuffled(blues, kPixelsFromBlue[0])));
        // Stores only samples 8 to 11, so nothing after the fourth pixel is overwritten.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8),
            _mm_or_si128(bytesShuffled(redGreen, kPixelsFromRedGreen[1]), bytesShuffled(blues, kPixelsFromBlue[1])));
    }
    // Up to three pixels remain; in and out have already moved past the finished ones.
    backlightRowPlain(in, out, width - x, table);
}

#define WIDE_TARGET __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))

// Word orders of the 512-bit path: eight pixels' 24 samples to red and green
// in the low words of sixteen 32-bit lanes (high words zeroed by the mask)
// and blue in eight; then the low words of the 64-bit red, green and blue
// lanes back to pixel order.
struct WideBacklightOrder {
    alignas(64) std::int16_t redGreen[32];
    alignas(64) std::int16_t blue[32];
    alignas(64) std::int16_t pixelsFromRedGreen[32];
    alignas(64) std::int16_t pixelsFromBlue[32];
    constexpr WideBacklightOrder() : redGreen{}, blue{}, pixelsFromRedGreen{}, pixelsFromBlue{}
    {
        for (int i = 0; i < 8; ++i) {
            // For pixel 2 the samples 6, 7 and 8 go to words 4, 20 and 4: red in the lower half of
            // redGreen, green in the upper half, blue in its own register.
            redGreen[2 * i] = static_cast<std::int16_t>(3 * i);
            redGreen[16 + 2 * i] = static_cast<std::int16_t>(3 * i + 1);
            blue[2 * i] = static_cast<std::int16_t>(3 * i + 2);
            // A 64-bit lane's low word is word 4 * i, and adding 32 selects the second source,
            // green. Entries left at 0 pick a red word, which does no harm: blue replaces words 2,
            // 5 and so on, and words from 24 up are not stored.
            pixelsFromRedGreen[3 * i] = static_cast<std::int16_t>(4 * i);
            pixelsFromRedGreen[3 * i + 1] = static_cast<std::int16_t>(32 + 4 * i);
            pixelsFromBlue[3 * i + 2] = static_cast<std::int16_t>(4 * i);
        }
    }
};

constexpr WideBacklightOrder kWideBacklightOrder;
constexpr __mmask32 kBlueWords = 0x00924924;   // words 2, 5, ..., 23

// A product kept from being fused into the add or subtract that follows it,
// so each rounds as in the plain loop.
WIDE_TARGET inline __m512d wideProduct(double factor, __m512d v)
{
    __m512d product = _mm512_mul_pd(_mm512_set1_pd(factor), v);
    // The empty asm claims to change the product, so the compiler cannot merge the multiplication
    // with the following addition.
    asm("" : "+v"(product));
    return product;
}

WIDE_TARGET inline __m512d wideTrunc(__m512d v)
{
    return _mm512_maskz_roundscale_pd(0xFF, v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// Truncated and held to 0 .. 65280 in 64-bit lanes: the narrowing conversion
// to 32 bits is the slow one on some processors with AVX-512.
WIDE_TARGET inline __m512i wideLevels(__m512d v, __mmask8 lit)
{
    const __m512i truncated = _mm512_maskz_cvttpd_epi64(0xFF, v);
    // Lanes whose bit in `lit` is clear come out as 0, which keeps black pixels black.
    return _mm512_maskz_min_epi64(
        lit, _mm512_maskz_max_epi64(0xFF, truncated, _mm512_setzero_si512()), _mm512_set1_epi64(65280));
}

// Eight pixels, or a row's last few read and written through masks (masked
// stores on every step took a third more time on this processor). Same
// doubles in the same order as the plain row; each level's curve value and
// gain come as a pair of doubles from one table, so the second gather finds
// the lines the first brought in. The 512-bit operations are the masked
// forms with every lane kept: GCC 12 warns about the undefined filler of the
// plain ones.
template <bool whole>
WIDE_TARGET inline void wideBacklightStep(const std::uint16_t* in, std::uint16_t* out, __mmask32 words,
    const double* levelGains)
{
    __m512i samples;
    if constexpr (whole) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        samples = _mm512_inserti32x4(_mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), head, 0),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), 2);
    } else {
        // Words outside the mask are not read and arrive as 0. Those lanes then have luma 0 and
        // look up entry 0 of the table, a valid place.
        samples = _mm512_maskz_loadu_epi16(words, in);
    }
    const __m512i redGreen = _mm512_maskz_permutexvar_epi16(
        0x55555555, _mm512_load_si512(kWideBacklightOrder.redGreen), samples);
    const __m512i blue
        = _mm512_maskz_permutexvar_epi16(0x5555, _mm512_load_si512(kWideBacklightOrder.blue), samples);
    const __m512d R = _mm512_maskz_cvtepi32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, redGreen, 0));
    const __m512d G = _mm512_maskz_cvtepi32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, redGreen, 1));
    const __m512d B = _mm512_maskz_cvtepi32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, blue, 0));
    const __m512i luma = _mm512_maskz_cvttpd_epi64(0xFF,
        _mm512_add_pd(_mm512_add_pd(wideProduct(0.299, R), wideProduct(0.587, G)), wideProduct(0.114, B)));
    // A black pixel stays black.
    const __mmask8 lit = _mm512_cmpneq_epi64_mask(luma, _mm512_setzero_si512());
    // Curve value and gain alternate in the table, so luma 3 reads doubles 6 and 7.
    const __m512i pair = _mm512_maskz_slli_epi64(0xFF, luma, 1);
    const __m512d t = _mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, pair, levelGains, 8);
    const __m512d k = _mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, pair, levelGains + 1, 8);
    const __m512d rawCb = wideTrunc(
        _mm512_add_pd(_mm512_sub_pd(wideProduct(-0.1687, R), wideProduct(0.3312, G)), wideProduct(0.5, B)));
    const __m512d rawCr = wideTrunc(
        _mm512_sub_pd(_mm512_sub_pd(wideProduct(0.5, R), wideProduct(0.4187, G)), wideProduct(0.0813, B)));
    // The gain differs per lane, so wideProduct() with its single factor does not fit; the asm
    // below serves the same purpose here.
    __m512d cbProduct = _mm512_mul_pd(rawCb, k);
    __m512d crProduct = _mm512_mul_pd(rawCr, k);
    asm("" : "+v"(cbProduct), "+v"(crProduct));
    const __m512d cb = wideTrunc(_mm512_add_pd(cbProduct, _mm512_set1_pd(0.5)));
    const __m512d cr = wideTrunc(_mm512_add_pd(crProduct, _mm512_set1_pd(0.5)));
    const __m512i red = wideLevels(_mm512_add_pd(t, wideProduct(1.401978, cr)), lit);
    const __m512i green
        = wideLevels(_mm512_sub_pd(_mm512_sub_pd(t, wideProduct(0.34412, cb)), wideProduct(0.71411, cr)), lit);
    const __m512i blueOut = wideLevels(_mm512_add_pd(t, wideProduct(1.771973, cb)), lit);
    const __m512i pixels = _mm512_mask_permutexvar_epi16(
        _mm512_permutex2var_epi16(red, _mm512_load_si512(kWideBacklightOrder.pixelsFromRedGreen), green),
        kBlueWords, _mm512_load_si512(kWideBacklightOrder.pixelsFromBlue), blueOut);
    if constexpr (whole) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_maskz_extracti64x4_epi64(0xF, pixels, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm512_maskz_extracti32x4_epi32(0xF, pixels, 2));
    } else {
        _mm512_mask_storeu_epi16(out, words, pixels);
    }
}

WIDE_TARGET void backlightRowWide(const std::uint16_t* in, std::uint16_t* out, int width, const double* levelGains)
{
    int x = 0;
    for (; x + 8 <= width; x += 8, in += 24, out += 24)
        wideBacklightStep<true>(in, out, 0x00FFFFFF, levelGains);
    // Three mask bits per remaining pixel: 3 pixels give 0x1FF, so nine samples are read and
    // written.
    if (x < width)
        wideBacklightStep<false>(in, out, (__mmask32(1) << (3 * (width - x))) - 1, levelGains);
}

} // namespace

// Applies a curve to src and writes dst, which may be the same image. Null images throw straight
// to the caller; a missing or wrongly sized curve is raised inside guarded().
void CIBBackLight::CIBCorrectBackLight(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBArray<unsigned short, 256>* curve)
{
    if (!src || !dst)
        throw CIBException(CIBException::kArgument);
    CIBAuto::guarded(src, dst, [&] {
        CIBAuto::requireImages(src, dst);
        if (!curve || curve->GetSize() != 65536)
            throw CIBException(CIBException::kIncomplete);
        const unsigned short* table = curve->GetData();
        // Chosen once per call, so all rows go through the same kernel even if a switch changes
        // meanwhile.
        const bool vector = CIBAuto::vectorKernels();
        const bool wide = CIBAuto::wideKernels();
        // A division per pixel took most of the vector path's time; there
        // are only 65,536 levels.
        std::vector<double> gains;
        if (vector) {
            gains.resize(65536);
            // Starts at 1, as level 0 would divide by 0; black pixels do not use their gain.
            for (int level = 1; level < 65536; ++level)
                gains[level] = static_cast<double>(table[level]) / level * 0.4 + 0.6;
        }
        // Each level's curve value and gain side by side for the wide path.
        std::vector<double> levelGains;
        if (wide) {
            levelGains.resize(2 * 65536);
            // Copies from `gains`, so that table has to be filled first.
            for (int level = 0; level < 65536; ++level) {
                levelGains[2 * level] = table[level];
                levelGains[2 * level + 1] = gains[level];
            }
        }
        for (int y = 0; y < src->GetHeight(); ++y) {
            if (wide)
                backlightRowWide(row16(src, y), row16(dst, y), src->GetWidth(), levelGains.data());
            else if (vector)
                backlightRowVector(row16(src, y), row16(dst, y), src->GetWidth(), table, gains.data());
            else
                backlightRowPlain(row16(src, y), row16(dst, y), src->GetWidth(), table);
        }
    });
}
