/*
 * Reduces noise in three-channel, 16-bit images, steered by two 8-bit masks. One path turns a grey
 * image into a map of local contrast and then into a mask. The other starts at
 * IB_CorrectionMain_NR: IICN_Init checks the masks in greyWork[2] and greyWork[3], and IICN_Main
 * fills dst with a box average, blends src against it by mask, and then swaps similar neighbouring
 * pixels within dst. The order is fixed, because the blend reads the average out of dst and the
 * swap works on the blended result. Both filters take their settings from one stIICN_PARAM,
 * refilled before each of them.
 */
#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"
#include "CIBJobManager.h"
#include "CIBParamPrv.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using CIBAuto::row16;
using CIBAuto::row8;

// Writes the spread between the means of four 4 x 4 quadrants, which share the pixel as a corner,
// and the mean of the 3 x 3 block around it; low values mean a flat area. With columns of 0 to the
// left and 160 from the pixel's own column on, the left quadrants give 40, the right ones 160 and
// the centre 106, so the result is 120.
void IICN_JudgeArea_Flat(CIBImageY8* grey, CIBImageY8* map)
{
    if (!grey || !map || !grey->GetImagePtr() || !map->GetImagePtr())
        throw CIBException(CIBException::kArgument);
    const int W = grey->GetWidth();
    const int H = grey->GetHeight();
    if (map->GetWidth() != W || map->GetHeight() != H)
        throw CIBException(CIBException::kArgument);
    // The 4 x 4 quadrants need three pixels on each side.
    if (W < 7 || H < 7)
        throw CIBException(CIBException::kIncomplete);
    // Summed-area table, one row and column of zeros in front.
    const std::size_t stride = std::size_t(W) + 1;
    // Makes each box sum four lookups whatever its size. The leading zeros let boxes that touch
    // row 0 or column 0 use the same formula without a test.
    std::vector<std::int64_t> sums(stride * (std::size_t(H) + 1), 0);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* in = row8(grey, y);
        std::int64_t running = 0;
        for (int x = 0; x < W; ++x) {
            running += in[x];
            sums[(std::size_t(y) + 1) * stride + std::size_t(x) + 1] = sums[std::size_t(y) * stride + std::size_t(x) + 1] + running;
        }
    }
    // Sum of rows y0..y1 and columns x0..x1, both ends included.
    auto box = [&](int x0, int y0, int x1, int y1) {
        return sums[(std::size_t(y1) + 1) * stride + std::size_t(x1) + 1] - sums[std::size_t(y0) * stride + std::size_t(x1) + 1]
            - sums[(std::size_t(y1) + 1) * stride + std::size_t(x0)] + sums[std::size_t(y0) * stride + std::size_t(x0)];
    };
    for (int y = 3; y <= H - 4; ++y) {
        std::uint8_t* out = row8(map, y);
        for (int x = 3; x <= W - 4; ++x) {
            const std::int64_t q[4] = {box(x - 3, y - 3, x, y), box(x, y - 3, x + 3, y), box(x - 3, y, x, y + 3),
                box(x, y, x + 3, y + 3)};
            const std::int64_t qmax = *std::max_element(q, q + 4) / 16;
            const std::int64_t qmin = *std::min_element(q, q + 4) / 16;
            const std::int64_t c = box(x - 1, y - 1, x + 1, y + 1) / 9;
            // The means lie within 0..255 and the maximum is never below the minimum, so the
            // difference fits a byte. Including the centre mean catches a small spot that differs
            // from its surroundings.
            out[x] = static_cast<std::uint8_t>(std::max(qmax, c) - std::min(qmin, c));
        }
    }
    // The three outer rows at top and bottom repeat the nearest computed row, at first only in the
    // computed columns. The column fill below must come afterwards, since it takes the corners
    // from these rows.
    for (int y = 0; y < 3; ++y)
        std::copy(row8(map, 3) + 3, row8(map, 3) + W - 3, row8(map, y) + 3);
    for (int y = H - 3; y < H; ++y)
        std::copy(row8(map, H - 4) + 3, row8(map, H - 4) + W - 3, row8(map, y) + 3);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = row8(map, y);
        std::fill(row, row + 3, row[3]);
        std::fill(row + W - 3, row + W, row[W - 4]);
    }
}

