#pragma once

// What the areas below the browser ask of the browser window: the picture
// views, the source panels, the picture-view manager and the scan engine. It answers for the window itself (its picture pane, view
// mode, clicks, title guide, task and scan-settings areas, card tree), the
// picture-view manager and the current source panel.
// The browser implements it and the application delegate registers the one
// object at start. Until then every request does nothing and every question
// is answered "no" (no window, no pane, an empty list), so the lower areas
// also work on their own (tests install a recording one). The browser's view
// modes and its selected-image list are not asked here: they are models
// (ViewModeModel, SelectedImageList) that the application delegate hands out.
// Main thread only.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

class QWidget;
class mfpPicView;
struct PicData;

class PicViewNeighbours {
public:
    virtual ~PicViewNeighbours();

    // The registered object, or an inert one.
    static PicViewNeighbours& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(PicViewNeighbours* neighbours);

    // ---- The browser window ---------------------------------------------

    // The window; nullptr while there is none.
    virtual QWidget* browserWindow();
    // The frame of the central picture pane; empty without the pane.
    virtual QRectF thumbnailAreaFrame();
    // The central picture pane itself; nullptr without the window.
    virtual QWidget* thumbnailAreaView();
    virtual void setViewMode(std::int32_t viewMode, bool forcibly);
    virtual void showWindow();
    virtual void setAcceptsLeftMouseEvent(bool accepts);
    // The in-place rename mode.
    virtual bool isNameChangeMode();
    virtual void setNameChangeMode(bool on);
    // The history tree: a renamed file keeps its entry.
    virtual void renameHistoryName(const QString& oldPath, const QString& newPath);

    // ---- The selected-image list ----------------------------------------
    // The list itself is the browser's SelectedImageList model; this also
    // touches the window.

    // The entry of a renamed or moved file follows it, and the status bar
    // shows the new path.
    virtual void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record);

    // ---- The picture-view manager ---------------------------------------

    // The detail window on a record of `grid` (true when it opened).
    virtual bool mAct_Detail(mfpPicView* grid, qint64 item, bool trimmingMode);

    // ---- The current source panel ---------------------------------------

    // Which one it is, whether it shows search results, and the detail
    // window on a grid's top selected picture. A grid's requests that need
    // no answer (its counts, check all, uncheck all, reading the pictures
    // again, the tool buttons) are its signals, wired by the application.
    enum class PanelKind { Other, MemoryCard, Disk };
    virtual PanelKind currentPanelKind();
    virtual bool isSearchResultViewController();
    // The files the computer panel's recent-files view lists (the search
    // panel searches them for its place "recent").
    virtual QStringList recentViewFiles();
    virtual void mAct_Zoom(mfpPicView* grid);
    // The navigation tree of `panel` highlights the row of a picture
    // (year, month, day, history kind or category, as keys of `info`).
    virtual void selectThumbnailItem(PanelKind panel, const QVariantMap& info);
    // Whether the film panel is scanning.
    virtual bool mGetNowScanning();

    // ---- The window's areas beside the grid -----------------------------

    // The scan-settings area: the scan panel of the current source registers
    // its actions there and fills its sheet-type pop-up and its size and
    // resolution texts.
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
