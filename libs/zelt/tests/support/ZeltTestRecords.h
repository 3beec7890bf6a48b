#pragma once

#include "ZeltManagerWrapper.h"

#include <cstdint>

// Marks an Exif record as Adobe RGB: the colour-space, white-point,
// primaries and gamma fields the library checks, each exactly as it wants them.
inline void zeltTestMarkAdobe(ZeltInfo& info)
{
    info.validBits |= kZeltValidColorSpace | kZeltValidWhitePoint | kZeltValidPrimaries | kZeltValidGamma;
    info.colorSpace = 65535;
    info.whitePoint[0] = {313, 1000};
    info.whitePoint[1] = {329, 1000};
    const std::uint64_t primaries[6] {64, 33, 21, 71, 15, 6};
    for (int i = 0; i < 6; ++i)
        info.primaries[i] = {primaries[i], 100};
    info.gamma = {22, 10};
}
