/*
 * Checks the bounds, locking and resizing rules of a Handle of small records. Indexes past the end
 * are refused by the return value, a HandleLock keeps the block locked for its own scope, and in
 * NDEBUG builds a locked block refuses to change size.
 */
#include "Handle.h"

#include <gtest/gtest.h>

namespace {

struct Record {
    int number;
};

TEST(RelocatableBlocks, CheckIndexesInsteadOfReadingOutside)
{
    Handle<Record> block(2);
    Record out{7};
    EXPECT_FALSE(block.get(2, &out));
    EXPECT_EQ(out.number, 7) << "a refused read leaves the output alone";
    EXPECT_FALSE(block.set(5, Record{1}));
    EXPECT_EQ(block.insert(3, Record{1}), kParamErr);
    EXPECT_EQ(block.erase(2), kParamErr);
    // Index 2 equals the size, so this insert appends; index 3 above would have left a gap.
    EXPECT_EQ(block.insert(2, Record{9}), kNoErr);
    ASSERT_TRUE(block.get(2, &out));
    EXPECT_EQ(out.number, 9);
}

TEST(RelocatableBlocks, ScopedLockKeepsSpanValidAndUnlocks)
{
    Handle<Record> block(3);
    {
        HandleLock<Record> lock(block);
        EXPECT_TRUE(block.isLocked());
        lock[1].number = 42;
        EXPECT_EQ(lock.size(), 3u);
    }
    EXPECT_FALSE(block.isLocked());
    EXPECT_EQ(block.values()[1].number, 42);
}

#ifdef NDEBUG
TEST(RelocatableBlocks, RefuseToMoveWhileLocked)
{
    Handle<Record> block(1);
    block.lock();
    EXPECT_EQ(block.append(Record{1}), kMemFullErr);
    EXPECT_EQ(block.resize(10), kMemFullErr);
    EXPECT_EQ(block.size(), 1u);
    block.unlock();
    EXPECT_EQ(block.append(Record{1}), kNoErr);
}
#endif

} // namespace
