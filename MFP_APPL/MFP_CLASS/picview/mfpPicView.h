#pragma once

// The thumbnail grid of every source panel (document scan, film scan,
// memory card, pictures on the computer), each inside its own
// mfpPicScrollView. It fills its picture list from the storage cache of a
// card or folder, from found files or from scanned pages, lays the list out
// in rows of equal items (with separator bars by date, history or category),
// draws them, loads thumbnails one at a time and handles the mouse and keys.
//
// The category view derives from it and overrides the virtual methods
// below. Geometry is in grid coordinates: y grows upwards from the bottom of
// the grid, row 0 at the top. Main thread only.

#include "DateTimeRec.h"
#include "MFPNameChangeField.h"
#include "MacTypes.h"
#include "Pasteboard.h"
#include "PicData.h"
#include "PicView.h"
#include "ViewModeModel.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QImage>
#include <QSizeF>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CIntakery;
struct PictureFacts;
class QAbstractScrollArea;
class QAction;
class QContextMenuEvent;
class QDrag;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QKeyEvent;
class QPainter;
class QLineEdit;
class ThumbnailReader;
class TimerHandle;

// Three-way comparison of two records for the grid's sort: negative when
// the first goes first.
using PicDataCompare = std::int16_t (*)(const PicData* a, const PicData* b);
std::int16_t mExe_QSort_CompareDateAscending(const PicData* a, const PicData* b);
std::int16_t mExe_QSort_CompareDateDescending(const PicData* a, const PicData* b);
std::int16_t mExe_QSort_CompareNameAscending(const PicData* a, const PicData* b);
std::int16_t mExe_QSort_CompareNameDescending(const PicData* a, const PicData* b);
// Heap sort of record addresses; equal records may change places.
void mExe_QSort(PicData** records, qint64 count, PicDataCompare compare);
// Compares two "y/M/d" date texts; newest first when `sortKind` is not 0.
int DateCompare(const QString& a, const QString& b, std::int32_t sortKind);

class mfpPicView : public PicView {
    Q_OBJECT

public:
    // Grid modes, as the media modes of the panels.
    enum Mode : std::int32_t { kModeNone = 0, kModeBook = 1, kModeFilm = 2, kModeMemCard = 3, kModeDisk = 4 };
    // Sort kinds; the category view adds kSortByCategory.
    enum SortKind : std::int32_t {
        kSortDateAscending = 0,
        kSortDateDescending = 1,
        kSortNameAscending = 2,
        kSortNameDescending = 3,
        kSortByCategory = 4,
    };
    // Separate modes of the rows.
    static constexpr std::int32_t kSeparateCategory = 7;
    // Kinds of mGetClickInfo.
    enum ClickKind : std::int32_t { kClickNone = 0, kClickItem = 1, kClickCheckBox = 2, kClickName = 3 };

    explicit mfpPicView(QWidget* parent = nullptr);
    ~mfpPicView() override;

    // --- content -----------------------------------------------------------
    void mInitPicData(std::int32_t mode, CIntakery* cacheObj, qint64 entry);
    void mInitPicData_BOOK();
    void mInitPicData_FILM();
    void mInitPicData_FromCCacheDB(CIntakery* cacheObj, qint64 entry);
    void mAnalyzePics_FromStrage();
    void reLoadRoster();
    void updatePicViewInfo();
    void mClearContent();
    // Adds found files (the computer panel); true when any was added. With
    // `told` (CIntakery::TellPictures of `paths`) no file is read here.
    bool mAddFiles(const QStringList& paths, std::int32_t sortKind,
        const std::vector<std::optional<DateTimeRec>>* told = nullptr);
    void mSetLastSearchedFiles(std::int32_t sortKind);
    void mResetSearchResult()
    {
        _lastSearchedFiles.clear();
        _lastSearchedSet.clear();
    }
    void mSetHasSearchResultLabel(bool flag) { _hasSearchResultLabel = flag; }
    void redraw();
    CIntakery* mGetStorageCache() override { return mStorageCache; }
    std::int32_t mode() const { return mMode; }
    QStringList lastSearchedFiles() const { return _lastSearchedFiles; }

