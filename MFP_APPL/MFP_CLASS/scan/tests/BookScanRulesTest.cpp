// The document scan panel's decisions: the image-type code and file source a
// page is filed with, the turns of a high-speed feeder page, the free-space
// question, and every setting a sheet type pushes into the scanner object.

#include "BookScanRules.h"

#include "CPlatenry.h"
#include "MacTypes.h"
#include "ScanSettings_p.h"
#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// One row: the inputs of imageTypeCode and the code expected for them. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct TypeCodeCase {
    const char* name;
    bool uiScan;
    std::int32_t mode;
    std::int64_t sheetType;
    TSR_DOCUMENT_INFO info;
    std::int32_t code;
};

class ImageTypeCode : public testing::TestWithParam<TypeCodeCase> { };

// The rows show a base code that rendering can replace. A platen photo starts at 2; when rendered
// it becomes 31 with one face and 33 with none, but two faces keep 2. Automatic scans and feeder
// text use 21 for one face, and automatic scans 23 for none. A driver window page gives 0 whatever
// the rest says.
TEST_P(ImageTypeCode, FollowsModeSheetTypeAndPageInformation)
{
    const TypeCodeCase& c = GetParam();
    EXPECT_EQ(BookScanRules::imageTypeCode(c.uiScan, c.mode, c.sheetType, c.info), c.code);
}

// SourceType, CustomRendered, FaceDetectedCount.
INSTANTIATE_TEST_SUITE_P(Pages, ImageTypeCode,
    testing::Values(
        TypeCodeCase {"AutoScanPlain", false, 3, 1, {0, 0, 0}, 0},
        TypeCodeCase {"AutoScanSourceTypeThree", false, 3, 0, {3, 0, 0}, 5},
        TypeCodeCase {"AutoScanRenderedOneFace", false, 3, 0, {0, 1, 1}, 21},
        TypeCodeCase {"AutoScanRenderedNoFace", false, 3, 0, {0, 1, 0}, 23},
        TypeCodeCase {"AutoScanRenderedButSourceOne", false, 3, 0, {1, 1, 0}, 0},
        TypeCodeCase {"PlatenDocument", false, 0, 0, {0, 0, 0}, 1},
        TypeCodeCase {"PlatenColourPhoto", false, 0, 1, {0, 0, 0}, 2},
        TypeCodeCase {"PlatenGreyPhoto", false, 0, 3, {0, 0, 0}, 2},
        TypeCodeCase {"PhotoRenderedOneFace", false, 0, 1, {0, 1, 1}, 31},
        TypeCodeCase {"PhotoRenderedNoFace", false, 0, 3, {2, 1, 0}, 33},
        TypeCodeCase {"PhotoRenderedTwoFacesKeepsTwo", false, 0, 1, {0, 1, 2}, 2},
        TypeCodeCase {"FeederTextRenderedOneFace", false, 1, 5, {0, 1, 1}, 21},
        TypeCodeCase {"DriverWindowPageAlwaysZero", true, 0, 1, {3, 1, 1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BookScanRules, FileSourceIsTwoOnlyForTheReflectiveLightPath)
{
    EXPECT_EQ(BookScanRules::fileSource(0), 2);
    EXPECT_EQ(BookScanRules::fileSource(1), 1);
    EXPECT_EQ(BookScanRules::fileSource(2), 1);
}

// The result is a number of quarter turns, added up modulo four. Odd page ids of a two-sided type
// add 2 when bindDirection is 0, and feederDirection 1 adds 3 on either side. The record is
// changed step by step, so each expectation depends on the assignments above it.
TEST(BookScanRules, HighSpeedDuplexPagesTurn)
{
    constexpr std::int64_t kTwoSided = 6;
    ScanTypeInfo t {};
    t.nowADFAuto = 1;
    t.bindDirection = 0;
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, kTwoSided, 0), 0);
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, kTwoSided, 1), 2) << "odd ids are back sides, turned 180 degrees";
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, 0, 1), 0) << "a single-sided type has no back sides";
    t.feederDirection = 1;
    // Page 2 is a front side, so it gets the feed turn alone.
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, kTwoSided, 2), 3);
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, kTwoSided, 3), 1) << "2 + 3 gives 1";
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, 5, 3), 3) << "single-sided: the feed turn alone";
    t.bindDirection = 1;
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, kTwoSided, 3), 3) << "bound at the top: no half turn";
    // bindDirection is still 1 from the step above, so neither a half turn nor a feed turn is left
    // for this page.
    t.nowADFAuto = 0;
    t.feederDirection = 0;
    EXPECT_EQ(BookScanRules::highSpeedQuarterTurns(t, kTwoSided, 1), 0);
}

