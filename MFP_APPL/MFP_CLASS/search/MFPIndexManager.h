#pragma once

// The category manager. So far only its index-code arithmetic: a category
// code packs four levels, two decimal digits each below the first
// (first x 1,000,000 + second x 10,000 + third x 100 + fourth); -1 is "no
// category".

#include <cstdint>

class MFPIndexManager {
public:
    // The level number of `code` at `depth` 0..3; for the code -1, -1 at
    // depth 0 and 0 below; any other depth gives -1.
    static std::int32_t nodeIDAtDepth(std::int32_t code, std::int32_t depth);
    // -1 when any level is -1.
    static std::int32_t categoryIDFromNodes(std::int32_t first, std::int32_t second, std::int32_t third,
        std::int32_t fourth);
};
