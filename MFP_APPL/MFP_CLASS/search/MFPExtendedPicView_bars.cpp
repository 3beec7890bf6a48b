// The category view's bars: their layout among the picture rows, opening
// and closing, jumping to one, their labels, selection, drawing and clicks.

#include "MFPExtendedPicView.h"

#include "LocalizedString.h"
#include "mfpAlert.h"
#include "MFPIndexManager.h"
#include "MFPIndexToolBar.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Lays the group tree out as one flat list of rows, bars and picture rows from top to bottom,
// which placing, hit testing, drawing and jumping then read back. Opening or closing only changes
// isOpen in the tree; the screen follows when the rows are rebuilt, at once or through
// refreshSoon. Grid y grows upward, so every walk over the rows starts at height() and subtracts
// row heights. Bars carry a category code, not a pointer, and the group is looked up again through
// findGroup, so a rebuilt tree leaves no stale links in the rows.
constexpr qreal kIndentStep = 16;
constexpr qreal kRightMargin = 16;

// The code of `code`'s ancestor at `depth`: the levels below it cleared.
IndexCode ancestorAt(IndexCode code, std::int32_t depth)
{
    std::int32_t levels[4] = { 0, 0, 0, 0 };
    // Levels past `depth` stay 0. For a code with nodes 3, 5, 2, 0 and depth 1 the result is the
    // code of 3, 5, 0, 0. The bound of 4 keeps a larger depth inside the array.
    for (std::int32_t d = 0; d <= depth && d < 4; ++d)
        levels[d] = MFPIndexManager::nodeIDAtDepth(code, d);
    return MFPIndexManager::categoryIDFromNodes(levels[0], levels[1], levels[2], levels[3]);
}

qint64 rowsFor(qint64 pictures, qint64 columns)
{
    // Rounds up, so a part-filled last row counts: 7 pictures in 3 columns give (7 + 2) / 3 = 3
    // rows. `columns` must be at least 1.
    return pictures <= 0 ? 0 : (pictures + columns - 1) / columns;
}

} // namespace

float MFPExtendedPicView::mMakeViewKeepHEntry(Handle<PicData>* picDataH, const QVariant& container)
{
    if (mSeparateMode != kSeparateCategory || !mIDXCategoryContainer)
        return mfpPicView::mMakeViewKeepHEntry(picDataH, container);
    // Held until the method returns. The mutex is not recursive and
    // mSetFrameOriginOfClassificationButton takes it too, so that call is posted at the end; made
    // directly from here it would block forever.
    const std::scoped_lock viewKeep(_viewKeepLock);
    mViewKeepHEntry = 0;
    if (mHasLabel)
        mMakeDateArrayForTreeView(picDataH);
    mRemoveAllToolTips();
    // At least one column, since rowsFor divides by this value.
    const qint64 columns = std::max<std::int32_t>(mNumOfListHori, 1);
    const float itemHeight = float(mSplit1Size.height());

    // Maps each path to its record index, so the rows come out right whatever order the records
    // are in. When two records share a path, the later index replaces the earlier one.
    QHash<QString, qint64> indexOf;
    for (qint64 i = 0; i < mGetNumOfItem(); ++i)
        indexOf.insert(mRoster->path(i, true), i);

    std::vector<ViewKeepRow> lines;
    float height = 0;
    const auto addBar = [&](IndexCode code, std::int32_t kind) {
        ViewKeepRow bar;
        bar.isSeparator = true;
        bar.separatorKind = kind;
        bar.categoryCode = code;
        lines.push_back(bar);
        height += float(_labelHeight);
    };
    // Cuts a group's list into rows of `columns` pictures. With 5 pictures and 3 columns, row 0
    // takes entries 0 to 2 and row 1 takes entries 3 and 4. A path without a record gets index -1
    // but keeps its slot, so the pictures after it do not shift.
    const auto addList = [&](const IDXCategoryGroup& group) {
        const QStringList list = mIsScanView ? mSortPathsByDate(group.list) : group.list;
        for (qint64 r = 0; r < rowsFor(list.size(), columns); ++r) {
            ViewKeepRow row;
            row.categoryCode = group.id;
            for (qint64 c = 0; c < columns && r * columns + c < list.size(); ++c)
                row.itemIndex[std::size_t(c)] = indexOf.value(list[r * columns + c], -1);
            lines.push_back(row);
            height += itemHeight;
        }
    };
    if (_hasSearchResultLabel)
        addBar(0, ViewKeepRow::kSearchResultLabel);
    for (const IDXCategoryGroup& top : mIDXCategoryContainer->indexList) {
        addBar(top.id, 0);
        // A closed top group leaves out its children's bars as well, whatever their own isOpen
        // says.
        if (!top.isOpen)
            continue;
        addList(top);
        for (const IDXCategoryGroup& child : top.child) {
            addBar(child.id, 0);
            if (child.isOpen)
                addList(child);
        }
    }
    // Numbered once the list is complete, so a search result label, when there is one, is row 0
    // and the bars follow it.
    for (qint64 j = 0; j < qint64(lines.size()); ++j)
        lines[std::size_t(j)].rowNumber = j;
    setRows(std::move(lines));
    // The frame follows the new rows once the grid has taken their height.
    QTimer::singleShot(0, this, [this] { mSetFrameOriginOfClassificationButton(); });
    return height;
}

