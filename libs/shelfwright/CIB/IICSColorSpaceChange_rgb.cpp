// The sRGB pass: channel histograms, the 9 x 9 x 9 cube and the colour
// shares (grey, red, green, blue) of a picture.

#include "IICSColorSpaceChange.h"
#include "IICSColorSpaceChange_p.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <immintrin.h>

using namespace iicsPasses;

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

// The share classes in 16-bit fields of one register, grey, red, green and
// blue from the bottom; none adds nothing. Flushed before a field can carry.
constexpr std::uint64_t kShareStep[kShareClasses] = {1, 0, std::uint64_t(1) << 16, std::uint64_t(1) << 32,
    std::uint64_t(1) << 48};
constexpr int kShareRun = 65535;

std::atomic<bool> colourPassVectorsAllowed {true};

// One channel's 16 bytes out of 16 packed pixels.
__attribute__((target("avx2"))) inline __m128i channelOf(const __m128i (&bytes)[3], const __m128i (&at)[3])
{
    return _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(bytes[0], at[0]), _mm_shuffle_epi8(bytes[1], at[1])), _mm_shuffle_epi8(bytes[2], at[2]));
}

__attribute__((target("avx2"), always_inline)) inline long long laneSum(__m128i lanes)
{
    const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
    alignas(16) std::int32_t four[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(four), pairs);
    return static_cast<long long>(four[0]) + four[1] + four[2] + four[3];
}

__attribute__((target("avx2"), always_inline)) inline long long unsignedLaneSum(__m128i lanes)
{
    alignas(16) std::uint32_t four[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(four), lanes);
    return static_cast<long long>(four[0]) + four[1] + four[2] + four[3];
}

__attribute__((target("avx2"), always_inline)) inline long long quadwordSum(__m128i lanes)
{
    alignas(16) std::uint64_t two[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(two), lanes);
    return static_cast<long long>(two[0] + two[1]);
}

// Share lanes take at most 2 a group and square lanes 4 * 255^2: both are
// emptied every kLaneFlush groups, long before a lane could carry.
constexpr int kLaneFlush = 4096;

// Plain SSE2: runs whether or not the vector rows do.
void startLanes(RowLanes& lanes)
{
    const __m128i zero = _mm_setzero_si128();
    lanes.grey = lanes.red = lanes.green = lanes.blue = zero;
    for (int c = 0; c < 3; ++c) {
        lanes.sums[c] = lanes.squares[c] = lanes.highest[c] = zero;
        lanes.lowest[c] = _mm_set1_epi8(-1);
    }
    lanes.groups = 0;
    lanes.pixels = 0;
}

// The lanes of one row's work by name, not in arrays, so that they stay in
// registers (or plain spill slots) through the row.
struct ChannelLanes {
    __m128i sum, square, high, low;
};

struct WorkLanes {
    __m128i grey, red, green, blue;
    ChannelLanes r, g, b;
    int groups;
};

inline WorkLanes workLanesOf(const RowLanes& lanes)
{
    const auto channel = [&lanes](int c) {
        return ChannelLanes {lanes.sums[c], lanes.squares[c], lanes.highest[c], lanes.lowest[c]};
    };
    return {lanes.grey, lanes.red, lanes.green, lanes.blue, channel(0), channel(1), channel(2), lanes.groups};
}

inline void storeWorkLanes(const WorkLanes& work, RowLanes& lanes)
{
    lanes.grey = work.grey;
    lanes.red = work.red;
    lanes.green = work.green;
    lanes.blue = work.blue;
    const ChannelLanes* channels[3] = {&work.r, &work.g, &work.b};
    for (int c = 0; c < 3; ++c) {
        lanes.sums[c] = channels[c]->sum;
        lanes.squares[c] = channels[c]->square;
        lanes.highest[c] = channels[c]->high;
        lanes.lowest[c] = channels[c]->low;
    }
    lanes.groups = work.groups;
}

template <bool Rates, bool Stats>
__attribute__((target("avx2"), always_inline)) inline void emptyLanes(
    WorkLanes& lanes, long long* shares, _IICS_CHANNELSTATS* stats)
{
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Rates) {
        shares[kShareGrey] += laneSum(lanes.grey);
        shares[kShareRed] += laneSum(lanes.red);
        shares[kShareGreen] += laneSum(lanes.green);
        shares[kShareBlue] += laneSum(lanes.blue);
        lanes.grey = lanes.red = lanes.green = lanes.blue = zero;
    }
    if constexpr (Stats) {
        stats->squares[0] += unsignedLaneSum(lanes.r.square);
        stats->squares[1] += unsignedLaneSum(lanes.g.square);
        stats->squares[2] += unsignedLaneSum(lanes.b.square);
        lanes.r.square = lanes.g.square = lanes.b.square = zero;
    }
    lanes.groups = 0;
}