// The option is a sum of bits: direction detection gives 4 and tilt correction 2, so both together
// give 6.
TEST(BookScanRules, CorrectionOptionFromTheTypeButNeverForDriverWindowPages)
{
    ScanTypeInfo t {};
    t.directionDetection = kOptionChoiceBit;
    t.tiltCorrection = kOptionChoiceBit;
    EXPECT_EQ(BookScanRules::correctionOption(t, false), 6);
    EXPECT_EQ(BookScanRules::correctionOption(t, true), 0);
    // The forced-off bit wins over the choice bit, which takes the 2 away and leaves 4.
    t.tiltCorrection = kOptionChoiceBit | kOptionForcedOffBit;
    EXPECT_EQ(BookScanRules::correctionOption(t, false), 4);
}

TEST(BookScanRules, FreeSpaceBoundary)
{
    // The limit is 850 MiB, 850 times 1,048,576 bytes. Exactly that much free space is enough; one
    // byte less asks.
    EXPECT_FALSE(BookScanRules::asksForDiskSpace(891'289'600));
    EXPECT_TRUE(BookScanRules::asksForDiskSpace(891'289'599));
    EXPECT_TRUE(BookScanRules::asksForDiskSpace(-1)) << "unknown free space asks";
}

class DiskSpacePath : public TempHome { };

// A free-space query needs an existing path. In the second case neither SCN_MFP nor its parent
// "later" exists, so the search climbs two levels to the home folder.
TEST_F(DiskSpacePath, IsThePageFolderOrItsNearestExistingParent)
{
    const QString home = QDir::homePath();
    QDir().mkpath(home + QStringLiteral("/scans/SCN_MFP"));
    EXPECT_EQ(BookScanRules::diskSpacePath(home + QStringLiteral("/scans/SCN_MFP")), home + QStringLiteral("/scans/SCN_MFP"));
    EXPECT_EQ(BookScanRules::diskSpacePath(home + QStringLiteral("/later/SCN_MFP")), home)
        << "a folder not made yet counts its parent's volume, never the root's by default";
}

// One filled sheet type, its values distinct, so a value landing in the
// wrong setter shows.
ScanTypeInfo filledType(std::int64_t sheetType)
{
    ScanTypeInfo t {};
    t.enable = 1;
    t.numSizes = 3;
    t.sheetSize = 24;
    t.sheetSizeCustom = Rect {100, 50, 2970, 2100}; // top, left, bottom, right
    t.numResolusions = 4;
    // Differs for each sheet type, for instance 155 for type 5, so settings read from the wrong
    // type's record show up as a wrong resolution.
    t.resolution = 150 + sheetType;
    t.numMoires = 2;
    t.moire = kOptionChoiceBit;
    t.numSharpness = 2;
    t.sharpness = 0;
    t.numPreviews = 2;
    t.preview = 1;
    // Deliberately not the 24 of sheetSize, so the test can tell which of the two sizes was sent.
    t.numSizes_ADFAuto = 2;
    t.sheetSize_ADFAuto = 7;
    t.paperRejection = 1;
    t.numRejections = 2;
    t.feederDirection = 1;
    t.bindDirection = 0;
    t.numPrevents = 2;
    t.prevent = kOptionChoiceBit;
    t.numShadows = 2;
    t.shadow = kOptionChoiceBit;
    t.autoColorCorrect = kOptionChoiceBit;
    // As new records have it: automatic duplex on for single-sided types too.
    t.nowADFAuto = 1;
    return t;
}

