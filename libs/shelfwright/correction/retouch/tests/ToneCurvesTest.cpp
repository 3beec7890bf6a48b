/*
 * Pins the numbers of two kinds of tone adjustment: the integer channel tables of the manual CMYD
 * correction and the double tables of the RGB fine tune. Both run on 16-bit values where 65280 is
 * white, and a table has an entry for each level up to it. Row tables drive the parameterised
 * tests; other tests write table entries by hand and then apply them, so the applying step is
 * checked apart from the building step. Refused arguments are recognised by the kind of the
 * exception, 3. The fine tune's application tests run with vector kernels off and on, a switch
 * that outlives the test and is therefore set back to on.
 */
#include "CIBManualCorrection.h"
#include "CIBRGBFineTune.h"
#include "CIBRetouchKernels_p.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace retouchtest;

namespace {

// Red of a grey ramp after the adjustment.
struct CmydRow {
    // The name becomes the suffix of the generated test, so it must be unique in the table and
    // hold only characters that are valid in a test name.
    const char* name;
    int cyan, magenta, yellow, density, method;
    bool autoFix;
    int in;
    int expectedRed;
    int expectedGreen;
};

// Cyan moves red and leaves green alone, so each row checks the changed and the unchanged channel
// together. At 300 with method 0 white falls to 174. At -300 the slope is about 374.9, so 174
// rises to 65228, while 175 would reach about 65600 and is held at 65280. With method 1 density
// 300 is a fifth power: half of white gives 0.03125 * 65280 = 2040, and white, being 1, stays put.
const CmydRow kCmydRows[] = {
    {"AllZeroIsIdentity", 0, 0, 0, 0, 0, false, 40000, 40000, 40000},
    {"Cyan300ScalesRedTo174", 300, 0, 0, 0, 0, false, 65280, 174, 65280},
    {"Cyan300WithFixScalesRedTo1450", 300, 0, 0, 0, 0, true, 65280, 1450, 65280},
    {"CyanMinus300SaturatesAbove174", -300, 0, 0, 0, 0, false, 175, 65280, 175},
    {"CyanMinus300Stretches174", -300, 0, 0, 0, 0, false, 174, 65228, 174},
    {"CyanMinus300KeepsBlack", -300, 0, 0, 0, 0, false, 0, 0, 0},
    {"DensityActsOnEveryChannel", 0, 0, 0, 300, 0, false, 65280, 174, 174},
    {"AboveWhiteReadAsWhite", 300, 0, 0, 0, 0, false, 65535, 174, 65280},
    {"PowerDensity300IsFifthPower", 0, 0, 0, 300, 1, false, 32640,
        static_cast<int>(std::pow(0.5, 5) * 65280 + 0.5), static_cast<int>(std::pow(0.5, 5) * 65280 + 0.5)},
    {"PowerWhiteStaysWhite", 300, 300, 0, 300, 1, false, 65280, 65280, 65280},
};

class ManualCmyd : public ::testing::TestWithParam<CmydRow> {};

TEST_P(ManualCmyd, RedAndGreenOfAGreyPixel)
{
    const CmydRow& row = GetParam();
    auto source = uniformPicture(5, 3, {row.in, row.in, row.in});
    // Filled with 1, which no row expects, so a pixel the adjustment failed to write cannot pass.
    auto destination = uniformPicture(5, 3, {1, 1, 1});
    CIBManualCorrection correction;
    correction.ManualCMYDAdjust(source.get(), destination.get(), row.cyan, row.magenta, row.yellow, row.density,
        row.method, row.autoFix);
    // The last column of the last row, so the adjustment must have covered the whole picture to
    // get here.
    EXPECT_EQ(pixelAt(*destination, 4, 2)[0], row.expectedRed);
    EXPECT_EQ(pixelAt(*destination, 4, 2)[1], row.expectedGreen);
}

INSTANTIATE_TEST_SUITE_P(Retouch, ManualCmyd, ::testing::ValuesIn(kCmydRows),
    [](const auto& info) { return std::string(info.param.name); });

// Settings run from -300 to 300 and the method is 0 or 1. Each call breaks one rule only: a
// setting one step too high, one a step too low under the other method, an unknown method, and a
// null source.
TEST(ManualCmydLimits, OutOfRangeSettingOrMethodIsKind3)
{
    auto picture = uniformPicture(2, 2, {100, 100, 100});
    CIBManualCorrection correction;
    EXPECT_EQ(kindOf([&] { correction.ManualCMYDAdjust(picture.get(), picture.get(), 301, 0, 0, 0, 0, false); }), 3);
    EXPECT_EQ(kindOf([&] { correction.ManualCMYDAdjust(picture.get(), picture.get(), 0, 0, 0, -301, 1, false); }),
        3);
    EXPECT_EQ(kindOf([&] { correction.ManualCMYDAdjust(picture.get(), picture.get(), 0, 0, 0, 0, 2, false); }), 3);
    EXPECT_EQ(kindOf([&] { correction.ManualCMYDAdjust(nullptr, picture.get(), 0, 0, 0, 0, 0, false); }), 3);
}

TEST(ManualCmydTables, UnusedOperationsComposeAndScale)
{
    CIBManualCorrectionTbl table;
    table.MakeSubTbl(300);
    EXPECT_EQ(table.sub[1024], 1305);
    // The same setting as the Cyan300 row, here read straight from the table: black stays 0 and
    // white becomes 174.
    table.MakeMainTbl(300, false);
    EXPECT_EQ(table.main[0], 0);
    EXPECT_EQ(table.main[65280], 174);
    CIBManualCorrection correction;
    std::vector<int> halve(CIBManualCorrection::kEntries);
    for (int i = 0; i < CIBManualCorrection::kEntries; ++i)
        halve[i] = i / 2;
    // Each call runs the green channel through the given table once more, so two halvings take
    // 40000 to 20000 and then 10000. Red still reads 40000, which shows that a new correction
    // starts as identity and that only green was touched.
    correction.MargeTblG(halve.data());
    correction.MargeTblG(halve.data());
    EXPECT_EQ(correction.green[40000], 10000);
    EXPECT_EQ(correction.red[40000], 40000);
    // Density alone, read back on blue, the channel the picture rows above do not check.
    correction.MakeTbl(0, 0, 0, 300, false);
    EXPECT_EQ(correction.blue[65280], 174);
}

// A valid setting for the failure tests to spoil. The empty braces zero brightness, contrast and
// balance, which is their neutral value, and the points must satisfy black < mid < white strictly
// in each of the four sets.
RGBTuneParam neutralTune()
{
    RGBTuneParam p{};
    for (int i = 0; i < 4; ++i) {
        p.black[i] = 0;
        p.mid[i] = 128;
        p.white[i] = 255;
    }
    return p;
}

// Three output tables of the size the fine tune expects, all zero until make() runs or a test
// writes entries. make() takes the setting by value because the builder wants a pointer to a
// mutable one, so the caller's setting is not affected.
struct TuneTables {
    std::vector<double> red = std::vector<double>(CIBRGBFineTune::kEntries);
    std::vector<double> green = std::vector<double>(CIBRGBFineTune::kEntries);
    std::vector<double> blue = std::vector<double>(CIBRGBFineTune::kEntries);
    void make(RGBTuneParam p) { CIBRGBFineTune::makeRGBToneTBL(red.data(), green.data(), blue.data(), &p); }
};

TEST(FineTuneTables, NeutralPointsMoveTheMiddleSlightly)
{
    TuneTables tables;
    tables.make(neutralTune());
    // Two passes of gamma log(32768/65280) / log(0.5): per channel, then all.
    const double gamma = std::log((32768.0 * 65281 / 65280) / 65281) / std::log(0.5);
    EXPECT_NEAR(gamma, 0.99435, 1e-5);
    // The mid point 128 stands for 32768, slightly above the true half 32640, so the gamma is a
    // little under 1 and the middle darkens: 32640 goes to about 32512 in the first pass and 32383
    // in the second.
    const double once = std::pow(32640.0 / 65280, 1 / gamma) * 65280;
    const double twice = std::pow(once / 65280, 1 / gamma) * 65280;
    EXPECT_DOUBLE_EQ(tables.red[32640], twice);
    EXPECT_NEAR(once, 32512, 1);
    EXPECT_EQ(static_cast<int>(twice), 32383);
    // The ends are fixed points, since 0 and 1 keep their value under any power.
    EXPECT_DOUBLE_EQ(tables.green[0], 0);
    EXPECT_DOUBLE_EQ(tables.blue[65280], 65280);
}

// The setting a is centred on 128, so 1 and 255 stand for -127 and +127. The field at is the value
// stored in the table before the curve runs, not an index.
struct CurveRow {
    const char* name;
    void (*curve)(double*, int);
    int a;
    double at;
    double expected;
};

// The constant 8355968 is 65281 * 128. Contrast 1 squeezes 0..65280 into about 32385.5..32895.5,
// around the middle. Brightness 64 takes white to 48959.75. Balance 255 multiplies by 256 / 129,
// so 1290 becomes 2560 and white is clipped, while balance 1 multiplies by 129 / 256 and turns
// 25600 into 12900. A contrast of 257 leaves the table as it was.
const CurveRow kCurveRows[] = {
    {"ContrastNeutral", CIBRGBFineTune::MakeContrastCurve, 128, 1000, 1000},
    {"ContrastOutsideRangeUnchanged", CIBRGBFineTune::MakeContrastCurve, 257, 1000, 1000},
    {"ContrastLowSqueezesToMiddle", CIBRGBFineTune::MakeContrastCurve, 1, 0, (8355968.0 - 65281) / 256},
    {"ContrastLowTopEnd", CIBRGBFineTune::MakeContrastCurve, 1, 65280, (2.0 * 65280 + 8355968 - 65281) / 256},
    {"ContrastHighIsSymmetric", CIBRGBFineTune::MakeContrastCurve, 255, 65280, 65280},
    {"BrightnessNeutral", CIBRGBFineTune::MakeBrightnessCurve, 128, 30000, 30000},
    {"BrightnessDarkerUpperHalf", CIBRGBFineTune::MakeBrightnessCurve, 64, 65280,
        (256.0 * 65280 + 65281.0 * 64 - 8355968) / 256},
    {"BrightnessLighterKeepsWhite", CIBRGBFineTune::MakeBrightnessCurve, 200, 65280, 65280},
    {"BalancePlus127", CIBRGBFineTune::MakeBalanceCurve, 255, 1290, 1290.0 * 256 / 129},
    {"BalancePlus127Clips", CIBRGBFineTune::MakeBalanceCurve, 255, 65280, 65280},
    {"BalanceMinus127", CIBRGBFineTune::MakeBalanceCurve, 1, 25600, 25600.0 * 129 / 256},
};

class FineTuneCurve : public ::testing::TestWithParam<CurveRow> {};

TEST_P(FineTuneCurve, ValueAtOneEntry)
{
    const CurveRow& row = GetParam();
    // The curves rewrite the stored values in place, so every entry gets the same input and
    // looking at entry 0 is enough.
    std::vector<double> table(CIBRGBFineTune::kEntries, row.at);
    row.curve(table.data(), row.a);
    EXPECT_NEAR(table[0], row.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Retouch, FineTuneCurve, ::testing::ValuesIn(kCurveRows),
    [](const auto& info) { return std::string(info.param.name); });

// Each row breaks one rule of an otherwise neutral setting, so the exception can only come from
// that rule. The lambdas capture nothing, which lets them convert to plain function pointers.
struct BadTuneRow {
    const char* name;
    void (*spoil)(RGBTuneParam&);
};

// Equal neighbouring points are refused as well as crossed ones, and the broken index varies so
// that the checks cannot stop at the first set.
const BadTuneRow kBadTuneRows[] = {
    {"BlackEqualsMid", [](RGBTuneParam& p) { p.black[0] = p.mid[0]; }},
    {"MidEqualsWhite", [](RGBTuneParam& p) { p.mid[3] = p.white[3]; }},
    {"BrightnessBeyond127", [](RGBTuneParam& p) { p.brightness[2] = 128; }},
    {"ContrastBelowMinus127", [](RGBTuneParam& p) { p.contrast[1] = -128; }},
    {"WhiteAbove255", [](RGBTuneParam& p) { p.white[1] = 256; }},
    {"BalanceBeyond127", [](RGBTuneParam& p) { p.balance[0] = 200; }},
};

class FineTuneSettings : public ::testing::TestWithParam<BadTuneRow> {};

TEST_P(FineTuneSettings, InvalidIsKind3)
{
    RGBTuneParam p = neutralTune();
    GetParam().spoil(p);
    TuneTables tables;
    EXPECT_EQ(kindOf([&] { tables.make(p); }), 3);
}

INSTANTIATE_TEST_SUITE_P(Retouch, FineTuneSettings, ::testing::ValuesIn(kBadTuneRows),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FineTuneApplication, TruncatesClampsAndReadsAboveWhiteAsWhite)
{
    TuneTables tables;
    // Each channel tests one rule: red truncates (3000.9 gives 3000), green lifts negatives to 0,
    // and blue is cut to 65280.
    for (int i = 0; i < CIBRGBFineTune::kEntries; ++i) {
        tables.red[i] = i + 0.9;
        tables.green[i] = -5;
        tables.blue[i] = 70000;
    }
    // A value unlike its neighbours, so pixel 9, whose source is 65535, yields 12 only if it was
    // read through white's entry.
    tables.red[65280] = 12.7;
    auto source = makePicture(10, 3, [](int x, int) { return Rgb{x == 9 ? 65535 : x * 1000, 300, 300}; });
    for (bool vector : {false, true}) {
        CIBRetouch::useVectorKernelsForTest(vector);
        auto destination = uniformPicture(10, 3, {1, 1, 1});
        CIBRGBFineTune::adjustRGBFineTune(source.get(), destination.get(), tables.red.data(), tables.green.data(),
            tables.blue.data());
        EXPECT_EQ(pixelAt(*destination, 3, 1)[0], 3000);
        EXPECT_EQ(pixelAt(*destination, 9, 1)[0], 12);
        EXPECT_EQ(pixelAt(*destination, 3, 1)[1], 0);
        EXPECT_EQ(pixelAt(*destination, 3, 1)[2], 65280);
    }
    // The switch is shared by later tests, which would otherwise depend on the order in which
    // tests run.
    CIBRetouch::useVectorKernelsForTest(true);
}

// Odd curve entries, each read by one pixel: every one is held the same
// way whatever entry it sits at, white's own included.
struct HeldEntryRow {
    double entry;
    int expected;
};

// Fractions are dropped, not rounded, so 65279.9 gives 65279. NaN and everything below 1 end at 0,
// and anything above white, infinity included, ends at 65280.
const HeldEntryRow kHeldEntryRows[] = {
    {std::nan(""), 0},
    {-HUGE_VAL, 0},
    {-0.5, 0},
    {0.0, 0},
    {0.99, 0},
    {1234.99, 1234},
    {65279.9, 65279},
    {65280.0, 65280},
    {65280.5, 65280},
    {1e300, 65280},
    {HUGE_VAL, 65280},
};

TEST(FineTuneApplication, EveryEntryHeldWithinWhite)
{
    const int count = static_cast<int>(std::size(kHeldEntryRows));
    // Entries spread over the table and white's entry (65280) last.
    auto levelOf = [count](int k) { return k == count - 1 ? 65280 : 17 + k * 5923; };
    TuneTables tables;
    for (int k = 0; k < count; ++k) {
        tables.red[levelOf(k)] = kHeldEntryRows[k].entry;
        // Green is filled in reverse so that white's entry sees both extremes: infinity in red and
        // blue, NaN in green. The source picture reverses green too, so pixel k still meets row k
        // in all three channels.
        tables.green[levelOf(count - 1 - k)] = kHeldEntryRows[k].entry;
        tables.blue[levelOf(k)] = kHeldEntryRows[k].entry;
    }
    auto source = makePicture(count, 1, [&](int x, int) {
        return Rgb{levelOf(x), levelOf(count - 1 - x), levelOf(x)};
    });
    for (bool vector : {false, true}) {
        CIBRetouch::useVectorKernelsForTest(vector);
        auto destination = uniformPicture(count, 1, {1, 1, 1});
        CIBRGBFineTune::adjustRGBFineTune(source.get(), destination.get(), tables.red.data(), tables.green.data(),
            tables.blue.data());
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pixelAt(*destination, k, 0)[c], kHeldEntryRows[k].expected)
                    << "entry " << kHeldEntryRows[k].entry << ", channel " << c << (vector ? ", vector" : "");
    }
    CIBRetouch::useVectorKernelsForTest(true);
}

// Channels written directly (the members are open) are held within white
// when applied.
TEST(ManualCmydTables, AppliedChannelsHeldWithinWhite)
{
    const struct {
        int entry;
        int expected;
    } rows[] = {{-7, 0}, {0, 0}, {513, 513}, {65280, 65280}, {65281, 65280}, {70000, 65280}};
    const int count = static_cast<int>(std::size(rows));
    auto levelOf = [count](int k) { return k == count - 1 ? 65280 : 40 + k * 9001; };
    // No table is built before CorrectImg, since building would replace the entries written here.
    CIBManualCorrection correction;
    for (int k = 0; k < count; ++k) {
        correction.red[levelOf(k)] = rows[k].entry;
        correction.green[levelOf(count - 1 - k)] = rows[k].entry;
        correction.blue[levelOf(k)] = rows[k].entry;
    }
    auto source = makePicture(count, 2, [&](int x, int) {
        return Rgb{levelOf(x), levelOf(count - 1 - x), levelOf(x)};
    });
    auto destination = uniformPicture(count, 2, {1, 1, 1});
    correction.CorrectImg(source.get(), destination.get());
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(pixelAt(*destination, k, 1)[c], rows[k].expected) << "entry " << rows[k].entry;
}

// With one table missing the source is copied as it is. The other tables are all zero, so applying
// them to the noise would show up as black channels.
TEST(FineTuneApplication, NullTablePassesThroughNullImageIsKind3)
{
    auto source = noisePicture(4, 4, 9);
    auto destination = uniformPicture(4, 4, {0, 0, 0});
    TuneTables tables;
    CIBRGBFineTune::adjustRGBFineTune(source.get(), destination.get(), tables.red.data(), nullptr,
        tables.blue.data());
    EXPECT_TRUE(samePixels(*source, *destination));
    EXPECT_EQ(kindOf([&] {
        CIBRGBFineTune::adjustRGBFineTune(nullptr, destination.get(), tables.red.data(), tables.green.data(),
            tables.blue.data());
    }),
        3);
}

} // namespace
