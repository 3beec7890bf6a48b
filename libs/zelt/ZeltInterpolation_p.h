#pragma once

#include "ZeltManagerWrapper.h"

#include <cstdint>

// What the tetrahedral workers share between their plain and vector paths.
namespace ZeltInterpolation {

// The locked tables of the three axes for one run.
struct AxisTables {
    const std::uint16_t* weight[3];
    const std::uint16_t* cell[3];
    std::uint32_t maximum[3];
    std::uint64_t stride0;
    std::uint64_t stride1;
    std::uint64_t nodes0; // nodes of axis 0, from its cell table
};

// Whether the vector path may run now (processor, test hook, offsets fit 31 bits).
bool vectorPathUsable(const AxisTables& axes);

// AVX2 tetrahedral runs; the same integers as the plain path.
void tetraVector8to8(const AxisTables&, const std::uint8_t*, std::uint8_t*, const std::uint8_t*, std::uint64_t,
                     std::int16_t, std::int16_t);
void tetraVector8to16(const AxisTables&, const std::uint8_t*, std::uint16_t*, const std::uint16_t*,
                      std::uint64_t, std::int16_t, std::int16_t);
void tetraVector16to8(const AxisTables&, const std::uint16_t*, std::uint8_t*, const std::uint8_t*,
                      std::uint64_t, std::int16_t, std::int16_t);
void tetraVector16to16(const AxisTables&, const std::uint16_t*, std::uint16_t*, const std::uint16_t*,
                       std::uint64_t, std::int16_t, std::int16_t);

} // namespace ZeltInterpolation
