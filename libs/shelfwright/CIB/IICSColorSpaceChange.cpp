/*
 * Counts the pixels of a YCbCr plane into histograms, per-level chroma sums and colour-direction
 * shares, and hands sRGB planes to their own pass. The dispatcher picks a pass by input and output
 * colour type. The YCbCr pass either classes each pixel's chroma as it goes or only counts (Cb,
 * Cr) pairs, which must then be worked out in a second step. The correction histogram comes from a
 * pass of its own or is assembled from what the YCbCr pass gathered. All chroma classing reads one
 * table, built on first use from the square root and hue routines.
 */
#include "IICSColorSpaceChange.h"
#include "IICSColorSpaceChange_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace iicsPasses;

namespace {

constexpr double kIicsPi = 3.14159265358979323846;

// Whole degrees of the arctangent at ratios that grow coarser as the curve flattens. The run
// lengths add up to the 134 entries, and the hue routine's scale and base arrays must match these
// runs. Entry 96 opens the third run at ratio 2: atan is 63.4 degrees, stored as 63.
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

// Numbers the eighths of the plane from the +y axis toward +x and on around: (3, 5) is 0, (5, 3)
// is 1, (5, -3) is 2 and (-3, 5) is 7. The origin falls into 0. Each test relies on the signs
// ruled out by those before it.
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

// Unlike the octants, these eight sectors are centred on the axes and diagonals: even numbers lie
// around an axis, odd ones between. The borders are the slopes 1:2 and 2:1, and a point on a
// border goes to the axis sector. So (10, 30) is 0, (20, 20) is 1 and (30, 10) is 2.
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
                // The largest input is 128 * 128 * 2 = 32768, whose root rounds to 181, so the
                // result fits a byte.
                const int s = IICS_ZELTSQRT(cb * cb + cr * cr, 0);
                saturation[at] = static_cast<std::uint8_t>(s);
                // Pairs of saturation below 21 get no hue. The limit also keeps out the origin,
                // for which the hue routine answers -100.
                const int h = s >= 21 ? IICS_ZELTGet_Hue(cb, cr) : -1;
                hueEntry[at] = static_cast<std::uint16_t>(h >= 0 ? 1604 + h : kIICSHistogramZELT);
                // Bytes (158, 168) mean cb 30 and cr 40: octant 0 and sector 1 give 0x10, the
                // saturation is 50, and hue 36 gives entry 1640.
                packed[at] = std::uint32_t(sectors[at]) | std::uint32_t(saturation[at]) << 8
                    | std::uint32_t(hueEntry[at]) << 16;
            }
    }
};

// Built once, by the first caller. The tables take half a megabyte, so they live in static
// storage, not on the stack.
const ChromaTables& chromaTables()
{
    static const ChromaTables tables;
    return tables;
}

} // namespace

// Bound by a call during dynamic initialisation, so static initialisers in other source files must
// not count on it being ready.
const std::int8_t (&IICS_cATAN)[134] = atanTable().values;

void IICS_ColorSpaceChange(_COLORSPASEINFO* info)
{
    if (!info)
        return;
    // The cube is counted only for output type 0, while the rates are asked for in both rate
    // passes. A pair of colour types not listed here leaves the info untouched.
    if (info->inputColorType == 1 && info->outputColorType == 1)
        IICS_sRGB_to_sRGB_HST(info, info->outputType == 0 ? 1 : 0, 1);
    else if (info->inputColorType == 2 && info->outputColorType == 2)
        IICS_sYCbCr_to_sYCbCr_HST(info, 1);
    else if (info->inputColorType == 2 && info->outputColorType == 8)
        IICS_sYCbCr_to_sYCbCrZELT_HST(info);
}

