// Selection, mouse and keys. A record has two marks: selected (highlighted,
// the target of keys, menu and drag) and checked (its check box; checked
// pictures form the selected-image list the tasks act on).
//
// A press on a picture may become a drag: the click is held back until the
// mouse is released inside the picture, or becomes the drag when the mouse
// leaves the picture first. No nested event loop is run.

#include "mfpPicView.h"

#include "GridGeometry_p.h"
#include "MFPGlobalRecord.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"
#include "mfpCloseviewDelegate.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

// Modifier flags of the design's events.
constexpr std::uint32_t kShiftKeyMask = 0x20000;
constexpr std::uint32_t kCommandKeyMask = 0x100000;

// Qt reports the Command key as ControlModifier on macOS, and the Ctrl key on other platforms.
// Shift and Control together give 0x120000; other modifiers are dropped.
std::uint32_t designModifiers(Qt::KeyboardModifiers modifiers)
{
    std::uint32_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= kShiftKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= kCommandKeyMask;
    return flags;
}

using GridGeometry::pointInRect;

} // namespace

void mfpPicView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event);
}

// Qt sends this in place of the second press, so a double click arrives as press, release, double
// click, release. mouseDown does not hold it back but finishes it at once.
void mfpPicView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event);
}

void mfpPicView::mouseMoveEvent(QMouseEvent* event)
{
    if (mPendingPress) {
        // Movement inside the picture changes nothing; leaving its area turns the held press into
        // a drag.
        if (!pointInRect(gridPoint(event->position()), mPendingPressArea)) {
            const qint64 index = mPendingPressIndex;
            // Dropped before the drag starts, so that the release which follows is not also taken
            // as a click.
            mPendingPress.reset();
            Handle<PicData>* block = mGetPicDataH(nullptr);
            // The grid may have been refilled since the press, so the stored index is checked
            // again.
            if (!block || index < 0 || index >= qint64(block->size()))
                return;
            PicData& record = block->lock()[std::size_t(index)];
            block->unlock();
            if (!record.isValid())
                return;
            // Dragging an unselected picture makes it the whole selection; dragging a selected one
            // leaves the others selected with it.
            if (!record.selected) {
                mClearAllSelection();
                record.selected = true;
                repaint();
            }
            dragItems(std::int32_t(index), event, mMaxPicSize);
        }
        return;
    }
    // With no press held back, a left drag draws the selection rectangle.
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(event);
}

void mfpPicView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (mPendingPress) {
        // Moved to a local so that no press is pending while the click runs. The click uses the
        // press event, hence the modifiers held at the press and not those at the release. Only
        // presses of kind kClickItem are held, so that kind can be passed as it is.
        std::unique_ptr<QMouseEvent> press = std::move(mPendingPress);
        finishPress(press.get(), mPendingPressIndex, kClickItem);
        return;
    }
    mouseUp(event);
}

// Clears the marks of the previous press, finds the item hit, and either holds the press for a
// possible drag or finishes it at once.
void mfpPicView::mouseDown(QMouseEvent* event)
{
    const bool menuEvent = event == _menuActRightMouseClickEvent;
    Handle<PicData>* block = mGetPicDataH(nullptr);
    const QPointF location = gridPoint(event->position());
    if (!block || !pointInRect(location, visibleDocumentRect()))
        return;
    // With -1 here, a press that hits nothing cannot match a record in mouseUp.
    mClickedDataIndex = -1;
    mClickeModifiers = 0;
    {
        HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            record.pressedOnItem = false;
            record.pressedOnCheckBox = false;
            // A new press also withdraws a rename that was asked for but is still pending.
            record.renamePending = 0;
        }
    }
    std::int32_t kind = kClickNone;
    QRectF item;
    const qint64 index = mGetClickInfo(event, &kind, &item);
    // Leaving without a held press is what lets mouseDragged start a rectangle from an empty
    // place.
    if (index < 0 || kind == kClickNone || block->values()[std::size_t(index)].loadState != PicData::kLoaded)
        return;
    const QRectF pictureArea(item.x() + mSELECTFRAME_BASE_PIC_H_OFFSET, item.y() + mSELECTFRAME_BASE_PIC_V_OFFSET,
        mMaxPicSize.width(), mMaxPicSize.height());
    // Only a plain press on the picture itself can become a drag. Menu events, double clicks and
    // presses on the name or check box go straight to finishPress.
    if (!menuEvent && kind == kClickItem && pointInRect(location, pictureArea)
        && event->type() == QEvent::MouseButtonPress) {
        mPendingPress.reset(event->clone());
        mPendingPressIndex = index;
        mPendingPressArea = pictureArea;
        return;
    }
    finishPress(event, index, kind);
}

