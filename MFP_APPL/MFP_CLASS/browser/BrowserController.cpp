#include "BrowserController.h"

#include "ImageListAreaMgr.h"

namespace {
std::unique_ptr<BrowserController>& sharedSlot()
{
    static std::unique_ptr<BrowserController> slot;
    return slot;
}
} // namespace

BrowserController& BrowserController::sharedBrowserController()
{
    std::unique_ptr<BrowserController>& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<BrowserController>();
    return *slot;
}

void BrowserController::setSharedForTest(std::unique_ptr<BrowserController> controller)
{
    sharedSlot() = std::move(controller);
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

void BrowserController::setAcceptsLeftMouseEvent(bool) { }

void BrowserController::addImageToSelectedImageView(const PicData&) { }

void BrowserController::removeImageFromSelectedImageView(const QString&) { }

void BrowserController::updateSelectedImageInfo(const QString&, const QString&, const PicData&) { }

void BrowserController::updateSelectedImagePathFrom(const QString&, const QString&) { }

ImageListAreaMgr& BrowserController::imageListArea()
{
    return ImageListAreaMgr::sharedManager();
}
