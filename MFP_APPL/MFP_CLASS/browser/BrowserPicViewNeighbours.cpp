#include "BrowserPicViewNeighbours.h"

#include "BrowserController.h"
#include "ImageListStrip.h"
#include "ImageListView.h"
#include "MFPGlobalRecord.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"

namespace {

BrowserController& browser()
{
    return BrowserController::sharedBrowserController();
}

ImageListView& selectedList()
{
    return ImageListView::sharedImageListView();
}

} // namespace

BrowserPicViewNeighbours& BrowserPicViewNeighbours::sharedNeighbours()
{
    static BrowserPicViewNeighbours neighbours;
    return neighbours;
}

void BrowserPicViewNeighbours::addImageToSelectedImageView(const PicData& record)
{
    browser().addImageToSelectedImageView(record);
}

void BrowserPicViewNeighbours::removeImageFromSelectedImageView(const QString& path)
{
    browser().removeImageFromSelectedImageView(path);
}

bool BrowserPicViewNeighbours::hasImageInSelectedImageView(const QString& path)
{
    return browser().hasImageInSelectedImageView(path);
}

void BrowserPicViewNeighbours::updateImageInSelectedImageViewIfNeed(const QString& path, const QImage& image)
{
    browser().updateImageInSelectedImageViewIfNeed(path, image);
}

void BrowserPicViewNeighbours::updateSelectedImageInfo(const QString& path, const QString& dstPath,
                                                       const PicData& record)
{
    browser().updateSelectedImageInfo(path, dstPath, record);
}

std::int32_t BrowserPicViewNeighbours::browserViewMode()
{
    return browser().window() ? browser().viewMode() : -1;
}

std::int32_t BrowserPicViewNeighbours::diskViewMode()
{
    return browser().window() ? browser().diskViewMode() : -1;
}

PicView* BrowserPicViewNeighbours::selectedImageListPicView()
{
    return selectedList().picView();
}

bool BrowserPicViewNeighbours::isSelectingMultiImage()
{
    return selectedList().isSelectingMultiImage();
}

void BrowserPicViewNeighbours::setSelectingMultiImage(bool on)
{
    selectedList().setSelectingMultiImage(on);
}

void BrowserPicViewNeighbours::adjustFrame()
{
    if (ImageListStrip* strip = browser().imageListView())
        strip->adjustFrame();
}

void BrowserPicViewNeighbours::setHilitedIndex(qint64 index)
{
    selectedList().setHilitedIndex(index);
    browser().updateSelectNum();
}

void BrowserPicViewNeighbours::updatePicData(const QString& path, const PicData& record)
{
    selectedList().updatePicData(path, record);
}

void BrowserPicViewNeighbours::updateSelectedImagesAfterCopyFile(const QString& path)
{
    if (mfpPicViewManage* manager = gMFPGlobal.picViewManage)
        manager->updateSelectedImagesAfterCopyFile(path);
}

void BrowserPicViewNeighbours::mSetItemEntryNum(qint64 numOfItems, qint64 numOfSelected)
{
    if (mfpPicViewManage* manager = gMFPGlobal.picViewManage)
        manager->mSetItemEntryNum(std::int32_t(numOfItems), std::int32_t(numOfSelected));
}

bool BrowserPicViewNeighbours::mAct_Detail(mfpPicView* grid, qint64 item, bool trimmingMode)
{
    mfpPicViewManage* manager = gMFPGlobal.picViewManage;
    return manager && manager->mAct_Detail(grid, item, trimmingMode);
}

void BrowserPicViewNeighbours::setDetailViewMode(std::int32_t mode)
{
    if (mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate)
        detail->setViewMode(mode);
}
