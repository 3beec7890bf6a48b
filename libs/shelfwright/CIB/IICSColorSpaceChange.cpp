#include "IICSColorSpaceChange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <immintrin.h>

namespace {

constexpr double kIicsPi = 3.14159265358979323846;

struct AtanTable {
    std::int8_t values[134];
    AtanTable()
    {
        // Runs of (count, start, step) in the ratio.
        struct Run {
            int count;
            double start, step;
        };
        const Run runs[] = {{64, 0, 1.0 / 64}, {32, 1, 1.0 / 32}, {16, 2, 1.0 / 16}, {8, 3, 1.0 / 8}, {4, 4, 0.25},
            {4, 5, 0.25}, {2, 6, 0.5}, {2, 7, 0.5}, {2, 8, 0.5}};
        int index = 0;
        for (const Run& run : runs)
            for (int i = 0; i < run.count; ++i)
                values[index++] = static_cast<std::int8_t>(std::floor(std::atan(run.start + i * run.step) * 180 / kIicsPi));
    }
};

const AtanTable& atanTable()
{
    static const AtanTable table;
    return table;
}

inline const std::uint8_t* pixelAt(const _IICS_PLANEINFO& plane, int x, int y)
{
    return plane.pixels + std::ptrdiff_t(y) * plane.rowBytes + 3 * std::ptrdiff_t(x);
}

int octantOf(int x, int y)
{
    if (x >= 0 && y >= 0)
        return x <= y ? 0 : 1;
    if (x >= 0)
        return x >= -y ? 2 : 3;
    if (y < 0)
        return -x <= -y ? 4 : 5;
    return -x >= y ? 6 : 7;
}

int sectorOf(int x, int y)
{
    if (x >= 0 && y >= 0)
        return 2 * x <= y ? 0 : x >= 2 * y ? 2 : 1;
    if (x >= 0)
        return x >= -2 * y ? 2 : 2 * x <= -y ? 4 : 3;
    if (y < 0)
        return -2 * x <= -y ? 4 : -x >= -2 * y ? 6 : 5;
    return -x >= 2 * y ? 6 : -2 * x <= y ? 0 : 7;
}

// Per (Cb, Cr) byte pair: the octant and sector of the YCbCr pass, and the
// saturation and hue of the correction pass, worked
// out once with the routines below instead of per pixel.
struct ChromaTables {
    std::uint8_t sectors[65536];
    std::uint8_t saturation[65536];
    std::uint16_t hueEntry[65536];   // the hue's histogram entry, 2476 when not counted
    std::uint32_t packed[65536];     // the three above in one word: sectors, saturation << 8, hueEntry << 16
    ChromaTables()
    {
        for (int p1 = 0; p1 < 256; ++p1)
            for (int p2 = 0; p2 < 256; ++p2) {
                const int at = p1 << 8 | p2;
                const int cb = p1 - 128, cr = p2 - 128;
                sectors[at] = static_cast<std::uint8_t>(octantOf(cb, cr) | sectorOf(cb, cr) << 4);
                const int s = IICS_ZELTSQRT(cb * cb + cr * cr, 0);
                saturation[at] = static_cast<std::uint8_t>(s);
                const int h = s >= 21 ? IICS_ZELTGet_Hue(cb, cr) : -1;
                hueEntry[at] = static_cast<std::uint16_t>(h >= 0 ? 1604 + h : kIICSHistogramZELT);
                packed[at] = std::uint32_t(sectors[at]) | std::uint32_t(saturation[at]) << 8
                    | std::uint32_t(hueEntry[at]) << 16;
            }
    }
};

const ChromaTables& chromaTables()
{
    static const ChromaTables tables;
    return tables;
}

} // namespace

const std::int8_t (&IICS_cATAN)[134] = atanTable().values;

void IICS_ColorSpaceChange(_COLORSPASEINFO* info)
{
    if (!info)
        return;
    if (info->inputColorType == 1 && info->outputColorType == 1)
        IICS_sRGB_to_sRGB_HST(info, info->outputType == 0 ? 1 : 0, 1);
    else if (info->inputColorType == 2 && info->outputColorType == 2)
        IICS_sYCbCr_to_sYCbCr_HST(info, 1);
    else if (info->inputColorType == 2 && info->outputColorType == 8)
        IICS_sYCbCr_to_sYCbCrZELT_HST(info);
}