// Everything the lanes still hold into `shares` and `stats`.
template <bool Rates, bool Stats>
__attribute__((target("avx2"))) void finishLanes(RowLanes& lanes, long long* shares, _IICS_CHANNELSTATS* stats)
{
    WorkLanes work = workLanesOf(lanes);
    emptyLanes<Rates, Stats>(work, shares, stats);
    storeWorkLanes(work, lanes);
    if constexpr (Stats) {
        if (lanes.pixels == 0)
            return;
        for (int c = 0; c < 3; ++c) {
            stats->sum[c] += quadwordSum(lanes.sums[c]);
            alignas(16) std::uint8_t high[16], low[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(high), lanes.highest[c]);
            _mm_store_si128(reinterpret_cast<__m128i*>(low), lanes.lowest[c]);
            int hi = stats->pixels > 0 ? stats->maxValue[c] : 0, lo = stats->pixels > 0 ? stats->minValue[c] : 255;
            for (int k = 0; k < 16; ++k) {
                hi = std::max<int>(hi, high[k]);
                lo = std::min<int>(lo, low[k]);
            }
            stats->maxValue[c] = hi;
            stats->minValue[c] = lo;
        }
        stats->pixels += lanes.pixels;
    }
}

// A channel's 16 bytes into its sum and extremes. Lanes left out count as 0
// for the sum and the largest value, as 255 for the smallest.
template <bool Masked>
__attribute__((target("avx2"), always_inline)) inline void addFigures(__m128i eight, __m128i valid, ChannelLanes& lanes)
{
    const __m128i counted = Masked ? _mm_and_si128(eight, valid) : eight;
    lanes.sum = _mm_add_epi64(lanes.sum, _mm_sad_epu8(counted, _mm_setzero_si128()));
    lanes.high = _mm_max_epu8(lanes.high, counted);
    lanes.low = _mm_min_epu8(lanes.low, Masked ? _mm_or_si128(eight, _mm_andnot_si128(valid, _mm_set1_epi8(-1))) : eight);
}

// Eight 16-bit values (left out ones already 0) into the squares.
__attribute__((target("avx2"), always_inline)) inline void addSquares(__m128i values, ChannelLanes& lanes)
{
    lanes.square = _mm_add_epi32(lanes.square, _mm_madd_epi16(values, values));
}

// One group of 16 pixels at p: cube cells to `cells`, shares and figures
// into `lanes`. With Masked only the lanes set in `valid` count: the last
// group of a row overlaps the one before it.
template <bool Cube, bool Rates, bool Stats, bool Masked>
__attribute__((target("avx2"), always_inline)) inline void groupOf16(
    const std::uint8_t* p, std::uint16_t* cells, __m128i valid, WorkLanes& lanes)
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
    const __m128i zero = _mm_setzero_si128(), seven = _mm_set1_epi16(7), ones = _mm_set1_epi8(-1);
    const __m128i half = _mm_set1_epi16(16), red9 = _mm_set1_epi16(81), green9 = _mm_set1_epi16(9);
    const __m128i bytes[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
    const __m128i r8 = channelOf(bytes, redAt), g8 = channelOf(bytes, greenAt), b8 = channelOf(bytes, blueAt);
    if constexpr (Stats) {
        addFigures<Masked>(r8, valid, lanes.r);
        addFigures<Masked>(g8, valid, lanes.g);
        addFigures<Masked>(b8, valid, lanes.b);
    }
    for (int h = 0; h < 2; ++h) {
        const __m128i r = h == 0 ? _mm_unpacklo_epi8(r8, zero) : _mm_unpackhi_epi8(r8, zero);
        const __m128i g = h == 0 ? _mm_unpacklo_epi8(g8, zero) : _mm_unpackhi_epi8(g8, zero);
        const __m128i b = h == 0 ? _mm_unpacklo_epi8(b8, zero) : _mm_unpackhi_epi8(b8, zero);
        const __m128i valid16 = h == 0 ? _mm_unpacklo_epi8(valid, valid) : _mm_unpackhi_epi8(valid, valid);
        const auto counted = [&](__m128i mask) { return Masked ? _mm_and_si128(mask, valid16) : mask; };
        if constexpr (Stats) {
            addSquares(counted(r), lanes.r);
            addSquares(counted(g), lanes.g);
            addSquares(counted(b), lanes.b);
        }
        if constexpr (Cube) {
            const __m128i cell = _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(_mm_add_epi16(r, half), 5), red9),
                    _mm_mullo_epi16(_mm_srli_epi16(_mm_add_epi16(g, half), 5), green9)),
                _mm_srli_epi16(_mm_add_epi16(b, half), 5));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 8 * h), cell);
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
            lanes.grey = _mm_sub_epi16(lanes.grey, counted(_mm_and_si128(closeRg, closeRb)));
            lanes.red = _mm_sub_epi16(lanes.red, counted(_mm_andnot_si128(_mm_or_si128(anyClose, notRed), ones)));
            lanes.green = _mm_sub_epi16(lanes.green, counted(_mm_andnot_si128(_mm_or_si128(anyClose, gbBelow), notRed)));
            lanes.blue = _mm_sub_epi16(lanes.blue, counted(_mm_andnot_si128(anyClose, _mm_and_si128(notRed, gbBelow))));
        }
    }
}

