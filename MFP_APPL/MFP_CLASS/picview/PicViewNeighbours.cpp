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
std::int32_t PicViewNeighbours::browserViewMode() { return -1; }
std::int32_t PicViewNeighbours::diskViewMode() { return -1; }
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
