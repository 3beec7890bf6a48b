/*
 * Exercises allocateLargeBlock with sizes on both sides of 2 MiB. One parameterised test fills
 * each block, checks the alignment where its row asks for it and frees the block; a separate test
 * passes a size near the top of size_t and expects null.
 */
#include "LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct LargeBlockCase {
    const char* name;
    std::size_t bytes;
    bool hugePageAligned;
};

class LargeBlock : public ::testing::TestWithParam<LargeBlockCase> {};

// Every byte asked for is usable (a sanitizer build sees any shortfall) and
// std::free takes the block back, whichever way it was made.
TEST_P(LargeBlock, HoldsEveryByteAndIsFreedWithFree)
{
    const LargeBlockCase& c = GetParam();
    auto* block = static_cast<unsigned char*>(allocateLargeBlock(c.bytes));
    ASSERT_NE(block, nullptr);
    // With zero bytes, c.bytes - 1 would wrap round to the largest size_t and index far outside
    // the block.
    if (c.bytes > 0) {
        std::memset(block, 0x5A, c.bytes);
        EXPECT_EQ(block[c.bytes - 1], 0x5A);
    }
    if (c.hugePageAligned) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::uintptr_t(2) << 20), 0u);
    }
    std::free(block);
}

INSTANTIATE_TEST_SUITE_P(Carbon, LargeBlock,
    ::testing::Values(LargeBlockCase { "empty", 0, false }, LargeBlockCase { "small", 100, false },
        LargeBlockCase { "justUnderTwoMiB", (std::size_t(2) << 20) - 1, false },
        LargeBlockCase { "twoMiB", std::size_t(2) << 20, true },
        LargeBlockCase { "photoOfOddSize", std::size_t(4000) * 3 * 3001 + 7, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LargeBlockLimits, ASizeNoRoundingCanHoldIsRefused)
{
    // Rounding this size up to a multiple of 2 MiB would wrap round to 0.
    EXPECT_EQ(allocateLargeBlock(std::size_t(-1) - 16), nullptr);
}

} // namespace