    // --- layout --------------------------------------------------------------
    void mExe_SetViewPartBaseSize();
    QImage mExe_GetCurrentStdFrame() const;
    QImage mExe_GetCurrentSelectBack() const;
    QImage mExe_GetCurrentSelectFrame() const;
    virtual float mGetWidthInPictArea();
    virtual float mGetOffsetXInPicArea(const ViewKeepRow* row);
    // Writes the item, picture and check-box rectangles of record `index`
    // (each out address may be null); the picture is fitted unless `picIsOrgSize`.
    void mGetItemRectInfo(qint64 index, const QSizeF* srcSize, bool picIsOrgSize, QRectF* resultRect,
        QRectF* resultPicRect, QRectF* checkBoxRect);
    void mGetPicDestRect(const QSizeF& srcSize, bool picIsOrgSize, const QRectF& destArea, QRectF* resultRect,
        QRectF* checkBoxRect) const;
    // The name label of `record` in item `itemRect`; measures the name first when needed.
    QRectF mGetNameRect(PicData& record, const QRectF& itemRect);
    // The record at `location` (widget coordinates): its index or -1, the
    // kind of part hit and the item rectangle.
    qint64 mGetClickInfo(const QPointF& location, std::int32_t* clickKindCode, QRectF* clickItemRect);
    qint64 mGetClickInfo(const QMouseEvent* event, std::int32_t* clickKindCode, QRectF* clickItemRect);
    QList<qint64> mGetObjectsInRect(const QRectF& rect);
    QRectF mSetPicViewFrame(float contentHeight, bool needsToChangeWidth);
    // Relayout after a thumbnail-size or view-size change; `sender` carries
    // the new thumbnail size when there is one.
    void mSizeSliderAct(std::optional<std::int32_t> sender, bool updateDatePop);
    virtual void mSizeSliderAct(std::optional<std::int32_t> sender, bool updateDatePop, bool forJumpAction);
    void mSizeSliderAct(std::optional<std::int32_t> sender, bool updateDatePop, bool forJumpAction,
        bool forIDXCategoryAction);
    void mUpdateIDXCategoryView();
    // The view's size changed: relayout when the visible area did.
    void mResizeImageNotified();
    void mGet1LineSrcRect(QRectF* rect) const;
    StatusCode mSaveLineImage(const QImage& image, ViewKeepRow* info);
    void mCheckLineImageComplete(ViewKeepRow* info);

    // --- rows and separators -------------------------------------------------
    virtual float mMakeViewKeepHEntry(Handle<PicData>* picDataH, const QVariant& container);
    bool mIsSeparator(quint64 date, quint64 testDT, std::int32_t category, std::int32_t testCategory) const;
    virtual void mChangeSeparateMode(std::int32_t mode);
    void mSetEnabledLabel(bool flag) { mHasLabel = flag; }
    std::unique_ptr<Handle<DateTimeRec>> mGetDateList(qint64* count);
    QVariantList mGetHistoryList(qint64* count);
    void mMakeDateArrayForTreeView(Handle<PicData>* picDataH);
    QStringList mGetDateArrayForTreeView() const { return mDateArrayForTreeView; }
    void mDateJump(qint64 separatorOrdinal);
    void mJumpToItem(qint64 index);
    void mJumpToSelectedItem();
    std::int32_t mGetLastDateSortKind() const { return mLastDateSortKind; }
    void mSetJumpToTopFlagForcibly(bool flag) { _jumpToTopFlagForcibly = flag; }
    // Plain rows of `mNumOfListHori` columns for the whole list; the content height.
    float mMakePlainRows();
    // After a sort: frames the new rows' `contentHeight` and shows their top.
    void mShowSortedRows(float contentHeight, bool draw);

