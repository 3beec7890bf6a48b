// The platen and auto-scan settings dialog: its protocol (copy, OK with a
// byte comparison, storing only 'MSIT'), the fill from the model database,
// the rules it applies through its controls, its checks and its layout.

#include "ScanDialogFixture.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanSizeDlogDelegate.h"

#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpScanUtil.h"

#include "FixedRecord.h"
#include "LocalizedString.h"
#include "PreferenceManager.h"
#include "RegionCode.h"
#include "Startwick.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// One dialog class serves both sources; the number passed to mStart decides which of the two it
// shows.
constexpr std::int32_t kPlaten = 0;
constexpr std::int32_t kAutoScan = 3;

// Fixture for both sources of this dialog. The tests compare three copies of the settings: the
// caller's record, the working copy mScanPrefNew that the controls change, and what the core was
// given to store. Cancel drops the working copy; OK writes it back when it differs, and stores it
// for the main panel.
class PlatenDialog : public ScanDialogTest {
protected:
    void SetUp() override
    {
        ScanDialogTest::SetUp();
        mfpScanDlogDelegate::setSharedForTest(std::make_unique<mfpScanDlogDelegate>());
        dialog = &mfpScanDlogDelegate::shared();
    }
    void TearDown() override
    {
        mfpScanDlogDelegate::setSharedForTest(nullptr);
        // The size sheet and the message panel can be opened from this dialog, so their shared
        // objects go with it.
        mfpScanSizeDlogDelegate::setSharedForTest(nullptr);
        mfpMessageDlgDelegate::setSharedForTest(nullptr);
        ScanDialogTest::TearDown();
    }

    // Runs the dialog on `record`; `work` plays the user and ends the run.
    int run(std::int32_t scanType, ScanPref* record, FourCharCode signature, const std::function<void()>& work,
        std::int32_t oneClickKind = -1)
    {
        // Queued first, because mStart does not return until the dialog has been answered.
        dialogs->expectDialog(QStringLiteral("mfpScanDlogDelegate"), [&](QDialog&) {
            work();
            return dialog->result();
        });
        // Returns what the dialog reports: 1 for an OK with a change, 0 for Cancel or an OK
        // without one. The kind -1 stands for a run that is not one-click.
        return dialog->mStart(scanType, record, signature, false, oneClickKind);
    }

    // A main-panel record with the model's defaults; several tests hand it to runs under another
    // signature.
    ScanPref platenDefaults() { return defaultRecord(*dialog, kPlaten, kMSIT); }
    // Refers to the working copy and depends on sheetType at the moment of the call, so it is
    // called afresh after a change of type.
    ScanTypeInfo& shown() { return dialog->mScanPrefNew.typeInfo[dialog->mScanPrefNew.sheetType]; }
    bool chooseSize(std::int32_t code) { return choose(dialog->mScanSizePop, dialog->mSizePopIndex2ScanSize, code); }
    bool chooseResolution(std::int32_t dpi) { return choose(dialog->mScanRezPop, dialog->mRezPopIndex2ScanRez, dpi); }
    bool chooseType(std::int32_t type)
    {
        return choose(dialog->mScanSheetKindPop, dialog->mKindPopIndex2ScanType, type);
    }

    mfpScanDlogDelegate* dialog = nullptr;
};

