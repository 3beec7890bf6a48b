// The document and photograph rules on given measures, and the heap
// descriptions that make an image undecided.

#include "PluvDecision_p.h"
#include "PluvFixtures.h"
#include "PluvState_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// T1..T5.
constexpr PluvThresholds kThresholds {{4.0f, 3.0f, 2.0f, 1.5f, 1.0f}};

// kx and ky need the same length, 1 or 3: the number of colours is taken from kx, and ky is
// indexed with it.
struct RuleCase {
    const char* name;
    std::vector<double> kx;   // one value: grey
    std::vector<double> ky;
    std::uint16_t type;
};

class DecisionRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(DecisionRules, FirstRuleThatHoldsGivesTheType)
{
    PluvMeasures m;
    m.colors = static_cast<int>(GetParam().kx.size());
    for (int c = 0; c < m.colors; ++c) {
        m.kx[c] = GetParam().kx[c];
        m.ky[c] = GetParam().ky[c];
    }
    EXPECT_EQ(PluvDecide(m, kThresholds), GetParam().type);
}

// Every ordered comparison with a NaN is false, so no "above" or "below" rule can hold and the
// decision falls through to 0x2000.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Pluv, DecisionRules,
    ::testing::Values(
        RuleCase{"everyMeasureAboveT1", {4.5}, {5.0}, 0x1001},
        RuleCase{"everyMeasureAboveT2", {3.5}, {4.5}, 0x1000},
        RuleCase{"measureEqualToT2IsNotAbove", {3.0}, {3.0}, 0x2000},
        RuleCase{"greyOneAboveT2AndSumAboveTwiceT2", {3.5}, {2.6}, 0x1000},
        RuleCase{"greySumEqualToTwiceT2FallsThrough", {3.5}, {2.5}, 0x2000},
        RuleCase{"colourOneSampleBelowT2OnBothFallsToRuleFour", {3.5, 3.5, 2.5}, {3.5, 3.5, 3.0}, 0x1000},
        RuleCase{"colourEachSampleOneAboveT2", {3.5, 2.5, 3.5}, {2.6, 3.5, 2.6}, 0x1000},
        RuleCase{"colourAMeasureAtT3BlocksRulesThreeAndFour", {3.5, 3.5, 2.0}, {3.5, 3.5, 3.5}, 0x2000},
        RuleCase{"everyMeasureBelowT5", {0.5}, {0.9}, 0x3001},
        RuleCase{"everyKxBelowT3AndAllBelowT2", {1.9}, {2.9}, 0x3000},
        RuleCase{"everyKyBelowT3ButAMeasureAboveT2", {3.1}, {1.9}, 0x2000},
        RuleCase{"allBelowT2AndOneBelowT4", {2.5, 2.5, 1.4}, {2.5, 2.5, 2.5}, 0x3000},
        RuleCase{"allBelowT2NoneBelowT4", {2.5, 2.5, 1.9}, {2.5, 2.5, 2.5}, 0x2000},
        RuleCase{"measuresThatAreNotNumbersCountAsDocument", {kNaN}, {kNaN}, 0x2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvDecision, AHeapThatCannotBeDescribedLeavesThePageUndecided)
{
    PluvMeasures m;
    // Measures of 10 lie far above T1 = 4 and would speak for a clear document; the missing
    // description has to win over them.
    m.kx[0] = m.ky[0] = 10;
    m.described = false;
    EXPECT_EQ(PluvDecide(m, kThresholds), 0xF000);
}

// Two uniform halves side by side: no row changes from the one above.
TEST(PluvDecision, TwoUniformHalvesAreUndecided)
{
    // Left half 40, right half 220, rows of 100 bytes without padding. Differences between
    // neighbouring rows are all zero, so they fall into a single bin, and a heap with one bin
    // cannot be described.
    TestImage image = testImage(100, 60, 1, 8, 40);
    for (std::uint32_t y = 0; y < 60; ++y) {
        for (std::uint32_t x = 50; x < 100; ++x)
            image.pixels[y * 100 + x] = 220;
    }
    std::uint16_t type = 0;
    ASSERT_EQ(recognize(image, testData(), &type), 0);
    EXPECT_EQ(type, 0xF000);
}

TEST(PluvDecision, ZeroLogFloorMakesMeasuresNotNumbersAndThePageADocument)
{
    PluvParam::Record record = testRecord();
    // A log floor of 0 leaves no width between the heap's positions, so the slopes become NaN and
    // the rules fall through to 0x2000. The same picture with the normal record, checked
    // afterwards, is a photograph, which shows that the floor alone makes the difference.
    record.logFloor = 0;
    std::uint16_t type = 0;
    ASSERT_EQ(recognize(smoothPicture(), testData(record), &type), 0);
    EXPECT_EQ(type, 0x2000);
    ASSERT_EQ(recognize(smoothPicture(), testData(), &type), 0);
    EXPECT_EQ(type & 0xF000, 0x3000);
}

TEST(PluvHeapDescription, ZeroFloorPlacesEveryFractionAfterTheFirstBin)
{
    std::vector<std::uint32_t> heap(256, 0);
    heap[10] = 100;
    heap[11] = 50;
    heap[40] = 5;
    tagHEAP_LOG_INFO info {};
    ASSERT_EQ(CharacterizeHeapOnLog(heap.data(), 155, &info, 0.0), 0);
    EXPECT_EQ(info.First, 10);
    EXPECT_EQ(info.Last, 40);
    // Every fraction is reached at the same place, one bin after First: bin 11, scaled by 255 /
    // 256.
    for (double p : info.Position)
        EXPECT_DOUBLE_EQ(p, 11 * 255.0 / 256.0);
    // The positions at 20 % and 40 % coincide and there is no height between them, so the slope is
    // 0 / 0. A NaN is expected here, not an infinity, and callers have to cope with it.
    EXPECT_TRUE(std::isnan(info.Slope2040));
    // The mean runs over the three occupied bins only and uses their full logs, 2, about 1.70 and
    // about 0.70, whatever the floor is.
    EXPECT_DOUBLE_EQ(info.MeanLog, (2.0 + std::log10(50.0) + std::log10(5.0)) / 3);
}

TEST(PluvHeapDescription, SlopesAreTheMeanLogPerBinRelativeToTheSamples)
{
    // Counts 1000 at bin 0 falling tenfold per bin: floor 0 at a log floor
    // of log10(N), so every bin keeps its full log value.
    std::vector<std::uint32_t> heap(256, 0);
    heap[0] = 1000;
    heap[1] = 100;
    heap[2] = 10;
    const std::uint32_t n = 1110;
    tagHEAP_LOG_INFO info {};
    ASSERT_EQ(CharacterizeHeapOnLog(heap.data(), n, &info, std::log10(double(n))), 0);
    // log10 of 1000, 100 and 10: 3 + 2 + 1.
    EXPECT_DOUBLE_EQ(info.Sum, 6.0);
    // 20 % of 6 = 1.2 falls in bin 0 (height 3): 0 + 1.2 / 3.
    EXPECT_NEAR(info.Position[1], 0.4 * 255 / 256, 1e-12);
    // 40 % = 2.4: bin 0 at 0.8.
    EXPECT_NEAR(info.Position[2], 0.8 * 255 / 256, 1e-12);
    // The rise from 20 % to 40 % is 0.2 * 6 = 1.2 over a width of about 0.398, so about 3.012 per
    // bin. Subtracting log10(1110), about 3.045, makes it relative to the number of samples: about
    // -0.034.
    EXPECT_NEAR(info.Slope2040, 0.2 * 6 / (0.4 * 255 / 256) - std::log10(double(n)), 1e-9);
    // A lower floor reduces the heights but does not make the heap indescribable, as more than one
    // bin is still occupied.
    EXPECT_EQ(CharacterizeHeapOnLog(heap.data(), n, &info, 0.5), 0);
}

TEST(PluvHeapDescription, SingleOrNoBinCannotBeDescribed)
{
    std::vector<std::uint32_t> heap(256, 0);
    tagHEAP_LOG_INFO info {};
    // Code 1 stands for "no description" and covers both the empty heap and, below, all samples in
    // one bin.
    EXPECT_EQ(CharacterizeHeapOnLog(heap.data(), 1, &info, 2.0), 1);
    heap[200] = 9;
    EXPECT_EQ(CharacterizeHeapOnLog(heap.data(), 9, &info, 2.0), 1);
}

TEST(PluvHeapDescription, DensitySpanCountsBinsReachingTheLevel)
{
    std::vector<std::uint32_t> heap(256, 0);
    heap[3] = 9;
    heap[7] = 10;
    heap[90] = 150;
    heap[200] = 10;
    tagHEAP_LOG_INFO info {};
    // A density of 1.0 means 10^1 = 10 samples. The level itself counts, so bin 7 with 10 samples
    // opens the span while bin 3 with 9 does not. Empty bins inside do not interrupt it, and both
    // ends are included: 200 - 7 + 1 = 194.
    EXPECT_EQ(SeekRangeOverHeap(heap.data(), 1.0, &info), 1.0);
    EXPECT_EQ(info.RangeThreshold, 10u);
    EXPECT_EQ(info.RangeFirst, 7);
    EXPECT_EQ(info.RangeLast, 200);
    EXPECT_FLOAT_EQ(info.RangeWidth, 194.0f);
    // 10^3 = 1000 is more than the largest bin's 150. The same structure is used again, so the
    // last bin and the width must be reset to -1 and 0 instead of keeping the earlier span.
    SeekRangeOverHeap(heap.data(), 3.0, &info);
    EXPECT_EQ(info.RangeLast, -1);
    EXPECT_FLOAT_EQ(info.RangeWidth, 0.0f);
}

} // namespace