namespace {

// The YCbCr pass's bank: its histogram, then the pixels per (octant, sector)
// pair, then the correction side's saturation and hue entries moved up by
// kYccChromaShift, whose last entry takes what is not counted.
constexpr int kYccPairs = 128;
// Comes to 128, so saturation entry 1280 moves to 1408, just behind the pairs. The uncounted hue
// entry 2476 moves to 2604, which is kYccEntries, the spare last entry of a bank.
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
        // Rows wider than kSumRun are cut into pieces, so the check below can empty the shared
        // sums before each piece and no piece alone exceeds the limit.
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
                // Even and odd pixels add to separate arrays, as with the banks, so neighbours of
                // equal luma do not wait on the same entry.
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
    // Entries 768..1279 are untouched by the pixel loop, so writing them in bank 0 alone makes
    // total() return exactly this value. Two pixels with Cb bytes 118 and 148 sum to 266; less 2 *
    // 128 that leaves 10, the sum of -10 and 20.
    for (int level = 0; level < 256; ++level) {
        const std::uint32_t offset = 128u * counts.total(level);
        counts.bank[0][768 + level] = cbSums[level] - offset;
        counts.bank[0][1024 + level] = crSums[level] - offset;
    }
}

// The YCbCr pass with (Cb, Cr) pairs counted in `pairs`: per pixel the
// luma's count and its Cb and Cr sums go to one 64-bit word, Cb + 128 in
// bits 0..20, Cr + 128 in 21..41 and the count from bit 42; none can carry
// within kPackedRun pixels, after which they move to 32-bit counts. With
// `stats` the channels' figures are taken instead of the Cb and Cr
// histograms, by the vector rows where they can.
struct PackedLevels {
    // A run of 8192 pixels sums to at most 8192 * 255 = 2,088,960, just below the 2^21 = 2,097,152
    // a field can hold. A longer run needs wider fields.
    static constexpr int kPackedRun = 8192;
    static constexpr std::uint64_t kField = (std::uint64_t(1) << 21) - 1, kOne = std::uint64_t(1) << 42;
    std::uint64_t packed[2][256] = {};
    std::uint32_t levels[256] = {}, cbSums[256] = {}, crSums[256] = {};
    void move()
    {
        for (int level = 0; level < 256; ++level) {
            // The two arrays together hold no more than one run, so adding them before the fields
            // are split cannot carry either.
            const std::uint64_t sum = packed[0][level] + packed[1][level];
            cbSums[level] += static_cast<std::uint32_t>(sum & kField);
            crSums[level] += static_cast<std::uint32_t>(sum >> 21 & kField);
            levels[level] += static_cast<std::uint32_t>(sum >> 42);
            packed[0][level] = packed[1][level] = 0;
        }
    }
};

template <bool Histograms, bool Figures>
void countYccRun(const std::uint8_t* row, int start, int end, PackedLevels& sums, CountBanks<512>* counts,
    std::uint32_t* pairs, _IICS_CHANNELSTATS* stats)
{
    long long sum[3] = {}, squares[3] = {};
    int highest[3] = {0, 0, 0}, lowest[3] = {255, 255, 255};
    for (int x = start; x < end; ++x) {
        const std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
        const unsigned luma = p[0], cb = p[1], cr = p[2];
        sums.packed[x & 1][luma] += PackedLevels::kOne | std::uint64_t(cr) << 21 | cb;
        if constexpr (Histograms) {
            std::uint32_t* bank = counts->at(x);
            ++bank[cb];
            ++bank[256 + cr];
        }
        if constexpr (Figures)
            for (int c = 0; c < 3; ++c) {
                const int v = p[c];
                sum[c] += v;
                squares[c] += v * v;
                highest[c] = std::max(highest[c], v);
                lowest[c] = std::min(lowest[c], v);
            }
        // Levels 0 and 255 take no saturation or hue: their pairs are
        // counted apart, chosen without a branch.
        const unsigned apart = luma - 1 < 254u ? 0u : 65536u;
        // For luma 0 the unsigned luma - 1 wraps to a huge number and fails the test just as 255
        // does. Luma 0 with bytes 128 and 130 counts at 65536 + 32768 + 130 = 98434.
        ++pairs[apart | cb << 8 | cr];
    }
    if constexpr (Figures)
        if (end > start) {
            for (int c = 0; c < 3; ++c) {
                stats->sum[c] += sum[c];
                stats->squares[c] += squares[c];
                // Cleared figures hold 0 as their smallest value, which would win every
                // comparison, so the first pixels replace the extremes instead. The pixel count
                // must therefore be raised only after this loop.
                stats->maxValue[c] = stats->pixels > 0 ? std::max(stats->maxValue[c], highest[c]) : highest[c];
                stats->minValue[c] = stats->pixels > 0 ? std::min(stats->minValue[c], lowest[c]) : lowest[c];
            }
            stats->pixels += end - start;
        }
}

