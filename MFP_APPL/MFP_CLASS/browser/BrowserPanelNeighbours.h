/*
 * Lets the panels reach the browser through PanelNeighbours without including the browser's own
 * classes. The class declares no data members: what a setter changes lives in the area it forwards
 * to, and a getter such as imageListMode() reads it from there. Its methods fall into window
 * control, the selected images, the scan area with its title and list, and the memory-card tree.
 */
#pragma once

// The browser's answer to the panels below it: every request goes at call
// time to the browser controller (so one a test installed is reached too),
// the selected-image list and the selected-image area. The core registers the
// one object with PanelNeighbours at start. Main thread only.

#include "PanelNeighbours.h"

class BrowserPanelNeighbours final : public PanelNeighbours {
public:
    static BrowserPanelNeighbours& sharedNeighbours();

    QWidget* browserWindow() override;
    QRectF thumbnailAreaFrame() override;
    QWidget* thumbnailAreaView() override;
    void setViewMode(std::int32_t viewMode, bool forcibly) override;
    void showWindow() override;
    void setAcceptsLeftMouseEvent(bool accepts) override;

    void addImageToSelectedImageView(const PicData& record) override;
    void removeImageFromSelectedImageView(const QString& path) override;
    void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record) override;
    void updateSelectedImagePathFrom(const QString& oldFolder, const QString& newFolder) override;

    PicView* selectedImageListPicView() override;
    Rosterkeep* selectedImageList() override;
    void setHilitedIndex(qint64 index) override;
    QString selectedImagePath() override;
    void removeSelectedImages() override;
    // Also refreshes the browser's selected count after the list has been validated.
    void validateSelectedImages() override;
    void addFileToSelectedImageView(const QString& path, const QImage& image, std::int32_t pdfKind) override;
    qint64 selectedImageIndexAtPath(const QString& path) override;
    // Goes straight to the list with one path, where updateSelectedImageInfo() goes through the
    // controller with two.
    void updateSelectedImagePicData(const QString& path, const PicData& record) override;
    std::int32_t imageListMode() override;
    void setImageListMode(std::int32_t mode) override;

    // Actions may be empty. Those given are copied, so `actions` need not outlive the call, but
    // without a scan area they are discarded and have to be set again.
    void setScanAreaActions(const ScanAreaActions& actions) override;
    void resetScanPopup() override;
    void addScanPopupItem(const QString& key, const QString& imageName) override;
    void selectScanPopupItem(std::int32_t index) override;
    void setScanSizeTexts(const QString& size, const QString& resolution) override;
    void setScanButtonsEnabled(bool enable) override;
    void setScanClearEnabled(bool enable) override;
    bool isOpenDriver() override;
    void setOpenDriverCBHidden(bool hidden) override;
    void changeScanViewMode(std::int32_t mode) override;
    void setTitleGuide(const QString& text) override;
    void showImageListArea(std::int32_t viewMode) override;
    // Clears the status area's selected-number field too.
    void hideImageListArea(std::int32_t viewMode) override;
    void setEnableTaskArea(bool enable, bool automation) override;
    void memCardTreeInitContent() override;
    void memCardTreeSetContent(const QStringList& dates) override;
    // Empty when there is no card tree.
    QVariantMap memCardTreeSelectedItemInfo() override;
    void memCardTreeSelectThumbnailItem(const QVariantMap& item) override;
    void memCardTreeShowRetrieving(bool shown) override;
};
