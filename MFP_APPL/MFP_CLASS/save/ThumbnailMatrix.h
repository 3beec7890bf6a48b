#pragma once

// One row of thumbnail cells, the common ground of the save preview's page
// matrix and add matrix: cells of one size side by side with a spacing
// between them, one selected column, an action sent when a cell is clicked
// and a double action on a double click. The matrix owns its cells; a cell
// keeps its picture and state when it moves to another column. Main thread
// only.

#include "mfpSavePDFThumbnailCell.h"

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ThumbnailMatrix : public QWidget {
public:
    explicit ThumbnailMatrix(QWidget* parent = nullptr);
    ~ThumbnailMatrix() override;

    void setCellSize(const QSizeF& size) { _cellSize = size; }
    QSizeF cellSize() const { return _cellSize; }
    void setIntercellSpacing(qreal spacing) { _spacing = spacing; }
    qreal intercellSpacing() const { return _spacing; }
    // The distance from one cell's left edge to the next one's.
    qreal pitch() const { return _cellSize.width() + _spacing; }

    int numberOfColumns() const { return static_cast<int>(_cells.size()); }
    // A new column at the end holding a fresh cell.
    mfpSavePDFThumbnailCell* addColumn();
    void removeColumn(int column);
    // Takes the cell out of the row, the columns after it moving left.
    std::unique_ptr<mfpSavePDFThumbnailCell> takeColumn(int column);
    void insertColumn(int column, std::unique_ptr<mfpSavePDFThumbnailCell> cell);
    // nullptr outside the row.
    mfpSavePDFThumbnailCell* cellAtColumn(int column) const;
    // The frame of a column's cell in the matrix.
    QRectF cellFrameAtColumn(int column) const;

    int selectedColumn() const { return _selectedColumn; }
    void selectCellAtColumn(int column);
    // The matrix as wide as its cells and as high as one cell.
    void sizeToCells();

    // Sent when a cell is clicked (after it became the selected column), and
    // on a double click; clickCount() tells which press it was.
    void setAction(std::function<void()> action) { _action = std::move(action); }
    void setDoubleAction(std::function<void()> action) { _doubleAction = std::move(action); }
    int clickCount() const { return _clickCount; }

    // The column a press at `x` hits; -1 in the spacing or outside the row.
    static int columnAt(qreal x, qreal cellWidth, qreal spacing, int columns);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A click on `column`: it becomes the selected one and the action goes out.
    void performClick(int column, int clickCount);
    virtual void sendDoubleAction();

private:
    std::vector<std::unique_ptr<mfpSavePDFThumbnailCell>> _cells;
    QSizeF _cellSize {88, 100};
    qreal _spacing = 0;
    int _selectedColumn = -1;
    int _clickCount = 0;
    std::function<void()> _action;
    std::function<void()> _doubleAction;
};
