/*
 * Lays out equal-sized cells on a plane that may be larger than the viewport, and keeps focus,
 * selection and tooltips for them. Changes to cells, cell size, margin or window size end in
 * adjustSize, which works out columns and rows, sizes the plane and sets the scroller ranges.
 * Positions (row, column) and list indexes are converted with the current column count, so a
 * position kept across a layout pass has to be rebuilt from an index. The focused cell, the anchor
 * index and the cells' own selected flags are three separate states. Selection changes made here
 * set the flags first and then report to the target.
 */
#include "WDCTableView.h"

#include "WDCImageFileCell.h"
#include "WDCTableCell.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Cell sizes of the slider's five steps.
constexpr QSizeF kStepSizes[] = { { 98, 118 }, { 117, 137 }, { 136, 156 }, { 155, 175 }, { 174, 194 } };

// A side of 0 would be a divisor when points are mapped to cells.
double atLeastOne(double side)
{
    // Written so that NaN and infinity fail the test as well and become 1, just as 0 or 0.4 does.
    return std::isfinite(side) && side >= 1 ? side : 1;
}

} // namespace

// The two scroller flags decide the shape of the table: without the vertical one it is a strip
// whose cells take the viewport's height. No layout pass runs here, so the column count stays 0
// and index2cell finds no cell until adjustSize has run.
WDCTableView::WDCTableView(bool horizontalScroller, bool verticalScroller, QWidget* parent)
    : QAbstractScrollArea(parent)
{
    _flags.h = horizontalScroller;
    _flags.v = verticalScroller;
    _flags.border = frameShape() != QFrame::NoFrame;
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    applyScrollerPolicies();
    if (isSingleRow())
        _cellSize.setHeight(atLeastOne(viewport()->height()));
    _bounds = viewport()->size();
}

WDCTableView::~WDCTableView() = default;

// Content

void WDCTableView::addCell(std::shared_ptr<WDCTableCell> cell)
{
    // A null is dropped without layout or action, because loops over the cells use the pointers
    // unchecked.
    if (!cell)
        return;
    _cells.push_back(std::move(cell));
    // The layout comes before the report, so the add target sees a grid that already counts the
    // new cell.
    adjustSize();
    sendAddAction();
}

void WDCTableView::removeAllCells()
{
    _cells.clear();
    // This list holds plain pointers to the cells just released, so it must be emptied together
    // with them.
    _cellsInLastDragArea.clear();
    _selectedCell = kNoCellPosition;
    adjustSize();
    sendAddAction();
}

// The column and row counts stay as they were, so the caller has to run adjustSize afterwards.
// Until then isValidCell still rejects positions past the shortened list, because it also compares
// with the cell count.
void WDCTableView::eraseCells(const std::function<bool(const WDCTableCell&)>& which)
{
    std::erase_if(_cells, [&](const std::shared_ptr<WDCTableCell>& cell) {
        if (!which(*cell))
            return false;
        // Taken out while the cell is still alive; otherwise the rubber band would keep a dangling
        // pointer.
        _cellsInLastDragArea.removeAll(cell.get());
        return true;
    });
}

void WDCTableView::replaceCells(std::vector<std::shared_ptr<WDCTableCell>> cells)
{
    _cells = std::move(cells);
    // The old cells may be gone after the assignment, so pointers remembered from a rubber band
    // cannot be kept.
    _cellsInLastDragArea.clear();
}

// The pointer is borrowed: it stays good while some shared pointer, such as the table's own, holds
// the cell.
WDCTableCell* WDCTableView::tableCellAtCell(CellPosition position) const
{
    if (!isValidCell(position))
        return nullptr;
    return _cells[std::size_t(cell2index(position))].get();
}

// Geometry

CellPosition WDCTableView::index2cell(std::int32_t index) const
{
    // The count is 0 before the first layout and in an empty strip, where the division below would
    // fail.
    if (_numOfCols <= 0)
        return kNoCellPosition;
    // With 4 columns, index 9 becomes row 2, column 1. A negative index gives a negative row or
    // column, which isValidCell refuses.
    return { index / _numOfCols, index % _numOfCols };
}

// The inverse of index2cell, without a range check: with 4 columns, row 2, column 1 gives 9. A
// column beyond the last would run on into the next row, so check the position first.
std::int32_t WDCTableView::cell2index(CellPosition position) const
{
    return position.row * _numOfCols + position.col;
}