// Sixteen pixels' cube cells and share classes at a time: the 48 bytes are
// split into R, G and B and classed as the table does (grey when |R - G|
// and |R - B| are within 6, none when another pair is, else the strongest
// channel, R then G first). Stores the cells of pixels [0, n) in `cells`,
// adds the shares (and with Stats the channel figures) to `lanes` and
// answers n, the pixels done: the whole row when it holds a group of 16,
// else none.
template <bool Cube, bool Rates, bool Stats>
__attribute__((target("avx2"))) int cellsAndSharesOfRow(const std::uint8_t* row, int width, std::uint16_t* cells,
    RowLanes& lanes, long long* shares, _IICS_CHANNELSTATS* stats)
{
    if (width < 16)
        return 0;
    WorkLanes work = workLanesOf(lanes);
    const __m128i all = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        groupOf16<Cube, Rates, Stats, false>(row + 3 * std::ptrdiff_t(x), Cube ? cells + x : nullptr, all, work);
        if (++work.groups == kLaneFlush)
            emptyLanes<Rates, Stats>(work, shares, stats);
    }
    if (x < width) {
        // The last pixels through the group that ends the row, counting only
        // the lanes not counted yet.
        const int rest = width - x;
        const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i valid = _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(15 - rest)));
        groupOf16<Cube, Rates, Stats, true>(
            row + 3 * std::ptrdiff_t(width - 16), Cube ? cells + width - 16 : nullptr, valid, work);
        if (++work.groups == kLaneFlush)
            emptyLanes<Rates, Stats>(work, shares, stats);
    }
    storeWorkLanes(work, lanes);
    lanes.pixels += width;
    return width;
}

