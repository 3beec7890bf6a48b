// The application delegate's and the bridge's vocabulary: the words of an
// open request, start options, button ids, scanner-button events, the
// buttons a printer offers and the saved browser mode.

#include "AppDelegate.h"
#include "AppDelegateBridge.h"
#include "CoreFixture.h"
#include "OneClickActionController.h"

#include "PreferenceManager.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One line of text and the words it must split into; the name becomes part of the test's name.
struct SplitCase {
    const char* name;
    const char* text;
    QStringList words;
};

class OpenText : public ::testing::TestWithParam<SplitCase> { };

TEST_P(OpenText, SplitsIntoWords)
{
    EXPECT_EQ(AppDelegate::componentsSeparatedBySpaceString(QString::fromUtf8(GetParam().text)), GetParam().words);
}

// Each blank outside quotes ends a word, even an empty one, so "a  b" gives "a", "" and "b". At
// the end of the text an empty rest is not added, so "a " gives just "a". Quotes protect blanks
// and are themselves left out, wherever in the word they stand.
INSTANTIATE_TEST_SUITE_P(DelegateTables, OpenText,
    ::testing::Values(SplitCase {"quotedFolderKeepsItsSpace", R"(tsrfolder:"/home/u/My Scans" -o=SubViewFolder)",
                                 {"tsrfolder:/home/u/My Scans", "-o=SubViewFolder"}},
                      SplitCase {"twoBlanksGiveAnEmptyWord", "a  b", {"a", "", "b"}},
                      SplitCase {"leadingBlankGivesAnEmptyWord", " a", {"", "a"}},
                      SplitCase {"trailingBlankAddsNothing", "a ", {"a"}},
                      SplitCase {"quotesInsideAWordAreDropped", R"(-d="My Scanner")", {"-d=My Scanner"}},
                      SplitCase {"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A start word leads to a tab or to a button, not to both. The last two rows lead to neither:
// "mainscan" shows that case counts, and "SubScan" that a mere beginning of a word does not match.
TEST(DelegateTables, StartWordsNameATabOrAButton)
{
    struct Row {
        const char* word;
        std::optional<std::int32_t> tab;
        std::optional<std::int32_t> button;
    };
    const Row rows[] = {
        {"MainScan", kScanTab, {}},          {"MainView", kBrowseTab, {}},       {"MainOneClick", kOneClickTab, {}},
        {"SubScanAuto", {}, 16},             {"SubScanPlaten", {}, 11},          {"SubScanADF", {}, 15},
        {"SubScanFilm", {}, 12},             {"SubScanMemory", {}, 13},          {"SubViewMyBox", {}, 21},
        {"SubViewFolder", {}, 22},           {"SubViewSaved", {}, 23},           {"MainOneClickAuto", {}, 45},
        {"MainOneClickSave", {}, 31},        {"MainOneClickPDF", {}, 32},        {"MainOneClickMail", {}, 33},
        {"MainOneClickOCR", {}, 35},         {"MainOneClickCustom", {}, 36},     {"MainOneClickFilm", {}, 34},
        {"MainOneClickCopy", {}, 41},        {"MainOneClickPrint", {}, 44},      {"MainOneClickScan", {}, 42},
        {"mainscan", {}, {}},                {"SubScan", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(AppDelegate::tabForStartWord(QLatin1String(row.word)), row.tab);
        EXPECT_EQ(AppDelegate::buttonIdForStartWord(QLatin1String(row.word)), row.button);
    }
}

TEST(DelegateTables, ButtonIdsAct)
{
    using Kind = ButtonAction::Kind;
    // viewMode is -1 in the rows whose kind is not ViewMode, so a stray mode shows up as a
    // failure.
    struct Row {
        std::int32_t id;
        Kind kind;
        std::int32_t viewMode;
    };
    // View modes do not follow the order of the ids: 11, 15, 12, 16 and 13 give modes 0 to 4. Ids
    // 38, 17 and 0 have no action and must give None instead of that of a neighbour.
    const Row rows[] = {
        {11, Kind::ViewMode, 0}, {12, Kind::ViewMode, 2}, {13, Kind::ViewMode, 4},         {15, Kind::ViewMode, 1},
        {16, Kind::ViewMode, 3}, {21, Kind::ViewMode, 5}, {22, Kind::ViewMode, 6},         {23, Kind::ViewMode, 7},
        {14, Kind::DriverScan, -1},       {31, Kind::OneClickDialog, -1}, {36, Kind::OneClickDialog, -1},
        {41, Kind::OneClickDialog, -1},   {45, Kind::OneClickDialog, -1}, {37, Kind::ClearImmediateScan, -1},
        {38, Kind::None, -1},             {17, Kind::None, -1},           {0, Kind::None, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const ButtonAction action = AppDelegate::buttonAction(row.id);
        EXPECT_EQ(action.kind, row.kind);
        EXPECT_EQ(action.viewMode, row.viewMode);
    }
}

// Covers two tables, from a scanner event to a link type and from a button type to a one-click id,
// together with their answers for values outside the known range.
TEST(DelegateTables, ScannerButtonEventsSelectLinkTypes)
{
    // Events are matched as whole numbers, not by bits: 16 gives 3, but 17 falls back to 1, just
    // as 0 does.
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        {2, 3}, {16, 3}, {3, 4}, {4, 2}, {112, 2}, {32, 4}, {48, 4}, {64, 4}, {80, 4}, {128, 4}, {1, 1}, {0, 1}, {17, 1},
    };
    for (const auto& [event, linkType] : rows)
        EXPECT_EQ(AppDelegate::linkTypeForEvent(event), linkType) << "event " << event;
    // Indexed by button type less one, so type 1 gives 45 and type 8 gives 32. Types 0 and 9 lie
    // just outside and both fall back to 31.
    const std::int32_t ids[] = {45, 31, 41, 44, 33, 35, 42, 32};
    for (std::int32_t type = 1; type <= 8; ++type)
        EXPECT_EQ(AppDelegate::oneClickIdForButtonType(type), ids[type - 1]) << "button type " << type;
    EXPECT_EQ(AppDelegate::oneClickIdForButtonType(0), 31);
    EXPECT_EQ(AppDelegate::oneClickIdForButtonType(9), 31);
}

// Puts a starter in place that records the kind of job and reports success, so a test sees what a
// button would start without running a scan.
class BridgeJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        OneClickActionController::setJobStarterForTest([this](OneClickKind kind) {
            started.push_back(static_cast<int>(kind));
            return true;
        });
    }
    // The starter holds this fixture's address, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { OneClickActionController::setJobStarterForTest({}); }

    AppDelegateBridge bridge;
    std::vector<int> started;
};

// The numbers are the values of OneClickKind, which do not quite follow the ids: 34 is kind 4 and
// 35 is kind 3.
TEST_F(BridgeJobs, OneClickButtonsStartTheirJobKind)
{
    const std::pair<std::int32_t, int> rows[] = {
        {31, 0}, {32, 1}, {33, 2}, {34, 4}, {35, 3}, {36, 5}, {41, 6}, {42, 7}, {43, 8}, {44, 9},
    };
    for (const auto& [id, kind] : rows) {
        started.clear();
        EXPECT_TRUE(bridge.oneClickAction(id)) << id;
        EXPECT_EQ(started, std::vector<int> {kind}) << id;
    }
    // Ids 45 and 37 have an action in the delegate's table but no job kind here, so the bridge
    // must return false and start nothing.
    for (const std::int32_t id : {45, 37, 30, 0}) {
        started.clear();
        EXPECT_FALSE(bridge.oneClickAction(id)) << id;
        EXPECT_TRUE(started.empty()) << id;
    }
}

struct ButtonsCase {
    const char* name;
    const char* device;
    QVariantList readButtons;
    QVariantList oneClickButtons;
    bool isSFS;
};

// Needs the launched application for its device as well as the row, hence the fixture joined with
// the parameter interface.
class PrinterButtons : public CoreFixture, public ::testing::WithParamInterface<ButtonsCase> { };

TEST_P(PrinterButtons, FollowTheModel)
{
    const ButtonsCase& row = GetParam();
    presentDevices(QStringList {QLatin1String(row.device)});
    start();
    const QVariantMap buttons = AppDelegateBridge::sharedAppDelegateBridge().availableMainWindowButtons();
    EXPECT_EQ(buttons.value(QLatin1String(kReadTabButtonsKey)).toList(), row.readButtons);
    EXPECT_EQ(buttons.value(QLatin1String(kOneClickTabButtonsKey)).toList(), row.oneClickButtons);
    // Presence of the key is the signal, not its value: it must be absent for a printer without
    // scanner buttons.
    EXPECT_EQ(buttons.contains(QLatin1String(kIsSFSKey)), row.isSFS);
}

// Order counts, because whole lists are compared. With scanner buttons the one-click list is the
// same sequence that button types 1 to 8 map to. Film, id 12, is missing from the read buttons
// even for the device that has it.
INSTANTIATE_TEST_SUITE_P(DelegateTables, PrinterButtons,
    ::testing::Values(ButtonsCase {"noScannerButtonsNoFilm", "test:0", {16, 11, 15}, {45, 31, 32, 33, 35, 36}, false},
                      ButtonsCase {"scannerButtonsFeederAndFilm", "tessaro:mfp-a4", {16, 11, 15},
                                   {45, 31, 41, 44, 33, 35, 42, 32}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A mode left in the preferences and the mode the browser must open with; an empty saved means the
// test stores nothing.
struct BrowserModeCase {
    const char* name;
    std::optional<int> saved;
    std::int32_t opened;
};

class SavedBrowserMode : public CoreFixture, public ::testing::WithParamInterface<BrowserModeCase> { };

TEST_P(SavedBrowserMode, IsMadeValidForThePrinter)
{
    start();   // SANE Test Scanner: platen, feeder and auto scan; no film
    // Written after start(), so the value is judged when savedBrowserViewMode() is called and not
    // during the launch.
    if (GetParam().saved)
        PreferenceManager::sharedManager().setPrefObject(*GetParam().saved, QStringLiteral("BrowserViewMode"));
    EXPECT_EQ(AppDelegate::savedBrowserViewMode(), GetParam().opened);
}

// Mode 3, auto scan, replaces a mode this printer cannot serve: 2 needs film and 4 a memory card.
// Modes 1 and 6 are valid and stay, and 3 is also the answer when nothing is saved.
INSTANTIATE_TEST_SUITE_P(DelegateTables, SavedBrowserMode,
    ::testing::Values(BrowserModeCase {"noneSaved", {}, 3}, BrowserModeCase {"feeder", 1, 1},
                      BrowserModeCase {"filmOnAModelWithoutFilm", 2, 3}, BrowserModeCase {"memoryCard", 4, 3},
                      BrowserModeCase {"chosenFolder", 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