// Computed on the table's plane, not in viewport coordinates, and for positions without a cell
// too. With a margin of 10 and cells of 100 by 120, row 1, column 2 starts at x 210, y 120.
QRectF WDCTableView::cellFrameAtCell(CellPosition position) const
{
    return { _leftRightViewMargin + position.col * _cellSize.width(), position.row * _cellSize.height(),
        _cellSize.width(), _cellSize.height() };
}

bool WDCTableView::isValidCell(CellPosition position) const
{
    // The index test is for a last row that is not full: 10 cells in 4 columns make 3 rows, where
    // row 2, column 1 is index 9 and valid, but row 2, column 2 is index 10 and not.
    return position.row >= 0 && position.col >= 0 && position.col < _numOfCols && position.row < _numOfRows
        && cell2index(position) < numOfCells();
}

CellPosition WDCTableView::point2Cell(const QPointF& point) const
{
    // Truncation toward zero: a point in the left margin falls in column 0.
    const double row = point.y() / _cellSize.height();
    const double col = (point.x() - _leftRightViewMargin) / _cellSize.width();
    // Converting a double outside the 32-bit range to an integer is undefined, so such values are
    // turned away before the cast.
    if (!std::isfinite(row) || !std::isfinite(col) || std::fabs(row) > 1e9 || std::fabs(col) > 1e9)
        return kNoCellPosition;
    const CellPosition position { std::int32_t(row), std::int32_t(col) };
    return isValidCell(position) ? position : kNoCellPosition;
}

void WDCTableView::setCellSize(const QSizeF& size)
{
    _cellSize = QSizeF(atLeastOne(size.width()), atLeastOne(size.height()));
    adjustSize();
}

// The margin is stored first so that the single layout pass in the other overload sees both
// values. A negative margin counts as 0.
void WDCTableView::setCellSize(const QSizeF& size, float leftRightViewMargin)
{
    _leftRightViewMargin = std::max(0.0f, leftRightViewMargin);
    setCellSize(size);
}

// The scroller values are the plane coordinates of the viewport's top left corner, so toTable,
// redrawCell and the painting all take their offset from here.
QRectF WDCTableView::visibleRect() const
{
    return { QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), QSizeF(viewport()->size()) };
}

QPointF WDCTableView::toTable(const QPointF& viewportPoint) const
{
    return viewportPoint + visibleRect().topLeft();
}

void WDCTableView::setFrame(const QSizeF& size)
{
    _bounds = size;
    if (isSingleRow())
        _cellSize.setHeight(atLeastOne(size.height()));
    // During a layout pass the new size is only stored; a second pass inside the first would work
    // on half-updated state.
    if (!_flags.adjusting)
        adjustSize();
}