// Runs a whole click from one event: sets the modifiers, the clicked index and the press marks,
// then calls mouseUp, which reads all three.
void mfpPicView::finishPress(QMouseEvent* event, qint64 index, std::int32_t kind)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || index < 0 || index >= qint64(block->size()))
        return;
    mClickeModifiers = designModifiers(event->modifiers());
    mClickedDataIndex = index;
    {
        HandleLock<PicData> lock(*block);
        // A plain click takes the selection from all other records: with 2, 3 and 5 selected, a
        // click on 3 deselects 2 and 5. Shift or Command keeps them, and only changed items are
        // redrawn.
        if (!(mClickeModifiers & (kShiftKeyMask | kCommandKeyMask))) {
            for (std::size_t i = 0; i < lock.size(); ++i) {
                if (qint64(i) != index && lock[i].selected) {
                    lock[i].selected = false;
                    update(viewRect(lock[i].itemRect).toAlignedRect());
                }
            }
        }
        PicData& record = lock[std::size_t(index)];
        if (kind == kClickItem || kind == kClickName)
            record.pressedOnItem = true;
        else if (kind == kClickCheckBox)
            record.pressedOnCheckBox = true;
    }
    // The same event is passed on, so the hit test in mouseUp looks at the place of the press.
    mouseUp(event);
}

void mfpPicView::mouseDragged(QMouseEvent* event)
{
    const QPointF location = gridPoint(event->position());
    // An x of -1 means that no rectangle is open. The first move only clears the selection and
    // stores the start; the rectangle grows from the second move on.
    if (_trackingStartPos.x() == -1) {
        if (!pointInRect(location, visibleDocumentRect()))
            return;
        mClearAllSelection();
        _trackingStartPos = location;
        return;
    }
    // The corners are ordered and kept inside the grid. From a start at (50, 80) to the pointer at
    // (-10, 200) in a grid of 400 by 300, left is 0, bottom 80, right 50 and top 200, a rectangle
    // 50 wide and 120 high. Here bottom is the smaller y.
    const float left = float(std::max<qreal>(std::min(_trackingStartPos.x(), location.x()), 0));
    const float bottom = float(std::max<qreal>(std::min(_trackingStartPos.y(), location.y()), 0));
    const float right = float(std::min<qreal>(std::max(_trackingStartPos.x(), location.x()), width()));
    const float top = float(std::min<qreal>(std::max(_trackingStartPos.y(), location.y()), height()));
    _trackingRect = QRectF(left, bottom, right - left, top - bottom);
    repaint();
    if (auto* area = qobject_cast<QScrollArea*>(enclosingScrollView()))
        area->ensureVisible(int(event->position().x()), int(event->position().y()), 0, 0);
}

