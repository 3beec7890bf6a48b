// The grid's and the panels' actions in the started program, through the
// neighbours the application installs: check all and uncheck all reach the
// grid and the selected-image list, zoom opens the detail window, refresh
// reads the folder again, the trees follow a picture picked in the grid,
// a picture renamed in the history view keeps its history entry, a file
// deleted outside leaves the selected-image list on refresh, and editing a
// tree row in place puts the browser in rename mode.

#include "BrowserController.h"
#include "BrowserViewModes.h"
#include "FileListViewMgr.h"
#include "FolderTreeModel.h"
#include "HistoryManager.h"
#include "HistoryViewMgr.h"
#include "SelectedImageList.h"
#include "MFPGlobalRecord.h"
#include "MFPTreeView.h"
#include "PicData.h"
#include "PicViewNeighbours.h"
#include "SaveFolders.h"
#include "StartedBrowser.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"
#include "mfpStaticTextButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the events of one type an object receives.
class EventCounter final : public QObject {
public:
    EventCounter(QEvent::Type type, int* count) : mType(type), mCount(count) { }
    // Returning false lets the event go on to its object, so counting does not change what is
    // being tested. The count lives with the caller and must outlast the filter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == mType)
            ++*mCount;
        return false;
    }

private:
    QEvent::Type mType;
    int* mCount;
};

class GridActions : public StartedBrowser {
protected:
    // A test may have opened the detail window through zoom. It is closed before the base class
    // takes the program down, and both pointers are checked because many tests never open it.
    void TearDown() override
    {
        if (mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate) {
            if (QWidget* window = detail->window())
                window->close();
        }
        StartedBrowser::TearDown();
    }

    // The actions are pressed through the buttons, so each listing is
    // followed by the idle ticks that bring them up to date.
    static void settle(mfpPicViewControl_DISK* panel)
    {
        StartedBrowser::settle(panel);
        idle(panel);
    }
    // The browser on the chosen folder `folder`, listed, its buttons up to date.
    mfpPicViewControl_DISK* openFolder(const QString& folder)
    {
        // Gives null when the folder could not be opened, so callers assert on the result before
        // using the panel.
        mfpPicViewControl_DISK* panel = openChosenFolder(folder);
        if (panel)
            idle(panel);
        return panel;
    }
    // Triggers a grid menu command without opening a menu: the grid is handed an action carrying
    // the command's tag as its data. The action lives on the stack and is gone when this returns,
    // so it serves for the length of the call.
    static void menuItem(mfpPicView* grid, int tag)
    {
        QAction item;
        item.setData(tag);
        grid->menuButtonAction(&item);
    }
    // Qt drops mouse clicks on a disabled widget without a word, so the button's state is asserted
    // first; otherwise a stale button would show up as a puzzling failure further on. The ASSERT
    // leaves this helper only, and the test goes on after it.
    static void click(mfpStaticTextButton* button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Counts from the grid's own records rather than from the selected-image list, so the tests
    // can compare the two.
    static qint64 checkedCount(mfpPicView* grid)
    {
        qint64 checked = 0;
        for (const PicData& record : grid->mGetPicDataH(nullptr)->values())
            checked += record.checked ? 1 : 0;
        return checked;
    }
};

struct CheckAllCase {
    const char* name;
    // Runs check all (true) or uncheck all (false) on the computer panel.
    std::function<void(mfpPicViewControl_DISK*, bool)> run;
};

// Runs the same round through both entry points, the panel's buttons and the grid's menu. After
// check all, the grid and the selected-image list must both hold 3, and after uncheck all both
// must be at 0, which is also the state the second case starts from.
TEST_F(GridActions, CheckAllChecksEveryPictureAndUncheckAllClearsThem)
{
    const QString folder = home() + QStringLiteral("/photos");
    writePictures(folder, 3);
    mfpPicViewControl_DISK* panel = openFolder(folder);
    ASSERT_NE(panel, nullptr);
    mfpPicView* grid = panel->grid(1);
    ASSERT_EQ(grid->mGetNumOfItem(), 3);

    const CheckAllCase cases[] = {
        {"panel buttons",
            [](mfpPicViewControl_DISK* p, bool all) { click(all ? p->controls().allSelect : p->controls().allUnselect); }},
        {"grid menu",
            [](mfpPicViewControl_DISK* p, bool all) {
                menuItem(p->grid(1), all ? mfpPicView::kMenuCheckAll : mfpPicView::kMenuUncheckAll);
            }},
    };
    SelectedImageList& list = BrowserController::sharedBrowserController().selectedImages();
    for (const CheckAllCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The buttons are enabled and disabled from idle ticks. Without these, click() could find
        // one still in the state that belonged to the previous step.
        for (int tick = 0; tick < 3; ++tick)
            panel->mIdle();
        c.run(panel, true);
        EXPECT_EQ(checkedCount(grid), 3);
        EXPECT_EQ(list.imageCount(), 3);
        for (int tick = 0; tick < 3; ++tick)
            panel->mIdle();
        c.run(panel, false);
        EXPECT_EQ(checkedCount(grid), 0);
        EXPECT_EQ(list.imageCount(), 0);
    }
}

TEST_F(GridActions, GridMenuRefreshReadsTheFolderAgainAndZoomOpensTheSelectedPicture)
{
    const QString folder = home() + QStringLiteral("/photos");
    writePictures(folder, 2);
    mfpPicViewControl_DISK* panel = openFolder(folder);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->grid(1)->mGetNumOfItem(), 2);

