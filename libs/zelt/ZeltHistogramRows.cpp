#include "ZeltConversion_p.h"
#include "ZeltTestHooks_p.h"

#include <immintrin.h>

#include <atomic>
#include <cmath>

// The histograms of PZHistogram, built straight from the kept rows: the same
// bins as the row transforms followed by GetPZHistogram, without 64-bit
// triples in between, without a branch per pixel on the channel order or on
// the pixel's luminance, and with the sampled columns found once per call.
namespace {

// Longest kept row: sub-sampled rows keep at most 640 pixels, and a picture
// that is not sub-sampled is at most 640 pixels wide.
constexpr std::uint64_t kMostPerRow = 640;
constexpr int kLevels = 256;

// The AVX2 converter and counter run wherever the processor has AVX2; a
// test hook keeps the plain ones.
std::atomic<bool> vectorAllowed {true};

bool processorHasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Items kept of n when m of them are kept evenly: the k-th (1-based) is item
// ceil(k n / m), carried from one to the next as quotient and remainder.
class EvenPicks {
public:
    EvenPicks(std::uint64_t total, std::uint64_t wanted)
        : m_wanted(wanted)
    {
        if (wanted == 0)
            return;
        m_whole = total / wanted;
        m_part = total % wanted;
        m_item = (total - 1) / wanted + 1;
        m_rest = (total - 1) % wanted;
    }
    // The next kept item, 0-based.
    std::uint64_t next()
    {
        const std::uint64_t kept = m_item - 1;
        m_item += m_whole;
        m_rest += m_part;
        if (m_rest >= m_wanted) {
            m_rest -= m_wanted;
            ++m_item;
        }
        return kept;
    }

private:
    std::uint64_t m_wanted, m_whole = 0, m_part = 0, m_item = 1, m_rest = 0;
};

// One kept row as luminance and the two differences, each in 32 bits: every
// value of the 8-bit transforms fits (Y 0..255, differences within +-512).
struct RowValues {
    std::int32_t y[kMostPerRow];
    std::int32_t u[kMostPerRow];
    std::int32_t v[kMostPerRow];
};

// The colour-difference bins of one call. Two fields share each 64-bit word
// so that a pixel costs two additions to memory instead of four: pixels in
// the low half of `counts` and short runs in the high half; U in the low half
// of `sums` and V above it, U taken back as the low 32 bits read signed. A
// call sees at most 640 x 640 pixels, so no half can overflow.
struct CallBins {
    struct Copy {
        std::uint64_t counts[kLevels];
        std::uint64_t sums[kLevels];
    } copies[2];
};

// Hue in whole degrees as GetHue gives it, mostly without atan2, which
// costs as much as several pixels: the angle is interpolated in a table of
// arctangents, 1/256 apart, to within 1.3e-6 radians (the second derivative
// of the arctangent stays below 0.65), so its truncation is certain unless it
// lies within a thousandth of a degree of a whole one; then, and on the axes,
// GetHue decides.
class HueTable {
public:
    HueTable()
    {
        for (int i = 0; i <= 256; ++i)
            m_atan[i] = std::atan(i / 256.0);
        m_atan[257] = m_atan[256];
    }
    std::int16_t hue(std::int32_t y, std::int32_t x) const
    {
        if (x == 0 || y == 0)
            return GetHue(y, x);
        const double ax = std::abs(x), ay = std::abs(y);
        const bool steep = ay > ax;
        const double at = (steep ? ax / ay : ay / ax) * 256;
        const int i = int(at);
        double angle = m_atan[i] + (m_atan[i + 1] - m_atan[i]) * (at - i);
        if (steep)
            angle = kHalfPi - angle;
        if (x < 0)
            angle = kPi - angle;
        if (y < 0)
            angle = -angle;
        const double degrees = angle * 180 / 3.14159;
        const double whole = std::nearbyint(degrees);
        if (std::abs(degrees - whole) < 1e-3)
            return GetHue(y, x);
        std::int64_t a = std::int64_t(degrees);
        if (a < 0)
            a += 360;
        if (a > 359)
            a = 0;
        return std::int16_t(a);
    }

private:
    static constexpr double kPi = 3.14159265358979323846, kHalfPi = kPi / 2;
    double m_atan[258];
};

// Made at load, never on first use.
const HueTable kHues;

// `next` is the next kept row, or null: its pixels are asked for while this
// row is converted, as the rows kept lie too far apart for the processor to
// foresee them.
using RowConverter = void (*)(const std::uint8_t* row, const std::uint8_t* next, const std::int64_t* columns,
                              std::uint64_t count, RowValues& out);

inline void srgbValues(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t& y, std::int32_t& u,
                       std::int32_t& v)
{
    y = (4899 * r + 9617 * g + 1868 * b) >> 14;
    u = ((b - y) * 12963) >> 14;
    v = ((r - y) * 20708) >> 14;
}

// Orders 1 (B, G, R), 2 (R, G, B), 3 (Y, Cb, Cr), 4 (C, M, Y) of an sRGB row.
template <int Order>
void srgbRow(const std::uint8_t* row, const std::uint8_t* next, const std::int64_t* columns, std::uint64_t count,
             RowValues& out)
{
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint8_t* p = row + columns[k];
        if (next)
            __builtin_prefetch(next + columns[k]);
        if constexpr (Order == 1) {
            srgbValues(p[2], p[1], p[0], out.y[k], out.u[k], out.v[k]);
        } else if constexpr (Order == 2) {
            srgbValues(p[0], p[1], p[2], out.y[k], out.u[k], out.v[k]);
        } else if constexpr (Order == 3) {
            out.y[k] = p[0];
            out.u[k] = ZeltYcc::c1(p[1]);
            out.v[k] = ZeltYcc::c2(p[2]);
        } else {
            const std::int32_t r = 255 - p[0], g = 255 - p[1], b = 255 - p[2];
            const std::int32_t y = (4899 * r + 9617 * g + 1868 * b) >> 14;
            out.y[k] = y;
            out.u[k] = b - y;
            out.v[k] = r - y;
        }
    }
}

