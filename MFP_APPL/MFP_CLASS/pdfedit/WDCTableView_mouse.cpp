// The table's mouse handling: clicks, selection by dragging a rectangle,
// dragging cells and scrolling while dragging.

#include "WDCTableView.h"

#include "WDCTableCell.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// Mouse

void WDCTableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mouseDown(toTable(event->position()), event->modifiers(), 1);
}

void WDCTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mouseDown(toTable(event->position()), event->modifiers(), 2);
}

// A press on a cell's clickable part is just remembered here; release or leaving the area decides
// what it does. Any other press leaves _press empty, so the moves that follow draw a rubber band.
void WDCTableView::mouseDown(const QPointF& p, Qt::KeyboardModifiers modifiers, int clickCount)
{
    _press.reset();
    const CellPosition position = point2Cell(p);
    if (!isValidCell(position)) {
        redrawAll();
        return;
    }
    const std::int32_t kind = pointInCellImageRect(position, p);
    if (clickCount == 2) {
        // The press was cleared above, so the release after a double click does not select again.
        send(_doubleClickTarget);
        return;
    }
    const QRectF area = tableCellAtCell(position)->clickableAreaInFrame(cellFrameAtCell(position));
    if (!area.contains(p))
        return;
    _press = Press { position, area, kind, modifiers, p };
}

void WDCTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF p = toTable(event->position());
    if (_press) {
        if (_press->area.contains(p))
            return;
        // The mouse left the pressed cell: select it and, for a picture, drag.
        const Press press = *_press;
        // Cleared before the calls below, so that the release finds no press and does not click
        // the cell a second time.
        _press.reset();
        // A page not selected is dragged alone, as a click would select it
        // alone: the pages selected before (the first page, when the editor
        // opens) stay where they are. Shift or Ctrl adds it to them.
        WDCTableCell* cell = tableCellAtCell(press.position);
        if (cell && !cell->isSelected()) {
            if (!(press.modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
                resetAllCellsSelection();
            cellClicked(press.position);
        }
        // The cell is looked up again because the actions sent above may have changed the table.
        if (press.kind == 2 && tableCellAtCell(press.position))
            dragCell(press.position, press.point);
        return;
    }
    mouseDragged(p, event->modifiers());
}

void WDCTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (_press) {
        const Press press = *_press;
        _press.reset();
        // The table may have changed since the press, so the stored position is checked again.
        if (isValidCell(press.position)) {
            if (press.modifiers & Qt::ControlModifier) {
                cellClicked(press.position);
            } else if (press.modifiers & Qt::ShiftModifier) {
                const std::int32_t a = cell2index(press.position);
                const std::int32_t b = _selectedCellIndex;
                // With the anchor at 2 and a press on 6, cells 2 to 6 are flagged, in either
                // direction. The limits guard against an anchor that no longer matches the cell
                // count.
                for (std::int32_t i = std::max(0, std::min(a, b)); i <= std::max(a, b) && i < numOfCells(); ++i)
                    _cells[std::size_t(i)]->setSelected(true);
                // Cleared so that cellClicked meets this cell unselected. It then selects it,
                // makes it the new anchor and reports once for the whole range.
                tableCellAtCell(press.position)->setSelected(false);
                cellClicked(press.position);
            } else {
                // The target hears twice: first with nothing selected, then with the clicked cell.
                resetAllCellsSelection();
                cellClicked(press.position);
            }
        }
    }
    mouseUp();
}

// The first move only records the start, marked as unset by x = -1; later moves span the rectangle
// and tell the hook about picture cells that enter or leave it.
void WDCTableView::mouseDragged(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if (_trackingStartPos.x() == -1) {
        if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
            resetAllCellsSelection();
        _cellsInLastDragArea.clear();
        _trackingStartPos = p;
    } else {
        // The corners are sorted and clamped to the plane, so dragging up and left works: from
        // (300, 200) to (100, 50) gives a rectangle at (100, 50), 200 by 150.
        QPointF from(std::max(0.0, std::min(_trackingStartPos.x(), p.x())),
            std::max(0.0, std::min(_trackingStartPos.y(), p.y())));
        QPointF to(std::min(_bounds.width(), std::max(_trackingStartPos.x(), p.x())),
            std::min(_bounds.height(), std::max(_trackingStartPos.y(), p.y())));
        from = QPointF(double(float(from.x())), double(float(from.y())));
        to = QPointF(double(float(to.x())), double(float(to.y())));
        _trackingRect = QRectF(from, QSizeF(std::max(0.0, to.x() - from.x()), std::max(0.0, to.y() - from.y())));
        for (std::int32_t i = 0; i < numOfCells(); ++i) {
            auto* cell = dynamic_cast<WDCImageFileCell*>(_cells[std::size_t(i)].get());
            if (!cell)
                continue;
            const CellPosition position = index2cell(i);
            const bool inside = cell->testHitImageRect(_trackingRect, cellFrameAtCell(position));
            // Comparing with the previous move calls setCellSelected once per crossing, not on
            // each move while the cell stays inside.
            const bool was = hasCellInLastDragArea(cell);
            if (inside && !was) {
                addCellInLastDragArea(cell);
                setCellSelected(position);
            } else if (was && !inside) {
                removeCellInLastDragArea(cell);
                setCellSelected(position);
            }
        }
        redrawAll();
    }
    autoscrollTo(p);
}

// Scrolls just far enough to bring the point to the edge: with 0 to 400 visible, y = 430 scrolls
// to 30. The scroller limits the value to its range. It runs per move event, so holding the mouse
// still does not scroll on.
void WDCTableView::autoscrollTo(const QPointF& p)
{
    const QRectF v = visibleRect();
    if (p.x() < v.left())
        horizontalScrollBar()->setValue(int(p.x()));
    else if (p.x() > v.right())
        horizontalScrollBar()->setValue(int(std::ceil(p.x() - v.width())));
    if (p.y() < v.top())
        verticalScrollBar()->setValue(int(p.y()));
    else if (p.y() > v.bottom())
        verticalScrollBar()->setValue(int(std::ceil(p.y() - v.height())));
}

void WDCTableView::mouseUp()
{
    _trackingStartPos = QPointF(-1, -1);
    if (_trackingRect.width() != 0 || _trackingRect.height() != 0) {
        // The old rectangle must be marked before its size is lost; one extra pixel on each side
        // covers the rounded edges.
        viewport()->update(_trackingRect.translated(-visibleRect().topLeft()).toAlignedRect().adjusted(-1, -1, 1, 1));
        _trackingRect.setSize(QSizeF(0, 0));
    }
    _cellsInLastDragArea.clear();
}
