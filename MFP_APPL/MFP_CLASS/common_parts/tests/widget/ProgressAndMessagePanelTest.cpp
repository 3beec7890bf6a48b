/*
 * Checks the progress sheet's counting and Break answer, and the message panel's buttons and
 * callbacks. Each fixture puts a fresh delegate into the shared slot, so no value or Break state
 * passes from one test to the next. The sheet runs on a ManualClock, where time moves only when
 * the test advances it. The panel is driven by a script that has to be queued with expectDialog
 * before mStart, because the script does its clicking while mStart is running.
 */
#include "Clock.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpProgressSheetDelegate.h"

#include <QDialog>
#include <QPushButton>

namespace {

class ProgressSheet : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Installed before the delegate is created, so that the timer it starts later is counted
        // by this clock.
        Clock::setCurrentForTest(&clock);
        mfpProgressSheetDelegate::setSharedForTest(std::make_unique<mfpProgressSheetDelegate>());
        sheet = mfpProgressSheetDelegate::currentSheetDelegate();
    }
    void TearDown() override
    {
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    ManualClock clock;
    // Borrowed from the shared slot; it must not be used once TearDown has emptied that slot.
    mfpProgressSheetDelegate* sheet = nullptr;
};

TEST_F(ProgressSheet, BarOnlyMovesForwardUpToItsMaximumAndBreakAnswersFromThenOn)
{
    sheet->mInit(QStringLiteral("Saving"), 0, 4, 0);
    EXPECT_TRUE(sheet->mProgress(1));
    EXPECT_EQ(sheet->currentValue(), 1);
    // The answer only tells whether Break was pressed, not whether the bar moved: it is true here
    // although the value stays at 1.
    EXPECT_TRUE(sheet->mSetValue(0));
    EXPECT_EQ(sheet->currentValue(), 1) << "never backwards";
    EXPECT_TRUE(sheet->mSetValue(99));
    EXPECT_EQ(sheet->currentValue(), 4) << "cut to the maximum";

    sheet->mGetDialog()->findChild<QPushButton*>(QStringLiteral("breakButton"))->click();
    // A step of 0 leaves the bar alone, so the check sees just the answer that Break changed.
    EXPECT_FALSE(sheet->mProgress(0));
    EXPECT_FALSE(sheet->mIdle());
    EXPECT_EQ(sheet->currentValue(), 4) << "Break stops nothing by itself";

    // With a maximum of 0 the step below is cut from 1 back to 0, yet it still answers true
    // because the new start forgot the earlier Break.
    sheet->mInit(QStringLiteral("Again"), 0, 0, 0);
    EXPECT_TRUE(sheet->mProgress(1)) << "every start clears Break";
    EXPECT_EQ(sheet->currentValue(), 0);
}

TEST_F(ProgressSheet, DetailLinesKeepTheirWholeTextAndTheTimerStopsAtTheEnd)
{
    sheet->mInit(QStringLiteral(" "), 0, 2, 0);
    EXPECT_EQ(clock.pendingTimers(), 1);
    // 304 characters, to show that the getter returns the full text and not a version shortened
    // for display.
    const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".jpg");
    sheet->mSetSubPrompt1(QStringLiteral("/home/me/Pictures"));
    sheet->mSetSubPrompt2(longName);
    EXPECT_EQ(sheet->subPrompt2(), longName);
    sheet->mGetDialog()->show();
    // Lets time pass with the sheet visible; the value must still be 0 afterwards, as time alone
    // counts for no progress.
    clock.advance(300);
    EXPECT_EQ(sheet->currentValue(), 0) << "redraws add no step";
    sheet->mAct_End();
    EXPECT_FALSE(sheet->mGetDialog()->isVisible());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

class MessagePanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dialogs = &ScriptedDialogs::install();
        mfpMessageDlgDelegate::setSharedForTest(std::make_unique<mfpMessageDlgDelegate>());
    }
    void TearDown() override
    {
        mfpMessageDlgDelegate::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    // Gives null when no child has that name, and the scripts use the result unchecked, so the
    // names must match the panel's object names exactly.
    static QPushButton* button(QDialog& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(QLatin1String(name));
    }
    ScriptedDialogs* dialogs = nullptr;
};

