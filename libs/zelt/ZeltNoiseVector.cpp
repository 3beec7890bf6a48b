/*
 * Filters noise and converts between RGB and YCrCb in groups of sixteen pixels. vectorPathUsable
 * must be true before the functions declared after it in this namespace are called, since they
 * execute AVX2 instructions. They handle whole groups and return how far they got, leaving the
 * remaining pixels to the caller: highIsoInteriorVector returns a position in the line, the other
 * three a number of pixels. The conversions split packed pixels or join planes, computing in two
 * halves of eight; the filter reads planar rows and interleaves its results at the end.
 */
#include "ZeltNoise_p.h"
#include "ZeltTestHooks_p.h"

#include <immintrin.h>

#include <atomic>

// The noise job's AVX2 paths. The high-ISO filter runs sixteen pixels at a
// time: inside the margins no ring is clipped, so each sample of sixteen
// neighbouring pixels is one unaligned load; the two patterns alternate from
// pixel to pixel, so both far rings are summed and blended. Sums of sixteen
// 8-bit samples fit 16-bit lanes. The YCrCb conversions split and join
// 3-byte pixels with byte shuffles and multiply in 32-bit lanes, as the
// plain path's tables hold exact products.
namespace ZeltNoise {

namespace {

// On wherever the processor has AVX2 (zelt_noise_bench measures both
// filters); a test hook keeps the plain paths.
std::atomic<bool> noiseVectorAllowed {true};

bool noiseProcessorHasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

constexpr int kHisoMargin = 8;
constexpr int kHisoLanes = 16;

enum HisoDistance { HisoNearYH, HisoNearCH, HisoNearYV, HisoNearCV, HisoFarYH, HisoFarCH, HisoFarYV, HisoFarCV };

struct HisoOffset {
    int dx, dy;
};

// The plain path's sample orders: the square ring, and pattern B's far ring.
constexpr HisoOffset kHisoSquare[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

struct HisoRing {
    HisoOffset at[8];
};

// The distances become int before the multiplication, because an unsigned product would turn a
// negative offset into a huge one. With h 2 and v 3 the first sample is at (-2, -3).
HisoRing squareRing(std::uint32_t h, std::uint32_t v)
{
    HisoRing ring;
    for (int i = 0; i < 8; ++i)
        ring.at[i] = {kHisoSquare[i].dx * int(h), kHisoSquare[i].dy * int(v)};
    return ring;
}

// Signed division truncates toward zero, which keeps the ring symmetric: for hd 5 the half steps
// are -2 and 2.
HisoRing farRingB(std::uint32_t hd, std::uint32_t vd)
{
    const int h = int(hd), v = int(vd);
    return HisoRing {{{-h / 2, -v}, {h / 2, -v}, {-h, -v / 2}, {h, -v / 2}, {-h, v / 2}, {h, v / 2}, {-h / 2, v},
        {h / 2, v}}};
}

// rows[kHisoMargin] is the line being filtered, so dy must stay within the rows held above and
// below it. planeStart includes the plane's offset in the row, and lane k of the result belongs to
// pixel k of the group.
__attribute__((target("avx2"))) inline __m256i hisoLoad(const std::uint8_t* const* rows, int planeStart,
                                                       HisoOffset o)
{
    const std::uint8_t* p = rows[kHisoMargin + o.dy] + planeStart + o.dx;
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The sum of the first `count` samples of a ring.
__attribute__((target("avx2"))) inline __m256i hisoSum(const std::uint8_t* const* rows, int planeStart,
                                                      const HisoRing& ring, int count)
{
    __m256i sum = hisoLoad(rows, planeStart, ring.at[0]);
    for (int i = 1; i < count; ++i)
        sum = _mm256_add_epi16(sum, hisoLoad(rows, planeStart, ring.at[i]));
    return sum;
}

// The plain path's selection over nine samples, lane by lane: the first
// sample whose count of smaller later samples meets the falling rank.
__attribute__((target("avx2"))) __m256i hisoMedian(const __m256i s[9])
{
    // rank is how many of the samples still in play must be smaller than the answer; among nine,
    // four lie below the median. A sample with too few smaller ones lies below the answer, so
    // dropping it lowers rank by one; one with too many lies above and leaves rank alone. For 1 to
    // 9 in rising order, 1 to 4 take rank from 4 to 0, and 5, with none smaller after it, is
    // chosen.
    __m256i rank = _mm256_set1_epi16(4);
    // If no earlier sample hits, the last one is the only candidate left.
    __m256i result = s[8];
    __m256i done = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi16(1);
    for (int i = 0; i < 8; ++i) {
        __m256i smaller = _mm256_setzero_si256();
        // A true comparison is -1 in its lane, so subtracting it adds one.
        for (int j = i + 1; j < 9; ++j)
            smaller = _mm256_sub_epi16(smaller, _mm256_cmpgt_epi16(s[i], s[j]));
        const __m256i hit = _mm256_andnot_si256(done, _mm256_cmpeq_epi16(smaller, rank));
        result = _mm256_blendv_epi8(result, s[i], hit);
        done = _mm256_or_si256(done, hit);
        const __m256i fall = _mm256_andnot_si256(done, _mm256_cmpgt_epi16(rank, smaller));
        rank = _mm256_sub_epi16(rank, _mm256_and_si256(fall, one));
    }
    return result;
}

// The sums must hold eight and seven samples, so with the centre the shift by 4 is a division by
// sixteen, rounded down. The largest total is 16 * 255 = 4080.
__attribute__((target("avx2"))) inline __m256i hisoMean16(__m256i centre, __m256i nearSum, __m256i farSum)
{
    return _mm256_srli_epi16(_mm256_add_epi16(centre, _mm256_add_epi16(nearSum, farSum)), 4);
}

// Gives an all-ones lane where the distance exceeds limit; a distance equal to it does not count,
// so with limit 15 a difference of 16 is the first stray.
__attribute__((target("avx2"))) inline __m256i hisoStrays(__m256i value, __m256i centre, int limit)
{
    return _mm256_cmpgt_epi16(_mm256_abs_epi16(_mm256_sub_epi16(value, centre)), _mm256_set1_epi16(short(limit)));
}

// Byte shuffles between sixteen 3-byte pixels (three registers) and three
// planes of sixteen bytes.
struct PixelShuffles {
    std::uint8_t mask[3][3][16];
};

// mask[plane][register]: the plane's bytes found in that register of pixels.
constexpr PixelShuffles splitShuffles()
{
    PixelShuffles t {};
    for (int plane = 0; plane < 3; ++plane)
        for (int reg = 0; reg < 3; ++reg)
            for (int i = 0; i < 16; ++i) {
                const int at = 3 * i + plane;
                // An index with the top bit set makes the byte shuffle write zero, so the three
                // partial results can be merged with OR. For plane 1 and i 5, at is 16: register 1
                // supplies its byte 0 and the other two supply zero.
                t.mask[plane][reg][i] = std::uint8_t(at / 16 == reg ? at % 16 : 0x80);
            }
    return t;
}

// mask[register][plane]: where the plane's bytes go in that register of pixels.
constexpr PixelShuffles joinShuffles()
{
    PixelShuffles t {};
    for (int reg = 0; reg < 3; ++reg)
        for (int plane = 0; plane < 3; ++plane)
            for (int j = 0; j < 16; ++j) {
                const int at = 16 * reg + j;
                // The reverse mapping: register 1, byte 0 is position 16, which is plane 16 % 3 =
                // 1 and pixel 16 / 3 = 5.
                t.mask[reg][plane][j] = std::uint8_t(at % 3 == plane ? at / 3 : 0x80);
            }
    return t;
}

constexpr PixelShuffles kSplit = splitShuffles();
constexpr PixelShuffles kJoin = joinShuffles();

__attribute__((target("avx2"))) inline __m128i shuffleMask(const std::uint8_t* mask)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
}

__attribute__((target("avx2"))) inline void splitPixels(const std::uint8_t* pixels, __m128i planes[3])
{
    const __m128i in[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 32))};
    for (int plane = 0; plane < 3; ++plane) {
        __m128i value = _mm_setzero_si128();
        for (int reg = 0; reg < 3; ++reg)
            value = _mm_or_si128(value, _mm_shuffle_epi8(in[reg], shuffleMask(kSplit.mask[plane][reg])));
        planes[plane] = value;
    }
}

__attribute__((target("avx2"))) inline void joinPixels(const __m128i planes[3], std::uint8_t* pixels)
{
    for (int reg = 0; reg < 3; ++reg) {
        __m128i value = _mm_setzero_si128();
        for (int plane = 0; plane < 3; ++plane)
            value = _mm_or_si128(value, _mm_shuffle_epi8(planes[plane], shuffleMask(kJoin.mask[reg][plane])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16 * reg), value);
    }
}

// Eight of the sixteen bytes, widened to 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i widenHalf(__m128i bytes, int half)
{
    return _mm256_cvtepu8_epi32(half == 0 ? bytes : _mm_srli_si128(bytes, 8));
}

// Sixteen 32-bit values (two registers) clamped to 0..255, in order.
__attribute__((target("avx2"))) inline __m128i narrowClamped(__m256i low, __m256i high)
{
    // Both packs work within 128-bit halves and saturate, so 300 ends as 255 and -20 as 0. The
    // values come out as low 0-3, high 0-3, then low 4-7, high 4-7; the permutation by 0, 4, 1, 5
    // puts the groups of four back in order.
    const __m256i words = _mm256_packs_epi32(low, high);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5)));
}