// Turns the contrast map into a mask of the same size through IICC_DRC_MakeMaskImage. The result
// arrives in a buffer without row padding and is then copied row by row, so the stride of mask may
// differ from W.
void IICN_Flat_MakeMask(CIBImageY8* map, CIBImageY8* mask, CIBParamPrv* prv)
{
    if (!map || !mask || !prv || !map->GetImagePtr())
        throw CIBException(CIBException::kArgument);
    const int W = map->GetWidth();
    const int H = map->GetHeight();
    // The request holds these values in 16 bits, and a larger one would be cut off silently. The
    // limit also keeps W x H within the 32-bit destinationSize: 65535 x 65535 is 4294836225, just
    // below 2^32.
    if (W > 65535 || H > 65535 || map->GetStride() > 65535)
        throw CIBException(CIBException::kIncomplete);
    mask->Create(W, H);
    std::vector<std::uint8_t> work(0x300000);
    std::vector<std::uint8_t> packed(std::size_t(W) * std::size_t(H));
    IICC_DRC_MASKINFO request;
    request.work = work.data();
    request.workSize = static_cast<std::uint32_t>(work.size());
    request.source = static_cast<const std::uint8_t*>(map->GetImagePtr());
    request.sourceWidth = static_cast<std::uint16_t>(W);
    request.sourceHeight = static_cast<std::uint16_t>(H);
    request.sourceRowBytes = static_cast<std::uint16_t>(map->GetStride());
    request.targetWidth = request.regionWidth = static_cast<std::uint16_t>(W);
    request.targetHeight = request.regionHeight = static_cast<std::uint16_t>(H);
    request.destination = packed.data();
    request.destinationSize = static_cast<std::uint32_t>(packed.size());
    request.maxRowLength = 0x8FFFF;
    // Any factor but 1 is refused, because the copy below reads exactly W bytes per row and H
    // rows.
    if (IICC_DRC_MakeMaskImage(&request) != 1 || request.factor != 1)
        throw CIBException(CIBException::kIncomplete);
    for (int y = 0; y < H; ++y)
        std::copy(packed.begin() + std::ptrdiff_t(y) * W, packed.begin() + std::ptrdiff_t(y + 1) * W, row8(mask, y));
}

// Builds the mask from a grey image by way of a temporary contrast map. The map has to be created
// at the grey image's size first, since IICN_JudgeArea_Flat rejects differing sizes; images under
// 7 pixels in either direction fail there.
void IICN_Sensing(CIBImageY8* grey, CIBImageY8* mask, CIBParamPrv* prv)
{
    if (!grey || !mask || !prv || !grey->GetImagePtr())
        throw CIBException(CIBException::kArgument);
    CIBImageY8 map;
    map.Create(grey->GetWidth(), grey->GetHeight());
    IICN_JudgeArea_Flat(grey, &map);
    IICN_Flat_MakeMask(&map, mask, prv);
}

namespace {

bool hasPixels(CIBImageY8& image)
{
    return image.GetImagePtr() && image.GetWidth() > 0 && image.GetHeight() > 0;
}

// Window of the box average and of the swap: odd, at most 90 (its divisor
// then stays that of the odd size asked for).
struct Window {
    int size = 0;
    std::int64_t divisor = 0;
};

// Scales the window with the shorter image side, counted as at least 500, and with the level. For
// level 5, perLevel 50, base 350 and a side of 2000, d is 600 * 2000 / 100000 = 12, which becomes
// 13 so that the window has a centre pixel, with divisor 169.
Window windowFor(int W, int H, int level, int perLevel, int base)
{
    const std::int64_t m = std::max(std::min(W, H), 500);
    std::int64_t d = (std::int64_t(perLevel) * level + base) * m / 100000;
    const std::int64_t e = d % 2 == 0 ? d + 1 : d;
    Window window;
    window.size = static_cast<int>(std::min<std::int64_t>(e, 90));
    window.divisor = e > 90 ? 8100 : e * e;
    return window;
}

} // namespace

