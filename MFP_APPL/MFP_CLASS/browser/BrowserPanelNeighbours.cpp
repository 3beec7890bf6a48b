/*
 * Carries out what the panels ask of the browser window by translating each interface method into
 * calls on the object that owns the matter. Window requests and most additions or path changes go
 * through the browser controller, while lookups, removal and validation go straight to the
 * selected-image list. The scan area is driven through ScanViewMgr, which calls back into the
 * panel through the actions installed here. Nothing is stored in this class, and a missing scan,
 * title, status or card-tree object turns the request into a no-op or an empty result.
 */
#include "BrowserPanelNeighbours.h"

#include "TitleArea.h"

#include "BrowserController.h"
#include "ImageListAreaMgr.h"
#include "ImageListView.h"
#include "MemCardViewMgr.h"
#include "ScanViewMgr.h"
#include "StatusArea.h"
#include "ThumbnailArea.h"
#include "mfpPopUpButton.h"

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
    browser().setHilitedListItem(index);
}

void BrowserPanelNeighbours::validateSelectedImages()
{
    // Validation comes first so that updateSelectNum() runs on the list as validation has left it;
    // swapped, it would run on the list from before.
    selectedList().validateAllImages();
    BrowserController::sharedBrowserController().updateSelectNum();
}

void BrowserPanelNeighbours::addFileToSelectedImageView(const QString& path, const QImage& image, std::int32_t pdfKind)
{
    // Uses the overload that takes a path and an image instead of a PicData record. The last two
    // arguments are fixed here, so a panel cannot choose them.
    browser().addImageToSelectedImageView(path, image, pdfKind, true, false);
}

qint64 BrowserPanelNeighbours::selectedImageIndexAtPath(const QString& path)
{
    return selectedList().indexAtPath(path);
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

void BrowserPanelNeighbours::setScanAreaActions(const ScanAreaActions& actions)
{
    ScanViewMgr* area = ScanViewMgr::sharedManager();
    // Leaves before any wrapper is built, because the popup wrapper keeps this pointer and the
    // area is also the target of the installation. The actions are not kept for a later area.
    if (!area)
        return;
    // The panel's actions guard their own lifetime; the area is the target
    // so they live as long as it does.
    const auto call = [](std::function<void()> action) -> ScanViewMgr::Action {
        // An empty action stays empty. Wrapped, it would look like one that is set, and running it
        // would throw std::bad_function_call.
        if (!action)
            return {};
        // Drops the QObject* argument, which the panel's actions do not take. The wrapper owns its
        // copy of the action, so it still works after the caller's `actions` is gone.
        return [action = std::move(action)](QObject*) { action(); };
    };
    // Built apart from `call` because this action takes an index. The index is read when the
    // action runs, not now: if entry 0 is current at installation and entry 2 when it fires, the
    // panel receives 2.
    ScanViewMgr::Action popup;
    if (actions.popup) {
        popup = [area, action = actions.popup](QObject*) { action(area->menuPopup()->currentIndex()); };
    }
    // An action the panel left out is still passed, as an empty one, so its position in the
    // argument list is kept.
    ScanViewMgr::setActions(area, call(actions.scan), call(actions.clear), std::move(popup), call(actions.setup));
    ScanViewMgr::setOpenDriverAction(area, call(actions.openDriver));
}

void BrowserPanelNeighbours::resetScanPopup()
{
    ScanViewMgr::resetPopup();
}

void BrowserPanelNeighbours::addScanPopupItem(const QString& key, const QString& imageName)
{
    ScanViewMgr::addItemToPopup(key, imageName);
}

void BrowserPanelNeighbours::selectScanPopupItem(std::int32_t index)
{
    ScanViewMgr::selectItemInPopup(index);
}

void BrowserPanelNeighbours::setScanSizeTexts(const QString& size, const QString& resolution)
{
    ScanViewMgr::setSizeString(size);
    ScanViewMgr::setResoString(resolution);
}

void BrowserPanelNeighbours::setScanButtonsEnabled(bool enable)
{
    ScanViewMgr::setEnableAllButtons(enable);
}

void BrowserPanelNeighbours::setScanClearEnabled(bool enable)
{
    ScanViewMgr::setEnableClearButton(enable);
}

bool BrowserPanelNeighbours::isOpenDriver()
{
    return ScanViewMgr::isOpenDriver();
}

void BrowserPanelNeighbours::setOpenDriverCBHidden(bool hidden)
{
    ScanViewMgr::setOpenDriverCBHidden(hidden);
}

void BrowserPanelNeighbours::changeScanViewMode(std::int32_t mode)
{
    ScanViewMgr::changeScanViewMode(mode);
}

void BrowserPanelNeighbours::setTitleGuide(const QString& text)
{
    // The title area may be absent; the text is then dropped and not set later.
    if (TitleArea* title = browser().titleArea())
        title->setGuideText(text);
}

void BrowserPanelNeighbours::showImageListArea(std::int32_t viewMode)
{
    browser().showImageListArea(viewMode);
}

void BrowserPanelNeighbours::hideImageListArea(std::int32_t viewMode)
{
    // Hiding has a second step that showImageListArea() lacks: the status area's selected-number
    // field is cleared once the controller has hidden the list.
    browser().hideImageListArea(viewMode);
    if (StatusArea* status = browser().statusArea())
        status->clearFiledOfNumSelected();
}

void BrowserPanelNeighbours::setEnableTaskArea(bool enable, bool automation)
{
    browser().setEnableTaskArea(enable, automation);
}

void BrowserPanelNeighbours::memCardTreeInitContent()
{
    if (MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr())
        tree->initContent();
}

void BrowserPanelNeighbours::memCardTreeSetContent(const QStringList& dates)
{
    if (MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr())
        tree->setContent(dates);
}

void BrowserPanelNeighbours::memCardTreeShowRetrieving(bool shown)
{
    MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr();
    if (!tree)
        return;
    // The flag picks one of two separate calls, so a panel that passes true has to pass false
    // later to take the retrieving view away.
    if (shown)
        tree->showRetrievingView();
    else
        tree->hideRetrievingView();
}

QVariantMap BrowserPanelNeighbours::memCardTreeSelectedItemInfo()
{
    MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr();
    // An empty map means there is no tree, so callers should check for the keys they need before
    // using them.
    return tree ? tree->selectedItemInfo() : QVariantMap();
}

void BrowserPanelNeighbours::memCardTreeSelectThumbnailItem(const QVariantMap& item)
{
    if (MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr())
        tree->selectThumbnailItem(item);
}
