#pragma once

#include "IICSColorSpaceChange.h"

#include <cstddef>
#include <cstdint>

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
// Adds the figures of a row's pixels to `stats` where the vector rows run
// and the row holds 16 pixels; answers the pixels done, the row or none.
int addRowFigures(const std::uint8_t* row, int width, _IICS_CHANNELSTATS* stats);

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