    // --- sorting ---------------------------------------------------------------
    virtual void mSort(std::int32_t sortKind, bool draw);
    // Any thread: `count` fresh records of `cache`, their names and dates
    // read and ordered by `sortKind` exactly as mSort orders them; empty for
    // a kind that is no date or name order.
    static std::vector<PicData> mOrderedCacheRecords(const CIntakery& cache, qint64 count, std::int32_t sortKind);
    // mSort with the records ordered beforehand by mOrderedCacheRecords over
    // the grid's cache; records that do not fit the grid are ordered anew.
    void mSortOrdered(std::int32_t sortKind, std::vector<PicData> ordered, bool draw);
    // The next part of a listing whose records came ordered by
    // mOrderedCacheRecords: appended behind those shown (the parts follow
    // each other in the grid's order) and laid out again, without sorting.
    // False when the grid cannot take them.
    bool mAppendOrdered(std::int32_t sortKind, std::vector<PicData> ordered, bool draw);

    // --- drawing ---------------------------------------------------------------
    // Draws the part `dirtyRect` (grid coordinates) of the grid.
    void drawRect(QPainter& painter, const QRectF& dirtyRect);
    virtual void mDraw_DISK(QPainter& painter, const QRectF& dirtyRect);
    virtual void mDrawBars(QPainter& painter, const QRectF& rect);
    void mDrawImages(QPainter& painter, bool* setThread, const QRectF& dirtyRect);
    QImage cellPicture(PicData& record, ViewKeepRow& row, int column, bool cardOrDisk, bool* setThread,
        bool* renderWanted, bool* icon);
    void mDrawFramesAndSetTooltip(QPainter& painter, const QRectF& dirtyRect);
    void mDrawSeparateLineFromPoint(QPainter& painter, const QPointF& from, const QPointF& to);
    void mSetPDFIconIfNeed(QPainter& painter, const PicData& record, const QRectF& destRect);
    // Fills a record's path, URL and name from the storage cache when missing.
    void mResolvePathAndName(PicData& record);
    // The text of a separator bar.
    QString barText(const ViewKeepRow& row) const;
    // The label under a picture, before fitting.
    QString labelText(const PicData& record) const;
    // Opens the in-place rename field over the label of record `index`
    // (grid coordinates), unless one is open.
    virtual void mStartNameChange(qint64 index, const QRectF& labelRect);

    // --- thumbnail loading -----------------------------------------------------
    // The idle tick: queues at most one thumbnail request, visible pictures first.
    void mIdle();
    // The idle tick's pick made now, between ticks (a list just laid out):
    // its picture is applied as soon as it is read, and the request timer is
    // left to start at a tick, so that its ticks keep following the idle
    // ticks and each finds its picture queued.
    void mPickAtOnce();
    // Starts the reads of the records the next idle ticks will queue.
    void readAhead(const std::vector<qint64>& indexes);
    static constexpr std::size_t kThumbnailsReadAhead = 4;
    void mSetCacheDrawThread(qint64 index);
    void mSetThread(qint64 index);
    // The request timer's tick: applies the oldest request when its thumbnail
    // is read; in the document and film grids, renders the pages drawing wanted.
    void drawTimer();
    // Starts the request timer unless it runs.
    void startThumbnailTimer();
    // When a read finishes: applies the oldest request at once if that read
    // was it, instead of at the next request tick (a request read ahead
    // waits for the tick as before); requests of an older list are dropped
    // first.
    void applyReadRequest();
    // Decodes the scanned pages drawing found without a picture (kWanted).
    void renderWantedPictures();
    bool isCardOrDiskMode() const { return mMode == kModeMemCard || mMode == kModeDisk; }
    // True when the request is finished (applied, failed or dropped); false
    // when it must wait for a later tick.
    bool mCacheDrawThread(qint64 index, quint32 listAge);
    void mSetCacheReadImage(ViewKeepRow* row, qint64 index, bool updateView, const QImage& image, bool picIsOrgSize);
    void mSetAbortCacheReadThread(qint64 index);
    void mChangeVisibleThreadTask(qint64 index);
    void mOrganizeThread();
    void mSetFlagIfReadPDF(qint64 index);
    void mSetNetworkFlag(bool flag) { mIsNetwork = flag; }
    // Requests waiting for the timer, oldest first.
    QList<qint64> pendingThumbnailRequests() const { return mPicList; }
    // Blocks until the background reads and row file writes started so far
    // have finished.
    void waitForThumbnailReads();

