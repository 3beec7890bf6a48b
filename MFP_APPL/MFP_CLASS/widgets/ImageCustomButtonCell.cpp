/*
 * Keeps the look and hover state of a button and draws it in layers: fill, state image, title.
 * Enter and exit events and the toggle only change flags and ask the button to update; the image
 * is chosen at the next drawing. Press, enabled state, title and font are read from the button
 * each time, so they are not stored here.
 */
#include "ImageCustomButtonCell.h"

#include "BezierPathExt.h"
#include "ControlExt.h"
#include "ImageCustomButton.h"
#include "ImageDrawExt.h"
#include "ImageNamed.h"
#include "StringExt.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Frames wider than this (and than the image) stretch the image in three
// parts with ends of kStretchEnd points; narrower ones resize it.
constexpr qreal kStretchMinimum = 40;
constexpr float kStretchEnd = 10;

} // namespace

// Scales the three colour parts by 0.9 and keeps the alpha: (0.8, 0.8, 1.0) becomes (0.72, 0.72,
// 0.9).
QColor blendedTowardBlack(const QColor& color)
{
    return QColor::fromRgbF(color.redF() * 0.9f, color.greenF() * 0.9f, color.blueF() * 0.9f, color.alphaF());
}

// The pointer-over colour is computed from _normalBkColor, so that member must stay declared
// before _overBkColor.
ImageCustomButtonCell::ImageCustomButtonCell(ImageCustomButton* controlView, const QString& imageName) :
    mControlView(controlView),
    _frameColor(Qt::gray),
    _normalBkColor(QColor::fromRgbF(0.8f, 0.8f, 1.0f)),
    _hiliteBkColor(QColor::fromRgbF(1.0f, 0.5f, 0.5f)),
    _overBkColor(blendedTowardBlack(_normalBkColor))
{
    if (imageName.isEmpty())
        return;
    _normalBG = imageNamed(imageName);
    _overBG = optionalImageNamed(imageName + QStringLiteral("_Hilited"));
    _hiliteBG = optionalImageNamed(imageName + QStringLiteral("_Pushed"));
    const QImage dimmed = optionalImageNamed(imageName + QStringLiteral("_Dimmed"));
    // Only the dimmed image has a fallback. A missing pointer-over or pushed image stays null, and
    // drawWithFrame then draws no image in that state.
    _inactiveBG = dimmed.isNull() ? _normalBG : dimmed;
}

// The dimmed image is left as it was; setDimmedBgImage changes it.
void ImageCustomButtonCell::setBgImage(const QImage& normal, const QImage& over, const QImage& hilite)
{
    _normalBG = normal;
    _overBG = over;
    _hiliteBG = hilite;
}

void ImageCustomButtonCell::setBackColor(const QColor& normal, const std::optional<QColor>& over,
    const QColor& hilite)
{
    _normalBkColor = normal;
    _overBkColor = over ? *over : blendedTowardBlack(normal);
    _hiliteBkColor = hilite;
}

void ImageCustomButtonCell::setFrameWidth(float width, float corner, const QColor& color)
{
    _frameWidth = width;
    _corner = corner;
    _frameColor = color;
}

void ImageCustomButtonCell::setToggled(bool toggled)
{
    _toggled = toggled;
    if (mControlView)
        mControlView->update();
}

void ImageCustomButtonCell::mouseEntered(std::optional<QPointF> location)
{
    if (!mControlView || !mControlView->isButtonVisible() || !mControlView->isEnabled())
        return;
    // The location is compared with QCursor::pos(), so it must be in global screen coordinates; it
    // is rounded to whole pixels first.
    if (location && location->toPoint() != QCursor::pos())
        return;
    _mouseIsInside = true;
    mControlView->update();
}

void ImageCustomButtonCell::mouseExited()
{
    if (!mControlView || !mControlView->isButtonVisible() || !mControlView->isEnabled())
        return;
    _mouseIsInside = false;
    mControlView->update();
}

