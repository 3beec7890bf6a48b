// The browser's source strip (which printer sources fill which button, the
// strip's height, the pane layout per view mode), the file-side strip and
// the scan task area. Writes test-output/browser-strips.png.

#include "CoreAccess.h"
#include "FramedTabView.h"
#include "TestPaths.h"
#include "ImageCustomButton.h"
#include "KitTestSupport.h"
#include "MFPFileBrowserTabButton.h"
#include "MFPSBTabButtonItem.h"
#include "MFPScanBrowserTabButton.h"
#include "ScanTaskBtnArea.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Answers for the printer with whatever list the test put into `sources`. The strip sees a change
// only at its next set-up.
class BrowserSide : public CoreAccess {
public:
    QList<std::int32_t> scanSourceIds() override { return sources; }
    QList<std::int32_t> sources;
};

// The scan side of the browser: a container holding the display pane,
// which holds the strip above the tab view; the task area below.
class BrowserStrips : public KitTest {
protected:
    // Starts from a strip at its full height of 128 for four buttons, with the tab view filling
    // the remaining 372 of the 500 point pane. The tests measure how these heights move against
    // each other.
    void SetUp() override
    {
        KitTest::SetUp();
        CoreAccess::setCurrent(&side);
        viewModes.setModes(0, -1);
        window.resize(260, 700);
        superview = new QWidget(&window);
        superview->setGeometry(0, 0, 260, 560);
        display = new QWidget(superview);
        display->setGeometry(0, 0, 260, 500);
        strip = new MFPScanBrowserTabButton(display);
        strip->setGeometry(0, 0, 260, 128);
        tabView = new FramedTabView(display);
        tabView->setGeometry(0, 128, 260, 372);
        scanView = new QWidget;
        scanView->resize(260, 300);
        tabView->addTabViewItem(scanView, QStringLiteral("Scan"));
        tabView->addTabViewItem(new QWidget, QStringLiteral("Card"));
        tabView->selectTabViewItemAtIndex(0);
        taskArea = new ScanTaskBtnArea(&window);
        taskArea->setGeometry(0, 600, 260, 64);
        strip->setTabView(tabView);
        strip->setViews(display, superview, scanView, taskArea);
        strip->setViewModes(&viewModes);
        strip->setAction([this](MFPSBTabButtonItem* item) { pressed.append(item->property("tag").toInt()); });
    }
    void TearDown() override
    {
        // The core access points at a member of this fixture, so it is cleared before the member
        // is destroyed.
        CoreAccess::setCurrent(nullptr);
        KitTest::TearDown();
    }

    // The tags of the four buttons from top to bottom. A button that shows no source counts as 0
    // whatever its tag property holds, so a tag left from an earlier set-up cannot pass for a
    // source.
    QList<int> tags() const
    {
        QList<int> shown;
        for (int i = 0; i < 4; ++i) {
            MFPSBTabButtonItem* item = strip->button(i);
            shown.append(item->isVisibleSource() ? item->property("tag").toInt() : 0);
        }
        return shown;
    }

    // `side` and `viewModes` are declared before the window and so outlive the widgets that use
    // them. The raw pointers below need no delete: Qt's parent chain from `window` owns those
    // widgets.
    BrowserSide side;
    ViewModeModel viewModes;
    QWidget window;
    QWidget* superview = nullptr;
    QWidget* display = nullptr;
    MFPScanBrowserTabButton* strip = nullptr;
    FramedTabView* tabView = nullptr;
    QWidget* scanView = nullptr;
    ScanTaskBtnArea* taskArea = nullptr;
    QList<int> pressed;
};

// The last source in the list gets the first button: { 16, 11, 15 } shows as 15, 11, 16. Each
// button that is not needed takes 29 off the full 128, so three sources give 99, two 70 and one
// 41. An unknown source counts for the height though its button stays empty. With no source or
// with five the height is 0, yet five still fill the buttons from the last four.
TEST_F(BrowserStrips, PrinterSourcesFillTheButtonsFromTheEndOfTheList)
{
    struct Case {
        const char* name;
        QList<std::int32_t> sources;
        QList<int> tags; // 0: the button shows no source
        int height;
    };
    const Case cases[] = {
        { "feeder, platen, auto", { 16, 11, 15 }, { 15, 11, 16, 0 }, 99 },
        { "none", {}, { 0, 0, 0, 0 }, 0 },
        { "platen only", { 11 }, { 11, 0, 0, 0 }, 41 },
        { "all four", { 11, 12, 13, 15 }, { 15, 13, 12, 11 }, 128 },
        { "an unknown source still takes its place", { 11, 99 }, { 0, 11, 0, 0 }, 70 },
        { "five are too many", { 11, 12, 13, 15, 16 }, { 16, 15, 13, 12 }, 0 },
    };
    // One strip runs through all the cases, so each set-up must also undo the one before, such as
    // growing back from height 0 to 41.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        side.sources = c.sources;
        strip->setupTabButtons();
        EXPECT_EQ(tags(), c.tags);
        EXPECT_EQ(strip->height(), c.height);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(strip->button(i)->isEnabled(), c.tags[i] != 0) << "button " << i + 1;
    }
}

