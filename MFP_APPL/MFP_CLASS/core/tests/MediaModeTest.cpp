// The switch between source panels, the return to the main menu, and launch
// words that reach the instance while it runs.

#include "CoreFixture.h"
#include "mfpLaunchArgument.h"

#include <gtest/gtest.h>

namespace {

// One switch from a known panel to another. panelAgrees is what the recording manager replies when
// asked to start the target mode, and answer is what mChangeMediaMode must then return.
struct SwitchCase {
    const char* name;
    std::int32_t from;         // -1: stay in the start mode 0
    std::int32_t to;
    std::int32_t adfMode;
    bool panelAgrees;
    bool answer;
    std::int32_t modeAfter;
    std::int32_t adfModeAfter;
    QStringList calls;         // the manager's calls of the switch itself
};

class MediaModeSwitch : public CoreFixture, public ::testing::WithParamInterface<SwitchCase> { };

// Makes the switch into the starting panel first and records only the second switch, then compares
// the result, both mode fields and the exact order of the manager's calls.
TEST_P(MediaModeSwitch, ManagerHearsWhatChanges)
{
    const SwitchCase& row = GetParam();
    start();
    if (row.from >= 0) {
        // No row asks for sub-mode 2 in its own switch, so an adfModeAfter of 2 means the old
        // sub-mode was kept.
        ASSERT_TRUE(core->mChangeMediaMode(row.from, 2));
    }
    // Without this the calls of the preparing switch would be counted as part of the row.
    manager.calls.clear();
    manager.agreeToStart = row.panelAgrees;
    EXPECT_EQ(core->mChangeMediaMode(row.to, row.adfMode), row.answer);
    EXPECT_EQ(static_cast<std::int32_t>(gMFPGlobal.mediaMode), row.modeAfter);
    EXPECT_EQ(gMFPGlobal.adfMode, row.adfModeAfter);
    EXPECT_EQ(manager.calls, row.calls);
}

// The target panel is asked first; only after its consent is the old panel hidden, the mode
// changed and the new panel shown. A refusal therefore leaves just the mModeStart call and the old
// state. The main menu has no panel, so going there asks and shows nothing, and coming from there
// hides nothing.
INSTANTIATE_TEST_SUITE_P(PanelSwitch, MediaModeSwitch,
    ::testing::Values(
        SwitchCase {"mainMenuToCard", -1, 3, 1, true, true, 3, 1,
                    {"mModeStart:3:1", "mChangeCurrentMode", "mShowInit:1"}},
        SwitchCase {"cardToMainMenu", 3, 0, 0, true, true, 0, 0, {"mHideEnd", "mChangeCurrentMode"}},
        SwitchCase {"cardToDocumentScan", 3, 1, 0, true, true, 1, 0,
                    {"mModeStart:1:0", "mHideEnd", "mChangeCurrentMode", "mShowInit:0"}},
        SwitchCase {"sameModeKeepsItsSubMode", 3, 3, 5, true, true, 3, 2, {"mModeStart:3:5"}},
        SwitchCase {"panelRefuses", 3, 4, 0, false, false, 3, 2, {"mModeStart:4:0"}}),
    [](const auto& info) { return std::string(info.param.name); });

using PanelSwitch = CoreFixture;
using RunningInstance = CoreFixture;

TEST_F(PanelSwitch, ReturnToTheMainMenuNeedsThePanelsConsent)
{
    start();
    ASSERT_TRUE(core->mChangeMediaMode(4, 0));
    // A refusal must leave the mode as it was, so that the same call can succeed once the panel
    // agrees.
    manager.agreeToEnd = false;
    EXPECT_FALSE(core->mReturnMain());
    EXPECT_EQ(gMFPGlobal.mediaMode, MediaMode::Computer);
    manager.agreeToEnd = true;
    EXPECT_TRUE(core->mReturnMain());
    EXPECT_EQ(gMFPGlobal.mediaMode, MediaMode::None);
}

TEST_F(RunningInstance, LaunchWordsChangeOnlyTheLaunchFields)
{
    start();
    const DirInfo work = gMFPGlobal.workDir;
    // The handle itself is kept, so the later comparison also catches records that were rebuilt
    // with equal contents.
    Handle<PrinterPref>* records = gMFPGlobal.printerPrefs;
    ASSERT_TRUE(work.ok);
    ASSERT_TRUE(records);

    // Here the words arrive after start-up has filled the record. The parse may set launch fields,
    // but the work folder, the printer records and the registered core are in use and have to
    // stay.
    mfpAnalyzeArgumentC({QStringLiteral("driver:test:0"), QStringLiteral("scantype:0"), QStringLiteral("eventtype:32"),
                         QStringLiteral("-o=MainOneClick")});
    EXPECT_EQ(gMFPGlobal.buttonTaskEvent, 32);
    EXPECT_EQ(gMFPGlobal.viewModeOption, QStringLiteral("MainOneClick"));
    EXPECT_EQ(mfpAppDelegate::registered(), core.get());
    EXPECT_EQ(gMFPGlobal.printerPrefs, records);
    EXPECT_EQ(gMFPGlobal.numPrinterPrefs, 1);
    EXPECT_EQ(gMFPGlobal.workDir.pathNSStr, work.pathNSStr);
    EXPECT_TRUE(gMFPGlobal.workDir.ok);
    EXPECT_NE(gMFPGlobal.modelDescription, nullptr);
}

} // namespace