// Example: a plane 800 wide, margin 10 and cells of 175 by 195 give floor(780 / 175) = 4 columns;
// 10 cells then need 3 rows, and the plane becomes at least 585 high. In a strip, columns equal
// cells and the width grows instead.
void WDCTableView::adjustSize(bool windowResized)
{
    const QSizeF b = _bounds;
    const std::int32_t n = numOfCells();
    double perRow = std::floor((b.width() - 2 * _leftRightViewMargin) / _cellSize.width());
    // Not even one cell fits, or the quotient is NaN: the cell is narrowed to the plane's width,
    // so a column always exists for the row division.
    if (!(perRow >= 1)) {
        _cellSize.setWidth(atLeastOne(b.width()));
        perRow = 1;
    }
    // Keeps the cast to a 32-bit integer in range, even for an infinite quotient.
    perRow = std::min(perRow, 1e6);
    std::int32_t cols = 0;
    std::int32_t rows = 0;
    if (isSingleRow()) {
        cols = n;
        rows = 1;
    } else {
        cols = std::int32_t(perRow);
        // Division rounded up: 9 cells in 4 columns give (9 + 3) / 4 = 3 rows.
        rows = n == 0 ? 0 : (n + cols - 1) / cols;
    }
    const QRectF visible = visibleRect();
    const double minWidth = double(float(visible.width() - 2));
    QSizeF size = b;
    // A new cell size or margin resizes the plane too: kept, the last cells
    // could lie beyond it, out of reach of the scrollers.
    if (cols != _numOfCols || rows != _numOfRows || mIsPageTableView || _cellSize != _laidOutCellSize
        || _leftRightViewMargin != _laidOutMargin) {
        _numOfCols = cols;
        _numOfRows = rows;
        _laidOutCellSize = _cellSize;
        _laidOutMargin = _leftRightViewMargin;
        // The same index lies elsewhere once the column count changes: index 9 is row 2, column 1
        // of 4 columns but row 1, column 4 of 5. The focus is therefore rebuilt from the anchor
        // index. An empty strip has no columns and skips this.
        if (cols > 0)
            _selectedCell = index2cell(_selectedCellIndex);
        if (isSingleRow())
            size = QSizeF(std::max(cols * _cellSize.width() + 2 * _leftRightViewMargin, minWidth), b.height());
        else
            size = QSizeF(b.width(), rows * _cellSize.height());
        // A plane shorter than the viewport is stretched to it.
        size.setHeight(std::max(size.height(), visible.height()));
    } else {
        if (cols > 0)
            _selectedCell = index2cell(_selectedCellIndex);
        if (isSingleRow())
            size = QSizeF(std::max(b.width(), minWidth), std::max(b.height(), visible.height()));
    }
    // New ranges can show or hide a scroller and so resize the viewport. The flag makes
    // resizeEvent return at once instead of starting another layout pass.
    _flags.adjusting = true;
    applyContentSize(size);
    // The regions are rectangles on the plane and belong to the old layout, so whoever added them
    // has to add them again after this.
    if (!windowResized)
        resetAllToolTips();
    redrawAll();
    _flags.adjusting = false;
}

void WDCTableView::viewFrameDidChanged()
{
    adjustSize();
}

void WDCTableView::applyContentSize(const QSizeF& size)
{
    _bounds = size;
    const QSize viewportSize = viewport()->size();
    // The range ends where the plane's far edge meets the viewport's: a plane 585 high in a
    // viewport of 400 scrolls from 0 to 185. Rounding up keeps a fractional last pixel reachable,
    // and a plane that fits gets the range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.width())) - viewportSize.width()));
    horizontalScrollBar()->setPageStep(viewportSize.width());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.height())) - viewportSize.height()));
    verticalScrollBar()->setPageStep(viewportSize.height());
    // A step is a quarter of a cell, 43 for a width of 175, and at least 1 so that tiny cells
    // still scroll.
    horizontalScrollBar()->setSingleStep(std::max(1, int(_cellSize.width() / 4)));
    verticalScrollBar()->setSingleStep(std::max(1, int(_cellSize.height() / 4)));
}

void WDCTableView::applyScrollerPolicies()
{
    // With hiding on, a scroller shows exactly when the plane is larger than
    // the visible part in its direction.
    const auto policy = [this](bool had) {
        if (!had)
            return Qt::ScrollBarAlwaysOff;
        return _flags.autoHideScroller ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    };
    setHorizontalScrollBarPolicy(policy(_flags.h));
    setVerticalScrollBarPolicy(policy(_flags.v));
}

// Appearance

void WDCTableView::setDrawBorder(bool border)
{
    _flags.border = border;
    setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
    setFrameShadow(border ? QFrame::Sunken : QFrame::Plain);
    redrawAll();
}

void WDCTableView::setAutoHideScroller(bool autoHide)
{
    _flags.autoHideScroller = autoHide;
    applyScrollerPolicies();
    adjustSize();
}

void WDCTableView::setMultipleSelect(bool multiple)
{
    // Takes effect at the next selectCellAtIndex; cells already selected stay so.
    _flags.multiSelect = multiple;
}

void WDCTableView::setNothingMessage(const QString& message)
{
    _nothingMessage = message;
}

void WDCTableView::drawNothingMessage(QPainter& painter, const QRectF& rect) const
{
    if (_nothingMessage.isEmpty())
        return;
    QFont font = painter.font();
    font.setPointSizeF(15);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter, _nothingMessage);
    painter.restore();
}

// The rectangle is on the plane, as a cell frame is. Where regions overlap, the one added first
// wins, since viewportEvent stops at the first hit.
void WDCTableView::addToolTipRegion(const QRectF& rect, const QString& text)
{
    _toolTips.append({ rect, text });
}

void WDCTableView::resetAllToolTips()
{
    _toolTips.clear();
}

// Targets