    // --- scanned pages -----------------------------------------------------------
    void mSetDateArray(const QList<QDateTime>& dates) { _scannedDateArray = dates; }
    void mAddScanningImage(const QImage& image, std::int32_t imageID);
    void mAddScanningImage(const QImage& image, std::int32_t imageID, bool corrected);
    void mResolveScanningImage(const QUrl& url, std::int32_t imageID);
    void mSortScanningImage(const QImage& image, std::int32_t imageID, std::int32_t sortOffset);
    void mDeleteScanningImages(std::int32_t keepCount);
    void mRefreshScanningImages();

    // --- selection, mouse and keys ---------------------------------------------
    virtual void mouseDown(QMouseEvent* event);
    void mouseDragged(QMouseEvent* event);
    void mouseUp(QMouseEvent* event);
    void mClearAllSelection();
    bool performKeyEquivalent(QKeyEvent* event);
    void keyDown(QKeyEvent* event);
    // Drags the selected pictures, pressed record `index` giving the picture.
    virtual void dragItems(std::int32_t index, QMouseEvent* event, const QSizeF& imageSize);
    qint64 mGetLastClickedPicDataNum() const { return mClickedDataIndex; }
    QRectF trackingRect() const { return _trackingRect; }
    // The event that opened the context menu; a press with it is a menu press.
    void setMenuEvent(const QMouseEvent* event) { _menuActRightMouseClickEvent = event; }

    // --- thumbnail loading state ---------------------------------------------
    quint32 mGetListAge() const { return mListAge; }
    qint64 mNumOfReadingThread() const;
    void mRequireMoreQuality();
    QRectF mGetVisibleBounds() const { return mVisibleBounds; }
    QRectF mGetItemDestRect(qint64 index) const;

    // --- context menu and clipboard (mfpPicView_menu.cpp) --------------------
    // Tags of the menu's items.
    enum MenuTag : int {
        kMenuZoom = 11,
        kMenuCheck = 21,
        kMenuUncheck = 22,
        kMenuCheckAll = 23,
        kMenuUncheckAll = 24,
        kMenuCopy = 32,
        kMenuPaste = 33,
        kMenuTrash = 41,
        kMenuRefresh = 51,
        kMenuRename = 61,
        kMenuCategory = 81,
    };
    // The grid's menu prepared for a right-click at the event: the selection
    // follows the click, the items are enabled by the targets. Null without menu.
    virtual QMenu* menuForEvent(QMouseEvent* event);
    QMenu* menu() const { return mMenu; }
    // Replaces the menu (not owned; null leaves the grid without one); its
    // items run menuButtonAction by their tags.
    void setMenu(QMenu* menu);
    void updateMenuItem(QAction* item, bool hasItems, qint64 numTargets, qint64 numSelectedItems);
    virtual void menuButtonAction(QAction* item);
    // The paths of the selected records when the menu opened.
    QStringList menuTargetPaths() const { return _menuActTargetPaths; }
    // The files on the system clipboard; empty when it holds none.
    static QStringList filesInClipboard();
    void performCopyAction(const QStringList& paths);
    // Copies the clipboard's files into the chosen picture folder.
    void performPasteAction();
    void performTrashAction(const QStringList& paths);
    void performSelectAction(const QStringList& paths);
    void performUnselectAction(const QStringList& paths);
    void performNameChangeAction(const QStringList& paths);
    // How failed copies of a batch are told: one message each (paste), or
    // one message naming them all (files dropped on the grid).
    enum class CopyFailureReport { EachFile, Summary };
    // Copies `paths` into `folder`: a file of the folder itself is
    // duplicated under a free name; a name already there is replaced only
    // when the user says so, and only once the copy is complete. True when
    // a file was copied.
    bool mCopyFilesToFolder(const QStringList& paths, const QString& folder, CopyFailureReport report);

