// The navigation tabs as a person sees them (pictures under
// build/test-output/), and the tree view's menu and in-place editing.

#include "Clock.h"
#include "TestPaths.h"
#include "FBTabViewController.h"
#include "FileListViewMgr.h"
#include "HistoryManager.h"
#include "HistoryViewMgr.h"
#include "MFPTreeView.h"
#include "MemCardViewMgr.h"
#include "MyBoxViewMgr.h"
#include "Pasteboard.h"
#include "ScriptedAlerts.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Shared ground for the navigation tests: a small folder tree in a temporary home, a manual clock,
// and fresh shared wrapper and history managers. A test builds its controller or tree manager from
// the same folder rules, drives it by tab, path, menu row or content, and then reads the result
// from the selection, the models, the widgets or a saved picture. Folders are read in the
// background, so a test that selects a path waits for the reads before it looks at the selection.
class Navigation : public TempHome {
protected:
    void SetUp() override
    {
        // The base comes first because path() is used below to place the folders and the rules.
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        ScriptedAlerts::install();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        HistoryManager::setSharedForTest(std::make_unique<HistoryManager>());
        // One folder is hidden (.cache) and one lies on the card, outside the home root. mkpath
        // also makes the parents, so h and h/Pictures exist without being listed.
        for (const char* folder : {"h/Pictures/2023 Summer", "h/Pictures/Scans", "h/Documents", "h/Projects/Tessaro",
                 "h/.cache/x", "media/u/CARD/DCIM/100PHOTO"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        // Two roots, home and card. Home and Pictures are protected while Pictures/Scans is not,
        // which is what the menu test relies on: it expects rename to be missing for the parent
        // and offered for the child.
        rules.roots = {path(QStringLiteral("h")), path(QStringLiteral("media/u/CARD"))};
        rules.systemRoot = path(QStringLiteral("h"));
        rules.protectedFolders = {path(QStringLiteral("h")), path(QStringLiteral("h/Pictures"))};
        // The clipboard belongs to the whole process, so contents left by an earlier test could
        // turn the paste entry on in a menu.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        // The shared managers go in the reverse order of their creation, and before the temporary
        // home is taken down.
        HistoryManager::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    // Grabs the widget as it is drawn now and writes navigation-<name>.png. A failed save is
    // reported without ending the test, so the remaining pictures are still made.
    static void save(QWidget& widget, const char* name)
    {
        const QString folder = tessaroBinaryPath("/test-output");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QStringLiteral("/navigation-") + QLatin1String(name) + QStringLiteral(".png")));
    }

    ManualClock clock;
    FolderTreeRules rules;
};

TEST_F(Navigation, PicturesOfTheFourTrees)
{
    QWidget window;
    window.resize(260, 360);
    auto* tabView = new QWidget(&window);
    (new QVBoxLayout(&window))->addWidget(tabView);
    FBTabViewController tabs(tabView, rules);
    window.show();

    tabs.myBox()->setContent({"2023/07/05", "2023/07/09", "2024/01/02"});
    tabs.myBoxOutlineView()->expandAll();
    tabs.selectBrowserTabViewItemAtIndex(0);
    save(window, "mybox");

    tabs.selectBrowserTabViewItemAtIndex(1);
    // The callback holds this local by reference and must have run by the time waitForReads
    // returns; the next two checks depend on that wait.
    bool shown = false;
    tabs.folders()->selectPath(path(QStringLiteral("h/Pictures/Scans")), [&] { shown = true; });
    tabs.folders()->model().waitForReads();
    EXPECT_TRUE(shown);
    EXPECT_EQ(tabs.folders()->selectedPath(), path(QStringLiteral("h/Pictures/Scans")));
    save(window, "folder");

    HistoryManager& history = HistoryManager::historyManager();
    history.addItem(path("h/Pictures/Scans/a.jpg"), QString(readHistoryKey), QString(scanHistoryKey), "2023-07-05 10:00:00");
    history.addItem(path("h/Pictures/b.jpg"), QString(mailHistoryKey), QString(), "2023-07-09 10:00:00");
    // Adding items to the manager is not what fills this tree: the sorted container is handed over
    // here, after both items are in, and expanding has to follow because it acts on the rows
    // present at that moment.
    tabs.history()->setContent(tabs.history()->sortedHistoryContainer(1, true));
    tabs.historyOutlineView()->expandAll();
    tabs.selectBrowserTabViewItemAtIndex(2);
    save(window, "history");
    EXPECT_EQ(tabs.tabs()->currentIndex(), 2);

    // The card tree is not one of the controller's tabs, so it gets a window and a manager of its
    // own.
    QWidget cardWindow;
    cardWindow.resize(260, 200);
    auto* cardTree = new MFPTreeView(&cardWindow);
    (new QVBoxLayout(&cardWindow))->addWidget(cardTree);
    MemCardViewMgr card(cardTree);
    card.setContent({"2023/07/05", "2024/01/02"});
    cardTree->expandAll();
    cardWindow.show();
    save(cardWindow, "card");
}

// The cover over a tree while its panel collects dates: the My Box tree's
// fills the tree, the card tree's leaves three points, blank around it; both
// follow the tree when the window is resized.
TEST_F(Navigation, TheRetrievingCoverFollowsItsTree)
{
    QWidget tabView;
    tabView.resize(260, 360);
    FBTabViewController tabs(&tabView, rules);
    QWidget cardWindow;
    cardWindow.resize(250, 310);
    auto* cardTree = new MFPTreeView(&cardWindow);
    MemCardViewMgr card(cardTree);
    card.setContent({"2023/07/05"});
    tabView.show();
    cardWindow.show();
    // One row for each tree, so both managers go through the same checks. The functions capture
    // the managers by reference, and inset is the margin in points expected on each side of the
    // cover.
    const struct {
        const char* name;
        QWidget* tree;
        std::function<void()> show;
        std::function<void()> hide;
        std::function<bool()> shown;
        int inset;
    } cases[] = {
        {"myBox", tabs.myBoxOutlineView(), [&] { tabs.showRetrievingView(); }, [&] { tabs.hideRetrievingView(); },
            [&] { return tabs.retrievingViewShown(); }, 0},
        {"card", cardTree, [&] { card.showRetrievingView(); }, [&] { card.hideRetrievingView(); },
            [&] { return card.retrievingViewShown(); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is sized directly, which makes the expected rectangle exact: with an inset of
        // 3, a 200 x 300 tree gives a cover at (3, 3) measuring 194 x 294.
        c.tree->resize(200, 300);
        c.show();
        // Shown twice on purpose: the second call must reuse the cover, which the count of one
        // child below confirms.
        c.show();
        ASSERT_TRUE(c.shown());
        auto* cover = c.tree->findChild<QWidget*>(QStringLiteral("RetrievingView"));
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(c.tree->findChildren<QWidget*>(QStringLiteral("RetrievingView")).size(), 1);
        EXPECT_EQ(cover->geometry(), QRect(0, 0, 200, 300).adjusted(c.inset, c.inset, -c.inset, -c.inset));
        // Nothing is called on the manager between the resize and the check, so the cover has to
        // follow by itself: at inset 3 it becomes 234 x 174.
        c.tree->resize(240, 180);
        EXPECT_EQ(cover->geometry(), QRect(0, 0, 240, 180).adjusted(c.inset, c.inset, -c.inset, -c.inset));
        // Around an inset cover the tree's rows must not peek out: inside
        // the frame, the band left free shows the tree's base colour only.
        const QRect band = cover->geometry();
        // Counts the pixels outside the cover that differ from the base colour, leaving out the
        // one-pixel frame. The cover's rectangle was copied beforehand, so the same band can be
        // measured again after the cover is hidden.
        const auto drawnInBand = [&] {
            const QImage seen = c.tree->grab().toImage();
            const QRect inside = QRect(QPoint(), c.tree->size()).adjusted(1, 1, -1, -1);
            const QRgb base = c.tree->palette().color(QPalette::Base).rgb();
            int drawn = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    if (!band.contains(x, y) && seen.pixel(x, y) != base)
                        ++drawn;
                }
            }
            return drawn;
        };
        EXPECT_EQ(drawnInBand(), 0) << "pixels of the tree's rows around the cover";
        if (QLatin1String(c.name) == QLatin1String("card"))
            save(cardWindow, "card-retrieving");
        c.hide();
        EXPECT_FALSE(c.shown());
        // A cover with no inset leaves no band, so the count stays 0 whether or not rows are
        // drawn; only the inset case can show that they came back.
        if (c.inset > 0)
            EXPECT_GT(drawnInBand(), 0) << "the rows are drawn again once the cover is gone";
    }
}

TEST_F(Navigation, TheGridsPictureAndTheSearchResultsReachTheTrees)
{
    QWidget tabView;
    FBTabViewController tabs(&tabView, rules);
    tabView.show();
    tabs.myBox()->setContent({"2023/07/05"});
    // A category wins over a date.
    tabs.selectThumbnailItem({{"IDXCategoryID", "-1"}, {"year", "2023"}});
    // Selecting moves the tree's current row. The row's data under Qt::UserRole + 2 is a map, and
    // its first index of -1 matches the category asked for, not the year 2023.
    const QModelIndex selected = tabs.myBoxOutlineView()->selectionModel()->currentIndex();
    EXPECT_EQ(selected.data(Qt::UserRole + 2).toMap().value("kIndexOfIndexItemFirst"), -1);

    // This call alone adds no row. The next tab selection does, for all the trees at once, so My
    // Box, folders and history are checked only after it.
    tabs.setNeedsDisplaySearchResult();
    EXPECT_EQ(tabs.myBox()->searchResultRow(), nullptr) << "the rows come with the next tab";
    tabs.selectBrowserTabViewItemAtIndex(2);
    EXPECT_NE(tabs.myBox()->searchResultRow(), nullptr);
    EXPECT_TRUE(tabs.folders()->model().rootNodes().back()->isSearchResult());
    // No history item was added in this test, so these two rows do not come from recorded history.
    EXPECT_EQ(tabs.history()->model().rowCount(), 2);
    tabs.selectBrowserTabViewItemAtIndex(3);
    EXPECT_TRUE(tabs.tabs()->currentWidget()->isAncestorOf(tabs.searchView())) << "the search panel, in its scroll area";
}

TEST_F(Navigation, TheFolderMenuFollowsTheRowUnderThePointer)
{
    MFPTreeView view;
    FileListViewMgr manager(&view, rules);
    manager.selectPath(path(QStringLiteral("h/Pictures/Scans")));
    manager.model().waitForReads();
    const QModelIndex scans = view.selectionModel()->currentIndex();
    const QModelIndex pictures = scans.parent();
    // Lists the tags of the enabled entries in menu order, as text. Actions without data, such as
    // separators, are skipped. The order counts, since the result is compared with whole lists.
    auto enabled = [&](QMenu* menu) {
        QStringList on;
        for (QAction* item : menu->actions()) {
            if (item->data().isValid() && item->isEnabled())
                on << QString::number(item->data().toInt());
        }
        return on;
    };
    // Loaded: only refresh works without a selection.
    EXPECT_EQ(enabled(view.menuForRow(QModelIndex())), QStringList{"51"});
    // Asking for a row's menu also selects that row. Scans was selected until now, so the next
    // check sees the selection move to Pictures alone.
    EXPECT_EQ(enabled(view.menuForRow(pictures)), (QStringList{"32", "41", "51"})) << "a protected folder is not renamed";
    EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{pictures}) << "the row alone is selected";
    EXPECT_EQ(enabled(view.menuForRow(scans)), (QStringList{"32", "41", "42", "51"}));

