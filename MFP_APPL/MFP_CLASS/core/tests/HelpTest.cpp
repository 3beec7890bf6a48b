// The electronic manual: the page of the screen in front, opened through the
// process launcher, and what happens when there is no manual.

#include "CoreFixture.h"
#include "TestPaths.h"
#include "RecordingProcessLauncher.h"

#include "PropertyList.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A state of the screen, given as the fields of HelpScreen in order, and the manual page it must
// lead to.
struct PageCase {
    const char* name;
    HelpScreen screen;
    const char* key;   // "" for none
};

class HelpPage : public ::testing::TestWithParam<PageCase> { };

TEST_P(HelpPage, EachScreenInFrontHasItsPage)
{
    EXPECT_EQ(helpPageKey(GetParam().screen), QLatin1String(GetParam().key));
}

// Rows with several fields set fix the order of precedence: the caution comes first, then the
// browser, the launcher and last the main menu. So {false, false, 0, true, 2} gives page 9, not
// page 3 as its last field alone would. The browser's modes do not follow the page numbers: mode 3
// gives page 10 and mode 4 page 7. The main menu ignores the mode, as its row with 4 shows.
INSTANTIATE_TEST_SUITE_P(Screens, HelpPage,
    ::testing::Values(
        PageCase {"automaticSaveCautionWinsOverAll", {true, true, 2, true, 1}, "VX_PAGE4"},
        PageCase {"browserPlaten", {false, true, 0, true, 1}, "TESSAROX_PAGE4"},
        PageCase {"browserFeeder", {false, true, 1, false, 0}, "TESSAROX_PAGE5"},
        PageCase {"browserFilm", {false, true, 2, false, 0}, "TESSAROX_PAGE6"},
        PageCase {"browserAutoScan", {false, true, 3, false, 0}, "TESSAROX_PAGE10"},
        PageCase {"browserCard", {false, true, 4, false, 0}, "TESSAROX_PAGE7"},
        PageCase {"browserComputer", {false, true, 5, false, 0}, "TESSAROX_PAGE8"},
        PageCase {"launcherBeforeMainMenu", {false, false, 0, true, 2}, "TESSAROX_PAGE9"},
        PageCase {"mainMenuScan", {false, false, 4, false, 0}, "TESSAROX_PAGE1"},
        PageCase {"mainMenuBrowse", {false, false, 0, false, 1}, "TESSAROX_PAGE2"},
        PageCase {"mainMenuOneClick", {false, false, 0, false, 2}, "TESSAROX_PAGE3"},
        PageCase {"mainMenuOtherPage", {false, false, 0, false, 3}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every anchor the help file names is a place in the shipped manual.
TEST(HelpFile, EveryPageKeyLeadsToAnAnchorOfTheManual)
{
    // Reads the files of the source tree, so a key, anchor or manual that no longer fit together
    // fail here without the application being started.
    const QString folder = tessaroSourcePath("/resources/help");
    const std::optional<QVariant> help = PropertyList::readFile(folder + QStringLiteral("/Help.plist"));
    ASSERT_TRUE(help);
    const QVariantMap map = help->toMap();
    QFile manual(folder + QLatin1Char('/') + map.value(QStringLiteral("HelpBook")).toString());
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(manual.readAll());
    const QVariantMap anchors = map.value(QStringLiteral("Anchors")).toMap();
    const char* keys[] = {"VX_PAGE4", "TESSAROX_PAGE1", "TESSAROX_PAGE2", "TESSAROX_PAGE3", "TESSAROX_PAGE4",
        "TESSAROX_PAGE5", "TESSAROX_PAGE6", "TESSAROX_PAGE7", "TESSAROX_PAGE8", "TESSAROX_PAGE9", "TESSAROX_PAGE10"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        const QString anchor = anchors.value(QLatin1String(key)).toString();
        ASSERT_FALSE(anchor.isEmpty());
        // The closing quote belongs to the search text, so an anchor that is only the beginning of
        // a longer id does not count.
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(anchor)));
    }
}

// Starts no application itself: each test first decides whether the help folder is there, then
// calls start().
class HelpManual : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        presentDevices(QStringList {QStringLiteral("tessaro:mfp-a4")});
        // Installed before start(), so that no test opens a real browser.
        launcher = &RecordingProcessLauncher::install();
    }
    // Links the help folder into the test's bundle. Has to be called before start() for the launch
    // to find help enabled.
    void shipHelp()
    {
        ASSERT_TRUE(QFile::link(tessaroSourcePath("/resources/help"),
                                path(QStringLiteral("bundle/share/Tessaro/help"))));
    }
    RecordingProcessLauncher* launcher = nullptr;
};

