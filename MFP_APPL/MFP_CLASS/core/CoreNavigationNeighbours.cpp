/*
 * Passes navigation requests on to the area that can serve them. Tab, folder and list selections
 * go to the shared thumbnail area, path changes to the registered panel manager, and cache and
 * category work to the panel that manager has current. Targets are fetched anew on each call and
 * not kept here. A missing target turns a request into no action, and a query into false or 0.
 */
#include "CoreNavigationNeighbours.h"

#include "MFPGlobalRecord.h"
#include "ThumbnailArea.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"

namespace {

// Null both when no manager is registered and when the manager has no current panel, so callers
// need to test one pointer only.
mfpPicViewControl* currentPanel()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    return manager ? manager->mGetCurrentViewController() : nullptr;
}

} // namespace

CoreNavigationNeighbours& CoreNavigationNeighbours::sharedNeighbours()
{
    static CoreNavigationNeighbours neighbours;
    return neighbours;
}

void CoreNavigationNeighbours::changeBrowserTab(std::int32_t subType)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->changeBrowserTab(subType);
}

void CoreNavigationNeighbours::changeDirectory(const QString& folder)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->changeDirectory(folder);
}

void CoreNavigationNeighbours::myBoxItemSelectedByIDXCategory(std::int32_t code)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->myBoxItemSelectedByIDXCategory(code);
}

void CoreNavigationNeighbours::myBoxItemSelected(const QString& year, const QString& month, const QString& day)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->myBoxItemSelected(year, month, day);
}

void CoreNavigationNeighbours::historyItemSelected(const QString& type, const QString& source, const QString& date)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->historyItemSelected(type, source, date);
}

void CoreNavigationNeighbours::memCardItemSelected(const QString& year, const QString& month, const QString& day)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->memCardItemSelected(year, month, day);
}

void CoreNavigationNeighbours::updateSelectedImagesAfterCopyFile(const QString& path)
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->updateSelectedImagesAfterCopyFile(path);
}

void CoreNavigationNeighbours::changeDirNameFrom(const QString& oldPath, const QString& newPath)
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->changeDirNameFrom(oldPath, newPath);
}

void CoreNavigationNeighbours::flushCache()
{
    if (mfpPicViewControl* panel = currentPanel())
        panel->mAct_FlushCache(false);
}

void CoreNavigationNeighbours::changeImagesOfIDXCategory(const QStringList& paths, std::int32_t code)
{
    // Pictures are dragged out of the shown grid.
    mfpPicViewControl* panel = currentPanel();
    // Either the panel or its content view may be missing; the category change is then dropped and
    // the caller is not told.
    if (mfpPicView* grid = panel ? panel->mGetCurrentContentView() : nullptr)
        grid->mChangeImagesOfIDXCategory(paths, code);
}

bool CoreNavigationNeighbours::currentViewHasPictures()
{
    const ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    return area && area->isHasData();
}

std::int32_t CoreNavigationNeighbours::browserSubType()
{
    const ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    // 0 is also the answer without a thumbnail area, so a caller cannot tell that case from an
    // area whose sub-type is 0.
    return area ? area->subType() : 0;
}

void CoreNavigationNeighbours::executeView()
{
    ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    if (!area)
        return;
    // The area goes first, and the current panel is looked up only after this call returns, so the
    // test below sees whatever panel is current by then.
    area->executeView();
    // The cast gives null for a missing panel as well as for one of another class. With a DISK
    // panel and area type 4 both steps run; with any other type only the area's step does.
    if (auto* disk = dynamic_cast<mfpPicViewControl_DISK*>(currentPanel()); disk && area->type() == 4)
        disk->mExecute();
}
