// Allocation, the growable array, the stable sort and the sine table.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <malloc.h>

// GCC names AddressSanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define KVD_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature query sits in an inner #if because a preprocessor without __has_feature could not
// parse it, even behind a defined() test on the same line.
#define KVD_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KVD_TEST_ADDRESS_SANITIZER)
// Declared by hand; the sanitizer's runtime supplies the definition.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// A refused huge allocation must come back as null, not end the test.
extern "C" const char* __asan_default_options()
{
    // The runtime asks this hook for its options at start-up. FailedResizeFreesTheOldBlock depends
    // on it, since that test requests an impossible size.
    return "allocator_may_return_null=1";
}
#endif

namespace {

// Bytes now in use on the heap. Under AddressSanitizer the allocator is replaced, so the glibc
// statistics would not see the test's blocks and the runtime is asked instead.
std::size_t allocatedBytes()
{
#if defined(KVD_TEST_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks live in their own mappings, counted apart.
    const struct mallinfo2 info = mallinfo2();
    // uordblks covers blocks inside the heap arenas and hblkhd those mapped separately; an 8 MiB
    // block normally shows up in the second.
    return info.uordblks + info.hblkhd;
#endif
}

TEST(Memory, AllocationsAreZeroFilledAndReleasesClearThePointer)
{
    void* block = nullptr;
    ASSERT_EQ(fdMalloc(&block, 64), 0);
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(bytes[i], 0);
    fdFree(&block);
    EXPECT_EQ(block, nullptr);
    fdFree(&block);
    fdFree(nullptr);
    // A missing output address is reported as -2, the same code as exhausted memory, not as the -3
    // used for invalid arguments elsewhere.
    EXPECT_EQ(fdMalloc(nullptr, 8), -2);
    EXPECT_EQ(fdRealloc(nullptr, 8), -2);
}

// This departs from the C realloc, which keeps the old block when it fails. Here the caller has
// nothing left to free after -2 and must not use any saved copy of the old address.
TEST(Memory, FailedResizeFreesTheOldBlock)
{
    constexpr std::size_t kBlock = 8 << 20;
    void* block = nullptr;
    ASSERT_EQ(fdMalloc(&block, kBlock), 0);
    const std::size_t before = allocatedBytes();
    // Half the address range can never be granted, so the failure does not depend on the machine's
    // memory.
    EXPECT_EQ(fdRealloc(&block, SIZE_MAX / 2), -2);
    EXPECT_EQ(block, nullptr);
    // Half of the block, 4 MiB, is left as slack for unrelated allocations. Adding on the left
    // avoids an unsigned subtraction that could wrap.
    EXPECT_LE(allocatedBytes() + kBlock / 2, before) << "the old block was freed, not leaked";
}

TEST(Memory, ResizeKeepsContents)
{
    void* block = nullptr;
    ASSERT_EQ(fdMalloc(&block, 4), 0);
    static_cast<unsigned char*>(block)[3] = 42;
    ASSERT_EQ(fdRealloc(&block, 4096), 0);
    // Growing may move the block, so the byte is read through the updated pointer. Index 3 is the
    // last byte of the old size.
    EXPECT_EQ(static_cast<unsigned char*>(block)[3], 42);
    fdFree(&block);
}

TEST(Arrays, CreationRefusesEmptyShapes)
{
    FDArray* array = nullptr;
    EXPECT_EQ(FDArray_Create(&array, 0, 4), -3);
    EXPECT_EQ(FDArray_Create(&array, 4, 0), -3);
    EXPECT_EQ(array, nullptr);
}

TEST(Arrays, GrowthAndBounds)
{
    FDArray* array = nullptr;
    ASSERT_EQ(FDArray_Create(&array, 1, sizeof(int)), 0);
    // The second append finds the single slot taken and grows the array; the first one fits.
    for (int v = 10; v < 12; ++v)
        ASSERT_EQ(FDArray_Append(array, &v), 0);
    EXPECT_EQ(array->capacity, 6) << "room for 2 elements grows to 2 x 2 + 2";
    // Five more values bring the count to 7. The seventh no longer fits into 6 slots and causes
    // the second growth, to 16.
    for (int v = 12; v < 17; ++v)
        ASSERT_EQ(FDArray_Append(array, &v), 0);
    EXPECT_EQ(array->capacity, 2 * 7 + 2) << "a full array of 6 grows to 2 x (6 + 1) + 2";
    EXPECT_EQ(FDArray_GetCount(array), 7);
    EXPECT_EQ(*static_cast<int*>(FDArray_GetAt(array, 6)), 16);
    EXPECT_EQ(FDArray_GetAt(array, -1), nullptr);
    EXPECT_EQ(FDArray_GetAt(array, 7), nullptr);
    EXPECT_EQ(*static_cast<int*>(FDArray_GetHead(array)), 10);
    const int more[3] = {1, 2, 3};
    // Three more elements make 10, which fit in 16, so the last of them lies at index 9.
    ASSERT_EQ(FDArray_AppendRange(array, more, 3), 0);
    EXPECT_EQ(*static_cast<int*>(FDArray_GetAt(array, 9)), 3);
    EXPECT_EQ(FDArray_Append(array, nullptr), -2);
    FDArray_Clear(array);
    EXPECT_EQ(FDArray_GetCount(array), 0);
    EXPECT_EQ(FDArray_GetHead(array), nullptr);
    FDArray_Release(&array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(FDArray_GetCount(nullptr), 0);
    FDArray_Release(&array);
}

// The tag is the element's starting position. Equal keys can be told apart only by it, which is
// what makes stability visible.
struct Keyed {
    int key;
    int tag;
};

TEST(Sorting, BubbleSortIsStable)
{
    Keyed items[] = {{3, 0}, {1, 1}, {2, 2}, {1, 3}};
    fdBubbleSort(items, 4, sizeof(Keyed), [](const void* a, const void* b) {
        // Subtraction is enough for these small keys; keys far apart could overflow an int.
        return static_cast<const Keyed*>(a)->key - static_cast<const Keyed*>(b)->key;
    });
    const Keyed expected[] = {{1, 1}, {1, 3}, {2, 2}, {3, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].key, expected[i].key) << i;
        EXPECT_EQ(items[i].tag, expected[i].tag) << i;
    }
}

TEST(Sines, QuarterWaveTableCoversEveryAngle)
{
    struct Row {
        int angle;
        int sine;
        int cosine;
    };
    // Values are scaled so that 4096 stands for 1: sin 30 = 0.5 gives 2048. Angles outside one
    // turn wrap, as 390 = 360 + 30 and -3600 = ten turns back to 0. The diagonals 135, 225 and 315
    // check the signs in the other three quadrants.
    const Row rows[] = {{30, 2048, 3547}, {90, 4096, 0}, {180, 0, -4096}, {-90, -4096, 0}, {390, 2048, 3547},
        {270, -4096, 0}, {-3600, 0, 4096}, {135, 2896, -2896}, {225, -2896, -2896}, {315, -2896, 2896}};
    for (const Row& row : rows) {
        int s = 0;
        int c = 0;
        fdGetSinCosValues(row.angle, &s, &c);
        EXPECT_EQ(s, row.sine) << row.angle;
        EXPECT_EQ(c, row.cosine) << row.angle;
    }
}

} // namespace
