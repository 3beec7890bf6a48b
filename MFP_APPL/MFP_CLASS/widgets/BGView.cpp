/*
 * Paints a widget background from state that the setters store; nothing is drawn before
 * paintEvent() runs. Three side images, once all are present, take over the whole paint. Otherwise
 * the layers go on bottom to top, so each one covers what lies under it. Both picture setters
 * request a repaint themselves, while the setters for side images, tile and rectangles only store.
 */
#include "BGView.h"

#include "ImageDrawExt.h"
#include "ImageNamed.h"

#include <QPainter>

#include <cmath>

BGView::BGView(QWidget* parent) : QWidget(parent) { }

void BGView::setImage(const QImage& image)
{
    _image = image;
    _imageName.clear();
    update();
}

void BGView::setImageNamed(const QString& name)
{
    _image = {};
    _imageName = name;
    update();
}

void BGView::setImageLeft(const QImage& left, const QImage& center, const QImage& right)
{
    _leftImage = left;
    _centerImage = center;
    _rightImage = right;
}

void BGView::setTileImage(const QImage& image)
{
    if (!image.isNull())
        _tileImage = image;
}

void BGView::setFillObject(const std::optional<QList<FillObject>>& objects)
{
    if (objects)
        _fillObjects = *objects;
}

void BGView::drawThreeParts(QPainter& painter) const
{
    const qreal width = this->width();
    const qreal height = this->height();
    // Source mode replaces the pixels below, alpha included, so the right image hides the centre
    // piece under it even where it is transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, _leftImage.width(), height), _leftImage);
    // The last centre piece may run under the right image.
    qreal x = std::trunc(qreal(_leftImage.width()));
    // With a view 100 wide, side images 10 wide and a centre 30 wide, pieces start at x 10, 40 and
    // 70, and x 100 ends the loop. The centre width test prevents an endless loop on a zero-width
    // image.
    while (width - _rightImage.width() > x && _centerImage.width() > 0) {
        painter.drawImage(QRectF(x, 0, _centerImage.width(), height), _centerImage);
        x = std::trunc(x + _centerImage.width());
    }
    painter.drawImage(QRectF(width - _rightImage.width(), 0, _rightImage.width(), height), _rightImage);
}

void BGView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!_leftImage.isNull() && !_centerImage.isNull() && !_rightImage.isNull()) {
        drawThreeParts(painter);
        return;
    }
    const QRectF bounds(rect());
    if (_bFill)
        painter.fillRect(bounds, _backgroundColor);
    if (!_tileImage.isNull())
        ImageExt::drawTileUpwardInRect(painter, _tileImage, bounds);
    if (!_imageName.isEmpty()) {
        _image = imageNamed(_imageName);
        // Clearing the name limits the lookup to one paint, even if it gave a null image.
        _imageName.clear();
    }
    if (!_image.isNull()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, height() - _image.height()), _image);
        painter.restore();
    }
    // The colour current before the first colour entry: the fill's, or the
    // painter's own.
    QColor current = _bFill ? _backgroundColor : painter.pen().color();
    for (const FillObject& object : _fillObjects) {
        if (object.color)
            current = *object.color;
        if (object.fill) {
            const QRectF& r = *object.fill;
            // Flips y: in a view 100 high, a rectangle with y 10 and height 20 is filled from 70
            // to 90.
            painter.fillRect(QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height()), current);
        }
    }
}
