// The main-menu window built by the application delegate for a printer
// with and without scanner buttons: the one-click layouts, the link buttons
// from stored values, the event filter, the close box, the tabs, the place
// the window comes back to at the next start, and a picture of every tab
// under build/test-output for a person to look at.

#include "AppDelegate.h"
#include "TestPaths.h"
#include "AppDelegateBridge.h"
#include "BrowserController.h"
#include "BrowserViewModes.h"
#include "MFPMainWindow.h"
#include "MFPSFSLinkButton.h"
#include "OneClickWindow.h"
#include "OneclickSettingController.h"
#include "OneClickActionController.h"
#include "ScanViewMgr.h"
#include "StartedApplication.h"
#include "mfpAppDelegate.h"

#include "AnimButton.h"
#include "DissolveTabView.h"
#include "MMButton.h"
#include "PreferenceManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Starts the application for a printer with or without scanner buttons and works the main-menu
// window through the delegate that built it. The layout tests compare slot frames, written from
// the page's bottom edge and turned over by upward(), with the real geometry. The event tests send
// clicks and keys to the shown window and watch check boxes, signals, alerts and the count of
// terminations. Tab changes run on the fixture's clock, so a test advances it before looking at
// the settled page. Hooks that a test sets for the whole process are cleared again in TearDown.
constexpr int kPageHeight = 470;
const QString kWithoutButtons = QStringLiteral("test:0");
const QString kWithButtons = QStringLiteral("tessaro:mfp-a4");

// A frame as the layouts state it: from the page's bottom-left corner, upward.
QRect upward(int x, int y, int width, int height)
{
    // Qt counts y downward from the top, so the top edge is the page height less the frame's
    // bottom and height. The upper row of 181 and 130 gives 470 - 181 - 130 = 159 and the lower
    // row of 51 gives 289, which is where the upper one ends.
    return QRect(x, kPageHeight - y - height, width, height);
}

class MainMenu : public StartedApplication {
protected:
    void TearDown() override
    {
        // The check is static and would outlive the window. Clearing it here also covers a test
        // that stopped at a fatal assertion before its own reset.
        MFPMainWindow::setApplicationActiveCheckForTest({});
        StartedApplication::TearDown();
    }

    void startOn(const QString& device)
    {
        StartedApplication::startOn(device);
        ASSERT_NE(delegate->mainMenuWindow(), nullptr);
    }

    // Usable only after startOn, which checks that the delegate has made the window.
    MFPMainWindow& window() { return *delegate->mainMenuWindow(); }

    void activate()
    {
        window().show();
        // Keyboard focus and shortcuts depend on the active window, so showing it alone is not
        // enough for the tests that send input.
        QApplication::setActiveWindow(&window());
        QCoreApplication::processEvents();
    }

    // Switches to `tab` and lets the dissolve and the tab animations end.
    void showTab(std::int32_t tab)
    {
        delegate->selectMainMenuTab(tab);
        // Has to follow the selection: until the clock moves on, the tab view is still dissolving
        // between the two pages.
        clock.advance(1000);
    }
};

TEST_F(MainMenu, SixOneClickButtonsWithoutScannerButtonsMakeTwoRowsOfThree)
{
    startOn(kWithoutButtons);
    const auto& buttons = delegate->oneClickSlots();
    // Columns are 178 apart, which leaves 7 between buttons 171 wide.
    const std::vector<QRect> expected {upward(43, 181, 171, 130), upward(221, 181, 171, 130),
                                       upward(399, 181, 171, 130), upward(43, 51, 171, 130),
                                       upward(221, 51, 171, 130), upward(399, 51, 171, 130)};
    // The ids stand in slot order and not in numeric order: 45 comes first, and 34 is not among
    // them.
    const std::vector<std::int32_t> ids {45, 31, 32, 33, 35, 36};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(buttons[i]->geometry(), expected[i]) << i;
        EXPECT_TRUE(buttons[i]->isButtonVisible()) << i;
        EXPECT_EQ(buttons[i]->tag(), ids[i]) << i;
    }
    EXPECT_FALSE(buttons[6]->isButtonVisible()) << "the seventh slot has no information list";
    // The slots' parent is the page itself, so this shows that the tab holds the page of plain
    // slots. The printer with scanner buttons puts the parent of its own slots there.
    EXPECT_EQ(delegate->tabView()->tabViewItemAtIndex(kOneClickTab), buttons[0]->parentWidget());
    EXPECT_EQ(delegate->buttonWithId(kOneClickTab, 31)->text(), QStringLiteral("Save"));
}