// Makes one pass that fills the luma histogram, the per-level chroma sums and the pair counts. The
// channel figures come from the vector rows or the plain loop, never both for one row.
void countYccPairs(
    const _IICS_PLANEINFO& plane, std::int32_t* histogram, std::uint32_t* pairs, _IICS_CHANNELSTATS* stats)
{
    auto sums = std::make_unique<PackedLevels>();
    // With figures there are no Cb and Cr histograms to count.
    auto counts = stats ? nullptr : std::make_unique<CountBanks<512>>();
    RowLanes lanes;
    startRowFigures(lanes);
    int added = 0;
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* row = pixelAt(plane, 0, y);
        // The vector routine takes a whole row or nothing, for instance when the row has fewer
        // than 16 pixels; then the plain loop must gather the figures.
        const bool rowFigures = stats && addRowFigures(row, plane.width, lanes, stats) == plane.width;
        for (int start = 0; start < plane.width; start += PackedLevels::kPackedRun) {
            const int end = std::min(plane.width, start + PackedLevels::kPackedRun);
            // The count runs on across rows, so many narrow rows share one run and the fields are
            // emptied only when the next piece would not fit.
            if (added + (end - start) > PackedLevels::kPackedRun) {
                sums->move();
                added = 0;
            }
            added += end - start;
            if (!stats)
                countYccRun<true, false>(row, start, end, *sums, counts.get(), pairs, nullptr);
            else if (rowFigures)
                countYccRun<false, false>(row, start, end, *sums, counts.get(), pairs, nullptr);
            else
                countYccRun<false, true>(row, start, end, *sums, counts.get(), pairs, stats);
        }
    }
    // Until this call the sums, extremes and pixel count of the vector rows exist only in the
    // lanes.
    if (stats)
        finishRowFigures(lanes, stats);
    // The last run is still packed; without this move its pixels would be missing from the levels
    // read below.
    sums->move();
    for (int level = 0; level < 256; ++level) {
        histogram[level] = static_cast<std::int32_t>(sums->levels[level]);
        // With figures there is no bank to read, and entries 256..767 stay as the caller cleared
        // them.
        if (counts) {
            histogram[256 + level] = static_cast<std::int32_t>(counts->total(level));
            histogram[512 + level] = static_cast<std::int32_t>(counts->total(256 + level));
        }
        const std::uint32_t offset = 128u * sums->levels[level];
        histogram[768 + level] = static_cast<std::int32_t>(sums->cbSums[level] - offset);
        histogram[1024 + level] = static_cast<std::int32_t>(sums->crSums[level] - offset);
    }
}

} // namespace