// Opens the manual twice, for the main menu's scan page and, with true, for the automatic save
// caution, and compares the recorded program and arguments.
TEST_F(HelpManual, OpensTheManualAtThePageOfTheScreenInFrontWithoutAShell)
{
    shipHelp();
    start();
    ASSERT_TRUE(core->helpEnabled());
    ASSERT_TRUE(core->mOpenGuidance());
    ASSERT_TRUE(core->mOpenGuidance(true));
    ASSERT_EQ(launcher->launches.size(), 2u);
    const QString manual = QUrl::fromLocalFile(path(QStringLiteral("bundle/share/Tessaro/help/Manual.html"))).toString();
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("xdg-open"));
    // Address and anchor form one single argument, so no shell has to split or quote them.
    EXPECT_EQ(launcher->launches[0].arguments, QStringList {manual + QStringLiteral("#main-menu-scan")});
    EXPECT_EQ(launcher->launches[1].arguments, QStringList {manual + QStringLiteral("#automatic-save")});
}

struct FailureCase {
    const char* name;
    bool helpShipped;
    bool launcherStarts;
    const char* alert;
};

// Covers the failures known at the moment of opening: no help file, or an opener that does not
// start.
class HelpFailure : public HelpManual, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(HelpFailure, SaysSoOnceAndSwitchesHelpOff)
{
    if (GetParam().helpShipped)
        shipHelp();
    start();
    EXPECT_EQ(core->helpEnabled(), GetParam().helpShipped);
    // Set after start(), so it decides only how launches from here on turn out.
    launcher->succeed = GetParam().launcherStarts;
    alerts->expect(QLatin1String(GetParam().alert));
    EXPECT_FALSE(core->mOpenGuidance());
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_FALSE(core->helpEnabled());
    // Help comes back only if the files are there: after a failed opener the check gives true,
    // without a help folder it stays false.
    EXPECT_TRUE(core->mCheckScanGuidance() == GetParam().helpShipped) << "the next check enables it again";
}

INSTANTIATE_TEST_SUITE_P(Manual, HelpFailure,
    ::testing::Values(FailureCase {"noHelpFile", false, true, "IDS_ERROR10_MSG_1"},
                      FailureCase {"openerDoesNotStart", true, false, "IDS_NO_WEB_BROWSER"}),
    [](const auto& info) { return std::string(info.param.name); });

// xdg-open starts even without a browser and tells so only when it ends.
struct LateEndCase {
    const char* name;
    HelperEnd end;
    const char* alert;   // "" for none
};

// Covers failures known only after opening has already returned true.
class HelpOpenerEnds : public HelpManual, public ::testing::WithParamInterface<LateEndCase> { };

TEST_P(HelpOpenerEnds, TellsWhatWentWrongOnlyWhenItDid)
{
    shipHelp();
    start();
    ASSERT_TRUE(core->mOpenGuidance());
    // One helper must still be running, or endHelpers() would have nothing to end and the row
    // without an alert would pass for no reason.
    ASSERT_EQ(launcher->runningHelpers.size(), 1u);
    if (*GetParam().alert)
        alerts->expect(QLatin1String(GetParam().alert));
    launcher->endHelpers(GetParam().end);
    // An empty alert text means that nothing at all may be shown.
    EXPECT_EQ(alerts->shown.size(), *GetParam().alert ? 1u : 0u);
}

// The way the helper ends chooses the message: a missing program is reported as no browser, a
// failed one with the same alert as a missing help file.
INSTANTIATE_TEST_SUITE_P(Manual, HelpOpenerEnds,
    ::testing::Values(LateEndCase {"aBrowserShowedIt", HelperEnd::HandedOn, ""},
                      LateEndCase {"noBrowserInstalled", HelperEnd::NoProgram, "IDS_NO_WEB_BROWSER"},
                      LateEndCase {"theBrowserFailed", HelperEnd::Failed, "IDS_ERROR10_MSG_1"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
