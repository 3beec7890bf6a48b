/*
 * Runs the page table: fills it with one cell per picture file or PDF page, and reorders, turns,
 * adds and deletes pages on notifications, keys and drags. Each change hands the undo manager a
 * record, the sorting kind before the cells change and the rotation kind after, and undoNotified
 * plays a record back. Selection lives in the cells, while focus and anchor are positions in the
 * table, so they have to be set again after a reorder. During a drag, _dragCellIndex holds the
 * source and _dropDest the marked insertion place, which drawRect shows and performDrop uses.
 */
#include "WDCImagePageTableView.h"

#include "NotificationCenter.h"
#include "PDFSheafUtility.h"
#include "WDCImagePage.h"
#include "WDCImagePageCell.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace {

// The colour of the insertion marker.
const QColor kInsertColor(0x2f, 0x6f, 0xd8);

} // namespace

WDCImagePageTableView::WDCImagePageTableView(bool horizontalScroller, bool verticalScroller, QWidget* parent)
    : WDCImageTableView(horizontalScroller, verticalScroller, parent)
{
    setPageTableView(true);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The callbacks capture this without owning it, so the destructor has to remove the observer
    // before the table is gone.
    center.addObserver(this, QString::fromLatin1(kPDFEditDeleteSelectedImages), nullptr,
        [this](const Notification&) { requiredDeletingImages(); });
    center.addObserver(this, QString::fromLatin1(kPDFEditAddImages), nullptr, [this](const Notification& note) {
        requiredAddImage(note.userInfo.value(QStringLiteral("paths")).toStringList());
    });
    center.addObserver(this, QString::fromLatin1(kPDFEditDoUndo), nullptr, [this](const Notification& note) {
        // The cast checks nothing: whoever posts this notification must pass a PDFUndoRecord as
        // its object.
        if (note.object)
            undoNotified(*static_cast<const PDFUndoRecord*>(note.object));
    });
}

WDCImagePageTableView::~WDCImagePageTableView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

WDCImagePageCell* WDCImagePageTableView::pageCellAt(std::int32_t index) const
{
    if (index < 0 || index >= numOfCells())
        return nullptr;
    // Gives null for an index out of range and also for a cell of another kind, so callers need
    // just one check.
    return dynamic_cast<WDCImagePageCell*>(cells()[std::size_t(index)].get());
}

bool WDCImagePageTableView::isInWindow() const
{
    // isVisibleTo asks whether the table would show once its window does, so a table on a hidden
    // tab is left out while one in a window not yet shown still counts. A table that is its own
    // window has no such parent to ask.
    return window() == this ? isVisible() : isVisibleTo(window());
}

bool WDCImagePageTableView::hasThumbnailAt(std::int32_t index) const
{
    const WDCImagePageCell* cell = pageCellAt(index);
    return cell && cell->imagePage() && !cell->imagePage()->thumbnail().isNull();
}

// Content

void WDCImagePageTableView::addFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (WDCImagePage::isPdfPath(path)) {
            // PDF pages count from 1, and each gets its own item and cell: a file of 3 pages adds
            // pages 1, 2 and 3. A count of 0 adds nothing. A picture file becomes a single cell
            // with page number -1.
            const std::int32_t count = PDFSheafUtility::numOfPagesFromPDFFile(path);
            for (std::int32_t page = 1; page <= count; ++page)
                addCell(WDCImagePageCell::imagePageCellWithImagePage(WDCImagePage::imagePageAtPath(path, page)));
        } else {
            addCell(WDCImagePageCell::imagePageCellWithImagePage(WDCImagePage::imagePageAtPath(path, -1)));
        }
    }
    // Size and action follow once after the last file, not per cell.
    adjustSize();
    sendAction();
}

void WDCImagePageTableView::setFiles(const QStringList& paths)
{
    removeAllCells();
    addFiles(paths);
}

QStringList WDCImagePageTableView::files() const
{
    QStringList paths;
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        if (const WDCImagePageCell* cell = pageCellAt(i))
            paths.append(cell->imagePage()->path());
    }
    return paths;
}

void WDCImagePageTableView::setImagePageCells(std::vector<std::shared_ptr<WDCTableCell>> newCells)
{
    replaceCells(std::move(newCells));
    adjustSize();
    sendAction();
}

QList<std::shared_ptr<WDCImagePage>> WDCImagePageTableView::imagePages() const
{
    QList<std::shared_ptr<WDCImagePage>> pages;
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        if (const WDCImagePageCell* cell = pageCellAt(i))
            pages.append(cell->sharedImagePage());
    }
    return pages;
}

