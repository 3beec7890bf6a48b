// The navigation trees reach the computer panel in the started program: a
// folder the user picks in the folder tree is listed in the panel's grid,
// a folder handed over by a push scan is opened in the folder tree under
// the marked Folder tab, and a history row picked in the history tree
// regroups the panel's history grid. Writes test-output/navigation-folder-chosen.png.

#include "BrowserController.h"
#include "TestPaths.h"
#include "BrowserViewModes.h"
#include "FileListViewMgr.h"
#include "FolderTreeModel.h"
#include "HistoryManager.h"
#include "HistoryViewMgr.h"
#include "DiskPanelRules.h"
#include "MFPIndexToolBar.h"
#include "MFPGlobalRecord.h"
#include "MFPTreeView.h"
#include "MyBoxViewMgr.h"
#include "NavigationRows.h"
#include "PreferenceManager.h"
#include "PushScanReceiver.h"
#include "SearchViewMgr.h"
#include "SaveFolders.h"
#include "SelectedImageList.h"
#include "StartedBrowser.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include "FBTabViewController.h"
#include "ImageCustomButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class NavigationWiring : public StartedBrowser {
protected:
    // The user picks a sort kind in the panel's sort pop-up.
    void pickSort(mfpPicViewControl_DISK* panel, std::int32_t kind)
    {
        mfpPopUpButton* sort = panel->controls().sortPopUp;
        const int item = sort->findData(kind);
        ASSERT_GE(item, 0);
        sort->setCurrentIndex(item);
        emit sort->activated(item);
        settle(panel);
    }
};

TEST_F(NavigationWiring, AFolderPickedInTheFolderTreeIsListedByTheComputerPanel)
{
    // Under the home folder, a root of the tree (the temporary folder is not shown).
    const QString first = home() + QStringLiteral("/photos/first");
    const QString second = home() + QStringLiteral("/photos/second");
    writePictures(first, 3);
    writePictures(second, 2);
    mfpPicViewControl_DISK* panel = openChosenFolder(first);
    ASSERT_NE(panel, nullptr);
    BrowserController& browser = BrowserController::sharedBrowserController();
    ASSERT_EQ(panel->grid(1)->mGetNumOfItem(), 3);

    // The panel opened the tree at the chosen folder, reading on workers.
    FileListViewMgr* tree = folderTreeAt(first);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->selectedPath(), first);

    // The user picks the sibling folder.
    const QModelIndex firstRow = tree->view()->selectionModel()->currentIndex();
    QModelIndex secondRow;
    for (int row = 0; row < tree->model().rowCount(firstRow.parent()); ++row) {
        const QModelIndex sibling = tree->model().index(row, 0, firstRow.parent());
        if (tree->model().nodeAt(sibling)->fullPath() == second)
            secondRow = sibling;
    }
    ASSERT_TRUE(secondRow.isValid());
    tree->view()->selectionModel()->setCurrentIndex(secondRow, QItemSelectionModel::ClearAndSelect);
    settle(panel);
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, second);
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 2);
    EXPECT_EQ(tree->selectedPath(), second) << "the tree keeps the user's row";

    idle(panel);
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(browser.window()->grab().save(out + QStringLiteral("/navigation-folder-chosen.png")));

    // Buttons enabled again after the listing keep their own places in the row.
    const auto& c = panel->controls();
    const std::vector<QWidget*> row { c.allSelect, c.allUnselect, c.zoom, c.colorCorrect, c.refresh, c.easySearch };
    for (size_t i = 0; i < row.size(); ++i) {
        const QRect a(row[i]->mapTo(panel->view(), QPoint()), row[i]->size());
        for (size_t j = i + 1; j < row.size(); ++j) {
            const QRect b(row[j]->mapTo(panel->view(), QPoint()), row[j]->size());
            EXPECT_FALSE(a.intersects(b)) << row[i]->objectName().toStdString() << " over "
                                          << row[j]->objectName().toStdString();
        }
    }
}

// The grid's check all and uncheck all (its menu's) reach the panel that
// shows it: the application wires every grid as it is made.
TEST_F(NavigationWiring, AGridsCheckAllAndUncheckAllReachItsPanel)
{
    const QString folder = home() + QStringLiteral("/photos/checked");
    writePictures(folder, 3);
    mfpPicViewControl_DISK* panel = openChosenFolder(folder);
    ASSERT_NE(panel, nullptr);
    mfpPicView* grid = panel->grid(1);
    ASSERT_EQ(grid->mGetNumOfItem(), 3);
    emit grid->checkAllRequested();
    EXPECT_EQ(grid->mGetNumOfCheckedItem(), 3);
    EXPECT_EQ(SelectedImageList::current().images().size(), 3);
    emit grid->uncheckAllRequested();
    EXPECT_EQ(grid->mGetNumOfCheckedItem(), 0);
    EXPECT_TRUE(SelectedImageList::current().images().isEmpty());
}