    // The third argument is the number of the first picture, so this adds IMG_2.jpg beside
    // IMG_0.jpg and IMG_1.jpg. The grid shows 3 only if refresh reads the disk again.
    writePictures(folder, 1, 2);
    menuItem(panel->grid(1), mfpPicView::kMenuRefresh);
    settle(panel);
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 3);

    mfpPicView* grid = panel->grid(1);
    {
        // The lock is confined to this block so that it is released before the zoom command goes
        // to the same records.
        const HandleLock<PicData> lock(*grid->mGetPicDataH(nullptr));
        lock[1].selected = true;
    }
    // Zoom takes its picture from the grid's selection, which is why a record is marked selected
    // first. The detail window is then found through the global record.
    menuItem(grid, mfpPicView::kMenuZoom);
    mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate;
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->window(), nullptr);
    EXPECT_TRUE(detail->window()->isVisible());
}

// The two entries have different source types, mailed and sent, so the type of the selected tree
// row tells which entry the tree followed. Both pictures are visited in turn, so a tree that stays
// on one row fails for the other.
TEST_F(GridActions, APicturePickedInTheHistoryGridSelectsItsTreeRow)
{
    writePictures(path(QStringLiteral("mailed")), 1);
    writePictures(path(QStringLiteral("sent")), 1, 1);
    startOn(kDevice);
    HistoryManager& history = HistoryManager::historyManager();
    history.addItem(path(QStringLiteral("mailed/IMG_0.jpg")), QString(mailHistoryKey), QString(), "2023-07-05 10:00:00");
    history.addItem(path(QStringLiteral("sent/IMG_1.jpg")), QString(sendAppHistoryKey), QString(), "2023-07-09 10:00:00");
    mfpPicViewControl_DISK* panel = showPanelIn(BrowserViewModes::kHistory);
    ASSERT_NE(panel, nullptr);
    settle(panel);
    mfpPicView* grid = panel->grid(2);
    ASSERT_EQ(grid->mGetNumOfItem(), 2);

    for (qint64 index = 0; index < grid->mGetNumOfItem(); ++index) {
        bool mailed = false;
        {
            // Leaves exactly one record selected. The folder is read from the record itself
            // because the test does not rely on the order in which the grid lists the two
            // pictures. The lock ends before the tree is told.
            const HandleLock<PicData> lock(*grid->mGetPicDataH(nullptr));
            for (PicData& other : lock.records())
                other.selected = false;
            lock[std::size_t(index)].selected = true;
            mailed = lock[std::size_t(index)].path.contains(QStringLiteral("/mailed/"));
        }
        SCOPED_TRACE(mailed ? "mailed" : "sent");
        // Passes the index just selected; the row is then read back from the shared history view
        // manager, which shows that the message got through to the tree.
        grid->mSendSelectedItemInfoToTreeView(index);
        const QVariantMap row = HistoryViewMgr::sharedViewMgr()->selectedItemInfo();
        EXPECT_EQ(row.value(QString::fromLatin1(historyDataSourceTypeKey)).toString(),
            QString(mailed ? mailHistoryKey : sendAppHistoryKey));
    }
}

