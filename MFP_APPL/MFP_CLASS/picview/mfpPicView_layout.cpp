// The grid's geometry: item sizes per thumbnail size, columns, picture and
// check-box rectangles, click information, the frame, the relayout and the
// row-image files.

#include "mfpPicView.h"

#include "FileOps.h"
#include "GridGeometry_p.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "Rosterkeep.h"
#include "RowImageWriter.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMouseEvent>

#include <cmath>
#include <vector>

namespace {

// In each row of the table the picture box leaves 10 of the width and 26 of the height free. That
// matches the offsets set in mExe_SetViewPartBaseSize: 5 on either side, 21 below the picture and
// 5 above it. A changed size has to keep these sums.
struct SizeRow {
    int itemWidth;
    int itemHeight;
    int picWidth;
    int picHeight;
};

// Item and picture sizes of thumbnail sizes 0 to 4; larger sizes take the last row.
constexpr SizeRow kSizes[] = {
    { 60, 76, 50, 50 },
    { 96, 112, 86, 86 },
    { 120, 134, 110, 108 },
    { 160, 172, 150, 146 },
    { 240, 252, 230, 226 },
};

std::size_t sizeLevel()
{
    // The bounds match the five rows of kSizes and the five-entry image arrays below: level 7
    // reads the last entry and level -1 the first.
    return std::size_t(std::clamp<qint64>(gMFPGlobal.thumbnailSizeLevel, 0, 4));
}

// The integer part of v, halved toward zero.
float half(float v)
{
    // The fraction goes before halving, so centring offsets are whole numbers: 25.5 gives 12, and
    // -15 gives -7.
    return float(qint64(v) / 2);
}

using GridGeometry::pointInRect;
using GridGeometry::rectsMeet;

} // namespace

// Copies the row of the current thumbnail size into the members that the other geometry methods
// read. It has to run after the size level changes and before columns are counted or rows are
// placed.
void mfpPicView::mExe_SetViewPartBaseSize()
{
    const SizeRow& row = kSizes[sizeLevel()];
    mSELECTFRAME_BASE_WIDTH = row.itemWidth;
    mSELECTFRAME_BASE_HEIGHT = row.itemHeight;
    mSELECTFRAME_BASE_PIC_WIDTH = row.picWidth;
    mSELECTFRAME_BASE_PIC_HEIGHT = row.picHeight;
    // Measured upward from the lower edge of the cell, since y grows upward in this layout. At the
    // smallest size 21 + 50 + 5 fills the item height of 76.
    mSELECTFRAME_BASE_PIC_V_OFFSET = 21;
    mSELECTFRAME_BASE_PIC_H_OFFSET = 5;
    mSELECTFRAME_BASE_CB_H_OFFSET = 5;
    mSELECTFRAME_BASE_CB_V_OFFSET = 4;
    mSELECTFRAME_BASE_CB_MERGIN = 4;
    mSplit1Size = QSizeF(row.itemWidth, row.itemHeight);
    mMaxPicSize = QSizeF(row.picWidth, row.picHeight);
}

QImage mfpPicView::mExe_GetCurrentStdFrame() const
{
    // The array runs from the smallest thumbnail size to the largest and must stay in the order of
    // kSizes. The two methods below follow the same rule.
    const QImage* frames[] = { &mStdFrame8, &mStdFrame5, &mStdFrame4, &mStdFrame3, &mStdFrame2 };
    return *frames[sizeLevel()];
}

QImage mfpPicView::mExe_GetCurrentSelectBack() const
{
    const QImage* frames[] = { &mSelectBack8, &mSelectBack5, &mSelectBack4, &mSelectBack3, &mSelectBack2 };
    return *frames[sizeLevel()];
}

QImage mfpPicView::mExe_GetCurrentSelectFrame() const
{
    const QImage* frames[] = { &mSelectFrame8, &mSelectFrame5, &mSelectFrame4, &mSelectFrame3, &mSelectFrame2 };
    return *frames[sizeLevel()];
}

float mfpPicView::mGetWidthInPictArea()
{
    return float(width());
}

float mfpPicView::mGetOffsetXInPicArea(const ViewKeepRow*)
{
    // Zero puts the first column at the left edge. mGetItemRectInfo, forEachPlacedItem and
    // itemCells each add this offset, so drawing and hit testing stay in step if it ever depends
    // on the row.
    return 0;
}

