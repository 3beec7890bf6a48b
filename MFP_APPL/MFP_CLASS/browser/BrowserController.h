#pragma once

// The browser window's controller: it keeps the view mode (which source
// panel the picture pane shows, which side and tabs are selected, which
// selected-image list is current) and owns the window's selected-image
// lists, remembers the last mode of each side and the window's frame in the
// preferences, and blocks clicks during long work.
// The window is made on first use; the picture-view manager places the
// source panels in its picture pane. A test installs its own object with
// setSharedForTest. Main thread only.

#include "SelectedImageList.h"
#include "Timer.h"
#include "ViewModeModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;

class BrowserWindow;
class FramedTabView;
class ImageListStrip;
class MFPBrowserSplitView;
class MFPFileBrowserTabButton;
class MFPSBTabButtonItem;
class TabView;
class MFPScanBrowserTabButton;
class QAbstractButton;
class QImage;
class QButtonGroup;
class QSplitter;
class QStackedWidget;
class QWidget;
class ScanTaskBtnArea;
class StatusArea;
class TaskButtonArea;
class ThumbnailArea;
class TitleArea;
struct PicData;

namespace BrowserViewModes {
struct Mode;
}

class BrowserController : public QObject {
    Q_OBJECT

public:
    static BrowserController& sharedBrowserController();
    static void setSharedForTest(std::unique_ptr<BrowserController> controller);
    // Runs on each controller as it is made: the application connects its
    // signals there (tests install nothing).
    static void setWiring(std::function<void(BrowserController&)> wiring);

    BrowserController();
    virtual ~BrowserController();

    // The browser window; nullptr until it is made.
    virtual QWidget* window();
    // The frame of the picture pane; empty without the window.
    virtual QRectF thumbnailAreaFrame();
    // Refused with an alert while the progress sheet is up.
    virtual bool setViewMode(std::int32_t viewMode);
    // False when the core or the panel refused and the switch was undone.
    virtual bool setViewMode(std::int32_t viewMode, bool forcibly);
    virtual void showWindow();
    // An application command whose key works in the browser window too
    // (Quit): added to the window now or when it is made.
    void addWindowAction(QAction* action);
    // Blocks (false) or allows clicks in the browser window and the current
    // main-menu window.
    virtual void setAcceptsLeftMouseEvent(bool accepts);

    // The window's selected-image lists; the strip, the count and the Clear
    // buttons follow its changes, whoever makes them.
    SelectedImageList& selectedImages() { return mSelectedImages; }
    // The entry of a renamed or moved file follows it; the status bar shows
    // the new path.
    virtual void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record);
    // Clear All of the selected-image list.
    void clearAllSelectedImages();
    // Clear: the highlighted item leaves the list and is unchecked in the grid.
    void clearSelectedImage();
    // Clear for the page editor: the item under the request's "path" leaves
    // the list and is unchecked in the grid; its former index (-1 when it
    // was not listed) is written back under "prepareInsertion", where the
    // editor puts the replacement.
    void clearSelectedImage(QVariantMap& request);
    // A copy made of `sources` (an image fix's corrected picture, the page
    // editor's PDF) was written to `copy`: the sources leave the list and
    // are unchecked in the grid, and the copy takes the place of the first
    // listed of them, ticked in the grid. Listed at the end when none of
    // them was listed.
    void takeCopyIntoLists(const QStringList& sources, const QString& copy);
    // Whether the computer panel's easy-search field may be used: not while
    // a tab view of the window shows the search pane.
    void setEasySearchEnabled(bool enabled);
    // A hit of the running search: the computer panel's search results
    // show it.
    void addSearchedFile(const QString& path);
    // A click on item `index` of the list: it is highlighted, the grid's
    // pictures lose their selection, and on the card and computer sides
    // the status bar shows the item's path.
    void selectListItem(qint64 index);
    // One tick of the list's lazy thumbnails: the first item without
    // thumbnail that the grid does not hold gets one from its file; an item
    // whose file gives none leaves the list. False when nothing was done.
    bool updateListThumbnailIdle();

    std::int32_t viewMode() const { return mViewMode; }
    // The view modes as the areas below read them: -1 while there is no window.
    ViewModeModel& viewModes() { return mViewModes; }
    std::int32_t scanViewMode() const { return mScanViewMode; }
    std::int32_t diskViewMode() const { return mDiskViewMode; }
    // A new search started: the old results go, the search-result rows are
    // offered and the file side shows the search results, whatever place
    // the search covers.
    void setSearchedViewMode();
    bool isBrowserMode() const { return mBrowserMode; }
    // Records a mode another part already showed.
    void saveViewMode(std::int32_t viewMode);
    // Re-applies the recorded mode after a refused switch.
    bool undoViewMode();
    // The device changed: re-validates the shown mode.
    void updateBrowser();
    // 0 shows the scan settings view, 2 the memory-card view.
    void setBrowserMode(std::int32_t mode);
    void setEnableTaskArea(bool enable, bool automation);
    void setTaskButtons();
    // A sub-task of the task area was clicked.
    void taskAction(const QString& actionKey);
    // The status bar's count, Clear All while the list has items, Clear
    // while an item is highlighted; run on every change of the list.
    void updateSelectNum();
    void showImageListArea(std::int32_t viewMode);
    void hideImageListArea(std::int32_t viewMode);

    // The scan-source buttons' tags: 11 platen, 12 film, 13 memory card,
    // 15 feeder, 16 auto scan.
    void scanTabButtonAction(int tag);
    // The mode tab: 0 the scan side, 1 the file side.
    void modeTabSelected(int tab);
    // The file tabs: 0 My Box, 1 folder, 2 history, 3 search.
    void fileTabSelected(int tab);
    void returnToMainAction();
    // The scan pane's layout for a view mode (2 film leaves the panel's
    // film room); the scan settings panel calls it when it changes layout.
    void updateScanTabView(std::int32_t viewMode);

    // The narrowest the window may be.
    float windowMinWidth() const;
    // The divider's bounds for a split view of `width`.
    static constexpr float kLeftPaneMin = 256;
    static constexpr float kRightPaneMin = 614;
    static constexpr float kRightSideOfWindowMin = 622;
    void saveSubWinPosition();
    void windowWillClose();
    QSizeF subWinSize() const { return mSubWinSize; }
    void setSubWinSize(QSizeF size) { mSubWinSize = size; }

    // Parts of the window, for the panels and tests; nullptr before it is made.
    BrowserWindow* browserWindow() const;
    // A name edited in place in the window (grid or tree); nothing without a window.
    void setNameChangeMode(bool on);
    bool isNameChangeMode() const;
    ThumbnailArea* thumbnailArea() const;
    TitleArea* titleArea() const;
    StatusArea* statusArea() const;
    QSplitter* splitView() const;
    // The source button showing the source `tag`; nullptr when none does.
    MFPSBTabButtonItem* scanSourceButton(int tag) const;
    MFPScanBrowserTabButton* scanSourceStrip() const;
    ScanTaskBtnArea* scanTaskArea() const;
    QAbstractButton* fileTabButton(int tab) const;
    MFPFileBrowserTabButton* fileStrip() const;
    QAbstractButton* modeTabButton(int tab) const;
    QWidget* imageListStrip() const;
    ImageListStrip* imageListView() const;
    TaskButtonArea* taskArea() const;

    // Makes the window when it does not exist yet (needs a QApplication).
    void loadWindow();