TEST_F(BrowserStrips, StripHeightGoesToThePanesBelow)
{
    side.sources = { 11, 15 };
    const QRect before = superview->geometry();
    const int tabTop = tabView->y();
    strip->setupTabButtons();
    // Two sources need a height of 70, so 58 points become free. The tab view moves up from 128 to
    // 70, and the container grows from 560 to 618 with its top edge at -58, which leaves its
    // bottom edge where it was.
    const int delta = 128 - 70;
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 260, 70)) << "the strip keeps its top edge";
    EXPECT_EQ(tabView->y(), tabTop - delta);
    EXPECT_EQ(superview->height(), before.height() + delta);
    EXPECT_EQ(superview->y() + superview->height(), before.y() + before.height()) << "the container keeps its bottom edge";
}

TEST_F(BrowserStrips, ViewModeMarksItsSourceAndPressesReport)
{
    side.sources = { 16, 11, 15 };
    strip->initTabBtn();
    struct Case {
        std::int32_t viewMode;
        int toggled; // the button index, -1 for none
    };
    // The buttons hold 15, 11 and 16 here, so mode 0 marks 11, mode 1 marks 15 and mode 3 marks
    // 16. The other modes match none of these sources and must also clear the mark left by the
    // case before.
    const Case cases[] = { { 0, 1 }, { 1, 0 }, { 3, 2 }, { 2, -1 }, { 7, -1 }, { 4, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewMode);
        viewModes.setModes(c.viewMode, -1);
        strip->checkTabSelect();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(strip->button(i)->isToggled(), i == c.toggled) << "button " << i + 1;
    }

    // Mode 0 makes 11 on button(1) the chosen source again; the first press depends on that.
    // Pressing button(0) then reports its tag, 15, exactly once.
    viewModes.setModes(0, -1);
    strip->checkTabSelect();
    strip->tabButtonAct(strip->button(1));
    EXPECT_TRUE(pressed.isEmpty()) << "the source already chosen sends nothing";
    strip->tabButtonAct(strip->button(0));
    EXPECT_EQ(pressed, QList<int> { 15 });
}

TEST_F(BrowserStrips, FilmLowersTheScanPaneBy54Points)
{
    side.sources = { 16, 11, 15 };
    // The scan view's height when the strip is set up counts, not later ones.
    const int scanHeight = scanView->height();
    strip->initTabBtn();
    strip->adjustViewHeight(0);
    const int platenPane = display->height();
    // The pane is the strip's 99 points for three sources plus the height of the scan view.
    EXPECT_EQ(platenPane, scanHeight + 99);
    EXPECT_EQ(tabView->height(), scanHeight);
    strip->adjustViewHeight(2);
    EXPECT_EQ(platenPane - display->height(), 54);
    EXPECT_EQ(tabView->height(), scanHeight - 54);
    EXPECT_EQ(tabView->y() + tabView->height(), display->height()) << "the tab view fills the pane below the strip";
    EXPECT_EQ(display->y(), 0) << "the pane keeps its top edge";
    // Returning from mode 2 gives exactly the earlier height, so the 54 points are taken from the
    // height remembered at set-up and do not add up over repeated changes.
    strip->adjustViewHeight(3);
    EXPECT_EQ(display->height(), platenPane);

    // The memory-card side ends 8 points above the task area.
    tabView->selectTabViewItemAtIndex(1);
    strip->adjustViewHeight(4);
    EXPECT_EQ(display->y() + display->height(), taskArea->y() - 8);
}

