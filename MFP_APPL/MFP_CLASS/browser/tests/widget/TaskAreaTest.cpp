// The task area: which tasks are offered by the pane's type, the media mode
// and the co-applications; the buttons built from the task lists; the
// accordion; and the open and close steps on a manual clock.

#include "CoreAccess.h"
#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "Startwick.h"
#include "TaskButtonArea.h"
#include "TempHome.h"
#include "ThumbnailArea.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Answers true to every change of media mode, whatever the arguments, so in these tests a refusal
// never comes from the core.
class AgreeingCore final : public CoreAccess {
public:
    bool changeMediaMode(std::int32_t, std::int32_t) override { return true; }
};

// The tasks offered depend on process-wide state: the current core, the clock, and the launcher
// and media mode in gMFPGlobal. Each test gets its own launcher, clock and pane, and the globals
// are put back afterwards.
class TaskArea : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        CoreAccess::setCurrent(&core);
        // Kept before the launcher is replaced below, so that TearDown can restore what was there.
        savedLauncher = gMFPGlobal.coApplLauncher;
        savedMediaMode = gMFPGlobal.mediaMode;
        gMFPGlobal.coApplLauncher = &launcher;
    }
    void TearDown() override
    {
        // The launcher is a member of the fixture, so the global pointer must stop pointing to it
        // before the fixture is destroyed.
        gMFPGlobal.coApplLauncher = savedLauncher;
        gMFPGlobal.mediaMode = savedMediaMode;
        CoreAccess::setCurrent(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }
    void installAppl(int code, const char* name)
    {
        // Both flags are set: an application that is installed but not one the model works with
        // does not count.
        launcher.setCoApplication(code, {true, true, QString::fromLatin1(name)});
    }
    static QStringList keysOf(const TaskButton& button)
    {
        QStringList keys;
        for (const auto& subTask : button.subMenus)
            keys << subTask->actionKey;
        return keys;
    }
    // Press and release take separate points, so a test can let go outside the item it pressed.
    // The events are sent, not posted, and have been handled when this returns. On release no
    // button is reported as held, as Qt does for the last button let go.
    void click(TaskButtonArea& area, QPoint press, QPoint release)
    {
        QMouseEvent down(QEvent::MouseButtonPress, press, area.mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, release, area.mapToGlobal(release), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &up);
    }

    ManualClock clock;
    AgreeingCore core;
    Startwick launcher;
    Startwick* savedLauncher = nullptr;
    MediaMode savedMediaMode = MediaMode::None;
    ThumbnailArea pane;
};

