// Grouping of accepted windows into faces.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how overlapping windows become faces, from the pair test up to the finished groups. Most
// tests go through this helper, which copies the candidates into a fresh array, has it grouped in
// place and reads back what is left, so callers see plain vectors and never release anything. The
// pair test and the partition are also called directly, because the grouping rests on them: the
// first decides which windows belong together, the second turns those answers into numbered
// classes.
std::vector<FDFaceCandidate> group(const std::vector<FDFaceCandidate>& candidates)
{
    FDArray* array = nullptr;
    EXPECT_EQ(FDArray_Create(&array, 4, sizeof(FDFaceCandidate)), 0);
    for (const FDFaceCandidate& c : candidates)
        FDArray_Append(array, &c);
    EXPECT_EQ(fdGroupFace(array), 0);
    std::vector<FDFaceCandidate> out;
    for (int i = 0; i < FDArray_GetCount(array); ++i)
        out.push_back(*static_cast<FDFaceCandidate*>(FDArray_GetAt(array, i)));
    FDArray_Release(&array);
    return out;
}

TEST(Grouping, SameFaceTest)
{
    struct Row {
        const char* name;
        FDFaceCandidate a;
        FDFaceCandidate b;
        int same;
    };
    // Several rows sit on both sides of a limit. Against a width of 40, 27 still matches and 26
    // does not; a shift of 11 is accepted and 12 refused; 350 and 10 degrees count as 20 apart,
    // not 340.
    const Row rows[] = {
        {"halfProfileAndProfile", {10, 10, 40, 40, 2, 0, 0}, {10, 10, 40, 40, 8, 0, 0}, 1},
        {"mirroredViews", {10, 10, 40, 40, 4, 0, 0}, {10, 10, 40, 40, 16, 0, 0}, 1},
        {"frontalAndHalfProfile", {10, 10, 40, 40, 1, 0, 0}, {10, 10, 40, 40, 2, 0, 0}, 0},
        {"anglesAcrossZero", {10, 10, 40, 40, 1, 350, 0}, {10, 10, 40, 40, 1, 10, 0}, 1},
        {"angles31Apart", {10, 10, 40, 40, 1, 0, 0}, {10, 10, 40, 40, 1, 31, 0}, 0},
        {"widths40And26", {10, 10, 40, 40, 1, 0, 0}, {10, 10, 26, 26, 1, 0, 0}, 0},
        {"widths40And27", {10, 10, 40, 40, 1, 0, 0}, {10, 10, 27, 27, 1, 0, 0}, 1},
        {"shiftWithinReach", {10, 10, 40, 40, 1, 0, 0}, {21, 10, 40, 40, 1, 0, 0}, 1},
        {"shiftBeyondReach", {10, 10, 40, 40, 1, 0, 0}, {22, 10, 40, 40, 1, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ifdIsSameFace(&row.a, &row.b), row.same) << row.name;
        // The answer may not depend on which window comes first.
        EXPECT_EQ(ifdIsSameFace(&row.b, &row.a), row.same) << row.name;
    }
}

// Class numbers follow the array, not the coordinates: the windows at x 100 and 101 are class 0
// because one of them is element 0, those at 0 and 1 are class 1, and the one at 300 is alone in
// class 2.
TEST(Grouping, PartitionNumbersClassesInOrderOfFirstElement)
{
    const FDFaceCandidate items[] = {{100, 0, 40, 40, 1, 0, 0}, {0, 0, 40, 40, 1, 0, 0}, {101, 1, 40, 40, 1, 0, 0},
        {1, 0, 40, 40, 1, 0, 0}, {300, 0, 40, 40, 1, 0, 0}};
    FDArray* array = nullptr;
    ASSERT_EQ(FDArray_Create(&array, 5, sizeof(FDFaceCandidate)), 0);
    for (const FDFaceCandidate& c : items)
        FDArray_Append(array, &c);
    int labels[5] = {};
    int classes = 0;
    ASSERT_EQ(EXCLUSIVE_USE_KVDAPP::FDArray_Partition(array, labels, &classes, ifdIsSameFace), 0);
    EXPECT_EQ(classes, 3);
    const int expected[] = {0, 1, 0, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(labels[i], expected[i]) << i;
    FDArray_Release(&array);
}

// No elements is a success, not an error: the helper also expects the return value 0 here.
TEST(Grouping, EmptyArrayStaysEmpty)
{
    EXPECT_TRUE(group({}).empty());
}

TEST(Grouping, MeanAngleCrossesZero)
{
    // The angle 10 counts as 370, so the sum is 350 + 355 + 370 = 1075. A plain mean of the three
    // numbers would give 238, far from all of them. The score is the highest of the class, not a
    // mean.
    const auto out = group({{10, 10, 40, 40, 1, 350, 5}, {11, 10, 40, 40, 1, 355, 9}, {12, 11, 40, 40, 1, 10, 7}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].angle, 358) << "(3 + 2 x 1075) / 6";
    EXPECT_EQ(out[0].x, 11);
    EXPECT_EQ(out[0].score, 9);
}

// Kept as designed: the first member casts no vote, so in a class of two the
// second member's code wins even against a higher-scoring first member.
TEST(Grouping, FirstMemberCastsNoVote)
{
    const auto out = group({{10, 10, 40, 40, 2, 0, 90}, {10, 10, 40, 40, 8, 0, 10}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].code, 8);
    EXPECT_EQ(out[0].score, 90);
}

TEST(Grouping, LoneWindowsSurviveOnlyAloneAndNearlyUpright)
{
    struct Row {
        const char* name;
        int angle;
        bool kept;
    };
    for (const Row& row : {Row{"tilted36", 36, true}, Row{"tilted324", 324, true}, Row{"turned90", 90, false},
             Row{"tilted315", 315, false}}) {
        const auto out = group({{10, 10, 40, 40, 1, row.angle, 50}, {200, 10, 40, 40, 1, 0, 20}});
        // The second window has angle 0, so the angle shows which of the two is left.
        const bool kept = out.size() == 1 && out[0].angle == row.angle;
        EXPECT_EQ(kept, row.kept) << row.name;
        EXPECT_LE(out.size(), 1u) << row.name << ": only the best lone window may stay";
    }
    // Even the score 99 does not save the lone window. The pair's x is the mean of 10 and 11,
    // rounded up to 11.
    const auto crowd = group({{10, 10, 40, 40, 1, 0, 50}, {11, 10, 40, 40, 1, 0, 50}, {200, 10, 40, 40, 1, 0, 99}});
    ASSERT_EQ(crowd.size(), 1u) << "a group of two removes every lone window";
    EXPECT_EQ(crowd[0].x, 11);
}

std::vector<FDFaceCandidate> members(int count, int code, int score, int x)
{
    return std::vector<FDFaceCandidate>(std::size_t(count), FDFaceCandidate{x, 10, 40, 40, code, 0, score});
}

// Three frontal windows count as 2 x 3 = 6, which beats 5 profile windows but not 6. With 6, the
// scores decide: 10 against 50 leaves the profile group, 60 against 50 the frontal one.
TEST(Grouping, FrontalGroupSuppressesOverlappingProfileGroup)
{
    struct Row {
        const char* name;
        int profileMembers;
        int frontalScore;
        int profileScore;
        int survivor;
    };
    // Pass 0 removes the profile group when 2 x 3 frontal members outnumber it
    // or the frontal score is higher; otherwise pass 1 lets the larger group win.
    const Row rows[] = {
        {"moreThanHalfTheMembers", 5, 10, 50, 1},
        {"tooFewMembersLowerScore", 6, 10, 50, 8},
        {"tooFewMembersHigherScore", 6, 60, 50, 1},
    };
    for (const Row& row : rows) {
        auto candidates = members(3, 1, row.frontalScore, 100);
        for (const FDFaceCandidate& c : members(row.profileMembers, 8, row.profileScore, 104))
            candidates.push_back(c);
        const auto out = group(candidates);
        ASSERT_EQ(out.size(), 1u) << row.name;
        EXPECT_EQ(out[0].code, row.survivor) << row.name;
    }
}

} // namespace