__attribute__((target("avx2"))) inline __m256i times(__m256i value, int coefficient)
{
    return _mm256_mullo_epi32(value, _mm256_set1_epi32(coefficient));
}

// Sixteen 16-bit lanes of 0..255 as sixteen bytes, in order.
__attribute__((target("avx2"))) inline __m128i hisoBytes(__m256i lanes)
{
    const __m256i packed = _mm256_packus_epi16(lanes, lanes);
    // The pack leaves lanes 0-7 in the first quarter and 8-15 in the third; 0x08 brings those two
    // together.
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
}

} // namespace

bool vectorPathUsable()
{
    return noiseVectorAllowed.load(std::memory_order_relaxed) && noiseProcessorHasAvx2();
}

// Returns the first x not filtered. With first 8 and end 50 the groups start at 8 and 24, and 40
// is returned because 40 + 16 passes end. The range must keep every ring sample inside the plane's
// row, as nothing is clipped here.
__attribute__((target("avx2"))) std::uint32_t highIsoInteriorVector(const HISO_WORK& work, std::uint8_t* output,
                                                                    std::uint16_t step, std::uint32_t first,
                                                                    std::uint32_t end)
{
    const std::uint32_t* d = work.levelDistance;
    const HisoRing nearY = squareRing(d[HisoNearYH], d[HisoNearYV]);
    const HisoRing nearC = squareRing(d[HisoNearCH], d[HisoNearCV]);
    const HisoRing nearCFallback = squareRing(work.fallback[1], work.fallback[3]);
    const HisoRing farYA = squareRing(d[HisoFarYH], d[HisoFarYV]), farCA = squareRing(d[HisoFarCH], d[HisoFarCV]);
    const HisoRing farYB = farRingB(d[HisoFarYH], d[HisoFarYV]), farCB = farRingB(d[HisoFarCH], d[HisoFarCV]);
    // The plain path looks at the near chroma only when its fallback differs.
    const bool checked = d[HisoNearCH] != work.fallback[0];
    const std::uint8_t* const* rows = work.rasters;
    const int width = int(work.width);
    // Lanes of pattern B: odd pixels of an even line, even ones of an odd line.
    const __m256i oddLanes = _mm256_set1_epi32(int(0xFFFF0000u));
    std::uint32_t x = first;
    for (; x + kHisoLanes <= end; x += kHisoLanes) {
        const int at = int(x);
        const __m256i patternB = ((work.line + x) & 1) ? _mm256_xor_si256(oddLanes, _mm256_set1_epi32(-1)) : oddLanes;
        const int yStart = at, crStart = width + at, cbStart = 2 * width + at;
        const __m256i y0 = hisoLoad(rows, yStart, {0, 0});
        const __m256i cr0 = hisoLoad(rows, crStart, {0, 0});
        const __m256i cb0 = hisoLoad(rows, cbStart, {0, 0});

        __m256i ys[9];
        ys[0] = y0;
        __m256i nearYSum = _mm256_setzero_si256();
        for (int i = 0; i < 8; ++i) {
            ys[1 + i] = hisoLoad(rows, yStart, nearY.at[i]);
            nearYSum = _mm256_add_epi16(nearYSum, ys[1 + i]);
        }
        __m256i nearCr = hisoSum(rows, crStart, nearC, 8), nearCb = hisoSum(rows, cbStart, nearC, 8);
        if (checked) {
            // A stray in either chroma plane switches both to the fallback ring, so a pixel's Cr
            // and Cb come from the same positions. A Cr sum of 800 is a mean of 100; with a centre
            // of 120 the gap of 20 exceeds 15.
            const __m256i strays = _mm256_or_si256(hisoStrays(_mm256_srli_epi16(nearCr, 3), cr0, 15),
                                                   hisoStrays(_mm256_srli_epi16(nearCb, 3), cb0, 15));
            if (!_mm256_testz_si256(strays, strays)) {
                nearCr = _mm256_blendv_epi8(nearCr, hisoSum(rows, crStart, nearCFallback, 8), strays);
                nearCb = _mm256_blendv_epi8(nearCb, hisoSum(rows, cbStart, nearCFallback, 8), strays);
            }
        }
        // The means take sixteen samples: the centre, the near ring and the
        // far ring's first seven.
        const __m256i farY = _mm256_blendv_epi8(hisoSum(rows, yStart, farYA, 7), hisoSum(rows, yStart, farYB, 7),
                                                patternB);
        const __m256i farCr = _mm256_blendv_epi8(hisoSum(rows, crStart, farCA, 7),
                                                 hisoSum(rows, crStart, farCB, 7), patternB);
        const __m256i farCb = _mm256_blendv_epi8(hisoSum(rows, cbStart, farCA, 7),
                                                 hisoSum(rows, cbStart, farCB, 7), patternB);

        __m256i outY = hisoMean16(y0, nearYSum, farY);
        // Where the luma mean is more than 8 away from the centre, the median of the centre and
        // its near ring replaces it, as for centre 200 and mean 150. Chroma keeps its mean.
        const __m256i yStrays = hisoStrays(outY, y0, 8);
        if (!_mm256_testz_si256(yStrays, yStrays))
            outY = _mm256_blendv_epi8(outY, hisoMedian(ys), yStrays);
        const __m256i outCr = hisoMean16(cr0, nearCr, farCr);
        const __m256i outCb = hisoMean16(cb0, nearCb, farCb);

        const __m128i planes[3] = {hisoBytes(outY), hisoBytes(outCr), hisoBytes(outCb)};
        std::uint8_t* pixel = output + std::size_t(x) * step;
        // Packed output is written 48 bytes at once. With a wider step that would overwrite the
        // bytes between pixels, so there the pixels are stored singly.
        if (step == 3) {
            joinPixels(planes, pixel);
            continue;
        }
        alignas(16) std::uint8_t lanes[3][kHisoLanes];
        for (int plane = 0; plane < 3; ++plane)
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[plane]), planes[plane]);
        for (int k = 0; k < kHisoLanes; ++k, pixel += step) {
            pixel[0] = lanes[0][k];
            pixel[1] = lanes[1][k];
            pixel[2] = lanes[2][k];
        }
    }
    return x;
}

