#pragma once

// A cell of a thumbnail table: row and column, (-1, -1) for none.

#include <cstdint>

struct CellPosition {
    std::int32_t row = -1;
    std::int32_t col = -1;

    bool operator==(const CellPosition&) const = default;
};

inline constexpr CellPosition kNoCellPosition { -1, -1 };