namespace {

// The share classes of a pixel: grey, none, red, green, blue.
enum { kShareGrey, kShareNone, kShareRed, kShareGreen, kShareBlue, kShareClasses };

// By which of |R - G|, |G - B|, |R - B| are within 6 (bits 0, 1, 2) and the
// strongest channel (R ties first, then G): grey when |R - G| and |R - B|
// are, none when another pair is, else the strongest channel's class.
struct ShareClasses {
    std::uint8_t of[8][3];
    constexpr ShareClasses() : of{}
    {
        for (int close = 0; close < 8; ++close)
            for (int strongest = 0; strongest < 3; ++strongest)
                of[close][strongest] = static_cast<std::uint8_t>((close & 5) == 5 ? kShareGrey
                        : close != 0                                          ? kShareNone
                                                                              : kShareRed + strongest);
    }
};

constexpr ShareClasses kShareClassOf;

// The share class depends only on R - G and G - B (R - B is their sum), so it
// is read from one table by the two differences instead of worked out with
// three comparisons and the strongest channel per pixel.
struct ShareClassByDifference {
    static constexpr int kSide = 511;
    std::uint8_t of[kSide * kSide];
    ShareClassByDifference()
    {
        for (int d1 = -255; d1 <= 255; ++d1)
            for (int d2 = -255; d2 <= 255; ++d2) {
                const int close
                    = int(std::abs(d1) <= 6) | int(std::abs(d2) <= 6) << 1 | int(std::abs(d1 + d2) <= 6) << 2;
                const int strongest = (d1 >= 0 && d1 + d2 >= 0) ? 0 : d2 >= 0 ? 1 : 2;
                of[(d1 + 255) * kSide + d2 + 255] = kShareClassOf.of[close][strongest];
            }
    }
};

const ShareClassByDifference& shareClassByDifference()
{
    static const ShareClassByDifference table;
    return table;
}

// Counts kept in several banks, one per pixel position modulo Banks, and
// added up at the end: a run of equal values then does not wait for the
// previous pixel's store. Sums wrap as the caller's 32-bit entries would.
template <int Entries, int Banks = 2>
struct CountBanks {
    static_assert((Banks & (Banks - 1)) == 0);
    std::uint32_t bank[Banks][Entries + 1] = {};   // the last entry takes what is not counted

    std::uint32_t* at(int x) { return bank[x & (Banks - 1)]; }

    std::uint32_t total(int i) const
    {
        std::uint32_t sum = 0;
        for (int k = 0; k < Banks; ++k)
            sum += bank[k][i];
        return sum;
    }

    void addTo(std::int32_t* histogram, int entries = Entries) const
    {
        for (int i = 0; i < entries; ++i)
            histogram[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(histogram[i]) + total(i));
    }
};

// The share classes in 16-bit fields of one register, grey, red, green and
// blue from the bottom; none adds nothing. Flushed before a field can carry.
constexpr std::uint64_t kShareStep[kShareClasses] = {1, 0, std::uint64_t(1) << 16, std::uint64_t(1) << 32,
    std::uint64_t(1) << 48};
constexpr int kShareRun = 65535;

bool vectorRows()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// One channel's 16 bytes out of 16 packed pixels.
__attribute__((target("avx2"))) inline __m128i channelOf(const __m128i (&bytes)[3], const __m128i (&at)[3])
{
    return _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(bytes[0], at[0]), _mm_shuffle_epi8(bytes[1], at[1])), _mm_shuffle_epi8(bytes[2], at[2]));
}

__attribute__((target("avx2"))) inline long long laneSum(__m128i lanes)
{
    const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
    alignas(16) std::int32_t four[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(four), pairs);
    return static_cast<long long>(four[0]) + four[1] + four[2] + four[3];
}