qreal mfpPicView::rowHeight(const ViewKeepRow& row) const
{
    return row.isSeparator ? _labelHeight : mSplit1Size.height();
}

void mfpPicView::mGetItemRectInfo(qint64 index, const QSizeF* srcSize, bool picIsOrgSize, QRectF* resultRect,
    QRectF* resultPicRect, QRectF* checkBoxRect)
{
    QRectF item;
    bool found = false;
    if (Handle<ViewKeepRow>* block = rows()) {
        HandleLock<ViewKeepRow> lock(*block);
        // The first row lies at the greatest y and each further row below it. With a height of 400
        // and items 76 high, the first two item rows start at 324 and 248. At each step y is where
        // an item row would start, so a separator just moves it down by the label height.
        qreal y = height() - mSplit1Size.height();
        for (ViewKeepRow& row : lock.records()) {
            if (!row.isSeparator) {
                for (int column = 0; column < mNumOfListHori; ++column) {
                    if (row.itemIndex[std::size_t(column)] == index) {
                        const qreal x = column * mSplit1Size.width() + mGetOffsetXInPicArea(&row);
                        item = QRectF(x, y, mSplit1Size.width(), mSplit1Size.height());
                        found = true;
                        break;
                    }
                }
            }
            if (found)
                break;
            y -= rowHeight(row);
        }
    }
    if (resultRect)
        *resultRect = item;
    // A picture in no row empties all the rectangles asked for, so callers don't keep values from
    // an earlier call.
    if (!found) {
        if (resultPicRect)
            *resultPicRect = QRectF();
        if (checkBoxRect)
            *checkBoxRect = QRectF();
        return;
    }
    // Without a source size the full picture box stands in for it.
    mGetPicDestRect(srcSize ? *srcSize : mMaxPicSize, picIsOrgSize, item, resultPicRect, checkBoxRect);
}

// Places a picture inside a cell, keeping its proportions and centring it along the side that has
// room left. A small picture is scaled up as well, unless picIsOrgSize asks for its own size.
// Either result pointer may be null.
void mfpPicView::mGetPicDestRect(
    const QSizeF& srcSize, bool picIsOrgSize, const QRectF& destArea, QRectF* resultRect, QRectF* checkBoxRect) const
{
    const float ix = float(destArea.x());
    const float iy = float(destArea.y());
    if (checkBoxRect)
        *checkBoxRect = QRectF(ix + mSELECTFRAME_BASE_CB_H_OFFSET, iy + mSELECTFRAME_BASE_CB_V_OFFSET,
            mCheckBox_Size.width(), mCheckBox_Size.height());
    if (!resultRect)
        return;
    const float maxW = float(mMaxPicSize.width());
    const float maxH = float(mMaxPicSize.height());
    float sw = float(srcSize.width());
    float sh = float(srcSize.height());
    const float left = ix + float(mSELECTFRAME_BASE_PIC_H_OFFSET);
    const float bottom = iy + float(mSELECTFRAME_BASE_PIC_V_OFFSET);
    // Nothing is scaled here. For a picture larger than the box the halved difference is negative,
    // so it sticks out on both sides.
    if (picIsOrgSize) {
        *resultRect = QRectF(left + half(maxW - sw), bottom + half(maxH - sh), sw, sh);
        return;
    }
    // An unknown or empty size takes the whole box, which also keeps the divisions below from
    // dividing by zero.
    if (sw <= 0 || sh <= 0) {
        sw = maxW;
        sh = maxH;
    }
    bool fitWidth;
    float width;
    float height;
    // The longer side is tried first, then checked against the other limit. In a box of 110 by
    // 108, 400 by 300 becomes 110 by 82.5 and is raised by 12. A picture of 109 by 108 would come
    // out about 109 high at full width, so it is fitted to the height instead and becomes 109 by
    // 108.
    if (sw > sh) {
        width = maxW;
        height = maxW * sh / sw;
        fitWidth = height < maxH;
    } else {
        height = maxH;
        width = maxH * sw / sh;
        fitWidth = width >= maxW;
    }
    if (fitWidth) {
        width = maxW;
        height = maxW * sh / sw;
        *resultRect = QRectF(left, bottom + half(maxH - height), width, height);
    } else {
        height = maxH;
        width = maxH * sw / sh;
        *resultRect = QRectF(left + half(maxW - width), bottom, width, height);
    }
}

