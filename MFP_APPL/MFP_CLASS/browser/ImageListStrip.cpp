/*
 * Paints the selected images as a row of cells, passes clicks on to the browser controller and
 * takes drops into the list. The list holds the items, the highlight and the drop destination,
 * while the strip keeps only its pointer to the list and the shown flag. Painting, hit tests,
 * tooltips and drop positions all take their geometry from cellFrame, so a layout change belongs
 * there. A drag is judged by offer at enter, at move and again at the drop.
 */
#include "ImageListStrip.h"

#include "BrowserController.h"
#include "ImageDrawExt.h"
#include "ImageNamed.h"
#include "MFPGlobalRecord.h"
#include "Pasteboard.h"
#include "SelectedImageList.h"
#include "WDCFileManager.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// Inset, picture and inset add up to the cell width, 4 + 86 + 4 = 94, so these two values and
// kCellWidth have to change together.
constexpr int kInset = 4;
constexpr int kPictureSide = 86;
const QColor kFrameColour(0xB0, 0xB0, 0xB0);

// The PDF mark on the square's bottom-right corner; a second one, up and
// to the left, for several pages.
void drawPDFIconIfNeed(QPainter& painter, const ImageFile& item, const QRectF& square)
{
    if (item.pdfType == 0)
        return;
    const QImage icon = imageNamed(QStringLiteral("PdfIcon0.tif"));
    if (icon.isNull())
        return;
    // The mark hangs 2 pixels over the right edge of the square and ends level with its bottom.
    const QPointF at(square.right() - icon.width() + 2, square.bottom() - icon.height());
    painter.drawImage(at, icon);
    if (item.pdfType == 2)
        painter.drawImage(at - QPointF(3, 3), icon);
}

} // namespace

ImageListStrip::ImageListStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageListView"));
    setAcceptDrops(true);
}

void ImageListStrip::setList(SelectedImageList* list)
{
    // Without this the old list would go on resizing the strip, and setting the same list twice
    // would connect it twice.
    if (mList)
        disconnect(mList, nullptr, this, nullptr);
    mList = list;
    if (mList)
        connect(mList, &SelectedImageList::changed, this, &ImageListStrip::adjustFrame);
    adjustFrame();
}

void ImageListStrip::setAreaShown(bool shown)
{
    mAreaShown = shown;
    update();
}

QRect ImageListStrip::cellFrame(qint64 index) const
{
    // The row sits at the bottom of the strip.
    const int top = std::max(0, height() - kCellWidth - kCellGap);
    // Cells repeat every 96 pixels after the margin: item 0 starts at x 7, item 1 at 103, item 2
    // at 199.
    return QRect(int((kCellWidth + kCellGap) * index + kMargin), top, kCellWidth, kCellWidth);
}

qint64 ImageListStrip::insertionIndexAt(QPointF point) const
{
    const qint64 count = mList ? qint64(mList->images().size()) : 0;
    if (count == 0)
        return -1;
    // With three items, x 50 inside the row falls in cell 0 and gives 0, and x 3 lies left of it
    // and gives 0 too. A point in a gap, such as x 102, is in no cell and gives the end, 3.
    for (qint64 i = count - 1; i >= 0; --i) {
        if (QRectF(cellFrame(i)).contains(point))
            return i;
    }
    return point.x() < cellFrame(0).left() ? 0 : count;
}

void ImageListStrip::adjustFrame()
{
    const qint64 count = mList ? qint64(mList->images().size()) : 0;
    // Three items need 96 * 3 + 14 = 302 pixels. This is only a minimum, so a layout can still
    // make the strip wider.
    setMinimumWidth(int((kCellWidth + kCellGap) * count + 2 * kMargin));
    update();
}

bool ImageListStrip::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // While several items go in at once the tooltips wait for the last.
    auto* help = static_cast<QHelpEvent*>(event);
    QString text;
    QRect cell;
    if (mList && !mList->isSelectingMultiImage()) {
        for (qint64 i = 0; i < qint64(mList->images().size()); ++i) {
            if (cellFrame(i).contains(help->pos())) {
                text = mList->images()[i].tooltip();
                cell = cellFrame(i);
                break;
            }
        }
    }
    // An empty text also takes down a tip still showing from another cell.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this, cell);
    // Reporting the event as handled keeps Qt from offering it to the parent widgets, whose own
    // tooltip could then appear.
    return true;
}

void ImageListStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (!mAreaShown) {
        painter.fillRect(dirty, Qt::white);
        return;
    }
    painter.fillRect(dirty, Qt::gray);
    if (!mList)
        return;
    const QList<ImageFile>& items = mList->images();
    for (qint64 i = 0; i < qint64(items.size()); ++i) {
        const QRect cell = cellFrame(i);
        if (!cell.intersects(dirty))
            continue;
        const QRectF square(cell.x() + kInset, cell.y() + kInset, kPictureSide, kPictureSide);
        // The frame is drawn before the thumbnail and reaches 2 pixels beyond the square on each
        // side, so it never covers the picture.
        if (i == mList->hilitedIndex()) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(square.adjusted(-2, -2, 2, 2), imageNamed(QStringLiteral("SelectFrame_ListView.tif")));
        }
        const QImage& thumb = items[i].thumb;
        if (!thumb.isNull()) {
            QRectF picture = square;
            // The longer side takes the full 86 pixels and the other is scaled and centred. A 128
            // x 64 thumbnail becomes 86 x 43 and moves down by 21.5; a square one takes the else
            // branch and fills the square.
            if (thumb.width() > thumb.height()) {
                picture.setHeight(kPictureSide * qreal(thumb.height()) / thumb.width());
                picture.moveTop(square.top() + (kPictureSide - picture.height()) / 2);
            } else {
                picture.setWidth(kPictureSide * qreal(thumb.width()) / thumb.height());
                picture.moveLeft(square.left() + (kPictureSide - picture.width()) / 2);
            }
            painter.drawImage(picture, thumb);
            drawPDFIconIfNeed(painter, items[i], square);
        } else {
            // Not loaded yet: the waiting picture.
            ImageExt::drawInCenter(painter, imageNamed(QStringLiteral("prepare2")), QRectF(cell),
                         QPainter::CompositionMode_SourceOver);
        }
        painter.setPen(QPen(kFrameColour, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(cell).adjusted(kInset, kInset, -kInset, -kInset));
    }
    const qint64 dest = mList->dropDest();
    if (dest >= 0 && mList->drawsDestIndication()) {
        // The marker stands just left of the destination cell: for item 1 at x 102, in the gap. A
        // destination past the end has no cell, so the last one is moved right by its width; with
        // three items the line is at 199 + 94 - 1 = 292.
        QRect marked = dest < qint64(items.size()) ? cellFrame(dest) : cellFrame(qint64(items.size()) - 1);
        if (dest >= qint64(items.size()))
            marked.translate(marked.width(), 0);
        const int middle = marked.center().y();
        painter.setPen(QPen(Qt::white, 4));
        painter.drawLine(marked.x() - 1, middle - 40, marked.x() - 1, middle + 40);
    }
}

qint64 ImageListStrip::itemAt(QPoint point) const
{
    for (qint64 i = 0; mList && i < qint64(mList->images().size()); ++i) {
        if (cellFrame(i).contains(point))
            return i;
    }
    return -1;
}

void ImageListStrip::mousePressEvent(QMouseEvent* event)
{
    if (!mList || event->button() != Qt::LeftButton)
        return;
    // A press in a gap or past the last cell leaves the highlight as it was.
    if (const qint64 index = itemAt(event->position().toPoint()); index >= 0)
        BrowserController::sharedBrowserController().selectListItem(index);
}

void ImageListStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!mList || event->button() != Qt::LeftButton)
        return;
    const qint64 index = itemAt(event->position().toPoint());
    if (index < 0)
        return;
    BrowserController::sharedBrowserController().selectListItem(index);
    // The detail window gets the number picNum returns for the item, not the cell index. With no
    // manager registered, the double click only selects.
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->mAct_DetailFromImageListView(mList->picNum(mList->images()[index]));
}

QObject* ImageListStrip::dragSource(const QDropEvent& event) const
{
    // Qt gives a null source for a drag that began in another application; offer relies on this to
    // tell the two kinds apart.
    return event.source();
}

// Judges a drag without changing anything. `files` is filled only when the answer is Files, and
// may be null when just the answer is wanted, as at enter and move.
ImageListStrip::Offer ImageListStrip::offer(const QDropEvent& event, QStringList* files) const
{
    const QMimeData* data = event.mimeData();
    if (!mList || !data)
        return Offer::None;
    if (data->hasFormat(QString::fromLatin1(kMFPImageFilePasteboardType))) {
        // Ours only with our token and while one of our grids drags it.
        if (!Pasteboard::imageFiles(*data))
            return Offer::None;
        return dynamic_cast<mfpPicView*>(dragSource(event)) ? Offer::Grid : Offer::None;
    }
    // A drag from inside this application without the picture payload is refused, even if it
    // carries files.
    if (dragSource(event))
        return Offer::None;
    QStringList accepted;
    // Unsupported files are left out one by one, so two good paths and one bad one still make a
    // drop of two items.
    for (const QString& path : Pasteboard::files(*data)) {
        if (WDCFileManager::isSupportedFile(path))
            accepted.append(path);
    }
    if (accepted.isEmpty())
        return Offer::None;
    if (files)
        *files = accepted;
    return Offer::Files;
}

void ImageListStrip::setDropDest(qint64 index)
{
    // Moves arrive for every small step of the mouse; the strip repaints only when the destination
    // changes. The list must exist here: dragMoveEvent knows it from offer, the other callers test
    // it first.
    if (mList->dropDest() == index)
        return;
    mList->setDropDest(index, true);
    update();
}

void ImageListStrip::dragEnterEvent(QDragEnterEvent* event)
{
    if (offer(*event, nullptr) == Offer::None) {
        event->ignore();
        return;
    }
    // The copy action is set at each stage, so the source is told that its pictures stay where
    // they are.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ImageListStrip::dragMoveEvent(QDragMoveEvent* event)
{
    if (offer(*event, nullptr) == Offer::None) {
        event->ignore();
        return;
    }
    setDropDest(insertionIndexAt(event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ImageListStrip::dragLeaveEvent(QDragLeaveEvent*)
{
    if (mList)
        setDropDest(-1);
}

void ImageListStrip::dropEvent(QDropEvent* event)
{
    QStringList files;
    const Offer kind = offer(*event, &files);
    bool dropped = false;
    if (kind == Offer::Grid) {
        // The cast needs no test, because offer answers Grid only after the same cast on the same
        // source succeeded.
        auto* grid = dynamic_cast<mfpPicView*>(dragSource(*event));
        dropped = grid->draggedImagesToSelectedImageView(grid);
    } else if (kind == Offer::Files) {
        for (const QString& path : std::as_const(files))
            mList->addFile(path, QImage(), 0, SelectedImageList::FileTips::Header);
        dropped = true;
    }
    // Cleared after the items are added, not before, since the destination says where they go.
    // This also removes the marker, whether the drop was taken or refused.
    if (mList)
        setDropDest(-1);
    if (dropped) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    adjustFrame();
}