// Sixteen pixels' cube cells and share classes at a time: the 48 bytes are
// split into R, G and B and classed as the table does (grey when |R - G|
// and |R - B| are within 6, none when another pair is, else the strongest
// channel, R then G first). Stores the cells of pixels [0, n) in `cells`,
// adds the shares and answers n, the pixels done (a multiple of 16).
template <bool Cube, bool Rates>
__attribute__((target("avx2"))) int cellsAndSharesOfRow(
    const std::uint8_t* row, int width, std::uint16_t* cells, long long* shares)
{
    const __m128i redAt[3] = {_mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1),
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13)};
    const __m128i greenAt[3] = {_mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
        _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1),
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14)};
    const __m128i blueAt[3] = {_mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
        _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1),
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15)};
    const __m128i zero = _mm_setzero_si128(), seven = _mm_set1_epi16(7);
    const __m128i half = _mm_set1_epi16(16), red9 = _mm_set1_epi16(81), green9 = _mm_set1_epi16(9);
    // Counts per class in 16-bit lanes, each lane at most 2 a group: summed
    // into `shares` every kFlush groups, long before a lane could carry.
    constexpr int kFlush = 4096;
    __m128i grey = zero, red = zero, green = zero, blue = zero;
    const auto flush = [&] {
        shares[kShareGrey] += laneSum(grey);
        shares[kShareRed] += laneSum(red);
        shares[kShareGreen] += laneSum(green);
        shares[kShareBlue] += laneSum(blue);
        grey = red = green = blue = zero;
    };
    int x = 0, groups = 0;
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
        const __m128i bytes[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
        const __m128i r8 = channelOf(bytes, redAt), g8 = channelOf(bytes, greenAt), b8 = channelOf(bytes, blueAt);
        for (int h = 0; h < 2; ++h) {
            const __m128i r = h == 0 ? _mm_unpacklo_epi8(r8, zero) : _mm_unpackhi_epi8(r8, zero);
            const __m128i g = h == 0 ? _mm_unpacklo_epi8(g8, zero) : _mm_unpackhi_epi8(g8, zero);
            const __m128i b = h == 0 ? _mm_unpacklo_epi8(b8, zero) : _mm_unpackhi_epi8(b8, zero);
            if constexpr (Cube) {
                const __m128i cell = _mm_add_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(_mm_add_epi16(r, half), 5), red9),
                        _mm_mullo_epi16(_mm_srli_epi16(_mm_add_epi16(g, half), 5), green9)),
                    _mm_srli_epi16(_mm_add_epi16(b, half), 5));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + x + 8 * h), cell);
            }
            if constexpr (Rates) {
                const __m128i rg = _mm_sub_epi16(r, g), gb = _mm_sub_epi16(g, b), rb = _mm_sub_epi16(r, b);
                const __m128i closeRg = _mm_cmpgt_epi16(seven, _mm_abs_epi16(rg));
                const __m128i closeGb = _mm_cmpgt_epi16(seven, _mm_abs_epi16(gb));
                const __m128i closeRb = _mm_cmpgt_epi16(seven, _mm_abs_epi16(rb));
                const __m128i anyClose = _mm_or_si128(closeRg, _mm_or_si128(closeGb, closeRb));
                const __m128i notRed = _mm_or_si128(_mm_cmpgt_epi16(zero, rg), _mm_cmpgt_epi16(zero, rb));
                const __m128i gbBelow = _mm_cmpgt_epi16(zero, gb);
                // Masks are -1: subtracting counts one.
                grey = _mm_sub_epi16(grey, _mm_and_si128(closeRg, closeRb));
                red = _mm_sub_epi16(red, _mm_andnot_si128(_mm_or_si128(anyClose, notRed), _mm_set1_epi16(-1)));
                green = _mm_sub_epi16(green, _mm_andnot_si128(_mm_or_si128(anyClose, gbBelow), notRed));
                blue = _mm_sub_epi16(blue, _mm_andnot_si128(anyClose, _mm_and_si128(notRed, gbBelow)));
            }
        }
        if (++groups == kFlush) {
            flush();
            groups = 0;
        }
    }
    flush();
    return x;
}

