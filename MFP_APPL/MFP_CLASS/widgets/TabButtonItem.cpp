/*
 * Holds the state of one tab and draws it: icon first, then the outline, then the title of an open
 * tab or the bottom line of a closed one. The strip sets frame, status and open flag beforehand;
 * draw only reads them.
 */
#include "TabButtonItem.h"

#include "BezierPathExt.h"
#include "RectFunctions.h"
#include "StringExt.h"

#include <QPainter>
#include <QWidget>

namespace {

constexpr std::int32_t kIconRows = 4;
constexpr float kTabCorner = 3;
constexpr float kTitleIndent = 30;

} // namespace

// The owner is a plain pointer used for repaints, height and font; it must outlive the item or be
// null.
TabButtonItem::TabButtonItem(const QString& title, QWidget* owner) :
    _title(title), _frameColor(Qt::gray), _fillColor(QColor::fromRgbF(0.8f, 0.8f, 1.0f)), _ownerView(owner)
{
}

void TabButtonItem::setImageByName(const QString& name)
{
    for (PackedImage* icons : {&_small, &_large}) {
        icons->initWithResource(name + QStringLiteral("-S"));
        icons->setNumOfRow(kIconRows);
    }
}

void TabButtonItem::setTitle(const QString& title, const QString& imageName, const QString& tips)
{
    setTitle(title);
    setImageByName(imageName);
    setTips(tips);
}

void TabButtonItem::setFrame(const QRectF& frame)
{
    // The strip lays out during painting, so an unchanged frame must not ask for another repaint.
    if (frame == _frame)
        return;
    _frame = frame;
    // The owner follows the pointer over the frames and asks for the tool
    // tip where it rests, so a moved frame carries both along.
    if (_ownerView)
        _ownerView->update();
}

std::int32_t TabButtonItem::iconRow(bool inactive) const
{
    // The order decides: an inactive window outranks a press or selection, which outranks the
    // pointer.
    if (inactive)
        return 4;
    if (_status == 2)
        return 3;
    if (_status == 1)
        return 2;
    return 1;
}

void TabButtonItem::draw(QPainter& painter, bool inactive) const
{
    const QRectF f = _frame;
    const PackedImage& icons = _isOpen ? _large : _small;
    if (!icons.image().isNull()) {
        painter.save();
        // Keeps the icon off the outline at the left, right and top, while it may reach the bottom
        // edge.
        painter.setClipRect(QRectF(f.x() + 1, f.y() + 1, f.width() - 2, f.height() - 1));
        // An image 96 high has rows of 24; in a frame ending at 31 the row starts at 7, resting on
        // the bottom.
        const qreal rowHeight = qreal(icons.image().height()) / kIconRows;
        icons.compositeRow(painter, iconRow(inactive), QPointF(f.x(), f.bottom() - rowHeight),
            QPainter::CompositionMode_Source);
        painter.restore();
    }

    // The outline's rounded corners are along the top; the tab opens downward.
    const qreal height = _ownerView ? _ownerView->height() : f.bottom() + f.top();
    // Maps y to height - y. With height 32, a frame from 1 to 25 becomes 7 to 31 for the path and
    // is flipped back to 1 to 25. Without an owner, bottom plus top mirrors the frame onto itself.
    const QTransform flip(1, 0, 0, -1, 0, height);
    const QRectF upward(f.x(), height - f.bottom(), f.width(), f.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_frameColor, 1));
    painter.drawPath(flip.map(BezierPathExt::topTabFramePath(upward, kTabCorner)));
    painter.restore();

    // Only a closed tab gets a line along its bottom; the open one stays open there.
    if (_isOpen) {
        StringExt::drawLineIn(painter, _title, moveRectLeft(f, kTitleIndent),
            _ownerView ? _ownerView->font() : QFont(), Qt::black);
    } else {
        painter.setPen(QPen(_frameColor, 1));
        painter.drawLine(QPointF(f.x(), f.bottom()), QPointF(f.right(), f.bottom()));
    }
}