// The Adobe RGB transform with the (Y, B - Y, R - Y) matrix; its sums need
// 64 bits, its results do not.
template <int Order>
void adobeRow(const std::uint8_t* row, const std::uint8_t* next, const std::int64_t* columns, std::uint64_t count,
              RowValues& out)
{
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint8_t* p = row + columns[k];
        if (next)
            __builtin_prefetch(next + columns[k]);
        std::int64_t r, g, b;
        if constexpr (Order == 1) {
            r = p[2], g = p[1], b = p[0];
        } else if constexpr (Order == 2) {
            r = p[0], g = p[1], b = p[2];
        } else if constexpr (Order == 3) {
            std::uint8_t rgb[3];
            ZeltYcc::toRgb(p[0], p[1], p[2], rgb);
            r = rgb[0], g = rgb[1], b = rgb[2];
        } else {
            r = 255 - p[0], g = 255 - p[1], b = 255 - p[2];
        }
        r = Gamma22TBL[r], g = Gamma22TBL[g], b = Gamma22TBL[b];
        const std::int64_t R = GammaInv_sRGB8[((22903 * r - 6523 * g - b) >> 21) + 102];
        const std::int64_t G = GammaInv_sRGB8[((16383 * g + 6 * r + b) >> 21) + 102];
        const std::int64_t B = GammaInv_sRGB8[((17083 * b - 703 * g) >> 21) + 102];
        const std::int64_t y = (4899 * R + 9617 * G + 1868 * B) >> 21;
        out.y[k] = std::int32_t(y < 0 ? 0 : y > 255 ? 255 : y);
        out.u[k] = std::int32_t((-4897 * R - 9615 * G + 14516 * B) >> 21);
        out.v[k] = std::int32_t((11485 * R - 9617 * G - 1866 * B) >> 21);
    }
}

