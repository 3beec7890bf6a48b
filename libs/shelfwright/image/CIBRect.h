#pragma once

#include <cstdint>

// A rectangle of a picture: (left, top) and (right, bottom) are its two
// corners; where a rectangle selects pixels, right and bottom are exclusive.
struct CIBRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