QList<std::shared_ptr<WDCImagePage>> WDCImagePageTableView::selectedImagePages() const
{
    QList<std::shared_ptr<WDCImagePage>> pages;
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        const WDCImagePageCell* cell = pageCellAt(i);
        if (cell && cell->isSelected())
            pages.append(cell->sharedImagePage());
    }
    return pages;
}

WDCImagePage* WDCImagePageTableView::focusedImagePage() const
{
    // With no focus the position is not valid and has no index to convert, so it is tested first.
    if (!isValidCell(focusedCell()))
        return nullptr;
    const WDCImagePageCell* cell = pageCellAt(cell2index(focusedCell()));
    return cell ? cell->imagePage() : nullptr;
}

float WDCImagePageTableView::focusedImageAngle() const
{
    const WDCImagePage* page = focusedImagePage();
    return page ? page->angle() : 0;
}

std::int32_t WDCImagePageTableView::focusedPageNum() const
{
    const WDCImagePage* page = focusedImagePage();
    return page ? page->pageNo() : -1;
}

std::optional<WDCImagePageTableView::SelectionInfo> WDCImagePageTableView::selectionInfo() const
{
    const WDCImagePage* page = focusedImagePage();
    if (!page || page->path().isEmpty())
        return std::nullopt;
    // The path is that of the focused page, but the number counts the selected pages, so it can be
    // 0 while a page has the focus.
    return SelectionInfo { page->path(), std::int32_t(selectedImagePages().size()) };
}

bool WDCImagePageTableView::areSelectedCellsValid() const
{
    const auto selected = selectedImagePages();
    // none_of is true for an empty range, so an empty selection has to be refused separately.
    if (selected.isEmpty())
        return false;
    return std::none_of(selected.begin(), selected.end(), [](const auto& page) { return page->isInvalid(); });
}

std::int32_t WDCImagePageTableView::numOfValidImages() const
{
    std::int32_t count = 0;
    for (const auto& page : imagePages())
        count += page->isInvalid() ? 0 : 1;
    return count;
}

std::int32_t WDCImagePageTableView::indexOfCell(const WDCTableCell* cell) const
{
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        if (cells()[std::size_t(i)].get() == cell)
            return i;
    }
    // The -1 is relied on: a cell adds 1 to get its place label, and insertSelectedCellsTo skips
    // restoring the focus.
    return -1;
}

std::int32_t WDCImagePageTableView::indexOfTopSelectedCell() const
{
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        if (cells()[std::size_t(i)]->isSelected())
            return i;
    }
    return -1;
}

std::int32_t WDCImagePageTableView::indexOfLastSelectedCell() const
{
    for (std::int32_t i = numOfCells() - 1; i >= 0; --i) {
        if (cells()[std::size_t(i)]->isSelected())
            return i;
    }
    return -1;
}

// Changes

void WDCImagePageTableView::storeSortingUndo()
{
    TSRPDFUndoManager& undo = TSRPDFUndoManager::sharedManager();
    // The focused cell is handed over before the record is made, here as in setSelectedCellRotate;
    // undoNotified gets it back as the record's preview.
    undo.setPreviewedCell(focusedCell());
    undo.setUndoForSorting(cells(), anchorIndex());
}

void WDCImagePageTableView::insertSelectedCellsTo(std::int32_t insertion)
{
    if (numOfCells() == 0)
        return;
    // The order and anchor have to be recorded before anything moves.
    storeSortingUndo();
    const auto& all = cells();
    // Finds the anchor, the first unselected cell at or after the insertion place; a selected cell
    // there moves a on by one. With A B* C D* E, where * marks selected, and insertion 3, D is
    // passed over and E becomes the anchor. A null anchor means the end of the table.
    std::int32_t a = insertion;
    const WDCTableCell* anchor = nullptr;
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        if (i < a)
            continue;
        if (all[std::size_t(i)]->isSelected()) {
            ++a;
            continue;
        }
        anchor = all[std::size_t(i)].get();
        break;
    }
    const std::int32_t focused = anchorIndex();
    // The focus is kept as a cell, not an index, because the index changes with the order. The
    // pointer stays valid, as every cell returns to the table below.
    const WDCTableCell* remembered
        = focused >= 0 && focused < numOfCells() ? all[std::size_t(focused)].get() : nullptr;
    std::vector<std::shared_ptr<WDCTableCell>> moved;
    std::vector<std::shared_ptr<WDCTableCell>> rest;
    // Both groups keep their relative order. In the example above, moved is B D and rest is A C E,
    // and the result is A C B D E. If all cells are selected, rest is empty and the order stays as
    // it was.
    for (const auto& cell : all)
        (cell->isSelected() ? moved : rest).push_back(cell);
    // The default is the end, kept when there is no anchor.
    std::size_t position = rest.size();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i].get() == anchor) {
            position = i;
            break;
        }
    }
    rest.insert(rest.begin() + std::ptrdiff_t(position), moved.begin(), moved.end());
    replaceCells(std::move(rest));
    const std::int32_t newIndex = indexOfCell(remembered);
    if (newIndex >= 0) {
        setAnchorIndex(newIndex);
        setFocusedCell(index2cell(newIndex));
    }
    adjustSize();
    redrawAll();
    sendAction();
}

