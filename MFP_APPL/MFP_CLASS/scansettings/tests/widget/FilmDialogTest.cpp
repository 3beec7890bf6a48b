// The film scan-settings dialog: OK answers 1 and stores the record even
// without a change, every signature's record reaches the scanner object,
// push-scan records keep their film type's position and never sharpen, a
// run limited for PICT refuses 4,800 dpi, one-click runs offer only the
// film types a one-click setting can name.

#include "ScanDialogFixture.h"
#include "mfpScanDlog_FILMDelegate.h"

#include "ScanCodes.h"
#include "ScanSettings_p.h"
#include "mfpMessageDlgDelegate.h"

#include "FixedRecord.h"
#include "LocalizedString.h"

#include <QCheckBox>

namespace {

// The film source number, which the scanner object also receives as scanType.
constexpr std::int32_t kFilm = 2;
// The signature alone does not start push-scan mode; a test that wants it also calls
// mSetFromPushScan.
constexpr FourCharCode kPushSignature = fourcc("PCIT");

// Fixture for the film tests, with a new dialog for each test. Two things come out of an OK here
// and are checked separately: the record handed to the core for storing, and the settings pushed
// to the scanner object.
class FilmDialog : public ScanDialogTest {
protected:
    void SetUp() override
    {
        ScanDialogTest::SetUp();
        mfpScanDlog_FILMDelegate::setSharedForTest(std::make_unique<mfpScanDlog_FILMDelegate>());
        dialog = &mfpScanDlog_FILMDelegate::shared();
    }
    void TearDown() override
    {
        mfpScanDlog_FILMDelegate::setSharedForTest(nullptr);
        // Dropped along with the dialog, so no message panel outlives the test that opened it.
        mfpMessageDlgDelegate::setSharedForTest(nullptr);
        ScanDialogTest::TearDown();
    }

    // Starts the dialog without a one-click kind. Tests that need one script the dialog and call
    // mStart themselves.
    int run(ScanPref* record, FourCharCode signature, const std::function<void()>& work)
    {
        dialogs->expectDialog(QStringLiteral("mfpScanDlog_FILMDelegate"), [&](QDialog&) {
            work();
            return dialog->result();
        });
        return dialog->mStart(kFilm, record, signature, false);
    }

    // Takes a film type code; its row depends on the run, as some runs list five types and others
    // three.
    bool chooseType(std::int32_t type)
    {
        return choose(dialog->mScanSheetKindPop, dialog->mKindPopIndex2ScanType, type);
    }

    mfpScanDlog_FILMDelegate* dialog = nullptr;
};

TEST_F(FilmDialog, OkWithoutAChangeAnswersOneAndStoresTheRecord)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kMSIT);
    const ScanPref before = record;
    const int answer = run(&record, kMSIT, [&] { dialog->ok(); });
    // No change is needed for a 1 here: OK itself is the answer, and the unchanged record is still
    // stored once.
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(sameRecord(record, before));
    ASSERT_EQ(core.stored.size(), 1U);
    EXPECT_EQ(core.stored.front().source, kFilm);
}

// A one-click record belongs to its window, which stores all thirteen at
// once: OK hands the record back without storing it over the main panel's.
TEST_F(FilmDialog, OkOnAOneClickRecordAnswersOneAndStoresNothing)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kOSIT);
    dialogs->expectDialog(QStringLiteral("mfpScanDlog_FILMDelegate"), [&](QDialog&) {
        dialog->ok();
        return dialog->result();
    });
    // Kind 4 makes this a one-click run. The answer 1 tells the window to take the record over,
    // while the store list has to stay empty.
    EXPECT_EQ(dialog->mStart(kFilm, &record, kOSIT, false, 4), 1);
    EXPECT_TRUE(core.stored.empty());
}

TEST_F(FilmDialog, CancelAnswersZeroAndLeavesTheRecord)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kMSIT);
    const ScanPref before = record;
    const int answer = run(&record, kMSIT, [&] {
        // A real change comes first, so that Cancel has something to throw away.
        ASSERT_TRUE(chooseType(3));
        dialog->cancel();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(sameRecord(record, before));
    EXPECT_TRUE(core.stored.empty());
}

TEST_F(FilmDialog, OkPushesTheChosenFilmTypeWhateverTheSignature)
{
    // The main panel and push scan get the same choices; the scanner object must receive them in
    // both cases.
    for (const FourCharCode signature : {kMSIT, kPushSignature}) {
        SCOPED_TRACE(signature == kMSIT ? "main panel" : "push scan");
        ScanPref record = defaultRecord(*dialog, kFilm, signature);
        run(&record, signature, [&] {
            ASSERT_TRUE(chooseType(4));
            ASSERT_TRUE(choose(dialog->mScanRezPop, dialog->mRezPopIndex2ScanRez, 600));
            dialog->ok();
        });
        EXPECT_EQ(record.sheetType, 4);
        EXPECT_EQ(record.typeInfo[4].resolution, 600);
        // What the scanner object was given by OK: the source arrives as scanType and the record's
        // sheetType as manuscriptType.
        const ScanSettings& pushed = scanner->pushedSettings();
        EXPECT_EQ(pushed.scanType, kFilm);
        EXPECT_EQ(pushed.manuscriptType, 4);
        EXPECT_EQ(pushed.resolution, 600);
    }
}

TEST_F(FilmDialog, PushScanRecordsKeepTheFilmTypePositionAndNeverSharpen)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kPushSignature);
    // filmType is the position among the three types offered here, 2, 3 and 4. Type 2 is position
    // 0 and type 4 is position 2, so choosing 4 must move filmType from 0 to 2.
    record.sheetType = 2;
    record.filmType = 0;
    // Set before the start; the mode lasts until OK, which clears it again.
    dialog->mSetFromPushScan(true);
    run(&record, kPushSignature, [&] {
        EXPECT_EQ(dialog->mScanSheetKindPop->count(), 3);
        EXPECT_TRUE(dialog->mScanSheetKindPop->isEnabled());
        ASSERT_TRUE(chooseType(4));
        EXPECT_EQ(dialog->mScanPrefNew.filmType, 2);
        EXPECT_FALSE(dialog->mSharpnessCB->isEnabled());
        EXPECT_FALSE(dialog->mSharpnessCB->isChecked());
        dialog->ok();
    });
    EXPECT_EQ(record.sheetType, 4);
    EXPECT_EQ(record.filmType, 2);
    EXPECT_EQ(record.typeInfo[4].sharpness, 0) << "OK takes the switched-off box";
    EXPECT_FALSE(dialog->mFromPushScan) << "OK ends push-scan mode";
}