// The pixel loop without a test per pixel for the cube or the shares. Where
// the processor allows, the cells and shares of whole groups of 16 come from
// the vector routine above; the rest of a row classes each pixel from a
// table, as unpredictable branches cost more here than the counting.
template <bool Cube, bool Rates>
void countRgb(const _IICS_PLANEINFO& plane, std::int32_t* histogram, std::int32_t* cube, long long* shares)
{
    auto counts = std::make_unique<CountBanks<kIICSHistogramRGB>>();
    auto cubes = std::make_unique<CountBanks<729>>();
    const std::uint8_t* shareClass = shareClassByDifference().of + 255 * ShareClassByDifference::kSide + 255;
    const bool vector = (Cube || Rates) && vectorRows();
    std::vector<std::uint16_t> cells(vector ? std::size_t(std::max(plane.width, 0)) : 0);
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* row = pixelAt(plane, 0, y);
        const int grouped = vector ? cellsAndSharesOfRow<Cube, Rates>(row, plane.width, cells.data(), shares) : 0;
        for (int x = 0; x < grouped; ++x) {
            const std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
            std::uint32_t* bank = counts->at(x);
            ++bank[p[0]];
            ++bank[256 + p[1]];
            ++bank[512 + p[2]];
            if constexpr (Cube)
                ++cubes->at(x)[cells[std::size_t(x)]];
        }
        for (int start = grouped; start < plane.width; start += kShareRun) {
            const int end = std::min(plane.width, start + kShareRun);
            std::uint64_t packed = 0;
            for (int x = start; x < end; ++x) {
                const std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
                std::uint32_t* bank = counts->at(x);
                const int r = p[0], g = p[1], b = p[2];
                ++bank[r];
                ++bank[256 + g];
                ++bank[512 + b];
                if constexpr (Cube)
                    ++cubes->at(x)[((r + 16) >> 5) * 81 + ((g + 16) >> 5) * 9 + ((b + 16) >> 5)];
                if constexpr (Rates)
                    packed += kShareStep[shareClass[(r - g) * ShareClassByDifference::kSide + (g - b)]];
            }
            shares[kShareGrey] += static_cast<long long>(packed & 0xFFFF);
            shares[kShareRed] += static_cast<long long>(packed >> 16 & 0xFFFF);
            shares[kShareGreen] += static_cast<long long>(packed >> 32 & 0xFFFF);
            shares[kShareBlue] += static_cast<long long>(packed >> 48);
        }
    }
    counts->addTo(histogram);
    if constexpr (Cube)
        cubes->addTo(cube);
}

} // namespace

void IICS_sRGB_to_sRGB_HST(_COLORSPASEINFO* info, CPKBoolean cube, CPKBoolean rates)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramRGB);
    const _IICS_PLANEINFO& plane = *info->source;
    long long shares[kShareClasses] = {};
    if (cube == 1 && rates == 1)
        countRgb<true, true>(plane, histogram, info->cube, shares);
    else if (cube == 1)
        countRgb<true, false>(plane, histogram, info->cube, shares);
    else if (rates == 1)
        countRgb<false, true>(plane, histogram, info->cube, shares);
    else
        countRgb<false, false>(plane, histogram, info->cube, shares);
    if (rates != 1)
        return;
    if (info->shareCounts)
        for (int k = 0; k < kShareClasses; ++k)
            info->shareCounts[k] += shares[k];
    const long long total = plane.width > 0 && plane.height > 0 ? (long long)plane.width * plane.height : 0;
    const auto rate = [total](long long count) -> std::int16_t {
        if (total == 0 || count <= total / 100)
            return 0;
        return static_cast<std::int16_t>(count * 100 / total);
    };
    info->greyRate = rate(shares[kShareGrey]);
    info->redRate = rate(shares[kShareRed]);
    info->greenRate = rate(shares[kShareGreen]);
    info->blueRate = rate(shares[kShareBlue]);
}

