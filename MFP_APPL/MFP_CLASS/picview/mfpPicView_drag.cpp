// Dragging pictures out of the grid, and files dropped on it.
//
// A drag carries two things: our own picture payload (record numbers, paths
// and marks after the process token), which the selected-image list and the
// trees of this process read, and the files themselves as text/uri-list, so
// a file manager or another application copies them where it drops them.
// Files dropped on the computer view's grid from elsewhere are copied into
// the folder it shows.

#include "mfpPicView.h"

#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace {

std::function<void(QDrag&)>& dragRunner()
{
    static std::function<void(QDrag&)> runner;
    return runner;
}

constexpr qreal kDragOpacity = 0.7;
constexpr qreal kBadgeSize = 30;
constexpr qreal kBadgeMargin = 2;

} // namespace

void mfpPicView::setDragRunnerForTest(std::function<void(QDrag&)> runner)
{
    dragRunner() = std::move(runner);
}

QImage mfpPicView::mMakeDragImage(const QImage& picture, const QSizeF& size, qint64 count) const
{
    const int width = int(size.width());
    const int height = int(size.height());
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (picture.isNull())
        return image;
    QPainter painter(&image);
    const float ratio = std::max(float(picture.width()) / float(width), float(picture.height()) / float(height));
    const qreal scaledWidth = std::lround(picture.width() / ratio);
    const qreal scaledHeight = std::lround(picture.height() / ratio);
    // Centred; the offsets are whole points, measured from the bottom-left corner.
    const qreal x = std::floor((width - scaledWidth) / 2);
    const qreal fromBottom = std::floor((height - scaledHeight) / 2);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(kDragOpacity);
    painter.drawImage(QRectF(x, height - fromBottom - scaledHeight, scaledWidth, scaledHeight), picture);
    if (count >= 2) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
        const QRectF badge(width - kBadgeSize - kBadgeMargin, height - kBadgeMargin - kBadgeSize, kBadgeSize, kBadgeSize);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 0, 0, 128));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    }
    return image;
}

std::unique_ptr<QMimeData> mfpPicView::mMakeDragData(QList<Pasteboard::ImageFileItem>* items)
{
    QList<Pasteboard::ImageFileItem> dragged;
    QStringList files;
    if (Handle<PicData>* block = mGetPicDataH(nullptr)) {
        for (qint64 i = 0; i < qint64(block->size()); ++i) {
            if (!block->values()[std::size_t(i)].selected)
                continue;
            const QString path = mRoster->path(i, true);
            const PicData& record = block->values()[std::size_t(i)];
            std::uint32_t flags = Pasteboard::kImageFileSelected;
            if (record.checked)
                flags |= Pasteboard::kImageFileChecked;
            dragged.append({ record.number, path, flags });
            if (!path.isEmpty() && QFileInfo(path).isFile())
                files.append(path);
        }
    }
    auto data = std::make_unique<QMimeData>();
    Pasteboard::setImageFiles(*data, dragged);
    if (!files.isEmpty())
        Pasteboard::setFiles(*data, files);
    if (items)
        *items = dragged;
    return data;
}

void mfpPicView::dragItems(std::int32_t index, QMouseEvent* event, const QSizeF& imageSize)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || index < 0 || index >= qint64(block->size()))
        return;
    const PicData& pressed = block->values()[std::size_t(index)];
    const QImage picture = !pressed.thumbnail.isNull() ? pressed.thumbnail : pressed.image;
    if (picture.isNull())
        return;
    auto info = std::make_unique<DraggingInfo>();
    std::unique_ptr<QMimeData> data = mMakeDragData(&info->objInfo);
    info->image = mMakeDragImage(picture, imageSize, info->objInfo.size());
    info->pasteboard = data.get();
    info->declareType = data->formats();
    _draggingInfo = std::move(info);

    QDrag drag(this);
    drag.setMimeData(data.release());
    drag.setPixmap(QPixmap::fromImage(_draggingInfo->image));
    drag.setHotSpot(QPoint(int(imageSize.width() / 2), int(imageSize.height() / 2)));
    Q_UNUSED(event);
    if (dragRunner())
        dragRunner()(drag);
    else
        drag.exec(Qt::CopyAction, Qt::CopyAction);
    _draggingInfo.reset();
}

bool mfpPicView::draggedImagesToSelectedImageView(QObject* source)
{
    SelectedImageList& selected = SelectedImageList::current();
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (source != this || !block || !_draggingInfo)
        return false;
    selected.setSelectingMultiImage(true);
    for (const Pasteboard::ImageFileItem& item : std::as_const(_draggingInfo->objInfo)) {
        qint64 found = -1;
        for (qint64 i = 0; i < qint64(block->size()); ++i) {
            if (block->values()[std::size_t(i)].number == item.number) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            PicData& record = block->lock()[std::size_t(found)];
            block->unlock();
            record.checked = true;
            mRoster->path(found);
            if (record.toolTip.isNull())
                mSetToolTipToData(record, found);
            selected.addImage(record);
        } else {
            // The list changed since the drag began: the dragged values go on.
            PicData copy;
            copy.number = item.number;
            copy.path = item.path;
            copy.name = QFileInfo(item.path).fileName();
            copy.url = item.path.isEmpty() ? QUrl() : QUrl::fromLocalFile(item.path);
            copy.checked = true;
            selected.addImage(copy);
        }
    }
    selected.setSelectingMultiImage(false);
    update();
    return true;
}

namespace {

// Files from elsewhere, for the computer view's grid and its folder.
QStringList droppableFiles(const mfpPicView* grid, const QDropEvent* event)
{
    if (grid->mode() != mfpPicView::kModeDisk || event->source() == grid || !gMFPGlobal.picturesDir.ok
        || !event->mimeData())
        return {};
    return Pasteboard::files(*event->mimeData());
}

} // namespace

void mfpPicView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppableFiles(this, event).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void mfpPicView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppableFiles(this, event).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void mfpPicView::dropEvent(QDropEvent* event)
{
    const QStringList files = droppableFiles(this, event);
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (mCopyFilesToFolder(files, gMFPGlobal.picturesDir.pathNSStr, CopyFailureReport::Summary)) {
        MFPPCInfoManager::setCountStop_class(true);
        emit refreshRequested();
        MFPPCInfoManager::setCountStop_class(false);
    }
}
