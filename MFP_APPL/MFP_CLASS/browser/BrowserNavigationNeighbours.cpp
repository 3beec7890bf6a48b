/*
 * Passes navigation requests on to the part of the browser that carries them out. Tree choices go
 * to the shared thumbnail area, copy and folder-rename follow-ups to the registered picture-view
 * manager, and cache and category changes to that manager's current panel. The forwarding methods
 * look their target up on every call and keep no pointer, so a request made while the target is
 * absent is dropped, and the two queries then answer false or 0.
 */
#include "BrowserNavigationNeighbours.h"

#include "MFPGlobalRecord.h"
#include "ThumbnailArea.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"

namespace {

// Gives null when no manager is registered and otherwise whatever the manager reports, so callers
// test this one result before using it.
mfpPicViewControl* currentPanel()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    return manager ? manager->mGetCurrentViewController() : nullptr;
}

} // namespace

BrowserNavigationNeighbours& BrowserNavigationNeighbours::sharedNeighbours()
{
    static BrowserNavigationNeighbours neighbours;
    return neighbours;
}

void BrowserNavigationNeighbours::changeBrowserTab(std::int32_t subType)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->changeBrowserTab(subType);
}

void BrowserNavigationNeighbours::changeDirectory(const QString& folder)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->changeDirectory(folder);
}

void BrowserNavigationNeighbours::myBoxItemSelectedByIDXCategory(std::int32_t code)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->myBoxItemSelectedByIDXCategory(code);
}

void BrowserNavigationNeighbours::myBoxItemSelected(const QString& year, const QString& month, const QString& day)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->myBoxItemSelected(year, month, day);
}

void BrowserNavigationNeighbours::historyItemSelected(const QString& type, const QString& source, const QString& date)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->historyItemSelected(type, source, date);
}

void BrowserNavigationNeighbours::memCardItemSelected(const QString& year, const QString& month, const QString& day)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->memCardItemSelected(year, month, day);
}

void BrowserNavigationNeighbours::updateSelectedImagesAfterCopyFile(const QString& path)
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->updateSelectedImagesAfterCopyFile(path);
}

void BrowserNavigationNeighbours::changeDirNameFrom(const QString& oldPath, const QString& newPath)
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->changeDirNameFrom(oldPath, newPath);
}

void BrowserNavigationNeighbours::flushCache()
{
    if (mfpPicViewControl* panel = currentPanel())
        panel->mAct_FlushCache(false);
}

void BrowserNavigationNeighbours::changeImagesOfIDXCategory(const QStringList& paths, std::int32_t code)
{
    // Pictures are dragged out of the shown grid.
    mfpPicViewControl* panel = currentPanel();
    // The panel and its content view can each be missing; the conditional folds both cases into
    // one null test, and the category change is then dropped.
    if (mfpPicView* grid = panel ? panel->mGetCurrentContentView() : nullptr)
        grid->mChangeImagesOfIDXCategory(paths, code);
}

bool BrowserNavigationNeighbours::currentViewHasPictures()
{
    const ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    return area && area->isHasData();
}

std::int32_t BrowserNavigationNeighbours::browserSubType()
{
    const ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    // Without an area the answer is 0, the same value an area of sub-type 0 would give.
    return area ? area->subType() : 0;
}

void BrowserNavigationNeighbours::executeView()
{
    ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    if (!area)
        return;
    // The area goes first. Its type and the current panel are read only after this call, so a
    // change it makes to either one counts in the test below.
    area->executeView();
    // The cast gives null for no panel or for one of another class. With type 4 and a disk panel
    // both steps run; with type 3 only the area's own step has run.
    if (auto* disk = dynamic_cast<mfpPicViewControl_DISK*>(currentPanel()); disk && area->type() == 4)
        disk->mExecute();
}
