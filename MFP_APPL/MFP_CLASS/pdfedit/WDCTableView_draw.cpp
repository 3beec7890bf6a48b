// The table's drawing: the cells, the page table's selection outline and
// the rectangle being dragged.

#include "WDCTableView.h"

#include "WDCTableCell.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

// Drawing

void WDCTableView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPointF offset = visibleRect().topLeft();
    // From here on drawing uses plane coordinates, and the dirty rectangle is shifted the other
    // way to match: scrolled down by 200, a dirty top of 10 becomes 210.
    painter.translate(-offset);
    drawRect(painter, QRectF(event->rect()).translated(offset));
}

void WDCTableView::drawRect(QPainter& painter, const QRectF& dirty)
{
    painter.fillRect(dirty, Qt::white);
    if (_cells.empty()) {
        drawNothingMessage(painter, QRectF(QPointF(0, 0), _bounds));
        return;
    }
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        const CellPosition position = index2cell(i);
        const QRectF frame = cellFrameAtCell(position);
        // Cells outside the dirty area are skipped, and so is the anchor update below for them.
        if (!frame.intersects(dirty))
            continue;
        WDCTableCell& cell = *_cells[std::size_t(i)];
        painter.save();
        cell.drawInFrame(frame, *this, painter);
        painter.restore();
        // Painting brings the anchor up to date with a focus set without it, as
        // focusingCellAtIndex does; adjustSize and Shift-click use the result.
        if (position == _selectedCell)
            _selectedCellIndex = i;
        if (mIsPageTableView && cell.isSelected()) {
            QPainterPath outline;
            // The pen is 3 wide and centred on the path, so an inset of 2 keeps the stroke inside
            // the frame, 0.5 to 3.5 from its edge.
            outline.addRoundedRect(cell.selectedFrameRect(frame).adjusted(2, 2, -2, -2), 2, 2);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor::fromRgbF(0.99609375f, 0.7890625f, 0.1171875f, 1.0f), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(outline);
            painter.restore();
        }
    }
    // Drawn last, above the cells; mouseUp sets the size to 0, which ends it.
    if (_trackingRect.width() > 0 && _trackingRect.height() > 0) {
        painter.save();
        painter.fillRect(_trackingRect, QColor::fromRgbF(1, 1, 1, 0.2f));
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(_trackingRect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
    }
}
