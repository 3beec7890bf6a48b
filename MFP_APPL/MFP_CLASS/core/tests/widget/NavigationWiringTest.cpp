// The navigation trees reach the computer panel in the started program: a
// folder the user picks in the folder tree is listed in the panel's grid,
// and a history row picked in the history tree regroups the panel's
// history grid. Writes test-output/navigation-folder-chosen.png.

#include "BrowserController.h"
#include "BrowserViewModes.h"
#include "FileListViewMgr.h"
#include "FolderTreeModel.h"
#include "HistoryManager.h"
#include "HistoryViewMgr.h"
#include "MFPGlobalRecord.h"
#include "MFPTreeView.h"
#include "NavigationRows.h"
#include "PreferenceManager.h"
#include "SaveFolders.h"
#include "StartedApplication.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"
#include "mfpStaticTextButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString kDevice = QStringLiteral("test:0");

void writePictures(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 40, 160, 220));
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i))));
    }
}

class NavigationWiring : public StartedApplication {
protected:
    mfpPicViewControl_DISK* disk() const
    {
        mfpPicViewManage* manager = gMFPGlobal.picViewManage;
        return manager ? dynamic_cast<mfpPicViewControl_DISK*>(manager->mGetCurrentViewController()) : nullptr;
    }
    void settle(mfpPicViewControl_DISK* panel)
    {
        panel->waitForListing();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(NavigationWiring, AFolderPickedInTheFolderTreeIsListedByTheComputerPanel)
{
    // Under the home folder, a root of the tree (the temporary folder is not shown).
    const QString first = home() + QStringLiteral("/photos/first");
    const QString second = home() + QStringLiteral("/photos/second");
    writePictures(first, 3);
    writePictures(second, 2);
    startOn(kDevice);
    ASSERT_EQ(SaveFolders::setPicFolder(first), kNoErr);
    BrowserController& browser = BrowserController::sharedBrowserController();
    browser.showWindow();
    ASSERT_TRUE(browser.setViewMode(BrowserViewModes::kChosenFolder));
    mfpPicViewControl_DISK* panel = disk();
    ASSERT_NE(panel, nullptr);
    settle(panel);
    ASSERT_EQ(panel->grid(1)->mGetNumOfItem(), 3);

    // The panel opened the tree at the chosen folder, reading on workers.
    FileListViewMgr* tree = FileListViewMgr::sharedViewMgr();
    ASSERT_NE(tree, nullptr);
    for (int round = 0; round < 20 && tree->selectedPath() != first; ++round) {
        tree->model().waitForReads();
        QCoreApplication::processEvents();
    }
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

    for (int tick = 0; tick < 20; ++tick)
        panel->mIdle();
    QCoreApplication::processEvents();
    const QString out = QStringLiteral(TESSARO_BINARY_DIR "/test-output");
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

TEST_F(NavigationWiring, AHistoryRowPickedInTheTreeRegroupsTheHistoryGrid)
{
    writePictures(path(QStringLiteral("mailed")), 2);
    startOn(kDevice);
    HistoryManager::historyManager().addItem(path(QStringLiteral("mailed/IMG_0.jpg")), QString(mailHistoryKey),
        QString(), "2023-07-05 10:00:00");
    BrowserController& browser = BrowserController::sharedBrowserController();
    browser.showWindow();
    ASSERT_TRUE(browser.setViewMode(BrowserViewModes::kHistory));
    mfpPicViewControl_DISK* panel = disk();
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