float MFPExtendedPicView::mGetWidthInPictArea()
{
    if (mSeparateMode != kSeparateCategory)
        return mfpPicView::mGetWidthInPictArea();
    // Room for a picture row at depth 1, used for every depth so that the columns stay equally
    // wide: 32 is the indent of depth 1 (16 + 16), then come the arrow and the right margin. A
    // view 1000 wide leaves 1000 - 32 - 12 - 16 = 940.
    return float(width() - 32 - kArrowWidth - kRightMargin);
}

float MFPExtendedPicView::mGetOffsetXInPicArea(const ViewKeepRow* row)
{
    if (mSeparateMode != kSeparateCategory || !row)
        return mfpPicView::mGetOffsetXInPicArea(row);
    // Pictures start right after their bar's arrow: 0 * 16 + 16 + 12 = 28 at depth 0, and 44 at
    // depth 1. The indent must match the one in mDrawBars and mGetRectInCategoryArrowAt.
    return float(codeDepth(row->categoryCode) * kIndentStep + kIndentStep + kArrowWidth);
}

void MFPExtendedPicView::refreshSoon()
{
    // The mode is tested again when the timer fires, because the grouping may have been left by
    // then. With `this` as context, Qt drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (mSeparateMode == kSeparateCategory)
            mUpdateIDXCategoryView();
    });
}

void MFPExtendedPicView::mChangeExpandingIDXCategoryAtID(IndexCode code)
{
    IDXCategoryGroup* group = findGroup(code);
    if (!group)
        return;
    group->isOpen = !group->isOpen;
    // Children are closed along with their parent, so opening it again shows only their bars.
    if (!group->isOpen) {
        for (IDXCategoryGroup& child : group->child)
            child.isOpen = false;
    }
    refreshSoon();
}

void MFPExtendedPicView::mChangeExpandingIDXCategoryAtID(IndexCode code, bool isOpen, bool immediately)
{
    IDXCategoryGroup* group = findGroup(code);
    // Only a closed group that is to be opened gets past this test; isOpen false changes nothing
    // here.
    if (!group || group->isOpen == isOpen || !isOpen)
        return;
    group->isOpen = true;
    if (immediately)
        mUpdateIDXCategoryView();
    else
        refreshSoon();
}

void MFPExtendedPicView::mChangeExpandingIDXCategoryAtIDWithParent(IndexCode code, bool isOpen)
{
    // Goes from the top level down and stops at the first empty level. Nodes 3, 5, 0, 0 open 3
    // first, then 3/5, and end at depth 2. Each group that really opens is laid out at once, so
    // the rows are up to date on return.
    for (std::int32_t depth = 0; depth < 4; ++depth) {
        if (MFPIndexManager::nodeIDAtDepth(code, depth) == 0)
            break;
        mChangeExpandingIDXCategoryAtID(ancestorAt(code, depth), isOpen, true);
    }
}

void MFPExtendedPicView::mAllChangeExpandingIDXCategory(bool isOpen)
{
    if (!mIDXCategoryContainer)
        return;
    for (IDXCategoryGroup& top : mIDXCategoryContainer->indexList) {
        top.isOpen = isOpen;
        for (IDXCategoryGroup& child : top.child)
            child.isOpen = isOpen;
    }
    refreshSoon();
}

void MFPExtendedPicView::changeCategoryViewMode(bool allCategoryShow)
{
    _isAllCategoryShow = allCategoryShow;
    if (mSeparateMode != kSeparateCategory)
        return;
    // The order matters: the records are sorted by the path list of the new container, and the
    // rows store record indexes, so they are built last.
    mMakeIDXCategoryContainer();
    mSortPicDataByPathList();
    mUpdateIDXCategoryView();
}