// Does the chroma classing once per distinct pair instead of once per pixel. Both outputs are
// added to, so the caller must clear them before the first picture.
void IICS_sYCbCr_CountPairs(std::uint32_t* pairs, long long* pairCounts, std::uint32_t* chromaCounts)
{
    const ChromaTables& tables = chromaTables();
    std::uint32_t* apart = pairs + 65536;
    // Most pairs never occur in a picture: runs of 16 empty ones are passed
    // over.
    for (int start = 0; start < 65536; start += 16) {
        std::uint32_t any = 0;
        for (int k = 0; k < 16; ++k)
            any |= pairs[start + k] | apart[start + k];
        if (any == 0)
            continue;
        for (int at = start; at < start + 16; ++at) {
            const std::uint32_t counted = pairs[at], other = apart[at];
            if ((counted | other) == 0)
                continue;
            // Octant and sector cover pixels of every luma, so both halves count here, while
            // saturation and hue below take the first half only.
            pairCounts[tables.sectors[at]] += (long long)counted + other;
            chromaCounts[1280 + tables.saturation[at]] += counted;
            // Entry 2476 marks a pair without a hue and lies past the histogram's end, so it must
            // not be used as an index here.
            if (tables.hueEntry[at] < kIICSHistogramZELT)
                chromaCounts[tables.hueEntry[at]] += counted;
            pairs[at] = apart[at] = 0;
        }
    }
}

void IICS_sYCbCr_to_sYCbCr_HST(_COLORSPASEINFO* info, CPKBoolean rates)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramYCC);
    const _IICS_PLANEINFO& plane = *info->source;
    // This path returns before the rates: octantRate, sectorRate, pairCounts and chromaCounts stay
    // unset until the pairs are worked out separately, whatever `rates` says.
    if (info->chromaPairs) {
        if (info->channelStats)
            *info->channelStats = {};
        countYccPairs(plane, histogram, info->chromaPairs, info->channelStats);
        return;
    }
    auto counts = std::make_unique<CountBanks<kYccEntries>>();
    if (rates == 1 && info->chromaCounts)
        countYcc<true, true>(plane, *counts);
    else if (rates == 1)
        countYcc<true, false>(plane, *counts);
    else if (info->chromaCounts)
        countYcc<false, true>(plane, *counts);
    else
        countYcc<false, false>(plane, *counts);
    // Only the first 1280 entries belong to the caller's histogram; those behind them are the pair
    // and chroma counts read next.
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
    // One count per pair yields both shares: k = 33 is 0x21, so its pixels go to octant 1 and
    // sector 2.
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
        // The rates are percentages of all the plane's pixels, 25 of 200 giving 12.5; an empty
        // plane gives 0 instead of dividing by zero.
        info->octantRate[k] = pixels > 0 ? octants[k] * 100.0 / pixels : 0.0;
        info->sectorRate[k] = pixels > 0 ? sectors[k] * 100.0 / pixels : 0.0;
    }
}

void IICS_sYCbCrZELT_FromYcc(const std::int32_t* ycc, const std::uint32_t* chromaCounts, std::int32_t* zelt)
{
    std::memset(zelt, 0, sizeof(std::int32_t) * kIICSHistogramZELT);
    for (int v = 0; v < 256; ++v) {
        zelt[v] = ycc[v];
        // The correction pass counts Cr at 512 + cr. With v = cr + 128 that is 384 + v, so byte
        // 128, a Cr of 0, lands on entry 512. Cb follows the same rule 512 entries higher.
        zelt[256 + 128 + v] = ycc[512 + v];   // Cr, centred in 512 entries
        zelt[768 + 128 + v] = ycc[256 + v];   // Cb
    }
    for (int i = 1280; i < 1964; ++i)
        zelt[i] = static_cast<std::int32_t>(chromaCounts[i]);
    // The per-level sums leave out levels 0 and 255, as the pass does.
    for (int level = 1; level < 255; ++level) {
        // The order of the sums is swapped between the two layouts: here Cr comes first, at 1964,
        // and Cb second, at 2220. The entries of levels 0 and 255 keep the zero from the clearing
        // above.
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
            // Black and white levels count in the three channel histograms above, but add no
            // saturation, hue or chroma sum.
            if (luma == 0 || luma == 255)
                continue;
            const int chroma = p[1] << 8 | p[2];
            ++bank[1280 + tables.saturation[chroma]];
            // A pair without a hue points at entry 2476, the bank's spare one, which addTo leaves
            // out.
            ++bank[tables.hueEntry[chroma]];
            // Negative values are added modulo 2^32; the cast back to a signed entry at the end
            // restores the true sum while it fits 32 bits.
            bank[1964 + luma] += static_cast<std::uint32_t>(cr);
            bank[2220 + luma] += static_cast<std::uint32_t>(cb);
        }
    }
    counts->addTo(histogram);
}

