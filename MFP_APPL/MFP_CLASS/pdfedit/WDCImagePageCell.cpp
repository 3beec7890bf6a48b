/*
 * Paints a page as a card in the table and as a translucent picture for dragging, both through
 * drawCard. The static area functions split the cell frame into fixed bands, and selection, clicks
 * and hit tests use the whole card instead of the base class's image area. drawInFrame remembers
 * the size it was given and draggingImage depends on it, so a cell must have been drawn once
 * before it can be dragged.
 */
#include "WDCImagePageCell.h"

#include "LocalizedString.h"
#include "WDCImagePage.h"
#include "WDCImagePageTableView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QImage namedPicture(const char* name)
{
    return QImage(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)));
}

} // namespace

std::shared_ptr<WDCImagePageCell> WDCImagePageCell::imagePageCellWithImagePage(std::shared_ptr<WDCImagePage> page)
{
    return std::make_shared<WDCImagePageCell>(std::move(page));
}

// The base class is initialised first and gets a copy of the pointer; only then may page be moved
// into _imagePage. Both point to the same item.
WDCImagePageCell::WDCImagePageCell(std::shared_ptr<WDCImagePage> page)
    : WDCImageFileCell(page)
    , _imagePage(std::move(page))
{
}

WDCImagePageCell::~WDCImagePageCell() = default;

QRectF WDCImagePageCell::frameArea(const QRectF& f)
{
    // The bands by height in a frame 170 high: card 4 to 152, image 4 to 124, file name 123 to
    // 135, PDF page number 137 to 149, and the place in the table 154 to 166, below the card.
    return { f.x() + 6, f.y() + 4, f.width() - 12, f.height() - 22 };
}

QRectF WDCImagePageCell::imageArea(const QRectF& f)
{
    return { f.x() + 6, f.y() + 4, f.width() - 12, f.height() - 50 };
}

QRectF WDCImagePageCell::fileNameArea(const QRectF& f)
{
    return { f.x() + 9, f.y() + f.height() - 47, f.width() - 18, 12 };
}

QRectF WDCImagePageCell::pdfPageNoArea(const QRectF& f)
{
    return { f.x() + 13, f.y() + f.height() - 33, f.width() - 26, 12 };
}

QRectF WDCImagePageCell::pageNoArea(const QRectF& f)
{
    return { f.x() + 6, f.y() + f.height() - 16, f.width() - 12, 12 };
}

QRectF WDCImagePageCell::fittedThumbnailRect(const QSizeF& size, const QRectF& area)
{
    if (size.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return {};
    // The larger ratio wins, so both sides fit: 120 by 80 in a 100 by 100 area at the origin gives
    // 1.2, a size of 100 by 66.7 and, rounded, the rect (0, 17, 100, 67). Smaller thumbnails are
    // enlarged.
    const float scale = std::max(float(size.width() / area.width()), float(size.height() / area.height()));
    const QSizeF drawn(size.width() / scale, size.height() / scale);
    const QPointF origin(area.x() + (area.width() - drawn.width()) / 2, area.y() + (area.height() - drawn.height()) / 2);
    return { std::round(origin.x()), std::round(origin.y()), std::round(drawn.width()), std::round(drawn.height()) };
}

QRectF WDCImagePageCell::selectedFrameRect(const QRectF& frame) const
{
    return frameArea(frame);
}

QRectF WDCImagePageCell::clickableAreaInFrame(const QRectF& frame) const
{
    return frameArea(frame);
}

bool WDCImagePageCell::testHitImageRect(const QRectF& rect, const QRectF& frame) const
{
    return rect.intersects(frameArea(frame));
}

void WDCImagePageCell::drawCard(const QRectF& frame, QPainter& painter, bool forDrag, std::int32_t position) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(frameArea(frame), 2, 2);
    painter.fillPath(card, isSelected() ? QColor(189, 211, 237) : QColor::fromRgbF(0.92f, 0.93f, 0.94f));
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The inset of 3 ends the thumbnail above the file name, whose strip overlaps the image area
    // by 1 point.
    const QRectF area = imageArea(frame).adjusted(3, 3, -3, -3);
    const QImage thumb = _imagePage ? _imagePage->thumbnail() : QImage();
    if (!thumb.isNull()) {
        QRectF target = fittedThumbnailRect(thumb.size(), area);
        if (forDrag)
            target.adjust(2, 2, -2, -2);
        // Source mode replaces the card's pixels instead of blending with them, so the card's
        // colour does not show through transparent parts of a thumbnail.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, thumb);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (forDrag) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(target.adjusted(-1, -1, 1, 1));
        }
    } else {
        const bool invalid = _imagePage && _imagePage->isInvalid();
        const QImage mark = namedPicture(invalid ? "InvalidPic2" : "prepare2");
        if (!mark.isNull()) {
            const QSizeF size = mark.deviceIndependentSize();
            painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), mark);
        }
    }

    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    if (_imagePage) {
        const QRectF nameStrip = fileNameArea(frame);
        const QString name = _imagePage->ellipsedName(font, nameStrip.width());
        // An unchanged name fitted and is centred; a cut one starts at the left edge.
        const bool fits = name == _imagePage->name();
        painter.drawText(nameStrip, Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft), name);
        if (_imagePage->pageNo() >= 1)
            painter.drawText(pdfPageNoArea(frame), Qt::AlignVCenter | Qt::AlignRight,
                WDCImagePage::pageNoString(_imagePage->pageNo()));
    }
    if (!forDrag && position > 0) {
        painter.setPen(Qt::blue);
        painter.drawText(pageNoArea(frame), Qt::AlignCenter,
            LocalizedString(QStringLiteral("IDS_SAVEPDF_MSG_14")).arg(position));
    }
    painter.restore();
}

void WDCImagePageCell::drawInFrame(const QRectF& frame, WDCTableView& view, QPainter& painter)
{
    _cellSize = frame.size();
    std::int32_t position = 0;
    // In another kind of table the position stays 0, and a cell the table does not hold gives -1 +
    // 1 = 0; drawCard writes no label for 0.
    if (auto* pages = dynamic_cast<WDCImagePageTableView*>(&view))
        position = pages->indexOfCell(this) + 1;
    drawCard(frame, painter, false, position);
}

QImage WDCImagePageCell::draggingImage(const QRectF&)
{
    if (_cellSize.isEmpty())
        return {};
    const QRectF frame(QPointF(0, 0), _cellSize);
    QImage whole(_cellSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        // The inner block ends this painter before the finished picture is read below.
        QPainter painter(&whole);
        drawCard(frame, painter, true, 0);
    }
    const QRect area = frameArea(frame).toAlignedRect();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The opacity is applied once to the finished card. Set while the card is drawn, it would let
    // card, picture and text show through each other.
    painter.setOpacity(0.7);
    painter.drawImage(QPoint(0, 0), whole, area);
    return image;
}
