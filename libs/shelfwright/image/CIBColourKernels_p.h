#pragma once

#include <cstdint>

// Row kernels of the YCbCr and grey conversions: packed three-byte pixels,
// the 20-bit integer formulas written out so the compiler can vectorise
// them. They are built for several instruction sets and the processor's best
// is chosen at load time; every variant computes the same integers.
namespace CIBColourKernels {

// Three-byte source pixels red first, or blue first.
void rgbToYcc(const std::uint8_t* in, std::uint8_t* out, int count);
void bgrToYcc(const std::uint8_t* in, std::uint8_t* out, int count);
void rgbToGrey(const std::uint8_t* in, std::uint8_t* out, int count);
void bgrToGrey(const std::uint8_t* in, std::uint8_t* out, int count);
// YCbCr (Cb, Cr offset by 128) to red-first pixels, limited to 0..255.
void yccToRgb(const std::uint8_t* in, std::uint8_t* out, int count);

} // namespace CIBColourKernels