// start shifts both the input and the output position, while the result counts only converted
// pixels: count 40 gives 32.
__attribute__((target("avx2"))) std::uint16_t toYccPlanesVector(const std::uint8_t* line, std::uint8_t* raster,
                                                                std::uint16_t width, std::uint16_t start,
                                                                std::uint16_t count, bool redFirst)
{
    const int red = redFirst ? 0 : 2, blue = 2 - red;
    const __m256i half = _mm256_set1_epi32(128);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const int pixel = start + i;
        __m128i in[3];
        splitPixels(line + std::size_t(pixel) * 3, in);
        __m256i y[2], cr[2], cb[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i r = widenHalf(in[red], h), g = widenHalf(in[1], h), b = widenHalf(in[blue], h);
            // Fixed point with 20 fraction bits. The luma weights add up to 1048576, so white
            // stays 255; the weights of each chroma plane add up to zero, so a grey gives exactly
            // 128. The shift by 19 stands for a weight of 524288, or one half.
            y[h] = _mm256_srai_epi32(
                _mm256_add_epi32(_mm256_add_epi32(times(r, 313524), times(g, 615514)), times(b, 119538)), 20);
            cr[h] = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(r, 19),
                                                                                         times(g, -439039)),
                                                             times(b, -85249)),
                                         20),
                half);
            cb[h] = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(times(r, -176895),
                                                                                         times(g, -347393)),
                                                             _mm256_slli_epi32(b, 19)),
                                         20),
                half);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(raster + pixel), narrowClamped(y[0], y[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(raster + width + pixel), narrowClamped(cr[0], cr[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(raster + 2 * width + pixel), narrowClamped(cb[0], cb[1]));
    }
    return std::uint16_t(i);
}

__attribute__((target("avx2"))) std::uint16_t fromYccPixelsVector(std::uint8_t* destination,
                                                                  const std::uint8_t* source, std::uint16_t start,
                                                                  std::uint16_t count, bool redFirst)
{
    const int red = redFirst ? 0 : 2, blue = 2 - red;
    const __m256i half = _mm256_set1_epi32(128);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const std::size_t at = std::size_t(start + i) * 3;
        __m128i in[3];
        splitPixels(source + at, in);
        __m256i r[2], g[2], b[2];
        for (int h = 0; h < 2; ++h) {
            // With Cr and Cb at 128 the three colours equal Y. Other values can leave the byte
            // range, and narrowClamped brings them back: Y 255 and Cr 228 give a red of 395,
            // stored as 255.
            const __m256i luma = _mm256_slli_epi32(widenHalf(in[0], h), 20);
            const __m256i cr = _mm256_sub_epi32(widenHalf(in[1], h), half);
            const __m256i cb = _mm256_sub_epi32(widenHalf(in[2], h), half);
            r[h] = _mm256_srai_epi32(_mm256_add_epi32(luma, times(cr, 1470104)), 20);
            g[h] = _mm256_srai_epi32(
                _mm256_add_epi32(_mm256_add_epi32(luma, times(cr, -748830)), times(cb, -360857)), 20);
            b[h] = _mm256_srai_epi32(_mm256_add_epi32(luma, times(cb, 1858077)), 20);
        }
        __m128i out[3];
        out[red] = narrowClamped(r[0], r[1]);
        out[1] = narrowClamped(g[0], g[1]);
        out[blue] = narrowClamped(b[0], b[1]);
        // All 48 source bytes are loaded before this store, so destination may be the same pointer
        // as source.
        joinPixels(out, destination + at);
    }
    return std::uint16_t(i);
}

// Each plane needs count bytes and pixels three times that. A count below sixteen returns 0 with
// nothing written.
__attribute__((target("avx2"))) std::uint16_t joinPlanesVector(const std::uint8_t* first, const std::uint8_t* second,
                                                               const std::uint8_t* third, std::uint8_t* pixels,
                                                               std::uint16_t count)
{
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i planes[3] = {load(first + i), load(second + i), load(third + i)};
        joinPixels(planes, pixels + std::size_t(i) * 3);
    }
    return std::uint16_t(i);
}

} // namespace ZeltNoise

namespace ZeltTest {

// Passing false makes vectorPathUsable refuse the vector path; passing true still leaves the
// decision to the processor check.
void useVectorNoise(bool allowed)
{
    ZeltNoise::noiseVectorAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace ZeltTest