void WDCImagePageTableView::setSelectedCellRotate(bool right)
{
    std::vector<std::shared_ptr<WDCTableCell>> turned;
    // The focused page is taken once before the loop; turning changes neither cells nor focus.
    const WDCImagePage* focused = focusedImagePage();
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        WDCImagePageCell* cell = pageCellAt(i);
        if (!cell || !cell->isSelected())
            continue;
        cell->imagePage()->setRotate(right);
        turned.push_back(cells()[std::size_t(i)]);
        // The action is sent only when the focused page itself turns; a focused page outside the
        // selection leaves it unsent.
        if (cell->imagePage() == focused)
            sendAction();
    }
    if (!turned.empty()) {
        TSRPDFUndoManager& undo = TSRPDFUndoManager::sharedManager();
        undo.setPreviewedCell(focusedCell());
        // One record covers the whole group, so a single undo turns all of these pages back the
        // other way. Nothing is recorded when no page was selected.
        PDFUndoRecord record;
        record.kind = PDFUndoRecord::Kind::Rotation;
        record.cells = std::move(turned);
        record.reverseRight = !right;
        undo.setUndo(std::move(record));
    }
    redrawAll();
}

void WDCImagePageTableView::requiredDeletingImages()
{
    // The notification reaches every living page table, and only the one showing in its window
    // acts on it.
    if (!isInWindow())
        return;
    storeSortingUndo();
    removeSelectedImage();
}

void WDCImagePageTableView::requiredAddImage(const QStringList& paths)
{
    if (!isInWindow())
        return;
    // Read before the files are added, because only a table that was empty gets its first page
    // clicked afterwards; otherwise selection and focus are left alone.
    const bool wasEmpty = numOfCells() == 0;
    storeSortingUndo();
    addFiles(paths);
    if (wasEmpty && numOfCells() > 0)
        cellClicked(index2cell(0));
}

void WDCImagePageTableView::undoNotified(const PDFUndoRecord& record)
{
    // The preview is a position recorded under the old layout.
    if (record.preview)
        setFocusedCell(*record.preview);
    if (record.kind == PDFUndoRecord::Kind::Sorting) {
        // The selected flags live in the shared cells and may have changed since the record was
        // made. They are cleared first so that exactly the recorded ones end up selected.
        for (const auto& cell : record.cells)
            cell->setSelected(false);
        // The record owns its cells, so deleted pages come back, and pages added since are
        // dropped.
        replaceCells(record.cells);
        setAnchorIndex(record.focusedIndex);
        for (const auto& cell : record.selected)
            cell->setSelected(true);
        adjustSize();
        sendAction();
    } else {
        if (!record.cells.empty() && numOfCells() > 0) {
            for (const auto& cell : cells())
                cell->setSelected(false);
            for (const auto& cell : record.cells) {
                // A quarter turn the other way restores the picture, so the record needs no copy
                // of the old angle or thumbnail.
                if (auto* pageCell = dynamic_cast<WDCImagePageCell*>(cell.get()))
                    pageCell->imagePage()->setRotate(record.reverseRight);
                cell->setSelected(true);
            }
            // Set again after the pages are turned and selected, so the recorded position is the
            // focus when the action is sent.
            if (record.preview)
                setFocusedCell(*record.preview);
        }
        sendAction();
    }
    redrawAll();
}

// Selection

void WDCImagePageTableView::selectAll()
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        // Pages still loading or invalid have no thumbnail and are left as they are.
        if (hasThumbnailAt(i))
            cells()[std::size_t(i)]->setSelected(true);
    }
    redrawAll();
    sendAction();
}

