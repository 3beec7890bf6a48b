// Category codes: four levels packed in decimal, -1 for none.

#include "MFPIndexManager.h"

#include <gtest/gtest.h>

#include <array>

// Two tables of codes are checked against MFPIndexManager's static functions. A row of the first
// is split into its levels and, unless it is -1, joined again; a row of the second is cut to its
// ancestor at each depth and asked for its own depth. The plain test between them joins levels
// directly, with -1 or 0 among them.
struct CodeCase {
    const char* name;
    std::int32_t code;
    std::array<std::int32_t, 4> levels;
};

class IndexCodeLevels : public ::testing::TestWithParam<CodeCase> {};

TEST_P(IndexCodeLevels, SplitAndJoinAgain)
{
    const CodeCase& c = GetParam();
    for (std::int32_t depth = 0; depth < 4; ++depth)
        EXPECT_EQ(MFPIndexManager::nodeIDAtDepth(c.code, depth), c.levels[std::size_t(depth)]) << depth;
    if (c.code != -1) {
        EXPECT_EQ(MFPIndexManager::categoryIDFromNodes(c.levels[0], c.levels[1], c.levels[2], c.levels[3]), c.code);
    }
    // Outside depths 0 to 3 the answer is -1, since 0 already means an empty level.
    EXPECT_EQ(MFPIndexManager::nodeIDAtDepth(c.code, 4), -1);
    EXPECT_EQ(MFPIndexManager::nodeIDAtDepth(c.code, -1), -1);
}

// Each level takes two decimal digits, so 99 is its largest value: 3020104 is 3 * 1000000 + 2 *
// 10000 + 1 * 100 + 4.
INSTANTIATE_TEST_SUITE_P(Search, IndexCodeLevels,
    ::testing::Values(CodeCase { "fourLevels", 3020104, { 3, 2, 1, 4 } },
        CodeCase { "topLevelOnly", 5000000, { 5, 0, 0, 0 } }, CodeCase { "deepest", 99999999, { 99, 99, 99, 99 } },
        CodeCase { "noCategory", -1, { -1, 0, 0, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexCodeJoin, AnyMissingLevelGivesNoCategory)
{
    EXPECT_EQ(MFPIndexManager::categoryIDFromNodes(1, -1, 0, 0), -1);
    EXPECT_EQ(MFPIndexManager::categoryIDFromNodes(1, 2, 3, -1), -1);
    // Unlike -1, a 0 is accepted at any level, even above a filled one.
    EXPECT_EQ(MFPIndexManager::categoryIDFromNodes(0, 0, 0, 7), 7);
}

struct AncestorCase {
    const char* name;
    std::int32_t code;
    std::array<std::int32_t, 4> ancestors;  // at depths 0 to 3
    std::int32_t depth;
};

class IndexCodeAncestors : public ::testing::TestWithParam<AncestorCase> {};

TEST_P(IndexCodeAncestors, CutToEachDepthAndOwnDepth)
{
    const AncestorCase& c = GetParam();
    for (std::int32_t depth = 0; depth < 4; ++depth)
        EXPECT_EQ(MFPIndexManager::categoryIDAtDepth(c.code, depth), c.ancestors[std::size_t(depth)]) << depth;
    // Here a depth out of range gives 0, not the -1 of nodeIDAtDepth.
    EXPECT_EQ(MFPIndexManager::categoryIDAtDepth(c.code, 4), 0);
    EXPECT_EQ(MFPIndexManager::categoryIDAtDepth(c.code, -1), 0);
    EXPECT_EQ(MFPIndexManager::depthOfCategoryID(c.code), c.depth);
}

// An ancestor is 0 where its own level is empty: 3020004 gives 0 at depth 2 but its whole code at
// depth 3. Depth 0 is shared by -1 and top-level codes, so it cannot tell them apart.
INSTANTIATE_TEST_SUITE_P(Search, IndexCodeAncestors,
    ::testing::Values(AncestorCase { "topLevel", 1000000, { 1000000, 0, 0, 0 }, 0 },
        AncestorCase { "secondLevel", 1090000, { 1000000, 1090000, 0, 0 }, 1 },
        AncestorCase { "thirdLevel", 2030100, { 2000000, 2030000, 2030100, 0 }, 2 },
        AncestorCase { "fourthLevel", 3020104, { 3000000, 3020000, 3020100, 3020104 }, 3 },
        // The depth ends at the first empty level.
        AncestorCase { "gapBelow", 3020004, { 3000000, 3020000, 0, 3020004 }, 1 },
        AncestorCase { "noCategory", -1, { -1, 0, 0, 0 }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });
