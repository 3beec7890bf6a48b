/*
 * Lets the user drag a thumbnail to another place in the same matrix. A press and a far enough
 * move start the drag, whose data names this matrix and the column; the enter, move and drop
 * handlers accept only that data. Moving shows a line at the insertion point, and a drop posts the
 * old and new positions without reordering anything here. _isDragging and _selectedColumn, set
 * when the drag starts, tie these steps together.
 */
#include "mfpSavePDFImageMatrix.h"

#include "NotificationCenter.h"
#include "PasteboardTypes.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The insertion line: 4 wide, 86 high, this colour.
constexpr float kLineWidth = 4;
constexpr float kLineHeight = 86;
const QColor kLineColour = QColor::fromRgbF(125 / 255.0f, 90 / 255.0f, 1.0f, 1.0f);

// Unique within one program run, so equal column numbers in two matrices cannot be confused.
QByteArray nextMatrixID()
{
    static quint64 next = 0;
    return QByteArray::number(++next);
}

} // namespace

mfpSavePDFImageMatrix::mfpSavePDFImageMatrix(QWidget* parent)
    : ThumbnailMatrix(parent),
      _matrixID(nextMatrixID())
{
    setAcceptDrops(true);
}

void mfpSavePDFImageMatrix::drawLine(float x)
{
    _isDrawLine = true;
    _lineX = x;
}

void mfpSavePDFImageMatrix::clearLine()
{
    _isDrawLine = false;
}

std::optional<int> mfpSavePDFImageMatrix::insertionPoint(float x, float cellWidth, float spacing)
{
    const float step = cellWidth + spacing;
    if (step <= 0)
        return std::nullopt;
    // Example with cells 100 wide and spacing 10, so step 110: x = 130 is column 1 with rest 20,
    // giving point 1; x = 180 has rest 70, past the half, giving point 2. x = -20 truncates to
    // column 0 with rest -20 and gives no point.
    const int column = static_cast<int>(x / step);
    const float rest = x - column * step;
    if (rest >= 0 && rest <= cellWidth / 2)
        return column;
    if (rest > cellWidth / 2 && rest <= step)
        return column + 1;
    return std::nullopt;
}

float mfpSavePDFImageMatrix::insertionLineX(int point, float cellWidth, float spacing, float boundsRight)
{
    // Centres the line in the gap; 2 is half its width. Point 2 with cells of 100 and spacing 10
    // gives 220 - 5 - 2 = 213. Point 0 gives -7 and is moved to 0; at the right the line is pulled
    // in to end at the edge.
    float x = point * (cellWidth + spacing) - spacing / 2 - 2;
    if (x <= -1)
        x = 0;
    else if (x >= boundsRight - 2)
        x = boundsRight - 4;
    return x;
}

std::unique_ptr<QMimeData> mfpSavePDFImageMatrix::beginDrag()
{
    _selectedColumn = selectedColumn();
    const mfpSavePDFThumbnailCell* cell = cellAtColumn(_selectedColumn);
    if (!cell || cell->isPrepare() || cell->isInvalid())
        return nullptr;
    _isDragging = true;
    _dragImageWidth = cell->image().width();
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kMFPThumbnailDragPboard),
                  PrivatePasteboard::content({_matrixID, QByteArray::number(_selectedColumn)}));
    return data;
}

std::optional<int> mfpSavePDFImageMatrix::draggedColumn(const QMimeData* data) const
{
    const QString type = QString::fromLatin1(kMFPThumbnailDragPboard);
    QList<QByteArray> values;
    if (!_isDragging || !data || !data->hasFormat(type) || !PrivatePasteboard::values(data->data(type), &values)
        || values.size() != 2 || values[0] != _matrixID)
        return std::nullopt;
    bool number = false;
    const int column = values[1].toInt(&number);
    if (!number || column != _selectedColumn)
        return std::nullopt;
    return column;
}

void mfpSavePDFImageMatrix::mouseDragged()
{
    std::unique_ptr<QMimeData> data = beginDrag();
    if (!data)
        return;
    const mfpSavePDFThumbnailCell* cell = cellAtColumn(_selectedColumn);
    QImage faded(cell->image().size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, cell->image());
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->setPixmap(QPixmap::fromImage(faded));
    // The pointer sits at the middle of the picture, which insertionPointAt() relies on when it
    // subtracts half the width.
    drag->setHotSpot(QPoint(faded.width() / 2, faded.height() / 2));
    // Returns only when the drag has ended, so a drop here has been handled before the state is
    // reset below.
    drag->exec(Qt::MoveAction);
    // However the drag ended (dropped elsewhere, cancelled), it is over now.
    _isDragging = false;
    clearLine();
    update();
}

std::optional<int> mfpSavePDFImageMatrix::insertionPointAt(qreal pointerX) const
{
    // The dragged image's left edge, half its width left of the pointer.
    const float left = float(pointerX - _dragImageWidth / 2);
    return insertionPoint(left, float(cellSize().width()), float(intercellSpacing()));
}

void mfpSavePDFImageMatrix::paintEvent(QPaintEvent* event)
{
    ThumbnailMatrix::paintEvent(event);
    if (!_isDrawLine)
        return;
    QPainter painter(this);
    // For a height of 100 the line runs from 3 down to 89.
    const qreal bottom = (height() + 78) / 2.0;
    painter.fillRect(QRectF(_lineX, bottom - kLineHeight, kLineWidth, kLineHeight), kLineColour);
}

void mfpSavePDFImageMatrix::mousePressEvent(QMouseEvent* event)
{
    _pressed = event->button() == Qt::LeftButton;
    _pressAt = event->position().toPoint();
    ThumbnailMatrix::mousePressEvent(event);
}

void mfpSavePDFImageMatrix::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - _pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // One press starts at most one drag.
    _pressed = false;
    mouseDragged();
}

void mfpSavePDFImageMatrix::dragEnterEvent(QDragEnterEvent* event)
{
    if (!draggedColumn(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void mfpSavePDFImageMatrix::dragMoveEvent(QDragMoveEvent* event)
{
    if (!draggedColumn(event->mimeData())) {
        event->ignore();
        return;
    }
    const std::optional<int> point = insertionPointAt(event->position().x());
    if (!point) {
        event->ignore();
        return;
    }
    drawLine(insertionLineX(*point, float(cellSize().width()), float(intercellSpacing()), float(width())));
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void mfpSavePDFImageMatrix::dragLeaveEvent(QDragLeaveEvent*)
{
    clearLine();
    update();
    // From here draggedColumn() refuses this drag, even if it comes back over the matrix.
    _isDragging = false;
}

void mfpSavePDFImageMatrix::dropEvent(QDropEvent* event)
{
    // Read first, as draggedColumn() needs _isDragging still set.
    const std::optional<int> column = draggedColumn(event->mimeData());
    const std::optional<int> point = column ? insertionPointAt(event->position().x()) : std::nullopt;
    if (!point) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    clearLine();
    update();
    _isDragging = false;
    // Both positions count in the order before the move: column 0 dropped between columns 1 and 2
    // posts 0 and 2.
    NotificationCenter::defaultCenter().post(arrangedNotificationName(), this,
                                             {{QStringLiteral("oldPosition"), *column},
                                              {QStringLiteral("newPosition"), *point}});
}