// An entry is found by its path, so a rename has to move it to the new path. The source type and
// date must survive, which tells a moved entry from a newly made one.
TEST_F(GridActions, APictureRenamedInTheHistoryViewKeepsItsEntry)
{
    writePictures(path(QStringLiteral("mailed")), 1);
    startOn(kDevice);
    const QString before = path(QStringLiteral("mailed/IMG_0.jpg"));
    const QString after = path(QStringLiteral("mailed/Beach.jpg"));
    HistoryManager& history = HistoryManager::historyManager();
    history.addItem(before, QString(mailHistoryKey), QString(), "2023-07-05 10:00:00");
    mfpPicViewControl_DISK* panel = showPanelIn(BrowserViewModes::kHistory);
    ASSERT_NE(panel, nullptr);
    settle(panel);

    // The file is renamed on disk first and the history is told afterwards, through the neighbours
    // that the application installed, not by calling the history manager directly.
    ASSERT_TRUE(QFile::rename(before, after));
    PicViewNeighbours::current().renameHistoryName(before, after);
    const QVariantMap entry = HistoryViewMgr::getPathItemInfo(history.historyContainer(), after);
    EXPECT_EQ(entry.value(QString::fromLatin1(historyDataSourceTypeKey)).toString(), QString(mailHistoryKey));
    EXPECT_EQ(entry.value(QStringLiteral("date")).toString(), QStringLiteral("2023-07-05 10:00:00"));
    const QVariantMap row = HistoryViewMgr::sharedViewMgr()->selectedItemInfo();
    EXPECT_EQ(row.value(QString::fromLatin1(historyDataSourceTypeKey)).toString(), QString(mailHistoryKey))
        << "the tree selects the entry's row";
}

TEST_F(GridActions, ACheckedPictureDeletedOutsideLeavesTheSelectedListOnRefresh)
{
    const QString folder = home() + QStringLiteral("/photos");
    writePictures(folder, 3);
    mfpPicViewControl_DISK* panel = openFolder(folder);
    ASSERT_NE(panel, nullptr);
    click(panel->controls().allSelect);
    SelectedImageList& list = BrowserController::sharedBrowserController().selectedImages();
    ASSERT_EQ(list.imageCount(), 3);

    // Removed behind the program's back while checked, so the selected-image list still holds its
    // path until the refresh.
    const QString gone = QDir(folder).filePath(QStringLiteral("IMG_1.jpg"));
    ASSERT_TRUE(QFile::remove(gone));
    // Brings the refresh button up to date after check all, since click() demands an enabled
    // button.
    for (int tick = 0; tick < 3; ++tick)
        panel->mIdle();
    click(panel->controls().refresh);
    settle(panel);
    // Of the 3 checked pictures the 2 still on disk stay in the list, so refresh must drop the
    // missing one without clearing the others.
    EXPECT_EQ(list.imageCount(), 2);
    EXPECT_FALSE(list.hasImage(gone));
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 2);
}

