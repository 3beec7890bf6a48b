/*
 * Fills a thumbnail table from a folder or a list of paths and runs its selection, keyboard focus,
 * removals and drags. Selection lives in the cells' own flags, while the focused cell and the
 * anchor index are kept apart from it, so moving the focus with the arrow keys selects nothing. A
 * drag travels as registry ids: runCellDrag writes them, and performDragOperation in the receiving
 * table turns them back into items and decides which side gains or loses cells. Methods that
 * change the selection or remove cells finish with sendAction.
 */
#include "WDCImageTableView.h"

#include "NotificationCenter.h"
#include "Pasteboard.h"
#include "WDCImageFile.h"
#include "WDCImageFileCell.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace {

// Built on first use and shared by all tables; an empty function means that drags really run.
std::function<void(QDrag&)>& dragRunner()
{
    static std::function<void(QDrag&)> runner;
    return runner;
}

} // namespace

WDCImageTableView::WDCImageTableView(bool horizontalScroller, bool verticalScroller, QWidget* parent)
    : WDCTableView(horizontalScroller, verticalScroller, parent)
{
    setMultipleSelect(true);
    setAcceptDrops(true);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The table that posts this deselects its own cells too, through the same handler.
    center.addObserver(this, QString::fromLatin1(kWDCMovedImageFiles), nullptr,
        [this](const Notification&) { unselectAll(); });
    center.addObserver(this, QString::fromLatin1(kWDCImageFilePrepared), nullptr,
        [this](const Notification&) { redrawThumbnail(); });
    // In this class the flag gates only dragCell; takesDrag and dropEvent don't consult it.
    _supportDragAndDrop = true;
}

WDCImageTableView::~WDCImageTableView()
{
    // Both handlers capture this, so they must be gone before the table is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void WDCImageTableView::setDragRunnerForTest(std::function<void(QDrag&)> runner)
{
    dragRunner() = std::move(runner);
}

Qt::DropAction WDCImageTableView::runDrag(QDrag& drag, Qt::DropActions actions)
{
    // With a runner set, no drag loop starts and the result is IgnoreAction whatever the runner
    // did.
    if (dragRunner()) {
        dragRunner()(drag);
        return Qt::IgnoreAction;
    }
    return drag.exec(actions);
}

WDCImageFileCell* WDCImageTableView::imageCellAt(std::int32_t index) const
{
    // Callers get null both for an index out of range and for a cell of another type, so one null
    // check covers the two.
    if (index < 0 || index >= numOfCells())
        return nullptr;
    return dynamic_cast<WDCImageFileCell*>(cells()[std::size_t(index)].get());
}

// Filling and emptying

void WDCImageTableView::setFolderPath(const QString& path)
{
    // Setting the same folder again does not reread it; removeAllImages clears the stored path,
    // after which the same folder loads anew.
    if (path == _folderPath)
        return;
    _folderPath = path;
    eraseCells([](const WDCTableCell&) { return true; });
    if (!path.isEmpty()) {
        const QDir folder(path);
        bool added = false;
        for (const QString& entry : folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            // Files that yield no item are passed over, so the table can hold fewer cells than the
            // folder has files.
            if (auto item = WDCImageFile::imageFileAtPath(folder.filePath(entry))) {
                addCell(WDCImageFileCell::imageFileCellWithImageFile(std::move(item)));
                added = true;
            }
        }
        if (added)
            changeOrder();
    }
    // The old focus pointed into the cells just erased.
    setFocusedCell(kNoCellPosition);
    adjustSize();
}

bool WDCImageTableView::addImageFiles(const QList<ImageSource>& files)
{
    // Appends to what is already there and leaves the folder path alone. Paths that yield no item
    // are skipped, and the result is true even then.
    for (const ImageSource& file : files) {
        auto item = WDCImageFile::imageFileAtPath(file.path);
        if (!item)
            continue;
        item->setThumbnail(file.thumbnail);
        addCell(WDCImageFileCell::imageFileCellWithImageFile(std::move(item)));
    }
    adjustSize();
    return true;
}

void WDCImageTableView::removeAllImages()
{
    _folderPath.clear();
    removeAllCells();
    sendAction();
}

void WDCImageTableView::removeSelectedImage()
{
    // Picks the cell to keep selected before anything is erased: the first unselected one after
    // the anchor, else the nearest one before it. With cells A B C D E, B and C selected and the
    // anchor at 2, the search starts at 3 and finds D; after the erase D sits at index 1, which
    // becomes the anchor.
    const std::int32_t focused = anchorIndex();
    const WDCTableCell* survivor = nullptr;
    for (std::int32_t i = std::max(0, focused + 1); i < numOfCells() && !survivor; ++i) {
        if (!cells()[std::size_t(i)]->isSelected())
            survivor = cells()[std::size_t(i)].get();
    }
    // The upper bound keeps the start inside the table even if the anchor lies past its end.
    for (std::int32_t i = std::min(focused - 1, numOfCells() - 1); i >= 0 && !survivor; --i) {
        if (!cells()[std::size_t(i)]->isSelected())
            survivor = cells()[std::size_t(i)].get();
    }
    eraseCells([](const WDCTableCell& cell) { return cell.isSelected(); });
    // Stays -1 when every cell was selected, since no survivor is left to take the anchor.
    setAnchorIndex(-1);
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        WDCTableCell* cell = cells()[std::size_t(i)].get();
        cell->setSelected(cell == survivor);
        if (cell == survivor)
            setAnchorIndex(i);
    }
    adjustSize();
    sendAction();
    sendAddAction();
}

