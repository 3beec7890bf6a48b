// Scan-size texts, the region-code mapping and the rules that decide which
// scan sizes a resolution allows.

#include "RegionCode.h"
#include "mfpUtilRules.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TEST(ScanSizeText, CustomSizesReadInInchesAndMillimetres)
{
    struct Row {
        double value;
        std::int32_t kind;
        const char* text;
    };
    // Kind 1 is inches with two decimals, kind 0 millimetres with one.
    const Row rows[] = {{8.501, 1, "8.50"}, {11.001, 1, "11.00"}, {0.091, 1, "0.09"}, {215.91, 0, "215.9"},
        {279.41, 0, "279.4"}, {3.0, 0, "3.0"}};
    for (const Row& row : rows)
        EXPECT_EQ(mfp_Util_FloatValue2StringForScanSize(row.kind, row.value), QLatin1String(row.text)) << row.text;

    // The members run top, left, bottom, right in tenths of a millimetre: 2794 is the height,
    // 279.4 mm or 11 inches, and 2159 the width, 215.9 mm or 8.5 inches.
    const Rect letter{0, 0, 2794, 2159};
    const QString inches = mfp_Util_MakeCustomScanSizeTitle(letter, true);
    // The words around the numbers come from localized texts, so only the numbers are looked for.
    EXPECT_TRUE(inches.contains(QStringLiteral("8.50"))) << inches.toStdString();
    EXPECT_TRUE(inches.contains(QStringLiteral("11.00"))) << inches.toStdString();
    const QString millimetres = mfp_Util_MakeCustomScanSizeTitle(letter, false);
    EXPECT_TRUE(millimetres.contains(QStringLiteral("215.9"))) << millimetres.toStdString();
    EXPECT_TRUE(millimetres.contains(QStringLiteral("279.4"))) << millimetres.toStdString();
    EXPECT_EQ(mfp_Util_MakeScanSizeTitle(kCustomScanSize, letter, true), inches);
}

TEST(ScanSizeText, CodesWithoutTitleGiveNone)
{
    for (std::int32_t code : {17, 18, 25, -1})
        EXPECT_TRUE(mfp_Util_MakeScanSizeTitle(code, Rect{}, false).isNull()) << code;
    EXPECT_FALSE(mfp_Util_MakeScanSizeTitle(0, Rect{}, false).isEmpty());
    EXPECT_EQ(mFToI(2.5), 3);
    EXPECT_EQ(mFToI(-2.5), -3);
}

class RegionCodes : public ::testing::Test {
protected:
    // The forced locale is static state; without this reset it would decide the mapping in later
    // tests.
    void TearDown() override { RegionCode::setLocaleForTest(std::nullopt); }
};

TEST_F(RegionCodes, MapBothWays)
{
    RegionCode::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Row {
        std::int32_t region;
        std::int32_t index;
    };
    // Several regions share one index, such as 1 and 98 at index 1. Regions without a place in the
    // list, here 2 and 14, fall back to index 0, just like region 0.
    const Row toIndex[] = {{1, 1}, {98, 1}, {4, 2}, {19, 3}, {86, 4}, {71, 5}, {26, 6}, {88, 7}, {49, 8}, {52, 9},
        {0, 0}, {2, 0}, {14, 0}};
    for (const Row& row : toIndex)
        EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(row.region), row.index) << row.region;
    // The way back gives one region for each index, so a round trip can change the code: 19 goes
    // to index 3, which returns 3. Indexes outside 0 to 9 give region 0.
    const Row toRegion[] = {{0, 0}, {1, 1}, {4, 2}, {3, 3}, {8, 4}, {10, 5}, {5, 6}, {88, 7}, {49, 8}, {52, 9},
        {0, 10}, {0, -1}};
    for (const Row& row : toRegion)
        EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(row.index), row.region) << row.index;
}

TEST_F(RegionCodes, OnARegion14SystemTheListHasTwoEntries)
{
    // The locale must be set before the calls, since it selects the list. Here index 0 is region
    // 14 and index 1 is region 3, so index 3, valid on a United States system, is out of range and
    // gives 0.
    RegionCode::setLocaleForTest(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(14), 0);
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(3), 1);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(0), 14);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(3), 0);
}