namespace {

__attribute__((target("avx2"))) inline __m256i widenedSamples(const std::uint16_t* at)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// Column sums moved down one row, eight samples at a time; the count done.
__attribute__((target("avx2"))) std::size_t vectorSlide(std::uint32_t* columns, const std::uint16_t* entering,
    const std::uint16_t* leaving, std::size_t count)
{
    // Goes by samples, not pixels, so a block of eight may end in the middle of a pixel. Up to
    // seven samples are left over, and the caller finishes them from the returned index.
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* sums = reinterpret_cast<__m256i*>(columns + i);
        _mm256_storeu_si256(sums, _mm256_sub_epi32(_mm256_add_epi32(_mm256_loadu_si256(sums), widenedSamples(entering + i)),
                                      widenedSamples(leaving + i)));
    }
    return i;
}

// Four window sums divided: trunc((sum + half) x inverse).
__attribute__((target("avx2"))) inline __m128i boxQuotients(__m128i sums, __m256d half, __m256d inverse)
{
    // The added half keeps exact multiples from falling short: 18 / 9 is computed as 18.5 x (1 /
    // 9), about 2.06, and truncates to 2, while 26 gives about 2.94 and also 2.
    return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(sums), half), inverse));
}

// Samples [3g, 3(W - g)) of a row from its column sums: running sums along
// the row (the three channels in one four-lane add, wrapping modulo 2^32),
// then each window sum is a difference of two, divided eight at a time as
// trunc((sum + 1/2) x (1 / divisor)) in double precision: with sums below
// 2^30 and divisors up to 8100 the exact quotient of sum + 1/2 lies at least
// 1/16200 from an integer, and the product's error is below 10^-10. The
// running sums stay in `prefix` for the samples left; returns where they start.
__attribute__((target("avx2"))) int vectorBoxRow(const std::uint32_t* columns, std::uint32_t* prefix,
    std::uint16_t* out, int W, int g, int divisor)
{
    __m128i run = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix), run);
    for (int i = 0; i < W; ++i) {
        // Loads four values for a three-channel pixel, so the last pixel reads one past the row's
        // samples; columns must have that spare element. The fourth lane holds no valid running
        // sum, but the next store overwrites it, and after the last pixel it lands in the spare
        // element of prefix.
        run = _mm_add_epi32(run, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 3 * i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + 3 * (i + 1)), run);
    }
    const __m256d inverse = _mm256_set1_pd(1.0 / static_cast<double>(divisor));
    const __m256d half = _mm256_set1_pd(0.5);
    const int end = 3 * (W - g);
    int s = 3 * g;
    for (; s + 8 <= end; s += 8) {
        // prefix holds the sum of the pixels before each position, so this difference covers the
        // pixels from g to the left through g to the right, per channel. Wrapped running sums do
        // no harm, because the difference itself fits 32 bits.
        const __m256i sums = _mm256_sub_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + s + 3 * (g + 1))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + s - 3 * g)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + s),
            _mm_packus_epi32(boxQuotients(_mm256_castsi256_si128(sums), half, inverse),
                boxQuotients(_mm256_extracti128_si256(sums, 1), half, inverse)));
    }
    return s;
}

} // namespace

