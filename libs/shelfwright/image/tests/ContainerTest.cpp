// The engine's growable arrays: growth, insertion, removal and copies, and
// the index checks that keep every access inside the storage.

#include "CIBArray.h"
#include "CIBClassArray.h"
#include "CIBPoint.h"
#include "CIBRect.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using ImagePixels::kindOf;

namespace {

TEST(ValueArray, InsertInsideShiftsAndPastEndLeavesGap)
{
    CIBArray<int, 256> array;
    array.InsertAt(0, 1);
    array.InsertAt(1, 3);
    // Index 1 already holds 3, so this insert moves 3 up to index 2 instead of overwriting it. The
    // insert before it only appended, because the count was 1.
    array.InsertAt(1, 2);
    ASSERT_EQ(array.GetSize(), 3);
    EXPECT_EQ(array.GetCapacity(), 256);
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[1], 2);
    EXPECT_EQ(array[2], 3);

    // An index past the count makes the count index + 1, here 301, and the capacity 300 + 256 =
    // 556. The gap from 3 to 299 is not checked, so this test promises nothing about its values.
    array.InsertAt(300, 9);   // past the capacity: storage index + 256
    EXPECT_EQ(array.GetSize(), 301);
    EXPECT_EQ(array.GetCapacity(), 556);
    EXPECT_EQ(array[300], 9);

    // Trimming drops the 255 spare slots and must carry the existing values over.
    EXPECT_TRUE(array.FreeExtra());
    EXPECT_EQ(array.GetCapacity(), 301);
    EXPECT_EQ(array[2], 3);
}

TEST(ValueArray, CreateGivesCountAndCapacityAndRemoveAllEmpties)
{
    CIBArray<unsigned short, 256> array;
    // Create sizes the storage exactly, without the spare room that InsertAt adds when it grows.
    array.Create(5);
    EXPECT_EQ(array.GetSize(), 5);
    EXPECT_EQ(array.GetCapacity(), 5);
    // A count of zero gives the storage back, so the data pointer becomes null rather than staying
    // at the old block.
    array.Create(0);
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    array.InsertAt(0, 7);
    array.RemoveAll();
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
}

TEST(ValueArray, FailedGrowthKeepsTheArray)
{
    CIBArray<int, 256> array;
    array.InsertAt(0, 4);
    // An argument of 0 makes the next allocation fail and -1 turns the failure off again. The
    // first insert left a capacity of 256, so index 256 is the lowest one that needs new storage
    // and reaches the failing allocation.
    IBFailAllocationForTest(0);
    EXPECT_EQ(kindOf([&] { array.InsertAt(256, 5); }), 2);
    IBFailAllocationForTest(-1);
    EXPECT_EQ(array.GetSize(), 1);
    EXPECT_EQ(array[0], 4);
}

struct BadAccess {
    const char* name;
    std::function<void(CIBArray<int, 256>&)> act;
    int kind;
};

class ValueArrayRefuses : public ::testing::TestWithParam<BadAccess> {};

TEST_P(ValueArrayRefuses, WithoutTouchingStorage)
{
    CIBArray<int, 256> array;
    array.InsertAt(0, 1);
    // The action runs on an array with one element in 256 slots. The checks after it show that a
    // refused call changed neither the count nor the stored value.
    EXPECT_EQ(kindOf([&] { GetParam().act(array); }), GetParam().kind);
    EXPECT_EQ(array.GetSize(), 1);
    EXPECT_EQ(array[0], 1);
}