// One row of the limit test: the dpi picked, whether an alert refuses it, and the dpi the record
// holds after OK. The name becomes the ending of the test's name, so it has to be unique and free
// of spaces.
struct LimitCase {
    const char* name;
    bool pictLimit;
    std::int32_t chosen;
    bool refused;
    std::int32_t stored;
};

class FilmDialogLimit : public FilmDialog, public testing::WithParamInterface<LimitCase> { };

TEST_P(FilmDialogLimit, RefusesHighResolutionsOnlyInALimitedRun)
{
    const LimitCase& c = GetParam();
    ScanPref record = defaultRecord(*dialog, kFilm, kMSIT);
    record.sheetType = 1;
    // A value that both kinds of run accept, and the one a refused choice must fall back to.
    record.typeInfo[1].resolution = 600;
    // An alert is queued just for the refused case; the other two must get through without one.
    if (c.refused)
        alerts->expect(QStringLiteral("IDS_ERROR13_MSG_2"), 0);
    dialog->mSetPictLimit(c.pictLimit);
    run(&record, kMSIT, [&] {
        // Being true means that the item was found and picked, not that it was accepted; a refusal
        // shows later in the stored value.
        ASSERT_TRUE(choose(dialog->mScanRezPop, dialog->mRezPopIndex2ScanRez, c.chosen));
        dialog->ok();
    });
    EXPECT_EQ(record.typeInfo[1].resolution, c.stored);
    EXPECT_FALSE(dialog->mPictLimit) << "the limit holds for one run";
}

// Under the limit 4,800 falls back to 600 and 2,400 is taken; without it 4,800 is taken too. The
// refusal therefore needs both the limit and the high value.
INSTANTIATE_TEST_SUITE_P(FilmDialog, FilmDialogLimit,
    testing::Values(LimitCase {"Limited4800IsRefused", true, 4800, true, 600},
        LimitCase {"Limited2400IsTaken", true, 2400, false, 2400},
        LimitCase {"Unlimited4800IsTaken", false, 4800, false, 4800}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilmDialog, ALimitedRunFallsBackTo1200WhenTheChosenTypeHolds4800)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kMSIT);
    record.sheetType = 1;
    // The high value sits in type 3 while type 1 is shown, so the limit is not met until the type
    // changes and the resolution list is filled for type 3.
    record.typeInfo[3].resolution = 4800;
    alerts->expect(QStringLiteral("IDS_ERROR13_MSG_2"), 0);
    dialog->mSetPictLimit(true);
    run(&record, kMSIT, [&] {
        ASSERT_TRUE(chooseType(3));
        // The row is translated back to dpi through the table, because the pop-up itself knows
        // rows and titles.
        EXPECT_EQ(dialog->mRezPopIndex2ScanRez[std::size_t(dialog->mScanRezPop->currentIndex())], 1200)
            << "the default item is selected";
        dialog->ok();
    });
    EXPECT_EQ(record.sheetType, 3);
    EXPECT_EQ(record.typeInfo[3].resolution, 1200);
}

TEST_F(FilmDialog, OneClickRunsOfferOnlyTheTypesAOneClickSettingNames)
{
    struct Case {
        const char* name;
        std::int32_t oneClickKind;
        std::vector<std::int32_t> types;
        const char* firstTitle;
    };
    // Kind 4 leaves out types 0 and 1, so the first title changes as well. The signature is the
    // same in both cases, which leaves the kind as the sole cause.
    const Case cases[] = {
        {"one-click setting", 4, {2, 3, 4}, "IDS_ONECLICK_DLG_MSG_18"},
        {"film panel", -1, {0, 1, 2, 3, 4}, "IDS_FILM1_MSG_4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanPref record = defaultRecord(*dialog, kFilm, kMSIT);
        // Type 2 is in both lists but on different rows, 0 and 2, so the selection has to be found
        // by code and not by position.
        record.sheetType = 2;
        dialogs->expectDialog(QStringLiteral("mfpScanDlog_FILMDelegate"), [&](QDialog&) {
            EXPECT_EQ(itemValues(dialog->mScanSheetKindPop, dialog->mKindPopIndex2ScanType), c.types);
            EXPECT_EQ(dialog->mScanSheetKindPop->itemText(0), LocalizedString(QLatin1String(c.firstTitle)));
            EXPECT_EQ(dialog->mKindPopIndex2ScanType[std::size_t(dialog->mScanSheetKindPop->currentIndex())], 2);
            dialog->ok();
            return dialog->result();
        });
        EXPECT_EQ(dialog->mStart(kFilm, &record, kMSIT, false, c.oneClickKind), 1);
        EXPECT_FALSE(dialog->mCalledOneClick) << "the one-click mark ends with its run";
    }
}

} // namespace
