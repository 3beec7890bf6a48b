#pragma once

#include "IICSColorSpaceChange.h"

#include <cstddef>
#include <cstdint>

#include <immintrin.h>

// What the colour passes share between their source files.
namespace iicsPasses {

inline const std::uint8_t* pixelAt(const _IICS_PLANEINFO& plane, int x, int y)
{
    return plane.pixels + std::ptrdiff_t(y) * plane.rowBytes + 3 * std::ptrdiff_t(x);
}

// Whether the vector rows may run: the processor has AVX2 and no test
// switched them off.
bool vectorRows();
void useColourPassVectorsForTest(bool allowed);
// What the vector rows gather over the rows of a pass: share counts in
// 16-bit lanes, channel sums in 64-bit lanes, squares in 32-bit lanes,
// extremes as bytes; groups since the lanes were last emptied.
struct RowLanes {
    __m128i grey, red, green, blue;
    __m128i sums[3], squares[3], highest[3], lowest[3];
    int groups;
    long long pixels;
};

// The figures of a pass's rows by the vector rows: started, rows added
// (each answers the pixels done: the row where the vector rows run and it
// holds 16 pixels, else none) and finished into `stats`.
void startRowFigures(RowLanes& lanes);
int addRowFigures(const std::uint8_t* row, int width, RowLanes& lanes, _IICS_CHANNELSTATS* stats);
void finishRowFigures(RowLanes& lanes, _IICS_CHANNELSTATS* stats);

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

} // namespace iicsPasses
