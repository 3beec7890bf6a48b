/*
 * Answers the NavigationTargets interface by finding a live receiver and handing the arguments
 * over unchanged. Two lookups feed it: the shared thumbnail area, which also serves the queries,
 * and the registered manager, from which the current panel and then its content view are reached.
 * A failed lookup ends the request quietly, with no error for the caller. No state is held between
 * calls, so the receivers may come and go while the object stays registered.
 */
#include "BrowserNavigationTargets.h"

#include "MFPGlobalRecord.h"
#include "ThumbnailArea.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"

namespace {

// Null stands for a missing manager here, so the callers need one test on the result and none on
// the manager.
mfpPicViewControl* targetsCurrentPanel()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    return manager ? manager->mGetCurrentViewController() : nullptr;
}

} // namespace

BrowserNavigationTargets& BrowserNavigationTargets::sharedNeighbours()
{
    // Built on the first call and kept until the program ends, so a reference or pointer to it can
    // stay registered throughout the run.
    static BrowserNavigationTargets neighbours;
    return neighbours;
}

void BrowserNavigationTargets::changeBrowserTab(std::int32_t subType)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->changeBrowserTab(subType);
}

void BrowserNavigationTargets::changeDirectory(const QString& folder)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->changeDirectory(folder);
}

void BrowserNavigationTargets::myBoxItemSelectedByIDXCategory(std::int32_t code)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->myBoxItemSelectedByIDXCategory(code);
}

void BrowserNavigationTargets::myBoxItemSelected(const QString& year, const QString& month, const QString& day)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->myBoxItemSelected(year, month, day);
}

void BrowserNavigationTargets::historyItemSelected(const QString& type, const QString& source, const QString& date)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->historyItemSelected(type, source, date);
}

void BrowserNavigationTargets::memCardItemSelected(const QString& year, const QString& month, const QString& day)
{
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->memCardItemSelected(year, month, day);
}

void BrowserNavigationTargets::updateSelectedImagesAfterCopyFile(const QString& path)
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->updateSelectedImagesAfterCopyFile(path);
}

void BrowserNavigationTargets::changeDirNameFrom(const QString& oldPath, const QString& newPath)
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->changeDirNameFrom(oldPath, newPath);
}

void BrowserNavigationTargets::flushCache()
{
    if (mfpPicViewControl* panel = targetsCurrentPanel())
        panel->mAct_FlushCache(false);
}

void BrowserNavigationTargets::changeImagesOfIDXCategory(const QStringList& paths, std::int32_t code)
{
    // Pictures are dragged out of the shown grid.
    mfpPicViewControl* panel = targetsCurrentPanel();
    // Without a panel the content view is not asked for, and a null view is skipped as well; the
    // paths are then left as they were.
    if (mfpPicView* grid = panel ? panel->mGetCurrentContentView() : nullptr)
        grid->mChangeImagesOfIDXCategory(paths, code);
}

bool BrowserNavigationTargets::currentViewHasPictures()
{
    const ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    // The null test must stay on the left: it makes a missing area read as having no pictures and
    // keeps isHasData() from being called through null.
    return area && area->isHasData();
}

std::int32_t BrowserNavigationTargets::browserSubType()
{
    const ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    // 0 doubles as the answer for a missing area.
    return area ? area->subType() : 0;
}

void BrowserNavigationTargets::executeView()
{
    ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    if (!area)
        return;
    // Must stay ahead of the panel test, which looks at the panel and type that hold once the area
    // has finished.
    area->executeView();
    // Both conditions are needed: a disk panel while the area's type is not 4 is left alone, and
    // so is type 4 with a panel of another class.
    if (auto* disk = dynamic_cast<mfpPicViewControl_DISK*>(targetsCurrentPanel()); disk && area->type() == 4)
        disk->mExecute();
}