void WDCImageTableView::afterRemoval()
{
    // Pulls an anchor past the end back to the last cell: anchor 5 with 3 cells left becomes 2. An
    // emptied table gets 0.
    if (anchorIndex() >= numOfCells())
        setAnchorIndex(std::max(0, numOfCells() - 1));
    adjustSize();
    sendAction();
    sendAddAction();
}

void WDCImageTableView::removeCellAtPath(const QString& path)
{
    // Matches by path, so several cells showing the same file all go.
    eraseCells([&](const WDCTableCell& cell) {
        const auto* imageCell = dynamic_cast<const WDCImageFileCell*>(&cell);
        return imageCell && imageCell->imageFile() && imageCell->imageFile()->path() == path;
    });
    afterRemoval();
}

void WDCImageTableView::removeCellAtImageFile(const WDCImageFile* imageFile)
{
    // Matches the item itself, not its path; another cell with its own item for the same file
    // stays.
    eraseCells([&](const WDCTableCell& cell) {
        const auto* imageCell = dynamic_cast<const WDCImageFileCell*>(&cell);
        return imageCell && imageCell->imageFile() == imageFile;
    });
    afterRemoval();
}

// Queries

QList<WDCImageFile*> WDCImageTableView::imageFiles() const
{
    QList<WDCImageFile*> items;
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        // The pointers are borrowed from the cells and are not checked here, so users of the list
        // test each for null.
        if (const WDCImageFileCell* cell = imageCellAt(i))
            items.append(cell->imageFile());
    }
    return items;
}

QList<WDCImageFile*> WDCImageTableView::selectedImageFiles() const
{
    QList<WDCImageFile*> items;
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        const WDCImageFileCell* cell = imageCellAt(i);
        if (cell && cell->isSelected())
            items.append(cell->imageFile());
    }
    return items;
}

WDCImageFile* WDCImageTableView::focusedImageFile() const
{
    if (!isValidCell(focusedCell()))
        return nullptr;
    const WDCImageFileCell* cell = imageCellAt(cell2index(focusedCell()));
    return cell ? cell->imageFile() : nullptr;
}

std::int32_t WDCImageTableView::numOfValidCells() const
{
    std::int32_t count = 0;
    for (WDCImageFile* item : imageFiles()) {
        if (item && !item->isInvalid())
            ++count;
    }
    return count;
}

bool WDCImageTableView::areAllImagesLoaded() const
{
    // An empty table counts as not loaded.
    if (numOfCells() == 0)
        return false;
    for (WDCImageFile* item : imageFiles()) {
        if (item && item->isLoading())
            return false;
    }
    return true;
}

QRectF WDCImageTableView::nameArea(const QRectF& frame) const
{
    return WDCImageFileCell::nameArea(frame);
}

QRectF WDCImageTableView::badgeArea(const QRectF& frame) const
{
    return WDCImageFileCell::badgeArea(frame);
}

// Selection and focus

void WDCImageTableView::cellClicked(CellPosition position)
{
    setCellSelected(position);
}

void WDCImageTableView::setCellSelected(CellPosition position)
{
    WDCTableCell* cell = tableCellAtCell(position);
    if (!cell)
        return;
    // Toggles, despite the name: a second call on the same cell deselects it.
    cell->setSelected(!cell->isSelected());
    selectCell(position);
    redrawAll();
    sendAction();
}

