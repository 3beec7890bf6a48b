/*
 * Tests the point queue built on CIBBuffer: order of the points, growth in blocks of 2048, reuse
 * of popped slots and behaviour when an allocation fails. Each test owns its queue, but the
 * allocation failure switch is process-wide, so the test that arms it must also switch it off.
 */
#include "CIBBuffer.h"
#include "CIBPoint.h"
#include "IBMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(BufferQueue, HandsPointsOutInOrderAcrossGrowthAndCompaction)
{
    CIBBuffer<CIBPoint, 2048> queue;
    CIBPoint point;
    EXPECT_FALSE(queue.PopFirst(point));
    int next = 0;
    int expected = 0;
    // Interleave so the read index passes 2046 and the storage grows twice.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3000; ++i, ++next)
            queue.Push({next, -next});
        for (int i = 0; i < 2500; ++i, ++expected) {
            ASSERT_TRUE(queue.PopFirst(point));
            ASSERT_EQ(point.x, expected);
            ASSERT_EQ(point.y, -expected);
        }
        EXPECT_LE(queue.GetReadIndex(), 2046);
    }
    while (queue.PopFirst(point))
        EXPECT_EQ(point.x, expected++);
    EXPECT_EQ(expected, next);
    EXPECT_EQ(queue.GetReadIndex(), 0);
}

TEST(BufferQueue, GrowsByBlocksOnlyWhenFull)
{
    CIBBuffer<CIBPoint, 2048> queue;
    for (int i = 0; i < 2048; ++i)
        queue.Push({i, i});
    EXPECT_EQ(queue.GetCapacity(), 2048);
    queue.Push({0, 0});
    EXPECT_EQ(queue.GetCapacity(), 4096);
    CIBPoint point;
    for (int i = 0; i < 1000; ++i)
        queue.PopFirst(point);
    // The free front is reused before the storage grows again.
    for (int i = 0; i < 3000; ++i)
        queue.Push({i, i});
    // 2049 points less 1000 popped plus 3000 pushed make 4049, which fits 4096 only if the popped
    // slots are used again; 5049 points were pushed in all.
    EXPECT_EQ(queue.GetCapacity(), 4096);
    EXPECT_EQ(queue.GetCount(), 4049);
}

TEST(BufferQueue, FailedGrowthIsKind2AndKeepsTheQueue)
{
    CIBBuffer<CIBPoint, 2048> queue;
    for (int i = 0; i < 2048; ++i)
        queue.Push({i, 2 * i});
    // Armed only now, once the queue is full, so the next push has to grow and hits the failure.
    IBFailAllocationForTest(0);
    int kind = 0;
    try {
        queue.Push({9999, 9999});
    } catch (const CIBException& exception) {
        kind = exception.getKind();
    }
    // Disarms the hook even if the push made no allocation, so that later tests are unaffected.
    IBFailAllocationForTest(-1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(queue.GetCount(), 2048);
    CIBPoint point;
    for (int i = 0; i < 2048; ++i) {
        ASSERT_TRUE(queue.PopFirst(point));
        ASSERT_EQ(point.y, 2 * i);
    }
    EXPECT_FALSE(queue.PopFirst(point));
}

} // namespace