// Eight B, G, R or R, G, B pixels at a time. Each pixel is read as one
// 32-bit word, so the row's last kept pixel, whose fourth byte may lie past
// the picture, is left to the plain loop.
template <int Order>
__attribute__((target("avx2"))) void srgbRowAvx2(const std::uint8_t* row, const std::uint8_t* next,
                                                 const std::int64_t* columns, std::uint64_t count, RowValues& out)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i toY[3] = {_mm256_set1_epi32(4899), _mm256_set1_epi32(9617), _mm256_set1_epi32(1868)};
    const __m256i toU = _mm256_set1_epi32(12963), toV = _mm256_set1_epi32(20708);
    std::uint64_t k = 0;
    for (; k + 8 < count; k += 8) {
        const auto word = [row, columns, k](int lane) {
            std::int32_t w;
            __builtin_memcpy(&w, row + columns[k + lane], 4);
            return w;
        };
        __m128i low4 = _mm_cvtsi32_si128(word(0));
        __m128i high4 = _mm_cvtsi32_si128(word(4));
        low4 = _mm_insert_epi32(low4, word(1), 1);
        high4 = _mm_insert_epi32(high4, word(5), 1);
        low4 = _mm_insert_epi32(low4, word(2), 2);
        high4 = _mm_insert_epi32(high4, word(6), 2);
        low4 = _mm_insert_epi32(low4, word(3), 3);
        high4 = _mm_insert_epi32(high4, word(7), 3);
        if (next)
            for (int lane = 0; lane < 8; ++lane)
                __builtin_prefetch(next + columns[k + lane]);
        const __m256i raw = _mm256_inserti128_si256(_mm256_castsi128_si256(low4), high4, 1);
        const __m256i first = _mm256_and_si256(raw, low);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(raw, 8), low);
        const __m256i third = _mm256_and_si256(_mm256_srli_epi32(raw, 16), low);
        const __m256i r = Order == 1 ? third : first;
        const __m256i b = Order == 1 ? first : third;
        const __m256i y = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(r, toY[0]), _mm256_mullo_epi32(g, toY[1])),
                             _mm256_mullo_epi32(b, toY[2])),
            14);
        const __m256i u = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(b, y), toU), 14);
        const __m256i v = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(r, y), toV), 14);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.y + k), y);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.u + k), u);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.v + k), v);
    }
    for (; k < count; ++k) {
        const std::uint8_t* p = row + columns[k];
        if constexpr (Order == 1)
            srgbValues(p[2], p[1], p[0], out.y[k], out.u[k], out.v[k]);
        else
            srgbValues(p[0], p[1], p[2], out.y[k], out.u[k], out.v[k]);
    }
}

RowConverter converterFor(std::uint8_t space, std::uint8_t order, bool vector)
{
    static constexpr RowConverter srgb[4] = {srgbRow<1>, srgbRow<2>, srgbRow<3>, srgbRow<4>};
    static constexpr RowConverter adobe[4] = {adobeRow<1>, adobeRow<2>, adobeRow<3>, adobeRow<4>};
    if (order < 1 || order > 4 || (space != 1 && space != 3))
        return nullptr;
    if (space == 1 && vector && order <= 2)
        return order == 1 ? srgbRowAvx2<1> : srgbRowAvx2<2>;
    return space == 1 ? srgb[order - 1] : adobe[order - 1];
}

// The hue samples of a row: every eighth pixel, counted from the first.
void countHues(const RowValues& values, std::uint64_t count, PZHSTHUECHROMA* hueBins)
{
    for (std::uint64_t k = 0; k < count; k += 8) {
        const std::int32_t y = values.y[k], u = values.u[k], v = values.v[k];
        if (y <= 0 || y >= 255)
            continue;
        const std::int16_t hue = kHues.hue(v, u);
        if (hue < 0)
            continue;
        const std::uint64_t chroma = std::uint64_t(std::sqrt(double(u * u + v * v)));
        hueBins[hue].chromaSum += chroma;
        ++hueBins[hue].samples;
        if (chroma > 20)
            ++hueBins[hue].chromatic;
    }
}

// GetPZHistogram's colour-difference bins of one row, level limit 255. The
// counter may reorder the row's values.
using RowCounter = void (*)(RowValues& values, std::uint64_t count, CallBins& bins);

