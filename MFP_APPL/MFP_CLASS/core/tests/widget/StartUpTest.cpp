// The start-up sequence of a normal and of a push-scan launch, step by step,
// and the idle timer each of them runs.

#include "CoreFixture.h"
#include "mfpPushScanController.h"

#include "ShelfwrightWrapper.h"
#include "mfpCloseviewDelegate.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One launch mode with the trace and idle period expected of it. The idleInterval must agree with
// the number in the trace's "idleTimer:" step: 100 for the normal launch, 500 for push-scan.
struct StartUpCase {
    const char* name;
    LaunchMode mode;
    QStringList trace;
    qint64 idleInterval;
};

class StartUp : public CoreFixture, public ::testing::WithParamInterface<StartUpCase> { };

TEST_P(StartUp, RunsItsStepsInOrderAndTicks)
{
    const StartUpCase& row = GetParam();
    QWidget mainWindow;
    start(row.mode, &mainWindow);
    // Whole lists are compared, so a step that is added, dropped or moved fails here.
    EXPECT_EQ(core->startupTrace(), row.trace);
    EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().pushScanMode(), row.mode == LaunchMode::PushScan);

    ASSERT_TRUE(core->idleTimerRunning());
    // Stopping one short of the interval pins its exact length: at 99 of 100 there is no idle
    // step, and the next unit brings exactly one.
    clock.advance(row.idleInterval - 1);
    EXPECT_EQ(manager.idles, 0);
    clock.advance(1);
    EXPECT_EQ(manager.idles, 1);
    EXPECT_EQ(terminations, 0);
}

const QStringList kCommonSteps {"registerDelegate", "launchAppController", "cursor", "workFolders",
                                "validateEnvironment"};
// Kept apart from kCommonSteps because a normal launch runs "deleteOldWorkFiles" between the two
// groups, while a push-scan launch goes straight from one to the other.
const QStringList kServiceSteps {"readPreferences", "scanTempDir", "loadHistory", "modelDescription", "scanner",
                                 "cardImporters", "coApplicationLauncher", "centreMainWindow"};

// The name of each row becomes part of the test name, where GoogleTest accepts no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(StartUp, StartUp,
    ::testing::Values(
        StartUpCase {"normalLaunch", LaunchMode::Normal,
                     kCommonSteps + QStringList {"deleteOldWorkFiles"} + kServiceSteps
                         + QStringList {"pushScanMode:0", "picViewSetUp", "windowPosition", "idleTimer:100",
                                        "writePreferences"},
                     100},
        StartUpCase {"pushScanLaunch", LaunchMode::PushScan,
                     kCommonSteps + kServiceSteps
                         + QStringList {"disableMainMenu", "pushScanMode:1", "transparentWindows",
                                        "pushScanController", "idleTimer:500", "pushScanStart:1000",
                                        "writePreferences"},
                     500}),
    [](const auto& info) { return std::string(info.param.name); });

using Launch = CoreFixture;

TEST_F(Launch, PushScanWithoutAPrinterRecordEndsWithAMessageAtItsStart)
{
    QWidget mainWindow;
    // The device of this launch has no printer record: nothing to scan with.
    alerts->expect(QStringLiteral("IDS_ERROR1_MSG_3"));
    start(LaunchMode::PushScan, &mainWindow);
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(mainWindow.windowOpacity(), 0.0);
    ASSERT_TRUE(mfpPushScanController::registered());
    // The trace's "pushScanStart:1000" is checked at its edge: not started at 999, started at
    // 1000. The idle tick at 500 falls before the start and must not end the launch.
    clock.advance(999);
    EXPECT_FALSE(mfpPushScanController::registered()->started());
    EXPECT_EQ(terminations, 0);
    clock.advance(1);
    EXPECT_TRUE(mfpPushScanController::registered()->started());
    // The job is over at once: a tick ends the launch.
    clock.advance(500);
    EXPECT_EQ(terminations, 1);
    // The tick at 2000 must not ask for termination a second time, so the count stays at 1.
    clock.advance(500);
    EXPECT_EQ(terminations, 1);
}

TEST_F(Launch, NormalSetsUpThePanelsAndQuitStopsTheTimer)
{
    QWidget mainWindow;
    start(LaunchMode::Normal, &mainWindow);
    EXPECT_EQ(manager.calls, (QStringList {"mInitialySetUp", "mChangeCurrentMode"}));
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Tessaro   - SANE Test Scanner -"));
    core->applicationWillTerminate();
    EXPECT_FALSE(core->idleTimerRunning());
    // Ten normal intervals pass without an idle step, so the timer has really stopped.
    clock.advance(1000);
    EXPECT_EQ(manager.idles, 0);
}

// A detail window the test shows and hides, counting its idle steps.
class ShownDetailWindow final : public mfpCloseviewDelegate {
public:
    // The interface hands out a non-const pointer from a const method, while mWindow is const
    // inside it.
    QWidget* window() const override { return const_cast<QWidget*>(&mWindow); }
    void idle() override { ++idles; }

    QWidget mWindow;
    int idles = 0;
};

TEST_F(Launch, DetailWindowTicksWhileShownAndHoldsTheQuit)
{
    QWidget mainWindow;
    start(LaunchMode::Normal, &mainWindow);
    ShownDetailWindow detail;
    // The global holds a bare pointer to a local object, so it is cleared at the end of the test,
    // before detail is destroyed.
    gMFPGlobal.closeviewDelegate = &detail;
    clock.advance(100);
    EXPECT_EQ(detail.idles, 0) << "hidden: no idle step";
    EXPECT_TRUE(core->applicationShouldTerminate());

    detail.mWindow.show();
    clock.advance(100);
    EXPECT_EQ(detail.idles, 1);
    EXPECT_FALSE(core->applicationShouldTerminate());

    detail.mWindow.hide();
    // The answer follows the window's visibility at once; no tick is needed in between.
    EXPECT_TRUE(core->applicationShouldTerminate());
    gMFPGlobal.closeviewDelegate = nullptr;
}

} // namespace
