/*
 * Paints a rounded button from its current state and keeps the hover flag that feeds into it.
 * drawWithFrame reads down, enabled and active from the control at paint time, while mouseEntered
 * and mouseExited set _mouseIsInside and ask for a repaint. A state's image takes precedence over
 * its colour. Painting also changes state: a pressed button loses its hover flag there.
 */
#include "RoundRectButtonCell.h"

#include "BezierPathExt.h"
#include "ColorExt.h"
#include "ControlExt.h"
#include "ImageCustomButtonCell.h"
#include "ImageDrawExt.h"
#include "ImageNamed.h"
#include "RectFunctions.h"
#include "StringExt.h"

#include <QAbstractButton>
#include <QCursor>
#include <QPainter>

// _overBkColor is computed from _normalBkColor, which works because the header declares the normal
// colour first; members are initialised in declaration order.
RoundRectButtonCell::RoundRectButtonCell(QAbstractButton* controlView) :
    mControlView(controlView),
    _frameColor(Qt::gray),
    _normalBkColor(QColor::fromRgbF(0.8f, 0.8f, 1.0f)),
    _hiliteBkColor(QColor::fromRgbF(1.0f, 0.5f, 0.5f)),
    _overBkColor(blendedTowardBlack(_normalBkColor)),
    _normalBG(imageNamed(QStringLiteral("Pattern-Green"))),
    _overBG(imageNamed(QStringLiteral("Pattern-Yellow"))),
    _hiliteBG(imageNamed(QStringLiteral("Pattern-Red"))),
    _inactiveBG(imageNamed(QStringLiteral("Pattern-Gray")))
{
}

void RoundRectButtonCell::setFrameWidth(float width, float corner, const QColor& color)
{
    _frameWidth = width;
    _corner = corner;
    _frameColor = color;
}

// These colours show only for a state whose image is null, so they have no visible effect while
// the background images are set.
void RoundRectButtonCell::setBackColor(const QColor& normal, const std::optional<QColor>& over, const QColor& hilite)
{
    _normalBkColor = normal;
    _overBkColor = over ? *over : blendedTowardBlack(normal);
    _hiliteBkColor = hilite;
}

void RoundRectButtonCell::setBgImage(const QImage& normal, const QImage& over, const QImage& hilite)
{
    _normalBG = normal;
    _overBG = over;
    _hiliteBG = hilite;
}

void RoundRectButtonCell::mouseEntered(std::optional<QPointF> location)
{
    // The event's global position, rounded to whole points, must equal where the cursor is now; if
    // the pointer has moved on since the event, the hover does not start.
    if (!mControlView || !mControlView->isEnabled() || !location || location->toPoint() != QCursor::pos())
        return;
    _mouseIsInside = true;
    mControlView->update();
}

void RoundRectButtonCell::mouseExited()
{
    if (!mControlView || !mControlView->isEnabled())
        return;
    _mouseIsInside = false;
    mControlView->update();
}

void RoundRectButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = _frameWidth * 0.5;
    // The stroke is centred on the outline, so insetting by half its width keeps it within the
    // frame: 0.5 on each side for a width of 1.
    const QPainterPath outline = BezierPathExt::roundRect(frame.adjusted(half, half, -half, -half), _corner);
    painter.fillPath(outline, mControlView ? mControlView->palette().color(QPalette::Window) : QColor(Qt::white));

    QColor color = _normalBkColor;
    QImage image = _normalBG;
    if (mControlView && mControlView->isDown()) {
        // A press ends the hover, so after release the button is drawn normal until the pointer
        // enters again.
        _mouseIsInside = false;
        color = _hiliteBkColor;
        image = _hiliteBG;
    } else if (_mouseIsInside) {
        color = _overBkColor;
        image = _overBG;
    }
    // Tested last so that the inactive look overrides both the pressed and the pointer-over one.
    if (mControlView && (!mControlView->isEnabled() || !ControlExt::isActive(mControlView))) {
        color = ColorExt::colorWithHtml(QStringLiteral("EFF0F1"));
        image = _inactiveBG;
    }

    if (!image.isNull()) {
        // The inner save and restore confine the clip to the image; left on, it would cut off the
        // outer half of the frame stroke drawn below.
        painter.save();
        painter.setClipPath(outline);
        painter.fillRect(frame, Qt::white);
        // The inset leaves a white margin of 2 between the image and the frame.
        ImageExt::drawInRect(painter, image, frame.adjusted(2, 2, -2, -2));
        painter.restore();
    } else {
        painter.fillPath(outline, color);
    }
    painter.setPen(QPen(_frameColor, _frameWidth));
    painter.drawPath(outline);

    const QRectF content = frame.adjusted(5, 2, -5, -2);
    qreal offset = 0;
    if (!mIcon.isNull()) {
        ImageExt::drawInCenter(painter, mIcon, QRectF(content.x(), content.y(), mIcon.width(), content.height()),
            QPainter::CompositionMode_SourceOver);
        offset = mIcon.width() + 2;
    }
    // The title starts after the icon and a gap of 2. For an icon 16 wide and a frame width of 1,
    // the offset is 18 and the text begins at 5 + 18 + 0.5 = 23.5 from the frame's left edge.
    if (mControlView && !mControlView->text().isEmpty()) {
        StringExt::drawLineIn(painter, mControlView->text(),
            moveRectLeft(content, float(offset)).adjusted(half, half, -half, -half), mControlView->font(),
            mControlView->palette().color(QPalette::ButtonText));
    }
    painter.restore();
}
