// Scan-size texts, rounding, the language positions of region codes and the
// sizes a PICT line can hold.

#include "MFP_PictCheck.h"
#include "mfpScanUtil.h"

#include "LocalizedString.h"
#include "RegionCode.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Takes width before height, the reverse of the member order in Rect, and sets only right and
// bottom; the sizes hold as long as a default Rect starts at 0, 0.
Rect area(std::int16_t width, std::int16_t height)
{
    Rect rect;
    rect.right = width;
    rect.bottom = height;
    return rect;
}

TEST(ScanSizeText, DecimalsAreCutNotRounded)
{
    struct Case {
        std::int32_t kind;
        double value;
        const char* text;
    };
    // 1.999 and 12.39 tell cutting from rounding, which would give 2.00 and 12.4. Values such as
    // 215.91 lie a little above the wanted text, because a binary fraction just below it would
    // lose a whole step when cut. The last row shows that the decimal stays even when it is zero.
    const Case cases[] = {
        { 1, 8.501, "8.50" },
        { 1, 11.001, "11.00" },
        { 1, 0.051, "0.05" },
        { 1, 1.999, "1.99" },
        { 0, 215.91, "215.9" },
        { 0, 279.41, "279.4" },
        { 0, 12.39, "12.3" },
        { 0, 0.01, "0.0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mfp_Util_FloatValue2StringForScanSize(c.kind, c.value), QLatin1String(c.text)) << c.value;
}

TEST(ScanSizeText, RoundingTakesHalvesAwayFromZero)
{
    EXPECT_EQ(mFToI(2.5), 3);
    EXPECT_EQ(mFToI(-2.5), -3);
    // Unlike the texts above, this rounds to the nearest whole number, so a product that ends just
    // under 850 still becomes 850.
    EXPECT_EQ(mFToI(2.49), 2);
    EXPECT_EQ(mFToI(849.9999), 850);
}

TEST(ScanSizeText, CustomTitleInInchesAndMillimetres)
{
    const Rect letter = area(2159, 2794);
    const QString prefix = LocalizedString(QStringLiteral("IDS_READ1_MSG_27"));
    const QString format = LocalizedString(QStringLiteral("IDS_READ1_MSG_44"));
    // The expected title is put together from the same localized texts, so the test holds in any
    // language. It fixes the order width, height, unit: 2159 / 254 is 8.5 and 2794 / 254 is 11
    // inches.
    EXPECT_EQ(mfp_Util_MakeCustomScanSizeTitle(letter, 1),
        prefix
            + format.arg(
                QStringLiteral("8.50"), QStringLiteral("11.00"), LocalizedString(QStringLiteral("IDS_SIZE1_MSG_6"))));
    EXPECT_EQ(mfp_Util_MakeCustomScanSizeTitle(letter, 0),
        prefix
            + format.arg(
                QStringLiteral("215.9"), QStringLiteral("279.4"), LocalizedString(QStringLiteral("IDS_SIZE1_MSG_5"))));
}

TEST(ScanSizeText, TitlesExistForListedCodesOnly)
{
    const Rect custom = area(2100, 2970);
    EXPECT_EQ(mfp_Util_MakeScanSizeTitle(9, custom, 0), LocalizedString(QStringLiteral("IDS_READ1_MSG_16")));
    EXPECT_EQ(mfp_Util_MakeScanSizeTitle(21, custom, 0), LocalizedString(QStringLiteral("IDS_READ1_MSG_271")));
    // Code 24 is the one that reads the rectangle; codes 9 and 21 above get a fixed title whatever
    // area is passed.
    EXPECT_EQ(mfp_Util_MakeScanSizeTitle(24, custom, 0), mfp_Util_MakeCustomScanSizeTitle(custom, 0));
    // The result must be a null string, not merely an empty one, for codes without a title.
    for (const std::int64_t code : { 17, 18, 25, 26, -1 })
        EXPECT_TRUE(mfp_Util_MakeScanSizeTitle(code, custom, 0).isNull()) << code;
    EXPECT_EQ(mfp_Util_MakeResolutionTitle(150), LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(150));
}

class LanguagePosition : public ::testing::Test {
protected:
    // Returns to the system's own locale, so that a forced one can't reach the next test.
    void TearDown() override { RegionCode::setLocaleForTest(std::nullopt); }
};

TEST_F(LanguagePosition, RelatedRegionsShareAPositionAndPositionsMapBack)
{
    RegionCode::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::pair<std::int64_t, std::int32_t> regionToIndex[] = {
        { 0, 0 },
        { 1, 1 },
        { 11, 1 },
        { 18, 1 },
        { 91, 1 },
        { 98, 1 },
        { 4, 2 },
        { 3, 3 },
        { 19, 3 },
        { 8, 4 },
        { 73, 4 },
        { 86, 4 },
        { 10, 5 },
        { 71, 5 },
        { 5, 6 },
        { 26, 6 },
        { 88, 7 },
        { 49, 8 },
        { 52, 9 },
        { 14, 0 },
        { 200, 0 },
    };
    for (const auto& [region, index] : regionToIndex)
        EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(region), index) << region;
    // Each position gives back one region of its group, not the one that was put in: 86 goes to
    // position 4, which returns 8.
    const std::int32_t regionOfIndex[] = { 0, 1, 4, 3, 8, 10, 5, 88, 49, 52 };
    for (std::int32_t index = 0; index < 10; ++index)
        EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(index), regionOfIndex[index]) << index;
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(10), 0);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(-1), 0);
}