// The folder listed in category order: the category tool bar takes its own
// row between the panel's tool row and the grid, its buttons whole and
// apart. Writes test-output/navigation-category-order.png.
TEST_F(NavigationWiring, TheCategoryBarSitsInItsOwnRowAboveTheGrid)
{
    const QString folder = home() + QStringLiteral("/photos/sorted");
    writePictures(folder, 4);
    mfpPicViewControl_DISK* panel = openChosenFolder(folder);
    ASSERT_NE(panel, nullptr);
    BrowserController& browser = BrowserController::sharedBrowserController();
    ASSERT_NO_FATAL_FAILURE(pickSort(panel, DiskPanelRules::kCategory));
    idle(panel);
    ASSERT_EQ(panel->sortKind(1), DiskPanelRules::kCategory);

    QWidget* window = browser.window();
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(window->grab().save(out + QStringLiteral("/navigation-category-order.png")));

    MFPIndexToolBar* bar = MFPIndexToolBar::sharedToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->parentWidget(), panel->view());
    const auto inWindow = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint()), w->size()); };
    mfpPopUpButton* sort = panel->controls().sortPopUp;
    const QRect barArea = inWindow(bar);
    QWidget* gridArea = panel->grid(1);
    while (gridArea && gridArea->parentWidget() != panel->view())
        gridArea = gridArea->parentWidget();
    ASSERT_NE(gridArea, nullptr);
    EXPECT_GT(inWindow(sort).bottom(), 0);
    EXPECT_GT(barArea.top(), inWindow(sort).bottom()) << "under the tool row";
    EXPECT_LT(barArea.bottom(), inWindow(gridArea).top()) << "above the grid";
    EXPECT_EQ(barArea.width(), inWindow(gridArea).width());

    const std::vector<QPushButton*> buttons { bar->openCategoryButton(), bar->closeCategoryButton(),
        bar->changeViewModeButton(), bar->addDeleteButton() };
    for (size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button = buttons[i];
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isVisible());
        EXPECT_TRUE(QRect(QPoint(), bar->size()).contains(button->geometry())) << "whole inside the bar";
        EXPECT_GE(button->width(), button->sizeHint().width()) << "the title is not cut";
        EXPECT_GE(button->height(), button->fontMetrics().height()) << "the title is not cut";
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(button->geometry().intersects(buttons[j]->geometry())) << buttons[j]->text().toStdString();
    }

    // Back in date order the bar goes and the grid takes its row back.
    ASSERT_NO_FATAL_FAILURE(pickSort(panel, DiskPanelRules::kDateOldest));
    panel->view()->layout()->activate();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_LE(inWindow(gridArea).top(), barArea.top());
}

// A category edit, from the category tool bar or from the My Box tree's
// edit row, reaches the search panel's category pop-up, which is made again.
TEST_F(NavigationWiring, ACategoryEditFromTheBarOrTheTreeRebuildsTheSearchPopUp)
{
    startOn(kDevice);
    BrowserController& browser = BrowserController::sharedBrowserController();
    browser.showWindow();
    ASSERT_TRUE(browser.setViewMode(BrowserViewModes::kMyBox));
    MyBoxViewMgr* tree = MyBoxViewMgr::sharedViewMgr();
    MFPIndexToolBar* bar = MFPIndexToolBar::sharedToolBar();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(bar, nullptr);
    struct Source {
        const char* name;
        std::function<void()> edit;
    };
    const Source sources[] = {
        { "tool bar", [bar] { emit bar->categoriesChanged({}); } },
        { "My Box tree", [tree] { emit tree->categoriesEdited({}); } },
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const int before = SearchViewMgr::sharedSeachViewMgr().popupBuilds();
        source.edit();
        EXPECT_EQ(SearchViewMgr::sharedSeachViewMgr().popupBuilds(), before + 1);
    }
}

// A push scan's folder, handed over at start or to the running program, is
// selected in the folder tree, read down to it on the tree's workers, with
// the Folder tab marked.
struct HandOverCase {
    const char* name;
    bool atStart;
};

class NavigationHandOver : public NavigationWiring, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(NavigationHandOver, TheFolderIsSelectedInTheFolderTreeUnderTheMarkedFolderTab)
{
    const QString base = home() + QStringLiteral("/Pictures/scans");
    const QString folder = base + QStringLiteral("/2024/June");
    writePictures(folder, 3);
    writePictures(base + QStringLiteral("/2024/July"), 1);
    BrowserController* browser = nullptr;
    if (GetParam().atStart) {
        startOn(kDevice, folder);
        browser = &BrowserController::sharedBrowserController();
    } else {
        startOn(kDevice);
        browser = &BrowserController::sharedBrowserController();
        browser->showWindow();
        ASSERT_TRUE(browser->setViewMode(BrowserViewModes::kMyBox));
        settle(disk());
        ASSERT_EQ(PushScanReceiver::shared().mNotified(folder), QStringLiteral("YES"));
    }
    mfpPicViewControl_DISK* panel = disk();
    ASSERT_NE(panel, nullptr);
    settle(panel);
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, folder);
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 3);

    FileListViewMgr* tree = folderTreeAt(folder);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->selectedPath(), folder);
    const QModelIndex row = tree->view()->selectionModel()->currentIndex();
    EXPECT_EQ(tree->model().rowCount(row.parent()), 2) << "the folder's siblings are read";
    EXPECT_TRUE(tree->view()->isExpanded(row.parent()));
    EXPECT_EQ(FBTabViewController::sharedFBTabViewController()->selectedIndex(), 1);
    for (int tab = 0; tab < 4; ++tab) {
        auto* button = qobject_cast<ImageCustomButton*>(browser->fileTabButton(tab));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isToggled(), tab == 1) << "tab " << tab;
    }
    QCoreApplication::processEvents();
    // The sort pop-up, refilled for the folder after the row was shown, is
    // wider than its longest item, and the row still ends inside the window.
    const auto& c = panel->controls();
    ASSERT_GT(c.sortPopUp->count(), 0);
    for (int i = 0; i < c.sortPopUp->count(); ++i)
        EXPECT_GT(c.sortPopUp->width(), c.sortPopUp->fontMetrics().horizontalAdvance(c.sortPopUp->itemText(i)))
            << c.sortPopUp->itemText(i).toStdString();
    EXPECT_LE(c.zoomIn->mapTo(browser->window(), QPoint(c.zoomIn->width(), 0)).x(), browser->window()->width());
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(browser->window()->grab().save(
        out + QStringLiteral("/navigation-handed-over-") + QLatin1String(GetParam().name) + QStringLiteral(".png")));
}

