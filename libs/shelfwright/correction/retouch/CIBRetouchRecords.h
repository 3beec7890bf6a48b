#pragma once

#include "CIBArray.h"

#include <cstdint>
#include <utility>

// The records the face sharpness and the RGB fine tune keep between building
// their tables and applying them; the engine's parameter block holds them.

// A face-sharpness weight map placed on the picture, with the blur radius and
// amount to apply it with.
struct UsmTable {
    CIBArray<unsigned char, 256> map;   // width x height weights, 0 untouched .. 255 full
    std::int32_t width = 0;
    std::int32_t height = 0;
    double amount = 0;
    std::int32_t xOffset = 0;           // picture column of the map's first column
    std::int32_t yOffset = 0;
    bool valid = false;                 // false after a builder's recoverable failure
    std::int32_t radius = 0;            // blur radius 1..90

    // Exchanges map and fields with another table.
    void Swap(UsmTable& other) noexcept
    {
        map.Swap(other.map);
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(amount, other.amount);
        std::swap(xOffset, other.xOffset);
        std::swap(yOffset, other.yOffset);
        std::swap(valid, other.valid);
        std::swap(radius, other.radius);
    }

    // Frees the map and zeroes every field.
    void Reset()
    {
        map.RemoveAll();
        width = height = xOffset = yOffset = radius = 0;
        amount = 0;
        valid = false;
    }
};

// How strongly the level enlarges the blur radius of one quadrangle.
enum CIBUSMTARGET : std::int32_t {
    kUsmTargetGentle = 0,   // 1 + 14 (level - 1) / 9: what the engine uses
    kUsmTargetLevel = 1,    // the level itself
};

// The 23 settings of an RGB fine tune, in this order.
struct RGBTuneParam {
    std::int32_t brightness[4];     // red, green, blue, all: -127..127
    std::int32_t contrast[4];       // -127..127
    std::int32_t white[4];          // 0..255
    std::int32_t mid[4];            // 0..255, black < mid < white
    std::int32_t black[4];          // 0..255
    std::int32_t balance[3];        // red, green, blue: -127..127
};
static_assert(sizeof(RGBTuneParam) == 23 * sizeof(std::int32_t));