void WDCImagePageTableView::unselectAll()
{
    for (const auto& cell : cells())
        cell->setSelected(false);
    // Focus goes together with the selection. No action is sent here, so a caller that needs one
    // sends it after setting the new state.
    setFocusedCell(kNoCellPosition);
    redrawAll();
}

bool WDCImagePageTableView::resignFirstResponder()
{
    // Names the WDCTableView version directly and reports success whatever that returns.
    WDCTableView::resignFirstResponder();
    return true;
}

void WDCImagePageTableView::cellClicked(CellPosition position)
{
    WDCTableCell* cell = tableCellAtCell(position);
    if (!cell)
        return;
    // Flips the clicked cell and leaves the others to selectCell; unlike setCellSelected, it also
    // takes pages without a thumbnail.
    cell->setSelected(!cell->isSelected());
    selectCell(position);
    redrawAll();
    sendAction();
}

void WDCImagePageTableView::setCellSelected(CellPosition position)
{
    if (!isValidCell(position) || !hasThumbnailAt(cell2index(position)))
        return;
    WDCTableCell* cell = tableCellAtCell(position);
    // Despite the name this flips the state, so a second call on the same cell deselects it, and
    // the focus does not move.
    cell->setSelected(!cell->isSelected());
    redrawAll();
    sendAction();
}

void WDCImagePageTableView::keyPressEvent(QKeyEvent* event)
{
    if (numOfCells() == 0)
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->key() == Qt::Key_A && (mods & Qt::ControlModifier)) {
        selectAll();
        return;
    }
    const CellPosition focus = focusedCell();
    if (event->key() == Qt::Key_Space) {
        if (isValidCell(focus)) {
            cellClicked(focus);
            redrawCell(focus);
        }
        return;
    }
    bool backward = false;
    std::int32_t step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // In a single row there is nothing above or below to go to.
        if (isSingleRow())
            return;
        backward = event->key() == Qt::Key_Up;
        // Up and Down move by a whole row in index terms: with 4 columns, Down from 2 goes to 6.
        // Left and Right move by 1 and so cross from one row to the next.
        step = backward ? -numOfCols() : numOfCols();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        backward = event->key() == Qt::Key_Left;
        step = backward ? -1 : 1;
        break;
    default:
        return;
    }
    if (!isValidCell(focus))
        return;
    std::int32_t index = cell2index(focus) + step;
    // A target beyond either end is dropped, with no wrapping and no stop at the last cell.
    if (index < 0 || index >= numOfCells())
        return;
    if (!hasThumbnailAt(index)) {
        std::int32_t found = -1;
        // Looks on one cell at a time in the direction of the key, also for Up and Down: if 6 has
        // no thumbnail, 7 is tried, then 8. If none is found, focus and selection stay.
        for (std::int32_t i = index; i >= 0 && i < numOfCells() && found < 0; i += backward ? -1 : 1)
            found = hasThumbnailAt(i) ? i : -1;
        if (found < 0)
            return;
        index = found;
    }
    // Without Ctrl or Shift the selection is replaced, with either it grows. unselectAll also
    // clears the focus, so the new focus must be set after it; the old position is still held in
    // focus for the redraw.
    if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier)))
        unselectAll();
    const CellPosition next = index2cell(index);
    setFocusedCell(next);
    cells()[std::size_t(index)]->setSelected(true);
    if (isValidCell(focus))
        redrawCell(focus);
    redrawCell(next);
    scrollAtCell(next);
    sendAction();
}

// Drag and drop

std::int32_t WDCImagePageTableView::indexOfInsertionAtPos(const QPointF& point) const
{
    const QSizeF size = cellSize();
    // At least one row is tried, even when the table has none.
    for (std::int32_t row = 0; row < std::max(1, numOfRows()); ++row) {
        for (std::int32_t col = 0; col < numOfCols(); ++col) {
            const QRectF rect(leftRightViewMargin() + col * size.width(), row * size.height(), size.width(),
                size.height());
            // The left half means before the cell, the right half after it: with 4 columns, the
            // right half of row 1, column 2 gives 4 + 2 + 1 = 7. Empty places after the last cell
            // count too, so the result can exceed the number of cells; canDropTo turns such values
            // down.
            if (rect.contains(point))
                return row * numOfCols() + col + (point.x() > rect.center().x() ? 1 : 0);
        }
    }
    return -1;
}

