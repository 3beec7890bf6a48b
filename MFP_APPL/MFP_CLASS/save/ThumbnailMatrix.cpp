/*
 * Lays out, paints and hit-tests a single row of cells from the same cell size and spacing.
 * Presses go through columnAt() to performClick(), which records the selection and click count
 * before calling the action. Taking or inserting a cell shifts the selected index so that it stays
 * with its cell.
 */
#include "ThumbnailMatrix.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ThumbnailMatrix::ThumbnailMatrix(QWidget* parent)
    : QWidget(parent)
{
}

ThumbnailMatrix::~ThumbnailMatrix() = default;

mfpSavePDFThumbnailCell* ThumbnailMatrix::addColumn()
{
    // Cells are held by pointer, so the returned address stays valid when the vector grows or
    // columns shift.
    _cells.push_back(std::make_unique<mfpSavePDFThumbnailCell>());
    return _cells.back().get();
}

void ThumbnailMatrix::removeColumn(int column)
{
    // The returned owner is dropped here, which destroys the cell.
    takeColumn(column);
}

std::unique_ptr<mfpSavePDFThumbnailCell> ThumbnailMatrix::takeColumn(int column)
{
    if (column < 0 || column >= numberOfColumns())
        return nullptr;
    auto cell = std::move(_cells[std::size_t(column)]);
    _cells.erase(_cells.begin() + column);
    // With column 3 selected, taking column 1 makes it 2; taking column 3 itself clears the
    // selection, and a later insertColumn() does not bring it back.
    if (_selectedColumn == column)
        _selectedColumn = -1;
    else if (_selectedColumn > column)
        --_selectedColumn;
    return cell;
}

void ThumbnailMatrix::insertColumn(int column, std::unique_ptr<mfpSavePDFThumbnailCell> cell)
{
    // A column equal to the count is allowed and appends.
    if (!cell || column < 0 || column > numberOfColumns())
        return;
    _cells.insert(_cells.begin() + column, std::move(cell));
    if (_selectedColumn >= column)
        ++_selectedColumn;
}

mfpSavePDFThumbnailCell* ThumbnailMatrix::cellAtColumn(int column) const
{
    return column >= 0 && column < numberOfColumns() ? _cells[std::size_t(column)].get() : nullptr;
}

QRectF ThumbnailMatrix::cellFrameAtColumn(int column) const
{
    return QRectF(column * pitch(), 0, _cellSize.width(), _cellSize.height());
}

void ThumbnailMatrix::selectCellAtColumn(int column)
{
    _selectedColumn = cellAtColumn(column) ? column : -1;
}

void ThumbnailMatrix::sizeToCells()
{
    const int columns = numberOfColumns();
    // The last cell has no spacing after it: three cells 88 wide with spacing 4 give 3 * 92 - 4 =
    // 272.
    const qreal width = columns > 0 ? columns * pitch() - _spacing : 0;
    resize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(_cellSize.height())));
}

int ThumbnailMatrix::columnAt(qreal x, qreal cellWidth, qreal spacing, int columns)
{
    const float step = float(cellWidth + spacing);
    if (x < 0 || step <= 0)
        return -1;
    const int column = static_cast<int>(float(x) / step);
    // With cells 88 wide and spacing 4, x = 180 is column 1 with rest 88, still a hit; x = 182 has
    // rest 90 and falls in the spacing.
    const float rest = float(x) - column * step;
    if (rest < 0 || rest > cellWidth || column >= columns)
        return -1;
    return column;
}

void ThumbnailMatrix::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int column = 0; column < numberOfColumns(); ++column) {
        const QRectF frame = cellFrameAtColumn(column);
        if (frame.intersects(rect()))
            _cells[std::size_t(column)]->drawInteriorWithFrame(painter, frame);
    }
}

void ThumbnailMatrix::performClick(int column, int clickCount)
{
    if (!cellAtColumn(column))
        return;
    _selectedColumn = column;
    _clickCount = clickCount;
    if (_action)
        _action();
}

void ThumbnailMatrix::sendDoubleAction()
{
    if (_doubleAction)
        _doubleAction();
}

void ThumbnailMatrix::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    performClick(columnAt(event->position().x(), _cellSize.width(), _spacing, numberOfColumns()), 1);
}

void ThumbnailMatrix::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int column = columnAt(event->position().x(), _cellSize.width(), _spacing, numberOfColumns());
    performClick(column, 2);
    // performClick() ignores a miss, so the column is checked again; this also covers an action
    // that shortened the row.
    if (cellAtColumn(column))
        sendDoubleAction();
}
