// Filing from the category view: the drop target with its highlight, the
// context menu's category submenu and a picture renamed in the grid.

#include "MFPExtendedPicView.h"

#include "Clock.h"
#include "MFPIndexManager.h"
#include "MFPNameChangeField.h"
#include "Rosterkeep.h"
#include "Timer.h"
#include "ViewKeepRow.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal kAreaIndentStep = 16;
constexpr qreal kAreaRightMargin = 16;
// How often a resting pointer is looked at again.
constexpr qint64 kHoverCheckMs = 50;
const QColor kDropHighlight(0xFF, 0xEE, 0x65);

} // namespace

// Refuses an unknown code as well as a group without a list of its own. The highlight, the drop
// and the context menu ask this same question.
bool MFPExtendedPicView::mCanDroppingAtID(IndexCode code) const
{
    const IDXCategoryGroup* group = findGroup(code);
    return group && group->hasList;
}

// Grid y grows upwards, so the rows are walked from height() down. With a height of 500 and rows
// of 20 and 100, the first covers 500 to 480 and the second 480 to 380. Both edges count, so a
// point at exactly 480 belongs to the upper row. The answer 0 means no category: the search result
// label, or a point outside the rows.
IndexCode MFPExtendedPicView::draggingDestinationCategoryID(const QPointF& gridPoint) const
{
    if (!mHasViewKeep)
        return 0;
    qreal top = height();
    for (const ViewKeepRow& row : mViewKeepH.values()) {
        const qreal bottom = top - rowHeight(row);
        if (gridPoint.y() <= top && gridPoint.y() >= bottom)
            return row.separatorKind == ViewKeepRow::kSearchResultLabel ? 0 : row.categoryCode;
        top = bottom;
    }
    return 0;
}

// Finds the category's separator bar, then stretches the area down over the picture rows that
// follow it. A code without a bar gives an empty rectangle, which both drawing methods take as
// nothing to draw.
QRectF MFPExtendedPicView::mGetRectInCategoryAreaAtID(IndexCode code) const
{
    if (!mHasViewKeep)
        return {};
    const std::vector<ViewKeepRow>& lines = mViewKeepH.values();
    qreal y = height();
    std::size_t at = 0;
    for (; at < lines.size(); ++at) {
        const ViewKeepRow& row = lines[at];
        if (row.isSeparator && row.separatorKind == 0 && row.categoryCode == code)
            break;
        y -= rowHeight(lines[at]);
    }
    if (at == lines.size())
        return {};
    // The separator line is drawn 2 below the bar's top: the area starts there.
    const qreal top = y - 2;
    // The bar's own height is part of the area. With the bar's top at 400, a bar of 20 and two
    // picture rows of 100, bottom goes 380, 280, 180 and top is 398; the final adjustment leaves
    // 181 to 397.
    qreal bottom = y - rowHeight(lines[at]);
    // The next bar of any kind ends the area, even one with the same code.
    for (std::size_t next = at + 1; next < lines.size(); ++next) {
        if (lines[next].isSeparator || lines[next].categoryCode != code)
            break;
        bottom -= rowHeight(lines[next]);
    }
    // The area starts to the right of the arrow, one step deeper for each level: at depth 1 that
    // is 16 + 16 + kArrowWidth.
    const qreal left = codeDepth(code) * kAreaIndentStep + kAreaIndentStep + kArrowWidth;
    const qreal right = width() - kAreaRightMargin;
    return QRectF(left, bottom, right - left, top - bottom).adjusted(0, 1, 0, -1);
}

// Takes drags from a picture grid of this program only. A drag from elsewhere has a null source,
// which the cast passes on as null. performDragOperation relies on this test before it reads
// draggingInfo().
bool MFPExtendedPicView::acceptsDrag(const QObject* source) const
{
    const auto* grid = qobject_cast<const mfpPicView*>(source);
    return isCategoryDropTarget() && grid && grid->draggingInfo();
}

bool MFPExtendedPicView::draggingEntered(const QObject* source, const QPointF& gridPoint)
{
    if (!acceptsDrag(source))
        return false;
    // Old state goes first, so that no destination or resting time of an earlier drag is carried
    // over. The update then stores the position which the timer passes back.
    _draggingExtInfo = DraggingExtInfo {};
    draggingUpdated(gridPoint);
    QPointer<MFPExtendedPicView> self(this);
    // Move events cannot be relied on while the pointer rests, so the timer repeats the last
    // position. Only such a call without movement can open a closed group.
    mHoverTimer = std::make_unique<TimerHandle>(Timer::scheduled(kHoverCheckMs, true, this, [self] {
        if (self)
            self->draggingUpdated(self->_draggingExtInfo.mousePos);
    }));
    return true;
}