struct PushCase {
    std::int32_t mode;
    std::int64_t sheetType;
    int documentType;   // -1: never sent
};

class SettingsPush : public testing::TestWithParam<PushCase> { };

// Fills the records of all sheet types, selects one, pushes the settings and reads back what the
// scanner object holds. The expectations branch on the mode because the same record is sent
// differently for the platen (0), the feeder (1) and automatic scans (3).
TEST_P(SettingsPush, EverySettingOfTheSheetTypeReachesTheScanner)
{
    const PushCase& c = GetParam();
    ScanPref pref {};
    pref.sheetType = c.sheetType;
    for (int i = 0; i < kNumSheetTypes; ++i)
        pref.typeInfo[i] = filledType(i);
    const ScanTypeInfo& t = pref.typeInfo[c.sheetType];
    Str255 name;
    name.assign(QStringLiteral("tessaro:mfp-a4"));

    CPlatenry scanner;
    // The true asks for high-speed transfer and shows up below as jpegQuality 1; the test of
    // negative counts passes false and expects 0.
    BookScanRules::pushSettings(scanner, c.mode, pref, true, name);
    const ScanSettings& s = scanner.pushedSettings();

    EXPECT_EQ(s.deviceName, QStringLiteral("tessaro:mfp-a4"));
    EXPECT_EQ(s.scanType, c.mode);
    // An automatic scan sends a colour mode in place of the sheet type.
    if (c.mode == 3)
        EXPECT_EQ(s.colorMode, 0);
    else
        EXPECT_EQ(s.manuscriptType, c.sheetType);
    // The record has nowADFAuto on for every type, but the platen must ignore it. Where it counts,
    // the feeder's own size code 7 is sent and no custom rectangle goes with it.
    const bool automaticDuplex = (c.mode == 1 || c.mode == 3) && t.nowADFAuto;
    if (automaticDuplex) {
        EXPECT_EQ(s.sizeCode, 7);
        EXPECT_FALSE(s.hasCustomRect);
    } else {
        EXPECT_EQ(s.sizeCode, 24);
        // The record's lengths are divided by ten on the way: left 50 arrives as 5.0 and bottom
        // 2970 as 297.0. Four different values also reveal swapped sides, since Rect starts with
        // top and not left.
        EXPECT_FLOAT_EQ(s.customLeft, 5.0F);
        EXPECT_FLOAT_EQ(s.customTop, 10.0F);
        EXPECT_FLOAT_EQ(s.customRight, 210.0F);
        EXPECT_FLOAT_EQ(s.customBottom, 297.0F);
    }
    if (c.mode == 1) {
        // Sheet types from 6 up are the two-sided ones. Types below 6 must give duplex 0 although
        // their records have automatic duplex on.
        const bool twoSided = c.sheetType >= 6;
        EXPECT_EQ(s.duplex, twoSided ? 1 : 0) << "only two-sided types feed both sides";
        // feederDirection 1 is sent as 3, the same three quarter turns that highSpeedQuarterTurns
        // adds. The 2 for the rear image is the half turn that goes with bindDirection 0.
        EXPECT_EQ(s.orientation, 3);
        EXPECT_EQ(s.rotateRearImage, twoSided ? 2 : 0) << "a single-sided type has no back sides to turn";
    } else {
        EXPECT_EQ(s.duplex, 0);
        EXPECT_EQ(s.orientation, 0);
    }
    EXPECT_EQ(s.resolution, 150 + c.sheetType);
    EXPECT_EQ(s.moire, kOptionChoiceBit);
    EXPECT_EQ(s.outline, 0);
    EXPECT_EQ(s.preview, 1);
    EXPECT_EQ(s.adfRejection, 1);
    // A type that is never sent is compared with 0, so this check alone cannot tell unsent from a
    // sent 0.
    EXPECT_EQ(s.documentType, c.documentType < 0 ? 0 : c.documentType);
    EXPECT_EQ(s.removeBackground, 1);
    EXPECT_EQ(s.jpegQuality, 1);
    EXPECT_EQ(s.cubs, kOptionChoiceBit);
    // Brightness and threshold do not come from the filled record; they are 0 and 72 in every
    // mode. The flag is needed because a brightness of 0 would otherwise look the same as one that
    // was never pushed.
    EXPECT_TRUE(s.brightnessSet);
    EXPECT_EQ(s.brightness, 0);
    EXPECT_TRUE(s.thresholdSet);
    EXPECT_EQ(s.threshold, 72);
    EXPECT_EQ(s.calibration, 0);
    EXPECT_EQ(s.autoImageProcess, kOptionChoiceBit);
}