namespace {

// The YCbCr pass's bank: its histogram, then the pixels per (octant, sector)
// pair, then the correction side's saturation and hue entries moved up by
// kYccChromaShift, whose last entry takes what is not counted.
constexpr int kYccPairs = 128;
constexpr int kYccChromaShift = kIICSHistogramYCC + kYccPairs - 1280;
constexpr int kYccEntries = kYccChromaShift + kIICSHistogramZELT;

template <bool Rates, bool Chroma>
void countYcc(const _IICS_PLANEINFO& plane, CountBanks<kYccEntries>& counts)
{
    const std::uint32_t* packed = chromaTables().packed;
    // The Cb and Cr sums per level share one 64-bit count, Cb + 128 in the
    // low half and Cr + 128 in the high half: neither half can carry while
    // fewer than 2^32 / 255 pixels are added, so they are moved to 32-bit
    // sums every 2^20 pixels. The offsets come off at the end, 128 per pixel
    // of the level, modulo 2^32 as the sums themselves.
    constexpr long long kSumRun = 1 << 20;
    std::uint64_t both[2][256] = {};
    std::uint32_t cbSums[256] = {}, crSums[256] = {};
    const auto moveSums = [&] {
        for (int level = 0; level < 256; ++level) {
            const std::uint64_t sum = both[0][level] + both[1][level];
            cbSums[level] += static_cast<std::uint32_t>(sum);
            crSums[level] += static_cast<std::uint32_t>(sum >> 32);
            both[0][level] = both[1][level] = 0;
        }
    };
    long long added = 0;
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* row = pixelAt(plane, 0, y);
        for (int start = 0; start < plane.width; start += int(kSumRun)) {
            const int end = int(std::min<long long>(plane.width, start + kSumRun));
            if (added + (end - start) > kSumRun) {
                moveSums();
                added = 0;
            }
            added += end - start;
            for (int x = start; x < end; ++x) {
                const std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
                std::uint32_t* bank = counts.at(x);
                const int luma = p[0];
                const std::uint32_t entry = packed[p[1] << 8 | p[2]];
                ++bank[luma];
                ++bank[256 + p[1]];
                ++bank[512 + p[2]];
                both[x & 1][luma] += std::uint64_t(p[1]) | std::uint64_t(p[2]) << 32;
                if constexpr (Rates)
                    ++bank[kIICSHistogramYCC + (entry & 0xFF)];
                if constexpr (Chroma) {
                    // Levels 0 and 255 take no saturation or hue: both go to
                    // the uncounted entry, chosen without a branch.
                    const bool counted = static_cast<unsigned>(luma - 1) < 254u;
                    const int saturation = counted ? kYccChromaShift + 1280 + int(entry >> 8 & 0xFF) : kYccEntries;
                    const int hue = counted ? kYccChromaShift + int(entry >> 16) : kYccEntries;
                    ++bank[saturation];
                    ++bank[hue];
                }
            }
        }
    }
    moveSums();
    for (int level = 0; level < 256; ++level) {
        const std::uint32_t offset = 128u * counts.total(level);
        counts.bank[0][768 + level] = cbSums[level] - offset;
        counts.bank[0][1024 + level] = crSums[level] - offset;
    }
}

} // namespace

void IICS_sYCbCr_to_sYCbCr_HST(_COLORSPASEINFO* info, CPKBoolean rates)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramYCC);
    const _IICS_PLANEINFO& plane = *info->source;
    auto counts = std::make_unique<CountBanks<kYccEntries>>();
    if (rates == 1 && info->chromaCounts)
        countYcc<true, true>(plane, *counts);
    else if (rates == 1)
        countYcc<true, false>(plane, *counts);
    else if (info->chromaCounts)
        countYcc<false, true>(plane, *counts);
    else
        countYcc<false, false>(plane, *counts);
    counts->addTo(histogram, kIICSHistogramYCC);
    if (info->chromaCounts)
        for (int i = 1280; i < 1964; ++i)
            info->chromaCounts[i] += counts->total(kYccChromaShift + i);
    long long pairs[kYccPairs];
    for (int k = 0; k < kYccPairs; ++k)
        pairs[k] = counts->total(kIICSHistogramYCC + k);
    if (rates == 1 && info->pairCounts)
        for (int k = 0; k < kYccPairs; ++k)
            info->pairCounts[k] += pairs[k];
    long long octants[8] = {}, sectors[8] = {};
    for (int k = 0; k < kYccPairs; ++k) {
        // Octants run 0..7, so a pair whose low nibble is 8 or more never
        // occurs and has no octant to count into.
        if (k & 8)
            continue;
        octants[k & 7] += pairs[k];
        sectors[k >> 4] += pairs[k];
    }
    if (rates != 1)
        return;
    const double pixels = double(plane.width) * plane.height;
    for (int k = 0; k < 8; ++k) {
        info->octantRate[k] = pixels > 0 ? octants[k] * 100.0 / pixels : 0.0;
        info->sectorRate[k] = pixels > 0 ? sectors[k] * 100.0 / pixels : 0.0;
    }
}

