/*
 * Lays the cards out side by side in cells of one size and turns mouse events into checks and
 * zooming. Painting and hit testing both go through cellRect(), so a card is clicked where it is
 * drawn. setFiles() replaces the entries and then fits the width; a toggle is announced by the
 * entry itself, not by the strip.
 */
#include "MFPPrintImageListView.h"

#include "ImageExt.h"
#include "LocalizedString.h"
#include "MFPPrintImage.h"
#include "mfpSavePDFZoomController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

MFPPrintImageListView::MFPPrintImageListView(const QSize& frame, QWidget* parent)
    : QWidget(parent)
{
    resize(frame);
    const double height = std::round(static_cast<float>(frame.height()));
    _cellSize = QSizeF(std::round(static_cast<float>(height * 4 / 5)), height);
}

MFPPrintImageListView::~MFPPrintImageListView() = default;

void MFPPrintImageListView::setFiles(const QStringList& files)
{
    // References handed out by image() end here, as the old entries are destroyed.
    _images.clear();
    for (const QString& file : files)
        _images.push_back(MFPPrintImage::imageAtPath(file));
    adjustSize();
    update();
}

// Five cells of 112 make 560; in a viewport 500 wide that wins over 498 and the strip scrolls,
// while three cells (336) are widened to 498. QWidget::adjustSize() is not virtual, so a call
// through a QWidget pointer does not come here.
void MFPPrintImageListView::adjustSize()
{
    double width = static_cast<float>(count() * _cellSize.width());
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            width = std::max(width, static_cast<double>(scroll->viewport()->width() - 2));
            break;
        }
    }
    resize(static_cast<int>(std::ceil(width)), height());
}

QStringList MFPPrintImageListView::selectedFiles() const
{
    QStringList files;
    for (const auto& image : _images)
        if (image->isEnabled())
            files.append(image->path());
    return files;
}

QRectF MFPPrintImageListView::cellRect(int index) const
{
    return QRectF(QPointF(index * _cellSize.width(), 0), _cellSize);
}

void MFPPrintImageListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::darkGray);
    // Cells outside the exposed area are skipped, as drawing one reads its picture file.
    for (int index = 0; index < count(); ++index)
        if (cellRect(index).intersects(QRectF(event->rect())))
            _images[static_cast<size_t>(index)]->drawInFrame(painter, cellRect(index), index);
}

// The margin around a card belongs to no entry: with 112 wide cells, x = 115 lies in cell 1, whose
// card starts at 122, so the result is -1.
int MFPPrintImageListView::entryAt(const QPointF& point) const
{
    for (int index = 0; index < count(); ++index) {
        const QRectF cell = cellRect(index);
        if (cell.contains(point) && MFPPrintImage::frameInCell(cell, MFPPrintImage::Card).contains(point))
            return index;
    }
    return -1;
}

void MFPPrintImageListView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

void MFPPrintImageListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = entryAt(event->position());
    if (index >= 0) {
        mfpSavePDFZoomController* zoom = mfpSavePDFZoomController::zoomController();
        if (!zoom) {
            _zoom = std::make_unique<mfpSavePDFZoomController>();
            zoom = _zoom.get();
        }
        zoom->setWindowTitle(LocalizedString(QStringLiteral("IDS_FULL1_MSG_1")));
        zoom->showZoomWindow(ImageExt::imageAtPath(image(index).path(), -1));
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Every release toggles, so a double click leaves the check as it was.
void MFPPrintImageListView::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = entryAt(event->position());
    if (index >= 0) {
        image(index).clicked();
        // The dialog answers the notification by setting its buttons, so the strip asks for its
        // own repaint.
        update();
    }
    QWidget::mouseReleaseEvent(event);
}
