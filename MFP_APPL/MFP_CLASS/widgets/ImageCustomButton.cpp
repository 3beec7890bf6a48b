/*
 * Passes hover, toggle and drawing to a replaceable cell, while the button keeps the title and the
 * click handling. The invisible flag is checked in hit testing, in press and release, and in
 * painting.
 */
#include "ImageCustomButton.h"

#include <QMouseEvent>
#include <QPainter>

ImageCustomButton::ImageCustomButton(const QString& imageName, QWidget* parent) :
    RollOverButton(parent), mCell(std::make_unique<ImageCustomButtonCell>(this, imageName))
{
}

ImageCustomButton::~ImageCustomButton() = default;

void ImageCustomButton::setCellImageName(const QString& imageName)
{
    // The new cell starts from its defaults: toggle, title area and colours set on the old one
    // must be set again, and references from cell() end here.
    mCell = std::make_unique<ImageCustomButtonCell>(this, imageName);
    update();
}

void ImageCustomButton::setButtonVisible(bool visible)
{
    _invisible = !visible;
    if (QWidget* top = window())
        top->repaint();
}

QSize ImageCustomButton::sizeHint() const
{
    return QSize(80, 24);
}

void ImageCustomButton::cellMouseEntered(std::optional<QPointF> location)
{
    mCell->mouseEntered(location);
}

void ImageCustomButton::cellMouseExited()
{
    mCell->mouseExited();
}

bool ImageCustomButton::hitButton(const QPoint& pos) const
{
    return !_invisible && RollOverButton::hitButton(pos);
}

void ImageCustomButton::mousePressEvent(QMouseEvent* event)
{
    if (_invisible) {
        // An ignored press goes on to the parent widget, as if the button were not there.
        event->ignore();
        return;
    }
    RollOverButton::mousePressEvent(event);
}

void ImageCustomButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (_invisible) {
        event->ignore();
        return;
    }
    RollOverButton::mouseReleaseEvent(event);
}

void ImageCustomButton::paintEvent(QPaintEvent*)
{
    if (_invisible)
        return;
    QPainter painter(this);
    mCell->drawWithFrame(painter, QRectF(rect()));
}