bool MFPExtendedPicView::barTop(IndexCode code, qreal* top, const ViewKeepRow** bar) const
{
    const Handle<ViewKeepRow>* block = mHasViewKeep ? &mViewKeepH : nullptr;
    if (!block)
        return false;
    qreal y = height();
    // The kind test keeps the search result label out, which carries code 0. The row handed back
    // points into the row list and is valid only until the rows are rebuilt. No lock is taken
    // here.
    for (const ViewKeepRow& row : block->values()) {
        if (row.isSeparator && row.separatorKind == 0 && row.categoryCode == code) {
            *top = y;
            if (bar)
                *bar = &row;
            return true;
        }
        y -= rowHeight(row);
    }
    return false;
}

void MFPExtendedPicView::mIDXCategoryJump(IndexCode code)
{
    Handle<ViewKeepRow>* block = rows();
    qreal top = 0;
    const ViewKeepRow* bar = nullptr;
    if (!block || !barTop(code, &top, &bar))
        return;
    const qreal above = height() - top;
    if (Handle<PicData>* records = mGetPicDataH(nullptr)) {
        const std::vector<ViewKeepRow>& lines = block->values();
        // The pointer difference gives the bar's row number. A picture row follows only when the
        // group is open and has pictures of its own; otherwise `first` is -1, and the old
        // selection is cleared without a new one.
        const std::size_t next = std::size_t(bar - lines.data()) + 1;
        const qint64 first = next < lines.size() && !lines[next].isSeparator ? lines[next].itemIndex[0] : -1;
        HandleLock<PicData> lock(*records);
        for (PicData& record : lock.records())
            record.selected = false;
        if (first >= 0 && first < qint64(lock.size()))
            lock[std::size_t(first)].selected = true;
    }
    SelectedImageList::current().setHilitedIndex(-1);
    // With height 2000, a bar top at 1700 and 600 visible, `above` is 300 and the origin 2000 -
    // 600 - 300 = 1100. The visible area then ends at 1700, with the bar at its upper edge.
    scrollToPoint(height() - visibleDocumentRect().height() - above);
    refreshVisibleBounds();
    update();
}

void MFPExtendedPicView::countFiles(const IDXCategoryGroup& group, qint64* files, qint64* checked) const
{
    QSet<QString> seen;
    // `files` counts list entries, while `checked` counts each path once, even when it is listed
    // in several of the visited groups.
    const auto visit = [&](const IDXCategoryGroup& g) {
        *files += g.list.size();
        for (const QString& path : g.list) {
            if (!seen.contains(path) && mIsImageCheckedAtPath(path)) {
                seen.insert(path);
                ++*checked;
            }
        }
    };
    *files = 0;
    *checked = 0;
    visit(group);
    for (const IDXCategoryGroup& child : group.child)
        visit(child);
}

