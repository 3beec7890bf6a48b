/*
 * Draws one image-file item inside a table cell and tells where its parts lie. The area functions
 * cut the cell frame into fixed bands; drawing, hit testing and the selected frame share the same
 * image area, so a change to its margins moves them together. The picture is taken from the item
 * at each drawing, so a thumbnail that arrives late shows at the next redraw.
 */
#include "WDCImageFileCell.h"

#include "WDCImageFile.h"

#include <QPainter>

std::shared_ptr<WDCImageFileCell> WDCImageFileCell::imageFileCellWithImageFile(
    std::shared_ptr<WDCImageFile> imageFile)
{
    return std::make_shared<WDCImageFileCell>(std::move(imageFile));
}

WDCImageFileCell::WDCImageFileCell(std::shared_ptr<WDCImageFile> imageFile)
    : _imageFile(std::move(imageFile))
{
}

WDCImageFileCell::~WDCImageFileCell() = default;

QRectF WDCImageFileCell::imageArea(const QRectF& frame)
{
    // Leaves 7 points at the left, top and right and 27 below: a 100 by 120 frame gives 86 by 86
    // at (7, 7), ending at 93, clear of the name strip at 100.
    return { frame.x() + 7, frame.y() + 7, frame.width() - 14, frame.height() - 34 };
}

QRectF WDCImageFileCell::nameArea(const QRectF& frame)
{
    return { frame.x() + 4, frame.y() + frame.height() - 20, frame.width() - 8, 16 };
}

QRectF WDCImageFileCell::badgeArea(const QRectF& frame)
{
    // Ends where the name strip begins and covers the lowest 13 points of the image area.
    return { frame.x() + 4, frame.y() + frame.height() - 40, frame.width() - 8, 20 };
}

QRectF WDCImageFileCell::selectedFrameRect(const QRectF& frame) const
{
    return imageArea(frame);
}

QImage WDCImageFileCell::draggingImage(const QRectF& rect)
{
    return _imageFile ? _imageFile->draggingImage(rect.size()) : QImage();
}

void WDCImageFileCell::drawInFrame(const QRectF& frame, WDCTableView&, QPainter& painter)
{
    if (!_imageFile)
        return;
    const QRectF area = imageArea(frame);
    if (isSelected())
        painter.fillRect(area.adjusted(-3, -3, 3, 3), QColor(0xc8, 0xda, 0xf4));
    const QImage thumb = _imageFile->thumbnail();
    if (!thumb.isNull() && area.width() > 0 && area.height() > 0) {
        // One scale serves both sides and enlarges small pictures too: 120 by 80 in an 86 by 86
        // area becomes 86 by about 57.
        QSizeF fitted = QSizeF(thumb.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, thumb);
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
    } else {
        painter.setPen(QColor(0xb0, 0xb0, 0xb0));
        painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QRectF nameStrip = nameArea(frame);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(nameStrip, Qt::AlignCenter, _imageFile->ellipsedName(font, nameStrip.width()));
}

bool WDCImageFileCell::testHitImageRect(const QRectF& rect, const QRectF& frame) const
{
    return rect.intersects(imageArea(frame));
}

std::int32_t WDCImageFileCell::numImagesInTable(const QList<const WDCImageFile*>& items) const
{
    if (!_imageFile)
        return 0;
    std::int32_t count = 0;
    for (const WDCImageFile* item : items) {
        // Compares paths, so separate items made from one file all count; null entries are
        // skipped.
        if (item && item->isSameFile(*_imageFile))
            ++count;
    }
    return count;
}
