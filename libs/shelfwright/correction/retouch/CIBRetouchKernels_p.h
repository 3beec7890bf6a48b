#pragma once

#include "CIBException.h"
#include "CIBImageRAW8_8.h"

#include <cmath>
#include <cstdint>
#include <new>

// Pieces every retouch tool shares: the recovery rule, clamps and the
// application of per-channel tables.
namespace CIBRetouch {

constexpr int kWhite = 65280;
constexpr int kTableEntries = 65536;   // one per 16-bit value, the ones above white included

// Runs work; for a recoverable failure the destination receives the source
// unchanged, other library failures go on, a failed allocation is kind 2 and
// anything else becomes kind 11.
template <class Work>
void recoverByCopy(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, Work&& work)
{
    withRecovery([&] {
        work();
    }, [&] {
        source->CopyTo(destination);
    });
}

// The source's width and height with a pixel buffer, and a destination of the
// same size; kind 3 otherwise.
void checkPair(CIBImageRAW8_8* source, CIBImageRAW8_8* destination);

inline int clampWhite(std::int64_t value)
{
    return value < 0 ? 0 : value > kWhite ? kWhite : static_cast<int>(value);
}

// A double truncated toward zero, held within 0..65280 (NaN gives 0).
inline int truncWhite(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= kWhite)
        return kWhite;
    return static_cast<int>(value);
}

// The stored form of a value on the 8-bit scale: value x 256 truncated,
// 0 below 1 and 65280 above.
inline std::uint16_t storeScaled(double value)
{
    if (!(value >= 1))
        return 0;
    const double scaled = value * 256;
    return static_cast<std::uint16_t>(scaled > kWhite ? kWhite : static_cast<int>(scaled));
}

// Red, green and blue tables in one block, kTableEntries entries each, plus
// padding the vector kernel reads past the last entry. The entries start
// undefined: whoever makes the tables fills every one.
class ChannelTables {
public:
    ChannelTables();
    ~ChannelTables();
    ChannelTables(const ChannelTables&) = delete;
    ChannelTables& operator=(const ChannelTables&) = delete;

    std::uint16_t* channel(int index) { return entries + index * kTableEntries; }
    const std::uint16_t* data() const { return entries; }
    // Entries above white repeat the entry of white.
    void extendAboveWhite();

private:
    std::uint16_t* entries;
};

// Every channel value v of the source becomes its channel's table entry at v
// in the destination. Source and destination may be one image.
void applyTables(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const ChannelTables& tables);

// Whether the vector kernels may run: the processor has AVX2 and no test
// switched them off.
bool vectorKernels();
void useVectorKernelsForTest(bool allowed);

} // namespace CIBRetouch
