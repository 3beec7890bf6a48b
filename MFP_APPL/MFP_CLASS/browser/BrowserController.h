#pragma once

// The browser window's controller, as far as the source panels and the
// picture-view manager reach it. The window itself comes with the main
// window; until then there is no window, the picture pane has no size and
// the requests about the selected-image list do nothing. A test or the
// main window installs its own object with setSharedForTest. Main thread
// only.

#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>

class ImageListAreaMgr;
class QWidget;
struct PicData;

class BrowserController {
public:
    static BrowserController& sharedBrowserController();
    static void setSharedForTest(std::unique_ptr<BrowserController> controller);

    virtual ~BrowserController();

    // The browser window; nullptr while there is none.
    virtual QWidget* window();
    // The frame of the central picture pane; empty without the pane.
    virtual QRectF thumbnailAreaFrame();
    virtual void setViewMode(std::int32_t viewMode, bool forcibly);
    virtual void showWindow();
    // Blocks (false) or allows clicks in the browser window and the current
    // main-menu window.
    virtual void setAcceptsLeftMouseEvent(bool accepts);

    virtual void addImageToSelectedImageView(const PicData& record);
    virtual void removeImageFromSelectedImageView(const QString& path);
    virtual void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record);
    virtual void updateSelectedImagePathFrom(const QString& oldFolder, const QString& newFolder);

    ImageListAreaMgr& imageListArea();
};