void IICS_sYCbCrZELT_FromYcc(const std::int32_t* ycc, const std::uint32_t* chromaCounts, std::int32_t* zelt)
{
    std::memset(zelt, 0, sizeof(std::int32_t) * kIICSHistogramZELT);
    for (int v = 0; v < 256; ++v) {
        zelt[v] = ycc[v];
        zelt[256 + 128 + v] = ycc[512 + v];   // Cr, centred in 512 entries
        zelt[768 + 128 + v] = ycc[256 + v];   // Cb
    }
    for (int i = 1280; i < 1964; ++i)
        zelt[i] = static_cast<std::int32_t>(chromaCounts[i]);
    // The per-level sums leave out levels 0 and 255, as the pass does.
    for (int level = 1; level < 255; ++level) {
        zelt[1964 + level] = ycc[1024 + level];
        zelt[2220 + level] = ycc[768 + level];
    }
}

void IICS_sYCbCr_to_sYCbCrZELT_HST(_COLORSPASEINFO* info)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramZELT);
    const _IICS_PLANEINFO& plane = *info->source;
    const ChromaTables& tables = chromaTables();
    auto counts = std::make_unique<CountBanks<kIICSHistogramZELT>>();
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* p = pixelAt(plane, 0, y);
        for (int x = 0; x < plane.width; ++x, p += 3) {
            std::uint32_t* bank = counts->at(x);
            const int luma = p[0], cb = p[1] - 128, cr = p[2] - 128;
            ++bank[luma];
            ++bank[256 + cr + 256];
            ++bank[768 + cb + 256];
            if (luma == 0 || luma == 255)
                continue;
            const int chroma = p[1] << 8 | p[2];
            ++bank[1280 + tables.saturation[chroma]];
            ++bank[tables.hueEntry[chroma]];
            bank[1964 + luma] += static_cast<std::uint32_t>(cr);
            bank[2220 + luma] += static_cast<std::uint32_t>(cb);
        }
    }
    counts->addTo(histogram);
}

int IICS_ZELTSQRT(int n, int mode)
{
    if (n <= 0 || (mode != 0 && mode != 1))
        return 0;
    long long pairs[4];
    long long rest = n;
    for (long long& pair : pairs) {
        pair = rest % 100;
        rest /= 100;
    }
    int k = 3;
    while (k > 0 && pairs[k] == 0)
        --k;
    long long remainder = pairs[k];
    int next = k - 1;
    long long v = 0;
    int digits[6];
    for (int& digit : digits) {
        int d = 9;
        while (d > 0 && (10 * v + d) * d > remainder)
            --d;
        digit = d;
        remainder -= (10 * v + d) * d;
        v = 10 * v + 2 * d;
        remainder = remainder * 100 + (next >= 0 ? pairs[next] : 0);
        --next;
    }
    if (mode == 0) {
        long long whole = 0;
        for (int i = 0; i <= k; ++i)
            whole = whole * 10 + digits[i];
        return int(whole + (digits[k + 1] >= 5 ? 1 : 0));
    }
    long long f = 0;
    for (int digit : digits)
        f = f * 10 + digit;
    static constexpr long long kTens[6] = {1, 10, 100, 1000, 10000, 100000};
    const long long scaled = f * 1024;
    const long long result = scaled / kTens[5 - k];
    return int(result + ((scaled / kTens[4 - k]) % 10 >= 5 ? 1 : 0));
}

int IICS_ZELTGet_Hue(int cb, int cr)
{
    if (cr == 0)
        return cb == 0 ? -100 : cb > 0 ? 90 : 270;
    if (cb == 0)
        return cr > 0 ? 0 : 180;
    const int a = std::abs(cb), b = std::abs(cr);
    const int q = a / b;
    int e;
    if (q > 119)
        e = 90;
    else if (q > 38)
        e = 89;
    else if (q > 22)
        e = 88;
    else if (q > 16)
        e = 87;
    else if (q > 12)
        e = 86;
    else if (q > 10)
        e = 85;
    else if (q > 8)
        e = 84;
    else {
        static constexpr int kScale[9] = {64, 32, 16, 8, 4, 4, 2, 2, 2};
        static constexpr int kBase[9] = {0, 64, 96, 112, 120, 124, 128, 130, 132};
        const int index = q == 0 ? 64 * a / b : kScale[q] * (a - q * b) / b + kBase[q];
        e = IICS_cATAN[index];
    }
    if (cr > 0)
        return cb > 0 ? e : (e == 0 ? 0 : 360 - e);
    return cb > 0 ? 180 - e : 180 + e;
}
