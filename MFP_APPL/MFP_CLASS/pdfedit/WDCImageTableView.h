#pragma once

// A thumbnail table of image files. It fills itself from a folder, selects by
// toggling, moves a keyboard focus with the arrow keys, removes the selected
// cells while keeping a neighbour selected, and carries items between tables
// by drag and drop. A single-row table is a tray: it takes new items for what
// is dropped on it and gives up the items dragged out of it into another
// table. Drags carry this process's token and the items' registry ids; ids
// of items that are gone, and payloads of other processes, are skipped.
// Main thread only.

#include "WDCTableView.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QDrag;
class QMimeData;
class WDCImageFile;
class WDCImageFileCell;

// Posted by a table that took or gave up items in a drop; every image table
// then deselects its cells.
inline constexpr char kWDCMovedImageFiles[] = "WDCMovedImageFiles";

class WDCImageTableView : public WDCTableView {
public:
    WDCImageTableView(bool horizontalScroller, bool verticalScroller, QWidget* parent = nullptr);
    ~WDCImageTableView() override;

    // Runs a drag the table started; tests record it instead of running a
    // system drag. Null restores the real one.
    static void setDragRunnerForTest(std::function<void(QDrag&)> runner);

    // Filling and emptying.
    void setFolderPath(const QString& path);
    const QString& folderPath() const { return _folderPath; }
    struct ImageSource {
        QString path;
        QImage thumbnail;
    };
    bool addImageFiles(const QList<ImageSource>& files);
    void removeAllImages();
    void removeSelectedImage();
    void removeCellAtPath(const QString& path);
    void removeCellAtImageFile(const WDCImageFile* imageFile);

    // Queries.
    QList<WDCImageFile*> imageFiles() const;
    QList<WDCImageFile*> selectedImageFiles() const;
    WDCImageFile* focusedImageFile() const;
    std::int32_t numOfValidCells() const;
    bool areAllImagesLoaded() const;
    virtual QRectF nameArea(const QRectF& frame) const;
    QRectF badgeArea(const QRectF& frame) const;

    // Selection and focus.
    void cellClicked(CellPosition position) override;
    void setCellSelected(CellPosition position) override;
    void selectCell(CellPosition position);
    virtual void selectAll();
    virtual void unselectAll();
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void changeCellSizeAtValue(std::int32_t step);
    void changeOrder();
    void redrawThumbnail();
    void setSupportDragAndDrop(bool support) { _supportDragAndDrop = support; }
    bool supportsDragAndDrop() const { return _supportDragAndDrop; }

    // The drag list of a drag beginning at `position`, and its badge.
    QList<quint64> dragList(CellPosition position) const;
    static void drawDragBadge(QImage& image, qsizetype count);
    // Whether a drop from `source` is taken: from anywhere but this table.
    virtual bool acceptsDropFrom(const QObject* source) const { return source != this; }
    // Takes a drop of `data` from `source` (the dragging table or null).
    bool performDragOperation(const QMimeData& data, QObject* source);

protected:
    void dragCell(CellPosition position, const QPointF& pressPoint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    WDCImageFileCell* imageCellAt(std::int32_t index) const;
    // Whether a drag of `data` from `source` may end here: image files of
    // this process, from a table this one takes drops from.
    bool takesDrag(const QMimeData& data, const QObject* source) const;
    // The drag of the cells from `position` (the selection and the pressed
    // cell), shown as `image` with their count, run until it ends.
    void runCellDrag(CellPosition position, QImage image, Qt::DropActions actions);
    // Runs a drag this table made, through the test's runner when one is set.
    static Qt::DropAction runDrag(QDrag& drag, Qt::DropActions actions);

private:
    void afterRemoval();

    QString _folderPath;
    bool _supportDragAndDrop = false;
};