// Index 256 is the first one outside the 256 slots. INT_MAX / 2 is a valid int, but 1,073,741,823
// four-byte elements need over 4,000,000,000 bytes, so that insert is refused for its size with
// kind 9 and not as a bad index with kind 3.
INSTANTIATE_TEST_SUITE_P(Image, ValueArrayRefuses,
    ::testing::Values(
        BadAccess{"negativeInsert", [](auto& a) { a.InsertAt(-1, 0); }, 3},
        BadAccess{"readPastStorage", [](auto& a) { (void)a[256]; }, 3},
        BadAccess{"readNegative", [](auto& a) { (void)a.GetAt(-1); }, 3},
        BadAccess{"insertBeyondAddressableBytes", [](auto& a) { a.InsertAt(INT_MAX / 2, 0); }, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// Each constructor adds one to alive and the destructor takes one away, so alive returns to 0 only
// when no element has leaked or been destroyed twice. A value of -1 marks a default-built element.
struct Tracked {
    static inline int alive = 0;
    int value = -1;
    Tracked() { ++alive; }
    // Must be written out: an implicit copy constructor would not count the copy, and its
    // destruction would then push alive below zero.
    Tracked(const Tracked& other) : value(other.value) { ++alive; }
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
};

TEST(ClassArray, ElementsAreCopiesAndEmptySlotsFillOnRead)
{
    {
        CIBClassArray<Tracked, 256> array;
        array.Create(2);
        // Create reserves slots without building elements. Reading slot 1 below builds just that
        // one, and slot 0 stays empty.
        EXPECT_EQ(Tracked::alive, 0);
        EXPECT_EQ(array[1].value, -1);   // filled with a default element
        EXPECT_TRUE(array.HasElement(1));
        EXPECT_FALSE(array.HasElement(0));

        Tracked five(5);
        // Slots move up whether filled or empty: the result is 5, an empty slot and the default
        // element, now at index 2. Changing five afterwards must not reach the array's own copy.
        array.InsertAt(0, five);
        five.value = 6;
        EXPECT_EQ(array.GetSize(), 3);
        EXPECT_EQ(array.GetAt(0).value, 5);
        EXPECT_EQ(array[2].value, -1);

        array.SetAt(2, Tracked(8));
        // Removing index 0 moves the 8 from index 2 down to 1 and leaves the empty slot at 0.
        array.RemoveAt(0);
        EXPECT_EQ(array.GetSize(), 2);
        EXPECT_EQ(array[1].value, 8);

        CIBClassArray<Tracked, 256> copy;
        copy.CopyFrom(array);
        EXPECT_EQ(copy.GetSize(), 2);
        EXPECT_EQ(copy[1].value, 8);
        array.FreeExtra();
        EXPECT_EQ(array.GetCapacity(), 2);
    }
    // Checked after the inner block so that both arrays and the local element have already been
    // destroyed.
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(ClassArray, CopyFromArrayWithoutStorageEmpties)
{
    CIBClassArray<CIBRect, 256> empty;
    CIBClassArray<CIBRect, 256> target;
    // The target needs an element first, or the test could not tell emptying from doing nothing.
    target.InsertAt(0, CIBRect{1, 2, 3, 4});
    target.CopyFrom(empty);
    EXPECT_EQ(target.GetSize(), 0);
    EXPECT_EQ(target.GetCapacity(), 0);
}

struct BadSlot {
    const char* name;
    std::function<void(CIBClassArray<CIBPoint, 256>&)> act;
};

class ClassArrayRefuses : public ::testing::TestWithParam<BadSlot> {};

TEST_P(ClassArrayRefuses, AccessOutsideSlotStorage)
{
    CIBClassArray<CIBPoint, 256> array;
    // Create makes the count and capacity both 3, so index 3 is the first one outside the slots
    // for reading, setting and removing alike.
    array.Create(3);
    array.SetAt(0, CIBPoint{4, 5});
    EXPECT_EQ(kindOf([&] { GetParam().act(array); }), 3);
    EXPECT_EQ(array.GetSize(), 3);
    EXPECT_EQ(array.GetCapacity(), 3);
    EXPECT_EQ(array[0], (CIBPoint{4, 5}));
}

INSTANTIATE_TEST_SUITE_P(Image, ClassArrayRefuses,
    ::testing::Values(
        BadSlot{"elementAtCapacity", [](auto& a) { (void)a.ElementAt(3); }},
        BadSlot{"indexOperatorFarOut", [](auto& a) { (void)a[1000]; }},
        BadSlot{"setAtPastStorage", [](auto& a) { a.SetAt(3, CIBPoint{}); }},
        BadSlot{"setAtNegative", [](auto& a) { a.SetAt(-1, CIBPoint{}); }},
        BadSlot{"removeAtCount", [](auto& a) { a.RemoveAt(3); }},
        BadSlot{"insertNegative", [](auto& a) { a.InsertAt(-2, CIBPoint{}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassArray, FailedElementAllocationLeavesArrayAsItWas)
{
    CIBClassArray<CIBPoint, 256> array;
    array.InsertAt(0, CIBPoint{1, 1});
    IBFailAllocationForTest(0);
    EXPECT_EQ(kindOf([&] { array.InsertAt(1, CIBPoint{2, 2}); }), 2);
    IBFailAllocationForTest(-1);
    // A failed insert may leave neither a raised count nor a half-made slot 1 behind.
    EXPECT_EQ(array.GetSize(), 1);
    EXPECT_FALSE(array.HasElement(1));
}

} // namespace
