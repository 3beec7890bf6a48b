/*
 * Answers what the picture grids ask about panels, renaming, zoom and tree rows. Panel questions
 * start at the registered manager and are settled by the run-time class of the controller it
 * returns, while rename mode and selected-image details belong to the browser controller. Opening
 * a picture ends in the manager, reached either directly or through the zoom logic. A missing
 * manager, tree or history view gives a neutral answer or no action.
 */
#include "BrowserPicViewNeighbours.h"

#include "BrowserController.h"
#include "FBTabViewController.h"
#include "HistoryViewMgr.h"
#include "ImageListStrip.h"
#include "MFPGlobalRecord.h"
#include "MemCardViewMgr.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewControl_MEMCARD.h"
#include "mfpPicViewControlScan.h"
#include "mfpPicViewManage.h"

#include <QApplication>

namespace {

BrowserController& browser()
{
    return BrowserController::sharedBrowserController();
}

} // namespace

BrowserPicViewNeighbours& BrowserPicViewNeighbours::sharedNeighbours()
{
    static BrowserPicViewNeighbours neighbours;
    return neighbours;
}

void BrowserPicViewNeighbours::updateSelectedImageInfo(const QString& path, const QString& dstPath,
                                                       const PicData& record)
{
    browser().updateSelectedImageInfo(path, dstPath, record);
}

bool BrowserPicViewNeighbours::mAct_Detail(mfpPicView* grid, qint64 item, bool trimmingMode)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // False means either that no manager is registered or that the manager itself refused.
    return manager && manager->mAct_Detail(grid, item, trimmingMode);
}

namespace {

mfpPicViewControl* currentPanel()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    return manager ? manager->mGetCurrentViewController() : nullptr;
}

} // namespace

bool BrowserPicViewNeighbours::isNameChangeMode()
{
    return browser().isNameChangeMode();
}

void BrowserPicViewNeighbours::setNameChangeMode(bool on)
{
    browser().setNameChangeMode(on);
}

void BrowserPicViewNeighbours::renameHistoryName(const QString& oldPath, const QString& newPath)
{
    if (HistoryViewMgr* history = HistoryViewMgr::sharedViewMgr())
        history->renameHistoryName(oldPath, newPath);
}

PicViewNeighbours::PanelKind BrowserPicViewNeighbours::currentPanelKind()
{
    mfpPicViewControl* panel = currentPanel();
    // Casting a null pointer gives null, so having no current panel ends as Other, just like a
    // panel of some third class.
    if (dynamic_cast<mfpPicViewControl_DISK*>(panel))
        return PanelKind::Disk;
    if (dynamic_cast<mfpPicViewControl_MEMCARD*>(panel))
        return PanelKind::MemoryCard;
    return PanelKind::Other;
}

bool BrowserPicViewNeighbours::isSearchResultViewController()
{
    auto* disk = dynamic_cast<mfpPicViewControl_DISK*>(currentPanel());
    return disk && disk->isSearchResultViewController();
}

QStringList BrowserPicViewNeighbours::recentViewFiles()
{
    // The computer panel keeps them, whether it is shown or not.
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    return manager ? manager->recentViewFiles() : QStringList();
}

void BrowserPicViewNeighbours::mAct_Zoom(mfpPicView* grid)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (!manager)
        return;
    const qint64 listed = browser().selectedImages().hilitedIndex();
    // A highlighted entry in the selected-image list wins over the grid. Index 0 is a valid entry
    // and opens from the list; -1 falls through to the grid's selection.
    if (listed >= 0) {
        manager->mAct_DetailFromImageListView(listed);
        return;
    }
    // A missing grid is given -1, so it shares the beep below with a grid that reports a negative
    // index.
    const qint64 index = grid ? grid->mGetTopSelectedPicDataNum() : -1;
    // Asked for before the index is tested, so the grid is redrawn even when the request ends in a
    // beep.
    if (grid)
        grid->update();
    if (index < 0) {
        QApplication::beep();
        return;
    }
    // Has to precede mAct_Detail(), so that the mode is already 0 when the manager handles the
    // picture. The list route above returns without setting it.
    if (mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate)
        detail->setViewMode(0);
    manager->mAct_Detail(grid, index, false);
}

void BrowserPicViewNeighbours::selectThumbnailItem(PanelKind panel, const QVariantMap& info)
{
    // Only these two kinds have a tree to select in; for Other the info is ignored.
    if (panel == PanelKind::Disk) {
        if (FBTabViewController* tabs = FBTabViewController::sharedFBTabViewController())
            tabs->selectThumbnailItem(info);
    } else if (panel == PanelKind::MemoryCard) {
        if (MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr())
            tree->selectThumbnailItem(info);
    }
}

bool BrowserPicViewNeighbours::mGetNowScanning()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // Asks for the controller of mode 2 and not for the current panel, so the answer does not
    // depend on which panel is shown. A missing controller or one of another class counts as not
    // scanning.
    auto* film = manager ? dynamic_cast<mfpPicViewControlScan*>(manager->controllerForMode(2)) : nullptr;
    return film && film->mGetNowScanning();
}