// The frames stand in slot order, and just as many slots as there are frames are compared.
struct LayoutCase {
    const char* name;
    std::int32_t count;
    std::vector<QRect> frames;
};

class MainMenuLayouts : public MainMenu, public ::testing::WithParamInterface<LayoutCase> { };

TEST_P(MainMenuLayouts, EachCountHasItsFrames)
{
    startOn(kWithoutButtons);
    // Lays the slots out again over the arrangement the start made, so a row also shows that
    // nothing of the earlier frames remains in the slots it uses.
    delegate->setNumOfButton(GetParam().count);
    const auto& buttons = delegate->oneClickSlots();
    for (std::size_t i = 0; i < GetParam().frames.size(); ++i)
        EXPECT_EQ(buttons[i]->geometry(), GetParam().frames[i]) << i;
    // A new layout hides the slots, so whoever calls setNumOfButton has to fill them again
    // afterwards to have them seen.
    for (const auto& slot : buttons)
        EXPECT_FALSE(slot->isButtonVisible()) << "laying out clears every slot";
}

// A shorter lower row is centred by moving it half a column: with seven buttons the columns are
// 150 apart and the lower row starts at 12 + 75 = 87; with five they are 178 apart and it starts
// at 43 + 89 = 132. Four buttons share a single row, whose top is 470 - 119 - 130 = 221.
INSTANTIATE_TEST_SUITE_P(MainMenu, MainMenuLayouts,
    ::testing::Values(
        LayoutCase {"seven", 7,
                    {upward(12, 181, 140, 130), upward(162, 181, 140, 130), upward(312, 181, 140, 130),
                     upward(462, 181, 140, 130), upward(87, 51, 140, 130), upward(237, 51, 140, 130),
                     upward(387, 51, 140, 130)}},
        LayoutCase {"five", 5,
                    {upward(43, 181, 171, 130), upward(221, 181, 171, 130), upward(399, 181, 171, 130),
                     upward(132, 51, 171, 130), upward(310, 51, 171, 130)}},
        LayoutCase {"four", 4,
                    {upward(36, 119, 131, 130), upward(173, 119, 131, 130), upward(310, 119, 131, 130),
                     upward(447, 119, 131, 130)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, EightScannerButtonSlotsMakeTwoRowsOfSmallButtons)
{
    startOn(kWithButtons);
    const auto& buttons = delegate->sfsSlots();
    const int xs[] = {49, 181, 313, 445};
    const std::vector<std::int32_t> ids {45, 31, 41, 44, 33, 35, 42, 32};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The remainder picks the column and the comparison the row. Slot 5 takes xs[1] = 181 and
        // the lower row, so its top is 470 - 30 - 92 = 348.
        EXPECT_EQ(buttons[i]->geometry(), upward(xs[i % 4], i < 4 ? 177 : 30, 120, 92)) << i;
        EXPECT_EQ(buttons[i]->tag(), ids[i]) << i;
        EXPECT_TRUE(buttons[i]->cell().isOneLineText());
    }
    EXPECT_EQ(delegate->tabView()->tabViewItemAtIndex(kOneClickTab), buttons[0]->parentWidget());
    EXPECT_EQ(delegate->buttonWithId(kOneClickTab, 31)->cell().imageName(), QStringLiteral("MenuOneSave-Off"));
    // The model's devices have seven buttons: there is no eighth link.
    EXPECT_FALSE(delegate->getLinkButtonID(8)->isVisibleTo(buttons[0]->parentWidget()));
    // Asked relative to the page, because the window has not been shown in this test.
    EXPECT_TRUE(delegate->getLinkButtonID(7)->isVisibleTo(buttons[0]->parentWidget()));
}

// A stored value is a scanner button counted from 0, while linkTypes[n - 1] is what button n must
// report: 1 copy, 2 mail, 3 photo, 4 PDF, 0 no link.
struct LinkCase {
    const char* name;
    std::array<std::int32_t, 4> stored;   // copy, mail, photo, PDF
    std::array<std::int32_t, 8> linkTypes;
};

class MainMenuLinks : public MainMenu, public ::testing::WithParamInterface<LinkCase> { };

TEST_P(MainMenuLinks, StoredValuesLinkTheirScannerButtons)
{
    startOn(kWithButtons);
    const std::array<std::int32_t, 4>& stored = GetParam().stored;
    // The values are filed under the current printer's name, so they are written after the start.
    delegate->core().mSetLinkButtonInfoInfo({{QStringLiteral("linkButtonCopy"), stored[0]},
                                             {QStringLiteral("linkButtonMail"), stored[1]},
                                             {QStringLiteral("linkButtonPhoto"), stored[2]},
                                             {QStringLiteral("linkButtonPdf"), stored[3]}},
        gMFPGlobal.printerName);
    // Storing comes first: this call turns the stored values into the link types read below.
    delegate->setupLinkButtns();
    for (std::int32_t n = 1; n <= 8; ++n)
        EXPECT_EQ(delegate->getLinkButtonID(n)->linkType(), GetParam().linkTypes[std::size_t(n - 1)]) << n;
    // Link buttons are numbered 1 to 8, and a number on either side of that range gives null.
    EXPECT_EQ(delegate->getLinkButtonID(0), nullptr);
    EXPECT_EQ(delegate->getLinkButtonID(9), nullptr);
}

// In the second row -1, 8 and 200 name no button, 8 being the first value too large, so copy, mail
// and photo stay unlinked. The PDF value 2 is valid and gives button 3 the type 4.
INSTANTIATE_TEST_SUITE_P(MainMenu, MainMenuLinks,
    ::testing::Values(
        // Mail stored as 3 (the second value) links button 4 to mail (2).
        LinkCase {"eachTaskItsButton", {0, 3, 5, 7}, {1, 0, 0, 2, 0, 3, 0, 4}},
        LinkCase {"valuesOutsideTheButtonsAreIgnored", {-1, 8, 200, 2}, {0, 0, 4, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The place stored at quit is where the next start puts the window, title
// bar and all: five starts leave it where the user put it.
TEST_F(MainMenu, FiveStartsPutTheWindowWhereTheUserLeftIt)
{
    startOn(kWithoutButtons);
    activate();
    mfpAppDelegate& core = delegate->core();
    PreferenceManager& preferences = *core.mGetPrefManager();
    window().move(120, 90);
    // Read back from the frame, title bar included, rather than assumed to be the point passed to
    // move.
    const QPoint placed = window().frameGeometry().topLeft();
    // Each pass stores the place the pass before restored, so an error of even one title bar
    // height would show and add up.
    for (int start = 1; start <= 5; ++start) {
        preferences.setWinPos(core.mGetWinPosAsScreenRelativeRect());
        // Takes the window away from its place, so that only the restore can bring it back.
        window().move(0, 0);
        core.restoreMainWindowPosition(&window());
        EXPECT_EQ(window().frameGeometry().topLeft(), placed) << "start " << start;
    }
}

// Buttons whose settings window does not exist yet say why nothing runs.
struct NotReadyCase {
    const char* name;
    // Points at one of the device names above, which live as long as the program.
    const QString* device;
    std::int32_t tab;
    std::int32_t buttonId;
    const char* alert;
};

class MainMenuNotReady : public MainMenu, public ::testing::WithParamInterface<NotReadyCase> {
protected:
    void SetUp() override
    {
        MainMenu::SetUp();
        // Records the kind instead of running a job and answers true, as for a job that started. A
        // test can then tell from the list what a click set off.
        OneClickActionController::setJobStarterForTest([this](OneClickKind kind) {
            started.push_back(kind);
            return true;
        });
    }
    void TearDown() override
    {
        // The starter captured this fixture, so it must be gone before the fixture is destroyed.
        OneClickActionController::setJobStarterForTest({});
        MainMenu::TearDown();
    }
    std::vector<OneClickKind> started;
};

TEST_P(MainMenuNotReady, SaysWhyItCannotRunAndStartsNothing)
{
    startOn(*GetParam().device);
    showTab(GetParam().tab);
    MMButton* button = delegate->buttonWithId(GetParam().tab, GetParam().buttonId);
    ASSERT_NE(button, nullptr);
    // Announced before the click, since the alert comes up while the click is being handled.
    alerts->expect(QLatin1String(GetParam().alert));
    button->click();
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(started.empty());
}

INSTANTIATE_TEST_SUITE_P(MainMenu, MainMenuNotReady,
    ::testing::Values(NotReadyCase {"myButton", &kWithButtons, kScanTab, 37, "IDS_MY_BUTTON_NOT_READY"}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-click button opens its kind's settings window and starts nothing;
// with the immediate-scan switch on the window's Scan runs the job at once.
TEST_F(MainMenuNotReady, OneClickButtonOpensItsSettingsAndScansAtOnceOnlyWhenAsked)
{
    // Borrows the fixture for its job recorder alone. GetParam may not be called here, as this
    // test has no parameter.
    startOn(kWithButtons);
    showTab(kOneClickTab);
    MMButton* button = delegate->buttonWithId(kOneClickTab, 45);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_TRUE(started.empty());
    OneclickSettingController* settings = OneclickSettingController::registered();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getKindID(), OneClickKind::FullAuto);
    ASSERT_NE(settings->window(), nullptr);
    EXPECT_TRUE(settings->window()->isVisible());
    // While the settings are open the main window takes no left clicks, and cancel has to give
    // them back, or the menu would stay dead.
    EXPECT_FALSE(window().isAcceptsLeftMouseEvent()) << "the main window waits for the settings";
    settings->cancel();
    EXPECT_TRUE(window().isAcceptsLeftMouseEvent());

    // From here the same kind of click also starts the job. The comparison below expects one
    // entry, Copy for button 41, so the earlier click on 45 must have left none.
    delegate->setOpenOneclickDialog(true);
    delegate->buttonWithId(kOneClickTab, 41)->click();
    EXPECT_EQ(started, std::vector<OneClickKind> {OneClickKind::Copy});
    settings->cancel();
}

TEST_F(MainMenu, KeyPressesAreDroppedEvenWhenClicksAreAllowed)
{
    startOn(kWithoutButtons);
    activate();
    ASSERT_TRUE(window().isAcceptsLeftMouseEvent());
    QCheckBox* box = delegate->startUpCheckBox();
    const bool before = box->isChecked();
    // With the focus on the box, a space that got through would toggle it, so an unchanged state
    // means the key was dropped.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->isChecked(), before);
    // Aims near the left edge at mid-height, where the box's mark is, because a check box does not
    // react to clicks on the empty space beside its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_NE(box->isChecked(), before) << "a click still works";
    EXPECT_EQ(gMFPGlobal.openMainWindow, box->isChecked());

    // The main menu's shortcuts are no key presses of the window.
    ASSERT_EQ(terminations, 0);
    QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(terminations, 1) << "Quit still ends the application";
}

TEST_F(MainMenu, TheQuitKeyQuitsFromTheBrowserWindowToo)
{
    startOn(kWithoutButtons);
    BrowserController& browser = BrowserController::sharedBrowserController();
    ASSERT_TRUE(browser.setViewMode(BrowserViewModes::kMyBox, true));
    browser.showWindow();
    QWidget* browserWindow = browser.window();
    ASSERT_NE(browserWindow, nullptr);
    QApplication::setActiveWindow(browserWindow);
    QCoreApplication::processEvents();
    // A shortcut normally fires just for its own active window, so the key below tests the browser
    // only if the browser really is in front.
    ASSERT_EQ(QApplication::activeWindow(), browserWindow);
    ASSERT_EQ(terminations, 0);
    QTest::keyClick(browserWindow, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(terminations, 1);
}

TEST_F(MainMenu, BlockedClicksPressNothingAndOnlyActivateTheApplication)
{
    startOn(kWithoutButtons);
    showTab(kBrowseTab);
    activate();
    MMButton* myBox = delegate->buttonWithId(kBrowseTab, 21);
    ASSERT_NE(myBox, nullptr);
    // Counts over the whole test: it must still be 0 after both blocked clicks and 1 after the
    // allowed one.
    QSignalSpy presses(myBox, &QAbstractButton::clicked);
    window().setAcceptsLeftMouseEvent(false);
    QTest::mouseClick(myBox, Qt::LeftButton);
    EXPECT_EQ(presses.count(), 0);

    // The application in the background, another window in front.
    QWidget other;
    other.show();
    other.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window().isActiveWindow());
    // The other window belongs to this same process, so Qt would still call the application
    // active. The replaced check makes the main window believe it is in the background.
    MFPMainWindow::setApplicationActiveCheckForTest([] { return false; });
    QTest::mouseClick(myBox, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.count(), 0);
    EXPECT_TRUE(window().isActiveWindow()) << "the click brings the application forward";
    // Back to the real check before the last click, which must press the button in the ordinary
    // way.
    MFPMainWindow::setApplicationActiveCheckForTest({});

    window().setAcceptsLeftMouseEvent(true);
    QTest::mouseClick(myBox, Qt::LeftButton);
    EXPECT_EQ(presses.count(), 1);
}

// A browser window that is open, as the browser will be.
class OpenBrowser : public BrowserController {
public:
    // Shown at construction, so the controller has an open window from the moment it is installed.
    OpenBrowser() { mWindow.show(); }
    QWidget* window() override { return &mWindow; }
    QWidget mWindow;
};

TEST_F(MainMenu, TheCloseBoxAsksTheCoreOnlyWithoutTheBrowser)
{
    startOn(kWithoutButtons);
    // The start may have opened the browser in the saved mode; a controller
    // of its own has no window yet.
    BrowserController::setSharedForTest(std::make_unique<BrowserController>());
    // registered() hands out the pointer itself, so the assignment puts the fixture's manager in
    // as the one that is asked about quitting.
    mfpPicViewManage::registered() = &manager;
    manager.agreeToQuit = false;
    EXPECT_FALSE(window().windowShouldClose()) << "the core keeps the last window open";
    // The user's wish to close is noted even though the close was refused.
    EXPECT_TRUE(window().isUserClose());

    BrowserController::setSharedForTest(std::make_unique<OpenBrowser>());
    // The manager still refuses to quit, so a yes here means that an open browser window lets the
    // main window close without its consent.
    EXPECT_TRUE(window().windowShouldClose());
    EXPECT_EQ(MFPMainWindow::currentActiveWindow(), BrowserController::sharedBrowserController().window());
}

TEST_F(MainMenu, TabButtonsSwitchThePagesAndTheImmediateScanBoxFollowsTheSetting)
{
    startOn(kWithoutButtons);
    activate();
    EXPECT_EQ(delegate->currentTabNo(), kScanTab);
    QTest::mouseClick(delegate->tabButton(kOneClickTab)->customButtonImage(), Qt::LeftButton);
    // The current tab number changes with the click, while the tab view is still dissolving; the
    // view's own selection is checked once the clock has moved on.
    EXPECT_EQ(delegate->currentTabNo(), kOneClickTab);
    EXPECT_TRUE(delegate->tabView()->isDissolving());
    clock.advance(1000);
    EXPECT_EQ(delegate->tabView()->indexOfSelectedTabViewItem(), kOneClickTab);
    EXPECT_FALSE(delegate->tabButton(kScanTab)->state());
    EXPECT_EQ(AppDelegateBridge::sharedAppDelegateBridge().currentMainMenuNo(), kOneClickTab);

    QCheckBox* immediate = delegate->immediateScanCheckBox(false);
    EXPECT_FALSE(immediate->isChecked());
    QTest::mouseClick(immediate, Qt::LeftButton, {}, QPoint(6, immediate->height() / 2));
    EXPECT_TRUE(gMFPGlobal.immediateScan);
    EXPECT_TRUE(delegate->getOpenOneclickDialog());
    // Runs the printer's set-up a second time, which must keep the box ticked rather than return
    // it to its first state.
    delegate->setupButtons();
    EXPECT_TRUE(immediate->isChecked()) << "the printer's set-up takes the setting again";
}

struct PictureCase {
    const char* device;
    const char* suffix;
};

TEST_F(MainMenu, EveryTabIsDrawnForAPersonToLookAt)
{
    const QString folder = tessaroBinaryPath("/test-output");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Indexed by the tab number when the file name is built, so the names must stay in the order
    // of the tab constants.
    const char* tabs[] = {"scan", "browse", "oneclick"};
    for (const PictureCase& printer : {PictureCase {"tessaro:mfp-a4", "with-buttons"},
                                       PictureCase {"test:0", "without-buttons"}}) {
        startOn(QLatin1String(printer.device));
        activate();
        for (std::int32_t tab : {kScanTab, kBrowseTab, kOneClickTab}) {
            // Waits out the dissolve, so the picture shows one page and not a mixture of two.
            showTab(tab);
            const QImage picture = window().grab().toImage();
            ASSERT_FALSE(picture.isNull());
            const QString file = QStringLiteral("%1/main-menu-%2-%3.png")
                                     .arg(folder, QLatin1String(tabs[tab]), QLatin1String(printer.suffix));
            EXPECT_TRUE(picture.save(file)) << file.toStdString();
        }
        // Ends this printer's delegate before the next pass builds another.
        delegate.reset();
    }
}

} // namespace

namespace {

// The scan settings panel brackets a scan: the application's menus are off
// meanwhile, through the core's answer to the browser.
TEST_F(MainMenu, AScanTurnsTheApplicationMenusOffAndOnAgain)
{
    startOn(kWithoutButtons);
    QMenuBar* menu = AppDelegateBridge::sharedAppDelegateBridge().mainMenuItems().mainMenu;
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    // The scan view manager comes with the browser's window, so the window is loaded before the
    // manager is asked for.
    BrowserController::sharedBrowserController().loadWindow();
    ASSERT_NE(ScanViewMgr::sharedManager(), nullptr);
    ScanViewMgr::setEnableAllButtons(false);
    for (const QAction* item : menu->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    ScanViewMgr::setEnableAllButtons(true);
    for (const QAction* item : menu->actions())
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
}

// Menus switched off for long work come back as the application validates
// their items: the manual only while help is available.
TEST_F(MainMenu, MenusSwitchedBackOnAreValidatedAsBefore)
{
    startOn(kWithoutButtons);
    mfpAppDelegate& core = delegate->core();
    // A copy of the record, but its menu pointers still lead to the live menus, so the actions
    // taken from them show later changes.
    const MainMenuItems items = AppDelegateBridge::sharedAppDelegateBridge().mainMenuItems();
    ASSERT_FALSE(items.main->actions().isEmpty());
    ASSERT_FALSE(items.help->actions().isEmpty());
    // Both actions are found by position: quit has to stay first in its menu and the manual first
    // in the help menu.
    QAction* quit = items.main->actions().first();
    QAction* manual = items.help->actions().first();

    // Help goes off before the menus do, so that switching them on again has a reason to leave the
    // manual disabled.
    core.mSetHelpStuffEnabled(false);
    core.mSetMainMenuEnable(false);
    EXPECT_FALSE(quit->isEnabled());
    EXPECT_FALSE(manual->isEnabled());
    core.mSetMainMenuEnable(true);
    EXPECT_TRUE(quit->isEnabled());
    EXPECT_FALSE(manual->isEnabled()) << "without help the manual stays off";

    core.mSetHelpStuffEnabled(true);
    core.mSetMainMenuEnable(false);
    // Sends the signal a menu gives when it opens, without opening it. Help is available by now,
    // so only the switched-off state can keep the manual disabled.
    emit items.help->aboutToShow();
    EXPECT_FALSE(manual->isEnabled()) << "opening a switched-off menu enables nothing";
    core.mSetMainMenuEnable(true);
    EXPECT_TRUE(manual->isEnabled());
}

} // namespace