void WDCTableView::send(Target& target)
{
    // The guarded pointer turns null when the target object is destroyed, which silences the
    // action. Setting a null target has the same effect.
    if (target.set && target.object && target.action)
        target.action(*this);
}

void WDCTableView::setTarget(QObject* target, Action action)
{
    _target = { target, std::move(action), true };
}

void WDCTableView::sendAction()
{
    send(_target);
}

void WDCTableView::setAddTarget(QObject* target, Action action)
{
    _addTarget = { target, std::move(action), true };
}

void WDCTableView::sendAddAction()
{
    send(_addTarget);
}

void WDCTableView::setDoubleClickAction(Action action, QObject* target)
{
    _doubleClickTarget = { target, std::move(action), true };
}

// Focus and selection

void WDCTableView::selectCellAtIndex(std::int32_t index)
{
    if (index < 0 || index >= numOfCells())
        return;
    _cells[std::size_t(index)]->setSelected(true);
    _selectedCellIndex = index;
    _selectedCell = index2cell(index);
    redrawCell(_selectedCell);
    if (!_flags.multiSelect) {
        for (std::int32_t i = 0; i < numOfCells(); ++i) {
            if (i != index && _cells[std::size_t(i)]->isSelected()) {
                _cells[std::size_t(i)]->setSelected(false);
                redrawCell(index2cell(i));
            }
        }
    }
    // Sent once, after the last flag is settled, so the target can read the selection at once.
    sendAction();
}

void WDCTableView::cellClicked(CellPosition position)
{
    selectCellAtIndex(cell2index(position));
}

// Moves the focus alone: flags and anchor stay and no action is sent. The anchor follows when
// drawRect next paints this cell.
void WDCTableView::focusingCellAtIndex(std::int32_t index)
{
    if (index < 0 || index >= numOfCells())
        return;
    _selectedCell = index2cell(index);
    redrawCell(_selectedCell);
}

// Selected flags and anchor are untouched, so a later layout pass with columns puts the focus back
// at the anchor.
void WDCTableView::unSelectFocusedCell()
{
    _selectedCell = kNoCellPosition;
}

// This is the index of the focused cell, which need not be selected, and it is not range-checked;
// selectedCell does that.
std::int32_t WDCTableView::selectedCellIndex() const
{
    return cell2index(_selectedCell);
}

WDCTableCell* WDCTableView::selectedCell() const
{
    const std::int32_t index = selectedCellIndex();
    if (index < 0 || index >= numOfCells())
        return nullptr;
    return _cells[std::size_t(index)].get();
}

// Asks the cells' flags, not the focus.
bool WDCTableView::hasSelectedCell() const
{
    return std::any_of(_cells.begin(), _cells.end(), [](const auto& cell) { return cell->isSelected(); });
}

QList<WDCTableCell*> WDCTableView::selectedCells() const
{
    QList<WDCTableCell*> selected;
    for (const auto& cell : _cells) {
        if (cell->isSelected())
            selected.append(cell.get());
    }
    return selected;
}

// Focus and anchor stay, so a Shift-click range can still start from the old anchor. The action
// goes out even if nothing was selected.
void WDCTableView::resetAllCellsSelection()
{
    for (const auto& cell : _cells)
        cell->setSelected(false);
    sendAction();
}

void WDCTableView::scrollAtCell(CellPosition position)
{
    const QRectF c = cellFrameAtCell(position);
    const QRectF v = visibleRect();
    if (v.contains(c))
        return;
    QPointF o = v.topLeft();
    if (_flags.h) {
        // The band has the cell's own vertical extent, so the test looks at the horizontal
        // direction alone.
        const QRectF band(v.x(), c.y(), v.width(), c.height());
        if (!band.contains(c)) {
            // Aligns the nearer edge. With 200 to 600 visible, a cell at 100 to 275 moves the
            // origin to 100; with 0 to 400 visible, a cell at 500 to 675 moves it to 275, where
            // the right edges meet.
            if (v.right() > c.right())
                o.rx() += c.x() - v.x();
            else
                o.rx() += c.right() - v.right();
        }
    }
    if (_flags.v) {
        const QRectF band(c.x(), v.y(), c.width(), v.height());
        if (!band.contains(c)) {
            if (v.bottom() > c.bottom())
                o.ry() += c.y() - v.y();
            else
                o.ry() += c.bottom() - v.bottom();
        }
    }
    horizontalScrollBar()->setValue(int(std::lround(o.x())));
    verticalScrollBar()->setValue(int(std::lround(o.y())));
}