// Box average with a cost per pixel that does not depend on the window size: column sums slide
// down the image, and a window sum slides along each row. Pixels nearer than g to an edge have no
// full window and get the nearest computed value.
void IICN_Filter_AveALL(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level)
{
    CIBAuto::requireImages(src, dst);
    // Working in place would break the sliding sums, since rows that are already averaged are read
    // again when they leave the window.
    if (src->GetImagePtr() == dst->GetImagePtr())
        throw CIBException(CIBException::kArgument);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const Window window = windowFor(W, H, level, 50, 350);
    const int f = window.size;
    if (std::min(W, H) < f)
        throw CIBException(CIBException::kIncomplete);
    // Levels from 1 up always pass this: the smallest d is 400 * 500 / 100000 = 2, which gives a
    // window of 3.
    if (f <= 2)
        return;
    const int g = f / 2;
    // Window sums are at most 65280 x divisor, so sum x ceil(2^44 / divisor)
    // fits 64 bits and its top bits are the exact quotient: no division per
    // sample.
    const std::uint64_t magic = ((std::uint64_t(1) << 44) + std::uint64_t(window.divisor) - 1) / std::uint64_t(window.divisor);
    const auto quotient = [magic](std::uint32_t sum) { return static_cast<std::uint16_t>((sum * magic) >> 44); };
    const std::size_t samples = std::size_t(W) * 3;
    // One spare value each for the vector rows' four-lane running sums.
    std::vector<std::uint32_t> columns(samples + 1, 0);
    const bool vector = CIBAuto::vectorKernels();
    std::vector<std::uint32_t> prefix(vector ? samples + 4 : 0);
    // Primes the column sums with the first f rows, which is the window of row g; later rows only
    // add one row and drop one.
    for (int y = 0; y < f; ++y) {
        const std::uint16_t* in = row16(src, y);
        for (std::size_t i = 0; i < samples; ++i)
            columns[i] += in[i];
    }
    for (int y = g; y < H - g; ++y) {
        if (y > g) {
            const std::uint16_t* leaving = row16(src, y - g - 1);
            const std::uint16_t* entering = row16(src, y - g - 1 + f);
            std::size_t i = vector ? vectorSlide(columns.data(), entering, leaving, samples) : 0;
            // Entering minus leaving may wrap below zero, but unsigned arithmetic brings the total
            // back to the true sum.
            for (; i < samples; ++i)
                columns[i] += std::uint32_t(entering[i]) - leaving[i];
        }
        std::uint16_t* out = row16(dst, y);
        if (vector) {
            // The samples after the last full group of eight use the integer quotient on the
            // running sums that vectorBoxRow left in prefix.
            const int done = vectorBoxRow(columns.data(), prefix.data(), out, W, g, window.divisor);
            for (int i = done; i < 3 * (W - g); ++i)
                out[i] = quotient(prefix[std::size_t(i + 3 * (g + 1))] - prefix[std::size_t(i - 3 * g)]);
            continue;
        }
        std::uint32_t sum[3] = {0, 0, 0};
        for (int x = 0; x < f; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += columns[3 * std::size_t(x) + c];
        for (int x = g; x < W - g; ++x) {
            if (x > g) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += columns[3 * std::size_t(x - g - 1 + f) + c] - columns[3 * std::size_t(x - g - 1) + c];
            }
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = quotient(sum[c]);
        }
    }
    const std::size_t inner = std::size_t(W - 2 * g) * 3;
    // Rows first, then columns: the copied rows still lack their outer g columns, which the last
    // loop fills for every row, corners included.
    for (int y = 0; y < g; ++y)
        std::copy_n(row16(dst, g) + 3 * g, inner, row16(dst, y) + 3 * g);
    for (int y = H - g; y < H; ++y)
        std::copy_n(row16(dst, H - 1 - g) + 3 * g, inner, row16(dst, y) + 3 * g);
    for (int y = 0; y < H; ++y) {
        std::uint16_t* row = row16(dst, y);
        for (int x = 0; x < g; ++x)
            std::copy_n(row + 3 * g, 3, row + 3 * x);
        for (int x = W - g; x < W; ++x)
            std::copy_n(row + 3 * (W - 1 - g), 3, row + 3 * x);
    }
}

