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
PicView* PicViewNeighbours::selectedImageListPicView() { return nullptr; }
bool PicViewNeighbours::isSelectingMultiImage() { return false; }
void PicViewNeighbours::setSelectingMultiImage(bool) { }
void PicViewNeighbours::adjustFrame() { }
void PicViewNeighbours::setHilitedIndex(qint64) { }
void PicViewNeighbours::mSetItemEntryNum(qint64, qint64) { }
bool PicViewNeighbours::mAct_Detail(mfpPicView*, qint64, bool) { return false; }
void PicViewNeighbours::setDetailViewMode(std::int32_t) { }
void PicViewNeighbours::setTrimmingButtonPushed(bool) { }
void PicViewNeighbours::setColorCorrectButtonPushed(bool) { }
bool PicViewNeighbours::mGetNowScanning() { return false; }
