// The film panel's decisions: names of the film types, the guidance of the
// empty panel, the settings a film type pushes and the end-of-scan alerts.

#include "FilmScanRules.h"

#include "CPlatenry.h"
#include "MacTypes.h"
#include "ScanSettings_p.h"

#include <gtest/gtest.h>

namespace {

// Empty expected texts stand for a sheet type without a name. Comparing with an empty
// QLatin1String accepts a null QString as well as an empty one.
struct FilmTypeCase {
    const char* name;
    std::int64_t sheetType;
    const char* counter;
    const char* sizeKey;
};

class FilmTypeNames : public testing::TestWithParam<FilmTypeCase> { };

// The counter name and the size text are looked up separately, so both are checked for the same
// type to keep the two tables in step.
TEST_P(FilmTypeNames, NameTheCounterAndTheSizeTextOfKnownTypesOnly)
{
    const FilmTypeCase& c = GetParam();
    EXPECT_EQ(FilmScanRules::counterName(c.sheetType), QLatin1String(c.counter));
    EXPECT_EQ(FilmScanRules::sizeTextKey(c.sheetType), QLatin1String(c.sizeKey));
}

// Types 0 to 4 are known; 5 and -1 lie just outside each end and must give empty texts instead of
// reading past a table. The size keys do not follow the type numbers: type 2 has MSG_51 and type 3
// has MSG_50, so the key cannot be computed from the type.
INSTANTIATE_TEST_SUITE_P(FilmScanRules, FilmTypeNames,
    testing::Values(FilmTypeCase {"Auto", 0, "Auto_Film", "IDS_FILM1_MSG_4"},
        FilmTypeCase {"ColorNegative", 1, "ColorNegaFilm", "IDS_FILM1_MSG_5"},
        FilmTypeCase {"ColorPositive", 2, "ColorPositiveFilm", "IDS_FILM1_MSG_51"},
        FilmTypeCase {"BWNegative", 3, "BWNegaFilm", "IDS_FILM1_MSG_50"},
        FilmTypeCase {"BWPositive", 4, "BWPositiveFilm", "IDS_FILM1_MSG_52"},
        FilmTypeCase {"BeyondTheTable", 5, "", ""}, FilmTypeCase {"Negative", -1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the two switches and the texts they can change. The title is the same in all cases and is
// therefore checked in the test itself.
struct FilmGuidanceCase {
    const char* name;
    bool adapterUnit;
    bool useDriver;
    const char* first;
    const char* second;
    const char* third;
    const char* thirdLabel;
    const char* fourth;
};

class FilmGuidance : public testing::TestWithParam<FilmGuidanceCase> { };

// Messages and labels are parallel arrays, so swapping steps must move both. The last check
// derives the expected label from the message actually found in first place: MSG_6 goes with
// MSG_9, otherwise MSG_10 is due.
TEST_P(FilmGuidance, AdapterUnitSwapsTheFirstStepsAndTheDriverBoxTheThird)
{
    const FilmGuidanceCase& c = GetParam();
    const BookScanRules::Guidance g = FilmScanRules::guidance(c.adapterUnit, c.useDriver);
    EXPECT_EQ(g.titleKey, QStringLiteral("IDS_FILM1_MSG_2"));
    EXPECT_EQ(g.messages[0], QLatin1String(c.first));
    EXPECT_EQ(g.messages[1], QLatin1String(c.second));
    EXPECT_EQ(g.messages[2], QLatin1String(c.third));
    EXPECT_EQ(g.labels[2], QLatin1String(c.thirdLabel));
    EXPECT_EQ(g.messages[3], QLatin1String(c.fourth));
    // Each step keeps its own label when the steps change places.
    EXPECT_EQ(g.labels[0], g.messages[0] == QLatin1String("IDS_FILM1_MSG_6") ? QStringLiteral("IDS_FILM1_MSG_9")
                                                                             : QStringLiteral("IDS_FILM1_MSG_10"));
}

// The adapter unit puts MSG_7 before MSG_6 and empties the fourth step, leaving the third alone.
// The driver box replaces the message and label of the third step and leaves the order and the
// fourth step as they are.
INSTANTIATE_TEST_SUITE_P(FilmScanRules, FilmGuidance,
    testing::Values(FilmGuidanceCase {"HolderFirst", false, false, "IDS_FILM1_MSG_6", "IDS_FILM1_MSG_7",
                        "IDS_FILM1_MSG_8", "IDS_FILM1_MSG_11", "IDS_FILM1_MSG_12"},
        FilmGuidanceCase {"AdapterUnitFirst", true, false, "IDS_FILM1_MSG_7", "IDS_FILM1_MSG_6", "IDS_FILM1_MSG_8",
            "IDS_FILM1_MSG_11", ""},
        FilmGuidanceCase {"DriverWindow", false, true, "IDS_FILM1_MSG_6", "IDS_FILM1_MSG_7", "IDS_SUB_MSG_7",
            "IDS_SUB_MSG_43", "IDS_FILM1_MSG_12"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the size of the wanted frame is taken over; its position is ignored in favour of the
// current corner.
TEST(FilmScanRules, TheClosingNoteKeepsItsTopLeftCornerWhenItChangesFrames)
{
    struct Case {
        const char* name;
        QRectF current;
        QRectF wanted;
        QRectF expected;
    };
    const QRectF wide = FilmScanRules::kClosingNoteWideFrame;
    const QRectF tall = FilmScanRules::kClosingNoteTallFrame;
    // The moved note shows the rule in numbers: corner (-980, 300) stays and the size becomes the
    // tall 224 by 87. Equal heights count as no change, so a wanted frame of 100 by 36 leaves the
    // wide note untouched, width included. A null rectangle has its corner at (0, 0), which is
    // where a first note is placed. The first two rows also require both frame constants to share
    // one corner.
    const Case cases[] = {
        {"wide to tall", wide, tall, tall},
        {"tall back to wide", tall, wide, wide},
        {"moved note keeps its place", QRectF(-980, 300, 558, 36), tall, QRectF(-980, 300, 224, 87)},
        {"same height is no change", wide, QRectF(0, 0, 100, 36), wide},
        {"no note yet", QRectF(), tall, QRectF(0, 0, 224, 87)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilmScanRules::guideRect(c.current, c.wanted), c.expected);
    }
}

// Runs the same settings twice, with only the count of show-through choices changed, so a
// difference in the result can come from nothing else.
TEST(FilmSettingsPush, FilmTypeSettingsReachTheScannerAsAPhotoWithoutBackgroundRemoval)
{
    for (const bool preventOffered : {true, false}) {
        SCOPED_TRACE(preventOffered ? "show-through option offered and off" : "no show-through option");
        // Value initialisation zeroes the record, so fields not set below cannot bring stray
        // values into the pushed settings.
        ScanPref pref {};
        pref.sheetType = 3;
        // The settings are kept per sheet type, so this index must match pref.sheetType; otherwise
        // the push would read an empty entry.
        ScanTypeInfo& t = pref.typeInfo[3];
        t.numSizes = 1;
        t.sheetSize = 30;
        t.numResolusions = 3;
        t.resolution = 1200;
        t.numSharpness = 2;
        t.sharpness = 1;
        t.numPreviews = 2;
        t.preview = 1;
        // The selected option is 0 in both runs, so the count alone must tell an option that is
        // offered but off from one that is not offered: 2 leads to a pluv of 3, -1 to a pluv of 0.
        t.numPrevents = preventOffered ? 2 : -1;
        t.prevent = 0;
        t.autoColorCorrect = 1;
        Str255 name;
        name.assign(QStringLiteral("tessaro:mfp-a4"));

        CPlatenry scanner;
        FilmScanRules::pushSettings(scanner, pref, name);
        // Reads back what the push stored. The manuscript type follows the sheet type 3, and the
        // outline follows the sharpness.
        const ScanSettings& s = scanner.pushedSettings();
        EXPECT_EQ(s.deviceName, QStringLiteral("tessaro:mfp-a4"));
        EXPECT_EQ(s.scanType, 2);
        EXPECT_EQ(s.manuscriptType, 3);
        EXPECT_EQ(s.documentType, 2);
        EXPECT_EQ(s.removeBackground, 0);
        EXPECT_EQ(s.sizeCode, 30);
        EXPECT_EQ(s.resolution, 1200);
        EXPECT_EQ(s.outline, 1);
        EXPECT_EQ(s.preview, 1);
        EXPECT_EQ(s.adfRejection, -1);
        EXPECT_EQ(s.pluv, preventOffered ? 3 : 0);
        // The test sets no threshold, so 72 has to come from the push itself.
        EXPECT_EQ(s.threshold, 72);
        EXPECT_EQ(s.autoImageProcess, 1);
    }
}

// The status is judged first and the detail only for status 6. Statuses 2 and 3 give their message
// without a detail, while 5 and 0 give an empty key, meaning no alert.
TEST(FilmEndAlerts, StatusAndDetailChooseTheMessage)
{
    const int noPaper = 7;
    const int coverOpen = 16;
    const int jammed = 17;
    const int other = 3;
    EXPECT_EQ(FilmScanRules::endAlertKey(2, nullptr), QStringLiteral("IDS_ERROR12_MSG_2"));
    EXPECT_EQ(FilmScanRules::endAlertKey(3, nullptr), QStringLiteral("IDS_ERROR12_MSG_2"));
    EXPECT_EQ(FilmScanRules::endAlertKey(6, &jammed), QStringLiteral("IDS_ERROR12_MSG_7"));
    EXPECT_EQ(FilmScanRules::endAlertKey(6, &coverOpen), QStringLiteral("IDS_ERROR12_MSG_5"));
    EXPECT_EQ(FilmScanRules::endAlertKey(6, &noPaper), QStringLiteral("IDS_ERROR12_MSG_4"));
    // A detail without a message of its own and a missing detail both end in an empty key, so the
    // pointer has to be tested before it is read.
    EXPECT_TRUE(FilmScanRules::endAlertKey(6, &other).isEmpty());
    EXPECT_TRUE(FilmScanRules::endAlertKey(6, nullptr).isEmpty());
    EXPECT_TRUE(FilmScanRules::endAlertKey(5, nullptr).isEmpty());
    EXPECT_TRUE(FilmScanRules::endAlertKey(0, nullptr).isEmpty());
}

} // namespace