QSizeF mfpPicView::measureName(const QString& name) const
{
    const QFontMetricsF metrics(mNameTitleFont);
    return QSizeF(metrics.horizontalAdvance(name), metrics.height());
}

QRectF mfpPicView::mGetNameRect(PicData& record, const QRectF& itemRect)
{
    // The name is measured on first need and the size stays in the record. Code that changes the
    // name or the title font must clear nameSize, or the old height is used.
    if (record.nameSize.isEmpty() && !record.name.isEmpty())
        record.nameSize = measureName(record.name);
    const qreal boxWidth = mCheckBox_Size.width();
    // With a check box 14 wide in a cell of 120, the name starts at 5 + 14 + 4 = 23 and is 120 -
    // 27 = 93 wide, ending 4 before the right edge. The width comes from the cell, not from the
    // measured text.
    const qreal left = mSELECTFRAME_BASE_CB_H_OFFSET + boxWidth + mSELECTFRAME_BASE_CB_MERGIN;
    return QRectF(itemRect.x() + left, itemRect.y() + mSELECTFRAME_BASE_CB_V_OFFSET + 1,
        itemRect.width() - (mSELECTFRAME_BASE_CB_H_OFFSET + boxWidth + 2 * mSELECTFRAME_BASE_CB_MERGIN),
        record.nameSize.height());
}

qint64 mfpPicView::mGetClickInfo(const QMouseEvent* event, std::int32_t* clickKindCode, QRectF* clickItemRect)
{
    return mGetClickInfo(event->position(), clickKindCode, clickItemRect);
}

// Walks the rows from the top and calls visit for each placed picture until visit returns true.
// Both blocks stay locked during the calls, so visit must not rebuild the rows or replace the
// records. The cells follow the same arithmetic as mGetItemRectInfo.
void mfpPicView::forEachPlacedItem(const std::function<bool(qint64, PicData&, const QRectF&)>& visit)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    Handle<ViewKeepRow>* rowBlock = rows();
    if (!block || !rowBlock)
        return;
    HandleLock<PicData> records(*block);
    HandleLock<ViewKeepRow> lines(*rowBlock);
    qreal y = height() - mSplit1Size.height();
    for (ViewKeepRow& row : lines.records()) {
        if (row.isSeparator) {
            y -= _labelHeight;
            continue;
        }
        for (int column = 0; column < mNumOfListHori; ++column) {
            const qint64 index = row.itemIndex[std::size_t(column)];
            // A negative index marks an empty column; one past the records is skipped too.
            if (index < 0 || index >= qint64(records.size()))
                continue;
            const QRectF item(column * mSplit1Size.width() + mGetOffsetXInPicArea(&row), y, mSplit1Size.width(),
                mSplit1Size.height());
            if (visit(index, records[std::size_t(index)], item))
                return;
        }
        y -= mSplit1Size.height();
    }
}

// Returns the record index, or -1 with kClickNone and an empty rectangle. The outputs are reset
// first, so they hold defined values on a miss. The location is converted by gridPoint before it
// is compared with the cells.
qint64 mfpPicView::mGetClickInfo(const QPointF& location, std::int32_t* clickKindCode, QRectF* clickItemRect)
{
    if (clickKindCode)
        *clickKindCode = kClickNone;
    if (clickItemRect)
        *clickItemRect = QRectF();
    const QPointF point = gridPoint(location);
    qint64 hit = -1;
    forEachPlacedItem([&](qint64 index, PicData& record, const QRectF& item) {
        // A picture whose pixel size is not known yet cannot be hit, not even on its name.
        if (!record.sizeKnown)
            return false;
        QRectF picture;
        QRectF box;
        mGetPicDestRect(record.pixelSize, false, item, &picture, &box);
        std::int32_t kind = kClickNone;
        // The order matters: the check box and the name lie inside the cell, so testing the cell
        // first would hide both.
        if (pointInRect(point, box))
            kind = kClickCheckBox;
        else if (pointInRect(point, mGetNameRect(record, item)))
            kind = kClickName;
        else if (pointInRect(point, item))
            kind = kClickItem;
        if (kind == kClickNone)
            return false;
        if (clickKindCode)
            *clickKindCode = kind;
        if (clickItemRect)
            *clickItemRect = item;
        hit = index;
        return true;
    });
    return hit;
}