// Goes from opening the row's editor to ending it with a press elsewhere. The press must close the
// editor and leave rename mode, yet not reach the grid, and since no text was typed the folder
// must keep its name.
TEST_F(GridActions, EditingATreeRowPutsTheBrowserInRenameModeAndAClickOutsideEndsItUnseen)
{
    const QString folder = home() + QStringLiteral("/photos");
    writePictures(folder, 1);
    mfpPicViewControl_DISK* panel = openFolder(folder);
    ASSERT_NE(panel, nullptr);
    FileListViewMgr* tree = folderTreeAt(folder);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->selectedPath(), folder);
    BrowserController& browser = BrowserController::sharedBrowserController();
    // The window is made active and pending events are handled before the editor opens, because
    // in-place editing depends on keyboard focus.
    browser.window()->activateWindow();
    QCoreApplication::processEvents();

    MFPTreeView* view = tree->view();
    view->edit(view->currentIndex());
    // While a row is being edited, the view holds the editor as that row's index widget. The
    // pointer is therefore non-null here and null again once the edit has ended.
    ASSERT_NE(view->indexWidget(view->currentIndex()), nullptr) << "the row's name is being edited";
    EXPECT_TRUE(browser.isNameChangeMode());

    // The grid, away from the tree, is pressed.
    QWidget* elsewhere = panel->grid(1);
    // The filter sits on the grid itself, so a press that is swallowed on its way there leaves the
    // count at 0, while one that gets through raises it.
    int pressesSeen = 0;
    EventCounter counter(QEvent::MouseButtonPress, &pressesSeen);
    elsewhere->installEventFilter(&counter);
    // As the system delivers it: to the window, which hands it to the grid.
    QWindow* window = browser.window()->windowHandle();
    // The press goes to the window, so a point just inside the grid's corner is converted to the
    // window's coordinates.
    const QPoint at = elsewhere->mapTo(browser.window(), QPoint(4, 4));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    elsewhere->removeEventFilter(&counter);
    EXPECT_FALSE(browser.isNameChangeMode());
    EXPECT_EQ(view->indexWidget(view->currentIndex()), nullptr) << "the edit ended";
    EXPECT_EQ(pressesSeen, 0) << "the click that ended the edit reaches nothing";
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the unchanged name keeps the folder";
}

// A corrected file joins the selected-image list whether or not the grid shows it. When it does
// show it, the record there must be checked as well.
TEST_F(GridActions, AFileWrittenByTheImageFixIsCheckedAndListed)
{
    const QString folder = home() + QStringLiteral("/photos");
    writePictures(folder, 2);
    writePictures(home() + QStringLiteral("/elsewhere"), 1, 5);
    mfpPicViewControl_DISK* panel = openFolder(folder);
    ASSERT_NE(panel, nullptr);
    SelectedImageList& list = BrowserController::sharedBrowserController().selectedImages();

    struct Case {
        const char* name;
        QString path;
        bool inGrid;
    };
    // The paths rely on the numbering of writePictures(): two pictures from 0 give IMG_0 and
    // IMG_1, and one starting at 5 gives IMG_5. The second file lies outside the folder that is
    // open.
    const Case cases[] = {
        {"a picture of the grid", QDir(folder).filePath(QStringLiteral("IMG_1.jpg")), true},
        {"a file the grid does not show", home() + QStringLiteral("/elsewhere/IMG_5.jpg"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called on the registered view manager, which is how the notice of a written file enters
        // the program here; settle() then lets the panel finish its listing before the checks.
        mfpPicViewManage::registered()->mRefreshAfterColorCorrection(c.path);
        settle(panel);
        ASSERT_TRUE(list.hasImage(c.path));
        if (c.inGrid) {
            const HandleLock<PicData> lock(*panel->grid(1)->mGetPicDataH(nullptr));
            bool checked = false;
            for (const PicData& record : lock.records())
                checked = checked || (record.path == c.path && record.checked);
            EXPECT_TRUE(checked);
        }
    }
    // The cases add up: the first file must still be in the list after the second has joined it,
    // giving 2, and IMG_0.jpg, which was not corrected, must not have been added.
    EXPECT_EQ(list.imageCount(), 2);
}

} // namespace
