/*
 * Drives two shared panels through their public calls and checks what they report: a progress
 * panel that opens as a sheet on the active window or floats by itself, and a modal question about
 * overwriting files. Both fixtures put a fresh shared instance in place after TempHome is set up
 * and release it before TempHome is torn down, so flags, messages and counts do not pass from one
 * test to the next. The progress tests open and close the panel directly and read its state in
 * between. The overwrite tests queue scripted dialog answers first, since showAlertWithMessage()
 * returns its answer from the dialog it runs.
 */
#include "MFPCopyAlertPanelController.h"
#include "MFPProgressPanel.h"

#include "ScriptedDialogs.h"
#include "TempHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// The target and the cancel counter are members, so they still exist when TearDown() releases the
// panel that was given them.
class ProgressPanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // A new instance per test matters because the panel keeps state across closing, such as
        // the bar's value and the canceled mark.
        MFPProgressPanel::setSharedForTest(std::make_unique<MFPProgressPanel>());
        panel = &MFPProgressPanel::sharedProgressPanel();
    }
    void TearDown() override
    {
        MFPProgressPanel::releaseProgressPanel();
        TempHome::TearDown();
    }
    // A shown window that is the active one.
    void activate(QWidget& window)
    {
        window.resize(400, 300);
        window.show();
        // The panel picks its sheet parent from the active window, so showing the window is not
        // enough. The ASSERT below leaves this helper but not the calling test.
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(QApplication::activeWindow(), &window);
    }

    MFPProgressPanel* panel = nullptr;
    QObject target;
    int cancels = 0;
};

TEST_F(ProgressPanel, AttachesToAVisibleActiveWindowAndFloatsOtherwise)
{
    // No window has been made yet, so there is nothing to attach to and the panel floats. Closing
    // must also put its level back to normal.
    panel->openProgressSheet(QStringLiteral("Searching"), &target, [] {});
    EXPECT_TRUE(panel->isProgressSheetOpen());
    EXPECT_FALSE(panel->isSheetMode()) << "no window at all";
    EXPECT_EQ(panel->windowLevel(), MFPProgressPanel::kFloatingWindowLevel);
    EXPECT_TRUE(panel->isVisible());
    panel->closeProgressSheet();
    EXPECT_EQ(panel->windowLevel(), MFPProgressPanel::kNormalWindowLevel);
    EXPECT_FALSE(panel->isVisible());

    QWidget window;
    activate(window);
    panel->openProgressSheet(QStringLiteral("Searching"), &target, [] {});
    EXPECT_TRUE(panel->isSheetMode());
    EXPECT_EQ(panel->sheetParent(), &window);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    panel->closeProgressSheet();

    // The window stays shown and is made active again, which leaves its opacity as the reason for
    // the panel to float.
    window.setWindowOpacity(0);
    QApplication::setActiveWindow(&window);
    panel->openProgressSheet(QStringLiteral("Searching"), &target, [] {});
    EXPECT_FALSE(panel->isSheetMode()) << "an invisible window takes no sheet";
    EXPECT_EQ(panel->windowLevel(), MFPProgressPanel::kFloatingWindowLevel);
    panel->closeProgressSheet();

    window.setWindowOpacity(1);
    QApplication::setActiveWindow(&window);
    // The flag must be set before the opening it applies to. That opening uses it up, so the next
    // one attaches to the same window again.
    panel->setLoneDialog(true);
    panel->openProgressSheet(QStringLiteral("Searching"), &target, [] {});
    EXPECT_FALSE(panel->isSheetMode()) << "asked to float";
    panel->closeProgressSheet();
    panel->openProgressSheet(QStringLiteral("Searching"), &target, [] {});
    EXPECT_TRUE(panel->isSheetMode()) << "the lone flag is for one opening";
    panel->closeProgressSheet();
}

TEST_F(ProgressPanel, BarStopsAtItsMaximumAndAHiddenBarDoesNotMove)
{
    panel->openProgressSheet(QStringLiteral("Classifying"), 5, nullptr, {});
    EXPECT_TRUE(panel->isBarShown());
    // Two steps of 3 would make 6, but the value stops at the maximum of 5.
    panel->addProgressValue(3);
    panel->addProgressValue(3);
    EXPECT_EQ(panel->progressValue(), 5);

    // Opening an open panel is ignored, so the first message stays and the one close below is
    // enough.
    panel->openProgressSheet(QStringLiteral("ignored while open"), 0, nullptr, {});
    EXPECT_EQ(panel->message(), QStringLiteral("Classifying"));
    panel->closeProgressSheet();

    // A maximum of 0 means no bar. The value 5 from the earlier opening is left as it was, and the
    // step of 1 does not change it; the spinner runs until the panel closes.
    panel->openProgressSheet(QStringLiteral("No bar"), 0, nullptr, {});
    EXPECT_FALSE(panel->isBarShown());
    EXPECT_EQ(panel->progressValue(), 5);
    panel->addProgressValue(1);
    EXPECT_EQ(panel->progressValue(), 5);
    EXPECT_TRUE(panel->isSpinning());
    panel->closeProgressSheet();
    EXPECT_FALSE(panel->isSpinning());
}

