// The browser window: view-mode switches against a recording core (what is
// handed to the core, stored and counted, which list and tabs are current),
// the undo of a refused switch, the picture pane's real size for the
// panels, the split view's limits, click blocking, the two bars, and a
// picture of the window in several modes under build/test-output.

#include "BrowserController.h"
#include "TestPaths.h"
#include "ImageCustomButton.h"
#include "MFPFileBrowserTabButton.h"
#include "CoreAccess.h"
#include "BrowserPicViewNeighbours.h"
#include "CIntakery.h"
#include "DetailWindow.h"
#include "BrowserViewModes.h"
#include "BrowserWindow.h"
#include "Clock.h"
#include "ImageListStrip.h"
#include "MFPSBTabButtonItem.h"
#include "MFPScanBrowserTabButton.h"
#include "PicData.h"
#include "ScanTaskBtnArea.h"
#include "SelectedImageList.h"
#include "ImageCustomButton.h"
#include "ScanViewMgr.h"
#include "mfpPopUpButton.h"
#include "TaskButtonArea.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "NotificationCenter.h"
#include "PicViewNeighbours.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "StatusArea.h"
#include "TempHome.h"
#include "WarningCapture.h"
#include "ThumbnailArea.h"
#include "TitleArea.h"
#include "MFPArrowButton.h"
#include "WDCDiscView.h"
#include "mfpPicViewControl.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QAbstractItemView>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace BrowserViewModes;

// Drives the browser window through BrowserController and checks what reaches the core, the
// preferences, the usage counters and the widgets. RecordingCore stands where the application's
// core would be and lists the mode calls in order; the Browser fixture installs it with fresh
// shared objects over a temporary home, and the parameterised suites build on that fixture. A test
// normally calls showAt, which forces a mode, shows the window and empties the record, then acts
// and compares. Globals that a test points at its own locals, such as the clock or the current
// roster, have to be reset before the test ends.
class RecordingCore final : public CoreAccess {
public:
    bool returnMain() override
    {
        // Noted before the answer is given, so a refused return shows in the record as well.
        calls << QStringLiteral("returnMain");
        return agreeToReturn;
    }
    bool changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode) override
    {
        calls << QStringLiteral("media:%1,%2").arg(mediaMode).arg(adfMode);
        return agreeToShow;
    }
    bool mainMenuShown() override { return menuShown; }
    // The printer's source buttons as the core lists them.
    QList<std::int32_t> scanSourceIds() override { return ids; }

    QStringList calls;
    // These answers are switches a test turns in mid-run: agreeToReturn false refuses to end the
    // old mode, agreeToShow false refuses to bring up the new one. Both start as consent, so tests
    // that do not deal with refusals see their switches go through.
    bool agreeToReturn = true;
    bool agreeToShow = true;
    bool menuShown = false;
    // In the tests below 16 is the auto-scan button, 11 the platen, 15 the feeder and 12 film.
    QList<std::int32_t> ids{16, 11, 15, 12};
};

// The source panels' answer to a quit: they refuse while they hold pages
// never saved.
class QuitAnsweringPanels final : public mfpPicViewManage {
public:
    bool mQuitEnd() override { return agree; }
    bool agree = true;
};

constexpr Sources kEverySource{true, true, true, 1};
// With these sources a request for film or for the memory card ends in auto scan, while the feeder
// can still be chosen.
constexpr Sources kDocumentsOnly{true, true, false, 0};

// Gives each test its own preferences, usage counters, core and controller. SetUp builds them from
// the bottom up and TearDown takes them away so that nothing is left pointing at an object already
// destroyed; core is a member of the fixture, so the global pointer to it must be cleared before
// the fixture goes.
class Browser : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
        mfpPicViewManage::registered() = nullptr;
        gMFPGlobal.mediaMode = MediaMode::None;
        // The core and the sources are in place before the controller is made, so nothing it asks
        // for on the way can miss the recorder.
        CoreAccess::setCurrent(&core);
        BrowserViewModes::setSourcesForTest(kEverySource);
        BrowserController::setSharedForTest(std::make_unique<BrowserController>());
        // What the window asks of the main-menu window goes in the core's
        // record too, in order.
        QObject::connect(&browser(), &BrowserController::mainMenuToFrontRequested, &browser(),
            [this] { core.calls << QStringLiteral("mainMenu"); });
        QObject::connect(&browser(), &BrowserController::guidanceRequested, &browser(),
            [this] { core.calls << QStringLiteral("manual"); });
        QObject::connect(&browser(), &BrowserController::preferencesRequested, &browser(),
            [this] { core.calls << QStringLiteral("preferences"); });
        // As the application delegate wires it.
        SelectedImageList::setCurrent(&browser().selectedImages());
    }
    void TearDown() override
    {
        // The current list belongs to the controller given up on the next line, so the pointer to
        // it is withdrawn first.
        SelectedImageList::setCurrent(nullptr);
        BrowserController::setSharedForTest(nullptr);
        BrowserViewModes::setSourcesForTest(std::nullopt);
        CoreAccess::setCurrent(nullptr);
        // Takes out the check that the blocked-window test installs, whose lambda refers to a
        // local of that test.
        BrowserWindow::setApplicationActiveCheckForTest({});
        MFPPCInfoManager::setSharedForTest(nullptr);
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    BrowserController& browser() { return BrowserController::sharedBrowserController(); }

    QVariant storedMode() const
    {
        return PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("BrowserViewMode"));
    }

    // Looks a counter up by its ALMID in the list of recorded uses. A counter never used has no
    // entry and reads as 0, so its first use shows as a rise of 1.
    static qint64 uses(const char* name)
    {
        for (const QVariant& entry : MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList()) {
            const QVariantMap fields = entry.toMap();
            if (fields.value(QStringLiteral("ALMID")).toString() == QLatin1String(name))
                return fields.value(QStringLiteral("ALMCount")).toLongLong();
        }
        return 0;
    }

    // Forces the mode, so the switch runs even when viewMode is already current, and clears the
    // record afterwards, so a test sees just the calls it causes itself. A failed ASSERT_TRUE
    // returns from this helper alone: the window is then not shown, but the calling test goes on.
    void showAt(std::int32_t viewMode)
    {
        ASSERT_TRUE(browser().setViewMode(viewMode, true));
        browser().showWindow();
        core.calls.clear();
    }

    RecordingCore core;
};

// One switch and its expected results. requested and shown differ when the device lacks the
// source; coreCalls is the full record in order; imageList is 0 for the scan sources, 1 for the
// card and 2 for the computer; modeTab is 0 for scan and card, 1 for the file side.
struct SwitchCase {
    const char* name;
    Sources sources;
    std::int32_t requested;
    std::int32_t shown;
    QStringList coreCalls;
    int imageList;
    int modeTab;
    const char* counted; // the one usage counter that went up, if any
};

class ViewModeSwitch : public Browser, public ::testing::WithParamInterface<SwitchCase> { };

TEST_P(ViewModeSwitch, ShowsStoresAndCountsTheMode)
{
    const SwitchCase& c = GetParam();
    BrowserViewModes::setSourcesForTest(c.sources);
    // Starts from the chosen folder, which no case asks for, so each request is a real change and
    // the search case has a known stored mode to leave in place.
    ASSERT_TRUE(browser().setViewMode(kChosenFolder, true));
    browser().showWindow();
    core.calls.clear();
    // Read after the starting switch, so whatever that switch counted is already in the figures
    // and the differences belong to the switch under test.
    const qint64 before[3] = {uses("ViewUse_Mybox"), uses("ViewUse_SpecifyFolder"), uses("ViewUse_SavedImage")};

    EXPECT_TRUE(browser().setViewMode(c.requested, false));

    EXPECT_EQ(browser().viewMode(), c.shown);
    EXPECT_EQ(core.calls, c.coreCalls);
    EXPECT_EQ(browser().selectedImages().mode(), c.imageList);
    EXPECT_TRUE(browser().modeTabButton(c.modeTab)->isChecked());
    // Search is recorded but never stored: the previous mode stays.
    EXPECT_EQ(storedMode().toInt(), c.shown == kSearch ? kChosenFolder : c.shown);
    const char* names[3] = {"ViewUse_Mybox", "ViewUse_SpecifyFolder", "ViewUse_SavedImage"};
    // All three counters are compared, not just the expected one, so a switch that counts under
    // the wrong name fails too. With counted null, as for the scan sources, each difference must
    // be 0.
    for (int i = 0; i < 3; ++i) {
        const bool counted = c.counted && QLatin1String(c.counted) == QLatin1String(names[i]);
        EXPECT_EQ(uses(names[i]) - before[i], counted ? 1 : 0) << names[i];
    }
}