namespace {

// Maps gain to a share from 0 to 1, rising linearly between 80 and 120; a gain of 100 gives 0.5.
double gainShare(double gain)
{
    return gain < 80 ? 0.0 : gain > 120 ? 1.0 : (gain - 80) / 40;
}

} // namespace

// Sets the thresholds and strength for IICN_Filter_Mask; level and gain must already be set.
void IICN_GetParam_Ave(stIICN_PARAM& param)
{
    const int L = param.level;
    param.flatLow = 0;
    param.flatHigh = 2 * L + 8;
    param.textureLow = 2 * L + 8;
    param.textureHigh = 2 * L + 54;
    param.darkLow = 198;
    param.darkHigh = 255;
    const int s0 = (L - 1) * 55 / 9 + 200;
    const double k = gainShare(param.gain);
    // The second factor moves from a level-dependent share to 1 as k rises. At k = 1 the strength
    // is s0, for example 4 * 55 / 9 + 200 = 224 at level 5. At level 1 it is 200 * k, so a gain of
    // 80 or less gives 0.
    param.strength = static_cast<int>(std::trunc(s0 * ((L - 1) * (1 - k) / 9 + k)));
}

void IICN_GetParam_SimpleDNR(stIICN_PARAM& param)
{
    const int L = param.level;
    param.flatLow = 0;
    param.flatHigh = 5;
    param.darkLow = 120;
    param.darkHigh = 245;
    const double k = gainShare(param.gain);
    // Uses the same level and gain weighting as the strength in IICN_GetParam_Ave, scaled to 2048:
    // level 1 with a gain of 100 gives 1024.
    param.swapThreshold = static_cast<int>(std::trunc(((L - 1) * (1 - k) / 9 + k) * 2048));
}

namespace {

// Masks of one size with pixels; the image's coordinates scaled onto them.
struct MaskMap {
    std::vector<int> columns;
    std::vector<int> rows;
};

// Maps each image coordinate to a mask coordinate by rounding down, so the result stays below the
// mask's size: with 4000 columns on a mask of 1000, column 3999 reads 999. One map serves both
// masks, which is why their sizes must match.
MaskMap mapMasks(int W, int H, CIBImageY8* drcMask, CIBImageY8* flatMask)
{
    if (!drcMask || !flatMask || !hasPixels(*drcMask) || !hasPixels(*flatMask)
        || drcMask->GetWidth() != flatMask->GetWidth() || drcMask->GetHeight() != flatMask->GetHeight())
        throw CIBException(CIBException::kIncomplete);
    MaskMap map;
    map.columns.resize(std::size_t(W));
    map.rows.resize(std::size_t(H));
    for (int x = 0; x < W; ++x)
        map.columns[std::size_t(x)] = static_cast<int>(std::int64_t(x) * flatMask->GetWidth() / W);
    for (int y = 0; y < H; ++y)
        map.rows[std::size_t(y)] = static_cast<int>(std::int64_t(y) * flatMask->GetHeight() / H);
    return map;
}

} // namespace

