#pragma once

// The browser's answer to the grids: what a grid asks of the selected-image
// list and the browser's view mode goes at call time to the browser
// controller (so one a test installed is reached too) and the current list;
// the counts, the detail window, check-all and uncheck-all go to the
// picture-view manager; refresh, zoom and the tool toggles to the panel it
// shows, and the tree rows to the tab view or the card tree. The core registers the one
// object with PicViewNeighbours at start; what it leaves alone keeps the
// inert answers. Main thread only.

#include "PicViewNeighbours.h"

class BrowserPicViewNeighbours final : public PicViewNeighbours {
public:
    static BrowserPicViewNeighbours& sharedNeighbours();

    void addImageToSelectedImageView(const PicData& record) override;
    void removeImageFromSelectedImageView(const QString& path) override;
    bool hasImageInSelectedImageView(const QString& path) override;
    void updateImageInSelectedImageViewIfNeed(const QString& path, const QImage& image) override;
    void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record) override;
    std::int32_t browserViewMode() override;
    std::int32_t diskViewMode() override;
    bool isNameChangeMode() override;
    void setNameChangeMode(bool on) override;
    void renameHistoryName(const QString& oldPath, const QString& newPath) override;

    PicView* selectedImageListPicView() override;
    bool isSelectingMultiImage() override;
    void setSelectingMultiImage(bool on) override;
    void adjustFrame() override;
    void setHilitedIndex(qint64 index) override;
    void updatePicData(const QString& path, const PicData& record) override;
    void updateSelectedImagesAfterCopyFile(const QString& path) override;

    void mSetItemEntryNum(qint64 numOfItems, qint64 numOfSelected) override;
    bool mAct_Detail(mfpPicView* grid, qint64 item, bool trimmingMode) override;
    void setDetailViewMode(std::int32_t mode) override;
    void addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, std::int32_t mediaMode) override;
    void redrawCurrentView() override;

    PanelKind currentPanelKind() override;
    bool isSearchResultViewController() override;
    void mAct_Zoom(mfpPicView* grid) override;
    void mAct_AllSelect(mfpPicView* grid) override;
    void mAct_AllUnselect(mfpPicView* grid) override;
    void mAct_FlushCache(mfpPicView* grid) override;
    void selectThumbnailItem(PanelKind panel, const QVariantMap& info) override;
    void setTrimmingButtonPushed(bool pushed) override;
    void setColorCorrectButtonPushed(bool pushed) override;
    bool mGetNowScanning() override;
};