TEST_F(TaskArea, TasksAreOfferedByPaneMediaModeAndCoApplications)
{
    struct Case {
        const char* name;
        std::int32_t paneType;
        MediaMode media;
        bool withAppls;
        const char* key;
        bool offered;
    };
    // Pairs of rows change one condition at a time: print_CDR on pane type 0 is offered only with
    // the applications, and edit_PDF with them is offered on type 5 but not on type 0. Other rows
    // hold an answer that no application alters, such as edit_Edit.
    const Case cases[] = {
        {"savePcOnPlaten", 0, MediaMode::Document, false, "save_PC", true},
        {"savePcOnCard", 5, MediaMode::MemoryCard, false, "save_PC", true},
        {"savePcNotForPicturesOnTheComputer", 4, MediaMode::Computer, true, "save_PC", false},
        {"savePdfOnTheComputer", 4, MediaMode::Computer, false, "save_PDF", true},
        {"reprintWithoutAppl", 0, MediaMode::Document, false, "print_Reprint", true},
        {"mailAlways", 2, MediaMode::Film, false, "send_Mail", true},
        {"correctAlways", 4, MediaMode::Computer, false, "edit_mendpix", true},
        {"discPrintNeedsItsAppl", 0, MediaMode::Document, false, "print_CDR", false},
        {"discPrintWithItsAppl", 0, MediaMode::Document, true, "print_CDR", true},
        {"editPdfWhileScanning", 0, MediaMode::Document, true, "edit_PDF", false},
        {"editPdfOnCard", 5, MediaMode::MemoryCard, true, "edit_PDF", true},
        {"editPdfWithoutAppl", 4, MediaMode::Computer, false, "edit_PDF", false},
        {"editEditNever", 4, MediaMode::Computer, true, "edit_Edit", false},
        {"printDocNever", 0, MediaMode::Document, true, "print_DOC", false},
        {"unknownKey", 0, MediaMode::Document, true, "format_Disk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every code is set again for each case, so no case inherits applications from the one
        // before.
        for (int code : {1, 2, 3, 4, 8})
            launcher.setCoApplication(code, {c.withAppls, c.withAppls, QStringLiteral("Helper")});
        ASSERT_TRUE(pane.setType(c.paneType));
        // Written after the pane's type is set, so the mode named by the case is the one in force
        // when the task is asked for.
        gMFPGlobal.mediaMode = c.media;
        EXPECT_EQ(ThumbnailArea::enableTaskForKey(QString::fromLatin1(c.key)), c.offered);
    }
}

TEST_F(TaskArea, ReprintTooltipNamesItsApplicationOnlyWhenThereIsOne)
{
    const QString key = QStringLiteral("IDS_TASK_PRINT_REPRINT_TIPS");
    const QString reprint = QStringLiteral("print_Reprint");
    // No co-application has been set up yet, so the general wording is expected.
    EXPECT_EQ(ThumbnailArea::taskTooltipString(key, reprint),
        QStringLiteral("Print the selected pictures with the photo printing application."));
    // Installed but not one the model works with does not count.
    launcher.setCoApplication(1, {false, true, QStringLiteral("Photo Studio")});
    EXPECT_EQ(ThumbnailArea::taskTooltipString(key, reprint),
        QStringLiteral("Print the selected pictures with the photo printing application."));
    installAppl(1, "Photo Studio");
    EXPECT_EQ(ThumbnailArea::taskTooltipString(key, reprint),
        QStringLiteral("Print the selected pictures with Photo Studio."));
}

TEST_F(TaskArea, ButtonsHoldOnlyTheOfferedSubTasks)
{
    ASSERT_TRUE(pane.setType(4));
    gMFPGlobal.mediaMode = MediaMode::Computer;
    const auto save = TaskButton::taskButtonFromPlist(QStringLiteral("Task-Save"));
    // Building a button can give null, so this stops the test before the pointer is used below.
    ASSERT_TRUE(save);
    EXPECT_EQ(keysOf(*save), QStringList{QStringLiteral("save_PDF")});
    EXPECT_EQ(save->title, QStringLiteral("Save"));

    // Same list, other pane and mode: save_PC now joins save_PDF, so the sub-tasks are chosen when
    // the button is built.
    ASSERT_TRUE(pane.setType(0));
    gMFPGlobal.mediaMode = MediaMode::Document;
    const auto scanSave = TaskButton::taskButtonFromPlist(QStringLiteral("Task-Save"));
    ASSERT_TRUE(scanSave);
    EXPECT_EQ(keysOf(*scanSave), (QStringList{QStringLiteral("save_PC"), QStringLiteral("save_PDF")}));

    // A list none of whose tasks is offered gives no button, and adds none.
    const QVariantMap onlyDisc{{QStringLiteral("title"), QStringLiteral("IDS_TASK_PRINT")},
        {QStringLiteral("subMenus"),
            QVariantList{QVariantMap{{QStringLiteral("actionKey"), QStringLiteral("print_CDR")},
                {QStringLiteral("tag"), 13}}}}};
    TaskButtonArea area;
    // Without a co-application print_CDR is not offered, so this gives null. So does the unknown
    // list below, and adding null leaves the area unchanged: three calls, one button.
    area.addTaskButton(TaskButton::taskButtonWithDictionary(onlyDisc));
    area.addTaskButton(TaskButton::taskButtonFromPlist(QStringLiteral("Task-Send")));
    area.addTaskButton(TaskButton::taskButtonFromPlist(QStringLiteral("No-Such-List")));
    ASSERT_EQ(area.taskButtons().size(), 1u);
    EXPECT_EQ(keysOf(*area.taskButtons()[0]), QStringList{QStringLiteral("send_Mail")});
}

TEST_F(TaskArea, OpeningAndClosingStepFiveTimesOverATenthOfASecond)
{
    TaskButtonArea area;
    area.resize(256, TaskButtonArea::kClosedHeight);
    struct Case {
        const char* name;
        bool open;
        std::vector<int> heights; // after 20, 40, 60, 80, 100 ms
    };
    // 236 does not divide by 5: the fifth step carries the rest.
    const Case cases[] = {
        {"open", true, {62, 109, 156, 203, 251}},
        {"close", false, {204, 157, 110, 63, 15}},
    };
    // Both cases use the same area, so their order matters: closing starts at the 251 that opening
    // reached. Opening takes four steps of 47 from 15, giving 62, 109, 156 and 203, then one of
    // 48. Closing mirrors this from 251.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = area.height();
        if (c.open)
            area.open();
        else
            area.close();
        // The state changes at once, while the height waits for the clock.
        EXPECT_EQ(area.isOpen(), c.open);
        EXPECT_EQ(area.height(), before) << "nothing moves before the first step is due";
        std::vector<int> seen;
        for (int i = 0; i < 5; ++i) {
            clock.advance(TaskButtonArea::kStepMs);
            seen.push_back(area.height());
        }
        EXPECT_EQ(seen, c.heights);
        EXPECT_FALSE(area.isAnimating());
        // Further time must not move the area past its goal once the five steps are done.
        clock.advance(100);
        EXPECT_EQ(area.height(), c.heights.back());
    }
    // A timer left running would go on waking the area after its movement has ended.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(TaskArea, ClosingHalfWayOpenStartsFromWhereTheAreaIs)
{
    TaskButtonArea area;
    area.open();
    // Three of the five steps are due after 60 ms: 15 + 3 x 47 = 156.
    clock.advance(60);
    EXPECT_EQ(area.height(), 156);
    area.close();
    clock.advance(20);
    // Closing plans five new steps from the present height: (156 - 15) / 5 is 28 in whole numbers,
    // so the first step leads to 128. Steps planned from the full height would give 109.
    EXPECT_EQ(area.height(), 156 - (156 - TaskButtonArea::kClosedHeight) / 5);
    // The remaining four steps take 80 ms, and the last one carries the rest, so the area ends
    // exactly at its closed height.
    clock.advance(80);
    EXPECT_EQ(area.height(), TaskButtonArea::kClosedHeight);
    EXPECT_FALSE(area.isOpen());
}

TEST_F(TaskArea, AccordionOpensOneButtonAtATimeAndSubTasksSendTheirKeys)
{
    ASSERT_TRUE(pane.setType(0));
    gMFPGlobal.mediaMode = MediaMode::Document;
    TaskButtonArea area;
    // Sized to the full height directly, so the buttons have room without running the opening
    // steps.
    area.resize(256, TaskButtonArea::kMaxHeight);
    QStringList sent;
    area.setAction([&sent](const QString& key) { sent << key; });
    for (const char* list : {"Task-Save", "Task-Picturepress", "Task-Send", "Task-Edit"})
        area.addTaskButton(TaskButton::taskButtonFromPlist(QString::fromLatin1(list)));
    ASSERT_EQ(area.taskButtons().size(), 4u);
    // Buttons keep the order in which they were added, so 0 is Save and 2 is Send. The area goes
    // on owning them; these pointers only look.
    TaskButton* save = area.taskButtons()[0].get();
    TaskButton* send = area.taskButtons()[2].get();

    const QPoint onSave = save->iconArea.center();
    click(area, onSave, onSave);
    EXPECT_TRUE(save->isOpen);
    EXPECT_EQ(area.openedButton(), save);
    SubTaskInfo* savePc = area.subTaskInfoByTag(1);
    ASSERT_TRUE(savePc);
    // An open button gives its sub-tasks a frame, and the clicks below aim at its centre; an empty
    // frame would make them meaningless.
    ASSERT_FALSE(savePc->frame.isEmpty());

    // Pressed on a sub-task, released outside it: nothing.
    click(area, savePc->frame.center(), QPoint(2, area.height() - 2));
    EXPECT_TRUE(sent.isEmpty());
    click(area, savePc->frame.center(), savePc->frame.center());
    EXPECT_EQ(sent, QStringList{QStringLiteral("save_PC")});

    // Read only now, because opening Save may have moved the buttons below it. The same holds for
    // the later clicks, which ask for the centre again.
    const QPoint onSend = send->iconArea.center();
    click(area, onSend, onSend);
    EXPECT_FALSE(save->isOpen);
    // Closing a button empties the frames of its sub-tasks, so a hidden one can no longer be hit.
    EXPECT_TRUE(savePc->frame.isEmpty());
    EXPECT_TRUE(send->isOpen);
    // A click on the button that is already open closes it, leaving none open.
    click(area, send->iconArea.center(), send->iconArea.center());
    EXPECT_FALSE(send->isOpen);
    EXPECT_EQ(area.openedButton(), nullptr);

    // The same click on Save opened it earlier, so the disabled state is what stops it here.
    area.disable();
    click(area, save->iconArea.center(), save->iconArea.center());
    EXPECT_FALSE(save->isOpen) << "a disabled area takes no clicks";
}

TEST_F(TaskArea, TheTitleStripTogglesTheAreaAndReleasingDropsButtonsClosed)
{
    TaskButtonArea area;
    area.resize(256, TaskButtonArea::kClosedHeight);
    area.addTaskButton(TaskButton::taskButtonFromPlist(QStringLiteral("Task-Send")));
    // At y = 5 the point is within the closed height of 15, so it hits the strip both while the
    // area is closed and while it is open.
    const QPoint title(100, 5);
    click(area, title, title);
    EXPECT_TRUE(area.isOpen());
    clock.advance(100);
    EXPECT_EQ(area.height(), TaskButtonArea::kMaxHeight);
    // The buttons and the open state go at once, but the height still needs its five steps, so the
    // clock has to run another 100 ms before it is checked.
    area.releaseTaskButtons();
    EXPECT_FALSE(area.isOpen());
    EXPECT_TRUE(area.taskButtons().empty());
    clock.advance(100);
    EXPECT_EQ(area.height(), TaskButtonArea::kClosedHeight);
}

} // namespace