void mfpPicView::mouseUp(QMouseEvent* event)
{
    const bool menuEvent = event == _menuActRightMouseClickEvent;
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    _trackingStartPos = QPointF(-1, -1);
    PicViewNeighbours& neighbours = PicViewNeighbours::current();
    // A rectangle with any extent ends here as a selection, and the click handling below is
    // skipped.
    if (_trackingRect.width() != 0 || _trackingRect.height() != 0) {
        const QList<qint64> caught = mGetObjectsInRect(_trackingRect);
        {
            HandleLock<PicData> lock(*block);
            for (qint64 index : caught)
                lock[std::size_t(index)].selected = true;
        }
        // Back to no size, otherwise the next click would be taken for the end of a rectangle.
        _trackingRect.setSize(QSizeF(0, 0));
        repaint();
        return;
    }
    if (mMode == kModeFilm && neighbours.mGetNowScanning())
        return;

    const auto clearPressMarks = [block] {
        HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            record.pressedOnItem = false;
            record.pressedOnCheckBox = false;
        }
    };
    std::int32_t kind = kClickNone;
    QRectF item;
    const qint64 index = mGetClickInfo(event, &kind, &item);
    if (index < 0 || kind == kClickNone || block->values()[std::size_t(index)].loadState != PicData::kLoaded) {
        clearPressMarks();
        return;
    }
    PicData& record = block->lock()[std::size_t(index)];
    block->unlock();
    // A press on the item may end on its check box, but a press on the check box does not count as
    // a click on the item.
    const bool matches = (kind == kClickCheckBox) ? (record.pressedOnItem || record.pressedOnCheckBox) : record.pressedOnItem;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (matches && index == mClickedDataIndex) {
        // Only a double click on the item opens the detail view. On the name or check box it is
        // handled like a single click.
        if (doubleClick && kind == kClickItem) {
            if (record.loadState == PicData::kLoaded && record.isValid()) {
                repaint();
                if (mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate)
                    detail->setViewMode(0);
                neighbours.mAct_Detail(this, mClickedDataIndex, false);
            }
        } else {
            if (!record.isValid()) {
                // An empty path gives no anchor below, so a Shift click on an invalid record
                // selects no range.
                mLastSelectedPath.clear();
            } else {
                if (mMode == kModeBook || mMode == kModeFilm) {
                    emit trimmingButtonPushRequested(record.trimRect != PicData::wholeRect());
                    emit colorCorrectButtonPushRequested(false);
                }
                const bool wasChecked = record.checked;
                // A click on the picture or name checks an unchecked picture but does not uncheck
                // a checked one. The check box and the menu event switch it both ways.
                if (menuEvent || kind == kClickCheckBox || !record.checked)
                    record.checked = !record.checked;
                if (record.checked) {
                    mRoster->path(index);
                    SelectedImageList::current().addImage(record);
                } else if (wasChecked) {
                    SelectedImageList::current().removeImageFile(record.path);
                }
                // Must come before selected is changed below: a click on the name asks for
                // renaming only if the picture was already selected.
                if (kind == kClickName && record.selected)
                    record.renamePending = 1;
                record.selected = (mClickeModifiers & kCommandKeyMask) ? !record.selected : true;
                repaint();
            }
            // The anchor is kept as a path and turned into an index only now, so it still finds
            // its picture after the order has changed.
            const qint64 anchor = (mClickeModifiers & kShiftKeyMask) && !mLastSelectedPath.isEmpty()
                ? mGetIndexAtPath(mLastSelectedPath)
                : -1;
            if (anchor >= 0) {
                bool changed = false;
                HandleLock<PicData> lock(*block);
                const qint64 count = qint64(lock.size());
                // The range runs upward whichever end was clicked: anchor 2 with a click on 6, and
                // anchor 6 with a click on 2, both select 2 to 6. Invalid records in between are
                // left out.
                const qint64 from = index < anchor ? index : anchor;
                const qint64 to = index < anchor ? std::min(anchor, count - 1) : mClickedDataIndex;
                for (qint64 i = from; i <= to && i < count; ++i) {
                    PicData& met = lock[std::size_t(i)];
                    if (met.isValid() && !met.selected) {
                        met.selected = true;
                        changed = true;
                    }
                }
                if (changed)
                    repaint();
            }
            // Each handled click moves the anchor. After a click on 2 and a Shift click on 6, a
            // Shift click on 9 extends from 6.
            mLastSelectedPath = mRoster->path(index);
            mSendSelectedItemInfoToTreeView(index);
        }
    }
    // finishPress has already called this method when the release of a double click arrives; with
    // the marks gone, that release matches nothing.
    clearPressMarks();
    mClickeModifiers = 0;
    emit countsChanged(mGetNumOfItem(), mGetNumOfCheckedItem());
}

// Clears only the highlight; check marks stay, and redrawing is left to the caller.
void mfpPicView::mClearAllSelection()
{
    if (Handle<PicData>* block = mGetPicDataH(nullptr)) {
        HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records())
            record.selected = false;
    }
}

void mfpPicView::keyPressEvent(QKeyEvent* event)
{
    // True means that keyDown has already run, so the key is not handled twice.
    if (!performKeyEquivalent(event))
        keyDown(event);
}

bool mfpPicView::performKeyEquivalent(QKeyEvent* event)
{
    if (PicViewNeighbours::current().isNameChangeMode())
        return false;
    const std::uint32_t flags = designModifiers(event->modifiers());
    // Takes only keys with Shift or Command. The flag is up while keyDown passes a key on, and
    // refuses one that comes back here during that time.
    if (!(flags & (kShiftKeyMask | kCommandKeyMask)) || _isBlockKeyEvent)
        return false;
    keyDown(event);
    return true;
}

void mfpPicView::keyDown(QKeyEvent* event)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    // Lower case lets Shift+A count as "a".
    const QString text = event->text().toLower();
    if (block && text.startsWith(QLatin1Char(' '))) {
        bool changed = false;
        // Each selected picture is switched on its own: of two selected, one checked and one not,
        // the space key swaps their states. The changes are bracketed as one batch, as in
        // performSelectAction.
        SelectedImageList::current().setSelectingMultiImage(true);
        for (qint64 i = 0; i < qint64(block->size()); ++i) {
            PicData& record = block->lock()[std::size_t(i)];
            block->unlock();
            if (!record.selected)
                continue;
            record.checked = !record.checked;
            changed = true;
            if (record.checked) {
                mRoster->path(i);
                SelectedImageList::current().addImage(record);
            } else {
                SelectedImageList::current().removeImageFile(record.path);
            }
        }
        SelectedImageList::current().setSelectingMultiImage(false);
        if (changed)
            repaint();
    } else if (block && (text.startsWith(QLatin1Char('a')) || event->key() == Qt::Key_A)) {
        // The key code is tested beside the text because, with Control held, the text can be a
        // control character and not the letter.
        HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records())
            record.selected = true;
        repaint();
    }
    // Passed on once, so that the scroll view still scrolls with the keys.
    _isBlockKeyEvent = true;
    QWidget::keyPressEvent(event);
    _isBlockKeyEvent = false;
}