TEST(ItemInBuffer, FindsTheValueAndRefusesNoBuffer)
{
    const std::int32_t buffer[] = {4, 8, 15};
    EXPECT_TRUE(mfp_Util_IsContainsItemInBuffer(15, buffer, 3));
    // The value 15 is the third item, so a count of 2 must hide it although it is in the array.
    EXPECT_FALSE(mfp_Util_IsContainsItemInBuffer(15, buffer, 2));
    EXPECT_FALSE(mfp_Util_IsContainsItemInBuffer(4, nullptr, 3));
}

// One row holds the input for three checks and the answer expected from each; detect is used by
// the last check alone, and direction by the last two.
struct RuleCase {
    const char* name;
    std::int32_t size;
    std::int32_t resolution;
    std::int32_t direction;
    std::uint8_t detect;
    bool withScan;
    bool withSize;
    bool withDetect;
};

class SizeRules : public ::testing::TestWithParam<RuleCase> { };

TEST_P(SizeRules, AllowWhatTheResolutionCanScan)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(mfp_Util_AvailableToSelectPictWithScan(c.size, c.resolution), c.withScan);
    EXPECT_EQ(mfp_Util_AvailableToSelectPictWithSize(c.size, c.resolution, c.direction), c.withSize);
    EXPECT_EQ(mfp_Util_AvailableToSelectPictWithFeederAndDetect(c.size, c.resolution, c.direction, c.detect),
        c.withDetect);
}

// The rows separate two limits. Size 9 at 400 in direction 1 fits the scan table but not the line,
// and detection rescues it; at 600 the table refuses it, which detection can't change. Size 0 at
// 600 shows the reverse: refused by the table, yet allowed in direction 1. The names become test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeRules,
    ::testing::Values(RuleCase{"PhotoSheetAt300", 22, 300, 0, 1, false, false, false},
        RuleCase{"PhotoSheetAt200", 22, 200, 0, 0, true, true, true},
        RuleCase{"Size9At400Direction1", 9, 400, 1, 0, true, false, false},
        RuleCase{"Size9At400Direction1Detecting", 9, 400, 1, 1, true, false, true},
        RuleCase{"Size9At600Direction1Detecting", 9, 600, 1, 1, false, false, false},
        RuleCase{"Size10At600Direction1Detecting", 10, 600, 1, 1, true, false, true},
        RuleCase{"Size10At600Direction0", 10, 600, 0, 0, true, true, true},
        RuleCase{"Size0At600Direction0", 0, 600, 0, 1, false, false, false},
        RuleCase{"Size0At600Direction1NoLineLimit", 0, 600, 1, 0, false, true, true},
        RuleCase{"Size16At200Direction1", 16, 200, 1, 0, true, true, true},
        RuleCase{"Size16At300Direction1", 16, 300, 1, 0, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CustomSizeRule, TheScannedLineHoldsAtMost4096Pixels)
{
    // In direction 1 the height is the line: 2540 tenths of a millimetre are 10 inches, so 400 dpi
    // gives 4000 pixels and 410 dpi gives 4100, over the limit.
    const Rect tenInchesHigh{0, 0, 2540, 2100};
    EXPECT_TRUE(mfp_Util_AvailableToSelectPictWithCustomSize(tenInchesHigh, 400, 1));
    EXPECT_FALSE(mfp_Util_AvailableToSelectPictWithCustomSize(tenInchesHigh, 410, 1));
    // Direction 0 scans the width as the line: 2100 tenths round up to 9 inches.
    EXPECT_TRUE(mfp_Util_AvailableToSelectPictWithCustomSize(tenInchesHigh, 455, 0));
    // With 9 inches, 455 dpi gives 4095 pixels and still fits, while 456 gives 4104.
    EXPECT_FALSE(mfp_Util_AvailableToSelectPictWithCustomSize(tenInchesHigh, 456, 0));
}

} // namespace