// On the platen, sheet types 1 and 3 expect document type 2, type 4 expects 3 and the others 1.
// The feeder rows all expect 1, and the automatic scan 0.
INSTANTIATE_TEST_SUITE_P(SheetTypes, SettingsPush,
    testing::Values(PushCase {0, 0, 1}, PushCase {0, 1, 2}, PushCase {0, 2, 1}, PushCase {0, 3, 2},
                    PushCase {0, 4, 3}, PushCase {0, 5, 1}, PushCase {1, 0, 1}, PushCase {1, 2, 1},
                    PushCase {1, 5, 1}, PushCase {1, 6, 1}, PushCase {1, 7, 1}, PushCase {1, 8, 1},
                    PushCase {3, 0, 0}),
    [](const auto& info) {
        // Mode and sheet type together are unique among the rows, giving names such as
        // Mode1Sheet6; googletest refuses duplicate names.
        return "Mode" + std::to_string(info.param.mode) + "Sheet" + std::to_string(info.param.sheetType);
    });

// The counts decide whether pushSettings sends a value, while pushSheetTypeChange sends size and
// resolution regardless. The same record is used for both calls to show the difference.
TEST(SettingsPushCounts, NegativeCountsSendNothingButThePopUpChangeSendsTheSize)
{
    ScanPref pref {};
    pref.sheetType = 0;
    ScanTypeInfo& t = pref.typeInfo[0];
    t.numSizes = -1;
    t.sheetSize = 5;
    t.sheetSizeCustom = Rect {0, 0, 1000, 800};
    t.numResolusions = -1;
    t.resolution = 600;
    // A count of 0 is enough to hold back the paper rejection, although the setting itself is on.
    t.numRejections = 0;
    t.paperRejection = 1;
    Str255 name;
    name.assign(QStringLiteral("tessaro:mfp-a4"));

    CPlatenry scanner;
    BookScanRules::pushSettings(scanner, 0, pref, false, name);
    // In the pushed settings -1 stands for a value that was not sent, so the record's 5 and 600
    // must not appear yet.
    EXPECT_EQ(scanner.pushedSettings().sizeCode, -1);
    EXPECT_FALSE(scanner.pushedSettings().hasCustomRect);
    EXPECT_EQ(scanner.pushedSettings().resolution, -1);
    EXPECT_EQ(scanner.pushedSettings().adfRejection, -1);
    EXPECT_EQ(scanner.pushedSettings().jpegQuality, 0) << "no high-speed transfer";

    // The counts are still -1, yet size 5 and resolution 600 now arrive, and the right edge of 800
    // becomes 80.0.
    BookScanRules::pushSheetTypeChange(scanner, 0, 0, t, name);
    EXPECT_EQ(scanner.pushedSettings().sizeCode, 5);
    EXPECT_FLOAT_EQ(scanner.pushedSettings().customRight, 80.0F);
    EXPECT_EQ(scanner.pushedSettings().resolution, 600);
}

// The call writes to the record it is given: size 21 sets nowMerge in t itself, so callers must
// pass the record they mean to keep.
TEST(SettingsPushCounts, MergeSizeFromThePopUpTurnsMergeOn)
{
    ScanTypeInfo t {};
    t.sheetSize = 21;
    Str255 name;
    CPlatenry scanner;
    BookScanRules::pushSheetTypeChange(scanner, 0, 0, t, name);
    EXPECT_EQ(t.nowMerge, 1);
}

} // namespace