bool WDCImagePageTableView::canDropTo(std::int32_t d, std::int32_t s) const
{
    // An insertion place equal to the number of cells is allowed and means the end.
    if (d < 0 || d > numOfCells())
        return false;
    // The places just before and just after the dragged cell would leave it where it is: for s = 2
    // these are 2 and 3.
    return d != s && d != s + 1;
}

QRectF WDCImagePageTableView::dropDestRect(std::int32_t d, std::int32_t s) const
{
    if (d > numOfCells() || d < 0)
        return {};
    // Going forward, the marker sits at the right edge of the cell before the place; going
    // backward, at the left edge of the cell at the place. From 1 to 4 it is the right edge of
    // cell 3, which also works at the end of the table, where cell d does not exist.
    const std::int32_t markerIndex = d > s ? d - 1 : d;
    if (markerIndex < 0 || markerIndex >= numOfCells())
        return {};
    const CellPosition position = index2cell(markerIndex);
    const QRectF area = WDCImagePageCell::frameArea(cellFrameAtCell(position));
    const double gridX = leftRightViewMargin() + position.col * cellSize().width() + (d > s ? cellSize().width() : 0);
    // The 4 point wide marker is centred on the line between two cells and stays 4 points inside
    // the card at top and bottom.
    return { gridX - 2, area.y() + 4, 4, area.height() - 8 };
}

bool WDCImagePageTableView::draggingUpdated(const QPointF& point, const QObject* source)
{
    std::int32_t destination = -1;
    if (acceptsDropFrom(source)) {
        const std::int32_t index = indexOfInsertionAtPos(point);
        if (canDropTo(index, _dragCellIndex))
            destination = index;
    }
    // Moves arrive all through a drag, so the table is redrawn only when the marked place changes.
    if (destination != _dropDest) {
        _dropDest = destination;
        redrawAll();
    }
    return destination >= 0;
}

void WDCImagePageTableView::draggingExited()
{
    _dropDest = -1;
    redrawAll();
}

bool WDCImagePageTableView::performDrop(const QObject* source)
{
    if (!acceptsDropFrom(source)) {
        draggingExited();
        return false;
    }
    // With no marked place the order stays as it is, but the drop still counts as handled.
    if (_dropDest >= 0)
        insertSelectedCellsTo(_dropDest);
    _dropDest = -1;
    redrawAll();
    return true;
}

void WDCImagePageTableView::dragCell(CellPosition position, const QPointF&)
{
    if (!supportsDragAndDrop())
        return;
    auto* cell = dynamic_cast<WDCImagePageCell*>(tableCellAtCell(position));
    if (!cell)
        return;
    // The cell ignores the rect and uses the size it was last drawn with; one not drawn yet gives
    // a null image, and no drag starts.
    QImage image = cell->draggingImage(QRectF());
    if (image.isNull())
        return;
    // The source index holds only while runCellDrag runs; draggingUpdated and drawRect measure the
    // drop place against it.
    _dragCellIndex = cell2index(position);
    runCellDrag(position, std::move(image), Qt::MoveAction);
    _dragCellIndex = -1;
}

void WDCImagePageTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is decided by the data and its source alone. The place under the pointer is judged
    // at each move, and Qt sends no moves to a widget that refused the enter event.
    if (takesDrag(*event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void WDCImagePageTableView::dragMoveEvent(QDragMoveEvent* event)
{
    // The event has widget coordinates, while insertion places are worked out in those of the
    // table.
    if (draggingUpdated(toTable(event->position()), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void WDCImagePageTableView::dragLeaveEvent(QDragLeaveEvent*)
{
    draggingExited();
}

void WDCImagePageTableView::dropEvent(QDropEvent* event)
{
    if (performDrop(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void WDCImagePageTableView::drawRect(QPainter& painter, const QRectF& dirty)
{
    // The cells are painted first so that the marker lies on top of them.
    WDCImageTableView::drawRect(painter, dirty);
    if (_dropDest < 0)
        return;
    const QRectF marker = dropDestRect(_dropDest, _dragCellIndex);
    // A place that no longer matches a cell, as after the table shrank, gives an empty rect and is
    // forgotten.
    if (marker.isEmpty()) {
        _dropDest = -1;
        return;
    }
    painter.save();
    painter.setPen(QPen(kInsertColor, 4));
    painter.drawLine(QPointF(marker.center().x(), marker.top()), QPointF(marker.center().x(), marker.bottom()));
    painter.restore();
}
