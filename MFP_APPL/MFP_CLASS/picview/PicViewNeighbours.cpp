/*
 * Keeps the one registered PicViewNeighbours and supplies the neutral default body of each
 * request. Callers go through current(), which chooses between the registered object and a
 * built-in one at each call, so a registration takes effect from the next call on. The same
 * defaults answer for whatever a registered subclass does not override.
 */
#include "PicViewNeighbours.h"

namespace {

// The destructor does not reset this pointer, so whoever registers an object calls
// setCurrent(nullptr) before destroying it.
PicViewNeighbours* gRegistered = nullptr;

} // namespace

PicViewNeighbours::~PicViewNeighbours() = default;

PicViewNeighbours& PicViewNeighbours::current()
{
    // Created on the first call and kept until the program ends, so current() can return a
    // reference in every case. The class has no data members, so sharing it carries no state
    // between callers.
    static PicViewNeighbours inert;
    return gRegistered ? *gRegistered : inert;
}

void PicViewNeighbours::setCurrent(PicViewNeighbours* neighbours)
{
    // Replaces the previous registration without remembering it; there is no stack to return to.
    gRegistered = neighbours;
}

bool PicViewNeighbours::isNameChangeMode() { return false; }
void PicViewNeighbours::setNameChangeMode(bool) { }
void PicViewNeighbours::updateSelectedImageInfo(const QString&, const QString&, const PicData&) { }
void PicViewNeighbours::renameHistoryName(const QString&, const QString&) { }
PicViewNeighbours::PanelKind PicViewNeighbours::currentPanelKind() { return PanelKind::Other; }
bool PicViewNeighbours::isSearchResultViewController() { return false; }
QStringList PicViewNeighbours::recentViewFiles() { return {}; }
void PicViewNeighbours::mAct_Zoom(mfpPicView*) { }
void PicViewNeighbours::selectThumbnailItem(PanelKind, const QVariantMap&) { }
// False tells the caller that no detail window opened.
bool PicViewNeighbours::mAct_Detail(mfpPicView*, qint64, bool) { return false; }
bool PicViewNeighbours::mGetNowScanning() { return false; }

// Callers have to expect nullptr here and from thumbnailAreaView(), and an empty rectangle as the
// frame.
QWidget* PicViewNeighbours::browserWindow() { return nullptr; }
QRectF PicViewNeighbours::thumbnailAreaFrame() { return {}; }
QWidget* PicViewNeighbours::thumbnailAreaView() { return nullptr; }
void PicViewNeighbours::setViewMode(std::int32_t, bool) { }
void PicViewNeighbours::showWindow() { }
void PicViewNeighbours::setAcceptsLeftMouseEvent(bool) { }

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
// An empty map stands for no selected row.
QVariantMap PicViewNeighbours::memCardTreeSelectedItemInfo() { return {}; }
void PicViewNeighbours::memCardTreeSelectThumbnailItem(const QVariantMap&) { }