void WDCImageTableView::selectCell(CellPosition position)
{
    if (position == focusedCell())
        return;
    // Has to come before setFocusedCell, while focusedCell still names the cell losing the focus.
    if (isValidCell(focusedCell()))
        redrawCell(focusedCell());
    setFocusedCell(position);
    if (isValidCell(position)) {
        // Keeps the Shift-click anchor with the focus before the next redraw.
        setAnchorIndex(cell2index(position));
        redrawCell(position);
    }
    scrollAtCell(position);
}

void WDCImageTableView::selectAll()
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        WDCImageFileCell* cell = imageCellAt(i);
        // Cells without a thumbnail keep the state they had; they are not deselected.
        if (cell && cell->imageFile() && !cell->imageFile()->thumbnail().isNull())
            cell->setSelected(true);
    }
    redrawAll();
    sendAction();
}

void WDCImageTableView::unselectAll()
{
    // Focus and anchor stay where they are, so the arrow keys go on from the same cell.
    for (const auto& cell : cells())
        cell->setSelected(false);
    redrawAll();
    sendAction();
}

bool WDCImageTableView::becomeFirstResponder()
{
    // An empty table refuses the focus, as it has no cell to put it on.
    if (numOfCells() == 0)
        return false;
    sendAction();
    if (!isValidCell(focusedCell()))
        setFocusedCell({ 0, 0 });
    return WDCTableView::becomeFirstResponder();
}

bool WDCImageTableView::resignFirstResponder()
{
    WDCTableView::resignFirstResponder();
    // Losing the focus drops the selection; a subclass whose selection must outlive it has to
    // override this.
    unselectAll();
    return true;
}

void WDCImageTableView::keyPressEvent(QKeyEvent* event)
{
    if (numOfCells() == 0)
        return;
    const CellPosition focus = focusedCell();
    CellPosition target = focus;
    bool backward = false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (isSingleRow())
            return;
        backward = event->key() == Qt::Key_Up;
        target.row += backward ? -1 : 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        backward = event->key() == Qt::Key_Left;
        target.col += backward ? -1 : 1;
        break;
    case Qt::Key_Space:
        if (isValidCell(focus)) {
            cellClicked(focus);
            redrawCell(focus);
        }
        return;
    default:
        return;
    }
    // Going through the linear index makes Left and Right wrap between rows. With 4 columns, Right
    // from row 0, column 3 gives 0 * 4 + 4 = 4, the first cell of row 1. Down from row 1, column 3
    // with 10 cells gives 11, and the focus stays.
    std::int32_t index = target.row * numOfCols() + target.col;
    if (index < 0 || index >= numOfCells())
        return;
    const auto hasThumbnail = [this](std::int32_t i) {
        const WDCImageFileCell* cell = imageCellAt(i);
        return cell && cell->imageFile() && !cell->imageFile()->thumbnail().isNull();
    };
    if (!hasThumbnail(index)) {
        // Skip items still loading or invalid, toward the key's direction.
        std::int32_t found = -1;
        // The scan runs along the linear index for Up and Down too, so the focus may land in
        // another column. If nothing is found, it doesn't move.
        if (backward) {
            for (std::int32_t i = index; i >= 0 && found < 0; --i)
                found = hasThumbnail(i) ? i : -1;
        } else {
            for (std::int32_t i = index; i < numOfCells() && found < 0; ++i)
                found = hasThumbnail(i) ? i : -1;
        }
        if (found < 0)
            return;
        index = found;
    }
    const CellPosition next = index2cell(index);
    if (isValidCell(focus))
        redrawCell(focus);
    setFocusedCell(next);
    setAnchorIndex(index);
    redrawCell(next);
    scrollAtCell(next);
}

void WDCImageTableView::changeCellSizeAtValue(std::int32_t step)
{
    changeCellSize(step);
}

void WDCImageTableView::changeOrder()
{
    // Only repaints; the cells keep their order.
    redrawAll();
}

void WDCImageTableView::redrawThumbnail()
{
    resetAllToolTips();
    redrawAll();
}

// Dragging out

