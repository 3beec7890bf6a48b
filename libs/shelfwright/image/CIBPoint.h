#pragma once

#include <cstdint>

// A point of a picture; the engine marks an unset point as (-1, -1).
struct CIBPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const CIBPoint&, const CIBPoint&) = default;
};

// A circle of a picture; the dust positions of the corrections.
struct CIBCircle {
    CIBPoint center;
    std::int32_t radius = 0;

    friend bool operator==(const CIBCircle&, const CIBCircle&) = default;
};