// Takes a rectangle already in grid coordinates, unlike mGetClickInfo, which converts its point.
// The scaled picture is what counts, so a rectangle touching only the name or the margin of a cell
// finds nothing. Indexes come in row order.
QList<qint64> mfpPicView::mGetObjectsInRect(const QRectF& rect)
{
    QList<qint64> found;
    forEachPlacedItem([&](qint64 index, PicData& record, const QRectF& item) {
        if (record.sizeKnown && record.loadState == PicData::kLoaded && record.isValid()) {
            QRectF picture;
            mGetPicDestRect(record.pixelSize, false, item, &picture, nullptr);
            if (rectsMeet(picture, rect))
                found.append(index);
        }
        return false;
    });
    return found;
}

QRectF mfpPicView::mSetPicViewFrame(float contentHeight, bool needsToChangeWidth)
{
    const QAbstractScrollArea* area = enclosingScrollView();
    qreal height;
    // The grid is at least as high as the viewport, so a few rows still start at the top edge
    // instead of hanging from a lower one.
    if (area)
        height = std::max<qreal>(area->viewport()->height(), contentHeight);
    else
        height = std::max<qreal>(mContentViewSize.height(), contentHeight);
    const qreal width = needsToChangeWidth && area ? area->viewport()->width() : mContentViewSize.width();
    // The height is rounded up so that a fraction of the content is not cut off. This resize leads
    // to resizeEvent and back to mSizeSliderAct, where the busy flag set by the running layout
    // turns the call away.
    resize(int(width), int(std::ceil(height)));
    mContentViewSize = size();
    return QRectF(0, 0, this->width(), this->height());
}

void mfpPicView::mSizeSliderAct(std::optional<std::int32_t> sender, bool updateDatePop)
{
    mSizeSliderAct(sender, updateDatePop, false);
}

void mfpPicView::mSizeSliderAct(std::optional<std::int32_t> sender, bool updateDatePop, bool forJumpAction)
{
    // The change is counted before the call below, which stores the new level and so would make
    // the two values equal.
    if (sender && qint64(*sender) != gMFPGlobal.thumbnailSizeLevel)
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(PCInfo::kToolThumbSize), 1);
    mSizeSliderAct(sender, updateDatePop, forJumpAction, false);
}

