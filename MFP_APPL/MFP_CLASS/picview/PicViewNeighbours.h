#pragma once

// What the picture views and the save job ask of the browser window, the
// selected-image list, the picture-view manager and the current source panel. Those live in other
// parts of the application, which register one object here at start. Until
// then every request does nothing and every question is answered "no", so a
// picture view also works on its own (tests install a recording one).
// Main thread only.

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <cstdint>

class PicView;
class mfpPicView;
struct PicData;

class PicViewNeighbours {
public:
    virtual ~PicViewNeighbours();

    // The registered object, or an inert one.
    static PicViewNeighbours& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(PicViewNeighbours* neighbours);

    // The browser window: the selected-image list's entries and the
    // in-place rename mode.
    virtual void addImageToSelectedImageView(const PicData& record);
    virtual void removeImageFromSelectedImageView(const QString& path);
    virtual bool hasImageInSelectedImageView(const QString& path);
    virtual void updateImageInSelectedImageViewIfNeed(const QString& path, const QImage& image);
    virtual bool isNameChangeMode();
    virtual void setNameChangeMode(bool on);
    // The selected-image list's entry of a renamed file follows it.
    virtual void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record);
    // The browser's view mode (7 history), and the view mode of its disk
    // side (5 My Box, 6 folder, 7 history); -1 while there is no browser.
    virtual std::int32_t browserViewMode();
    virtual std::int32_t diskViewMode();
    // The history tree: a renamed file keeps its entry.
    virtual void renameHistoryName(const QString& oldPath, const QString& newPath);

    // The selected-image list itself: its picture view, its multi-image mode,
    // its frame and its highlighted entry.
    virtual PicView* selectedImageListPicView();
    virtual bool isSelectingMultiImage();
    virtual void setSelectingMultiImage(bool on);
    virtual void adjustFrame();
    virtual void setHilitedIndex(qint64 index);
    // The list's copy of a record that was turned, mirrored or trimmed.
    virtual void updatePicData(const QString& path, const PicData& record);

    // The picture-view manager: the counts shown by the current panel, and
    // the detail window on a record of `grid` (true when it opened).
    virtual void mSetItemEntryNum(qint64 numOfItems, qint64 numOfSelected);
    virtual bool mAct_Detail(mfpPicView* grid, qint64 item, bool trimmingMode);
    // The detail window's view mode, set before it is opened from a double-click.
    virtual void setDetailViewMode(std::int32_t mode);
    // A saved file goes into the history: mailed, handed to an application,
    // or read in `mediaMode`.
    virtual void addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, std::int32_t mediaMode);
    // The current panel's grid draws again (a save changed its pictures).
    virtual void redrawCurrentView();

    // The current source panel: which one it is, whether it shows search
    // results, and its actions on a grid (the detail window, check all,
    // uncheck all, reading the card or folder again).
    enum class PanelKind { Other, MemoryCard, Disk };
    virtual PanelKind currentPanelKind();
    virtual bool isSearchResultViewController();
    virtual void mAct_Zoom(mfpPicView* grid);
    virtual void mAct_AllSelect(mfpPicView* grid);
    virtual void mAct_AllUnselect(mfpPicView* grid);
    virtual void mAct_FlushCache(mfpPicView* grid);
    // A copy was written to `path`: the selected-image list drops that entry.
    virtual void updateSelectedImagesAfterCopyFile(const QString& path);
    // The navigation tree of `panel` highlights the row of a picture
    // (year, month, day, history kind or category, as keys of `info`).
    virtual void selectThumbnailItem(PanelKind panel, const QVariantMap& info);

    // The current scan panel's trimming and colour-correction buttons, and
    // whether the film panel is scanning.
    virtual void setTrimmingButtonPushed(bool pushed);
    virtual void setColorCorrectButtonPushed(bool pushed);
    virtual bool mGetNowScanning();
};
