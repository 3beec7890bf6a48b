#pragma once

#include "ZeltManagerWrapper.h"

#include <cstdint>

// What the noise filters share between their plain and vector paths.
namespace ZeltNoise {

// Whether the AVX2 paths may run now (processor and test hook).
bool vectorPathUsable();

// The high-ISO filter on the interior pixels [first, end) of an interior
// line, sixteen at a time with AVX2; the same bytes as the plain path.
// Returns the first pixel it left to the plain path.
std::uint32_t highIsoInteriorVector(const HISO_WORK& work, std::uint8_t* output, std::uint16_t step,
                                    std::uint32_t first, std::uint32_t end);

// The raster buffer's YCrCb conversions of 3-byte pixels, sixteen at a time
// with AVX2; the same bytes as the plain ones. `redFirst` tells R, G, B from
// B, G, R. Each returns how many of the `count` pixels it converted, a
// multiple of sixteen; the plain path takes the rest.
std::uint16_t toYccPlanesVector(const std::uint8_t* line, std::uint8_t* raster, std::uint16_t width,
                                std::uint16_t start, std::uint16_t count, bool redFirst);
std::uint16_t fromYccPixelsVector(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t start,
                                  std::uint16_t count, bool redFirst);
// Three planes of `count` bytes into 3-byte pixels, sixteen at a time;
// returns how many pixels it wrote, a multiple of sixteen.
std::uint16_t joinPlanesVector(const std::uint8_t* first, const std::uint8_t* second, const std::uint8_t* third,
                               std::uint8_t* pixels, std::uint16_t count);

} // namespace ZeltNoise
