// The feeder dialog as the push-scan tab opens it: one sheet type, the use
// boxes that go with skew correction and text direction, the direction
// button the model allows. Pictures: build/test-output/pushscan-settings-{0,7}.png.

#include "ScanDialogFixture.h"
#include "mfpScanDlog_PushScanADFDelegate.h"

#include "ScanCodes.h"

#include "LocalizedString.h"
#include "ShownKeyWatch.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// True when the pop-up's text field holds its widest item whole.
bool sheetPopShowsItsItemsWhole(const QComboBox& pop)
{
    // The option gets the widget's general state, rectangle and font metrics; the style then works
    // out how much of that width is left for text beside the arrow.
    QStyleOptionComboBox option;
    option.initFrom(&pop);
    const int field = pop.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &pop).width();
    // An empty pop-up passes, since no item can be too wide. An item exactly as wide as the field
    // also fits.
    for (int item = 0; item < pop.count(); ++item) {
        if (pop.fontMetrics().horizontalAdvance(pop.itemText(item)) > field)
            return false;
    }
    return true;
}

// Runs the shared feeder dialog under a script. A test builds a record with pushRecord, hands it
// to run together with the user's actions, and checks the dialog inside the script and the record
// afterwards.
class PushScanFeederDialog : public ScanDialogTest {
protected:
    void SetUp() override
    {
        ScanDialogTest::SetUp();
        // A fresh dialog per test keeps boxes and records set by one test out of the next. The
        // pointer is fetched after the swap because the previous object is replaced here.
        mfpScanDlog_PushScanADFDelegate::setSharedForTest(std::make_unique<mfpScanDlog_PushScanADFDelegate>());
        dialog = &mfpScanDlog_PushScanADFDelegate::getCurrentObject();
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture is taken down; `dialog` must not be used after
        // this.
        mfpScanDlog_PushScanADFDelegate::setSharedForTest(nullptr);
        ScanDialogTest::TearDown();
    }
    // The script is registered before mStart, which opens the dialog and consumes it. `work` has
    // to end the dialog with ok() or cancel(), because the dialog's result() is read straight
    // after it. The value returned is mStart's own, 1 after ok().
    int run(ScanPref* record, const std::function<void()>& work, std::int32_t operation = 0)
    {
        dialogs->expectDialog(QStringLiteral("mfpScanDlog_PushScanADFDelegate"), [&](QDialog&) {
            work();
            return dialog->result();
        });
        return dialog->mStart(0, record, kPCIT, false, operation);
    }
    // The sheet type doubles as the index into typeInfo, so it decides which entry the dialog
    // edits.
    ScanPref pushRecord(std::int64_t sheetType)
    {
        ScanPref record = defaultRecord(*dialog, 0, kPCIT);
        record.sheetType = sheetType;
        return record;
    }
    // Refers to the dialog's working copy, not the caller's record, so it tells what the boxes
    // have changed before OK. The sheet type is used as an index without a range check.
    ScanTypeInfo& shown() { return dialog->mScanPrefNew.typeInfo[dialog->mScanPrefNew.sheetType]; }
    void shoot(const char* name)
    {
        const QString folder = tessaroBinaryPath("/test-output");
        QDir().mkpath(folder);
        // Widgets hidden on purpose are skipped. isVisibleTo asks whether a widget would show
        // along with the dialog, so the check does not depend on the dialog being on screen.
        for (const QWidget* widget : dialog->findChildren<QWidget*>()) {
            if (widget->isVisibleTo(dialog)) {
                EXPECT_TRUE(ShownKeyWatch::keysShownBy(*widget).isEmpty())
                    << ShownKeyWatch::keysShownBy(*widget).join(QLatin1Char(' ')).toStdString();
            }
        }
        dialog->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }

    mfpScanDlog_PushScanADFDelegate* dialog = nullptr;
};