// Expects dst to hold the averaged image and overwrites it with the blend. A positive weight pulls
// src towards the average and smooths; a negative weight pushes it away and sharpens.
void IICN_Filter_Mask(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* drcMask, CIBImageY8* flatMask,
    stIICN_PARAM& param)
{
    CIBAuto::requireImages(src, dst);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const MaskMap map = mapMasks(W, H, drcMask, flatMask);
    const int c = param.strength;
    const int e = -128 * c / 255;
    int A[256];
    int B[256];
    // A goes from full strength on flat areas down to 0, then on to the negative limit e as the
    // flat mask value rises. At strength 224, e is -128 * 224 / 255 = -112. The std::max guards
    // against dividing by zero when two thresholds coincide.
    for (int v = 0; v < 256; ++v) {
        if (v <= param.flatLow)
            A[v] = c;
        else if (v <= param.flatHigh)
            A[v] = (param.flatHigh - v) * c / std::max(param.flatHigh - param.flatLow, 1);
        else if (v <= param.textureLow)
            A[v] = 0;
        else if (v <= param.textureHigh)
            A[v] = e * (v - param.textureLow) / std::max(param.textureHigh - param.textureLow, 1);
        else
            A[v] = e;
    }
    // B scales either effect by the other mask: full up to darkLow, fading to 0 at darkHigh.
    for (int m = 0; m < 256; ++m)
        B[m] = m <= param.darkLow ? 255
            : m < param.darkHigh  ? (param.darkHigh - m) * 255 / std::max(param.darkHigh - param.darkLow, 1)
                                  : 0;
    for (int y = 0; y < H; ++y) {
        const std::uint16_t* in = row16(src, y);
        std::uint16_t* out = row16(dst, y);
        const std::uint8_t* drc = row8(drcMask, map.rows[std::size_t(y)]);
        const std::uint8_t* flat = row8(flatMask, map.rows[std::size_t(y)]);
        for (int x = 0; x < W; ++x) {
            const int mx = map.columns[std::size_t(x)];
            const int D = (B[drc[mx]] * A[flat[mx]]) >> 8;
            for (int ch = 0; ch < 3; ++ch) {
                const int s = in[3 * x + ch];
                const int avg = out[3 * x + ch];
                // With strength 224 and both masks at 0, D is 223: s = 1000 and avg = 900 give
                // -22300 >> 8 = -88, so 912. With D = -112 the same pair gives 1043. Sharpening
                // can overshoot, hence the clamp.
                out[3 * x + ch] = static_cast<std::uint16_t>(std::clamp(s + (((avg - s) * D) >> 8), 0, 65280));
            }
        }
    }
}

// Breaks up remaining blotches by swapping pixels with a pseudo-random partner in the window.
// Values are only moved, never changed. It works in place, so a pixel already swapped can be
// picked again as a later partner.
void IICN_Filter_SimpleDNR(CIBImageRAW8_8* image, CIBImageY8* drcMask, CIBImageY8* flatMask, stIICN_PARAM& param)
{
    if (!image || !image->GetImagePtr())
        throw CIBException(CIBException::kArgument);
    const int W = image->GetWidth();
    const int H = image->GetHeight();
    const MaskMap map = mapMasks(W, H, drcMask, flatMask);
    int T1[256];
    int T2[256];
    // Only flat mask values 0 to 4 let a swap happen: 0 gives 255, 1 gives 204, and 5 or more
    // gives 0.
    for (int v = 0; v < 256; ++v)
        T1[v] = v <= 0 ? 255 : v < 5 ? (5 - v) * 255 / 5 : 0;
    for (int m = 0; m < 256; ++m)
        T2[m] = m <= 120 ? 255 : m < 245 ? (245 - m) * 255 / 125 : 0;
    const Window window = windowFor(W, H, param.level, 30, 370);
    const int f = window.size;
    if (f < 3 || std::min(W, H) < f)
        return;
    const int g = f / 2;
    const std::int64_t N = window.divisor;
    // Offsets to every window position, counted in 16-bit samples; GetStride is therefore halved
    // and a column step is 3. They depend on this image's stride.
    std::vector<std::ptrdiff_t> offsets(std::size_t(f) * std::size_t(f));
    const std::ptrdiff_t stride = image->GetStride() / 2;
    for (int i = 0; i < f; ++i)
        for (int j = 0; j < f; ++j)
            offsets[std::size_t(i) * std::size_t(f) + std::size_t(j)] = std::ptrdiff_t(i - g) * stride + 3 * (j - g);
    std::uint16_t* base = row16(image, 0);
    std::int64_t n = 0;
    for (int y = g; y < H - g; ++y) {
        const std::uint8_t* drc = row8(drcMask, map.rows[std::size_t(y)]);
        const std::uint8_t* flat = row8(flatMask, map.rows[std::size_t(y)]);
        std::uint16_t* row = row16(image, y);
        for (int x = g; x < W - g; ++x) {
            const int mx = map.columns[std::size_t(x)];
            const int D = (T2[drc[mx]] * T1[flat[mx]]) >> 8;
            if (D <= 0)
                continue;
            // n advances only for pixels with a positive weight and starts at 0 on each call, so
            // the same image, masks and settings give the same result.
            const int r = IICN_Rand[n % 20000];
            ++n;
            std::uint16_t* pixel = row + 3 * x;
            std::uint16_t* partner = pixel + offsets[std::size_t(r % N)];
            if (partner < base)
                continue;
            if (pixel[0] == partner[0] && pixel[1] == partner[1] && pixel[2] == partner[2])
                continue;
            // The allowed difference shrinks with the mask weight: D = 254 and a threshold of 2048
            // give 2039. All three channels must stay within it, which keeps swaps from crossing
            // edges. At a threshold of 0 nothing changes, as equal pixels were skipped above.
            const int M = static_cast<int>(std::int64_t(D) * param.swapThreshold / 255);
            if (std::abs(pixel[0] - partner[0]) <= M && std::abs(pixel[1] - partner[1]) <= M
                && std::abs(pixel[2] - partner[2]) <= M) {
                for (int c = 0; c < 3; ++c)
                    std::swap(pixel[c], partner[c]);
            }
        }
    }
}

