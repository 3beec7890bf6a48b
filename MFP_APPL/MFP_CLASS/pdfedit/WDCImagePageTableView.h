#pragma once

// The page editor's table of pages: a grid on the thumbnail tab, a strip on
// the preview tab. Each cell is one page (a picture file or one page of a
// PDF). The selected pages are reordered by index or by dragging them inside
// the table, turned by quarter turns, added and deleted; each change leaves
// one undo record with the undo manager, and an undo puts the saved cells
// back. Drops are taken only from this same table. Main thread only.

#include "TSRPDFUndoManager.h"
#include "WDCImageTableView.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class WDCImagePage;
class WDCImagePageCell;

// Posted by the editor window: the page tables append the paths of the
// userInfo's "paths", or delete their selected pages.
inline constexpr char kPDFEditAddImages[] = "MFPAddImagesNotification";
inline constexpr char kPDFEditDeleteSelectedImages[] = "MFPDeleteSelectedImagesNotification";

class WDCImagePageTableView : public WDCImageTableView {
public:
    struct SelectionInfo {
        QString path;
        std::int32_t numImages = 0;
    };

    WDCImagePageTableView(bool horizontalScroller, bool verticalScroller, QWidget* parent = nullptr);
    ~WDCImagePageTableView() override;

    void addFiles(const QStringList& paths);
    void setFiles(const QStringList& paths);
    // One path per page; empty for an empty table.
    QStringList files() const;
    std::vector<std::shared_ptr<WDCTableCell>> imagePageCells() const { return cells(); }
    void setImagePageCells(std::vector<std::shared_ptr<WDCTableCell>> cells);
    QList<std::shared_ptr<WDCImagePage>> imagePages() const;
    QList<std::shared_ptr<WDCImagePage>> selectedImagePages() const;
    WDCImagePage* focusedImagePage() const;
    float focusedImageAngle() const;
    std::int32_t focusedPageNum() const;
    std::optional<SelectionInfo> selectionInfo() const;
    bool areSelectedCellsValid() const;
    std::int32_t numOfValidImages() const;
    std::int32_t indexOfCell(const WDCTableCell* cell) const;
    std::int32_t indexOfTopSelectedCell() const;
    std::int32_t indexOfLastSelectedCell() const;

    // Moves the selected cells before the cell at `insertion` (counted
    // before the move; past the end moves them to the end).
    void insertSelectedCellsTo(std::int32_t insertion);
    void setSelectedCellRotate(bool right);

    void selectAll() override;
    void unselectAll() override;
    void cellClicked(CellPosition position) override;
    void setCellSelected(CellPosition position) override;
    // The pages stay selected when the focus goes to the editor's buttons,
    // which act on them.
    bool resignFirstResponder() override;

    // Drag and drop inside the table: drops come only from itself.
    bool acceptsDropFrom(const QObject* source) const override { return source == this; }
    std::int32_t indexOfInsertionAtPos(const QPointF& point) const;
    bool canDropTo(std::int32_t destination, std::int32_t dragCellIndex) const;
    QRectF dropDestRect(std::int32_t destination, std::int32_t dragCellIndex) const;
    // A drag from `source` hovering at `point`: whether a move is offered.
    bool draggingUpdated(const QPointF& point, const QObject* source);
    void draggingExited();
    // The drop: moves the selection to the destination; false for a drag
    // from anywhere else.
    bool performDrop(const QObject* source);
    std::int32_t dropDest() const { return _dropDest; }
    std::int32_t dragCellIndex() const { return _dragCellIndex; }
    void setDragCellIndex(std::int32_t index) { _dragCellIndex = index; }

    // Handlers of the editor's notifications.
    void requiredDeletingImages();
    void requiredAddImage(const QStringList& paths);
    void undoNotified(const PDFUndoRecord& record);

protected:
    void dragCell(CellPosition position, const QPointF& pressPoint) override;
    void drawRect(QPainter& painter, const QRectF& dirty) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    WDCImagePageCell* pageCellAt(std::int32_t index) const;
    bool isInWindow() const;
    bool hasThumbnailAt(std::int32_t index) const;
    void storeSortingUndo();

    std::int32_t _dropDest = -1;
    std::int32_t _dragCellIndex = -1;
};