// One pixel at a time. Masks, not branches: whether a pixel is used, starts
// a run or counts follows the photo and would be guessed wrong half of the
// time. A run's length is the number of used pixels since its first, so no
// value is carried from pixel to pixel through more than one instruction;
// and neighbours, often of one level, add to different copies of the bins.
void countRow(RowValues& values, std::uint64_t count, CallBins& bins)
{
    std::uint64_t usedSoFar = 0, runStart = std::uint64_t(-1), previous = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::int32_t y = values.y[k], u = values.u[k], v = values.v[k];
        const bool used = std::uint32_t(y - 1) < 254u;
        const bool starts = used && std::uint64_t(y) != previous;
        const std::uint64_t run = usedSoFar - runStart;
        const std::uint64_t shortRun = starts && run <= 48 ? run : 0;
        runStart = starts ? usedSoFar : runStart;
        previous = used ? std::uint64_t(y) : previous;
        usedSoFar += used;
        const std::uint64_t counted = -std::uint64_t(used & ((y <= 160) | (u * u + v * v < 441)));
        const std::uint64_t both = (std::uint64_t(std::int64_t(v)) << 32) + std::uint64_t(std::int64_t(u));
        CallBins::Copy& copy = bins.copies[k & 1];
        copy.counts[y] += (shortRun << 32) + (counted & 1);
        copy.sums[y] += both & counted;
    }
    const std::uint64_t run = usedSoFar - runStart;
    if (usedSoFar > 0 && run >= 2 && run <= 48)
        bins.copies[0].counts[previous] += run << 32;
}

// The same with AVX2. Black and white pixels count nowhere and do not break
// runs, so a row that has some is first closed up without them; then eight
// pixels at a time find where runs start, whether each pixel counts and the
// colour sums it adds, and only the runs' lengths and the additions to the
// bins are left one pixel at a time.
__attribute__((target("avx2"))) void countRowAvx2(RowValues& values, std::uint64_t count, CallBins& bins)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i white = _mm256_set1_epi32(255);
    bool allUsed = true;
    std::uint64_t k = 0;
    for (; k + 8 <= count && allUsed; k += 8) {
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values.y + k));
        const __m256i used = _mm256_and_si256(_mm256_cmpgt_epi32(y, zero), _mm256_cmpgt_epi32(white, y));
        allUsed = _mm256_movemask_epi8(used) == -1;
    }
    for (; k < count && allUsed; ++k)
        allUsed = std::uint32_t(values.y[k] - 1) < 254u;
    std::uint64_t n = count;
    if (!allUsed) {
        n = 0;
        for (k = 0; k < count; ++k) {
            const std::int32_t y = values.y[k];
            values.y[n] = y;
            values.u[n] = values.u[k];
            values.v[n] = values.v[k];
            n += std::uint32_t(y - 1) < 254u;
        }
    }

    alignas(32) std::int32_t starts[kMostPerRow];
    alignas(32) std::int32_t counted[kMostPerRow];
    alignas(32) std::uint64_t sums[kMostPerRow];
    const __m256i toPrevious = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
    const __m256i bright = _mm256_set1_epi32(161), grey = _mm256_set1_epi32(441);
    __m256i carry = zero; // the level before the first pixel: 0, which no used pixel has
    for (k = 0; k + 8 <= n; k += 8) {
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values.y + k));
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values.u + k));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values.v + k));
        const __m256i before = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(y, toPrevious), carry, 1);
        carry = _mm256_permutevar8x32_epi32(y, _mm256_set1_epi32(7));
        const __m256i same = _mm256_cmpeq_epi32(y, before);
        _mm256_store_si256(reinterpret_cast<__m256i*>(starts + k), _mm256_xor_si256(same, _mm256_set1_epi32(-1)));
        const __m256i square = _mm256_add_epi32(_mm256_mullo_epi32(u, u), _mm256_mullo_epi32(v, v));
        const __m256i counts = _mm256_or_si256(_mm256_cmpgt_epi32(bright, y), _mm256_cmpgt_epi32(grey, square));
        _mm256_store_si256(reinterpret_cast<__m256i*>(counted + k), counts);
        for (int half = 0; half < 2; ++half) {
            const __m128i u4 = half ? _mm256_extracti128_si256(u, 1) : _mm256_castsi256_si128(u);
            const __m128i v4 = half ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v);
            const __m128i c4 = half ? _mm256_extracti128_si256(counts, 1) : _mm256_castsi256_si128(counts);
            const __m256i both = _mm256_add_epi64(_mm256_slli_epi64(_mm256_cvtepi32_epi64(v4), 32),
                                                  _mm256_cvtepi32_epi64(u4));
            _mm256_store_si256(reinterpret_cast<__m256i*>(sums + k + 4 * half),
                               _mm256_and_si256(both, _mm256_cvtepi32_epi64(c4)));
        }
    }
    std::int32_t previous = _mm256_cvtsi256_si32(carry);
    for (; k < n; ++k) {
        const std::int32_t y = values.y[k], u = values.u[k], v = values.v[k];
        starts[k] = y != previous ? -1 : 0;
        previous = y;
        counted[k] = y <= 160 || u * u + v * v < 441 ? -1 : 0;
        const std::uint64_t both = (std::uint64_t(std::int64_t(v)) << 32) + std::uint64_t(std::int64_t(u));
        sums[k] = both & std::uint64_t(std::int64_t(counted[k]));
    }

    std::uint64_t runStart = std::uint64_t(-1);
    for (k = 0; k < n; ++k) {
        const std::uint64_t start = std::uint64_t(std::int64_t(starts[k]));
        const std::uint64_t run = k - runStart;
        runStart = start ? k : runStart;
        const std::uint64_t shortRun = run & start & -std::uint64_t(run <= 48);
        CallBins::Copy& copy = bins.copies[k & 1];
        const std::int32_t y = values.y[k];
        copy.counts[y] += (shortRun << 32) + std::uint64_t(counted[k] & 1);
        copy.sums[y] += sums[k];
    }
    const std::uint64_t run = n - runStart;
    if (n > 0 && run >= 2 && run <= 48)
        bins.copies[0].counts[values.y[n - 1]] += run << 32;
}

} // namespace

