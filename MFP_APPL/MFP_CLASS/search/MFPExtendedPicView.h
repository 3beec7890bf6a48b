#pragma once

// The picture grid with a category view: in grouping 7 (sort kind 4) the
// grid shows its pictures under one bar per category, each top-level
// category with its second-level categories below it and a last bar for the
// unclassified pictures. A bar opens or closes its group; the open states
// survive every rebuild of the grouping. Outside grouping 7 every override
// hands the call to the grid unchanged.
//
// The classify button on the unclassified bar starts an automatic
// classification of the unclassified pictures on a worker
// (CategoryClassificationRun); the worker only classifies, every step that
// reads records or touches widgets runs on the main thread. Everything else
// is main thread only.

#include "CategoryClassificationRun.h"
#include "ImageCustomButton.h"
#include "ShelfwrightWrapper.h"
#include "mfpPicView.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>


class QDragLeaveEvent;
class TimerHandle;

// One group of the category view. A top group keeps its second-level
// groups in `child`; the second-level groups and the unclassified group
// keep their pictures in `list` (`hasList`), by date.
struct IDXCategoryGroup {
    IndexCode id = 0;
    QString name;
    bool isOpen = true;
    bool hasList = false;
    QStringList list;
    std::vector<IDXCategoryGroup> child;
};

// The grouping of the grid's pictures: the top groups in display order with
// the unclassified group last, and every grouped path in display order.
struct IDXCategoryContainer {
    std::vector<IDXCategoryGroup> indexList;
    QStringList pathList;
};

class MFPExtendedPicView : public mfpPicView {
    Q_OBJECT

public:
    explicit MFPExtendedPicView(QWidget* parent = nullptr);
    ~MFPExtendedPicView() override;

    // Width of the disclosure arrows; pictures are indented past them.
    static constexpr qreal kArrowWidth = 12;
    static constexpr std::int32_t kCategoryLabelHeight = 24;

    // The depth of a code: 0 for a top-level code and for -1, else the
    // deepest level set (1..3).
    static std::int32_t codeDepth(IndexCode code);

    void mChangeSeparateMode(std::int32_t mode) override;
    void mChangeSeparateMode(std::int32_t mode, bool isScanView);
    bool isScanView() const { return mIsScanView; }

    // The grouping; null outside grouping 7.
    const IDXCategoryContainer* container() const { return mIDXCategoryContainer.get(); }
    // (Re)builds the grouping from the index, keeping open states by code.
    void mMakeIDXCategoryContainer();
    // Orders the records as the grouping shows them; false (order kept) when
    // the counts differ or a path is missing.
    bool mSortPicDataByPathList();

    // Opening and closing. The first flips a group (closing closes its
    // children) and re-lays out on the next turn of the event loop.
    void mChangeExpandingIDXCategoryAtID(IndexCode code);
    void mChangeExpandingIDXCategoryAtID(IndexCode code, bool isOpen, bool immediately);
    // Opens the category and every ancestor level at once.
    void mChangeExpandingIDXCategoryAtIDWithParent(IndexCode code, bool isOpen);
    void mAllChangeExpandingIDXCategory(bool isOpen);
    // Show-all mode: every category gets a bar, also without pictures.
    void changeCategoryViewMode(bool allCategoryShow);
    bool isAllCategoryShow() const { return _isAllCategoryShow; }

    // Scrolls the first bar of `code` to the top of the visible area and
    // selects the first picture under it; nothing without such a bar.
    void mIDXCategoryJump(IndexCode code);
    // Checks (1), unchecks (0) or toggles (-1) every selectable picture of a group.
    void mSelectOrUnselectIDXFImagesAtID(IndexCode code, std::int32_t forcibly);
    // The bar's text: name and picture count, and the checked count when any.
    QString mGetLabelNameFromIDXCategoryContainer(IndexCode code, bool* isArrowOpen) const;
    // Grid rectangle of a bar's arrow; empty without bar.
    QRectF mGetRectInCategoryArrowAt(IndexCode code) const;

    // The classify button: 120 x 20, its right edge 18 from the view's right
    // edge, on the unclassified bar; an empty rectangle without that bar.
    static constexpr qreal kClassificationButtonWidth = 120;
    static constexpr qreal kClassificationButtonHeight = 20;
    QRectF mGetRectInClassificationButton() const;
    void mSetFrameOriginOfClassificationButton();
    ImageCustomButton* classificationButton() const { return _classificationButton; }
    // Shown on the view (the button may still be disabled).
    bool isClassificationButtonShown() const;

    // The classify button's action: asks with the start notice, then
    // classifies the unclassified group's pictures behind a progress sheet.
    void mClassifyUnclassificationIDXCategoryItems();
    // The run state: 0 idle, 1 running between pictures, 2 classifying.
    int classificationCondition() const { return _classificationLock->condition(); }
    // The progress sheet's cancel: the sheet closes, the worker ends before
    // its next picture.
    void cancelClassification();

