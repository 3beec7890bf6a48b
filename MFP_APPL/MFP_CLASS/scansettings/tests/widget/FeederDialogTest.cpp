// The feeder settings dialog: automatic duplex and its size list, the
// duplex row and its 47 points, push-scan settings, the direction and
// paper-rejection sheets, high-speed resolutions and the large-file question.

#include "ScanDialogFixture.h"
#include "MFPRejectionSetting.h"
#include "mfpScanADFDirectionDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"

#include "ScanCodes.h"

#include "FixedRecord.h"
#include "LocalizedString.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The scan source number given to defaultRecord, updateParam and mStart; a stored record is
// expected back under the same number.
constexpr std::int32_t kFeeder = 1;

// Fixture for the tests below. A test builds a record, then run() scripts the dialog and starts
// it; the work callback plays the user while the dialog is up. The callback has to finish with
// ok() or cancel(), because the dialog's result() is read as soon as it returns. Until ok(),
// changes sit in the dialog's working copy mScanPrefNew, and the caller's record is still the old
// one.
class FeederDialog : public ScanDialogTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and its tear-down last, so the dialog lives wholly inside
        // the base fixture's life.
        ScanDialogTest::SetUp();
        // A new instance for each test, so flags and pop-up tables left by one run cannot reach
        // the next test. The fixture's dialog pointer owns nothing: it points at the shared
        // instance, which is replaced in TearDown.
        mfpScanDlog_ADFDelegate::setSharedForTest(std::make_unique<mfpScanDlog_ADFDelegate>());
        dialog = &mfpScanDlog_ADFDelegate::shared();
    }
    void TearDown() override
    {
        mfpScanDlog_ADFDelegate::setSharedForTest(nullptr);
        // The two sheets are shared objects as well; dropping them here keeps a direction or
        // rejection choice from leaking into a later test.
        mfpScanADFDirectionDlogDelegate::setSharedForTest(nullptr);
        MFPRejectionSetting::releaseShared();
        ScanDialogTest::TearDown();
    }

    // Returns mStart's answer: 1 when OK found a change, 0 after Cancel or an OK that changed
    // nothing. An operation of 0 is passed by the push-scan tests; the others keep -1.
    int run(ScanPref* record, FourCharCode signature, const std::function<void()>& work, std::int32_t operation = -1)
    {
        // The script is queued before mStart, since the dialog is answered while mStart is still
        // running. The name must match the dialog that opens.
        dialogs->expectDialog(QStringLiteral("mfpScanDlog_ADFDelegate"), [&](QDialog&) {
            work();
            return dialog->result();
        });
        return dialog->mStart(kFeeder, record, signature, false, operation);
    }

    // The model's defaults, brought into line the way the panel does before a run.
    ScanPref feederDefaults(std::int64_t sheetType = 0)
    {
        // The sheet type is set before updateParam, so the record is aligned with that type
        // already selected. Aligning may store the record itself, so the list is emptied
        // afterwards and tests count just the stores of their own run.
        ScanPref record = defaultRecord(*dialog, kFeeder, kMSIT);
        record.sheetType = sheetType;
        dialog->updateParam(kFeeder, &record, kMSIT);
        core.stored.clear();
        return record;
    }
    // Looks up the type anew at each call, so it follows a change of sheetType; the reference
    // points into the working copy, not into the caller's record.
    ScanTypeInfo& shown() { return dialog->mScanPrefNew.typeInfo[dialog->mScanPrefNew.sheetType]; }
    // The table beside a pop-up translates a row into its code. Tests therefore name size codes
    // and dpi values and stay independent of the row order.
    bool chooseSize(std::int32_t code) { return choose(dialog->mScanSizePop, dialog->mSizePopIndex2ScanSize, code); }
    bool chooseResolution(std::int32_t dpi) { return choose(dialog->mScanRezPop, dialog->mRezPopIndex2ScanRez, dpi); }

    mfpScanDlog_ADFDelegate* dialog = nullptr;
};