TEST_F(ProgressPanel, CancelOnASheetActsOnceAfterItEndsAndOnAFloatingPanelOnlyMarks)
{
    // Without a target there is nobody to tell, so the cancel button is hidden. The next opening
    // has to show it again.
    panel->openProgressSheet(QStringLiteral("No target"), nullptr, {});
    EXPECT_FALSE(panel->isCancelShown());
    panel->closeProgressSheet();

    QWidget window;
    activate(window);
    // The callback checks the order itself: by the time it runs, the sheet must already be closed.
    panel->openProgressSheet(QStringLiteral("Scanning"), &target, [this] {
        EXPECT_FALSE(panel->isProgressSheetOpen()) << "after the sheet ended";
        ++cancels;
    });
    EXPECT_TRUE(panel->isCancelShown()) << "back with a target";
    panel->oCancelBtn->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(panel->hasCanceled());
    EXPECT_FALSE(panel->isVisible());
    // The cancel has already closed the sheet, so this second close must not run the callback
    // again or clear the canceled mark.
    panel->closeProgressSheet();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(panel->hasCanceled()) << "until the next opening";

    // The window is still active, so without this flag the panel would open as a sheet and the
    // cancel would run the callback.
    panel->setLoneDialog(true);
    panel->openProgressSheet(QStringLiteral("Scanning"), &target, [this] { ++cancels; });
    EXPECT_FALSE(panel->hasCanceled());
    panel->oCancelBtn->click();
    EXPECT_TRUE(panel->hasCanceled());
    EXPECT_EQ(cancels, 1) << "a floating panel sends nothing";
}

class OverwritePanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The script must be in place before a test shows the panel, as it answers the dialog
        // instead of a user.
        dialogs = &ScriptedDialogs::install();
        MFPCopyAlertPanelController::setSharedForTest(std::make_unique<MFPCopyAlertPanelController>());
        controller = &MFPCopyAlertPanelController::sharedSharedCopyAlertPanelController();
    }
    void TearDown() override
    {
        MFPCopyAlertPanelController::releaseCopyAlertPanelController();
        TempHome::TearDown();
    }
    // Presses the button `name`, first ticking the apply-to-all box when asked.
    static std::function<int(QDialog&)> press(const char* name, bool tickAll = false)
    {
        // Clicks the real button and returns the dialog's own result, so the panel's handling of
        // its buttons is tested too. The name is kept as a bare pointer and must outlive the
        // returned function, which string literals do.
        return [name, tickAll](QDialog& panel) {
            if (tickAll)
                panel.findChild<QCheckBox*>(QStringLiteral("oAllCheckBox"))->setChecked(true);
            QPushButton* button = panel.findChild<QPushButton*>(QString::fromLatin1(name));
            // isHidden() tells whether the button itself was hidden, so the check does not depend
            // on the dialog being on the screen.
            EXPECT_FALSE(button->isHidden()) << name;
            button->click();
            return panel.result();
        };
    }

    ScriptedDialogs* dialogs = nullptr;
    MFPCopyAlertPanelController* controller = nullptr;
};

TEST_F(OverwritePanel, ButtonsAnswerTwoOneAndZero)
{
    // The three answers are used up in this order, one by each showAlertWithMessage() call below;
    // the second also ticks the box.
    dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), press("oOverwriteBtn"))
        .expectDialog(QStringLiteral("MFPCopyAlertPanelController"), press("oNotOverwriteBtn", true))
        .expectDialog(QStringLiteral("MFPCopyAlertPanelController"), press("oCancelBtn"));
    // True stands for a batch of several files, in which all three buttons and the box are
    // offered.
    controller->resetAll(true);
    EXPECT_EQ(controller->showAlertWithMessage(QStringLiteral("a.jpg exists")), MFPCopyAlertPanelController::kOverwrite);
    EXPECT_EQ(controller->oMessage->text(), QStringLiteral("a.jpg exists"));
    EXPECT_FALSE(controller->isAll());
    EXPECT_EQ(controller->showAlertWithMessage(QStringLiteral("b.jpg exists")), MFPCopyAlertPanelController::kNotOverwrite);
    EXPECT_TRUE(controller->isAll());
    EXPECT_EQ(controller->showAlertWithMessage(QStringLiteral("c.jpg exists")), MFPCopyAlertPanelController::kCancel);
    controller->resetAll(true);
    EXPECT_FALSE(controller->isAll()) << "a new batch clears the box";
}

TEST_F(OverwritePanel, ABatchOfOneOffersOnlyOverwriteAndCancel)
{
    // This answer goes around the buttons: it ticks the hidden box and returns a code the user
    // could not choose here. The panel must turn the code into a cancel and report the box as not
    // ticked.
    dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), [](QDialog& panel) {
        EXPECT_TRUE(panel.findChild<QPushButton*>(QStringLiteral("oNotOverwriteBtn"))->isHidden());
        EXPECT_TRUE(panel.findChild<QCheckBox*>(QStringLiteral("oAllCheckBox"))->isHidden());
        panel.findChild<QCheckBox*>(QStringLiteral("oAllCheckBox"))->setChecked(true);
        return int(MFPCopyAlertPanelController::kNotOverwrite);
    });
    controller->resetAll(false);
    EXPECT_EQ(controller->showAlertWithMessage(QStringLiteral("a.jpg exists")), MFPCopyAlertPanelController::kCancel)
        << "an answer the panel does not offer stops the batch";
    EXPECT_FALSE(controller->isAll());
}

} // namespace
