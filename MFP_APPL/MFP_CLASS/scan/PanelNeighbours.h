#pragma once

// What the source panels, the picture-view manager and the scan engine ask of
// the browser window above them: its picture pane, its view mode, whether it
// takes clicks, and its selected-image list (entries, highlighted item, which
// of its three lists is current). The browser registers one object here at
// start. Until then there is no window, the pane has no size, the list is
// empty and every request does nothing, so the panels also work on their own
// (tests install a recording one). Main thread only.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

class PicView;
class QWidget;
class Rosterkeep;
struct PicData;

// Left clicks in the browser and the one-click window, the windows a user
// could start another job from.
void acceptLeftClicksInJobWindows(bool accept);

class PanelNeighbours {
public:
    virtual ~PanelNeighbours();

    // The registered object, or an inert one.
    static PanelNeighbours& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(PanelNeighbours* neighbours);

    // The browser window; nullptr while there is none.
    virtual QWidget* browserWindow();
    // The frame of the central picture pane; empty without the pane.
    virtual QRectF thumbnailAreaFrame();
    // The central picture pane itself; nullptr without the window.
    virtual QWidget* thumbnailAreaView();
    virtual void setViewMode(std::int32_t viewMode, bool forcibly);
    virtual void showWindow();
    virtual void setAcceptsLeftMouseEvent(bool accepts);

    // Entries of the selected-image list.
    virtual void addImageToSelectedImageView(const PicData& record);
    // Inserts at `position` of the list; by default appends.
    virtual void insertImageToSelectedImageView(const PicData& record, qint64 position);
    // A file written by the image fix or the PDF editor, with its thumbnail
    // and PDF kind, unless it is listed already.
    virtual void addFileToSelectedImageView(const QString& path, const QImage& image, std::int32_t pdfKind);
    // The selected-image list's entry of `path`; -1 when it is not listed.
    virtual qint64 selectedImageIndexAtPath(const QString& path);
    virtual void removeImageFromSelectedImageView(const QString& path);
    virtual void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record);
    virtual void updateSelectedImagePathFrom(const QString& oldFolder, const QString& newFolder);

    // The selected-image list itself: its view and picture list, its
    // highlighted item, and which list is current (0 scanner, 1 memory
    // card, 2 computer).
    virtual PicView* selectedImageListPicView();
    virtual Rosterkeep* selectedImageList();
    virtual void setHilitedIndex(qint64 index);
    // The highlighted item's path; null when none is highlighted.
    virtual QString selectedImagePath();
    virtual void removeSelectedImages();
    // Drops the pictures whose files are gone and shows the new count.
    virtual void validateSelectedImages();
    // Overwrites the record listed under `path` with a copy of `record`.
    virtual void updateSelectedImagePicData(const QString& path, const PicData& record);
    virtual std::int32_t imageListMode();
    virtual void setImageListMode(std::int32_t mode);

    // The browser's scan-settings area beside the grid: the scan panel of
    // the current source registers its actions there and fills its sheet-type
    // pop-up and its size and resolution texts.
    struct ScanAreaActions {
        std::function<void()> scan, clear, setup, openDriver;
        // The pop-up's newly selected item.
        std::function<void(std::int32_t index)> popup;
    };
    virtual void setScanAreaActions(const ScanAreaActions& actions);
    virtual void resetScanPopup();
    virtual void addScanPopupItem(const QString& key, const QString& imageName);
    virtual void selectScanPopupItem(std::int32_t index);
    virtual void setScanSizeTexts(const QString& size, const QString& resolution);
    virtual void setScanButtonsEnabled(bool enable);
    virtual void setScanClearEnabled(bool enable);
    // The use-driver check box.
    virtual bool isOpenDriver();
    virtual void setOpenDriverCBHidden(bool hidden);
    virtual void changeScanViewMode(std::int32_t mode);
    // The guide line of the title bar.
    virtual void setTitleGuide(const QString& text);
    // Shows the selected-image area under the pane for a view mode.
    virtual void showImageListArea(std::int32_t viewMode);
    // Hides it again and clears the status bar's count of selected pictures.
    virtual void hideImageListArea(std::int32_t viewMode);
    // The task buttons: enabled, or disabled; `automation` with enabling
    // also lets the scan task area take clicks, with disabling also closes
    // an open task.
    virtual void setEnableTaskArea(bool enable, bool automation);

    // The memory card's date tree: emptied, given the card's dates ("%Y/%m/%d",
    // in the panel's order), its selected row and choosing a row again.
    virtual void memCardTreeInitContent();
    virtual void memCardTreeSetContent(const QStringList& dates);
    virtual QVariantMap memCardTreeSelectedItemInfo();
    virtual void memCardTreeSelectThumbnailItem(const QVariantMap& item);
    // The tree's "retrieving" cover, up while the cards are read.
    virtual void memCardTreeShowRetrieving(bool shown);
};
