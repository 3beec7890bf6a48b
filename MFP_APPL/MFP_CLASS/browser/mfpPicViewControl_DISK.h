#pragma once

// The browser's panel of pictures already on the computer (media mode 4). It
// shows one of four sub-views, each in its own grid: My Box (the save folder
// and its sub-folders), a chosen folder, the recent history and the search
// results. The picture pane's sub-type picks the sub-view; the navigation
// trees ask for jumps. Folders are read on a worker (DiskListing) and the
// grid gets the listing on the main thread; until then the reading view
// shows. The importer of each sub-view lives in its slot of gMFPGlobal.
//
// Main thread only; the listing worker touches nothing of the panel.

#include "DiskListing.h"
#include "DiskPanelRules.h"
#include "PushScanReceiver.h"
#include "Timer.h"
#include "mfpPicViewControl.h"

#include <QPointer>
#include <QString>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CIntakery;
class QLabel;
class MFPSearchTextField;
class QLineEdit;
class QSlider;
class QWidget;
class mfpPicScrollView;
class mfpPicView;
class mfpPopUpButton;
class mfpStaticTextButton;
struct DirInfo;

class mfpPicViewControl_DISK : public mfpPicViewControl, public PushScanReceiver::Target {
public:
    static constexpr std::int32_t kSubViews = 4;

    // Builds the panel's widgets in `view` (not owned).
    explicit mfpPicViewControl_DISK(QWidget* view);
    ~mfpPicViewControl_DISK() override;

    // The life cycle the picture-view manager drives.
    bool mModeStart() override;
    void mShowInit() override;
    void mPrepareContents();
    // Lists the shown sub-view; folders arrive later from the worker.
    void mExecute();
    void mInitialySetUp();
    bool mModeEnd() override { return true; }
    bool mQuitEnd() override { return true; }
    void mHideEnd() override;
    void mIdle() override;
    void mMaintainButtons();

    // Refresh.
    void mAct_FlushCache(bool fromButton) override;
    void mFlushCache(std::int32_t subView);

    // Folder data of the slots.
    void mChangePicDirData(const QString& path);
    void mChangeSplDirData(const QString& path);
    void mChangeRecentFilesData();
    void mChangeSearchedFiles();

    // The select-folder button and the folder tree.
    void mActSelectFolder();
    void mAct_ChangeDirectory(const QString& path);

    // A push scan's hand-over (the receiver's target while the panel exists).
    std::int32_t handOverSubView() const override;
    void setHandOverSubView(std::int32_t subView) override;
    void showHandedOverFolder(const QString& folder) override;

    // Search hits and easy search.
    // A hit of the running search. Hits go into the grid together, a tenth
    // of a second after the first of them: one sort and layout for all that
    // came meanwhile, not one per hit (a search may bring thousands).
    void addFileToSearchedView(const QString& path);
    static constexpr qint64 kSearchHitBatchMs = 100;
    // At most this many hits go into the grid in one turn of the event loop.
    static constexpr qsizetype kSearchHitsPerStep = 500;
    void resetSearchResult() override;
    bool isSearchResultViewController() const { return mViewSplDir == DiskPanelRules::kSearch; }
    void setEasySearchEnabled(bool enabled);
    bool easySearchEnabled() const { return mEasySearchEnabled; }
    // Posts the field's words for the search panel; an empty field does nothing.
    void mAct_EasySearch();

    // Order and jumps.
    void mAct_Sort(std::int32_t sortKind);
    void mSetupDateJumpPop(std::int32_t sortKind);
    void mSetupHistoryJumpPop(std::int32_t sortKind);
    void mAct_JumpToDate(std::int32_t year, std::int32_t month, std::int32_t day);
    void mAct_JumpToHistory(const QString& type, const QString& source, const QString& date);
    void mAct_JumpToIDXCategory(std::int32_t code);

    // The navigation trees: the sub-view follows the picture pane, and a
    // fresh preparation reloads its folder data; after the listing the
    // sub-view's tree is filled (and rebuilt first with mInitFolderTree).
    void mPrepareBrowserTabView();
    void mExecuteBrowserTabView();
    void selectCategoryTree() override;

    // The detail window on the selected-image list's picture, else on the
    // grid's top selected one (with `fromButton`) or last clicked one.
    void mAct_Zoom(bool fromButton);
    // The image fix on the shown grid.
    void mAct_ColorCorrect();
    // Shows the sub-view's folder in the file manager; search results have none.
    void mAct_OpenSprFolder();

    // Slider and buttons.
    void mAct_SizeSlider();
    void mAct_ZoomIn();
    void mAct_ZoomOut();
    void mSetSliderStuffEnabled(bool enabled);
    void mSetAllSelectUnselectButtonsEnabled(bool enabled);
    void mAct_AllSelect();
    void mAct_AllUnselect();

    // Lists for the search panel and the manager.
    QStringList diskViewFiles(bool myBox);
    QStringList recentViewFiles() override;
    QStringList currentViewFiles() override;

    void mSetSelectFirstItemFlag(bool flag) { mSelectFirstItem = flag; }
    bool setInitFolderTree(bool flag);
    void setNeedFlushingCache() { mNeedFlushingCache = true; }

