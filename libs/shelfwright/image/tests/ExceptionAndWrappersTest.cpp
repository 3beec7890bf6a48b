// The exception value's result codes and recoverable kinds, and the memory
// and maths wrappers that throw instead of returning failures.

#include "CIBException.h"
#include "IBMath.h"
#include "IBMemory.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using ImagePixels::kindOf;

namespace {

struct KindCase {
    const char* name;
    int kind;
    int result;
    bool recoverable;
};

class ExceptionKind : public ::testing::TestWithParam<KindCase> {};

// In these rows the kinds up to 11 are their own result code, while 14 to 17 are reported as 11.
// Recovery does not follow from the result: kind 16 and kind 17 both give 11, but only 16 is
// recoverable.
TEST_P(ExceptionKind, MapsToResultAndRecovery)
{
    const CIBException exception(static_cast<CIBException::CIBEx_t>(GetParam().kind));
    EXPECT_EQ(exception.getIBResult(), GetParam().result);
    EXPECT_EQ(exception.canRecoveryException(), GetParam().recoverable);
}

INSTANTIATE_TEST_SUITE_P(Image, ExceptionKind,
    ::testing::Values(
        KindCase{"noMemory", 2, 2, false},
        KindCase{"argument", 3, 3, false},
        KindCase{"unusedFour", 4, 4, false},
        KindCase{"noImage", 5, 5, true},
        KindCase{"tooLarge", 9, 9, false},
        KindCase{"unexpected", 11, 11, false},
        KindCase{"nothingToDo", 14, 11, true},
        KindCase{"mathDomain", 15, 11, true},
        KindCase{"incomplete", 16, 11, true},
        KindCase{"colourSpace", 17, 11, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A step run under withRecovery: what leaves it for each thing its work
// throws, and whether its recovery ran in the work's place.
TEST(StepRecovery, OnlyRecoverableKindsRunTheRecoveryAndForeignFailuresGetAKind)
{
    // The work is a plain function pointer, so the lambdas in the rows cannot capture anything.
    struct Row {
        const char* name;
        void (*work)();
        bool completed;
        bool recovered;
        int kindLeaving; // 0 when nothing leaves the step
    } rows[] = {
        {"nothingThrown", [] {}, true, false, 0},
        {"recoverableKind", [] { throw CIBException(CIBException::kIncomplete); }, false, true, 0},
        {"unrecoverableKindGoesOn", [] { throw CIBException(CIBException::kArgument); }, false, false, 3},
        {"failedAllocationIsNoMemory", [] { throw std::bad_alloc(); }, false, false, 2},
        {"foreignExceptionIsUnexpected", [] { throw 42; }, false, false, 11},
    };
    for (const Row& row : rows) {
        bool recovered = false;
        bool completed = false;
        // When an exception leaves withRecovery the assignment never happens and completed keeps
        // its false. False alone therefore does not tell a recovered step from a failed one; the
        // recovered flag and the kind do.
        const int kind = kindOf([&] { completed = withRecovery(row.work, [&] { recovered = true; }); });
        EXPECT_EQ(completed, row.completed) << row.name;
        EXPECT_EQ(recovered, row.recovered) << row.name;
        EXPECT_EQ(kind, row.kindLeaving) << row.name;
    }
}

TEST(ImageMemory, ZeroBytesGiveNoBlockAndNoFailure)
{
    EXPECT_EQ(IBAlloc(0), nullptr);
    // Reallocating a null pointer acts as a first allocation, so no separate IBAlloc is needed.
    void* block = IBReAlloc(nullptr, 16);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 16);
    IBFree(block);
}

TEST(ImageMemory, RefusedCopiesAndFillsLeaveTheDestination)
{
    const unsigned char source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    unsigned char destination[10] = {};
    // The second argument is the room in the destination and the fourth is the number of bytes to
    // copy. Byte 4 staying 0 shows that the copy stops at the count.
    IBmemcpy(destination, 10, source, 4);
    EXPECT_EQ(destination[3], 4);
    EXPECT_EQ(destination[4], 0);
    // A count equal to the room is still accepted.
    IBmemcpy(destination, 10, source, 10);
    EXPECT_EQ(destination[9], 10);

    unsigned char small[4] = {};
    // Ten bytes into four are refused as a whole, not cut short, so even the first byte keeps its
    // old value.
    EXPECT_EQ(kindOf([&] { IBmemcpy(small, 4, source, 10); }), 11);
    EXPECT_EQ(small[0], 0);
    // A null destination is refused even when there are zero bytes to move, here and in the fill
    // below.
    EXPECT_EQ(kindOf([&] { IBmemcpy(nullptr, 0, source, 0); }), 11);
    EXPECT_EQ(kindOf([&] { IBmemset(nullptr, 0, 0); }), 11);
    EXPECT_EQ(kindOf([&] { IBmemmove(small, 4, source, 5); }), 11);
}

TEST(ImageMemory, InjectedFailureIsKindTwoAndKeepsTheOldBlock)
{
    void* block = IBAlloc(8);
    IBFailAllocationForTest(0);
    // The throw skips the assignment, so block still points at the old eight bytes. IBReAlloc must
    // not have released them, because they are freed at the end of the test.
    EXPECT_EQ(kindOf([&] { block = IBReAlloc(block, 64); }), 2);
    EXPECT_NE(block, nullptr);
    // With 1, one allocation succeeds and the next one fails, so second is a real block and the
    // IBAlloc after it throws.
    IBFailAllocationForTest(1);
    void* second = IBAlloc(4);
    EXPECT_EQ(kindOf([] { IBAlloc(4); }), 2);
    IBFailAllocationForTest(-1);
    IBFree(second);
    IBFree(block);
}

struct DomainCase {
    const char* name;
    double (*function)(double);
    double argument;
    bool refused;
};

class ImageMathsDomain : public ::testing::TestWithParam<DomainCase> {};

TEST_P(ImageMathsDomain, RefusesOnlyArgumentsOutsideTheDomain)
{
    // Only the kind counts here and the function's value is dropped: 15 for a refused argument, 0
    // when nothing is thrown.
    EXPECT_EQ(kindOf([this] { GetParam().function(GetParam().argument); }), GetParam().refused ? 15 : 0);
}

// The square root has no tolerance for small negatives, so -1e-300 is refused, while -0.0 compares
// equal to zero and passes. The exponential is refused for its result: e to the 1000 is far beyond
// the largest double.
INSTANTIATE_TEST_SUITE_P(Image, ImageMathsDomain,
    ::testing::Values(
        DomainCase{"logOfZero", IBlog, 0.0, true},
        DomainCase{"logOfMinusOne", IBlog, -1.0, true},
        DomainCase{"logOfOne", IBlog, 1.0, false},
        DomainCase{"sqrtOfTinyNegative", IBsqrt, -1e-300, true},
        DomainCase{"sqrtOfMinusZero", IBsqrt, -0.0, false},
        DomainCase{"expOverflow", IBexp, 1000.0, true},
        DomainCase{"expOfOne", IBexp, 1.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageMaths, PowReportsDomainErrorsAndSqrtKeepsMinusZero)
{
    // A negative base with a fractional exponent has no real result.
    EXPECT_EQ(kindOf([] { IBpow(-8.0, 0.5); }), 15);
    EXPECT_DOUBLE_EQ(IBpow(2.0, 10.0), 1024.0);
    // The sign bit is tested because -0.0 == 0.0 is true and an ordinary comparison would miss a
    // lost sign.
    EXPECT_TRUE(std::signbit(IBsqrt(-0.0)));
    // A NaN argument is passed through as NaN and is not treated as a domain error.
    EXPECT_TRUE(std::isnan(IBsqrt(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