TEST_F(FeederDialog, AOneClickRecordListsThePlatensTypesByTheNamesOfTheOneClickWindow)
{
    // The one-click window opens the dialog on its platen types, with its
    // kind as the operation: a one-click record, no push-scan setting.
    constexpr std::int32_t kPlaten = 0;
    constexpr std::int32_t kMailKind = 2;
    ScanPref record = defaultRecord(*dialog, kPlaten, kOSIT);
    // Types are listed in order from 0, so type 2 must come up as the third name, names[2].
    record.sheetType = 2;
    // Scripted by hand, because run() is tied to the feeder source and this case opens the dialog
    // on source 0.
    dialogs->expectDialog(QStringLiteral("mfpScanDlog_ADFDelegate"), [&](QDialog&) {
        QStringList items;
        for (int i = 0; i < dialog->mScanSheetKindPop->count(); ++i)
            items << dialog->mScanSheetKindPop->itemText(i);
        // The names of the one-click window's Original list.
        QStringList names;
        for (const char* key : {"IDS_READ1_MSG_5", "IDS_READ1_MSG_3", "IDS_READ1_MSG_6", "IDS_READ1_MSG_4",
                                "IDS_READ1_MSG_70", "IDS_READ1_MSG_7"})
            names << LocalizedString(QLatin1String(key));
        EXPECT_EQ(items, names);
        EXPECT_EQ(dialog->mScanSheetKindPop->currentText(), names[2]) << "black and white document";
        EXPECT_TRUE(dialog->mScanSheetKindPop->isEnabled());
        dialog->cancel();
        return dialog->result();
    });
    dialog->mStart(kPlaten, &record, kOSIT, false, kMailKind);
}

TEST_F(FeederDialog, WithoutAutomaticDuplexTheRowIsHiddenAndThePanel47PointsShorter)
{
    // The printer is chosen before the record is built, so that both the defaults and the dialog
    // belong to the simplex model.
    usePrinter(QStringLiteral("Simplex Printer"));
    ScanPref record = feederDefaults(6);
    run(&record, kMSIT, [&] {
        EXPECT_TRUE(dialog->mDuplexRow->isHidden());
        EXPECT_TRUE(dialog->mAutoDuplexCB->isHidden());
        // The height without the row is the reference. The calls that follow must give +47, still
        // +47, then the reference again, so the panel may move only when the row's state really
        // changes.
        const int without = dialog->height();
        dialog->mSetAutoDuplexMode(true);
        EXPECT_FALSE(dialog->mAutoDuplexCB->isHidden());
        EXPECT_FALSE(dialog->mRejectionSettingButton->isHidden());
        EXPECT_EQ(dialog->height(), without + 47);
        dialog->mSetAutoDuplexMode(true);
        EXPECT_EQ(dialog->height(), without + 47) << "showing twice moves nothing";
        dialog->mSetAutoDuplexMode(false);
        EXPECT_EQ(dialog->height(), without);
        dialog->cancel();
    });
}

TEST_F(FeederDialog, SkewCorrectionOfALargeScanWithCancelLeavesTheBoxOff)
{
    ScanPref record = feederDefaults(0);
    // The second argument is the button the script presses: 1 declines here, and the box must go
    // off again.
    alerts->expect(QStringLiteral("IDS_ERROR20_MSG_1"), 1);
    run(&record, kMSIT, [&] {
        // The resolution is raised before the click, because the size of the scan is judged when
        // the box is ticked.
        ASSERT_TRUE(chooseResolution(600));
        dialog->mTiltCorrectCB->click();
        EXPECT_FALSE(dialog->mTiltCorrectCB->isChecked());
        // A declined option is a plain 0. The forced-off bit is for options the dialog itself
        // switches off, so it must not appear here.
        EXPECT_EQ(shown().tiltCorrection, 0);
        dialog->cancel();
    });
}