// The fallback cases show a chain: kFilm asked of kDocumentsOnly is shown as kAutoScan, so the
// core hears media:1,3 and not film's media:2,2, and the stored mode is auto scan as well. Search
// is the one case that ends the old mode without a media call following.
INSTANTIATE_TEST_SUITE_P(Modes, ViewModeSwitch,
    ::testing::Values(
        SwitchCase{"Platen", kEverySource, kPlaten, kPlaten, {"returnMain", "media:1,0"}, 0, 0, nullptr},
        SwitchCase{"Feeder", kEverySource, kFeeder, kFeeder, {"returnMain", "media:1,1"}, 0, 0, nullptr},
        SwitchCase{"Film", kEverySource, kFilm, kFilm, {"returnMain", "media:2,2"}, 0, 0, nullptr},
        SwitchCase{"FilmWithoutFilmIsAutoScan", kDocumentsOnly, kFilm, kAutoScan, {"returnMain", "media:1,3"}, 0,
            0, nullptr},
        SwitchCase{"FeederWithoutFeederIsAutoScan", Sources{true, false, false, 0}, kFeeder, kAutoScan,
            {"returnMain", "media:1,3"}, 0, 0, nullptr},
        SwitchCase{"CardWithoutReaderIsAutoScan", kDocumentsOnly, kMemoryCard, kAutoScan,
            {"returnMain", "media:1,3"}, 0, 0, nullptr},
        SwitchCase{"MemoryCard", kEverySource, kMemoryCard, kMemoryCard, {"returnMain", "media:3,0"}, 1, 0,
            nullptr},
        SwitchCase{"MyBox", kEverySource, kMyBox, kMyBox, {"returnMain", "media:4,0"}, 2, 1, "ViewUse_Mybox"},
        SwitchCase{"History", kEverySource, kHistory, kHistory, {"returnMain", "media:4,0"}, 2, 1,
            "ViewUse_SavedImage"},
        SwitchCase{"SearchIsNotStored", kEverySource, kSearch, kSearch, {"returnMain"}, 2, 1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Browser, TheCurrentModeAgainChangesNothingUnlessForced)
{
    showAt(kMyBox);
    const qint64 counted = uses("ViewUse_Mybox");
    // 7 is a marker written by hand. If the unforced call stored its mode, the marker would be
    // gone; finding it again shows that the call ended before the storing step.
    PreferenceManager::sharedManager().setPrefObject(QVariant(7), QStringLiteral("BrowserViewMode"));

    EXPECT_TRUE(browser().setViewMode(kMyBox, false));
    EXPECT_TRUE(core.calls.isEmpty());
    EXPECT_EQ(uses("ViewUse_Mybox"), counted);
    EXPECT_EQ(storedMode().toInt(), 7);

    EXPECT_TRUE(browser().setViewMode(kMyBox, true));
    EXPECT_EQ(core.calls, QStringList({"returnMain", "media:4,0"}));
    EXPECT_EQ(uses("ViewUse_Mybox"), counted + 1);
}

// Covers both points at which the core can refuse. First it will not end the platen's mode:
// returnMain is the refused request and media:1,0 is the undo showing the platen again. Then it
// ends the mode but will not show film, and the view mode and the stored mode must still be the
// platen's.
TEST_F(Browser, ARefusedSwitchIsUndoneAndTheModeStays)
{
    showAt(kPlaten);
    core.agreeToReturn = false;
    EXPECT_FALSE(browser().setViewMode(kMyBox, false));
    EXPECT_EQ(browser().viewMode(), kPlaten);
    // The undo shows the recorded mode again without asking the core to end it.
    EXPECT_EQ(core.calls, QStringList({"returnMain", "media:1,0"}));
    EXPECT_TRUE(browser().isBrowserMode());

    core.calls.clear();
    core.agreeToReturn = true;
    core.agreeToShow = false;
    EXPECT_FALSE(browser().setViewMode(kFilm, false));
    EXPECT_EQ(browser().viewMode(), kPlaten);
    EXPECT_EQ(storedMode().toInt(), kPlaten);
}

// The areas below read the modes from the model: "no browser" (-1) until the
// window exists and again once it is gone, the modes in between.
TEST_F(Browser, TheViewModeModelFollowsTheWindowAndItsModes)
{
    ViewModeModel& modes = browser().viewModes();
    int changes = 0;
    QObject::connect(&modes, &ViewModeModel::changed, &modes, [&changes] { ++changes; });
    ASSERT_EQ(browser().window(), nullptr);
    EXPECT_EQ(modes.viewMode(), -1);
    EXPECT_EQ(modes.diskViewMode(), -1);

    showAt(kHistory);
    EXPECT_EQ(modes.viewMode(), kHistory);
    EXPECT_EQ(modes.diskViewMode(), kHistory);
    ASSERT_TRUE(browser().setViewMode(kPlaten, false));
    EXPECT_EQ(modes.viewMode(), kPlaten);
    EXPECT_EQ(modes.diskViewMode(), kHistory) << "the disk side keeps its last mode";
    // Only a lower bound: two switches have happened, and how many signals each one sends is left
    // open.
    EXPECT_GE(changes, 2);

    const int before = changes;
    // Deleting the window sets both modes to -1, and that pair of changes has to arrive as one
    // signal.
    delete browser().window();
    EXPECT_EQ(modes.viewMode(), -1);
    EXPECT_EQ(modes.diskViewMode(), -1);
    EXPECT_EQ(changes, before + 1);
}

// Each side remembers its own last mode. Traced: feeder, file side gives My Box, the history tab
// gives history, scan side gives feeder again, and the file side now gives history in place of My
// Box.
TEST_F(Browser, TheModeTabReturnsToEachSidesLastMode)
{
    showAt(kFeeder);
    // No file-side mode was used yet: My Box.
    browser().modeTabButton(1)->click();
    EXPECT_EQ(browser().viewMode(), kMyBox);
    browser().fileTabButton(2)->click();
    EXPECT_EQ(browser().viewMode(), kHistory);
    browser().modeTabButton(0)->click();
    EXPECT_EQ(browser().viewMode(), kFeeder);
    browser().modeTabButton(1)->click();
    EXPECT_EQ(browser().viewMode(), kHistory);
}

// The file side's strip shows the tab of the mode, also after a refused switch.
TEST_F(Browser, FileStripMarksTheTabOfTheMode)
{
    // Collects every toggled tab, so comparing with a list of one also catches two marks at once
    // or none.
    const auto toggledTabs = [this] {
        QList<int> tabs;
        for (int tab = 0; tab < 4; ++tab) {
            if (browser().fileStrip()->button(tab)->isToggled())
                tabs << tab;
        }
        return tabs;
    };
    showAt(kMyBox);
    ASSERT_NE(browser().fileStrip(), nullptr);
    EXPECT_EQ(toggledTabs(), QList<int> {0});
    EXPECT_FALSE(browser().fileTabButton(1)->text().isEmpty()) << "titled from the tab view";
    EXPECT_FALSE(browser().fileTabButton(1)->toolTip().isEmpty());

    browser().fileTabButton(3)->click();
    EXPECT_EQ(browser().viewMode(), kSearch);
    EXPECT_EQ(toggledTabs(), QList<int> {3});
    ASSERT_TRUE(browser().setViewMode(kChosenFolder, false));
    EXPECT_EQ(toggledTabs(), QList<int> {1}) << "a mode set from elsewhere moves the mark";

    core.agreeToReturn = false;
    // A click can toggle a button before the core is asked, so after the refusal the mark has to
    // be on tab 1 alone.
    browser().fileTabButton(2)->click();
    EXPECT_EQ(browser().viewMode(), kChosenFolder);
    EXPECT_EQ(toggledTabs(), QList<int> {1}) << "the refused tab is not marked";
}

// Ending the panel's mode would take the computer panel out of the picture
// pane, and the search results it shows would go nowhere.
TEST_F(Browser, TheSearchTabLeavesTheComputerPanelInThePane)
{
    for (const std::int32_t from : {kMyBox, kChosenFolder, kHistory}) {
        showAt(from);
        const qint64 searches = uses("ViewUse_Search");

        browser().fileTabButton(3)->click();

        EXPECT_EQ(browser().viewMode(), kSearch) << from;
        // Clicking the tab is not the same as setViewMode(kSearch), which leaves a returnMain in
        // the record in the switch cases above. Here the record must stay empty, since a
        // returnMain would end the panel's mode.
        EXPECT_TRUE(core.calls.isEmpty()) << from << ": " << core.calls.join(u' ').toStdString();
        EXPECT_EQ(storedMode().toInt(), from) << "search is never stored";
        EXPECT_EQ(uses("ViewUse_Search"), searches + 1) << from;
        EXPECT_EQ(browser().diskViewMode(), from) << "the search starts from the view the user came from";
    }
}

// The file tabs' titles and tips are texts of the "GUI" table itself.
TEST_F(Browser, FileTabTitlesComeFromTheirTableWithoutAWarning)
{
    // Set up before the window is shown, so texts looked up while it is being built are covered.
    WarningCapture capture;
    showAt(kMyBox);
    EXPECT_EQ(browser().fileTabButton(0)->text(), QStringLiteral("My Box"));
    EXPECT_EQ(browser().fileTabButton(3)->text(), QStringLiteral("Search"));
    QStringList textWarnings;
    for (const QString& warning : capture.warnings()) {
        if (warning.startsWith(QLatin1String("tessaro.strings")))
            textWarnings.append(warning);
    }
    EXPECT_EQ(textWarnings, QStringList());
}

TEST_F(Browser, ScanSourceButtonsSelectTheirModeAndMissingSourcesAreHidden)
{
    BrowserViewModes::setSourcesForTest(kDocumentsOnly);
    core.ids = {16, 11, 15};
    showAt(kAutoScan);
    EXPECT_EQ(browser().scanSourceButton(12), nullptr) << "film";
    EXPECT_EQ(browser().scanSourceButton(13), nullptr) << "card";
    // The strip is 12 plus 29 for each button: three give 99, and the next test finds 128 for four
    // and 41 for one.
    EXPECT_EQ(browser().scanSourceStrip()->height(), 99);
    EXPECT_TRUE(browser().scanSourceButton(16)->isToggled());
    browser().scanSourceButton(11)->click();
    EXPECT_EQ(browser().viewMode(), kPlaten);
    EXPECT_TRUE(browser().scanSourceButton(11)->isToggled());
    EXPECT_FALSE(browser().scanSourceButton(16)->isToggled());
    browser().scanSourceButton(15)->click();
    EXPECT_EQ(browser().viewMode(), kFeeder);
}

// The device changed: the strip takes the new printer's sources, and the
// scan pane follows the mode (film leaves the panel's film room).
TEST_F(Browser, TheSourceStripFollowsTheDeviceAndThePaneTheMode)
{
    showAt(kPlaten);
    MFPScanBrowserTabButton* strip = browser().scanSourceStrip();
    EXPECT_EQ(strip->height(), 128);
    core.ids = {11};
    // ids is a plain list, so changing it tells nobody; updateBrowser is what makes the strip read
    // it again. The button of a source that is gone must then be null and not merely hidden.
    browser().updateBrowser();
    EXPECT_EQ(strip->height(), 41);
    EXPECT_NE(browser().scanSourceButton(11), nullptr);
    EXPECT_EQ(browser().scanSourceButton(16), nullptr);

    core.ids = {16, 11, 15, 12};
    browser().updateBrowser();
    ASSERT_TRUE(browser().setViewMode(kPlaten, false));
    QWidget* pane = strip->parentWidget();
    // Kept as a baseline, so the film step is tested as a loss of 54 from whatever the platen's
    // height is, and the feeder has to bring the pane back to exactly this height.
    const int platenPane = pane->height();
    ASSERT_TRUE(browser().setViewMode(kFilm, false));
    EXPECT_EQ(platenPane - pane->height(), 54);
    EXPECT_TRUE(browser().scanSourceButton(12)->isToggled());
    ASSERT_TRUE(browser().setViewMode(kFeeder, false));
    EXPECT_EQ(pane->height(), platenPane);

    // The memory-card side shows the save-to-disk task and reports its key.
    ASSERT_TRUE(browser().setViewMode(kMemoryCard, false));
    ScanTaskBtnArea* tasks = browser().scanTaskArea();
    EXPECT_EQ(tasks->taskMode(), 1);
    EXPECT_TRUE(tasks->isTaskVisible());
    EXPECT_EQ(tasks->saveDisk()->parentWidget()->parentWidget(), tasks);
}

// The three words come from the signal connections in SetUp. As the whole list is compared, the
// return button is also shown not to call returnMain.
TEST_F(Browser, TheTitleBarAndReturnButtonsReachTheCore)
{
    showAt(kPlaten);
    browser().titleArea()->helpButton()->click();
    browser().titleArea()->settingButton()->click();
    ScanViewMgr::sharedManager()->returnBtn()->click();
    EXPECT_EQ(core.calls, QStringList({"manual", "preferences", "mainMenu"}));
}

TEST_F(Browser, AScanKeepsTheWindowOpen)
{
    showAt(kPlaten);
    auto* window = static_cast<BrowserWindow*>(browser().window());
    // Changing flags through QWidget::setWindowFlags hides a widget and can give it a new native
    // window. Keeping this handle lets the test tell that the close button was taken away on the
    // window already on screen.
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(native->flags().testFlag(Qt::WindowCloseButtonHint));
    ScanViewMgr::setEnableAllButtons(false);
    EXPECT_FALSE(window->windowShouldClose());
    EXPECT_FALSE(window->isUserClose()) << "a refused close is no close by the user";
    EXPECT_FALSE(native->flags().testFlag(Qt::WindowCloseButtonHint)) << "the close button is withdrawn";
    EXPECT_EQ(window->windowHandle(), native) << "the shown window is not made anew";
    EXPECT_TRUE(window->isVisible());
    // The switch is static and outlasts the test, so it has to be on again at the end; the same
    // step proves that closing and the button come back.
    ScanViewMgr::setEnableAllButtons(true);
    EXPECT_TRUE(window->windowShouldClose());
    EXPECT_TRUE(native->flags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(Browser, PanelsArePlacedAtThePanesRealSizeAndFollowIt)
{
    showAt(kAutoScan);
    // The frame is read from the shown window, and the floors of 500 and 200 make sure that a real
    // layout was measured and not a tiny starting size.
    const QRectF pane = browser().thumbnailAreaFrame();
    ASSERT_GT(pane.width(), 500);
    ASSERT_GT(pane.height(), 200);

    // The picture-view manager moves a panel in through the browser.
    PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
    mfpPicViewManage manager;
    auto* view = new QWidget(browser().thumbnailArea());
    manager.mSetPanel(1, nullptr, view);
    manager.applicationDidFinishLaunching();
    gMFPGlobal.mediaMode = MediaMode::Document;
    manager.mChangeCurrentMode();
    EXPECT_EQ(view->parentWidget(), browser().thumbnailArea());
    EXPECT_EQ(view->size(), pane.size().toSize());

    // The pictures pane takes the whole 200 of extra width, so the left side keeps its width. The
    // events are processed because the new sizes come down through the layout after resize.
    browser().window()->resize(browser().window()->width() + 200, browser().window()->height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(view->size(), browser().thumbnailArea()->size());
    EXPECT_EQ(view->width(), int(pane.width()) + 200);
    PicViewNeighbours::setCurrent(nullptr);
    gMFPGlobal.mediaMode = MediaMode::None;
}

TEST_F(Browser, DoubleClickOnAPictureOpensTheDetailWindowAndClosingGivesClicksBack)
{
    const QString folder = home() + QStringLiteral("/pics");
    QDir().mkpath(folder);
    // Each picture has its own size, so the size found in the detail window later tells which
    // picture was opened.
    const QList<QSize> sizes {{40, 30}, {64, 48}, {30, 40}};
    for (int i = 0; i < sizes.size(); ++i) {
        QImage picture(sizes[i], QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/IMG_%1.png").arg(i + 1, 4, 10, QLatin1Char('0'))));
    }
    showAt(kAutoScan);
    // The grid reads categories from the index: one of this test's home.
    MFPIndexManager::setSharedForTest(std::make_unique<MFPIndexManager>());
    PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
    CIntakery cache;
    const std::int32_t count = cache.CardInit(QUrl::fromLocalFile(folder), 0, 0, 0, CIntakery::kScopeFolder);
    ASSERT_EQ(count, 3);
    {
        // The inner block destroys the manager before the neighbours and the index manager are
        // withdrawn below, and before the cache, which was made outside it.
        mfpPicViewManage manager;
        manager.awakeFromNib();
        auto* scroll = new mfpPicScrollView;
        auto* grid = new mfpPicView;
        scroll->setGrid(grid);
        manager.mSetPanel(1, nullptr, scroll);
        manager.applicationDidFinishLaunching();
        gMFPGlobal.mediaMode = MediaMode::Document;
        manager.mChangeCurrentMode();
        ASSERT_EQ(scroll->parentWidget(), browser().thumbnailArea());
        grid->resize(scroll->viewport()->size());
        grid->mInitPicData(mfpPicView::kModeDisk, &cache, count);
        Rosterkeep::setCurrentRosterkeep(grid->mGetRoster());
        Handle<PicData>& records = *grid->mGetPicDataH(nullptr);
        for (qint64 i = 0; i < count; ++i) {
            QRect bounds;
            // The cache counts pictures from 1 and the grid's records from 0, hence i + 1 beside
            // i.
            ASSERT_EQ(cache.GetImageBoundsAt(std::int32_t(i + 1), &bounds), kNoErr);
            PicData& record = records.lock()[std::size_t(i)];
            records.unlock();
            record.pixelSize = bounds.size();
            record.sizeKnown = true;
            // Loaded as the thumbnail reader leaves a record: painting asks
            // again for a loaded record without its thumbnail.
            record.thumbnail = QImage(8, 8, QImage::Format_RGB32);
            record.thumbnail.fill(Qt::gray);
            record.loadState = PicData::kLoaded;
            grid->mGetRoster()->path(i);
        }
        QApplication::processEvents();
        QRectF item;
        QRectF picture;
        const QSizeF size = sizes[1];
        // Index 1 is the second picture, 64 by 48. The grid gives the picture's rectangle in its
        // own layout and viewRect turns it into widget coordinates, so the double click lands in
        // the middle of the picture.
        grid->mGetItemRectInfo(1, &size, false, &item, &picture, nullptr);
        QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->viewRect(picture).center().toPoint());

        auto* detail = qobject_cast<closeview::DetailWindow*>(gMFPGlobal.closeviewDelegate->window());
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(detail->isVisible());
        EXPECT_EQ(detail->index(), 1);
        EXPECT_EQ(detail->canvas()->picture().size(), sizes[1]);
        auto* window = browser().browserWindow();
        using V = BrowserWindow::Verdict;
        // While the detail window is open the browser drops left presses; the close button below
        // has to turn this back to Pass.
        EXPECT_EQ(window->verdict(QEvent::MouseButtonPress, Qt::LeftButton), V::Drop) << "clicks wait for the window";

        QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
        EXPECT_FALSE(detail->isVisible());
        EXPECT_EQ(window->verdict(QEvent::MouseButtonPress, Qt::LeftButton), V::Pass);
        Rosterkeep::setCurrentRosterkeep(nullptr);
    }
    PicViewNeighbours::setCurrent(nullptr);
    MFPIndexManager::setSharedForTest(nullptr);
    gMFPGlobal.mediaMode = MediaMode::None;
}

TEST_F(Browser, PanelsMadeBeforeTheWindowGoIntoThePaneInTurn)
{
    PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
    mfpPicViewManage manager;
    // The core installs its panels at start, before any window exists.
    auto* document = new QWidget;
    auto* film = new QWidget;
    // Both panels are registered without a parent, and at this point there is no pane to put them
    // in. Only mChangeCurrentMode, after showAt, gives the one for the media mode its place.
    manager.mSetPanel(1, nullptr, document);
    manager.mSetPanel(2, nullptr, film);
    manager.applicationDidFinishLaunching();
    showAt(kPlaten);
    gMFPGlobal.mediaMode = MediaMode::Document;
    manager.mChangeCurrentMode();
    EXPECT_EQ(document->parentWidget(), browser().thumbnailArea());
    EXPECT_TRUE(document->isVisibleTo(browser().thumbnailArea()));
    EXPECT_EQ(document->size(), browser().thumbnailArea()->size());
    EXPECT_EQ(film->parentWidget(), nullptr);

    gMFPGlobal.mediaMode = MediaMode::Film;
    manager.mChangeCurrentMode();
    EXPECT_EQ(film->parentWidget(), browser().thumbnailArea());
    EXPECT_EQ(document->parentWidget(), nullptr) << "the panel left behind is taken out";
    gMFPGlobal.mediaMode = MediaMode::Document;
    manager.mChangeCurrentMode();
    EXPECT_EQ(document->parentWidget(), browser().thumbnailArea());
    EXPECT_EQ(film->parentWidget(), nullptr);
    PicViewNeighbours::setCurrent(nullptr);
    gMFPGlobal.mediaMode = MediaMode::None;
}

TEST_F(Browser, TheSplitViewKeepsItsPanesWide)
{
    showAt(kAutoScan);
    QSplitter* split = browser().splitView();
    // Asks for a left pane of 10, which the splitter has to raise to at least 256. The second call
    // does the same from the other side, where the floor is 614.
    split->setSizes({10, split->width()});
    EXPECT_GE(split->sizes().at(0), 256);
    split->setSizes({split->width(), 10});
    EXPECT_GE(split->sizes().at(1), 614);
    // The minimum is at least the present left width plus 622, that is the 614 of the right pane
    // and 8 more. With the left pane at 256 this comes to 878.
    EXPECT_GE(browser().windowMinWidth(), split->sizes().at(0) + 622);
}

TEST_F(Browser, TheWindowFrameIsStoredAndAFrameOffTheScreenIsMovedOn)
{
    showAt(kAutoScan);
    browser().window()->setGeometry(40, 60, 1000, 700);
    // By the time close returns, SubindowPos must hold the frame, which is read back from the
    // preferences and not from the window. The values are compared as floats, which hold 40 and
    // 1000 exactly.
    browser().window()->close();
    const QVariantMap stored =
        PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("SubindowPos")).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("x")).toFloat(), 40.0f);
    EXPECT_EQ(stored.value(QStringLiteral("Width")).toFloat(), 1000.0f);
    EXPECT_FALSE(browser().isBrowserMode());

    QVariantMap offScreen = stored;
    // Only x is moved, far to the left. showWindow has to read the frame again and bring the
    // top-left corner on to the screen; the test asks nothing about the far corner.
    offScreen.insert(QStringLiteral("x"), -5000.0f);
    PreferenceManager::sharedManager().setPrefObject(offScreen, QStringLiteral("SubindowPos"));
    browser().showWindow();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(browser().window()->geometry().topLeft()));
}

TEST_F(Browser, BlockedWindowDropsInputAndRefusesToClose)
{
    showAt(kAutoScan);
    auto* window = browser().browserWindow();
    // The check reads this variable by reference, so each row of the table can set whether the
    // application counts as active.
    bool active = true;
    BrowserWindow::setApplicationActiveCheckForTest([&active] { return active; });
    using V = BrowserWindow::Verdict;
    EXPECT_EQ(window->verdict(QEvent::MouseButtonPress, Qt::LeftButton), V::Pass);

    browser().setAcceptsLeftMouseEvent(false);
    struct Row {
        QEvent::Type type;
        Qt::MouseButton button;
        bool active;
        V verdict;
    };
    // With the window blocked, input is dropped while painting and resizing go on. The exception
    // is a left press while the application is inactive, which answers Activate so the click can
    // still bring the application forward; its release is dropped like other input.
    const Row rows[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, true, V::Drop},
        {QEvent::MouseButtonPress, Qt::LeftButton, false, V::Activate},
        {QEvent::MouseButtonRelease, Qt::LeftButton, false, V::Drop},
        {QEvent::KeyPress, Qt::NoButton, true, V::Drop},
        {QEvent::Wheel, Qt::NoButton, true, V::Drop},
        {QEvent::Paint, Qt::NoButton, true, V::Pass},
        {QEvent::Resize, Qt::NoButton, true, V::Pass},
    };
    for (const Row& row : rows) {
        active = row.active;
        EXPECT_EQ(window->verdict(row.type, row.button), row.verdict) << int(row.type) << " active " << row.active;
    }
    EXPECT_FALSE(window->windowShouldClose());
    EXPECT_FALSE(window->isUserClose());

    browser().setAcceptsLeftMouseEvent(true);
    QuitAnsweringPanels panels;
    // registered() returns a reference, so the test can put its own panels in place; they are
    // locals, so the pointer is cleared again on the last line.
    mfpPicViewManage::registered() = &panels;
    EXPECT_TRUE(window->windowShouldClose()) << "the panels let the last window close";
    panels.agree = false;
    // Refused, and yet isUserClose is now true: the user did ask to close, and it is the panels
    // that hold the window.
    EXPECT_FALSE(window->windowShouldClose()) << "the panels keep the last window open";
    EXPECT_TRUE(window->isUserClose());
    // panels.agree is still false here. With the main menu shown, this is not the last window, so
    // the refusal no longer counts.
    core.menuShown = true;
    EXPECT_TRUE(window->windowShouldClose()) << "not the last window: the main menu is shown";
    mfpPicViewManage::registered() = nullptr;
}