INSTANTIATE_TEST_SUITE_P(Browser, NavigationHandOver,
    ::testing::Values(HandOverCase{"atStart", true}, HandOverCase{"toTheRunningProgram", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder handed over at start that cannot be opened is named to the user
// once, as it was given (placeholders in it are not filled), and the browser
// still opens on the folder it showed before.
struct RefusedFolderCase {
    const char* name;
    const char* folder;   // under the home folder unless absolute; "%1" stays as typed
    bool makeFile;        // a file stands at the path
};

class NavigationRefusedFolder : public NavigationWiring, public ::testing::WithParamInterface<RefusedFolderCase> {};

TEST_P(NavigationRefusedFolder, TheUserIsToldWhichFolderCouldNotBeOpened)
{
    const RefusedFolderCase& c = GetParam();
    const QString folder = c.folder[0] == '/' || c.folder[0] == '.' ? QString::fromUtf8(c.folder)
                                                                    : home() + QLatin1Char('/') + QString::fromUtf8(c.folder);
    if (c.makeFile)
        writeTestFile(folder, "not a folder");
    alerts->expect(QStringLiteral("IDS_HANDOVER_MSG_1"));
    startOn(kDevice, folder);
    ASSERT_EQ(alerts->shown.size(), 1u);
    const AlertRequest& alert = alerts->shown.front();
    EXPECT_TRUE(alert.messageText.contains(folder)) << alert.messageText.toStdString();
    BrowserController& browser = BrowserController::sharedBrowserController();
    EXPECT_TRUE(browser.window()->isVisible());
    EXPECT_NE(gMFPGlobal.picturesDir.pathNSStr, folder) << "the refused folder is not taken";
}

INSTANTIATE_TEST_SUITE_P(Browser, NavigationRefusedFolder,
    ::testing::Values(RefusedFolderCase {"missing", "no such folder/%1 %2", false},
                      RefusedFolderCase {"aFile", "scans.jpg", true},
                      RefusedFolderCase {"relative", "./scans", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationWiring, AHistoryRowPickedInTheTreeRegroupsTheHistoryGrid)
{
    writePictures(path(QStringLiteral("mailed")), 2);
    startOn(kDevice);
    HistoryManager::historyManager().addItem(path(QStringLiteral("mailed/IMG_0.jpg")), QString(mailHistoryKey),
        QString(), "2023-07-05 10:00:00");
    mfpPicViewControl_DISK* panel = showPanelIn(BrowserViewModes::kHistory);
    ASSERT_NE(panel, nullptr);
    settle(panel);
    ASSERT_EQ(panel->grid(2)->mGetNumOfItem(), 1);

    HistoryViewMgr* tree = HistoryViewMgr::sharedViewMgr();
    ASSERT_NE(tree, nullptr);
    QStandardItem* top = tree->model().item(0);
    ASSERT_NE(top, nullptr) << "the panel filled the history tree";
    QStandardItem* mail = nullptr;
    for (int row = 0; row < top->rowCount(); ++row) {
        if (NavigationRows::info(top->child(row)).value(QString::fromLatin1(historyDataSourceTypeKey)) == QString(mailHistoryKey))
            mail = top->child(row);
    }
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(mail->hasChildren());
    // The listed grid selected its first picture's row, the type row; the
    // user picks another row and then the type row, after the settle delay.
    clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->view()->currentIndex(), mail->index()) << "the grid selected its picture's row";
    tree->view()->selectionModel()->setCurrentIndex(top->index(), QItemSelectionModel::ClearAndSelect);
    clock.advance(1000);
    QCoreApplication::processEvents();
    PreferenceManager::sharedManager().setSeparateMode_History(6);
    tree->view()->selectionModel()->setCurrentIndex(mail->index(), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(PreferenceManager::sharedManager().separateMode_History(), 4) << "a type row groups by type";
}

} // namespace