bool WDCTableView::becomeFirstResponder()
{
    _firstResponder = true;
    return true;
}

bool WDCTableView::resignFirstResponder()
{
    _firstResponder = false;
    redrawAll();
    return true;
}

void WDCTableView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // A derived class can refuse the focus by returning false, and the widget then gives it up
    // again.
    if (!becomeFirstResponder())
        clearFocus();
}

void WDCTableView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A popup or a window switch leaves the focus where it was.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (_firstResponder)
        resignFirstResponder();
}

// Cell-size slider

void WDCTableView::setSlider(QSlider* slider)
{
    oSlider = slider;
    if (slider)
        slider->setRange(1, 5);
}

std::int32_t WDCTableView::sliderValue() const
{
    return oSlider ? oSlider->value() : 0;
}

void WDCTableView::changeCellSizeIn()
{
    if (!oSlider)
        return;
    if (oSlider->value() < 5)
        oSlider->setValue(oSlider->value() + 1);
    // Runs at the end of the range too, so the step's size is applied again even when the slider
    // could not move.
    changeCellSize(oSlider->value());
}

void WDCTableView::changeCellSizeOut()
{
    if (!oSlider)
        return;
    if (oSlider->value() > 1)
        oSlider->setValue(oSlider->value() - 1);
    changeCellSize(oSlider->value());
}

// Step 3 takes the third entry, 136 by 156. A step outside 1 to 5 keeps the size and just runs the
// layout.
void WDCTableView::changeCellSize(int step)
{
    if (step >= 1 && step <= 5)
        _cellSize = kStepSizes[step - 1];
    adjustSize();
}

std::int32_t WDCTableView::pointInCellImageRect(CellPosition position, const QPointF&) const
{
    const WDCTableCell* cell = tableCellAtCell(position);
    if (!cell)
        return 0;
    // The 2 is what later lets mouseMoveEvent start a drag; the answer depends on the cell's
    // class, not on the point.
    return dynamic_cast<const WDCImageFileCell*>(cell) ? 2 : 1;
}

// Rubber band

bool WDCTableView::hasCellInLastDragArea(const WDCTableCell* cell) const
{
    return _cellsInLastDragArea.contains(cell);
}

void WDCTableView::addCellInLastDragArea(const WDCTableCell* cell)
{
    if (!hasCellInLastDragArea(cell))
        _cellsInLastDragArea.append(cell);
}

void WDCTableView::removeCellInLastDragArea(const WDCTableCell* cell)
{
    _cellsInLastDragArea.removeAll(cell);
}

// Redrawing

void WDCTableView::redrawCell(CellPosition position)
{
    // Goes from the plane to the viewport by taking off the scroll offset, then rounds outward so
    // that fractional edges are repainted too.
    viewport()->update(cellFrameAtCell(position).translated(-visibleRect().topLeft()).toAlignedRect());
}

void WDCTableView::redrawAll()
{
    viewport()->update();
}

// Hooks

void WDCTableView::dragCell(CellPosition, const QPointF&)
{
}

void WDCTableView::setCellSelected(CellPosition)
{
}

// Size changes and tooltips

void WDCTableView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (_flags.adjusting)
        return;
    // The window resized: the grid follows the visible width, the strip the
    // visible height; the tooltip regions stay.
    const QSizeF visible(viewport()->size());
    _bounds = isSingleRow() ? QSizeF(_bounds.width(), visible.height()) : QSizeF(visible.width(), _bounds.height());
    // Must precede adjustSize, which does not set a strip's cell height itself.
    if (isSingleRow())
        _cellSize.setHeight(atLeastOne(visible.height()));
    adjustSize(true);
}

void WDCTableView::scrollContentsBy(int, int)
{
    // No pixels are moved: the next paint reads the new scroller values and draws the viewport
    // afresh.
    viewport()->update();
}

bool WDCTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The regions are kept on the plane, so the pointer position must be shifted by the scroll
        // offset before comparing.
        const QPointF p = toTable(help->pos());
        for (const auto& [rect, text] : _toolTips) {
            if (rect.contains(p)) {
                QToolTip::showText(help->globalPos(), text, viewport());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