signals:
    // What the window asks of the main-menu window and the application
    // above it: the main-menu window to front (the return button, leaving
    // the scan side), clicks into it blocked while long work runs, the
    // menu bar's items following the scan buttons, a scan through the
    // driver's own window, the manual and the preferences dialog (the
    // title bar's buttons).
    void mainMenuToFrontRequested();
    void mainMenuAcceptsClicksRequested(bool accepts);
    void mainMenuItemsEnableRequested(bool enabled);
    void driverScanRequested();
    void guidanceRequested();
    void preferencesRequested();

private:
    void setImageListAreaShown(std::int32_t viewMode, bool shown);
    // Copies the modes into the model; -1 for both while there is no window.
    void publishViewModes();
    // Makes the document scan panel and gives it to the picture-view manager.
    void installDocumentScanPanel();
    // What a tab view of the window announces: the search panel prepared,
    // the easy-search field on or off.
    void connectTabView(FramedTabView* tabs);
    void installMemCardPanel();
    // The two halves of a switch to view mode `m`, whose row is `row`.
    bool showModePanes(std::int32_t m, const BrowserViewModes::Mode& row);
    void setModeTasks(std::int32_t m);
    QWidget* buildScanSide();
    QWidget* buildFileSide();
    // Makes mImageListStrip in `rightView`, hidden until a mode shows it.
    void buildImageListStrip(QWidget* rightView);
    void selectModeTab(int tab);
    void selectFileTab(int tab);
    void checkScanTabSelect();
    bool currentListHasItems() const;
    // A picture ticked in the scan grid keeps the grid's order in the list;
    // the first collected on the file side opens the task area.
    void followAddedPicture(const QString& path);

    QPointer<BrowserWindow> mWindow;
    QList<QPointer<QAction>> mWindowActions;
    QPointer<MFPBrowserSplitView> mSplitter;
    QPointer<QWidget> mLeftView;
    QPointer<QStackedWidget> mSideStack;
    QPointer<FramedTabView> mMainTabView1;
    QButtonGroup* mModeTab = nullptr;
    QPointer<MFPScanBrowserTabButton> mScanTab;
    QPointer<MFPFileBrowserTabButton> mFileStrip;
    QPointer<TabView> mFileTabs;
    QPointer<ThumbnailArea> mThumbnailArea;
    QPointer<TitleArea> mTitleArea;
    QPointer<StatusArea> mStatusArea;
    QPointer<QWidget> mImageListStrip;
    QPointer<ImageListStrip> mImageListView;
    QPointer<QAbstractButton> mClearAllButton;
    QPointer<QAbstractButton> mClearButton;
    QPointer<TaskButtonArea> mTaskArea;
    QPointer<ScanTaskBtnArea> mScanTaskArea;

    std::int32_t mViewMode = 3;
    std::int32_t mScanViewMode = 3;
    std::int32_t mDiskViewMode = 0;
    ViewModeModel mViewModes;
    SelectedImageList mSelectedImages;
    TimerHandle mListThumbnailTimer;
    bool mBrowserMode = false;
    bool mIsFirstSelect = true;
    bool mNeedPCInfo = false;
    bool mTaskAreaEnabled = true;
    QSizeF mSubWinSize;
};