// Serves real moves and timer ticks alike. A new destination or any movement restarts the resting
// time in tv. If the pointer enters a group at 1000 ms and moves within it at 1200, the wait
// counts from 1200.
void MFPExtendedPicView::draggingUpdated(const QPointF& gridPoint)
{
    DraggingExtInfo& info = _draggingExtInfo;
    const IndexCode code = draggingDestinationCategoryID(gridPoint);
    const qint64 now = Clock::current().monotonicMs();
    const bool moved = gridPoint != info.mousePos;
    if (code != info.dropDestForIDXCategory) {
        info.dropDestForIDXCategory = code;
        info.tv = now;
        update();
    } else if (!moved && code != 0) {
        const IDXCategoryGroup* group = findGroup(code);
        const qint64 resting = now - info.tv;
        // A top-level group only holds others: it opens almost at once.
        if (group && !group->isOpen && resting > (group->hasList ? kHoverOpenListMs : kHoverOpenTopMs)) {
            mChangeExpandingIDXCategoryAtID(code, true, true);
            update();
        }
    }
    if (moved)
        info.tv = now;
    info.mousePos = gridPoint;
}

// Ends a drag however it ended, including after a drop. Clearing the destination makes the next
// paint leave out the highlight.
void MFPExtendedPicView::draggingExited()
{
    if (mHoverTimer)
        mHoverTimer->cancel();
    mHoverTimer.reset();
    _draggingExtInfo = DraggingExtInfo {};
    update();
}

// Files the dragged pictures under the category last found by draggingUpdated. Returns false when
// the category takes no pictures or no dragged item is matched; the drag state is cleared either
// way.
bool MFPExtendedPicView::performDragOperation(const QObject* source)
{
    // Copied now because draggingExited clears it below.
    const IndexCode code = _draggingExtInfo.dropDestForIDXCategory;
    const auto* grid = qobject_cast<const mfpPicView*>(source);
    bool done = false;
    if (acceptsDrag(source) && mCanDroppingAtID(code)) {
        QStringList paths;
        if (Handle<PicData>* block = mGetPicDataH(nullptr); block && mRoster) {
            // The lock ends with this block, so the picture data is unlocked again before
            // mChangeImagesOfIDXCategory runs.
            HandleLock<PicData> lock(*block);
            for (const Pasteboard::ImageFileItem& item : grid->draggingInfo()->objInfo) {
                // A dragged item carries a number, not a position. The position where that number
                // is found also selects the path in mRoster. An item whose number is no longer
                // there is skipped.
                for (qint64 i = 0; i < qint64(lock.size()); ++i) {
                    if (lock[std::size_t(i)].number == item.number) {
                        paths.append(mRoster->path(i, true));
                        break;
                    }
                }
            }
        }
        if (!paths.isEmpty()) {
            mChangeImagesOfIDXCategory(paths, code);
            done = true;
        }
    }
    draggingExited();
    return done;
}