    // State for the browser and tests.
    std::int32_t subView() const { return mViewSplDir; }
    std::int32_t sortKind(std::int32_t subView) const;
    mfpPicView* grid(std::int32_t subView) const;
    QWidget* view() const { return mView; }
    // The reading view's message; empty while the grid shows.
    QString readingMessage() const;
    bool readingViewShown() const;
    // A folder's listing is busy until its last part is in the grid.
    bool listingBusy() const { return mListing.busy() || mListedParts.has_value(); }
    // A large folder's records go into the grid this many a turn of the
    // event loop, so that painting and input run in between.
    static constexpr std::size_t kListedRecordsPerTurn = 1000;
    // Blocks until the folder walk ends; its result then waits in the event queue.
    void waitForListing() { mListing.waitForWorkers(); }
    void waitForHitTelling() { mHitTelling.waitForWorkers(); }
    const QStringList& dateJumpTexts() const { return mDateJumpArray; }
    const QVariantList& historyJumpEntries() const { return mHistoryJumpArray; }

    struct Controls {
        mfpPopUpButton* sortPopUp = nullptr;
        mfpStaticTextButton* allSelect = nullptr;
        mfpStaticTextButton* allUnselect = nullptr;
        mfpStaticTextButton* colorCorrect = nullptr;
        mfpStaticTextButton* refresh = nullptr;
        mfpStaticTextButton* zoom = nullptr;
        mfpStaticTextButton* zoomIn = nullptr;
        mfpStaticTextButton* zoomOut = nullptr;
        mfpStaticTextButton* selectFolder = nullptr;
        QSlider* slider = nullptr;
        MFPSearchTextField* easySearchField = nullptr;
        mfpStaticTextButton* easySearch = nullptr;
    };
    const Controls& controls() const { return mControls; }
    mfpStaticTextButton* mGetColorCorrectButton() const override { return mControls.colorCorrect; }

    // Where the panel's outside questions go; the defaults ask the browser.
    struct Sources {
        // The picture pane's sub-type.
        std::function<std::int32_t()> subType;
        // The sorted history list (date order -1 oldest, 1 newest first).
        std::function<QVariantList(std::int64_t dateOrder)> history;
    };
    void setSources(Sources sources);

    // Whether the user may list `path`: read and search rights as the
    // system grants them (owner, groups, ACLs, root).
    static bool mayReadFolder(const QString& path);

private:
    struct Slot {
        DirInfo* folder = nullptr;
        CIntakery** importer = nullptr;
        qint64* entry = nullptr;
    };
    Slot slot(std::int32_t subView) const;
    void dropSlot(std::int32_t subView);
    // Makes `importer` the slot's own; returns it.
    CIntakery* adopt(std::int32_t subView, std::unique_ptr<CIntakery> importer, qint64 entry);
    void showSubView(std::int32_t subView);
    void finishListing(std::int32_t subView);
    void warnIfUnreadable(std::int32_t subView);
    void fillSortPopUp();
    void setControlsEnabled(bool enabled);
    void showReadingView(const QString& key);
    void showGrid();
    void passCounts();
    // The status bar shows the path of the one selected record.
    void showFocusedPath();
    QStringList pathsOf(CIntakery* importer, qint64 entry) const;
    QVariantList historyList(std::int64_t dateOrder);
    std::int32_t prepareSubType() const;

    QPointer<QWidget> mView;
    // The view may go before the panel: the grids are watched.
    std::array<QPointer<mfpPicView>, kSubViews> mGrids {};
    std::array<mfpPicScrollView*, kSubViews> mScrollViews {};
    QLabel* mReadingView = nullptr;
    Controls mControls;

    std::int32_t mViewSplDir = 0;
    std::int32_t mLastViewType = 0;
    std::array<std::int32_t, kSubViews> mSortKinds {};
    std::int32_t mSeparateModeMyBox = 0;
    std::int32_t mSeparateModeHistory = 0;
    std::int32_t mCurrentFocusedItem = -1;
    bool mNeedFlushingCache = false;
    bool mInitFolderTree = true;
    bool mSelectFirstItem = false;
    bool mEasySearchEnabled = true;
    QStringList mDateArray;
    QStringList mDateJumpArray;
    QVariantList mHistoryArray;
    QVariantList mHistoryJumpArray;
    Sources mSources;
    // The importers this panel made; a slot may also hold one the core made,
    // which only the core ends.
    std::array<std::unique_ptr<CIntakery>, kSubViews> mImporters;
    DiskListing mListing;
    // A folder is listed a screenful first: enough files to fill the grid
    // at the smallest thumbnails on a large screen.
    static constexpr std::int32_t kFirstScreenFiles = 300;
    // The grid shows a partial listing of the folder being read.
    bool mShowingPartial = false;
    // The records of a complete listing still to go into the grid, in the
    // grid's order, from `next` on.
    struct ListedParts {
        std::int32_t sub = 0;
        std::int32_t kind = 0;
        bool initTree = false;
        std::shared_ptr<std::vector<PicData>> records;
        std::size_t next = 0;
        std::uint64_t round = 0;
    };
    std::optional<ListedParts> mListedParts;
    std::uint64_t mListedRound = 0;
    // Puts the next part (or every part left) into the grid; the last one
    // finishes the listing.
    enum class Parts { Next, All };
    void installListedParts(Parts parts);
    void takeFolderListing(DiskListing::Result result, std::int32_t sub, std::int32_t grouping, std::int32_t kind,
        bool initTree);
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    QStringList mPendingHits;
    TimerHandle mHitBatch;
    // Tells a batch of hits (kind and date) off the main thread, a part of
    // at most kSearchHitsPerStep at a time, each put into the grid before
    // the next is told; the hits arriving meanwhile make the next batch.
    DiskListing mHitTelling;
    // The parts of the batch not yet told.
    QStringList mBatchHits;
    void armHitBatch();
    void tellPendingHits();
    void tellNextPart();
    void addToldHits(const QStringList& hits, const std::vector<std::optional<DateTimeRec>>& told);
    void dropPendingHits();
};
