#pragma once

#include "CIBImage.h"

#include <cstdint>

// The instances of the image template; each image class derives from one.
// Arguments: element, channels, integer bits, fraction bits, channel order,
// row direction, row alignment, filler first.
using CIBLayoutDIB8 = CIBImage<std::uint8_t, 3, 8, 0, 1, -1, 4, 0>;    // bottom-up BGR, rows padded to 4
using CIBLayoutRGBA8 = CIBImage<std::uint8_t, 4, 8, 0, 0, 1, 1, 0>;
using CIBLayoutRGB16 = CIBImage<std::uint16_t, 3, 8, 8, 0, 1, 1, 0>;   // the working image's layout
using CIBLayoutRGB8 = CIBImage<std::uint8_t, 3, 8, 0, 0, 1, 1, 0>;
using CIBLayoutBGRA8 = CIBImage<std::uint8_t, 4, 8, 0, 1, 1, 1, 0>;
using CIBLayoutBGR8 = CIBImage<std::uint8_t, 3, 8, 0, 1, 1, 1, 0>;
using CIBLayoutXRGB8 = CIBImage<std::uint8_t, 4, 8, 0, 0, 1, 1, 1>;
using CIBLayoutGrey8 = CIBImage<std::uint8_t, 1, 8, 0, 2, 1, 1, 0>;
using CIBLayoutSum32 = CIBImage<std::uint32_t, 1, 32, 0, 2, 1, 1, 0>;
using CIBLayoutRGB16S = CIBImage<std::int16_t, 3, 10, 6, 0, 1, 1, 0>;   // signed 10.6

extern template class CIBImage<std::uint8_t, 3, 8, 0, 1, -1, 4, 0>;
extern template class CIBImage<std::uint8_t, 4, 8, 0, 0, 1, 1, 0>;
extern template class CIBImage<std::uint16_t, 3, 8, 8, 0, 1, 1, 0>;
extern template class CIBImage<std::uint8_t, 3, 8, 0, 0, 1, 1, 0>;
extern template class CIBImage<std::uint8_t, 4, 8, 0, 1, 1, 1, 0>;
extern template class CIBImage<std::uint8_t, 3, 8, 0, 1, 1, 1, 0>;
extern template class CIBImage<std::uint8_t, 4, 8, 0, 0, 1, 1, 1>;
extern template class CIBImage<std::uint8_t, 1, 8, 0, 2, 1, 1, 0>;
extern template class CIBImage<std::uint32_t, 1, 32, 0, 2, 1, 1, 0>;
extern template class CIBImage<std::int16_t, 3, 10, 6, 0, 1, 1, 0>;