TEST_F(PushScanFeederDialog, OnlyTheRecordsOwnTypeIsOffered)
{
    struct Row {
        const char* picture;
        std::int64_t sheetType;
        const char* typeTitle;
        bool feederUse;
        bool sizeEnabled;
    };
    // The two types are opposites: type 0 leaves the feeder box and the size pop-up enabled, type
    // 7 disables both. The title is a string key, looked up before it is compared.
    const Row rows[] = {
        {"pushscan-settings-0.png", 0, "IDS_ONECLICK_DLG_MSG_15", true, true},
        {"pushscan-settings-7.png", 7, "IDS_ONECLICK_MSG_69", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        ScanPref record = pushRecord(row.sheetType);
        run(&record, [&] {
            ASSERT_EQ(dialog->mScanSheetKindPop->count(), 1);
            EXPECT_EQ(dialog->mScanSheetKindPop->itemText(0), LocalizedString(QLatin1String(row.typeTitle)));
            EXPECT_EQ(dialog->mUseADFChk->isEnabled(), row.feederUse);
            EXPECT_EQ(dialog->mScanSizePop->isEnabled(), row.sizeEnabled);
            EXPECT_FALSE(dialog->mAutoDuplexCB->isEnabled());
            // Showing the dialog activates its layout, so the pop-up widths measured next are the
            // laid-out ones.
            dialog->show();
            for (const QComboBox* pop : {dialog->mScanSheetKindPop, dialog->mScanSizePop, dialog->mScanRezPop})
                EXPECT_TRUE(sheetPopShowsItsItemsWhole(*pop)) << pop->currentText().toStdString();
            shoot(row.picture);
            dialog->cancel();
        });
    }
}

TEST_F(PushScanFeederDialog, TheUseBoxesGoWithTheCorrections)
{
    ScanPref record = pushRecord(0);
    const int result = run(&record, [&] {
        // Defaults of type 0: feeder yes, platen no.
        dialog->mAct_ResetSetting();
        EXPECT_TRUE(dialog->mUseADFChk->isChecked());
        EXPECT_FALSE(dialog->mUsePlatenChk->isChecked());

        // Both corrections start on, so that finding them off after both use boxes are cleared is
        // the handler's doing. setChecked does not emit clicked, hence the direct call to mUseADF.
        dialog->mTiltCorrectCB->setChecked(true);
        dialog->mDirectionDetectCB->setChecked(true);
        dialog->mUseADFChk->setChecked(false);
        dialog->mUsePlatenChk->setChecked(false);
        dialog->mUseADF();
        EXPECT_FALSE(dialog->mTiltCorrectCB->isChecked());
        EXPECT_FALSE(dialog->mDirectionDetectCB->isChecked());
        EXPECT_FALSE(dialog->mUseADFChk->isEnabled());
        // The lowest bit alone is compared, so other bits in these fields do not affect the test.
        EXPECT_EQ(shown().tiltCorrection & 1, 0);
        EXPECT_EQ(shown().directionDetection & 1, 0);

        // Skew correction on again brings the feeder box back.
        dialog->mTiltCorrectCB->setChecked(true);
        dialog->checkInBox(1);
        EXPECT_TRUE(dialog->mUseADFChk->isChecked());
        EXPECT_TRUE(dialog->mUsePlatenChk->isEnabled());
        dialog->mUsePlatenChk->setChecked(true);
        dialog->ok();
    });
    EXPECT_EQ(result, 1);
    // Both uses are 1: the feeder box came back with skew correction, and the platen box was
    // ticked by hand before OK.
    EXPECT_EQ(record.typeInfo[0].useForADF, 1);
    EXPECT_EQ(record.typeInfo[0].useForPlaten, 1);
    EXPECT_EQ(record.typeInfo[0].tiltCorrection & 1, 1);

    // Defaults of type 7 clear both.
    ScanPref automatic = pushRecord(7);
    // Set beforehand so that the unticked feeder box shows the reset at work and not just the
    // starting value.
    automatic.typeInfo[7].useForADF = 1;
    run(&automatic, [&] {
        dialog->mAct_ResetSetting();
        EXPECT_FALSE(dialog->mUseADFChk->isChecked());
        EXPECT_FALSE(dialog->mUsePlatenChk->isChecked());
        dialog->cancel();
    });
}

} // namespace