TEST_F(LanguagePosition, ASystemOfRegion14HasTwoPositions)
{
    // Positions depend on the system's region: 1 stands for region 3 here but for region 1 on a
    // United States system. A stored position therefore has a meaning only together with that
    // region.
    RegionCode::setLocaleForTest(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(14), 0);
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(3), 1);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(0), 14);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(3), 0);
}

TEST(ScanCodeBuffer, FindsOnlyWithinTheCount)
{
    const std::int32_t codes[] = { 9, 10, 12 };
    EXPECT_TRUE(mfp_Util_IsContainsItemInBuffer(10, codes, 3));
    // The value 12 is in the array but behind the count. A negative count, as in the last check,
    // finds nothing instead of running through memory.
    EXPECT_FALSE(mfp_Util_IsContainsItemInBuffer(12, codes, 2));
    EXPECT_FALSE(mfp_Util_IsContainsItemInBuffer(9, nullptr, 3));
    EXPECT_FALSE(mfp_Util_IsContainsItemInBuffer(9, codes, -1));
}

TEST(PictLimit, From600DpiOnlyTheNarrowSizesRemainAndMergeSizesGoFrom300)
{
    // Codes up to 19 that may still be scanned from 600 dpi on; the others in that range, such as
    // 0, 9 and 16, are refused.
    const std::set<std::int64_t> narrow = { 2, 3, 4, 5, 7, 8, 10, 14, 15, 17, 18 };
    for (std::int64_t code = 0; code <= 25; ++code) {
        // Codes 20 to 23 are the merge sizes, which are refused from 300 dpi on, so 299 is the
        // last resolution open to every code in the loop.
        const bool merge = code >= 20 && code <= 23;
        EXPECT_TRUE(mfp_Util_AvailableToSelectPictWithScan(code, 299)) << code;
        EXPECT_EQ(mfp_Util_AvailableToSelectPictWithScan(code, 300), !merge) << code;
        EXPECT_EQ(mfp_Util_AvailableToSelectPictWithScan(code, 599), !merge) << code;
        for (const std::int64_t dpi : { 600, 1200 }) {
            // The narrow table covers codes up to 19 only. Above that just the merge rule counts,
            // so 24 and 25 stay allowed at 600 and 1200 dpi.
            const bool expected = code > 19 ? !merge : narrow.count(code) == 1;
            EXPECT_EQ(mfp_Util_AvailableToSelectPictWithScan(code, dpi), expected) << code << " at " << dpi;
            // With feeder direction 0 the size check must agree with the scan check; the line
            // limit matters in direction 1.
            EXPECT_EQ(mfp_Util_AvailableToSelectPictWithSize(code, dpi, 0), expected) << code << " at " << dpi;
        }
    }
}

TEST(PictLimit, FeederDirectionAndTextDirection)
{
    struct Case {
        const char* name;
        std::int64_t size;
        std::int64_t dpi;
        std::int64_t feeder;
        std::uint8_t detect;
        bool withSize;
        bool withDetect;
    };
    // The line holds 4096 pixels. Legal is 14 inches long, so 292 dpi gives 4088 and 293 gives
    // 4102. A4 is about 11.7 inches long and too much at 400 dpi, but its width of about 8.3
    // inches fits when detection turns the sheet. Only a detect value of 1 turns it here; 3 gives
    // the same answer as 0. Size 0 along the feeder passes even at 1200 dpi, where the table would
    // refuse it.
    const Case cases[] = {
        { "MergeAt300", 22, 300, 1, 1, false, false },
        { "A4LengthOverTheLine", 9, 400, 1, 0, false, false },
        { "A4LengthTurnedByDetection", 9, 400, 1, 1, false, true },
        { "DetectionForcedOffIsNotOn", 9, 400, 1, 3, false, false },
        { "A4At600StaysRefused", 9, 600, 1, 1, false, false },
        { "A5At600TurnedByDetection", 10, 600, 1, 1, false, true },
        { "A5LengthFits", 10, 490, 1, 0, true, true },
        { "LegalAt292", 16, 292, 1, 0, true, true },
        { "LegalAt293", 16, 293, 1, 0, false, false },
        { "WholeAreaAlongTheFeederIgnoresThe600Table", 0, 1200, 1, 0, true, true },
        { "WholeAreaAcrossAt600", 0, 600, 0, 1, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mfp_Util_AvailableToSelectPictWithSize(c.size, c.dpi, c.feeder), c.withSize) << c.name;
        EXPECT_EQ(mfp_Util_AvailableToSelectPictWithFeederAndDetect(c.size, c.dpi, c.feeder, c.detect), c.withDetect)
            << c.name;
    }
}

