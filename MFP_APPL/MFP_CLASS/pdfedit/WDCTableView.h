#pragma once

// The thumbnail table the page editor is built on: equal-sized cells shown as
// a grid of rows and columns or, when the table has no vertical scroller, as
// one horizontal row (a strip). It owns its cells, lays them out, keeps one
// focused cell and a set of selected cells, selects by click, Shift-click,
// Control-click and rubber band, scrolls the least distance that brings a
// cell into view, offers five cell sizes through a slider and reports
// selection changes, content changes and double clicks to target objects.
//
// The scroll area's content is the table's own plane ("bounds"), y downward,
// row 0 at the top; the viewport shows its visible rectangle. A press on a
// cell is followed from the mouse events as they come, without a nested
// event loop. Main thread only.

#include "CellPosition.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSlider;
class WDCTableCell;

class WDCTableView : public QAbstractScrollArea {
public:
    using Action = std::function<void(WDCTableView&)>;

    static constexpr QSizeF kInitialCellSize { 175, 195 };

    // `horizontalScroller` and `verticalScroller`: the scrollers the table may
    // show; without a vertical one the table is a single row.
    WDCTableView(bool horizontalScroller, bool verticalScroller, QWidget* parent = nullptr);
    ~WDCTableView() override;

    // Content.
    std::int32_t numOfCells() const { return std::int32_t(_cells.size()); }
    void addCell(std::shared_ptr<WDCTableCell> cell);
    void removeAllCells();
    WDCTableCell* tableCellAtCell(CellPosition position) const;
    const std::vector<std::shared_ptr<WDCTableCell>>& cells() const { return _cells; }

    // Geometry.
    CellPosition index2cell(std::int32_t index) const;
    std::int32_t cell2index(CellPosition position) const;
    QRectF cellFrameAtCell(CellPosition position) const;
    bool isValidCell(CellPosition position) const;
    bool isSingleRow() const { return !_flags.v; }
    CellPosition point2Cell(const QPointF& point) const;
    QSizeF cellSize() const { return _cellSize; }
    void setCellSize(const QSizeF& size);
    void setCellSize(const QSizeF& size, float leftRightViewMargin);
    float leftRightViewMargin() const { return _leftRightViewMargin; }
    std::int32_t numOfCols() const { return _numOfCols; }
    std::int32_t numOfRows() const { return _numOfRows; }
    // The table's plane and the part of it the viewport shows.
    QSizeF bounds() const { return _bounds; }
    QRectF visibleRect() const;
    // Takes a new size of the plane (the scroll area's resize gives it).
    void setFrame(const QSizeF& size);
    // The layout pass; `windowResized` keeps the tooltip regions.
    void adjustSize(bool windowResized = false);
    void viewFrameDidChanged();

    // Appearance.
    void setDrawBorder(bool border);
    bool drawsBorder() const { return _flags.border; }
    void setAutoHideScroller(bool autoHide);
    void setMultipleSelect(bool multiple);
    bool multipleSelect() const { return _flags.multiSelect; }
    void setNothingMessage(const QString& message);
    void drawNothingMessage(QPainter& painter, const QRectF& rect) const;
    void addToolTipRegion(const QRectF& rect, const QString& text);
    const QList<std::pair<QRectF, QString>>& toolTipRegions() const { return _toolTips; }
    void resetAllToolTips();

    // Targets; an action reaches its target only while the target lives.
    void setTarget(QObject* target, Action action);
    void sendAction();
    void setAddTarget(QObject* target, Action action);
    void sendAddAction();
    void setDoubleClickAction(Action action, QObject* target);