TEST_F(Browser, TitleColourFollowsTheMediaModeAndTheBarsKeepTheirFields)
{
    struct Row {
        std::int32_t mediaMode;
        QColor colour;
    };
    const Row rows[] = {{0, QColor(0xEB, 0xF4, 0xFF)}, {1, QColor(0xCD, 0xE7, 0xEE)}, {3, QColor(0xCD, 0xE7, 0xEE)},
        {4, QColor(0xCE, 0xDA, 0xF2)}};
    for (const Row& row : rows)
        EXPECT_EQ(TitleArea::backgroundColor(row.mediaMode), row.colour) << row.mediaMode;

    showAt(kAutoScan);
    TitleArea* title = browser().titleArea();
    title->setGuideText(QStringLiteral("Place the document"));
    EXPECT_EQ(title->guideText(), QStringLiteral("Place the document"));
    title->setGuideText(QString());
    EXPECT_TRUE(title->guideText().isEmpty());

    StatusArea* status = browser().statusArea();
    status->setFilePathText(QStringLiteral("/home/user/Pictures/2026/scan.jpg"));
    EXPECT_TRUE(status->filePathText().endsWith(QStringLiteral(".jpg")));
    // A path set while the bar was narrow is shortened again as it widens.
    const QString longPath = QStringLiteral("/home/user/Pictures/2026/") + QString(40, QLatin1Char('a'))
        + QStringLiteral("/scan.jpg");
    // The width is changed by hand to 200 and then 1200, so the size from the layout is kept to be
    // put back before the later checks.
    const QSize barSize = status->size();
    status->resize(200, barSize.height());
    status->setFilePathText(longPath);
    EXPECT_NE(status->filePathText(), longPath) << "shortened to fit";
    status->resize(1200, barSize.height());
    EXPECT_EQ(status->filePathText(), longPath) << "whole once there is room";
    status->resize(barSize);
    status->clearFilePathText();
    // Clearing leaves a single blank, not an empty text, which is why the scan-side test further
    // down trims the path before checking it.
    EXPECT_EQ(status->filePathText(), QStringLiteral(" "));
    status->setNumSelectedText(3);
    EXPECT_TRUE(status->numSelectedText().contains(QLatin1Char('3')));
    status->clearFiledOfNumSelected();
    EXPECT_TRUE(status->numSelectedText().isEmpty());
}