void MFPExtendedPicView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!draggingEntered(event->source(), gridPoint(event->position()))) {
        mfpPicView::dragEnterEvent(event);
        return;
    }
    // The grids offer their pictures as a copy; filing moves no file.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MFPExtendedPicView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event->source())) {
        mfpPicView::dragMoveEvent(event);
        return;
    }
    draggingUpdated(gridPoint(event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MFPExtendedPicView::dragLeaveEvent(QDragLeaveEvent* event)
{
    draggingExited();
    mfpPicView::dragLeaveEvent(event);
}

void MFPExtendedPicView::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event->source())) {
        draggingExited();
        mfpPicView::dropEvent(event);
        return;
    }
    // The drop may land elsewhere than the last move event, so the destination is worked out once
    // more.
    draggingUpdated(gridPoint(event->position()));
    if (performDragOperation(event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The rectangle is worked out anew in each paint, as an opened group or a new layout shifts the
// rows. Over a group that takes no pictures it stays empty, although resting there can still open
// the group.
void MFPExtendedPicView::mDrawDropDestRect(QPainter& painter)
{
    DraggingExtInfo& info = _draggingExtInfo;
    info.dropDestRect = QRectF();
    if (info.dropDestForIDXCategory == 0 || !mCanDroppingAtID(info.dropDestForIDXCategory))
        return;
    info.dropDestRect = mGetRectInCategoryAreaAtID(info.dropDestForIDXCategory);
    if (!info.dropDestRect.isEmpty())
        painter.fillRect(viewRect(info.dropDestRect), kDropHighlight);
}

// Uses the rectangle left by mDrawDropDestRect in the same paint, so it must run after it.
void MFPExtendedPicView::mStrokeDropDestRect(QPainter& painter)
{
    if (_draggingExtInfo.dropDestRect.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(kDropHighlight, 2));
    painter.setBrush(Qt::NoBrush);
    // Drawn 1 inside the edge, so that the pen of width 2 does not reach beyond the filled area.
    painter.drawRect(viewRect(_draggingExtInfo.dropDestRect).adjusted(1, 1, -1, -1));
    painter.restore();
}

// Outside category mode the base class draws alone. In it, the highlight is filled beneath the
// pictures and its frame drawn over them, so the frame stays visible where pictures cover the
// fill.
void MFPExtendedPicView::mDraw_DISK(QPainter& painter, const QRectF& dirtyRect)
{
    if (mSeparateMode != kSeparateCategory || !mIDXCategoryContainer) {
        mfpPicView::mDraw_DISK(painter, dirtyRect);
        return;
    }
    if (mGetNumOfItem() == 0) {
        mRemoveClassificationButton();
        return;
    }
    if (mThreadCallBackBusy || !mHasViewKeep || mIDXCategoryContainer->indexList.empty())
        return;
    mDrawDropDestRect(painter);
    mfpPicView::mDraw_DISK(painter, dirtyRect);
    mStrokeDropDestRect(painter);
}

// Builds the category submenu anew at each call, so it follows the index and the current mode. In
// other modes the old entry is just taken out.
QMenu* MFPExtendedPicView::menuForEvent(QMouseEvent* event)
{
    if (QMenu* own = menu()) {
        for (QAction* action : own->actions()) {
            if (action->data().toInt() != kMenuCategory || action->isSeparator())
                continue;
            own->removeAction(action);
            // A QAction does not own its menu, so the submenu has to be deleted separately. The
            // loop runs over a copy of the action list and may remove from the menu.
            delete action->menu();
            delete action;
        }
        if (mSeparateMode == kSeparateCategory) {
            QPointer<MFPExtendedPicView> self(this);
            QMenu* categories = MFPIndexManager::makeContextMenu(
                [self](IndexCode code) {
                    if (self)
                        self->mSelectedCategoryContextMenu(code);
                },
                false, own);
            if (categories) {
                // No action of its own: only its submenu's entries file.
                auto* entry = new QAction(own);
                entry->setData(int(kMenuCategory));
                entry->setMenu(categories);
                const QList<QAction*> actions = own->actions();
                // Goes in as the second entry. With one action or none there is no action to
                // insert before, and null appends it.
                own->insertAction(actions.size() > 1 ? actions[1] : nullptr, entry);
                mCategoryMenu = categories;
            }
        }
    }
    return mfpPicView::menuForEvent(event);
}

void MFPExtendedPicView::mSelectedCategoryContextMenu(IndexCode code)
{
    // In show-all mode a top-level group has a bar but takes no pictures.
    if (_isAllCategoryShow && !mCanDroppingAtID(code))
        return;
    const QStringList targets = menuTargetPaths();
    if (!targets.isEmpty())
        mChangeImagesOfIDXCategory(targets, code);
}

// The source path is read before the base class handles the edit, and the guarded pointer shows
// whether the field survived that call. The category lists change only if the destination differs
// and the grid knows a picture there.
void MFPExtendedPicView::controlTextDidEndEditing(MFPNameChangeTextField* text)
{
    const QPointer<MFPNameChangeField> field = nameChangeField();
    const bool ours = field && text && text == field->textField();
    const QString source = ours ? field->srcPath() : QString();
    mfpPicView::controlTextDidEndEditing(text);
    if (!ours || !field || mSeparateMode != kSeparateCategory || !mIDXCategoryContainer)
        return;
    // The field goes later; its destination is still there to read.
    const QString destination = field->dstPath();
    if (destination.isEmpty() || destination == source || !mGetPicDataPtrAtPath(destination))
        return;
    mReplaceFileOfIDXCategoryContainer(source, destination);
    mUpdateIDXCategoryView();
}

// Carries a new file name into the category lists without rebuilding them. The group is the one
// the index gives for the new path; an unindexed picture, or a group without a list, leads to the
// unclassified group.
void MFPExtendedPicView::mReplaceFileOfIDXCategoryContainer(const QString& oldPath, const QString& newPath)
{
    if (!mIDXCategoryContainer)
        return;
    IndexCode code = kUnclassifiedIndex;
    if (ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(newPath, &code) != kIndexNoErr)
        code = kUnclassifiedIndex;
    IDXCategoryGroup* group = mAddCategoryDictionaryAtID(code);
    if (group && !group->hasList)
        group = mAddCategoryDictionaryAtID(kUnclassifiedIndex);
    if (!group)
        return;
    const QString oldKey = ShelfwrightWrapper::indexPath(oldPath);
    const auto sameFile = [&](const QString& path) {
        return path == oldPath || ShelfwrightWrapper::indexPath(path) == oldKey;
    };
    // Replacing the entry in place keeps the picture's position within its group.
    const auto at = std::find_if(group->list.begin(), group->list.end(), sameFile);
    if (at != group->list.end()) {
        *at = newPath;
    } else {
        // Filed elsewhere meanwhile: it leaves its old group for this one.
        for (IDXCategoryGroup& top : mIDXCategoryContainer->indexList) {
            // Only the path lists inside the groups change here, not the groups themselves, so the
            // pointer held in group stays valid for the append.
            top.list.removeIf(sameFile);
            for (IDXCategoryGroup& child : top.child)
                child.list.removeIf(sameFile);
        }
        group->list.append(newPath);
    }
    for (QString& path : mIDXCategoryContainer->pathList) {
        if (sameFile(path))
            path = newPath;
    }
}