// Checks the masks before any filter writes to dst. The early return matches the case in which
// IICN_Main merely copies src and needs no masks.
void IICN_Init(CIBParamPrv* prv)
{
    if (!prv)
        throw CIBException(CIBException::kArgument);
    if (prv->JobGetData(kJobAutoMendpix) && !prv->JobGetData(kJobNoiseReduction) && prv->dynamicRangeWeight == 0)
        return;
    CIBImageY8& drc = prv->greyWork[2];
    CIBImageY8& flat = prv->greyWork[3];
    if (!hasPixels(drc) || !hasPixels(flat) || drc.GetWidth() != flat.GetWidth()
        || drc.GetHeight() != flat.GetHeight())
        throw CIBException(CIBException::kIncomplete);
}

void IICN_Main(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBParamPrv* prv)
{
    if (!src || !dst || !prv)
        throw CIBException(CIBException::kArgument);
    stIICN_PARAM param;
    if (prv->JobGetData(kJobNoiseReduction)) {
        param.level = prv->JobGetLevel(kJobNoiseReduction);
        if (param.level < 1 || param.level > 10)
            throw CIBException(CIBException::kArgument);
        // Far above 120, so gainShare gives 1 and the level alone decides the strength when noise
        // reduction is requested. That job takes precedence over the automatic one, which runs at
        // level 1 and lets dynamicRangeRatio set the strength.
        param.gain = 65025;
    } else if (prv->JobGetData(kJobAutoMendpix)) {
        param.level = 1;
        param.gain = prv->dynamicRangeRatio;
        if (prv->dynamicRangeWeight == 0) {
            CIBAuto::copyThrough(src, dst);
            return;
        }
    } else {
        throw CIBException(CIBException::kIncomplete);
    }
    CIBImageY8* drc = &prv->greyWork[2];
    CIBImageY8* flat = &prv->greyWork[3];
    IICN_Filter_AveALL(src, dst, param.level);
    IICN_GetParam_Ave(param);
    IICN_Filter_Mask(src, dst, drc, flat, param);
    IICN_GetParam_SimpleDNR(param);
    IICN_Filter_SimpleDNR(dst, drc, flat, param);
}

void IB_CorrectionMain_NR(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBParamPrv* prv)
{
    if (!prv)
        throw CIBException(CIBException::kArgument);
    // At level 0 this returns before dst is touched, so nothing is copied from src.
    if (prv->JobGetLevel(kJobNoiseReduction) == 0)
        return;
    CIBAuto::guarded(src, dst, [&] {
        IICN_Init(prv);
        IICN_Main(src, dst, prv);
    });
}