TEST_F(Browser, ClearButtonsFollowTheListAndEachSideKeepsItsOwnList)
{
    ManualClock clock;
    // Code that asks Clock for the time now reads the local one, which stands still until it is
    // advanced. The pointer has to be cleared at the end, before the local is destroyed.
    Clock::setCurrentForTest(&clock);
    showAt(kMyBox);
    auto* clearAll = browser().window()->findChild<QAbstractButton*>(QStringLiteral("ClearAllButton"));
    auto* clear = browser().window()->findChild<QAbstractButton*>(QStringLiteral("ClearButton"));
    ASSERT_TRUE(clearAll && clear);
    EXPECT_FALSE(clearAll->isEnabled());
    EXPECT_FALSE(clear->isEnabled());

    PicData a;
    a.path = path(QStringLiteral("box/a.jpg"));
    PicData b;
    b.path = path(QStringLiteral("box/b.jpg"));
    browser().selectedImages().addImage(a);
    EXPECT_TRUE(browser().taskArea()->isOpen()) << "the first picture on the file side opens the task area";
    browser().taskArea()->close();
    browser().selectedImages().addImage(b);
    EXPECT_FALSE(browser().taskArea()->isOpen()) << "only the first, once a run";
    EXPECT_TRUE(clearAll->isEnabled());
    EXPECT_FALSE(clear->isEnabled()) << "nothing highlighted";

    ImageListStrip* strip = browser().imageListView();
    const QPointF onFirst = QRectF(strip->cellFrame(0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, onFirst, strip->mapToGlobal(onFirst), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &press);
    EXPECT_TRUE(clear->isEnabled());
    const QRect first = strip->cellFrame(0);
    EXPECT_EQ(strip->grab().toImage().pixelColor(first.x() + 2, first.center().y()), QColor(46, 110, 205))
        << "the highlighted item wears the selection frame";
    // Clear takes out only the highlighted picture: a goes, b stays. The list's roster must have
    // lost the same item, as the count of 1 shows, and with nothing highlighted Clear is off
    // again.
    clear->click();
    SelectedImageList& disk = browser().selectedImages();
    ASSERT_EQ(disk.images().size(), 1);
    EXPECT_EQ(disk.images()[0].path, b.path);
    EXPECT_EQ(disk.rosterkeep()->numOfItems(), 1);
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_TRUE(clearAll->isEnabled());

    // Card and computer each have a list. Going to the card and back finds b still there, and the
    // chosen folder sees what My Box collected.
    ASSERT_TRUE(browser().setViewMode(kMemoryCard, false));
    EXPECT_TRUE(browser().selectedImages().images().isEmpty()) << "the card has its own list";
    EXPECT_FALSE(clearAll->isEnabled());
    ASSERT_TRUE(browser().setViewMode(kChosenFolder, false));
    EXPECT_EQ(browser().selectedImages().images().size(), 1) << "and the computer's kept its items";
    EXPECT_TRUE(clearAll->isEnabled());
    clearAll->click();
    EXPECT_TRUE(browser().selectedImages().images().isEmpty());
    EXPECT_EQ(browser().selectedImages().rosterkeep()->numOfItems(), 0);
    EXPECT_FALSE(clearAll->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    Clock::setCurrentForTest(nullptr);
}

// The areas below the browser change the selected-image list through the
// model the application delegate hands them, the scan engine's check-all
// and the detail window among them; whichever route changes it, the count
// and the Clear buttons follow.
struct ListRouteScene {
    BrowserController& browser;
    mfpPicViewManage& manager;
    mfpPicView& grid;
    QString a, b;
};

// One way of changing the list. change is a plain function pointer, so the lambdas below cannot
// capture anything and get all they need from the scene; count and clearEnabled are the state
// expected afterwards, starting from two pictures with the first highlighted.
struct ListRoute {
    const char* name;
    void (*change)(ListRouteScene& scene);
    int count;
    bool clearEnabled;
};

class ListChangesFromBelow : public Browser, public ::testing::WithParamInterface<ListRoute> { };

// Puts two pictures both in a grid's roster and in the selected list, highlights the first, runs
// the route and compares the count in the model, the status text and the two buttons. Clear all
// follows the count; Clear follows the highlight.
TEST_P(ListChangesFromBelow, KeepTheCountAndTheClearButtonsInStep)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    showAt(kChosenFolder);
    auto* clearAll = browser().window()->findChild<QAbstractButton*>(QStringLiteral("ClearAllButton"));
    auto* clear = browser().window()->findChild<QAbstractButton*>(QStringLiteral("ClearButton"));
    ASSERT_TRUE(clearAll && clear);
    mfpPicViewManage manager;
    manager.awakeFromNib();
    mfpPicView grid;
    std::int32_t status = 0;
    Rosterkeep gridList(0, &status, &grid);
    grid.mSetRoster(&gridList);
    ListRouteScene scene {browser(), manager, grid, path(QStringLiteral("box/a.jpg")), path(QStringLiteral("box/b.jpg"))};
    for (const QString& listed : {scene.a, scene.b}) {
        // The files must exist on disk, because the validateAllImages route drops pictures whose
        // file is gone and is meant to lose only the one it deletes.
        writeTestFile(listed, QByteArray("x"));
        PicData record;
        record.path = listed;
        gridList.addData(record);
        SelectedImageList::current().addImage(record);
    }
    browser().selectListItem(0);
    ASSERT_TRUE(clear->isEnabled());

    GetParam().change(scene);
    EXPECT_EQ(browser().selectedImages().imageCount(), GetParam().count);
    EXPECT_TRUE(browser().statusArea()->numSelectedText().contains(QString::number(GetParam().count)));
    EXPECT_EQ(clearAll->isEnabled(), GetParam().count > 0);
    EXPECT_EQ(clear->isEnabled(), GetParam().clearEnabled);
    // gridList is declared after grid and so is destroyed before it; taking it out first keeps
    // grid from holding a pointer to a dead roster.
    grid.mSetRoster(nullptr);
    Clock::setCurrentForTest(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Routes, ListChangesFromBelow,
    ::testing::Values(
        ListRoute{"highlightGoes", [](ListRouteScene&) { SelectedImageList::current().setHilitedIndex(-1); }, 2, false},
        ListRoute{"aPictureLeaves",
            [](ListRouteScene& s) { SelectedImageList::current().removeImageFile(s.b); }, 1, true},
        ListRoute{"goneFilesLeave",
            [](ListRouteScene& s) {
                // a is the highlighted picture. Its file goes, validation leaves only b, and Clear
                // is still expected to be on.
                QFile::remove(s.a);
                SelectedImageList::current().validateAllImages();
            },
            1, true},
        ListRoute{"detailWindowDropsAVanishedItem",
            [](ListRouteScene&) {
                // The browser learns of this one by notification and not by a call on the list.
                // One of the two pictures goes, and here the highlight goes too.
                NotificationCenter::defaultCenter().post(QStringLiteral("MPFDetailInvalidImage"), nullptr,
                    {{QStringLiteral("ItemID"), 1}, {QStringLiteral("IsSltView"), true}});
            },
            1, false},
        ListRoute{"scanCheckAllAddsAPicture",
            [](ListRouteScene& s) {
                // A third picture is put in the grid only. Check-all then hands the grid's
                // pictures to the list, which already holds two of them, so the count becomes 3
                // and not 5: a picture already listed is not added twice.
                PicData record;
                record.path = s.a + QStringLiteral("-c.jpg");
                s.grid.mGetRoster()->addData(record);
                s.manager.mAct_AllSelect(&s.grid);
            },
            3, false},
        ListRoute{"scanUncheckAllEmptiesIt", [](ListRouteScene& s) { s.manager.mAct_AllUnselect(&s.grid); }, 0, false},
        ListRoute{"pageEditorTakesOneOut",
            [](ListRouteScene& s) {
                QVariantMap request {{QStringLiteral("path"), s.a}};
                s.browser.clearSelectedImage(request);
            },
            1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy made of pictures of the list (an image fix's corrected picture, the
// page editor's PDF) takes the place of the first of them the list holds;
// they leave the list, and the copy is ticked in the grid.
struct CopyCase {
    const char* name;
    QStringList listed;
    QStringList sources;
    QStringList after;
};

class CopyIntoLists : public Browser, public ::testing::WithParamInterface<CopyCase> { };

// Fills a grid roster and the selected list with the same files, then has the copy, so far only in
// the grid, taken into the lists. The check is on file names in order, so a copy in the right
// place with a source left behind fails too.
TEST_P(CopyIntoLists, TakesThePlaceOfTheFirstListedSource)
{
    showAt(kChosenFolder);
    mfpPicViewManage manager;
    manager.awakeFromNib();
    mfpPicView grid;
    std::int32_t status = 0;
    Rosterkeep gridList(0, &status, &grid);
    grid.mSetRoster(&gridList);
    Rosterkeep::setCurrentRosterkeep(&gridList);
    const auto at = [this](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths << path(QStringLiteral("box/") + name);
        return paths;
    };
    const QString copy = path(QStringLiteral("box/copy.jpg"));
    // copy goes in last, so records().back() below is its record.
    for (const QString& file : at(GetParam().listed) + QStringList {copy}) {
        writeTestFile(file, QByteArray("x"));
        PicData record;
        record.path = file;
        // The copy starts unticked, so the tick found at the end can only come from
        // takeCopyIntoLists.
        record.checked = file != copy;
        gridList.addData(record);
        if (file != copy)
            SelectedImageList::current().addImage(record);
    }

    browser().takeCopyIntoLists(at(GetParam().sources), copy);

    QStringList listed;
    for (const ImageFile& item : browser().selectedImages().images())
        listed << QFileInfo(item.path).fileName();
    EXPECT_EQ(listed, GetParam().after);
    EXPECT_EQ(browser().selectedImages().dropDest(), -1) << "the insertion point goes after the copy";
    EXPECT_TRUE(browser().selectedImages().drawsDestIndication());
    {
        const HandleLock<PicData> records(*gridList.getPicDataH());
        EXPECT_TRUE(records.records().back().checked) << "the copy is ticked in the grid";
    }
    Rosterkeep::setCurrentRosterkeep(nullptr);
    grid.mSetRoster(nullptr);
}

// First means first in the list, not in the sources: with e and c as sources and a, b, c, d, e
// listed, c stands earlier, so the copy takes c's place and e just leaves, giving a, b, copy, d.
// z.jpg is not listed at all, so the copy goes to the end.
INSTANTIATE_TEST_SUITE_P(Browser, CopyIntoLists,
    ::testing::Values(
        CopyCase{"aCorrectedPictureTakesItsSourcesPlace", {"a.jpg", "b.jpg", "c.jpg"}, {"b.jpg"},
            {"a.jpg", "copy.jpg", "c.jpg"}},
        CopyCase{"aPdfTakesThePlaceOfItsFirstListedSource", {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"},
            {"e.jpg", "c.jpg"}, {"a.jpg", "b.jpg", "copy.jpg", "d.jpg"}},
        CopyCase{"withNoSourceListedTheCopyComesLast", {"a.jpg", "b.jpg"}, {"z.jpg"},
            {"a.jpg", "b.jpg", "copy.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What is drawn wrong in the window part `root`: visible siblings laid over
// each other, a part reaching past its parent (cut off; the page inside a
// scroll area is meant to), a pop-up narrower than its widest item.
QStringList layoutFaults(QWidget* root)
{
    QStringList faults;
    // Names a widget for the fault text as class, then object name after a hash, then its text in
    // quotes, leaving out what is empty.
    const auto name = [](const QWidget* w) {
        const QString object = w->objectName();
        const QString text = qobject_cast<const QLabel*>(w) ? qobject_cast<const QLabel*>(w)->text()
            : qobject_cast<const QAbstractButton*>(w)         ? qobject_cast<const QAbstractButton*>(w)->text()
                                                              : QString();
        return QString::fromLatin1(w->metaObject()->className()) + (object.isEmpty() ? QString() : "#" + object)
            + (text.isEmpty() ? QString() : " \"" + text + "\"");
    };
    // root itself is checked as a parent too, so faults among its direct children are found.
    // findChildren goes down through all levels by default.
    QList<QWidget*> parents {root};
    parents += root->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        if (!parent->isVisibleTo(root->window()))
            continue;
        QList<QWidget*> shown;
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Hidden widgets, separate windows such as an open list, and widgets of no size cannot
            // cover anything in this window, so they are left out.
            if (w && !w->isWindow() && w->isVisibleTo(root->window()) && !w->geometry().isEmpty())
                shown << w;
        }
        auto* scrollArea = qobject_cast<QScrollArea*>(parent->parentWidget());
        // Example for the rule below: a page 640 high in a viewport of 500 needs a shown bar whose
        // maximum is at least 140.
        const bool scrolled = scrollArea && scrollArea->viewport() == parent;
        // A page taller than its scroll area is reached by scrolling.
        if (scrolled && scrollArea->widget() && scrollArea->widget()->height() > parent->height()
            && (!scrollArea->verticalScrollBar()->isVisibleTo(root->window())
                || scrollArea->verticalScrollBar()->maximum() < scrollArea->widget()->height() - parent->height()))
            faults << QStringLiteral("%1 is %2 high in %3 without a way to scroll to the rest (bar %4 up to %5)")
                          .arg(name(scrollArea->widget()))
                          .arg(scrollArea->widget()->height())
                          .arg(parent->height())
                          .arg(scrollArea->verticalScrollBar()->isVisibleTo(root->window()) ? "shown" : "hidden")
                          .arg(scrollArea->verticalScrollBar()->maximum());
        for (int i = 0; i < shown.size(); ++i) {
            if (!scrolled && !parent->rect().contains(shown[i]->geometry()))
                faults << name(shown[i]) + " reaches past " + name(parent);
            for (int j = i + 1; j < shown.size(); ++j) {
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    faults << name(shown[i]) + " overlaps " + name(shown[j]);
            }
        }
        if (auto* combo = qobject_cast<QComboBox*>(parent)) {
            // A second combo box with the same font, icons and items works out the width needed:
            // with AdjustToContents its size hint covers its widest item together with the frame
            // and arrow.
            QComboBox fitted;
            fitted.setFont(combo->font());
            fitted.setIconSize(combo->iconSize());
            fitted.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            for (int i = 0; i < combo->count(); ++i)
                fitted.addItem(combo->itemIcon(i), combo->itemText(i));
            if (combo->width() < fitted.sizeHint().width())
                faults << QStringLiteral("%1 is %2 wide, its items need %3")
                              .arg(name(combo))
                              .arg(combo->width())
                              .arg(fitted.sizeHint().width());
        }
    }
    return faults;
}

// Browse, then back to Scan: the scan task area shows its save buttons; the
// task drawer opened then leaves the settings whole and the buttons under them.
TEST_F(Browser, TheScanSideKeepsItsPartsApartWithTheTaskDrawerOpen)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    showAt(kPlaten);
    browser().window()->resize(1024, 720);
    for (const char* key : {"IDS_SCAN1_MSG_6", "IDS_SCAN1_MSG_4", "IDS_SCAN1_MSG_7", "IDS_READ1_MSG_7"})
        ScanViewMgr::addItemToPopup(QString::fromLatin1(key), QStringLiteral("ScanImageBOOK"));
    ScanViewMgr::setSizeString(QStringLiteral("A4"));
    ScanViewMgr::setResoString(QStringLiteral("300 dpi"));
    // The trip to My Box and back is the point here: the file side uses the left column
    // differently, and the save buttons must be shown again on return.
    ASSERT_TRUE(browser().setViewMode(kMyBox, false));
    ASSERT_TRUE(browser().setViewMode(kPlaten, false));
    ASSERT_TRUE(browser().scanTaskArea()->isTaskVisible()) << "the file side left the save buttons shown";
    QWidget* left = browser().window()->findChild<QWidget*>(QStringLiteral("LeftView"));
    ASSERT_NE(left, nullptr);
    QApplication::processEvents();
    // Compared as joined text, so a failure prints the faults themselves and not just their
    // number.
    EXPECT_EQ(layoutFaults(left).join(u"\n").toStdString(), "") << "drawer closed";

    browser().taskArea()->open();
    clock.advance(100);
    // The scroll bars come and go in a queued call once the range is known.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(layoutFaults(left).join(u"\n").toStdString(), "") << "drawer open";
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(browser().window()->grab().save(folder + QStringLiteral("/browser-scan-side-drawer-open.png")));

    // Reopening the browser lays the side out again the same way.
    browser().taskArea()->close();
    clock.advance(100);
    browser().window()->hide();
    browser().showWindow();
    QApplication::processEvents();
    EXPECT_EQ(layoutFaults(left).join(u"\n").toStdString(), "") << "reopened";
    Clock::setCurrentForTest(nullptr);
}

// The path of the picture last chosen on the file side is no path of the
// scan panels: they show an empty path field; the card panel keeps its own.
TEST_F(Browser, TheScanSideShowsNoPathTheFileSideLeft)
{
    for (const std::int32_t scan : {kPlaten, kFeeder, kAutoScan}) {
        showAt(kChosenFolder);
        browser().statusArea()->setFilePathText(QStringLiteral("/home/user/Pictures/trip/IMG_0001.jpg"));
        ASSERT_TRUE(browser().setViewMode(scan, false));
        EXPECT_TRUE(browser().statusArea()->filePathText().trimmed().isEmpty()) << scan;
    }
}

// A screen 900 pixels high leaves the window about 700 below its frame and
// the desktop's panels: with the search tab's date and option boxes and the
// task drawer open, the left column scrolls and the window keeps its size.
TEST_F(Browser, TheWindowKeepsItsSizeWithTheSearchBoxesAndTheDrawerOpen)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    showAt(kChosenFolder);
    QWidget* window = browser().window();
    window->resize(1024, 700);
    QApplication::processEvents();
    browser().fileTabButton(3)->click();
    for (const char* name : {"TokenDateBox", "DetailsBox", "ModDateBox", "IndexBox"}) {
        auto* box = window->findChild<WDCDiscView*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        // A click turns the box over, so this counts on each box being closed at the start;
        // isOpened confirms it.
        box->discButton()->click();
        EXPECT_TRUE(box->isOpened()) << name;
    }
    browser().taskArea()->open();
    clock.advance(100);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(1024, 700));
    // A larger minimum could push the window past 700 at a later layout, so the layout's own
    // demand is checked besides the present size.
    EXPECT_LE(window->minimumSizeHint().height(), 700);
    QWidget* left = window->findChild<QWidget*>(QStringLiteral("LeftView"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(layoutFaults(left).join(u"\n").toStdString(), "");
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/window-fits.png")));
    Clock::setCurrentForTest(nullptr);
}

// Records the text the closed pop-up draws, the font it is drawn in and the
// rectangle the style gives it.
class LabelRecorder : public QProxyStyle {
public:
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
        const QString& text, QPalette::ColorRole role) const override
    {
        drawn = text;
        font = painter->font();
        room = rect;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        // qstyleoption_cast gives null for an option of another type, so only real menu items are
        // noted. This is how a list drawn in the manner of a menu gets recorded.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option); item && element == CE_MenuItem)
            listed << item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable QString drawn;
    mutable QFont font;
    mutable QRect room;
    mutable QStringList listed; // the texts of the open list's items as drawn
};

// The feeder's kinds with the task drawer open: the side is at its narrowest
// beside a scroll bar, and the closed pop-up still shows each kind whole.
TEST_F(Browser, TheClosedKindPopUpShowsTheLongestFeederKindWholeWithTheDrawerOpen)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    showAt(kFeeder);
    browser().window()->resize(1024, 720);
    ScanViewMgr::resetPopup();
    const std::pair<const char*, const char*> kinds[] = {{"IDS_ADF1_MSG_5", "Color_Book"},
        {"IDS_SCAN1_MSG_4", "Color_Photo"}, {"IDS_ADF1_MSG_4", "BW_Book"}, {"IDS_SCAN1_MSG_5", "BW_Photo"},
        {"IDS_SCAN1_MSG_80", "MagazineSheet"}, {"IDS_ADF1_MSG_6", "TextSheet"},
        {"IDS_ADF1_MSG_50", "Color_Book_Both_Sides"}, {"IDS_ADF1_MSG_40", "BW_Book_Both_Sides"},
        {"IDS_ADF1_MSG_60", "TextSheet_Both_Sides"}};
    for (const auto& [key, image] : kinds)
        ScanViewMgr::addItemToPopup(QString::fromLatin1(key), QString::fromLatin1(image));
    ScanViewMgr::setSizeString(QStringLiteral("A4"));
    ScanViewMgr::setResoString(QStringLiteral("300 dpi"));
    browser().taskArea()->open();
    clock.advance(100);
    QApplication::processEvents();
    QApplication::processEvents();

    QComboBox* popUp = ScanViewMgr::sharedManager()->menuPopup();
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(popUp->isVisibleTo(browser().window()));
    LabelRecorder recorder;
    // setStyle does not take ownership; recorder is a local, so the pop-up must be given null
    // again before the test ends.
    popUp->setStyle(&recorder);
    for (int i = 0; i < popUp->count(); ++i) {
        popUp->setCurrentIndex(i);
        // Emptied each time, so a grab that draws no text cannot pass on the text of the item
        // before.
        recorder.drawn.clear();
        popUp->grab();
        const QString text = popUp->itemText(i);
        EXPECT_EQ(recorder.drawn.toStdString(), text.toStdString()) << "shortened";
        // Measured in the font actually used for drawing, which may be smaller than the pop-up's
        // own: the text has to be whole and also fit the rectangle it is given.
        EXPECT_LE(QFontMetricsF(recorder.font).horizontalAdvance(text), recorder.room.width())
            << text.toStdString() << " in " << recorder.font.pointSizeF() << " pt";
    }
    // The drawer-open side is narrow enough to cut the longest kind in the
    // pop-up's own font, so the check above shows the fitting.
    popUp->setCurrentIndex(7);
    popUp->grab();
    // Entry 7, counted from 0, is IDS_ADF1_MSG_40. In the pop-up's own font it must be too wide
    // for the room; if it were not, the loop above would prove nothing about fitting.
    EXPECT_GT(QFontMetricsF(popUp->font()).horizontalAdvance(popUp->itemText(7)), recorder.room.width());

    // The open list shows every kind whole as well.
    popUp->showPopup();
    QApplication::processEvents();
    popUp->view()->viewport()->grab();
    QStringList items;
    for (int i = 0; i < popUp->count(); ++i)
        items << popUp->itemText(i);
    // Only as many texts as there are items are compared, since the list may be painted more than
    // once and the recorder keeps adding.
    EXPECT_EQ(recorder.listed.mid(0, items.size()).join(u"\n").toStdString(), items.join(u"\n").toStdString());
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(popUp->view()->window()->grab().save(folder + QStringLiteral("/browser-feeder-kinds-list.png")));
    popUp->hidePopup();
    popUp->setStyle(nullptr);

    EXPECT_TRUE(browser().window()->grab().save(folder + QStringLiteral("/browser-feeder-kinds-drawer-open.png")));
    browser().taskArea()->close();
    clock.advance(100);
    Clock::setCurrentForTest(nullptr);
}

// The guidance beside the pictures points at the parts of the window by side.
struct HintCase {
    const char* name;
    const char* key;
    std::int32_t mode;
    // A function and not a pointer to the widget: the cases are made before any window exists, and
    // this runs only after showAt.
    QWidget* (*target)();
};

class HintSide : public Browser, public ::testing::WithParamInterface<HintCase> { };

// The expected words come from where the target really lies, so moving a part of the window to the
// other side without changing its guidance text fails here.
TEST_P(HintSide, NamesTheSideItsTargetIsOn)
{
    const HintCase& c = GetParam();
    showAt(c.mode);
    browser().window()->resize(1024, 720);
    QApplication::processEvents();
    QWidget* target = c.target();
    ASSERT_NE(target, nullptr);
    const int targetX = target->mapTo(browser().window(), target->rect().center()).x();
    const int picturesX = browser().thumbnailArea()->mapTo(browser().window(), QPoint(0, 0)).x();
    const QString side = targetX < picturesX ? QStringLiteral("on the left") : QStringLiteral("on the right");
    EXPECT_TRUE(LocalizedString(QString::fromLatin1(c.key)).contains(side))
        << c.key << " should say " << side.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Guidance, HintSide,
    ::testing::Values(
        HintCase {"FlatbedKindList", "IDS_SCAN1_MSG_10", kPlaten,
            [] { return static_cast<QWidget*>(ScanViewMgr::sharedManager()->menuPopup()); }},
        HintCase {"FeederKindList", "IDS_ADF1_MSG_14", kFeeder,
            [] { return static_cast<QWidget*>(ScanViewMgr::sharedManager()->menuPopup()); }},
        HintCase {"CardTasks", "IDS_CARD1_MSG_10", kMemoryCard,
            [] { return static_cast<QWidget*>(BrowserController::sharedBrowserController().taskArea()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures of the window for a person to look at.
TEST_F(Browser, WritesPicturesOfTheModes)
{
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    showAt(kAutoScan);
    browser().window()->resize(1024, 720);
    // My Box comes before history, so the two pictures collected for it are still in the shared
    // list and are not added again.
    for (std::int32_t mode : {kPlaten, kAutoScan, kMemoryCard, kMyBox, kHistory}) {
        ASSERT_TRUE(browser().setViewMode(mode, false));
        // Two collected pictures and the task area open on the card and file sides.
        if (mode >= kMemoryCard && browser().selectedImages().images().isEmpty()) {
            for (const QColor& colour : {QColor(0x3A, 0x7B, 0xC8), QColor(0xD8, 0x8A, 0x2C)}) {
                // Landscape 160 by 120 for the card, upright 90 by 120 for the computer, so both
                // shapes appear in the pictures.
                QImage picture(mode == kMemoryCard ? 160 : 90, 120, QImage::Format_RGB32);
                picture.fill(colour);
                // name() gives text such as #3a7bc8; mid(1) drops the hash, so the two colours
                // make two different paths.
                browser().selectedImages().addFile(path(QStringLiteral("shot/%1.png").arg(colour.name().mid(1))),
                    picture, 0, SelectedImageList::FileTips::Header);
            }
        }
        if (mode >= kMemoryCard) {
            browser().taskArea()->open();
            if (!browser().taskArea()->taskButtons().empty())
                browser().taskArea()->buttonClicked(browser().taskArea()->taskButtons()[0].get());
            clock.advance(100);
        }
        // The pane gets a stand-in panel so its place shows in the picture.
        auto* panel = new QWidget(browser().thumbnailArea());
        QPalette colour = panel->palette();
        colour.setColor(QPalette::Window, mode <= kMemoryCard ? QColor(0xE4, 0xEE, 0xF2) : QColor(0xF4, 0xF4, 0xF8));
        panel->setPalette(colour);
        // Without this the palette's colour is not painted on a plain child widget.
        panel->setAutoFillBackground(true);
        panel->show();
        browser().thumbnailArea()->executeView();
        QApplication::processEvents();
        const QString file = folder + QStringLiteral("/browser-mode-%1.png").arg(mode);
        EXPECT_TRUE(browser().window()->grab().save(file)) << file.toStdString();
        // Deleted at once, or it would still lie in the pane when the next mode's panel is added.
        delete panel;
    }
    Clock::setCurrentForTest(nullptr);
}

} // namespace
