// Memory handles: the handle record's life, plain blocks, strings and byte
// order, and the allocation-failure hook every other test relies on.

#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Exercises the handle, block, string and byte-order functions on real allocations and, through
// the test hooks, on refused ones. The memory tests share a fixture that notes the number of live
// blocks before the body and compares it afterwards, so each test must dispose of what it
// allocates. Records that must stay untouched are compared byte for byte against a copy or an
// empty record. The byte-order cases run as a separate parameterized suite without that fixture.
bool sameBytes(const tagPTRHDL& a, const tagPTRHDL& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class ZeltMemory : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The failure countdown outlives a test, so it is switched off here even when the body
        // stopped at a failed assertion.
        ZeltTest::failAllocation(-1);
        EXPECT_EQ(ZeltTest::liveBlocks(), start);
    }
    // Initialised while the fixture is built, before the test body can allocate anything.
    long start = ZeltTest::liveBlocks();
};

TEST_F(ZeltMemory, HandleGoesFromEmptyThroughLockedBackToEmpty)
{
    tagPTRHDL record;
    // Filled with junk so that the null pointer checked below can come only from MyNewPH writing
    // it.
    std::memset(&record, 0x5A, sizeof record);
    ASSERT_EQ(MyNewPH(64, &record), 0);
    EXPECT_EQ(record.kind, 2);
    EXPECT_EQ(record.ptr, nullptr);
    EXPECT_EQ(MyNullPHCheck(&record), 0);
    auto* bytes = static_cast<unsigned char*>(MyLockPH(&record));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(MyLockPH(&record), bytes) << "locking twice is harmless";
    MyUnLockPH(&record);
    EXPECT_EQ(record.ptr, bytes) << "the pointer stays in the record";
    MyDisposePH(&record);
    EXPECT_EQ(MyNullPHCheck(&record), 1);
}

TEST_F(ZeltMemory, RecordsWithoutAnOwnedBlockAreLeftAlone)
{
    tagPTRHDL empty{};
    EXPECT_EQ(MyLockPH(&empty), nullptr);
    EXPECT_TRUE(sameBytes(empty, tagPTRHDL{}));

    int borrowed = 0;
    tagPTRHDL foreign{};
    foreign.handle = &borrowed; // kind 0: not ours to dispose
    const tagPTRHDL before = foreign;
    MyDisposePH(&foreign);
    EXPECT_TRUE(sameBytes(foreign, before));
}

TEST_F(ZeltMemory, RefusedAllocationsAnswerMinusOneWithAClearedRecord)
{
    tagPTRHDL record;
    // Junk again: the record must be cleared by the refused call, not merely left as it was.
    std::memset(&record, 0x77, sizeof record);
    EXPECT_EQ(MyNewPH(-1, &record), -1);
    EXPECT_EQ(MyNullPHCheck(&record), 1);

    // The argument is how many allocations still succeed: 0 refuses the next one, 1 lets one
    // through and refuses the one after. MyNewPH uses one allocation, so below the first record
    // succeeds and the second fails with nothing to dispose.
    ZeltTest::failAllocation(0);
    EXPECT_EQ(MyNewPH(16, &record), -1);
    EXPECT_EQ(MyNullPHCheck(&record), 1);
    ZeltTest::failAllocation(1);
    EXPECT_EQ(MyNewPH(16, &record), 0) << "the first allocation still succeeds";
    tagPTRHDL second{};
    EXPECT_EQ(MyNewPH(16, &second), -1);
    MyDisposePH(&record);
}

TEST_F(ZeltMemory, PlainBlocksRefuseNegativeAndOverflowingCounts)
{
    EXPECT_EQ(MyNewPtr(-1), nullptr);
    // The count is in units of 8 bytes. This one is 2^60, and 2^60 * 8 = 2^63 is one more than a
    // signed 64-bit size can hold, so the multiplication must be checked before allocating.
    EXPECT_EQ(MyNewPtr(std::numeric_limits<std::int64_t>::max() / 8 + 1), nullptr);
    auto* block = static_cast<std::uint64_t*>(MyNewPtr(4));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block[i], 0u);
    MyDisposePtr(block);
    MyDisposePtr(nullptr);
}

TEST_F(ZeltMemory, MasterBlockCarriesItsOwnRecord)
{
    auto* block = static_cast<unsigned char*>(MyNewMasterWorkPtr(100));
    ASSERT_NE(block, nullptr);
    // The block starts with a record whose handle is the block's own address; it is copied out
    // because the block is plain bytes here.
    tagPTRHDL inside;
    std::memcpy(&inside, block, sizeof inside);
    EXPECT_EQ(inside.handle, block);
    EXPECT_EQ(inside.kind, 2);
    MyDisposeMasterWorkPtr(block);
    ZeltTest::failAllocation(0);
    EXPECT_EQ(MyNewMasterWorkPtr(100), nullptr);
}

TEST_F(ZeltMemory, ResourceRecordLosesItsBlockAndSize)
{
    KWRESINFO info{};
    info.size = 40;
    ASSERT_EQ(MyNewPH(40, &info.resource), 0);
    MyUnlockFreeResource2(&info);
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(MyNullPHCheck(&info.resource), 1);
}

TEST_F(ZeltMemory, StringsAndCopies)
{
    char text[16] = "ab";
    MyStrCat(text, "cd");
    EXPECT_STREQ(text, "abcd");
    MyMemCopy2(text, "xyz");
    EXPECT_STREQ(text, "xyz");
    char bytes[4] = {1, 2, 3, 4};
    const char source[4] = {9, 9, 9, 9};
    // Negative and zero lengths must copy nothing, so the first byte is still 1 before the real
    // copy of two.
    Mymemcpy(bytes, source, -2);
    Mymemcpy(bytes, source, 0);
    EXPECT_EQ(bytes[0], 1);
    Mymemcpy(bytes, source, 2);
    EXPECT_EQ(bytes[1], 9);
    EXPECT_EQ(bytes[2], 3);
}

// All six expected bytes are compared whatever the length, so bytes past the length or outside a
// whole group are checked as untouched too.
struct SwapCase {
    const char* name;
    std::int64_t length;
    std::int16_t type;
    std::uint8_t expected[6];
};

class ZeltSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(ZeltSwap, ReordersWholeGroupsOnly)
{
    std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    SwapBinaryData(data, GetParam().length, GetParam().type);
    EXPECT_EQ(std::memcmp(data, GetParam().expected, 6), 0);
}

// Type 8 reverses groups of four: of six bytes, 1 2 3 4 becomes 4 3 2 1, and 5 6 are too few for a
// group. Type 2 swaps pairs: of five bytes, two pairs are swapped and the 5 has no partner.
INSTANTIATE_TEST_SUITE_P(Types, ZeltSwap,
    ::testing::Values(SwapCase {"FourByteGroupsOfSix", 6, 8, {4, 3, 2, 1, 5, 6}},
        SwapCase {"PairsOfFive", 5, 2, {2, 1, 4, 3, 5, 6}},
        SwapCase {"TypeFourDoesNothing", 6, 4, {1, 2, 3, 4, 5, 6}},
        SwapCase {"NegativeLength", -4, 8, {1, 2, 3, 4, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
