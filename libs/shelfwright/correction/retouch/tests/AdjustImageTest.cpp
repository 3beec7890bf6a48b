/*
 * Checks the tone table, box smoothing and sharpening, progress callback and background whitening
 * of CIBAdjustImage against values worked out independently. The table tests pin single entries,
 * then compare an applied table with a plain lookup per channel. The box tests sum the window
 * afresh for each pixel and derive both the smoothed and the sharpened value from that one mean.
 * The vector kernel switch is shared state, so the tests that change it end by setting it back to
 * true for those that follow.
 */
#include "CIBAdjustImage.h"
#include "CIBRetouchKernels_p.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace retouchtest;

namespace {

struct ToneRow {
    const char* name;
    int contrast;
    int brightness;
    int index;
    int expected;
};

// Levels are 16-bit with white at 255 * 256 = 65280, which is why index 65535 comes out as 65280.
// Brightness adds 256 per unit: 100 adds 25600, so 39680 is the first index to reach white.
// Contrast scales the distance from the middle, 32768: at -50 black lies 16384 below it, at -100
// black and white both land on it.
const ToneRow kToneRows[] = {
    {"IdentityKeepsMiddle", 0, 0, 32768, 32768},
    {"IdentityHoldsAboveWhite", 0, 0, 65535, 65280},
    {"BrightnessLiftsBlack", 0, 100, 0, 25600},
    {"BrightnessSaturatesFrom39680", 0, 100, 39680, 65280},
    {"BrightnessJustBelowSaturation", 0, 100, 39679, 65279},
    {"FullContrastBelowMiddleIsBlack", 100, 0, 32767, 0},
    {"FullContrastKeepsMiddle", 100, 0, 32768, 32768},
    {"FullContrastAboveMiddleIsWhite", 100, 0, 32769, 65280},
    {"NoContrastFlattensBlack", -100, 0, 0, 32768},
    {"NoContrastFlattensWhite", -100, 0, 65280, 32768},
    {"HalfContrastHalvesDistance", -50, 0, 0, 32768 - 16384},
};

class ToneTable : public ::testing::TestWithParam<ToneRow> {};

TEST_P(ToneTable, EntryAtIndex)
{
    const ToneRow& row = GetParam();
    CIBArray<unsigned short, 256> table;
    CIBAdjustImage::MakeLookUpTable(row.contrast, row.brightness, table);
    // Asserted first because the indices below reach 65535; a failed ASSERT leaves the test before
    // the table is read.
    ASSERT_EQ(table.GetSize(), 65536);
    EXPECT_EQ(table[row.index], row.expected);
}

INSTANTIATE_TEST_SUITE_P(Retouch, ToneTable, ::testing::ValuesIn(kToneRows),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToneTableLimits, SettingsOutsideHundredAreKind3)
{
    CIBArray<unsigned short, 256> table;
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::MakeLookUpTable(101, 0, table); }), 3);
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::MakeLookUpTable(0, -101, table); }), 3);
}

TEST(ToneApplication, EveryChannelThroughTheTableInPlace)
{
    auto picture = makePicture(9, 5, [](int x, int y) { return Rgb{x * 7000, y * 9000, 65280 - x * 100}; });
    auto expected = copyOf(*picture);
    CIBArray<unsigned short, 256> table;
    CIBAdjustImage::MakeLookUpTable(30, -20, table);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < 3; ++c)
                pixelAt(*expected, x, y)[c] = table[pixelAt(*expected, x, y)[c]];
    for (bool vector : {false, true}) {
        auto work = copyOf(*picture);
        CIBRetouch::useVectorKernelsForTest(vector);
        // Source and destination are the same picture here, so work is copied anew for each kernel
        // setting; otherwise the second pass would apply the table twice.
        CIBAdjustImage::AdjustImage(work.get(), work.get(), table);
        EXPECT_TRUE(samePixels(*work, *expected)) << "vector " << vector;
    }
    CIBRetouch::useVectorKernelsForTest(true);
}

TEST(ToneApplication, ShortTablePassesThePictureThrough)
{
    auto source = noisePicture(6, 4, 3);
    auto destination = uniformPicture(6, 4, {0, 0, 0});
    CIBArray<unsigned short, 256> table;
    // Ten entries cannot cover 16-bit pixel values, so the call is expected to copy the source
    // over the black destination unchanged.
    table.Create(10);
    CIBAdjustImage::AdjustImage(source.get(), destination.get(), table);
    EXPECT_TRUE(samePixels(*source, *destination));
}

