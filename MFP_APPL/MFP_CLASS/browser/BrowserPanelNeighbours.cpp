#include "BrowserPanelNeighbours.h"

#include "BrowserController.h"
#include "ImageListAreaMgr.h"
#include "ImageListView.h"
#include "ThumbnailArea.h"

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

BrowserPanelNeighbours& BrowserPanelNeighbours::sharedNeighbours()
{
    static BrowserPanelNeighbours neighbours;
    return neighbours;
}

QWidget* BrowserPanelNeighbours::browserWindow()
{
    return browser().window();
}

QRectF BrowserPanelNeighbours::thumbnailAreaFrame()
{
    return browser().thumbnailAreaFrame();
}

QWidget* BrowserPanelNeighbours::thumbnailAreaView()
{
    return browser().thumbnailArea();
}

void BrowserPanelNeighbours::setViewMode(std::int32_t viewMode, bool forcibly)
{
    browser().setViewMode(viewMode, forcibly);
}

void BrowserPanelNeighbours::showWindow()
{
    browser().showWindow();
}

void BrowserPanelNeighbours::setAcceptsLeftMouseEvent(bool accepts)
{
    browser().setAcceptsLeftMouseEvent(accepts);
}

void BrowserPanelNeighbours::addImageToSelectedImageView(const PicData& record)
{
    browser().addImageToSelectedImageView(record);
}

void BrowserPanelNeighbours::removeImageFromSelectedImageView(const QString& path)
{
    browser().removeImageFromSelectedImageView(path);
}

void BrowserPanelNeighbours::updateSelectedImageInfo(const QString& path, const QString& dstPath,
                                                     const PicData& record)
{
    browser().updateSelectedImageInfo(path, dstPath, record);
}

void BrowserPanelNeighbours::updateSelectedImagePathFrom(const QString& oldFolder, const QString& newFolder)
{
    browser().updateSelectedImagePathFrom(oldFolder, newFolder);
}

PicView* BrowserPanelNeighbours::selectedImageListPicView()
{
    return selectedList().picView();
}

Rosterkeep* BrowserPanelNeighbours::selectedImageList()
{
    return selectedList().rosterkeep();
}

void BrowserPanelNeighbours::setHilitedIndex(qint64 index)
{
    selectedList().setHilitedIndex(index);
}

QString BrowserPanelNeighbours::selectedImagePath()
{
    return selectedList().selectedImagePath();
}

void BrowserPanelNeighbours::removeSelectedImages()
{
    selectedList().removeSelectedImages();
}

void BrowserPanelNeighbours::updateSelectedImagePicData(const QString& path, const PicData& record)
{
    selectedList().updatePicData(path, record);
}

std::int32_t BrowserPanelNeighbours::imageListMode()
{
    return ImageListAreaMgr::sharedManager().mode();
}

void BrowserPanelNeighbours::setImageListMode(std::int32_t mode)
{
    ImageListAreaMgr::sharedManager().setMode(mode);
}
