#pragma once

#include "CIBException.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"

#include <cmath>
#include <cstdint>

namespace CIBAuto {

inline std::uint16_t* row16(CIBImageRAW8_8* image, int y)
{
    return reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(image->GetImagePtr())
        + static_cast<std::ptrdiff_t>(y) * image->GetStride());
}

inline std::uint8_t* row8(CIBImageY8* image, int y)
{
    return static_cast<std::uint8_t*>(image->GetImagePtr()) + static_cast<std::ptrdiff_t>(y) * image->GetStride();
}

// A double truncated toward zero and held within 0..65280; NaN gives 0.
inline std::uint16_t clampLevel(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 65280.0)
        return 65280;
    return static_cast<std::uint16_t>(value);
}

inline double nearest(double x)
{
    return std::trunc(x < 0 ? x - 0.5 : x + 0.5);
}

// Same-size images with pixels; kind 3 otherwise.
void requireImages(CIBImageRAW8_8* src, CIBImageRAW8_8* dst);

// dst := src unless they share their pixels.
void copyThrough(CIBImageRAW8_8* src, CIBImageRAW8_8* dst);

// Runs a correction: a recoverable kind leaves dst a copy of src, other
// kinds go on, anything foreign becomes kind 11.
template <class Body>
void guarded(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, Body&& body)
{
    withRecovery([&] {
        body();
    }, [&] {
        copyThrough(src, dst);
    });
}

// True when the vector kernels may run (processor has AVX2, not turned off).
bool vectorKernels();
// True when the 512-bit kernels may run as well (AVX-512 F, VL, BW and DQ).
bool wideKernels();

} // namespace CIBAuto