// The box mean of one pixel summed afresh over the cut square.
int freshMean(CIBImageRAW8_8& picture, int x, int y, int c, int r)
{
    long long sum = 0;
    long long count = 0;
    // The window is cut at the borders and the sum divided by the pixels really counted: in a
    // corner with r = 1 that is 4 pixels, not 9. The quotient is truncated.
    for (int j = std::max(0, y - r); j <= std::min(picture.GetHeight() - 1, y + r); ++j)
        for (int i = std::max(0, x - r); i <= std::min(picture.GetWidth() - 1, x + r); ++i) {
            sum += pixelAt(picture, i, j)[c];
            ++count;
        }
    return static_cast<int>(sum / count);
}

struct BoxRow {
    const char* name;
    int width;
    int height;
    int level;
};

// Radius = level for these sizes; windows larger than the picture included.
const BoxRow kBoxRows[] = {
    {"Level1", 23, 17, 1},
    {"Level3", 31, 12, 3},
    {"WindowWiderThanPicture", 9, 40, 10},
    {"SingleRow", 30, 1, 2},
    {"SingleColumn", 1, 25, 4},
};

class CarriedBoxSums : public ::testing::TestWithParam<BoxRow> {};

TEST_P(CarriedBoxSums, EqualFreshSumsOnNoise)
{
    const BoxRow& row = GetParam();
    auto source = noisePicture(row.width, row.height, 11u + row.level);
    // The reference takes its radius from the same function as the code under test, so this test
    // checks the sums and not the choice of radius.
    const int r = CIBAdjustImage::BoxRadius(row.width, row.height, row.level);
    for (bool vector : {false, true}) {
        CIBRetouch::useVectorKernelsForTest(vector);
        auto shaded = uniformPicture(row.width, row.height, {0, 0, 0});
        auto sharpened = uniformPicture(row.width, row.height, {0, 0, 0});
        CIBAdjustImage::ShadeOff(source.get(), shaded.get(), row.level, nullptr, nullptr);
        CIBAdjustImage::Sharpness(source.get(), sharpened.get(), row.level, nullptr, nullptr);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int mean = freshMean(*source, x, y, c, r);
                    ASSERT_EQ(pixelAt(*shaded, x, y)[c], mean) << x << "," << y;
                    // Sharpening doubles the pixel and subtracts the mean: 40000 with mean 30000
                    // gives 50000, while 10000 with mean 30000 would be negative and gives 0.
                    const int sharp = std::clamp(2 * pixelAt(*source, x, y)[c] - mean, 0, 65280);
                    ASSERT_EQ(pixelAt(*sharpened, x, y)[c], sharp) << x << "," << y;
                }
    }
    CIBRetouch::useVectorKernelsForTest(true);
}

INSTANTIATE_TEST_SUITE_P(Retouch, CarriedBoxSums, ::testing::ValuesIn(kBoxRows),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxRadius, GrowsWithTheShorterSideAndStopsAt90)
{
    // The values fit level * shorter side / 1200, truncated: 4800 * 5 / 1200 = 20, and 8170 * 10 /
    // 1200 = 68.08 gives 68. The last case would reach 166 and is held at 90.
    EXPECT_EQ(CIBAdjustImage::BoxRadius(1200, 3000, 7), 7);
    EXPECT_EQ(CIBAdjustImage::BoxRadius(4800, 6000, 5), 20);
    EXPECT_EQ(CIBAdjustImage::BoxRadius(12240, 8170, 10), 68);
    EXPECT_EQ(CIBAdjustImage::BoxRadius(20000, 20000, 10), 90);
}

TEST(BoxAdjust, UniformPictureStaysUniform)
{
    auto source = uniformPicture(40, 30, {1234, 40000, 65280});
    auto destination = uniformPicture(40, 30, {0, 0, 0});
    CIBAdjustImage::Sharpness(source.get(), destination.get(), 5, nullptr, nullptr);
    EXPECT_TRUE(samePixels(*source, *destination));
    CIBAdjustImage::ShadeOff(source.get(), destination.get(), 5, nullptr, nullptr);
    EXPECT_TRUE(samePixels(*source, *destination));
}

TEST(BoxAdjust, SharedBufferIsWorkedFromAnUnchangedCopy)
{
    auto source = noisePicture(20, 15, 5);
    auto expected = uniformPicture(20, 15, {0, 0, 0});
    // The separate result has to be made first, since the second call overwrites source.
    CIBAdjustImage::ShadeOff(source.get(), expected.get(), 2, nullptr, nullptr);
    CIBAdjustImage::ShadeOff(source.get(), source.get(), 2, nullptr, nullptr);
    EXPECT_TRUE(samePixels(*source, *expected));
}