    // --- drag and drop (mfpPicView_drag.cpp) ------------------------------------
    // What the drag running now offers; the lists and trees of the
    // application read it during the drop.
    struct DraggingInfo {
        QImage image;
        QMimeData* pasteboard = nullptr; // owned by the drag
        QStringList declareType;
        QList<Pasteboard::ImageFileItem> objInfo;
    };
    const DraggingInfo* draggingInfo() const { return _draggingInfo.get(); }
    // The drag image: the picture scaled into `size`, a count badge for two or more.
    QImage mMakeDragImage(const QImage& picture, const QSizeF& size, qint64 count) const;
    // The selected records as drag data: our picture payload and their files.
    std::unique_ptr<QMimeData> mMakeDragData(QList<Pasteboard::ImageFileItem>* items);
    // Drops the dragged pictures into the selected-image list, when `source`
    // is this grid; asked by that list at the end of a drag over it.
    bool draggedImagesToSelectedImageView(QObject* source);
    // Test seam: runs the drag instead of QDrag::exec.
    static void setDragRunnerForTest(std::function<void(QDrag&)> runner);

    // The browser's view modes, which every grid reads (not owned; the
    // application delegate hands them over). Without them both modes read -1.
    static void setViewModes(const ViewModeModel* modes);
    static std::int32_t browserViewMode();
    static std::int32_t diskViewMode();
    // Runs on each grid as it is made: the application connects its signals
    // there (tests install their own or nothing).
    static void setWiring(std::function<void(mfpPicView&)> wiring);

    // --- end of in-place renaming (mfpPicView_rename.cpp) -----------------
    MFPNameChangeField* nameChangeField() const { return _nameChangeField; }
    bool isChangedName() const { return _isChangedName; }
    virtual void controlTextDidEndEditing(MFPNameChangeTextField* field);

    // --- tool tips (mfpPicView_tooltip.cpp) ------------------------------------
    // Builds the record's tool tip, reading what it needs (never while drawing).
    virtual void mSetToolTipToData(PicData& record, qint64 index);
    // A card or folder picture's tool tip from the facts read with its thumbnail.
    void setCachedToolTip(PicData& record, const PictureFacts& facts);
    // The tool tip of a record taken into the selected-image list.
    void mGetToolTip(PicData& record);

    // --- rotate, flip and trim (mfpPicView_retouch.cpp) ----------------------------
    void mImageRotate_90Plus();
    void mImageRotate_90Minus();
    // Mirrors left-right as the page is shown.
    void mImageHoriInvert();
    // On: the detail window trims the page; off: the whole page again.
    bool mImageTrimming(bool on);
    void mSetTrimmingButtonToggle(bool flag);
    void mSetColorCorrectButtonToggle(bool flag);

    // --- history and the navigation trees (mfpPicView_history.cpp) -------------
    // The history list the disk panel filled the grid from: each record
    // learns its history kind and date, in list order.
    void mSetHistoryContainer(const QVariant& container, std::int32_t sortKind);
    void mGetHistoryInfoFromContainer(qint64 index, Handle<PicData>& records, const QVariantList& container);
    // Date strings and paths of the date entries, in pairs.
    static QStringList mGetFilePathsFromContainer(const QVariantList& dateEntries);
    virtual void mSortHistoryContainer(std::vector<PicData*>& records, qint64 count, std::int32_t sortKind);
    virtual void mSendSelectedItemInfoToTreeView(qint64 index);
    // The tree row of the selected record `index`; none when there is nothing to show.
    std::optional<QVariantMap> mGetSelectedItemInfo(qint64 index);
    // The tree row of the first selected picture once the grid is ordered by
    // `sortKind` (its grouping already set); none when nothing is selected.
    virtual std::optional<QVariantMap> mGetTreeItemInfoOfSelectedItemWithSortKind(std::int32_t sortKind);
    // Selects the first valid record; false when there is none.
    bool mSelectFirstItem(qint64* index);