// The full relayout: take the size, count the columns, rebuild the rows, resize the frame, then
// restore the scroll position and the cell rectangles. The order is fixed, as each step reads what
// the one before it set.
void mfpPicView::mSizeSliderAct(
    std::optional<std::int32_t> sender, bool, bool forJumpAction, bool forIDXCategoryAction)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || mThreadCallBackBusy || mSizeSliderActBusy)
        return;
    const QSizeF superSize = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF();
    // A call without a sender or a special action is a resize notice, and only a changed parent
    // size makes it worth a layout.
    if (!sender && !forJumpAction && !forIDXCategoryAction && superSize == mLastSuperViewSize)
        return;
    mLastSuperViewSize = superSize;
    // The resizes below come back through resizeEvent, and this flag stops them from starting a
    // second layout inside this one. Each way out from here on must clear it.
    mSizeSliderActBusy = true;
    // The scroll view tells of a new size before it resizes the grid, and the
    // grid's own resize then arrives while this runs: the columns are
    // counted on the width the grid is about to take.
    if (const QAbstractScrollArea* area = enclosingScrollView(); area && area->viewport()->width() != width())
        resize(area->viewport()->width(), height());
    if (sender)
        gMFPGlobal.thumbnailSizeLevel = *sender;
    mExe_SetViewPartBaseSize();
    if (gMFPGlobal.thumbnailSizeLevel == 4)
        mRequireMoreQuality();
    const qreal oldHeight = height();

    const auto columns = std::int32_t(mGetWidthInPictArea() / float(mSELECTFRAME_BASE_WIDTH));
    // The division drops the fraction: 500 / 120 gives 4 columns. A view narrower than one item
    // gives 0 and is raised to 1. The upper bound matters because column numbers index the row's
    // itemIndex.
    const std::int32_t bounded = std::clamp(columns, 1, ViewKeepRow::kMaxColumns);
    // With the same number of columns the scroll position is left alone, but rows and rectangles
    // are rebuilt, as the heights can differ. A jump takes the long way because it has to scroll
    // to the selection.
    if (bounded == mNumOfListHori && !forJumpAction) {
        clearRows();
        const float contentHeight = mMakeViewKeepHEntry(block, mHistoryContainer);
        mSetPicViewFrame(contentHeight, true);
        recomputeItemRects();
        mSizeSliderActBusy = false;
        update();
        return;
    }
    mNumOfListHori = bounded;

    mContentViewSize = size();
    // Where the view stands in the old layout, measured with the view's
    // height now: the bounds kept from the last layout are stale once the
    // view was resized, and a grid at its top would slide down.
    const QRectF shown = visibleDocumentRect();
    // Since y grows upward, 1 means the top and 0 the bottom. An old height of 1000 with a view of
    // 400 at y 300 gives 300 / 600 = 0.5; in a new frame of 1600 that leads to y 600. Content that
    // fits the view counts as being at the top.
    const float ratio = oldHeight > shown.height() ? float(shown.y() / (oldHeight - shown.height())) : 1.0f;
    dropPendingThumbnailWork(true);
    mFlushLineImage();
    mRemoveAllToolTips();

    clearRows();
    const float contentHeight = mMakeViewKeepHEntry(block, mHistoryContainer);
    const qreal frameHeight = mSetPicViewFrame(contentHeight, true).height();

    // Adds up the heights of the rows, separators included, that lie above the first row holding a
    // selected picture. If nothing is selected the sum is not used.
    float above = 0;
    bool selectedFound = false;
    if (Handle<ViewKeepRow>* rowBlock = rows()) {
        const std::vector<PicData>& records = block->values();
        for (const ViewKeepRow& row : rowBlock->values()) {
            for (int column = 0; column < mNumOfListHori && !row.isSeparator && !selectedFound; ++column) {
                const qint64 index = row.itemIndex[std::size_t(column)];
                selectedFound = index >= 0 && index < qint64(records.size()) && records[std::size_t(index)].selected;
            }
            if (selectedFound)
                break;
            above += float(rowHeight(row));
        }
    }
    // The frame has just been resized, so the bounds are read again before the scroll target is
    // worked out, and once more after scrolling.
    refreshVisibleBounds();
    const qreal visibleHeight = mVisibleBounds.height();
    if (selectedFound) {
        // This is the view's lower edge when the selected row touches its top. With a frame of
        // 2000, a view of 500 and 300 above, it is 1200; the view then reaches up to 1700, where
        // the row's top is. A target of 0 or less means the row is near the end, so the view goes
        // to the bottom.
        const qreal target = (frameHeight - visibleHeight) - above;
        if (target > 0) {
            // Taking 22 off moves the view up by as much, so the selected row sits a little below
            // the top edge.
            if (mSeparateMode == kSeparateCategory)
                above -= 22;
            scrollToPoint(_jumpToTopFlagForcibly ? frameHeight : (frameHeight - visibleHeight) - above);
        } else {
            scrollToPoint(0);
        }
    } else {
        scrollToPoint(ratio * (frameHeight - visibleHeight));
    }
    refreshVisibleBounds();
    mRemoveAllToolTips();
    recomputeItemRects();
    // update only queues a paint, while repaint paints before it returns, still under the busy
    // flag.
    if (forJumpAction)
        update();
    else
        repaint();
    mSizeSliderActBusy = false;
}

void mfpPicView::mUpdateIDXCategoryView()
{
    // The two flags carry the call past the unchanged-size test and past the short way for an
    // unchanged column count, so the layout is redone in full and scrolls to the selection.
    mSizeSliderAct(std::nullopt, false, true, true);
}