TEST(PictLimit, CustomAreaLineOfAtMost4096PixelsInWholeInches)
{
    // 2032 tenths are exactly 8 inches: 512 dpi gives 4,096 pixels, which the
    // dialogs allow (saving refuses lines over 4,095; both limits are kept).
    EXPECT_TRUE(mfp_Util_AvailableToSelectPictWithCustomSize(area(2032, 100), 512, 0));
    // One tenth of a millimetre more than 8 inches counts as 9 inches: 9 × 512 is 4608 pixels.
    EXPECT_FALSE(mfp_Util_AvailableToSelectPictWithCustomSize(area(2033, 100), 512, 0));
    // Only the side that forms the line counts. In direction 1 the width of 5000 is ignored and 10
    // × 400 is 4000; in direction 0, as in the last check, the height is ignored instead.
    EXPECT_TRUE(mfp_Util_AvailableToSelectPictWithCustomSize(area(5000, 2540), 400, 1));
    EXPECT_FALSE(mfp_Util_AvailableToSelectPictWithCustomSize(area(100, 2540), 410, 1));
    EXPECT_TRUE(mfp_Util_AvailableToSelectPictWithCustomSize(area(100, 5000), 410, 0));
}

// Stands in for a settings dialog: it answers the questions from its public fields and notes each
// resolution request. The list, rather than a single flag, lets a test see that exactly one
// request was made.
class RecordingDialog final : public PictCheckDialog {
public:
    std::int32_t getSheetTypeForResetRes() override { return sheetType; }
    std::int32_t getSheetSizeForResetRes() override { return size; }
    std::int32_t getFeederTypeForResetRes() override { return feeder; }
    std::int32_t getDetectFlagForResetRes() override { return detect; }
    bool isOneClickEvent() const override { return oneClick; }
    void selectNewResolution(bool preferLarge) override { chosen.push_back(preferLarge); }

    std::int32_t sheetType = 0;
    std::int32_t size = 9;
    std::int32_t feeder = 0;
    std::int32_t detect = 0;
    bool oneClick = false;
    std::vector<bool> chosen;
};

TEST(PictLimit, NewResolutionPrefers150DpiForMergeAndLegalAlongTheFeeder)
{
    struct Case {
        const char* name;
        std::int32_t sheetType;
        std::int32_t size;
        std::int32_t feeder;
        std::int32_t detect;
        bool oneClick;
        bool preferLarge;
    };
    // Size 16 along the feeder is over the line limit at 300 dpi, so the lower resolution is asked
    // for unless detection turns the sheet. Which sheet type means film depends on the caller: 2
    // for a panel, 4 for a one-click action. Film with a merge size gets no preference, while type
    // 4 in a panel is treated like other sheets.
    const Case cases[] = {
        { "Merge", 0, 21, 0, 0, false, true },
        { "LegalAlongTheFeeder", 0, 16, 1, 0, false, true },
        { "LegalTurnedByDetection", 0, 16, 1, 1, false, false },
        { "LegalAcross", 0, 16, 0, 0, false, false },
        { "A4", 0, 9, 1, 0, false, false },
        { "FilmTypeOfAPanel", 2, 21, 0, 0, false, false },
        { "FilmTypeOfAnAction", 4, 21, 0, 0, true, false },
        { "Type4OfAPanelIsNoFilm", 4, 21, 0, 0, false, true },
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that its list of requests starts empty.
        RecordingDialog dialog;
        dialog.sheetType = c.sheetType;
        dialog.size = c.size;
        dialog.feeder = c.feeder;
        dialog.detect = c.detect;
        dialog.oneClick = c.oneClick;
        MFP_PictCheck::resetDefaultResolution(dialog);
        ASSERT_EQ(dialog.chosen.size(), 1U) << c.name;
        EXPECT_EQ(dialog.chosen.front(), c.preferLarge) << c.name;
    }
}

} // namespace