QList<quint64> WDCImageTableView::dragList(CellPosition position) const
{
    QList<quint64> ids;
    for (std::int32_t i = 0; i < numOfCells(); ++i) {
        const WDCImageFileCell* cell = imageCellAt(i);
        if (cell && cell->isSelected() && cell->imageFile())
            ids.append(cell->imageFile()->registryId());
    }
    // The pressed cell joins the drag even when unselected, at the end of the list: with items 7
    // and 9 selected, pressing 4 gives 7, 9, 4. A selected one is not listed twice.
    const auto* pressed = dynamic_cast<const WDCImageFileCell*>(tableCellAtCell(position));
    if (pressed && pressed->imageFile() && !ids.contains(pressed->imageFile()->registryId()))
        ids.append(pressed->imageFile()->registryId());
    return ids;
}

void WDCImageTableView::drawDragBadge(QImage& image, qsizetype count)
{
    if (count < 2 || image.isNull())
        return;
    // QPainter can't paint on every image format, indexed ones for instance, so the image is
    // converted first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A 30-pixel circle 2 pixels from the top and right edges: in an image 128 wide it spans 96 to
    // 126.
    const QRectF box(image.width() - 32, 2, 30, 30);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgbF(0, 0, 1, 0.2f));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(box);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, QString::number(count));
}

void WDCImageTableView::runCellDrag(CellPosition position, QImage image, Qt::DropActions actions)
{
    const QList<quint64> ids = dragList(position);
    drawDragBadge(image, ids.size());
    auto* data = new QMimeData;
    Pasteboard::setWdcImageFiles(*data, ids);
    QDrag drag(this);
    // The drag takes ownership of the data.
    drag.setMimeData(data);
    drag.setPixmap(QPixmap::fromImage(image));
    drag.setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    // Blocks until the drag ends. A drop on a table of this process is handled meanwhile and may
    // remove cells here, so cell pointers and positions from before must not be used afterwards.
    runDrag(drag, actions);
}

void WDCImageTableView::dragCell(CellPosition position, const QPointF&)
{
    if (!_supportDragAndDrop)
        return;
    auto* cell = dynamic_cast<WDCImageFileCell*>(tableCellAtCell(position));
    if (!cell)
        return;
    QImage image = cell->draggingImage(WDCImageFileCell::imageArea(cellFrameAtCell(position)));
    // A cell with no image to show starts no drag.
    if (image.isNull())
        return;
    runCellDrag(position, std::move(image), Qt::CopyAction);
}

// Taking drops

bool WDCImageTableView::takesDrag(const QMimeData& data, const QObject* source) const
{
    return data.hasFormat(QString::fromLatin1(kWDCImageFilePasteboardType)) && acceptsDropFrom(source);
}

void WDCImageTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // Enter and move get the same answer, through the virtual call.
    dragMoveEvent(event);
}

void WDCImageTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesDrag(*event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void WDCImageTableView::dropEvent(QDropEvent* event)
{
    // Only the source is checked here; a payload without usable ids is left to
    // performDragOperation, which then changes nothing.
    if (!acceptsDropFrom(event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    performDragOperation(*event->mimeData(), event->source());
}

bool WDCImageTableView::performDragOperation(const QMimeData& data, QObject* source)
{
    const std::optional<QList<quint64>> ids = Pasteboard::wdcImageFiles(data);
    if (!ids)
        return true;
    // Held for the whole drop: taking them out of the source may release them.
    std::vector<std::shared_ptr<WDCImageFile>> items;
    for (quint64 id : *ids) {
        if (auto item = WDCImageFile::imageFileWithRegistryId(id))
            items.push_back(std::move(item));
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Four cases follow. Grid to strip adds new items to the strip and the grid keeps its own;
    // strip to grid only removes them from the strip; strip to strip does both; grid to grid
    // changes nothing.
    if (isSingleRow()) {
        for (const auto& item : items) {
            if (auto copy = WDCImageFile::imageFileAtPath(item->path()))
                addCell(WDCImageFileCell::imageFileCellWithImageFile(std::move(copy)));
        }
        adjustSize();
        center.post(QString::fromLatin1(kWDCMovedImageFiles), this);
    }
    auto* sourceTable = dynamic_cast<WDCImageTableView*>(source);
    if (sourceTable && sourceTable->isSingleRow()) {
        // Removal goes by identity, so only the dragged items leave the source.
        for (const auto& item : items)
            sourceTable->removeCellAtImageFile(item.get());
        // A single-row target has already posted above; this keeps it to one post per drop.
        if (!isSingleRow())
            center.post(QString::fromLatin1(kWDCMovedImageFiles), this);
    }
    return true;
}
