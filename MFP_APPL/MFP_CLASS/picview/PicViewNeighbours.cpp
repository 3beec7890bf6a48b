#include "PicViewNeighbours.h"

namespace {

PicViewNeighbours* gRegistered = nullptr;

} // namespace

PicViewNeighbours::~PicViewNeighbours() = default;

PicViewNeighbours& PicViewNeighbours::current()
{
    static PicViewNeighbours inert;
    return gRegistered ? *gRegistered : inert;
}

void PicViewNeighbours::setCurrent(PicViewNeighbours* neighbours)
{
    gRegistered = neighbours;
}

void PicViewNeighbours::addImageToSelectedImageView(const PicData&) { }
void PicViewNeighbours::removeImageFromSelectedImageView(const QString&) { }
bool PicViewNeighbours::hasImageInSelectedImageView(const QString&) { return false; }
void PicViewNeighbours::updateImageInSelectedImageViewIfNeed(const QString&, const QImage&) { }
bool PicViewNeighbours::isNameChangeMode() { return false; }
void PicViewNeighbours::setNameChangeMode(bool) { }
void PicViewNeighbours::updateSelectedImageInfo(const QString&, const QString&, const PicData&) { }
void PicViewNeighbours::renameHistoryName(const QString&, const QString&) { }
PicView* PicViewNeighbours::selectedImageListPicView() { return nullptr; }
bool PicViewNeighbours::isSelectingMultiImage() { return false; }
void PicViewNeighbours::setSelectingMultiImage(bool) { }
void PicViewNeighbours::adjustFrame() { }
void PicViewNeighbours::setHilitedIndex(qint64) { }
void PicViewNeighbours::updatePicData(const QString&, const PicData&) { }
PicViewNeighbours::PanelKind PicViewNeighbours::currentPanelKind() { return PanelKind::Other; }
bool PicViewNeighbours::isSearchResultViewController() { return false; }
void PicViewNeighbours::mAct_Zoom(mfpPicView*) { }
void PicViewNeighbours::mAct_AllSelect(mfpPicView*) { }
void PicViewNeighbours::mAct_AllUnselect(mfpPicView*) { }
void PicViewNeighbours::mAct_FlushCache(mfpPicView*) { }
void PicViewNeighbours::updateSelectedImagesAfterCopyFile(const QString&) { }
void PicViewNeighbours::selectThumbnailItem(PanelKind, const QVariantMap&) { }
void PicViewNeighbours::mSetItemEntryNum(qint64, qint64) { }
bool PicViewNeighbours::mAct_Detail(mfpPicView*, qint64, bool) { return false; }
void PicViewNeighbours::setDetailViewMode(std::int32_t) { }
void PicViewNeighbours::setTrimmingButtonPushed(bool) { }
void PicViewNeighbours::setColorCorrectButtonPushed(bool) { }
bool PicViewNeighbours::mGetNowScanning() { return false; }

void PicViewNeighbours::addItemToHistory(const QString&, bool, bool, std::int32_t) { }
void PicViewNeighbours::redrawCurrentView() { }

QWidget* PicViewNeighbours::browserWindow() { return nullptr; }
QRectF PicViewNeighbours::thumbnailAreaFrame() { return {}; }
QWidget* PicViewNeighbours::thumbnailAreaView() { return nullptr; }
void PicViewNeighbours::setViewMode(std::int32_t, bool) { }
void PicViewNeighbours::showWindow() { }
void PicViewNeighbours::setAcceptsLeftMouseEvent(bool) { }

void PicViewNeighbours::insertImageToSelectedImageView(const PicData& record, qint64)
{
    addImageToSelectedImageView(record);
}

void PicViewNeighbours::addFileToSelectedImageView(const QString&, const QImage&, std::int32_t) { }
qint64 PicViewNeighbours::selectedImageIndexAtPath(const QString&) { return -1; }
void PicViewNeighbours::updateSelectedImagePathFrom(const QString&, const QString&) { }
Rosterkeep* PicViewNeighbours::selectedImageList() { return nullptr; }
QString PicViewNeighbours::selectedImagePath() { return {}; }
void PicViewNeighbours::removeSelectedImages() { }
void PicViewNeighbours::validateSelectedImages() { }
std::int32_t PicViewNeighbours::imageListMode() { return 0; }
void PicViewNeighbours::setImageListMode(std::int32_t) { }

void PicViewNeighbours::setScanAreaActions(const ScanAreaActions&) { }
void PicViewNeighbours::resetScanPopup() { }
void PicViewNeighbours::addScanPopupItem(const QString&, const QString&) { }
void PicViewNeighbours::selectScanPopupItem(std::int32_t) { }
void PicViewNeighbours::setScanSizeTexts(const QString&, const QString&) { }
void PicViewNeighbours::setScanButtonsEnabled(bool) { }
void PicViewNeighbours::setScanClearEnabled(bool) { }
bool PicViewNeighbours::isOpenDriver() { return false; }
void PicViewNeighbours::setOpenDriverCBHidden(bool) { }
void PicViewNeighbours::changeScanViewMode(std::int32_t) { }
void PicViewNeighbours::setTitleGuide(const QString&) { }
void PicViewNeighbours::showImageListArea(std::int32_t) { }
void PicViewNeighbours::hideImageListArea(std::int32_t) { }
void PicViewNeighbours::setEnableTaskArea(bool, bool) { }
void PicViewNeighbours::memCardTreeInitContent() { }
void PicViewNeighbours::memCardTreeSetContent(const QStringList&) { }
void PicViewNeighbours::memCardTreeShowRetrieving(bool) { }
QVariantMap PicViewNeighbours::memCardTreeSelectedItemInfo() { return {}; }
void PicViewNeighbours::memCardTreeSelectThumbnailItem(const QVariantMap&) { }