namespace Zelt {

long histogramRows(const PZCPINFO& source, const std::uint8_t* pixels, PZHSTCOLORDIFF* colourBins,
                   PZHSTHUECHROMA* hueBins)
{
    const std::uint64_t w = source.width, h = source.rows;
    bool subsample = false;
    std::uint64_t perRow = w, rows = h;
    if (w > h) {
        const std::uint64_t r = h * 640 / w;
        if (w > 640 && r < h)
            subsample = true, perRow = 640, rows = r;
    } else {
        const std::uint64_t p = w * 640 / h;
        if (h > 640 && p < w)
            subsample = true, perRow = p, rows = 640;
    }
    if (perRow > kMostPerRow || source.form.channels != 3 || source.form.bits != 8)
        return kPZBadArgument;
    const std::int64_t step = source.form.step;
    const bool vector = vectorAllowed.load(std::memory_order_relaxed) && processorHasAvx2();
    const RowConverter convert = converterFor(source.form.colorSpace, source.form.order, vector);
    if (!convert)
        return kPZBadArgument;
    const RowCounter count = vector ? countRowAvx2 : countRow;

    std::int64_t columns[kMostPerRow];
    EvenPicks columnPicks(w, perRow);
    for (std::uint64_t k = 0; k < perRow; ++k)
        columns[k] = std::int64_t(subsample ? columnPicks.next() : k) * step;

    RowValues values;
    CallBins bins {};
    EvenPicks rowPicks(h, rows);
    std::uint64_t r = rows == 0 ? 0 : subsample ? rowPicks.next() : 0;
    for (std::uint64_t kept = 1; kept <= rows; ++kept) {
        const std::uint64_t following = kept == rows ? r : subsample ? rowPicks.next() : kept;
        const std::uint8_t* row = pixels + r * source.rowBytes;
        convert(row, kept == rows ? nullptr : pixels + following * source.rowBytes, columns, perRow, values);
        r = following;
        if (!subsample || kept % 8 == 0)
            countHues(values, perRow, hueBins);
        count(values, perRow, bins);
    }
    for (int y = 0; y < kLevels; ++y) {
        const std::uint64_t counts = bins.copies[0].counts[y] + bins.copies[1].counts[y];
        const std::uint64_t sums = bins.copies[0].sums[y] + bins.copies[1].sums[y];
        const std::int64_t sumU = std::int32_t(std::uint32_t(sums));
        const std::int64_t sumV = std::int64_t(sums - std::uint64_t(sumU)) >> 32;
        colourBins[y].shortRuns += counts >> 32;
        colourBins[y].pixels += counts & 0xFFFFFFFFu;
        colourBins[y].sumV += sumV;
        colourBins[y].sumU += sumU;
    }
    return kPZNoErr;
}

std::int16_t histogramHue(std::int32_t y, std::int32_t x)
{
    return kHues.hue(y, x);
}

} // namespace Zelt

namespace ZeltTest {

void useVectorHistogram(bool allowed)
{
    vectorAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace ZeltTest
