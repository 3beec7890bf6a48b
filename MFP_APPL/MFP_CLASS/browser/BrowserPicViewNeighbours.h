#pragma once

// The browser's answer to the areas below it: what they ask of the window
// and its areas goes at call time to the browser controller (so one a test
// installed is reached too) and the window's areas
// (BrowserPicViewNeighbours_window.cpp); the detail window to the
// picture-view manager; zoom and the film panel's scanning to the panel
// it shows, and the tree rows to the tab view or the card tree. The
// application delegate registers the one object with PicViewNeighbours at
// start. Main thread only.

#include "PicViewNeighbours.h"

class BrowserPicViewNeighbours final : public PicViewNeighbours {
public:
    static BrowserPicViewNeighbours& sharedNeighbours();

    void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record) override;
    bool isNameChangeMode() override;
    void setNameChangeMode(bool on) override;
    void renameHistoryName(const QString& oldPath, const QString& newPath) override;

    QWidget* browserWindow() override;
    QRectF thumbnailAreaFrame() override;
    QWidget* thumbnailAreaView() override;
    void setViewMode(std::int32_t viewMode, bool forcibly) override;
    void showWindow() override;
    void setAcceptsLeftMouseEvent(bool accepts) override;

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
    void hideImageListArea(std::int32_t viewMode) override;
    void setEnableTaskArea(bool enable, bool automation) override;
    void memCardTreeInitContent() override;
    void memCardTreeSetContent(const QStringList& dates) override;
    QVariantMap memCardTreeSelectedItemInfo() override;
    void memCardTreeSelectThumbnailItem(const QVariantMap& item) override;
    void memCardTreeShowRetrieving(bool shown) override;

    bool mAct_Detail(mfpPicView* grid, qint64 item, bool trimmingMode) override;

    PanelKind currentPanelKind() override;
    bool isSearchResultViewController() override;
    QStringList recentViewFiles() override;
    void mAct_Zoom(mfpPicView* grid) override;
    void selectThumbnailItem(PanelKind panel, const QVariantMap& info) override;
    bool mGetNowScanning() override;
};