TEST_F(FeederDialog, WithAutomaticDuplexOkStoresTheDuplexSizeAndLeavesTheOther)
{
    ScanPref record = feederDefaults(6);
    // A recognisable value in the single-sided field. With duplex on, the chosen size goes to
    // sheetSize_ADFAuto, so 13 must still be there after OK.
    record.typeInfo[6].sheetSize = 13;
    const int answer = run(&record, kMSIT, [&] {
        EXPECT_TRUE(dialog->mAutoDuplexCB->isChecked());
        EXPECT_TRUE(dialog->mAutoDuplexCB->isEnabled());
        EXPECT_TRUE(dialog->mRejectionSettingButton->isEnabled());
        // The duplex list is 9, 10 and 25; the feeder titles no 25.
        EXPECT_EQ(
            itemValues(dialog->mScanSizePop, dialog->mSizePopIndex2ScanSize), (std::vector<std::int32_t> { 9, 10 }));
        ASSERT_TRUE(chooseSize(9));
        dialog->ok();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(record.typeInfo[6].nowADFAuto, 1);
    EXPECT_EQ(record.typeInfo[6].sheetSize_ADFAuto, 9);
    EXPECT_EQ(record.typeInfo[6].sheetSize, 13);
    // One OK on a main-panel record gives exactly one store, under the feeder's source number.
    ASSERT_EQ(core.stored.size(), 1U);
    EXPECT_EQ(core.stored.front().source, kFeeder);
}

TEST_F(FeederDialog, TurningAutomaticDuplexOffSwitchesToTheSingleSidedSizes)
{
    ScanPref record = feederDefaults(8);
    run(&record, kMSIT, [&] {
        // Each click refills the size list: off gives 9, 10, 13 and 24, on again gives 9 and 10.
        // The rejection button follows the same switch, as its setting goes with automatic duplex.
        dialog->mAutoDuplexCB->click();
        EXPECT_EQ(shown().nowADFAuto, 0);
        EXPECT_EQ(itemValues(dialog->mScanSizePop, dialog->mSizePopIndex2ScanSize),
            (std::vector<std::int32_t> { 9, 10, 13, 24 }));
        EXPECT_FALSE(dialog->mRejectionSettingButton->isEnabled());
        dialog->mAutoDuplexCB->click();
        EXPECT_EQ(
            itemValues(dialog->mScanSizePop, dialog->mSizePopIndex2ScanSize), (std::vector<std::int32_t> { 9, 10 }));
        dialog->cancel();
    });
}

TEST_F(FeederDialog, OkWithoutAChangeWritesNothingEvenAfterThePopUpsWereTouched)
{
    // OK writes the descreening box as a whole byte, so the first OK drops the
    // forced-off mark the fill put on the single-value list: a change.
    ScanPref record = feederDefaults(0);
    ASSERT_EQ(run(&record, kMSIT, [&] { dialog->ok(); }), 1);
    EXPECT_EQ(record.typeInfo[0].moire, 0);
    // The first run stored its change; without this the final check for an empty list would fail.
    core.stored.clear();

    // Taken after the first OK, so the comparison starts from a record that OK has already
    // normalised.
    const ScanPref before = record;
    const int answer = run(&record, kMSIT, [&] {
        // Size goes 9, 10, 9 and resolution 300, 150, 300. OK compares the final values with the
        // record, so controls that were touched and set back count as unchanged and the answer is
        // 0.
        ASSERT_TRUE(chooseSize(10));
        ASSERT_TRUE(chooseResolution(150));
        ASSERT_TRUE(chooseSize(9));
        ASSERT_TRUE(chooseResolution(300));
        dialog->ok();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(sameRecord(record, before));
    EXPECT_TRUE(core.stored.empty());
}

TEST_F(FeederDialog, APushScanSettingOfType7ShowsOneTypeAndAutomaticSizeAndResolution)
{
    // Type 7 has no size or resolution of its own to pick: both pop-ups hold a single disabled
    // item. The duplex choice moves from mAutoDuplexCB to mDuprexWhenAutoDetectCB, so one is
    // hidden while the other shows.
    ScanPref record = feederDefaults(7);
    run(
        &record, kPMIT,
        [&] {
            EXPECT_EQ(dialog->mScanSheetKindPop->count(), 1);
            EXPECT_EQ(dialog->mScanSheetKindPop->currentText(), LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_69")));
            for (QComboBox* pop : { dialog->mScanSizePop, dialog->mScanRezPop }) {
                ASSERT_EQ(pop->count(), 1);
                EXPECT_EQ(pop->itemText(0), LocalizedString(QStringLiteral("IDS_KEEP1_MSG_23")));
                EXPECT_FALSE(pop->isEnabled());
            }
            EXPECT_FALSE(dialog->mScanSizePop_Title->isEnabled());
            EXPECT_FALSE(dialog->mScanRezPop_Title->isEnabled());
            EXPECT_TRUE(dialog->mAutoDuplexCB->isHidden());
            EXPECT_FALSE(dialog->mDuprexWhenAutoDetectCB->isHidden());
            EXPECT_EQ(dialog->mAutoColorCorrectCB->text(), LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_72")));
            dialog->cancel();
        },
        0);
}

TEST_F(FeederDialog, APushScanSettingCannotLeaveAutomaticDuplex)
{
    ScanPref record = feederDefaults(6);
    alerts->expect(QStringLiteral("IDS_ERROR21_MSG_1"));
    run(
        &record, kPMIT,
        [&] {
            ASSERT_TRUE(dialog->mAutoDuplexCB->isChecked());
            // The click unticks the box first; the handler then shows the alert, ticks it again
            // and leaves nowADFAuto at 1. Both the box and the working copy are checked, since
            // they could drift apart.
            dialog->mAutoDuplexCB->click();
            EXPECT_TRUE(dialog->mAutoDuplexCB->isChecked());
            EXPECT_EQ(shown().nowADFAuto, 1);
            dialog->cancel();
        },
        0);
    EXPECT_EQ(alerts->shown.front().alertType, 1);
}

TEST_F(FeederDialog, DefaultsOnADoubleSidedTypeTurnAutomaticDuplexOnAndTheDirectionsBack)
{
    ScanPref record = feederDefaults(8);
    // These edits go into the caller's record before the run and reach the dialog when mStart
    // copies it. Each value differs from its default, so the reset has something to undo.
    ScanTypeInfo& eight = record.typeInfo[8];
    eight.nowADFAuto = 0;
    eight.feederDirection = 1;
    eight.bindDirection = 1;
    eight.paperRejection = 0;
    run(&record, kMSIT, [&] {
        dialog->mAct_ResetSetting();
        // Type 8 is addressed directly: the reset ends on type 0, so shown() would now return the
        // wrong entry.
        const ScanTypeInfo& reset = dialog->mScanPrefNew.typeInfo[8];
        EXPECT_EQ(reset.nowADFAuto, 1);
        EXPECT_EQ(reset.feederDirection, 0);
        EXPECT_EQ(reset.bindDirection, 0);
        EXPECT_EQ(reset.paperRejection, 1);
        EXPECT_EQ(reset.numRejections, 2);
        EXPECT_EQ(dialog->mScanPrefNew.typeInfo[0].nowADFAuto, 0) << "type 0 is single-sided";
        EXPECT_EQ(dialog->mScanPrefNew.sheetType, 0);
        dialog->cancel();
    });
}

TEST_F(FeederDialog, TheSheetsWorkOnTheTypeShown)
{
    ScanPref record = feederDefaults(6);
    // Installed before the run, so that the sheet the button opens is the very object this test
    // holds.
    mfpScanADFDirectionDlogDelegate::setSharedForTest(std::make_unique<mfpScanADFDirectionDlogDelegate>());
    mfpScanADFDirectionDlogDelegate& sheet = mfpScanADFDirectionDlogDelegate::shared();
    const int answer = run(&record, kMSIT, [&] {
        // The image view carries its picture's file name as object name, which lets a test tell
        // pictures apart without comparing pixels.
        EXPECT_EQ(dialog->mDirectionImageView->objectName(), QStringLiteral("ADF_FEEDER_UPPER.tif"));
        // Queued inside the outer script and before the click, because the button opens the sheet
        // at once and waits for its answer.
        dialogs->expectDialog(QStringLiteral("mfpScanADFDirectionDlogDelegate"), [&](QDialog&) {
            EXPECT_TRUE(sheet.bindingEnabled()) << "type 6 is scanned on both sides";
            // The radio buttons come in creation order: 0 and 1 are the feeder rows, 2 and 3 the
            // binding rows. Picking 1 and 3 therefore gives feederDirection 1 and bindDirection 1.
            sheet.findChildren<QRadioButton*>().at(1)->setChecked(true);
            sheet.findChildren<QRadioButton*>().at(3)->setChecked(true);
            sheet.ok();
            return sheet.result();
        });
        dialog->mDirectionSettingButton->click();
        EXPECT_EQ(shown().feederDirection, 1);
        EXPECT_EQ(shown().bindDirection, 1);
        EXPECT_EQ(dialog->mDirectionImageView->objectName(), QStringLiteral("ADF_FEEDER_LEFT.tif"));

        dialogs->expectDialog(QStringLiteral("MFPRejectionSetting"), [](QDialog& window) {
            // The cast relies on the name expected above, which ties the script to this dialog
            // class.
            auto& rejection = static_cast<MFPRejectionSetting&>(window);
            EXPECT_EQ(rejection.selectedRow(), 1) << "the type's setting";
            // Rows match the stored value: paperRejection 1 preselects row 1, and row 0 brings
            // back 0.
            rejection.selectRow(0);
            rejection.ok();
            return rejection.result();
        });
        dialog->mRejectionSettingButton->click();
        dialog->ok();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(record.typeInfo[6].feederDirection, 1);
    EXPECT_EQ(record.typeInfo[6].paperRejection, 0);
}

TEST_F(FeederDialog, UnderHighSpeedTransferNo100200Or400DpiIsOffered)
{
    // Set before the defaults are built and before mStart, which takes it over as mHiSpeedNetwork
    // for this run.
    core.highSpeed = true;
    ScanPref record = feederDefaults(0);
    const int answer = run(&record, kMSIT, [&] {
        EXPECT_TRUE(dialog->mHiSpeedNetwork);
        EXPECT_EQ(itemValues(dialog->mScanRezPop, dialog->mRezPopIndex2ScanRez),
            (std::vector<std::int32_t> { 75, 150, 300, 600 }));
        // Both are rows of the shortened list 75, 150, 300, 600, not dpi values: row 1 is 150 and
        // row 2 is 300. They have to be worked out after the filtering, or they would point at
        // other resolutions.
        EXPECT_EQ(dialog->mScanRezStd_Big, 1);
        EXPECT_EQ(dialog->mScanRezStd, 2);
        EXPECT_FALSE(dialog->mAutoColorCorrectCB->isEnabled()) << "colour correction is off under high speed";
        ASSERT_TRUE(chooseResolution(150));
        dialog->ok();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(record.typeInfo[0].resolution, 150);
    EXPECT_FALSE(dialog->mHiSpeedNetwork) << "cleared by the end of the run";
}

TEST_F(FeederDialog, TheSingleValueDescreeningListLeavesTheOptionForcedOff)
{
    ScanPref record = feederDefaults(0);
    // A list with one value leaves the user no choice, so updateParam marks the option with the
    // forced-off bit on top of a 0. In the dialog that shows as a disabled, unticked box.
    EXPECT_EQ(record.typeInfo[0].numMoires, 1);
    EXPECT_EQ(record.typeInfo[0].moire, kOptionForcedOffBit);
    run(&record, kMSIT, [&] {
        EXPECT_FALSE(dialog->mMoareCB->isEnabled());
        EXPECT_FALSE(dialog->mMoareCB->isChecked());
        EXPECT_TRUE(dialog->mPreviewScanCB->isHidden()) << "the feeder lists no preview";
        dialog->cancel();
    });
}

} // namespace