    auto* file = new QMimeData;
    writeTestFile(path(QStringLiteral("h/file.txt")), "x");
    Pasteboard::setFiles(*file, {path(QStringLiteral("h/file.txt"))});
    // The clipboard takes ownership of the data object, so it is not deleted here and the folder
    // case below needs a new one.
    QGuiApplication::clipboard()->setMimeData(file);
    EXPECT_FALSE(enabled(view.menuForRow(scans)).contains("33")) << "a file is not pasted into a folder";
    auto* folder = new QMimeData;
    Pasteboard::setFiles(*folder, {path(QStringLiteral("h/Documents"))});
    QGuiApplication::clipboard()->setMimeData(folder);
    // Same row and same tag as before; only the clipboard changed from a file to a folder, so the
    // paste entry depends on what would be pasted.
    EXPECT_TRUE(enabled(view.menuForRow(scans)).contains("33"));
}

TEST_F(Navigation, EditingANameEndsOnTheSameRowWithoutLineBreaks)
{
    MFPTreeView view;
    view.resize(300, 300);
    FileListViewMgr manager(&view, rules);
    view.show();
    manager.selectPath(path(QStringLiteral("h/Projects/Tessaro")));
    manager.model().waitForReads();
    QStringList modes;
    // Records each change in order, so a missing or a repeated signal would show in the list
    // compared at the end.
    QObject::connect(&view, &MFPTreeView::nameChangeMode, [&](bool on) { modes << (on ? "on" : "off"); });
    // Rename acts on the row selected above, so the folder has to be loaded and selected before
    // this command opens the editor.
    manager.menuCommand(MFPTreeView::kRenameTag);
    // Item views place their editors inside the viewport, so the field is looked for there.
    auto* field = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // Holds a line feed and U+2028, the Unicode line separator; both must vanish while the other
    // characters stay, leaving TwoLines.
    field->setText(QStringLiteral("Two\nLines\x2028"));
    EXPECT_EQ(field->text(), QStringLiteral("TwoLines"));
    // In Qt's item views Tab normally commits the edit and opens the editor on the next item. Here
    // it has to end the edit and keep the current row, recognised by the name it still shows.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(view.selectionModel()->currentIndex().data().toString(), QStringLiteral("Tessaro"))
        << "Tab does not move on to edit the next row";
    EXPECT_EQ(modes, (QStringList{"on", "off"}));
    // Both characters of a CR LF pair are removed, not replaced by a space, and a null second
    // argument is accepted.
    EXPECT_EQ(MFPTreeView::stripLineBreaks(QStringLiteral("a\r\nb"), nullptr), QStringLiteral("ab"));
}

} // namespace
