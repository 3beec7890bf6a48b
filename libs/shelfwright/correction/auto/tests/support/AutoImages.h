#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"

#include <cstdint>
#include <functional>
#include <memory>

// Working images for the tests: made at a size, filled by a function of
// (x, y, channel), read back pixel by pixel.
std::unique_ptr<CIBImageRAW8_8> autoImage(int width, int height,
    const std::function<std::uint16_t(int, int, int)>& value);
std::uint16_t* autoPixel(CIBImageRAW8_8& image, int x, int y);
bool autoSamePixels(CIBImageRAW8_8& a, CIBImageRAW8_8& b);
void autoFillGrey(CIBImageY8& image, int width, int height, const std::function<std::uint8_t(int, int)>& value);
// Deterministic pseudo-random levels for noise and random sizes.
std::uint32_t autoRandom(std::uint32_t& state);