    // --- hooks of the category view ------------------------------------------------
    virtual void mAddFilesToIDXCategoryContainer(const QStringList& paths);
    virtual void mChangeImagesOfIDXCategory(const QStringList& paths, std::int32_t indexCode);

    // The scroll view around the grid, when it is in one.
    QAbstractScrollArea* enclosingScrollView() const;
    // The visible part of the grid in grid coordinates (the whole grid
    // without scroll view).
    QRectF visibleDocumentRect() const;
    // Scrolls so that grid point y lies at the bottom edge of the visible part.
    void scrollToPoint(qreal y);
    std::int32_t separateMode() const { return mSeparateMode; }
    QSizeF itemSize() const { return mSplit1Size; }
    QSizeF maxPicSize() const { return mMaxPicSize; }
    QSizeF checkBoxSize() const { return mCheckBox_Size; }

signals:
    // What the grid asks of the panel that shows it (and countsChanged).
    // Check every picture of this grid, or none; the counts follow.
    void checkAllRequested();
    void uncheckAllRequested();
    // Read the panel's pictures again.
    void refreshRequested();
    // The panel's trimming and colour-correction buttons show pushed or not.
    void trimmingButtonPushRequested(bool pushed);
    void colorCorrectButtonPushRequested(bool pushed);

protected:
    // mSort, ordering the records itself unless `ordered` brings them.
    void sortAndLayOut(std::int32_t sortKind, std::vector<PicData>* ordered, bool draw);
    // The rows of the records as they stand, for `sortKind`.
    void layOutRows(std::int32_t sortKind, Handle<PicData>* block, bool draw);
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The row image of a row: the cached copy, else its file, else none.
    QImage rowImage(const ViewKeepRow& row);
    // Draws `image` into `rect` (y-up coordinates of `target`, whose height is `targetHeight`).
    void drawIntoRowImage(QImage& target, const QImage& image, const QRectF& rect);
    // Makes the pressed record's click happen (the rest of a press).
    void finishPress(QMouseEvent* event, qint64 index, std::int32_t kind);
    // Releases the list the grid made and forgets it.
    void releaseRoster();
    // Refreshes mVisibleBounds from the scroll view.
    void refreshVisibleBounds();
    // Drops pending thumbnail work of the old list or layout.
    void dropPendingThumbnailWork(bool resetStates);
    // Recomputes every record's item rectangle.
    void recomputeItemRects();
    // The item rectangle of each of the first `count` records as the rows
    // place them now (empty for a record in no row), in one walk.
    std::vector<QRectF> itemCells(qint64 count);
    // The record's name measured with the name font.
    QSizeF measureName(const QString& name) const;
    // The height of a row: a separator bar or one item.
    qreal rowHeight(const ViewKeepRow& row) const;
    // Walks the picture rows from the top: `visit` gets each placed record's
    // index, the record and its item rectangle; returning true ends the walk.
    void forEachPlacedItem(const std::function<bool(qint64, PicData&, const QRectF&)>& visit);
    // Frame, scroll position (the top) and drawing after scanned pages changed.
    void showScannedPages(float contentHeight);
    // The grid's own context menu, with every item.
    void mMakeMenu();
    // The record's tool-tip area and text go, so both are built again.
    void forgetToolTip(PicData& record);
    // Turns or mirrors every selected page whose file exists.
    enum class Retouch { TurnRight, TurnLeft, Mirror };
    void mRetouchSelected(Retouch kind);