// The pixel loop without a test per pixel for the cube or the shares. Where
// the processor allows, the cells and shares of whole groups of 16 come from
// the vector routine above; the rest of a row classes each pixel from a
// table, as unpredictable branches cost more here than the counting. With
// Stats the channels are summed instead of counted into the histogram.
template <bool Cube, bool Rates, bool Stats>
void countRgb(const _IICS_PLANEINFO& plane, std::int32_t* histogram, std::int32_t* cube, long long* shares,
    _IICS_CHANNELSTATS* stats)
{
    // Figures need no histogram counts.
    auto counts = Stats ? nullptr : std::make_unique<CountBanks<kIICSHistogramRGB>>();
    // Neighbouring pixels mostly share a cell: four banks keep the
    // increments of a run from waiting on each other.
    auto cubes = std::make_unique<CountBanks<729, 4>>();
    const std::uint8_t* shareClass = shareClassByDifference().of + 255 * ShareClassByDifference::kSide + 255;
    const bool vector = (Cube || Rates || Stats) && vectorRows();
    std::vector<std::uint16_t> cells(vector ? std::size_t(std::max(plane.width, 0)) : 0);
    RowLanes lanes;
    startLanes(lanes);
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* row = pixelAt(plane, 0, y);
        const int grouped = vector
            ? cellsAndSharesOfRow<Cube, Rates, Stats>(row, plane.width, cells.data(), lanes, shares, stats)
            : 0;
        if constexpr (Cube || !Stats)
            for (int x = 0; x < grouped; ++x) {
                const std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
                if constexpr (!Stats) {
                    std::uint32_t* bank = counts->at(x);
                    ++bank[p[0]];
                    ++bank[256 + p[1]];
                    ++bank[512 + p[2]];
                }
                if constexpr (Cube)
                    ++cubes->at(x)[cells[std::size_t(x)]];
            }
        // The rest's figures in locals, since the counts' stores could
        // otherwise alias them.
        long long sum[3] = {}, squares[3] = {};
        int highest[3] = {0, 0, 0}, lowest[3] = {255, 255, 255};
        for (int start = grouped; start < plane.width; start += kShareRun) {
            const int end = std::min(plane.width, start + kShareRun);
            std::uint64_t packed = 0;
            for (int x = start; x < end; ++x) {
                const std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
                const int r = p[0], g = p[1], b = p[2];
                if constexpr (Stats) {
                    const int values[3] = {r, g, b};
                    for (int c = 0; c < 3; ++c) {
                        const int v = values[c];
                        sum[c] += v;
                        squares[c] += v * v;
                        highest[c] = std::max(highest[c], v);
                        lowest[c] = std::min(lowest[c], v);
                    }
                } else {
                    std::uint32_t* bank = counts->at(x);
                    ++bank[r];
                    ++bank[256 + g];
                    ++bank[512 + b];
                }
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
        if constexpr (Stats)
            if (grouped < plane.width) {
                for (int c = 0; c < 3; ++c) {
                    stats->sum[c] += sum[c];
                    stats->squares[c] += squares[c];
                    stats->maxValue[c] = stats->pixels > 0 ? std::max(stats->maxValue[c], highest[c]) : highest[c];
                    stats->minValue[c] = stats->pixels > 0 ? std::min(stats->minValue[c], lowest[c]) : lowest[c];
                }
                stats->pixels += plane.width - grouped;
            }
    }
    if (vector && lanes.pixels > 0)
        finishLanes<Rates, Stats>(lanes, shares, stats);
    if constexpr (!Stats)
        counts->addTo(histogram);
    if constexpr (Cube)
        cubes->addTo(cube);
}

template <bool Stats>
void countRgbAs(const _IICS_PLANEINFO& plane, CPKBoolean cube, CPKBoolean rates, std::int32_t* histogram,
    std::int32_t* cubeCounts, long long* shares, _IICS_CHANNELSTATS* stats)
{
    if (cube == 1 && rates == 1)
        countRgb<true, true, Stats>(plane, histogram, cubeCounts, shares, stats);
    else if (cube == 1)
        countRgb<true, false, Stats>(plane, histogram, cubeCounts, shares, stats);
    else if (rates == 1)
        countRgb<false, true, Stats>(plane, histogram, cubeCounts, shares, stats);
    else
        countRgb<false, false, Stats>(plane, histogram, cubeCounts, shares, stats);
}

} // namespace

bool iicsPasses::vectorRows()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && colourPassVectorsAllowed.load(std::memory_order_relaxed);
}

void iicsPasses::useColourPassVectorsForTest(bool allowed)
{
    colourPassVectorsAllowed.store(allowed, std::memory_order_relaxed);
}

void iicsPasses::startRowFigures(RowLanes& lanes)
{
    startLanes(lanes);
}

int iicsPasses::addRowFigures(const std::uint8_t* row, int width, RowLanes& lanes, _IICS_CHANNELSTATS* stats)
{
    if (!vectorRows())
        return 0;
    return cellsAndSharesOfRow<false, false, true>(row, width, nullptr, lanes, nullptr, stats);
}

void iicsPasses::finishRowFigures(RowLanes& lanes, _IICS_CHANNELSTATS* stats)
{
    // Lanes that took no row hold nothing, and need no vector instructions.
    if (lanes.pixels > 0)
        finishLanes<false, true>(lanes, nullptr, stats);
}

void IICS_sRGB_to_sRGB_HST(_COLORSPASEINFO* info, CPKBoolean cube, CPKBoolean rates)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramRGB);
    const _IICS_PLANEINFO& plane = *info->source;
    long long shares[kShareClasses] = {};
    if (info->channelStats) {
        *info->channelStats = {};
        countRgbAs<true>(plane, cube, rates, histogram, info->cube, shares, info->channelStats);
    } else {
        countRgbAs<false>(plane, cube, rates, histogram, info->cube, shares, nullptr);
    }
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