// Kept at file scope because the callback receives nothing but the delegate; a test that uses it
// must set it to 0 first.
int gOkCalls = 0;
bool refuseFirstOk(mfpMessageDlgDelegate*)
{
    // Counts first and compares afterwards: call 1 gives 1 > 1, a refusal, and call 2 gives 2 > 1,
    // which lets the panel close.
    return ++gOkCalls > 1;
}

TEST_F(MessagePanel, ACallbackAnsweringNoKeepsThePanelOpen)
{
    gOkCalls = 0;
    bool stillOpenAfterFirst = false;
    dialogs->expectDialog(QStringLiteral("MessagePanel"), [&](QDialog& dialog) {
        button(dialog, "okButton")->click();
        // Read between the two clicks, since the final result alone could not show that the first
        // OK was refused; 0 means the panel has not been accepted yet.
        stillOpenAfterFirst = dialog.result() == 0;
        button(dialog, "okButton")->click();
        return dialog.result();
    });
    EXPECT_EQ(mfpMessageDlgDelegate::sharedMessageDlg().mStart(nullptr, QStringLiteral("IDS_KEEP3_MSG_2"),
                                                                QStringLiteral("IDS_KEEP3_MSG_3"),
                                                                QStringLiteral("IDS_KEEP3_MSG_5"), refuseFirstOk, nullptr),
              1);
    EXPECT_TRUE(stillOpenAfterFirst);
    EXPECT_EQ(gOkCalls, 2);

    dialogs->expectDialog(QStringLiteral("MessagePanel"), [&](QDialog& dialog) {
        button(dialog, "cancelButton")->click();
        return dialog.result();
    });
    EXPECT_EQ(mfpMessageDlgDelegate::sharedMessageDlg().mStart(nullptr, QStringLiteral("IDS_KEEP3_MSG_2"),
                                                                QStringLiteral("IDS_KEEP3_MSG_3"),
                                                                QStringLiteral("IDS_KEEP3_MSG_5"), refuseFirstOk, nullptr),
              0);
    EXPECT_EQ(gOkCalls, 2) << "Cancel runs no OK callback";
}

TEST_F(MessagePanel, ButtonsSitAtTheRightEdgeCancelLeftOfOk)
{
    // A null ok or cancel string means that the panel is started without that button.
    struct Case {
        const char* what;
        QString ok;
        QString cancel;
    };
    const Case cases[] = {
        {"both", QStringLiteral("IDS_KEEP3_MSG_3"), QStringLiteral("IDS_KEEP3_MSG_5")},
        {"cancel alone", QString(), QStringLiteral("IDS_KEEP3_MSG_5")},
        {"ok alone", QStringLiteral("IDS_KEEP3_MSG_3"), QString()},
    };
    for (const Case& row : cases) {
        dialogs->expectDialog(QStringLiteral("MessagePanel"), [&](QDialog& dialog) {
            QPushButton* ok = button(dialog, "okButton");
            QPushButton* cancel = button(dialog, "cancelButton");
            // isVisibleTo asks whether the button would show along with the dialog, so the check
            // holds even if the dialog itself is not on screen.
            EXPECT_EQ(ok->isVisibleTo(&dialog), !row.ok.isNull()) << row.what;
            EXPECT_EQ(cancel->isVisibleTo(&dialog), !row.cancel.isNull()) << row.what;
            if (!row.ok.isNull()) {
                EXPECT_EQ(ok->geometry().x() + ok->width(), 452) << row.what;
                EXPECT_GE(ok->width(), 80) << row.what;
            }
            if (!row.cancel.isNull()) {
                // Cancel takes the right edge when alone; otherwise it ends exactly where OK
                // begins. With OK 80 wide that is 452 - 80 = 372, and a wider OK pushes Cancel
                // further left.
                const int right = row.ok.isNull() ? 452 : ok->geometry().x();
                EXPECT_EQ(cancel->geometry().x() + cancel->width(), right) << row.what;
                EXPECT_GE(cancel->width(), 80) << row.what;
            }
            // No button is clicked, as only the layout matters here and the answer of mStart is
            // not looked at.
            return 0;
        });
        mfpMessageDlgDelegate::sharedMessageDlg().mStart(nullptr, QStringLiteral("IDS_KEEP3_MSG_2"), row.ok, row.cancel,
                                                         nullptr, nullptr);
    }
}

} // namespace