TEST_F(BrowserStrips, TaskAreaReportsItsKeyAndTakesItsModesHeight)
{
    QList<QString> keys;
    taskArea->setTarget([&keys](ScanTaskBtnArea* area) { keys.append(area->actionKey()); });
    EXPECT_EQ(taskArea->taskMode(), 0);
    EXPECT_FALSE(taskArea->isTaskVisible());
    // A hidden task view is taken out of the area altogether, so its parent tells which of the two
    // views is in place.
    EXPECT_EQ(taskArea->scanTaskView()->parentWidget(), nullptr) << "hidden: no task view in the area";

    taskArea->setTaskVisible(true);
    EXPECT_EQ(taskArea->scanTaskView()->parentWidget(), taskArea);
    EXPECT_EQ(taskArea->height(), taskArea->scanTaskView()->height());
    taskArea->savePDF()->click();
    taskArea->setTaskMode(1);
    EXPECT_EQ(taskArea->memTaskView()->parentWidget(), taskArea);
    EXPECT_EQ(taskArea->scanTaskView()->parentWidget(), nullptr);
    EXPECT_EQ(taskArea->height(), taskArea->memTaskView()->height());
    taskArea->saveDisk()->click();
    // The strip is not one of the area's buttons. The target is still called, but the key stays
    // what the last click made it, hence "save_PC" twice.
    taskArea->doAction(strip);
    EXPECT_EQ(keys, (QList<QString> { QStringLiteral("save_PDF"), QStringLiteral("save_PC"), QStringLiteral("save_PC") }))
        << "another sender keeps the last key";
}

TEST_F(BrowserStrips, FileStripTogglesTheSelectedPane)
{
    FramedTabView files(&window);
    for (const char* label : { "My Box", "Folder", "History", "Search" })
        files.addTabViewItem(new QWidget, QString::fromLatin1(label));
    files.selectTabViewItemAtIndex(0);
    // Both `files` and the strip are locals with the window as parent. They are destroyed before
    // the window and leave its child list by themselves; the strip, declared last, goes before the
    // tab view it points to.
    MFPFileBrowserTabButton fileStrip(&window);
    fileStrip.setTabView(&files);
    int searchRedraws = 0;
    fileStrip.setSearchResultHook([&searchRedraws] { ++searchRedraws; });
    fileStrip.initTabBtn();
    EXPECT_EQ(fileStrip.button(2)->text(), QStringLiteral("History"));
    EXPECT_TRUE(fileStrip.button(0)->isToggled());
    fileStrip.tabButtonAct(fileStrip.button(2));
    EXPECT_EQ(files.indexOfSelectedTabViewItem(), 2);
    EXPECT_TRUE(fileStrip.button(2)->isToggled());
    EXPECT_FALSE(fileStrip.button(0)->isToggled());
    // Showing the search pane this way must both run the redraw hook once and move the mark to its
    // button.
    fileStrip.showSearchedTabViewAtIndex(3);
    EXPECT_EQ(searchRedraws, 1);
    EXPECT_TRUE(fileStrip.button(3)->isToggled());
}

// Every state a source button can show, side by side: normal, chosen,
// disabled with the strip, and showing no source.
TEST_F(BrowserStrips, WritesAPictureOfEveryButtonState)
{
    side.sources = { 13, 12, 11, 15 };
    viewModes.setModes(0, -1);
    strip->initTabBtn();
    // An inactive window draws its buttons dimmed.
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    // Four columns of 270 leave a gap of 10 beside each strip of 260, and 140 rows hold the full
    // strip of 128.
    QImage sheet(4 * 270, 140, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const auto shoot = [&](int column) {
        painter.drawImage(column * 270, 0, renderedOnWhite(*strip));
    };
    shoot(0);
    viewModes.setModes(2, -1);
    strip->checkTabSelect();
    shoot(1);
    strip->setEnable(false);
    shoot(2);
    strip->setEnable(true);
    // Back to two sources, so the last column shows a strip only 70 high.
    side.sources = { 11, 15 };
    strip->setupTabButtons();
    shoot(3);
    // The painter must let go of the sheet before the image is saved.
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    // Saving does not create missing folders, so the folder has to exist first.
    QDir().mkpath(folder);
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/browser-strips.png")));
}

TEST_F(BrowserStrips, TheSaveButtonsLeaveTheTaskAreasHeaderBandWhole)
{
    window.resize(260, 700);
    window.show();
    for (const std::int32_t mode : { 0, 1 }) {
        SCOPED_TRACE(mode);
        // The mode changes while the area is hidden, so both rounds start from the same state and
        // show their own task view from scratch.
        taskArea->setTaskMode(mode);
        taskArea->setTaskVisible(true);
        QApplication::processEvents();
        const QImage shown = taskArea->grab().toImage();
        // Guards the loop below, which would pass without comparing anything if the grabbed
        // picture were too narrow.
        ASSERT_GT(shown.width(), 200);
        // One row of the band, from its left end piece to its right one: the
        // first button drawn over its middle left two bits of it showing.
        const QRgb band = shown.pixel(shown.width() / 2, 7);
        // Five pixels at either end are left out because the end pieces are drawn differently from
        // the middle. Every other pixel of the row must equal the one at the centre.
        for (int x = 5; x < shown.width() - 5; ++x)
            ASSERT_EQ(shown.pixel(x, 7), band) << "x " << x;
        taskArea->setTaskVisible(false);
    }
}

} // namespace