    // Focus and selection.
    void selectCellAtIndex(std::int32_t index);
    virtual void cellClicked(CellPosition position);
    void focusingCellAtIndex(std::int32_t index);
    void unSelectFocusedCell();
    CellPosition focusedCell() const { return _selectedCell; }
    std::int32_t selectedCellIndex() const;
    // The anchor of Shift-click ranges, as last brought up to date.
    std::int32_t anchorIndex() const { return _selectedCellIndex; }
    WDCTableCell* selectedCell() const;
    bool hasSelectedCell() const;
    QList<WDCTableCell*> selectedCells() const;
    void resetAllCellsSelection();
    void scrollAtCell(CellPosition position);

    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const { return _firstResponder; }

    // The cell-size slider (not owned); its value 1 to 5 is the size step.
    void setSlider(QSlider* slider);
    void changeCellSizeIn();
    void changeCellSizeOut();
    void changeCellSize(int step);
    std::int32_t sliderValue() const;

    // 2 for an image-file cell, 1 for any other cell, 0 for no cell.
    std::int32_t pointInCellImageRect(CellPosition position, const QPointF& point) const;

    bool hasCellInLastDragArea(const WDCTableCell* cell) const;
    void addCellInLastDragArea(const WDCTableCell* cell);
    void removeCellInLastDragArea(const WDCTableCell* cell);
    QRectF trackingRect() const { return _trackingRect; }

    // Marks a cell's frame, or the whole table, for redrawing.
    void redrawCell(CellPosition position);
    void redrawAll();

protected:
    // Hooks: a drag leaving an image-file cell, and a cell the rubber band
    // reaches or leaves. The table itself does nothing.
    virtual void dragCell(CellPosition position, const QPointF& pressPoint);
    virtual void setCellSelected(CellPosition position);
    virtual void drawRect(QPainter& painter, const QRectF& dirty);

    void setFocusedCell(CellPosition position) { _selectedCell = position; }
    void setAnchorIndex(std::int32_t index) { _selectedCellIndex = index; }
    void setPageTableView(bool pageTable) { mIsPageTableView = pageTable; }
    // Takes cells out without a layout pass or actions.
    void eraseCells(const std::function<bool(const WDCTableCell&)>& which);
    // Puts `cells` in place of all cells, in their order, without a layout
    // pass or actions.
    void replaceCells(std::vector<std::shared_ptr<WDCTableCell>> cells);

    // The point of a viewport event on the table's plane.
    QPointF toTable(const QPointF& viewportPoint) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Target {
        QPointer<QObject> object;
        Action action;
        bool set = false;
    };
    // A press on a cell, followed until the mouse leaves its clickable area
    // or is released.
    struct Press {
        CellPosition position;
        QRectF area;
        std::int32_t kind = 0;
        Qt::KeyboardModifiers modifiers;
        QPointF point;
    };

    void mouseDown(const QPointF& point, Qt::KeyboardModifiers modifiers, int clickCount);
    void mouseDragged(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void mouseUp();
    void send(Target& target);
    void applyContentSize(const QSizeF& size);
    void applyScrollerPolicies();
    void autoscrollTo(const QPointF& point);

    QPointer<QSlider> oSlider;
    QSizeF _cellSize = kInitialCellSize;
    float _leftRightViewMargin = 0;
    std::int32_t _numOfCols = 0;
    std::int32_t _numOfRows = 0;
    std::vector<std::shared_ptr<WDCTableCell>> _cells;
    QList<const WDCTableCell*> _cellsInLastDragArea;
    CellPosition _selectedCell = kNoCellPosition;
    std::int32_t _selectedCellIndex = 0;
    Target _target;
    Target _addTarget;
    Target _doubleClickTarget;
    bool _firstResponder = false;
    QString _nothingMessage;
    QRectF _trackingRect;
    QPointF _trackingStartPos { -1, -1 };
    bool mIsPageTableView = false;
    struct {
        bool multiSelect = false;
        bool h = false;
        bool v = false;
        bool border = false;
        bool adjusting = false;
        bool autoHideScroller = true;
    } _flags;
    QSizeF _bounds;
    QSizeF _laidOutCellSize;
    float _laidOutMargin = 0;
    QList<std::pair<QRectF, QString>> _toolTips;
    std::optional<Press> _press;
};