std::vector<QRectF> mfpPicView::itemCells(qint64 count)
{
    // Every picture's cell, as mGetItemRectInfo places it, found in one walk
    // down the rows: a search from the top for each picture made a layout or
    // a paint of a large folder quadratic on the main thread. A picture in
    // no row gets an empty cell.
    count = std::max<qint64>(count, 0);
    std::vector<QRectF> cells(static_cast<std::size_t>(count));
    // If a picture stands in more than one row, the first place wins, as in mGetItemRectInfo,
    // which stops at its first match.
    std::vector<char> placed(static_cast<std::size_t>(count), 0);
    if (Handle<ViewKeepRow>* rowBlock = rows()) {
        HandleLock<ViewKeepRow> lock(*rowBlock);
        qreal y = height() - mSplit1Size.height();
        for (ViewKeepRow& row : lock.records()) {
            if (!row.isSeparator) {
                for (int column = 0; column < mNumOfListHori; ++column) {
                    const qint64 index = row.itemIndex[std::size_t(column)];
                    if (index < 0 || index >= count || placed[std::size_t(index)])
                        continue;
                    const qreal x = column * mSplit1Size.width() + mGetOffsetXInPicArea(&row);
                    cells[std::size_t(index)] = QRectF(x, y, mSplit1Size.width(), mSplit1Size.height());
                    placed[std::size_t(index)] = 1;
                }
            }
            y -= rowHeight(row);
        }
    }
    return cells;
}

// The cells depend on the grid's height, so this must follow mSetPicViewFrame. Pictures in no row
// get an empty rectangle, which replaces the one from the old layout.
void mfpPicView::recomputeItemRects()
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    const qint64 count = qint64(block->size());
    const std::vector<QRectF> cells = itemCells(count);
    for (qint64 i = 0; i < count; ++i) {
        PicData& record = block->lock()[std::size_t(i)];
        block->unlock();
        record.itemRect = cells[std::size_t(i)];
    }
}

void mfpPicView::resizeEvent(QResizeEvent* event)
{
    PicView::resizeEvent(event);
    mResizeImageNotified();
}

void mfpPicView::mResizeImageNotified()
{
    // Resizes of a hidden window are passed over. No sender is given, so the layout runs only if
    // the parent's size has changed since the last one.
    if (window() && window()->isVisible())
        mSizeSliderAct(std::nullopt, false);
}

void mfpPicView::mGet1LineSrcRect(QRectF* rect) const
{
    // Cutting the fraction and adding 1 makes the rectangle reach past a fractional edge: 480.5
    // and 480 both give 481.
    if (rect)
        *rect = QRectF(0, 0, std::trunc(mContentViewSize.width()) + 1, std::trunc(mSplit1Size.height()) + 1);
}

StatusCode mfpPicView::mSaveLineImage(const QImage& image, ViewKeepRow* info)
{
    const DirInfo& folder = gMFPGlobal.lineCacheDir;
    // A missing cache folder or row is reported as -1. On this and on a failed file creation the
    // row keeps its former path.
    if (!folder.ok || !info)
        return -1;
    QString created;
    const StatusCode status = FileOps::createUniqueFile(folder.pathNSStr, QStringLiteral("LI"), QStringLiteral(".tiff"), &created);
    if (status != kNoErr)
        return status;
    // The row, the memory cache and the writer must share exactly this string, since the path is
    // the key under which the image is found in memory. The folder is put in canonical form for
    // it.
    const QString path = QFileInfo(folder.pathNSStr).canonicalFilePath() + QLatin1Char('/') + QFileInfo(created).fileName();
    // Drawing takes the row from memory: the file is written on the
    // writer's thread, off the tick that rendered the thumbnail.
    info->rowImagePath = path;
    mRowImageCache.insert(path, image);
    rowImageWriter().write(path, image);
    // Success means that the image is in memory and handed to the writer, not that the file is
    // complete.
    return kNoErr;
}

// Sets rowImageReady to 1 only if each picture of the row is loaded and drawn. Empty columns don't
// count, so a last row with three drawn pictures in four columns is ready.
void mfpPicView::mCheckLineImageComplete(ViewKeepRow* info)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!info || !block)
        return;
    const std::vector<PicData>& records = block->values();
    std::uint8_t ready = 1;
    for (int column = 0; column < mNumOfListHori; ++column) {
        const qint64 index = info->itemIndex[std::size_t(column)];
        if (index < 0)
            continue;
        // An index past the records counts as not loaded. One such picture settles the answer, so
        // the rest are not looked at.
        if (index >= qint64(records.size()) || records[std::size_t(index)].loadState != PicData::kLoaded) {
            ready = 0;
            break;
        }
        if (info->itemDrawn[std::size_t(column)] != 1)
            ready = 0;
    }
    info->rowImageReady = ready;
}
