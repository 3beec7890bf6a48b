/*
 * Supplies the stand-alone behaviour of the browser interface and the switch to a real browser.
 * Callers go through current(), which yields the registered object or else one shared base object
 * whose requests do nothing and whose queries return empty values. A derived class overrides just
 * the requests it serves and inherits these defaults for the rest.
 */
#include "PanelNeighbours.h"

#include "OneClickWindow.h"

namespace {

PanelNeighbours* gRegistered = nullptr;

} // namespace

PanelNeighbours::~PanelNeighbours() = default;

PanelNeighbours& PanelNeighbours::current()
{
    // The base class has no pure virtual methods, so a plain instance of it serves as the inert
    // object.
    static PanelNeighbours inert;
    return gRegistered ? *gRegistered : inert;
}

void PanelNeighbours::setCurrent(PanelNeighbours* neighbours)
{
    // Only the pointer is kept, so the registered object must outlive its registration; pass
    // nullptr before destroying it. A second call replaces the first object, with no stacking.
    gRegistered = neighbours;
}

QWidget* PanelNeighbours::browserWindow() { return nullptr; }
QRectF PanelNeighbours::thumbnailAreaFrame() { return {}; }
QWidget* PanelNeighbours::thumbnailAreaView() { return nullptr; }
void PanelNeighbours::setViewMode(std::int32_t, bool) { }
void PanelNeighbours::showWindow() { }
void PanelNeighbours::setAcceptsLeftMouseEvent(bool) { }

void acceptLeftClicksInJobWindows(bool accept)
{
    PanelNeighbours::current().setAcceptsLeftMouseEvent(accept);
    if (OneClickWindow* window = OneClickWindow::currentWindow())
        window->setAcceptsLeftMouseEvent(accept);
}
void PanelNeighbours::addImageToSelectedImageView(const PicData&) { }

// The position is dropped, and the call goes through the virtual add, so a class that overrides
// only addImageToSelectedImageView still receives inserted pictures, at the end of its list.
void PanelNeighbours::insertImageToSelectedImageView(const PicData& record, qint64)
{
    addImageToSelectedImageView(record);
}

void PanelNeighbours::removeImageFromSelectedImageView(const QString&) { }
void PanelNeighbours::updateSelectedImageInfo(const QString&, const QString&, const PicData&) { }
void PanelNeighbours::updateSelectedImagePathFrom(const QString&, const QString&) { }
PicView* PanelNeighbours::selectedImageListPicView() { return nullptr; }
Rosterkeep* PanelNeighbours::selectedImageList() { return nullptr; }
void PanelNeighbours::setHilitedIndex(qint64) { }
QString PanelNeighbours::selectedImagePath() { return {}; }
void PanelNeighbours::removeSelectedImages() { }
void PanelNeighbours::validateSelectedImages() { }
void PanelNeighbours::addFileToSelectedImageView(const QString&, const QImage&, std::int32_t) { }
// -1 and not 0, because 0 would name the first entry of the list.
qint64 PanelNeighbours::selectedImageIndexAtPath(const QString&) { return -1; }
void PanelNeighbours::updateSelectedImagePicData(const QString&, const PicData&) { }
// 0 is the scanner's list, so without a browser that list counts as current, whatever
// setImageListMode was given.
std::int32_t PanelNeighbours::imageListMode() { return 0; }
void PanelNeighbours::setImageListMode(std::int32_t) { }
void PanelNeighbours::setScanAreaActions(const ScanAreaActions&) { }
void PanelNeighbours::resetScanPopup() { }
void PanelNeighbours::addScanPopupItem(const QString&, const QString&) { }
void PanelNeighbours::selectScanPopupItem(std::int32_t) { }
void PanelNeighbours::setScanSizeTexts(const QString&, const QString&) { }
void PanelNeighbours::setScanButtonsEnabled(bool) { }
void PanelNeighbours::setScanClearEnabled(bool) { }
bool PanelNeighbours::isOpenDriver() { return false; }
void PanelNeighbours::setOpenDriverCBHidden(bool) { }
void PanelNeighbours::changeScanViewMode(std::int32_t) { }
void PanelNeighbours::setTitleGuide(const QString&) { }
void PanelNeighbours::showImageListArea(std::int32_t) { }
void PanelNeighbours::hideImageListArea(std::int32_t) { }
void PanelNeighbours::setEnableTaskArea(bool, bool) { }
void PanelNeighbours::memCardTreeInitContent() { }
void PanelNeighbours::memCardTreeSetContent(const QStringList&) { }
void PanelNeighbours::memCardTreeShowRetrieving(bool) { }
// An empty map stands for no selected row, so callers must expect keys to be absent.
QVariantMap PanelNeighbours::memCardTreeSelectedItemInfo()
{
    return {};
}
void PanelNeighbours::memCardTreeSelectThumbnailItem(const QVariantMap&) { }
