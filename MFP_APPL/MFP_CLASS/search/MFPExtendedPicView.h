#pragma once

// The picture grid with a category view: in grouping 7 (sort kind 4) the
// grid shows its pictures under one bar per category, each top-level
// category with its second-level categories below it and a last bar for the
// unclassified pictures. A bar opens or closes its group; the open states
// survive every rebuild of the grouping. Outside grouping 7 every override
// hands the call to the grid unchanged. Main thread only.

#include "ShelfwrightWrapper.h"
#include "mfpPicView.h"

#include <QStringList>

#include <vector>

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
    using mfpPicView::mfpPicView;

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

    void mAddFilesToIDXCategoryContainer(const QStringList& paths) override;
    void mChangeImagesOfIDXCategory(const QStringList& paths, std::int32_t indexCode) override;
    void mSort(std::int32_t sortKind, bool draw) override;
    float mMakeViewKeepHEntry(Handle<PicData>* picDataH, const QVariant& container) override;
    float mGetWidthInPictArea() override;
    float mGetOffsetXInPicArea(const ViewKeepRow* row) override;
    void mDrawBars(QPainter& painter, const QRectF& rect) override;
    void mouseDown(QMouseEvent* event) override;

private:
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
};
