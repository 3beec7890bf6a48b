#include "BrowserController.h"

#include "CoreAccess.h"
#include "ImageListAreaMgr.h"
#include "SharedSlot.h"

namespace {
constinit SharedSlot<BrowserController> sharedSlot;
} // namespace

BrowserController& BrowserController::sharedBrowserController()
{
    return sharedSlot.get();
}

void BrowserController::setSharedForTest(std::unique_ptr<BrowserController> controller)
{
    sharedSlot.set(std::move(controller));
}

BrowserController::~BrowserController() = default;

QWidget* BrowserController::window()
{
    return nullptr;
}

QRectF BrowserController::thumbnailAreaFrame()
{
    return {};
}

void BrowserController::setViewMode(std::int32_t, bool) { }

void BrowserController::showWindow() { }

void BrowserController::setAcceptsLeftMouseEvent(bool accepts)
{
    // Long work blocks the main-menu window with the browser.
    CoreAccess::current().setMainMenuAcceptsLeftMouseEvent(accepts);
}

void BrowserController::addImageToSelectedImageView(const PicData&) { }

void BrowserController::removeImageFromSelectedImageView(const QString&) { }

void BrowserController::updateSelectedImageInfo(const QString&, const QString&, const PicData&) { }

void BrowserController::updateSelectedImagePathFrom(const QString&, const QString&) { }

ImageListAreaMgr& BrowserController::imageListArea()
{
    return ImageListAreaMgr::sharedManager();
}