TEST_F(PlatenDialog, OkWithoutAChangeAnswersZeroAndStoresNothing)
{
    ScanPref record = platenDefaults();
    // A copy from before the run, against which the whole record is compared, not just the fields
    // that were touched.
    const ScanPref before = record;
    const int answer = run(kPlaten, &record, kMSIT, [&] {
        // Touched and set back by hand.
        ASSERT_TRUE(chooseSize(10));
        ASSERT_TRUE(chooseSize(9));
        // Two clicks return the box to where it began, just as size 10 and then 9 do. OK judges
        // the end state, so nothing counts as changed.
        dialog->mMoareCB->click();
        dialog->mMoareCB->click();
        dialog->ok();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(sameRecord(record, before));
    EXPECT_TRUE(core.stored.empty());
}

TEST_F(PlatenDialog, AChangeIsWrittenBackAndStoredForTheMainPanelOnly)
{
    struct Case {
        FourCharCode signature;
        bool stored;
    };
    // The same two changes are made under three signatures. The caller gets them back with answer
    // 1 each time, but just the main panel's record goes to the core.
    for (const Case c : { Case { kMSIT, true }, Case { kOSIT, false }, Case { kPMIT, false } }) {
        // The core is shared by the passes of the loop; without this a store from the first would
        // be counted in the second.
        core.stored.clear();
        ScanPref record = platenDefaults();
        const int answer = run(kPlaten, &record, c.signature, [&] {
            ASSERT_TRUE(chooseSize(10));
            ASSERT_TRUE(chooseResolution(150));
            dialog->ok();
        });
        EXPECT_EQ(answer, 1) << fourccText(c.signature).toStdString();
        EXPECT_EQ(record.typeInfo[0].sheetSize, 10);
        EXPECT_EQ(record.typeInfo[0].resolution, 150);
        ASSERT_EQ(core.stored.size(), c.stored ? 1U : 0U) << fourccText(c.signature).toStdString();
        if (c.stored) {
            EXPECT_EQ(core.stored.front().source, kPlaten);
            // The stored copy has to equal the record given back, so the panel and the store
            // cannot disagree.
            EXPECT_TRUE(sameRecord(core.stored.front().record, record));
        }
    }
}

TEST_F(PlatenDialog, ABitOneThatChangedInBetweenCountsAsAChange)
{
    ScanPref record = platenDefaults();
    const int answer = run(kPlaten, &record, kMSIT, [&] {
        // The whole-area size switches the shadow option off and marks it with the forced-off bit.
        // Going back to 9 enables the box, but the mark stays in the record. The size ends where
        // it started, yet the records differ in that bit, so OK answers 1.
        ASSERT_TRUE(chooseSize(0));
        EXPECT_FALSE(dialog->mRemoveShadowCB->isEnabled()) << "no gutter shadow for the whole area";
        ASSERT_TRUE(chooseSize(9));
        EXPECT_TRUE(dialog->mRemoveShadowCB->isEnabled());
        dialog->ok();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(record.typeInfo[0].sheetSize, 9);
    EXPECT_EQ(record.typeInfo[0].shadow, kOptionForcedOffBit);
}

TEST_F(PlatenDialog, CancelKeepsTheCallersRecord)
{
    ScanPref record = platenDefaults();
    const ScanPref before = record;
    EXPECT_EQ(run(kPlaten, &record, kMSIT,
                  [&] {
                      // Changed first, so that an untouched record at the end means the working
                      // copy was dropped.
                      ASSERT_TRUE(chooseSize(10));
                      dialog->cancel();
                  }),
        0);
    EXPECT_TRUE(sameRecord(record, before));
    EXPECT_TRUE(core.stored.empty());
}

TEST_F(PlatenDialog, OnlyKinds0To12RunAsOneClickDialogs)
{
    // The two ends of the range and the nearest value outside each. Kind 13 is not kept:
    // mOneClickKind falls back to -1, as for a run that is not one-click.
    const std::pair<std::int32_t, bool> kinds[] = { { -1, false }, { 13, false }, { 0, true }, { 12, true } };
    for (const auto& [kind, oneClick] : kinds) {
        ScanPref record = platenDefaults();
        // The kind and its flag are copied by name in the capture list, because structured
        // bindings cannot be captured directly before C++20.
        run(
            kPlaten, &record, kOSIT,
            [&, kind = kind, oneClick = oneClick] {
                EXPECT_EQ(dialog->mCalledOneClick, oneClick) << kind;
                EXPECT_EQ(dialog->mOneClickKind, oneClick ? kind : -1) << kind;
                dialog->cancel();
            },
            kind);
        EXPECT_FALSE(dialog->mCalledOneClick) << "cleared by the end of the run";
    }
}

TEST_F(PlatenDialog, AMergeSizeTurnsMergeOnAndSkewTextDirectionAndColourOff)
{
    ScanPref record = platenDefaults();
    run(kPlaten, &record, kMSIT, [&] {
        // Ticked beforehand, so that the merge size has a user's choice to switch off.
        dialog->mTiltCorrectCB->click();
        ASSERT_TRUE(dialog->mTiltCorrectCB->isChecked());
        // One choice has to change several things together: size 21 sets nowMerge and takes away
        // skew, text direction and colour correction, which do not go with merging.
        ASSERT_TRUE(chooseSize(21));
        EXPECT_EQ(shown().nowMerge, 1);
        EXPECT_TRUE(dialog->mMergeCB->isChecked());
        for (QCheckBox* box : { dialog->mTiltCorrectCB, dialog->mDirectionDetectCB, dialog->mAutoColorCorrectCB }) {
            EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
            EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
        }
        // The mark is added to the old value: skew was 1 and becomes 3, while colour correction
        // was 0 and holds the forced-off bit alone.
        EXPECT_EQ(shown().tiltCorrection, 3);
        EXPECT_EQ(shown().autoColorCorrect, kOptionForcedOffBit);
        dialog->ok();
    });
    EXPECT_EQ(record.typeInfo[0].sheetSize, 21);
    EXPECT_EQ(record.typeInfo[0].nowMerge, 1);
}

TEST_F(PlatenDialog, ColourCorrectionTakesSharpeningAwayUntilItIsOffAgain)
{
    ScanPref record = platenDefaults();
    run(kPlaten, &record, kMSIT, [&] {
        // Sharpening goes 1, 3, 1. Colour correction adds the forced-off bit without clearing the
        // user's 1, so the tick comes back when colour correction is switched off. Clearing the
        // value instead would lose the choice.
        dialog->mSharpnessCB->click();
        dialog->mAutoColorCorrectCB->click();
        EXPECT_FALSE(dialog->mSharpnessCB->isEnabled());
        EXPECT_FALSE(dialog->mSharpnessCB->isChecked());
        EXPECT_EQ(shown().sharpness, 3);
        dialog->mAutoColorCorrectCB->click();
        EXPECT_TRUE(dialog->mSharpnessCB->isEnabled());
        EXPECT_TRUE(dialog->mSharpnessCB->isChecked());
        EXPECT_EQ(shown().sharpness, 1);
        dialog->cancel();
    });
}

TEST_F(PlatenDialog, HighSpeedPushScanOffersNo100200Or400Dpi)
{
    // An all-zero record, so the lists and the starting values have to come from the model while
    // the dialog is filled.
    ScanPref record {};
    record.sheetType = 0;
    // Mode and speed are set before the start, as the resolution list is built for them when the
    // dialog opens.
    dialog->mSetPushscanMode(0);
    dialog->mSetHiSpeed(true);
    const int answer = run(kPlaten, &record, kPCIT, [&] {
        EXPECT_EQ(
            itemValues(dialog->mScanRezPop, dialog->mRezPopIndex2ScanRez), (std::vector<std::int32_t> { 150, 300 }));
        // A row in the list 150, 300, so 1 means 300 dpi; the row for large sizes, 0, means 150.
        // The empty record then opens on 300.
        EXPECT_EQ(dialog->mScanRezStd, 1);
        EXPECT_EQ(dialog->mScanRezStd_Large, 0);
        EXPECT_EQ(dialog->mScanRezPop->currentText(), LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(300));
        ASSERT_TRUE(chooseResolution(150));
        dialog->ok();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(record.typeInfo[0].resolution, 150);
    // A push-scan record goes back to its caller with the change, but the core stores nothing.
    EXPECT_TRUE(core.stored.empty());
    EXPECT_FALSE(dialog->mHiSpeedNetwork) << "cleared by the end of the run";
}

TEST_F(PlatenDialog, AutoScanShowsOneItemThatStandsForTheFirstListedValue)
{
    // The user had asked not to see the automatic-scan notice again.
    PreferenceManager::sharedManager().setPrefObject(1, QStringLiteral("ShowAutoCorrectDialog_FromSubAutoScanChk"));
    // Building the defaults for this source resets it, which is what sets the notice preference
    // back from 1 to 0.
    ScanPref record = defaultRecord(*dialog, kAutoScan, kMSIT);
    EXPECT_EQ(PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("ShowAutoCorrectDialog_FromSubAutoScanChk")),
        QVariant(0))
        << "the reset shows the notice again";
    run(kAutoScan, &record, kMSIT, [&] {
        // Size and resolution are left to the scanner, so each pop-up has one disabled item that
        // names no value.
        for (QComboBox* pop : { dialog->mScanSizePop, dialog->mScanRezPop }) {
            ASSERT_EQ(pop->count(), 1);
            EXPECT_EQ(pop->itemText(0), LocalizedString(QStringLiteral("IDS_KEEP1_MSG_23")));
            EXPECT_FALSE(pop->isEnabled());
        }
        EXPECT_FALSE(dialog->mScanSizePop_Title->isEnabled());
        EXPECT_EQ(dialog->mScanSheetKindPop->currentText(), LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_12")));
        dialog->ok();
    });
    // The record still needs real values: OK writes the first entry of each of the model's lists,
    // 9 and 150, behind the automatic item.
    EXPECT_EQ(record.typeInfo[0].sheetSize, 9);
    EXPECT_EQ(record.typeInfo[0].resolution, 150);
}

TEST_F(PlatenDialog, TheTextDirectionAreaFollowsTheTypesList)
{
    ScanPref record = platenDefaults();
    run(kPlaten, &record, kMSIT, [&] {
        // Both checks are needed for the rest: with the area hidden or an offset of 0, the heights
        // below would prove nothing.
        ASSERT_FALSE(dialog->mMiddleView->isHidden());
        ASSERT_GT(dialog->mShrinkOffset, 0);
        // The height must drop by exactly mShrinkOffset for type 1 and return to this value for
        // type 0, so that switching types back and forth does not make the panel creep.
        const int withArea = dialog->height();
        ASSERT_TRUE(chooseType(1)); // photographs have no text direction
        EXPECT_TRUE(dialog->mMiddleView->isHidden());
        EXPECT_EQ(dialog->height(), withArea - static_cast<int>(dialog->mShrinkOffset));
        ASSERT_TRUE(chooseType(0));
        EXPECT_FALSE(dialog->mMiddleView->isHidden());
        EXPECT_EQ(dialog->height(), withArea);
        dialog->cancel();
    });
}

TEST_F(PlatenDialog, TheLanguagePopUpFollowsTheSystemRegion)
{
    // One region: the regCode the record starts with, the rows expected and chosen, and the
    // regCode that OK stores for the chosen row.
    struct Case {
        QLocale system;
        std::int64_t regCode;
        int items;
        int shownItem;
        int chosenItem;
        std::int64_t storedRegion;
    };
    // Rows and codes are different numbers, and their relation depends on the system region. In
    // the first case code 86 shows row 4 and choosing row 2 stores 4; in the last one, with two
    // items, row 1 stores 0.
    const Case cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), 86, 10, 4, 2, 4 },
        { QLocale(QLocale::French, QLocale::Canada), 200, 10, 0, 9, 52 },
        { QLocale(QLocale::Japanese, QLocale::Japan), 14, 2, 0, 1, 0 },
    };
    for (const Case& c : cases) {
        // Set before the record is built and the dialog opened, since the pop-up is filled for the
        // region in force at that time.
        RegionCode::setLocaleForTest(c.system);
        ScanPref record = platenDefaults();
        record.typeInfo[0].regCode = c.regCode;
        run(kPlaten, &record, kMSIT, [&] {
            EXPECT_EQ(dialog->mDetectLauguage_Pop->count(), c.items);
            EXPECT_EQ(dialog->mDetectLauguage_Pop->currentIndex(), c.shownItem);
            EXPECT_FALSE(dialog->mDetectLauguage_Pop->isEnabled()) << "text direction is off";
            // The language matters just for text direction, so the pop-up is disabled until this
            // box is ticked; the choice is made after that.
            dialog->mDirectionDetectCB->click();
            EXPECT_TRUE(dialog->mDetectLauguage_Pop->isEnabled());
            dialog->mDetectLauguage_Pop->setCurrentIndex(c.chosenItem);
            dialog->ok();
        });
        EXPECT_EQ(record.typeInfo[0].regCode, c.storedRegion);
    }
}

TEST_F(PlatenDialog, ThePictLimitRefusesSizesAndResolutionsAndKeepsThePreviousItem)
{
    ScanPref record = platenDefaults();
    dialog->mSetPictLimit(true);
    // Two refusals are expected: 600 dpi on the first size, and later the merge size. The choices
    // between them must pass without an alert.
    alerts->expect(QStringLiteral("IDS_ERROR13_MSG_2")).expect(QStringLiteral("IDS_ERROR13_MSG_2"));
    run(kPlaten, &record, kMSIT, [&] {
        ASSERT_TRUE(chooseResolution(600)); // A4 is too wide for a PICT line at 600 dpi
        EXPECT_EQ(dialog->mScanRezPop->currentText(), LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(300));
        // The limit looks at size and resolution together: 600 dpi was refused for size 9 but is
        // accepted once size 2 is chosen.
        ASSERT_TRUE(chooseSize(2));
        ASSERT_TRUE(chooseResolution(600));
        EXPECT_EQ(shown().resolution, 600);
        ASSERT_TRUE(chooseSize(21)); // merge sizes are refused from 300 dpi
        // The working resolution is 600, above the 300 dpi bound, so size 21 is refused and the
        // pop-up goes back to 2. Otherwise the list would show a size that the record does not
        // hold.
        EXPECT_EQ(dialog->mSizePopIndex2ScanSize[dialog->mScanSizePop->currentIndex()], 2);
        dialog->ok();
    });
    EXPECT_EQ(record.typeInfo[0].sheetSize, 2);
    EXPECT_FALSE(dialog->mPictLimit) << "cleared by the end of the run";
}

TEST_F(PlatenDialog, SkewCorrectionOfALargeScanAsksFirst)
{
    // The button pressed and the state it leaves: 0 goes ahead and the box stays ticked, 1
    // declines and it goes off. A4 at 600 dpi is about 4,960 by 7,016 pixels, and three bytes for
    // each give the large size that triggers the question.
    for (const auto& [answer, on] : { std::pair { 0, true }, std::pair { 1, false } }) {
        ScanPref record = platenDefaults();
        alerts->expect(QStringLiteral("IDS_ERROR20_MSG_1"), answer);
        run(kPlaten, &record, kMSIT, [&, on = on] {
            ASSERT_TRUE(chooseResolution(600)); // A4 in colour at 600 dpi is about 104 MB
            dialog->mTiltCorrectCB->click();
            EXPECT_EQ(dialog->mTiltCorrectCB->isChecked(), on);
            EXPECT_EQ(shown().tiltCorrection, on ? 1 : 0);
            dialog->cancel();
        });
    }
}

TEST_F(PlatenDialog, TheCustomItemRunsTheSizeSheet)
{
    ScanPref record = platenDefaults();
    // The sheet is installed before the run, so the one opened by the custom item is the one this
    // test types into.
    mfpScanSizeDlogDelegate::setSharedForTest(std::make_unique<mfpScanSizeDlogDelegate>());
    mfpScanSizeDlogDelegate& sheet = mfpScanSizeDlogDelegate::shared();
    run(kPlaten, &record, kMSIT, [&] {
        // Scripted before the item is chosen, because choosing it opens the sheet and waits for
        // the answer.
        dialogs->expectDialog(QStringLiteral("mfpScanSizeDlogDelegate"), [&](QDialog&) {
            EXPECT_EQ(sheet.mWidthTE->text(), QStringLiteral("100.0")) << "the model's default area";
            sheet.mTaniPop->setCurrentIndex(1);
            // Qt does not emit activated when the index is set from code, so the signal is sent by
            // hand, as a user's pick would send it.
            emit sheet.mTaniPop->activated(1);
            // With the old text selected, the typed 5 replaces it; otherwise it would be added to
            // the number already there.
            sheet.mWidthTE->selectAll();
            QTest::keyClicks(sheet.mWidthTE, QStringLiteral("5"));
            sheet.ok();
            return sheet.result();
        });
        ASSERT_TRUE(chooseSize(24));
        EXPECT_EQ(shown().sheetSize, 24);
        // The area is kept in tenths of a millimetre: 5 inches x 254 gives 1270. The unit row
        // chosen in the sheet, 1, is kept beside it so that the title can be written in the same
        // unit.
        EXPECT_EQ(shown().sheetSizeCustom.right, 1270);
        EXPECT_EQ(shown().customScanSize_filler, 1);
        EXPECT_EQ(dialog->mScanSizePop->currentText(), mfp_Util_MakeCustomScanSizeTitle(shown().sheetSizeCustom, 1));

        // Moves away from the custom item, which gives Cancel a previous size to return to and
        // makes the next choice of 24 a new one.
        ASSERT_TRUE(chooseSize(10));
        dialogs->expectDialog(QStringLiteral("mfpScanSizeDlogDelegate"), [&](QDialog&) {
            sheet.cancel();
            return sheet.result();
        });
        // True because the item was there to pick. Cancel in the sheet then has to undo the pick
        // in both the working copy and the pop-up.
        ASSERT_TRUE(chooseSize(24));
        EXPECT_EQ(shown().sheetSize, 10) << "Cancel brings the previous size back";
        EXPECT_EQ(dialog->mSizePopIndex2ScanSize[dialog->mScanSizePop->currentIndex()], 10);
        dialog->cancel();
    });
}

TEST_F(PlatenDialog, TheMultiCropQuestionForTheWholeAreaSize)
{
    ScanPref record = platenDefaults();
    const ScanPref before = record;
    dialogs->expectDialog(QStringLiteral("mfpScanDlogDelegate"), [&](QDialog&) {
        // The check is on, but it must not ask anything when there is no change to accept; no
        // message panel is scripted here.
        dialog->ok(); // nothing changed: closes with 0 at once
        return dialog->result();
    });
    EXPECT_EQ(dialog->mStartForPushScan(kPlaten, &record, kPCIT, true), 0);

    dialogs->expectDialog(QStringLiteral("mfpScanDlogDelegate"), [&](QDialog&) -> int {
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // callback returns an int.
        EXPECT_TRUE(chooseSize(0));
        // The panel opens inside ok(), so its answer is queued first. The first answer declines,
        // the second accepts.
        dialogs->expectDialog(QStringLiteral("MessagePanel"), [&](QDialog&) {
            mfpMessageDlgDelegate::sharedMessageDlg().cancel();
            return 0;
        });
        dialog->ok();
        EXPECT_EQ(dialog->result(), 0) << "declining keeps the dialog open";
        // After declining, the working copy is back at 9 while the pop-up still shows size 0. The
        // second ok() reads the controls again, so the user can accept without picking the size
        // once more.
        EXPECT_EQ(shown().sheetSize, 9) << "the working copy holds the old size";
        EXPECT_EQ(dialog->mSizePopIndex2ScanSize[dialog->mScanSizePop->currentIndex()], 0) << "the controls stay";
        dialogs->expectDialog(QStringLiteral("MessagePanel"), [&](QDialog&) {
            mfpMessageDlgDelegate::sharedMessageDlg().ok();
            return 1;
        });
        dialog->ok();
        return dialog->result();
    });
    EXPECT_EQ(dialog->mStartForPushScan(kPlaten, &record, kPCIT, true), 1);
    EXPECT_EQ(record.typeInfo[0].sheetSize, 0);
    // The check belongs to a single push-scan run and must be off once that run has ended.
    EXPECT_FALSE(dialog->mCheckMultiCrop);
    EXPECT_FALSE(sameRecord(record, before));
}

// The question names the launcher's 'ZEDI' application; a model without
// one, or one without a name, must not leave a hole in the sentence.
TEST_F(PlatenDialog, TheMultiCropQuestionNamesTheLabelApplicationOrAGeneralText)
{
    struct Case {
        const char* name;
        bool launcher;
        FourCharCode creator;
        const char* displayName;
        QString expected;
    };
    const QString general = LocalizedString(QStringLiteral("IDS_MULTICROP_OTHER_APP"));
    // An empty fallback would let the three cases below pass with the very hole they are meant to
    // catch.
    ASSERT_FALSE(general.isEmpty());
    // The name is used just when there is a launcher, the creator matches and the name is more
    // than blanks. Each of the last three cases breaks one of these conditions and must give the
    // general text.
    const Case cases[] = {
        {"namedApplication", true, fourcc("ZEDI"), "Fixture Label Designer", QStringLiteral("Fixture Label Designer")},
        {"noLabelApplication", true, fourcc("ARCW"), "Fixture Editor", general},
        {"labelApplicationWithoutName", true, fourcc("ZEDI"), "  ", general},
        {"noLauncher", false, fourcc("ZEDI"), "Fixture Label Designer", general},
    };
    // The global launcher is borrowed for the loop and put back at the end, since each launcher
    // here is a local object of one pass.
    Startwick* const saved = gMFPGlobal.coApplLauncher;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Startwick launcher;
        std::array<ModelApplication, 9> list {};
        // One filled entry among nine; the other eight stay empty and have no creator to match.
        list[2] = {QStringLiteral("label.desktop"), QString::fromLatin1(row.displayName), row.creator, {}};
        launcher.updateApplInfo(list);
        gMFPGlobal.coApplLauncher = row.launcher ? &launcher : nullptr;

        ScanPref record = platenDefaults();
        QString shownText;
        dialogs->expectDialog(QStringLiteral("mfpScanDlogDelegate"), [&](QDialog&) {
            EXPECT_TRUE(chooseSize(0));
            dialogs->expectDialog(QStringLiteral("MessagePanel"), [&](QDialog& panel) {
                // The text of all labels is joined, so the test need not know which label holds
                // the sentence; the comparison below also shows that no other label adds text.
                for (const QLabel* label : panel.findChildren<QLabel*>())
                    shownText += label->text();
                mfpMessageDlgDelegate::sharedMessageDlg().ok();
                return 1;
            });
            dialog->ok();
            return dialog->result();
        });
        EXPECT_EQ(dialog->mStartForPushScan(kPlaten, &record, kPCIT, true), 1);
        // The sentence names the application in two places, so the expected name is filled in
        // twice.
        EXPECT_EQ(shownText, LocalizedString(QStringLiteral("IDS_ERROR12_MSG_8")).arg(row.expected, row.expected));
    }
    gMFPGlobal.coApplLauncher = saved;
}

TEST_F(PlatenDialog, DefaultsResetEveryTypeAndEndOnTheDefaultType)
{
    PreferenceManager::sharedManager().setPrefObject(1, QStringLiteral("ShowAutoCorrectDialog_FromSubAutoScanChk"));
    ScanPref record = platenDefaults();
    // The run starts on type 3 with a changed resolution, and type 0, which is not shown, has a
    // changed size. A reset of the visible type alone would miss the second.
    record.sheetType = 3;
    record.typeInfo[3].resolution = 75;
    record.typeInfo[0].sheetSize = 2;
    run(kPlaten, &record, kMSIT, [&] {
        dialog->mAct_ResetSetting();
        EXPECT_EQ(dialog->mScanPrefNew.sheetType, 0);
        EXPECT_EQ(dialog->mKindPopIndex2ScanType[dialog->mScanSheetKindPop->currentIndex()], 0);
        EXPECT_EQ(dialog->mScanPrefNew.typeInfo[3].resolution, 300);
        // Both types are back in the working copy, which Cancel then drops; the test is about the
        // reset and not about storing.
        EXPECT_EQ(dialog->mScanPrefNew.typeInfo[0].sheetSize, 9);
        dialog->cancel();
    });
    EXPECT_EQ(PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("ShowAutoCorrectDialog_FromSubAutoScanChk")),
        QVariant(1))
        << "only the automatic scan's reset touches its notice";
}

TEST_F(PlatenDialog, UpdateParamBringsARecordInLineWithTheModel)
{
    ScanPref record = platenDefaults();
    // The size and the length of its list are both made wrong: the size falls back to the default
    // 9 and the count to the 8 entries of this model.
    record.typeInfo[0].sheetSize = 13; // not listed for this model's platen
    record.typeInfo[0].numSizes = 28;
    dialog->updateParam(kPlaten, &record, kMSIT);
    EXPECT_EQ(record.typeInfo[0].sheetSize, 9);
    EXPECT_EQ(record.typeInfo[0].numSizes, 8);
    // Bringing the record into line stores it at once, without a run of the dialog, and the stored
    // copy is the corrected one.
    ASSERT_EQ(core.stored.size(), 1U);
    EXPECT_TRUE(sameRecord(core.stored.front().record, record));
}

} // namespace