    // A picture renamed in the grid: the new path takes the old one's place
    // in the group of its code, which opens.
    void mReplaceFileOfIDXCategoryContainer(const QString& oldPath, const QString& newPath);
    // True when the group of `code` holds pictures (second-level groups and
    // the unclassified group; top-level groups do not).
    bool mCanDroppingAtID(IndexCode code) const;
    // Grid rectangle of a group: its bar and every row below it of the same
    // code, from the arrow's end to 16 before the right edge; empty without bar.
    QRectF mGetRectInCategoryAreaAtID(IndexCode code) const;
    // Code of the bar or picture row under a grid point; 0 when none.
    IndexCode draggingDestinationCategoryID(const QPointF& gridPoint) const;
    // The drop target: a drag from a picture grid over the category view
    // (not a scan view). The pointer resting over a closed group opens it,
    // after 1.0 s over a group that holds pictures, after 0.1 s over a
    // top-level group. Times come from the current Clock.
    static constexpr qint64 kHoverOpenListMs = 1000;
    static constexpr qint64 kHoverOpenTopMs = 100;
    IndexCode dropDestination() const { return _draggingExtInfo.dropDestForIDXCategory; }
    QRectF dropDestinationRect() const { return _draggingExtInfo.dropDestRect; }
    // The steps of the drop target, also called by the Qt drag events.
    // True for a drag this view takes: it then follows the pointer from `gridPoint`.
    bool draggingEntered(const QObject* source, const QPointF& gridPoint);
    void draggingUpdated(const QPointF& gridPoint);
    void draggingExited();
    bool performDragOperation(const QObject* source);
    // The context menu's category choice: files the menu's pictures.
    void mSelectedCategoryContextMenu(IndexCode code);
    QMenu* menuForEvent(QMouseEvent* event) override;
    void controlTextDidEndEditing(MFPNameChangeTextField* field) override;
    void mDraw_DISK(QPainter& painter, const QRectF& dirtyRect) override;

    void mAddFilesToIDXCategoryContainer(const QStringList& paths) override;
    void mChangeImagesOfIDXCategory(const QStringList& paths, std::int32_t indexCode) override;
    void mSort(std::int32_t sortKind, bool draw) override;
    float mMakeViewKeepHEntry(Handle<PicData>* picDataH, const QVariant& container) override;
    float mGetWidthInPictArea() override;
    float mGetOffsetXInPicArea(const ViewKeepRow* row) override;
    void mDrawBars(QPainter& painter, const QRectF& rect) override;
    void mouseDown(QMouseEvent* event) override;
    using mfpPicView::mSizeSliderAct;
    void mSizeSliderAct(std::optional<std::int32_t> sender, bool updateDatePop, bool forJumpAction) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What a drag over the view left: the code under the pointer (0 none),
    // the area to highlight, when the pointer last moved, where it was.
    struct DraggingExtInfo {
        IndexCode dropDestForIDXCategory = 0;
        QRectF dropDestRect;
        qint64 tv = 0;
        QPointF mousePos;
    };
    bool acceptsDrag(const QObject* source) const;
    bool isCategoryDropTarget() const { return mSeparateMode == kSeparateCategory && !mIsScanView && mIDXCategoryContainer; }
    void mDrawDropDestRect(QPainter& painter);
    void mStrokeDropDestRect(QPainter& painter);
    void mAddClassificationButton();
    void mRemoveClassificationButton();
    // Shows or removes the button as the mode, the scan view, the show-all
    // mode and the unclassified pictures say.
    void updateClassificationButton();
    void mAutoClassificationBody();
    // The main-thread steps of a run.
    bool classificationPictureUsable(const QString& path) const;
    bool updatePicView(const QString& path, bool filed, qint64 count);
    void compliteClassification();
    void compliteResultDisplay();
    void endAutoClassification();
    QString classificationProgressText() const;

    IDXCategoryGroup* findGroup(IndexCode code);
    const IDXCategoryGroup* findGroup(IndexCode code) const;
    IDXCategoryGroup* mAddCategoryDictionaryAtID(IndexCode code);
    // Pictures of a group and its children, and how many of them are checked.
    void countFiles(const IDXCategoryGroup& group, qint64* files, qint64* checked) const;
    // Grid top of the first bar of `code` and the bar row; false without bar.
    bool barTop(IndexCode code, qreal* top, const ViewKeepRow** row) const;
    // Re-lays out on the next turn of the event loop.
    void refreshSoon();
    bool allCategoryOpenOfToolBar() const;

    std::unique_ptr<IDXCategoryContainer> mIDXCategoryContainer;
    bool mIsScanView = false;
    bool _isAllCategoryShow = false;

    DraggingExtInfo _draggingExtInfo;
    // Re-checks a resting pointer: Qt sends drag moves only when it moves.
    std::unique_ptr<TimerHandle> mHoverTimer;
    QPointer<QMenu> mCategoryMenu;
    QImage _arrowDownIcn;
    QImage _arrowSideIcn;

    // Guards the row list while it is rebuilt or measured for the button.
    mutable std::mutex _viewKeepLock;
    // Shared with the worker of a run, which may outlive the view.
    std::shared_ptr<ClassificationRunLock> _classificationLock = std::make_shared<ClassificationRunLock>();
    QPointer<ImageCustomButton> _classificationButton;
    QStringList _listArray;
    qint64 _classificationCount = 0;
    qint64 _unreadableCount = 0; // of the last run: skipped or failed
    std::shared_ptr<CategoryClassificationRun> mRun;
};
