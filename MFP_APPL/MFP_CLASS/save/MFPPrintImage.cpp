/*
 * Loads, lays out and paints one card of the strip, and flips its check. The geometry comes from
 * frameInCell(): drawInFrame() paints by it, and the strip uses it to find the card under the
 * mouse. Drawing loads the thumbnail anew, while clicked() changes the check and leaves repainting
 * to the strip.
 */
#include "MFPPrintImage.h"

#include "BezierPathExt.h"
#include "ImageDrawExt.h"
#include "ImageExt.h"
#include "ImageNamed.h"
#include "NotificationCenter.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kThumbnailLimit = 120;

// Half away from zero, in single precision, as the strip's cell size.
double roundedSingle(double value)
{
    return std::round(static_cast<float>(value));
}
} // namespace

std::unique_ptr<MFPPrintImage> MFPPrintImage::imageAtPath(const QString& path)
{
    auto image = std::make_unique<MFPPrintImage>();
    image->setPath(path);
    return image;
}

const QImage& MFPPrintImage::thumbnail()
{
    // Not cached across draws: the file may change while the dialog is up.
    _thumbnail = ImageExt::imageAtPath(_path, kThumbnailLimit);
    return _thumbnail;
}

// A 112 x 140 cell gives the card (10, 10, 92 x 120) and the thumbnail (12, 16, 88 x 96), 96 being
// four fifths of 120. Below it the 26 wide group of check box and number is centred: the box
// starts at 12 + (88 - 26) / 2 = 43, the number at 59. An unknown type gets the card.
QRectF MFPPrintImage::frameInCell(const QRectF& cell, int type)
{
    const QRectF card = cell.adjusted(10, 10, -10, -10);
    QRectF thumbnail = card.adjusted(2, 2, -2, -2).translated(0, 4);
    thumbnail.setHeight(roundedSingle(4 * card.height() / 5));
    const QRectF checkBox(thumbnail.x() + (thumbnail.width() - 26) / 2, thumbnail.y() + thumbnail.height(), 14,
                          thumbnail.height());
    switch (type) {
    case Card:
        return card;
    case Thumbnail:
        return thumbnail;
    case CheckBox:
        return checkBox;
    case Number:
        return QRectF(checkBox.x() + 16, checkBox.y() + 2, 10, 16);
    default:
        return card;
    }
}

void MFPPrintImage::drawInFrame(QPainter& painter, const QRectF& cell, int index)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(BezierPathExt::roundRect(frameInCell(cell, Card), 2.0f), Qt::white);
    painter.restore();
    // An unreadable picture leaves a bare white card, without check box or number.
    if (thumbnail().isNull())
        return;
    ImageExt::drawFitInFlippedVeiw(painter, _thumbnail, frameInCell(cell, Thumbnail),
                                       QPainter::CompositionMode_SourceOver, 1.0f);
    const QImage box = imageNamed(_selected ? QStringLiteral("CheckBox_Selected") : QStringLiteral("CheckBox_None"));
    ImageExt::drawInFlippedVeiw(painter, box, frameInCell(cell, CheckBox).topLeft(),
                                    QPainter::CompositionMode_SourceOver, 1.0f);
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF number = frameInCell(cell, Number);
    // The text gets a width of 40, as the 10 of the Number part would cut longer numbers.
    painter.drawText(QRectF(number.topLeft(), QSizeF(40, number.height())), Qt::AlignLeft | Qt::AlignTop,
                     QString::number(index + 1));
    painter.restore();
}

void MFPPrintImage::clicked()
{
    // The check changes before the post, so an observer that asks selectedFiles() sees the new
    // state.
    _selected = !_selected;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kMFPPicturepressImageSelectChenged), this);
}