    std::int32_t mMode = kModeNone;
    CIntakery* mStorageCache = nullptr;
    qint64 mNumOEntry = 0;
    std::unique_ptr<Rosterkeep> mOwnRoster;
    QSizeF mContentViewSize;
    QRectF mVisibleBounds;
    QSizeF mSplit1Size;
    QSizeF mMaxPicSize;
    std::int32_t mSELECTFRAME_BASE_WIDTH = 0;
    std::int32_t mSELECTFRAME_BASE_HEIGHT = 0;
    std::int32_t mSELECTFRAME_BASE_PIC_V_OFFSET = 21;
    std::int32_t mSELECTFRAME_BASE_PIC_H_OFFSET = 5;
    std::int32_t mSELECTFRAME_BASE_CB_H_OFFSET = 5;
    std::int32_t mSELECTFRAME_BASE_CB_V_OFFSET = 4;
    std::int32_t mSELECTFRAME_BASE_CB_MERGIN = 4;
    std::int32_t mSELECTFRAME_BASE_PIC_WIDTH = 0;
    std::int32_t mSELECTFRAME_BASE_PIC_HEIGHT = 0;
    std::int32_t _labelHeight = 22;
    QFont mNameTitleFont;
    QColor mNameTitleColor = Qt::black;

    QImage mCheckBox_None, mCheckBox_None_Dimmed, mCheckBox_Selected, mCheckBox_Selected_Dimmed;
    QImage mCheckBox_SF_None, mCheckBox_SF_None_Dimmed, mCheckBox_SF_Selected, mCheckBox_SF_Selected_Dimmed;
    QSizeF mCheckBox_Size;
    QImage mPDF0Icon, mPDF1Icon, mPDF2Icon, mPreparePicIcon, mInvalidPicIcon;
    QImage mStdFrame8, mSelectBack8, mSelectFrame8, mStdFrame5, mSelectBack5, mSelectFrame5;
    QImage mStdFrame4, mSelectBack4, mSelectFrame4, mStdFrame3, mSelectBack3, mSelectFrame3;
    QImage mStdFrame2, mSelectBack2, mSelectFrame2;

    // Mouse and key state.
    std::uint32_t mClickeModifiers = 0;
    qint64 mClickedDataIndex = -1;
    QString mLastSelectedPath;
    QRectF _trackingRect;
    QPointF _trackingStartPos { -1, -1 };
    bool _isBlockKeyEvent = false;

    // Sort, search and scan state.
    std::int32_t mCurrentSortKind = 0;
    std::int32_t mLastDateSortKind = 0;
    std::int32_t mCurrentHistorySortKind = -1;
    QStringList _lastSearchedFiles;
    // The same paths, to tell a new one in constant time (a search may bring thousands).
    QSet<QString> _lastSearchedSet;
    bool _hasSearchResultLabel = false;
    QList<QDateTime> _scannedDateArray;

    // Separators, history and tree views.
    std::int32_t mSeparateMode = 0;
    bool mHasLabel = false;
    QStringList mDateArrayForTreeView;
    QVariant mHistoryContainer;
    bool _jumpToTopFlagForcibly = false;
    bool mIsNetwork = false;

    // Thumbnail loading.
    quint32 mListAge = 0;
    bool mThreadCallBackBusy = false;
    qint64 mThreadVisible = 0;
    qint64 mThreadInvisible = 0;
    QList<qint64> mPicList;
    QList<quint32> mAgeList;
    bool mPicThread = false;
    bool mPickingAtOnce = false;
    bool mDrawingFlag = false;

    // Relayout.
    bool mSizeSliderActBusy = false;
    QSizeF mLastSuperViewSize;

    bool _isChangedName = false;
    QPointer<MFPNameChangeField> _nameChangeField;

    // Context menu.
    QMenu* mMenu = nullptr;
    QStringList _menuActTargetPaths;
    std::unique_ptr<QMouseEvent> mMenuEvent;

    // The drag running now.
    std::unique_ptr<DraggingInfo> _draggingInfo;

    // Thumbnails read in the background for the queued request; the grid
    // still applies one at a time, on its timer, under the list age.
    std::unique_ptr<ThumbnailReader> mReader;
    std::unique_ptr<TimerHandle> mRequestTimer;
    QHash<QString, std::int32_t> mPdfKindByPath;
    // A press on a picture that becomes a drag when the mouse leaves the picture first.
    std::unique_ptr<QMouseEvent> mPendingPress;
    qint64 mPendingPressIndex = -1;
    QRectF mPendingPressArea;
    const QMouseEvent* _menuActRightMouseClickEvent = nullptr;
};
