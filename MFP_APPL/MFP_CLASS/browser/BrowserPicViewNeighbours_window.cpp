/*
 * Implements the window-facing half of BrowserPicViewNeighbours; the grid and panel half is in
 * BrowserPicViewNeighbours.cpp. Calls run downward to the browser controller, ScanViewMgr or the
 * card tree, and come back up only through the scan actions that a panel installs. Those actions
 * are the one thing here that outlives a call, and they are held by the scan area, not by this
 * object. Requests for an absent area are dropped.
 */
#include "BrowserPicViewNeighbours.h"

// The window's own parts: its pane, clicks and title, the scan-settings and
// task areas, the card tree.

#include "TitleArea.h"

#include "BrowserController.h"
#include "MemCardViewMgr.h"
#include "ScanViewMgr.h"
#include "StatusArea.h"
#include "ThumbnailArea.h"
#include "mfpPopUpButton.h"

namespace {

BrowserController& windowBrowser()
{
    return BrowserController::sharedBrowserController();
}

} // namespace

QWidget* BrowserPicViewNeighbours::browserWindow()
{
    return windowBrowser().window();
}

QRectF BrowserPicViewNeighbours::thumbnailAreaFrame()
{
    return windowBrowser().thumbnailAreaFrame();
}

QWidget* BrowserPicViewNeighbours::thumbnailAreaView()
{
    return windowBrowser().thumbnailArea();
}

void BrowserPicViewNeighbours::setViewMode(std::int32_t viewMode, bool forcibly)
{
    windowBrowser().setViewMode(viewMode, forcibly);
}

void BrowserPicViewNeighbours::showWindow()
{
    windowBrowser().showWindow();
}

void BrowserPicViewNeighbours::setAcceptsLeftMouseEvent(bool accepts)
{
    windowBrowser().setAcceptsLeftMouseEvent(accepts);
}

void BrowserPicViewNeighbours::setScanAreaActions(const ScanAreaActions& actions)
{
    ScanViewMgr* area = ScanViewMgr::sharedManager();
    // With no area there is no target to tie the actions to, so they are lost; a panel has to call
    // again once the area exists.
    if (!area)
        return;
    // The panel's actions guard their own lifetime; the area is the target
    // so they live as long as it does.
    const auto call = [](std::function<void()> action) -> ScanViewMgr::Action {
        // Keeps "no action" recognisable: a wrapper around an empty function would itself be
        // non-empty and would throw std::bad_function_call when run.
        if (!action)
            return {};
        // Adapts an action without parameters to one that receives a QObject*, which is ignored.
        // Moving the by-value parameter into the closure saves a second copy and leaves the
        // caller's `actions` untouched.
        return [action = std::move(action)](QObject*) { action(); };
    };
    ScanViewMgr::Action popup;
    // Handled on its own since the panel's popup action expects the chosen index. The closure asks
    // the popup for it on each run, so choosing entry 1 and later entry 3 passes 1 and then 3.
    if (actions.popup) {
        popup = [area, action = actions.popup](QObject*) { action(area->menuPopup()->currentIndex()); };
    }
    // `popup` is moved and must not be used after this line. Actions that were not given go
    // through as empty ones.
    ScanViewMgr::setActions(area, call(actions.scan), call(actions.clear), std::move(popup), call(actions.setup));
    // Installed by a separate call, so both calls are needed to replace the full set when another
    // panel takes the area over.
    ScanViewMgr::setOpenDriverAction(area, call(actions.openDriver));
}

void BrowserPicViewNeighbours::resetScanPopup()
{
    ScanViewMgr::resetPopup();
}

void BrowserPicViewNeighbours::addScanPopupItem(const QString& key, const QString& imageName)
{
    ScanViewMgr::addItemToPopup(key, imageName);
}

void BrowserPicViewNeighbours::selectScanPopupItem(std::int32_t index)
{
    ScanViewMgr::selectItemInPopup(index);
}

void BrowserPicViewNeighbours::setScanSizeTexts(const QString& size, const QString& resolution)
{
    // Size and resolution are two separate texts in the scan area; a panel sets both together, so
    // changing one means passing the other again.
    ScanViewMgr::setSizeString(size);
    ScanViewMgr::setResoString(resolution);
}

void BrowserPicViewNeighbours::setScanButtonsEnabled(bool enable)
{
    ScanViewMgr::setEnableAllButtons(enable);
}

void BrowserPicViewNeighbours::setScanClearEnabled(bool enable)
{
    ScanViewMgr::setEnableClearButton(enable);
}

bool BrowserPicViewNeighbours::isOpenDriver()
{
    return ScanViewMgr::isOpenDriver();
}

void BrowserPicViewNeighbours::setOpenDriverCBHidden(bool hidden)
{
    ScanViewMgr::setOpenDriverCBHidden(hidden);
}

void BrowserPicViewNeighbours::changeScanViewMode(std::int32_t mode)
{
    ScanViewMgr::changeScanViewMode(mode);
}

void BrowserPicViewNeighbours::setTitleGuide(const QString& text)
{
    // Looked up through the controller on each call, as the title area may be absent; nothing is
    // remembered for it in that case.
    if (TitleArea* title = windowBrowser().titleArea())
        title->setGuideText(text);
}

void BrowserPicViewNeighbours::showImageListArea(std::int32_t viewMode)
{
    windowBrowser().showImageListArea(viewMode);
}

void BrowserPicViewNeighbours::hideImageListArea(std::int32_t viewMode)
{
    // The controller hides the list first, then the status area, if there is one, loses its
    // selected-number field. showImageListArea() does not fill that field in again itself.
    windowBrowser().hideImageListArea(viewMode);
    if (StatusArea* status = windowBrowser().statusArea())
        status->clearFiledOfNumSelected();
}

void BrowserPicViewNeighbours::setEnableTaskArea(bool enable, bool automation)
{
    windowBrowser().setEnableTaskArea(enable, automation);
}

void BrowserPicViewNeighbours::memCardTreeInitContent()
{
    if (MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr())
        tree->initContent();
}

void BrowserPicViewNeighbours::memCardTreeSetContent(const QStringList& dates)
{
    if (MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr())
        tree->setContent(dates);
}

void BrowserPicViewNeighbours::memCardTreeShowRetrieving(bool shown)
{
    MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr();
    if (!tree)
        return;
    // Showing and hiding are distinct calls on the tree, and this method does not track which came
    // last, so the caller has to pair true with a later false.
    if (shown)
        tree->showRetrievingView();
    else
        tree->hideRetrievingView();
}

QVariantMap BrowserPicViewNeighbours::memCardTreeSelectedItemInfo()
{
    MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr();
    // Returns an empty map in place of an error when the tree is absent.
    return tree ? tree->selectedItemInfo() : QVariantMap();
}

void BrowserPicViewNeighbours::memCardTreeSelectThumbnailItem(const QVariantMap& item)
{
    // Takes the same kind of map that memCardTreeSelectedItemInfo() returns, and drops it when
    // there is no tree.
    if (MemCardViewMgr* tree = MemCardViewMgr::sharedMemCardViewMgr())
        tree->selectThumbnailItem(item);
}