namespace {

struct ToolCase {
    const char* name;
    BookScanRules::ToolCounts counts;
    // zoom, colour correction, release of the colour toggle, Trimming,
    // rotations and flip, check all, uncheck all
    BookScanRules::ToolStates states;
};

class ToolEnabling : public testing::TestWithParam<ToolCase> { };

// Zoom needs exactly one picture, and a highlighted list row counts as one if the grid has no
// selection. Trimming needs one picture selected in the grid, rotation at least one. Colour
// correction also needs that one picture to be correctable, and its toggle is released when the
// grid has no valid selection. Checking all depends on valid items: with three items, two valid
// and both checked, it is off.
TEST_P(ToolEnabling, FollowsTheSelection)
{
    const ToolCase& c = GetParam();
    const auto states = BookScanRules::toolStates(false, c.counts);
    // Stops the test here if there is no value, because the lines below dereference the optional.
    ASSERT_TRUE(states.has_value());
    EXPECT_EQ(states->zoom, c.states.zoom);
    EXPECT_EQ(states->colorCorrect, c.states.colorCorrect);
    EXPECT_EQ(states->releaseColorCorrect, c.states.releaseColorCorrect);
    EXPECT_EQ(states->trimming, c.states.trimming);
    EXPECT_EQ(states->rotate, c.states.rotate);
    EXPECT_EQ(states->checkAll, c.states.checkAll);
    EXPECT_EQ(states->uncheckAll, c.states.uncheckAll);
}

// Counts: hasImage, items, valid, checked, selected valid, list highlighted, correctable.
INSTANTIATE_TEST_SUITE_P(Selections, ToolEnabling,
    testing::Values(
        ToolCase {"EmptyPanel", {false, 0, 0, 0, 0, false, false},
                  {false, false, true, false, false, false, false}},
        ToolCase {"NothingSelected", {true, 3, 3, 0, 0, false, true},
                  {false, false, true, false, false, true, false}},
        ToolCase {"ListHighlightCountsAsOneWithoutEdits", {true, 3, 3, 0, 0, true, true},
                  {true, false, true, false, false, true, false}},
        ToolCase {"OneCorrectablePicture", {true, 3, 3, 1, 1, false, true},
                  {true, true, false, true, true, true, true}},
        ToolCase {"OnePictureNotCorrectable", {true, 3, 3, 1, 1, false, false},
                  {true, false, false, true, true, true, true}},
        ToolCase {"TwoSelectedRotateAndFlipOnly", {true, 3, 3, 2, 2, false, true},
                  {false, false, false, false, true, true, true}},
        ToolCase {"GridSelectionWinsOverTheList", {true, 3, 3, 0, 2, true, true},
                  {false, false, false, false, true, true, false}},
        ToolCase {"EveryValidItemChecked", {true, 3, 2, 2, 0, false, false},
                  {false, false, true, false, false, false, true}},
        ToolCase {"EveryItemInvalid", {true, 2, 0, 0, 0, false, false},
                  {false, false, true, false, false, false, false}}),
    [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

// While a scan runs the result is empty, which differs from a set of states that are all false:
// the caller gets nothing to apply. The counts passed here would otherwise enable several tools.
TEST(ToolEnabling, NothingChangesWhileAScanRuns)
{
    EXPECT_FALSE(BookScanRules::toolStates(true, {true, 3, 3, 3, 1, false, true}).has_value());
}

} // namespace

namespace {

// One row of inputs and expected guidance. The numbers in the field names count from one while the
// arrays count from zero, so message2 is compared with messages[1] and label3 with labels[2].
struct GuidanceCase {
    const char* name;
    std::int32_t mode;
    bool film;
    bool feeder;
    bool useDriver;
    const char* title;
    bool feederView;
    const char* image;
    const char* message2;
    const char* message4;
    const char* label2;
    const char* label3;
    bool thirdLine;
    bool image3;
};

class EmptyPanelGuidance : public testing::TestWithParam<GuidanceCase> { };

TEST_P(EmptyPanelGuidance, FollowsModeModelAndDriverBox)
{
    const GuidanceCase& c = GetParam();
    const BookScanRules::Guidance g = BookScanRules::guidance(c.mode, c.film, c.feeder, c.useDriver);
    EXPECT_EQ(g.titleKey, QLatin1String(c.title));
    EXPECT_EQ(g.feederView, c.feederView);
    EXPECT_EQ(g.image, QLatin1String(c.image));
    EXPECT_EQ(g.messages[1], QLatin1String(c.message2));
    EXPECT_EQ(g.messages[3], QLatin1String(c.message4));
    EXPECT_EQ(g.labels[1], QLatin1String(c.label2));
    EXPECT_EQ(g.labels[2], QLatin1String(c.label3));
    EXPECT_EQ(g.thirdLine, c.thirdLine);
    EXPECT_EQ(g.image3, c.image3);
}

// The driver box replaces the second message and second label and drops the third line, but leaves
// title, picture and third label as they were. In automatic mode a film model wins over a feeder:
// the first such row has both and expects the film picture. The feeder view is expected even for
// the model with a platen only.
INSTANTIATE_TEST_SUITE_P(Modes, EmptyPanelGuidance,
    testing::Values(
        GuidanceCase {"Platen", 0, false, true, false, "IDS_SCAN1_MSG_2", false, "ScanImageBOOK", "IDS_SCAN1_MSG_10",
            "", "IDS_SCAN1_MSG_13", "IDS_SCAN1_MSG_14", true, true},
        GuidanceCase {"PlatenWithDriver", 0, false, true, true, "IDS_SCAN1_MSG_2", false, "ScanImageBOOK",
            "IDS_SUB_MSG_7", "", "IDS_SUB_MSG_43", "IDS_SCAN1_MSG_14", false, true},
        GuidanceCase {"Feeder", 1, false, true, false, "IDS_ADF1_MSG_2", true, "ScanImageADF", "IDS_ADF1_MSG_14", "",
            "IDS_ADF1_MSG_18", "IDS_ADF1_MSG_19", true, true},
        GuidanceCase {"FeederWithDriver", 1, false, true, true, "IDS_ADF1_MSG_2", true, "ScanImageADF",
            "IDS_SUB_MSG_7", "", "IDS_SUB_MSG_43", "IDS_ADF1_MSG_19", false, true},
        GuidanceCase {"AutoOnAFilmModel", 3, true, true, false, "IDS_AUTOSCAN1_MSG2", true, "scanner_auto_film",
            "IDS_ADF1_MSG_15", "IDS_FILM1_MSG_13", "IDS_ADF1_MSG_19", "", true, false},
        GuidanceCase {"AutoWithAFeeder", 3, false, true, false, "IDS_AUTOSCAN1_MSG2", true, "scanner_auto_adf",
            "IDS_ADF1_MSG_15", "", "IDS_ADF1_MSG_19", "", true, false},
        GuidanceCase {"AutoPlatenOnly", 3, false, false, false, "IDS_AUTOSCAN1_MSG2", true, "scanner_auto",
            "IDS_ADF1_MSG_15", "", "IDS_ADF1_MSG_19", "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SliderCase {
    const char* name;
    bool enabled;
    int value;
    bool slider;
    bool zoomIn;
    bool zoomOut;
};

class SliderEnabling : public testing::TestWithParam<SliderCase> { };

// The slider runs from 0 to 4. At 0 there is nothing to zoom out to and at 4 nothing to zoom in
// to, while 2 allows both. When disabled, all three controls are off even at 2, so position alone
// does not enable a button.
TEST_P(SliderEnabling, ZoomButtonsStopAtTheEnds)
{
    const SliderCase& c = GetParam();
    const auto states = BookScanRules::sliderStates(c.enabled, c.value, 0, 4);
    EXPECT_EQ(states.slider, c.slider);
    EXPECT_EQ(states.zoomIn, c.zoomIn);
    EXPECT_EQ(states.zoomOut, c.zoomOut);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderEnabling,
    testing::Values(SliderCase {"Off", false, 2, false, false, false},
        SliderCase {"Smallest", true, 0, true, true, false}, SliderCase {"Middle", true, 2, true, true, true},
        SliderCase {"Largest", true, 4, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