bool ImageCustomButtonCell::isHighlighted() const
{
    return mControlView && mControlView->isDown();
}

QImage ImageCustomButtonCell::currentStateImage()
{
    QImage image = _normalBG;
    if (isHighlighted() || _toggled) {
        // Once cleared, the hover image does not come back on release; it takes another enter
        // event.
        _mouseIsInside = false;
        image = _hiliteBG;
    } else if (_mouseIsInside) {
        image = _overBG;
    }
    // Tested last, so a disabled or inactive button shows this image even when it is toggled or
    // under the pointer.
    if (mControlView && (!mControlView->isEnabled() || !ControlExt::isActive(mControlView)))
        image = _inactiveBG;
    return image;
}

QRectF ImageCustomButtonCell::titleRect(const QRectF& frame) const
{
    // Without a title area of its own, a frame of 80 by 24 gives 70 by 20 at (5, 2).
    QRectF area = _titleAreaRect.isNull() ? frame.adjusted(5, 2, -5, -2) : _titleAreaRect;
    // The title moves with a press, not with the toggle.
    if (isHighlighted() && !_toggled)
        area.translate(1, 1);
    // With the default frame width of 1 each side loses another 0.5, so 70 by 20 becomes 69 by 19.
    const qreal half = _frameWidth * 0.5;
    return area.adjusted(half, half, -half, -half);
}

QFont ImageCustomButtonCell::titleFont(const QRectF& frame) const
{
    const QFont font = mControlView ? mControlView->font() : QApplication::font();
    const QString title = mControlView ? mControlView->text() : QString();
    const QRectF area = _titleAreaRect.isNull() ? frame.adjusted(5, 2, -5, -2) : _titleAreaRect;
    // An 80 wide frame gives 70 - 1 = 69, the width titleRect leaves at the default frame width.
    const qreal limit = area.width() - 1;
    if (QFontMetricsF(font).horizontalAdvance(title) <= limit)
        return font;
    const float size = StringExt::appropriateFontSize(title, float(limit), float(QApplication::font().pointSizeF()),
        false);
    QFont fitted = QApplication::font();
    // Cut down to tenths, never rounded up, so 9.87 becomes 9.8 and the title does not outgrow its
    // area. The floor of 0.1 is there because setPointSizeF needs a size above zero.
    fitted.setPointSizeF(std::max(std::trunc(10.0 * double(size)) / 10.0, 0.1));
    return fitted;
}

void ImageCustomButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = _frameWidth * 0.5;
    const QPainterPath outline = BezierPathExt::roundRect(frame.adjusted(half, half, -half, -half), _corner);
    if (mIsFillBG) {
        const QColor fill = _backColor ? *_backColor
                                       : (mControlView ? mControlView->palette().color(QPalette::Window)
                                                       : QApplication::palette().color(QPalette::Window));
        painter.fillPath(outline, fill);
    }

    const QImage image = currentStateImage();
    if (!image.isNull()) {
        // An image 30 wide in a frame 80 wide keeps 10 at each end and stretches its middle 10 to
        // 60. Source mode replaces the fill beneath, also where the image is transparent.
        if (frame.width() > image.width() && frame.width() > kStretchMinimum)
            ImageExt::drawWithTripartionInRect(painter, image, frame, kStretchEnd, QPainter::CompositionMode_Source);
        else
            ImageExt::drawInRect(painter, image, frame);
    }

    const QString title = mControlView ? mControlView->text() : QString();
    // A button of text alone has no dimmed image to show it cannot be pressed.
    const QColor titleColor = mControlView && !mControlView->isEnabled()
        ? mControlView->palette().color(QPalette::Disabled, QPalette::ButtonText)
        : mTitleColor;
    if (!title.isEmpty())
        StringExt::drawLineIn(painter, title, titleRect(frame), titleFont(frame), titleColor, Qt::AlignHCenter);
    painter.restore();
}
