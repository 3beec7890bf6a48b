/*
 * Holds what one strip cell shows and how far its loading has come, and draws it. The setters
 * switch between placeholder, invalid look and real picture so that two looks are never on
 * together, and drawing picks the image from those flags. The loading state is separate: the
 * setters for the looks do not change it, so the loader must set it too. The card images are
 * shared by all cells through one cache.
 */
#include "mfpSavePDFThumbnailCell.h"

#include "ImageNamed.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace {

const QImage& namedImage(const char* name)
{
    // Looked up once each; the images never change while the program runs.
    static QHash<QByteArray, QImage> images;
    const QByteArray key(name);
    auto found = images.find(key);
    if (found == images.end())
        found = images.insert(key, imageNamed(QString::fromLatin1(name)));
    return *found;
}

void drawCardImage(QPainter& painter, const QImage& image, const QRectF& card)
{
    if (image.isNull())
        return;
    painter.drawImage(card, image);
}

} // namespace

mfpSavePDFThumbnailCell::mfpSavePDFThumbnailCell()
    : _imageFrameRect(kPictureInset, kCardTop + kPictureInset, kCardWidth - 2 * kPictureInset,
                      kCardHeight - 2 * kPictureInset)
{
}

void mfpSavePDFThumbnailCell::setImage(const QImage& image)
{
    _image = image;
    _isPrepare = false;
    _isInvalid = false;
}

void mfpSavePDFThumbnailCell::setPrepare(bool prepare)
{
    _isPrepare = prepare;
    _isInvalid = false;
}

void mfpSavePDFThumbnailCell::setInvalid(bool invalid)
{
    _isInvalid = invalid;
    _isPrepare = false;
}

// Deselecting is ignored as well, so a cell that turns invalid keeps its flag; drawing leaves the
// frame out meanwhile.
void mfpSavePDFThumbnailCell::setSelected(bool selected)
{
    if (!_isInvalid)
        _isSelected = selected;
}

void mfpSavePDFThumbnailCell::setItemID(std::int32_t item, std::int32_t page)
{
    _item = item;
    _page = page;
}

// Either pointer may be null when that value is not wanted.
bool mfpSavePDFThumbnailCell::getItemID(std::int32_t* item, std::int32_t* page) const
{
    if (item)
        *item = _item;
    if (page)
        *page = _page;
    return true;
}

// Follows the real size of the card image and falls back to the constants without one: 78 x 94
// less 3 on each side gives 72 x 88.
QSizeF mfpSavePDFThumbnailCell::imageFrameSize()
{
    const QImage& back = namedImage("Detail_Thumbnail_Back");
    const QSizeF card = back.isNull() ? QSizeF(kCardWidth, kCardHeight) : QSizeF(back.size());
    return card - QSizeF(2 * kPictureInset, 2 * kPictureInset);
}

void mfpSavePDFThumbnailCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame)
{
    const QImage* picture = &_image;
    if (_isPrepare)
        picture = &namedImage("prepare2");
    else if (_isInvalid)
        picture = &namedImage("InvalidPic2");

    // Centres the card on a whole pixel: in a frame 100 wide at x 200, it starts at 211.
    const qreal bx = std::round(float((frame.width() - kCardWidth) / 2 + frame.x()));
    const qreal by = frame.y() + kCardTop;
    const QRectF card(bx, by, kCardWidth, kCardHeight);
    drawCardImage(painter, namedImage("Detail_Thumbnail_Back"), card);
    _imageFrameRect = card.adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset);

    if (!picture->isNull()) {
        const qreal width = picture->width();
        const qreal height = picture->height();
        const qreal areaWidth = _imageFrameRect.width();
        const qreal areaHeight = _imageFrameRect.height();
        const qreal left = _imageFrameRect.x() + std::round(float((areaWidth - width) / 2));
        // The picture is drawn unscaled, so it must have been fitted beforehand. One 72 x 54 in a
        // 72 x 88 area has its bottom 71 below the area's top and so starts at 17.
        const qreal bottom = _imageFrameRect.y() + areaHeight - std::round(float((areaHeight - height) / 2));
        painter.drawImage(QPointF(left, bottom - height), *picture);
    }
    if (!_isInvalid && _isSelected)
        drawCardImage(painter, namedImage("Detail_Thumbnail_BackFrame"), card);
}