TEST(BoxAdjust, BadArgumentsAreKind3)
{
    auto picture = uniformPicture(4, 4, {0, 0, 0});
    auto other = uniformPicture(5, 4, {0, 0, 0});
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::Sharpness(picture.get(), nullptr, 1, nullptr, nullptr); }), 3);
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::Sharpness(picture.get(), picture.get(), 0, nullptr, nullptr); }), 3);
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::ShadeOff(picture.get(), picture.get(), 11, nullptr, nullptr); }), 3);
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::ShadeOff(picture.get(), other.get(), 1, nullptr, nullptr); }), 3);
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::RemoveGroundwork(picture.get(), picture.get(), 0); }), 3);
}

struct ProgressLog {
    std::vector<int> reported;
    // The default of -1 matches no call index, so such a log never asks to stop.
    int answerFalseAt = -1;   // index of the call that answers false
};

bool recordProgress(int percent, void* context)
{
    auto* log = static_cast<ProgressLog*>(context);
    log->reported.push_back(percent);
    // The percentage is stored before the answer is formed, so size - 1 is the zero-based index of
    // this call and the stopping call is logged too.
    return static_cast<int>(log->reported.size()) - 1 != log->answerFalseAt;
}

TEST(BoxProgress, ReportsBeforeOddRowsWhenThePercentageChangesThenHundred)
{
    auto source = noisePicture(6, 8, 1);
    auto destination = uniformPicture(6, 8, {0, 0, 0});
    ProgressLog log;
    CIBAdjustImage::ShadeOff(source.get(), destination.get(), 1, recordProgress, &log);
    // With 8 rows, the odd rows 1, 3, 5 and 7 give 100 * y / 8 truncated to 12, 37, 62 and 87; the
    // closing 100 makes five calls.
    EXPECT_EQ(log.reported, (std::vector<int>{12, 37, 62, 87, 100}));
}

struct StopRow {
    const char* name;
    int falseAt;
};

class BoxProgressStop : public ::testing::TestWithParam<StopRow> {};

// Stopping is the caller's own request, so it returns normally and the
// destination holds the source.
TEST_P(BoxProgressStop, LeavesTheSourceWithoutError)
{
    auto source = noisePicture(6, 8, 2);
    auto destination = uniformPicture(6, 8, {0, 0, 0});
    ProgressLog log;
    log.answerFalseAt = GetParam().falseAt;
    EXPECT_EQ(kindOf([&] { CIBAdjustImage::Sharpness(source.get(), destination.get(), 1, recordProgress, &log); }),
        0);
    EXPECT_TRUE(samePixels(*source, *destination));
    // No report may follow the one that answered false. Index 4 is the closing 100, so even a run
    // stopped at its very end must leave the source in the destination.
    EXPECT_EQ(static_cast<int>(log.reported.size()), GetParam().falseAt + 1);
}

INSTANTIATE_TEST_SUITE_P(Retouch, BoxProgressStop,
    ::testing::Values(StopRow{"AtFirstReport", 0}, StopRow{"AtFinalHundred", 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct GroundRow {
    const char* name;
    int level;
    int in;       // 8-bit grey
    int out;      // 16-bit
};

// The expected level is v + v^3 * level / 2097152, times 256, truncated and capped at 65280. Level
// 1 lifts 240 to 246.59, stored as 63127; level 10 would lift it to 305.9 and so ends at white,
// while 60 gains only about 1.03.
const GroundRow kGroundRows[] = {
    {"PaperBecomesWhiteAtLevel10", 10, 240, 65280},
    {"WhiteStaysWhite", 10, 255, 65280},
    {"BlackStaysBlack", 10, 0, 0},
    {"PaperLiftedPartlyAtLevel1", 1, 240, static_cast<int>((240 + 240.0 * 240 * 240 / 2097152) * 256)},
    {"DarkInkHardlyMoves", 10, 60, static_cast<int>((60 + 60.0 * 60 * 60 * 10 / 2097152) * 256)},
};

class Groundwork : public ::testing::TestWithParam<GroundRow> {};

TEST_P(Groundwork, GreyLevel)
{
    const GroundRow& row = GetParam();
    auto picture = uniformPicture(3, 2, {row.in * 256, row.in * 256, row.in * 256});
    CIBAdjustImage::RemoveGroundwork(picture.get(), picture.get(), row.level);
    EXPECT_EQ(pixelAt(*picture, 1, 1)[0], row.out);
    EXPECT_EQ(pixelAt(*picture, 2, 0)[2], row.out);
}

INSTANTIATE_TEST_SUITE_P(Retouch, Groundwork, ::testing::ValuesIn(kGroundRows),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