QString MFPExtendedPicView::mGetLabelNameFromIDXCategoryContainer(IndexCode code, bool* isArrowOpen) const
{
    // For an unknown code `isArrowOpen` is left untouched, so callers set it beforehand, as
    // mDrawBars does.
    const IDXCategoryGroup* group = findGroup(code);
    if (!group)
        return {};
    if (isArrowOpen)
        *isArrowOpen = group->isOpen;
    qint64 files = 0;
    qint64 checked = 0;
    countFiles(*group, &files, &checked);
    const QString count = LocalizedCount(QStringLiteral("IDS_CATEGORY_MSG_15"), files);
    if (checked == 0)
        return QStringLiteral("%1    %2").arg(group->name, count);
    // The arg call with several strings replaces all places in one pass, so a percent sign with a
    // digit in a category name is not taken for a place.
    return QStringLiteral("%1    %2  %3")
        .arg(group->name, count, LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_16")).arg(checked));
}

QRectF MFPExtendedPicView::mGetRectInCategoryArrowAt(IndexCode code) const
{
    qreal top = 0;
    if (!barTop(code, &top, nullptr))
        return {};
    // As tall as the whole bar, though the arrow is drawn as a centred square, so a click above or
    // below the image still hits it.
    return QRectF(codeDepth(code) * kIndentStep + kIndentStep, top - _labelHeight, kArrowWidth, _labelHeight);
}

void MFPExtendedPicView::mSelectOrUnselectIDXFImagesAtID(IndexCode code, std::int32_t forcibly)
{
    const IDXCategoryGroup* group = findGroup(code);
    if (!group)
        return;
    QStringList paths = group->list;
    for (const IDXCategoryGroup& child : group->child)
        paths.append(child.list);
    bool check = forcibly == 1;
    // One usable unchecked picture is enough to check the whole group: with 3 of 4 checked all
    // become checked, with 4 of 4 all become unchecked. Invalid records have no say.
    if (forcibly == -1) {
        check = false;
        for (const QString& path : paths) {
            const PicData* record = mGetPicDataPtrAtPath(path);
            if (record && record->isValid() && !record->checked) {
                check = true;
                break;
            }
        }
    }
    QStringList selectable;
    for (const QString& path : paths) {
        const PicData* record = mGetPicDataPtrAtPath(path);
        if (record && record->isValid())
            selectable.append(path);
    }
    if (check) {
        for (const QString& path : selectable) {
            if (PicData* record = mGetPicDataPtrAtPath(path); record && record->toolTip.isNull())
                mGetToolTip(*record);
        }
        performSelectAction(selectable);
    } else {
        performUnselectAction(selectable);
    }
}

void MFPExtendedPicView::mDrawBars(QPainter& painter, const QRectF& rect)
{
    Handle<ViewKeepRow>* block = rows();
    if (mSeparateMode != kSeparateCategory || !mIDXCategoryContainer || !block) {
        mfpPicView::mDrawBars(painter, rect);
        return;
    }
    QFont font = QApplication::font();
    font.setPixelSize(12);
    painter.setFont(font);
    const qreal textHeight = QFontMetricsF(font).height();
    const qreal right = width() - kRightMargin;
    qreal top = height();
    // -1 means no category bar has been drawn yet, so the first one gets no line above it.
    qreal previousIndent = -1;
    for (const ViewKeepRow& row : block->values()) {
        const qreal bottom = top - rowHeight(row);
        if (row.isSeparator) {
            const qreal textY = bottom + _labelHeight / 2.0 - textHeight / 2;
            if (row.separatorKind == ViewKeepRow::kSearchResultLabel) {
                painter.setPen(Qt::black);
                painter.drawText(viewRect(QRectF(4, textY, width() - 8, textHeight)),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, barText(row));
                mDrawSeparateLineFromPoint(painter, QPointF(0, bottom), QPointF(width(), bottom));
            } else {
                const qreal indent = codeDepth(row.categoryCode) * kIndentStep + kIndentStep;
                // The line closing a group is drawn when the next bar is reached, at the indent of
                // the bar before it. The last group has no next bar and gets its line after the
                // loop.
                if (previousIndent >= 0)
                    mDrawSeparateLineFromPoint(painter, QPointF(previousIndent, top - 2), QPointF(right, top - 2));
                previousIndent = indent;
                bool open = false;
                const QString text = mGetLabelNameFromIDXCategoryContainer(row.categoryCode, &open);
                const QImage& arrowImage = open ? _arrowDownIcn : _arrowSideIcn;
                const QRectF arrow = viewRect(QRectF(indent, bottom + (_labelHeight - kArrowWidth) / 2, kArrowWidth,
                    kArrowWidth));
                painter.drawImage(arrow, arrowImage);
                painter.setPen(Qt::black);
                painter.drawText(viewRect(QRectF(indent + kArrowWidth + 2, textY, right - indent - kArrowWidth - 2,
                                     textHeight)),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            }
        }
        top = bottom;
    }
    if (previousIndent >= 0)
        mDrawSeparateLineFromPoint(painter, QPointF(previousIndent, top - 2), QPointF(right, top - 2));
}

void MFPExtendedPicView::mouseDown(QMouseEvent* event)
{
    Handle<ViewKeepRow>* block = rows();
    if (mSeparateMode != kSeparateCategory || !mIDXCategoryContainer || !block) {
        mfpPicView::mouseDown(event);
        return;
    }
    const QPointF location = gridPoint(event->position());
    if (!visibleDocumentRect().contains(location))
        return;
    qreal top = height();
    for (const ViewKeepRow& row : block->values()) {
        const qreal bottom = top - rowHeight(row);
        // Rows touch each other, so a point above this row's top was in a row already passed, or
        // above them all; it is no bar, and the grid handles the click.
        if (location.y() > top)
            break;
        if (location.y() >= bottom && row.isSeparator && row.separatorKind == 0) {
            // The arrow flips the group, the rest of the bar toggles its checks. Flipping only
            // posts the refresh, so the rows being walked are not rebuilt inside this loop.
            if (mGetRectInCategoryArrowAt(row.categoryCode).contains(location))
                mChangeExpandingIDXCategoryAtID(row.categoryCode);
            else
                mSelectOrUnselectIDXFImagesAtID(row.categoryCode, -1);
            return;
        }
        top = bottom;
    }
    mfpPicView::mouseDown(event);
}