// Finds the root by the longhand method, one decimal digit per pair of digits of n, and always
// works out six digits. For n = 200 they are 1, 4, 1, 4, 2, 1, that is 14.1421: mode 0 gives 14,
// mode 1 gives 14482.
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
    // Skips empty leading pairs. From here k + 1 is the number of digits before the root's decimal
    // point: for 200 the pairs are 2 and 00, so k is 1.
    int k = 3;
    while (k > 0 && pairs[k] == 0)
        --k;
    long long remainder = pairs[k];
    int next = k - 1;
    long long v = 0;
    int digits[6];
    for (int& digit : digits) {
        int d = 9;
        // v is twice the root found so far, so the largest d with (10 * v + d) * d within the
        // remainder is the next digit. For 200 the second step has v = 2 and remainder 100: 24 * 4
        // = 96 fits, 25 * 5 = 125 does not.
        while (d > 0 && (10 * v + d) * d > remainder)
            --d;
        digit = d;
        remainder -= (10 * v + d) * d;
        v = 10 * v + 2 * d;
        // Past the last pair zeros are brought down, which yields the digits after the point.
        remainder = remainder * 100 + (next >= 0 ? pairs[next] : 0);
        --next;
    }
    if (mode == 0) {
        long long whole = 0;
        for (int i = 0; i <= k; ++i)
            whole = whole * 10 + digits[i];
        // Digit k + 1 is the first one after the point and decides the rounding.
        return int(whole + (digits[k + 1] >= 5 ? 1 : 0));
    }
    long long f = 0;
    for (int digit : digits)
        f = f * 10 + digit;
    static constexpr long long kTens[6] = {1, 10, 100, 1000, 10000, 100000};
    const long long scaled = f * 1024;
    // f holds 5 - k digits after the point, and dividing by that power of ten removes them. For
    // 200, 141421 * 1024 / 10000 is 14481, and the next digit, 5, rounds it up to 14482.
    const long long result = scaled / kTens[5 - k];
    return int(result + ((scaled / kTens[4 - k]) % 10 >= 5 ? 1 : 0));
}

int IICS_ZELTGet_Hue(int cb, int cr)
{
    // The axes are answered first, so both values are nonzero below and the division by b is
    // defined.
    if (cr == 0)
        return cb == 0 ? -100 : cb > 0 ? 90 : 270;
    if (cb == 0)
        return cr > 0 ? 0 : 180;
    const int a = std::abs(cb), b = std::abs(cr);
    const int q = a / b;
    int e;
    // The table ends below ratio 9, so steeper angles come from these limits on the whole ratio.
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
        // The whole ratio q picks the run and the remainder the step in it. For cb 50 and cr 20, q
        // is 2 and the index 16 * 10 / 20 + 96 = 104, ratio 2.5, which gives 68 degrees. The
        // largest index reached is 133.
        const int index = q == 0 ? 64 * a / b : kScale[q] * (a - q * b) / b + kBase[q];
        e = IICS_cATAN[index];
    }
    // Unfolds the first-quadrant angle by the signs: 68 becomes 292 for negative cb, 112 for
    // negative cr and 248 for both. An angle of 0 stays 0 rather than 360, since 1604 + 360 would
    // count in the first entry of the Cr sums.
    if (cr > 0)
        return cb > 0 ? e : (e == 0 ? 0 : 360 - e);
    return cb > 0 ? 180 - e : 180 + e;
}
