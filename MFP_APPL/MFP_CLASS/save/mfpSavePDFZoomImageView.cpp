/*
 * Keeps one image and, on each repaint, fills the exposed area with grey and draws the image where
 * pictureRect puts it; without an image nothing is painted.
 */
#include "mfpSavePDFZoomImageView.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr float kMargin = 8;
const QColor kGround(140, 140, 140);
} // namespace

mfpSavePDFZoomImageView::mfpSavePDFZoomImageView(QWidget* parent)
    : QWidget(parent)
{
}

void mfpSavePDFZoomImageView::setImage(const QImage& image)
{
    _image = image;
    update();
}

QRectF mfpSavePDFZoomImageView::pictureRect(const QSizeF& viewSize, const QSizeF& imageSize)
{
    const float w = float(viewSize.width());
    const float h = float(viewSize.height());
    // The image height must not be zero here; paintEvent turns null images away first. A 100 x 100
    // picture in a 400 x 300 view has 1.33 > 1, so it becomes 284 x 284 with its left edge at 58.
    const float proportion = float(imageSize.width()) / float(imageSize.height());
    if (w / h > proportion) {
        const float width = proportion * (h - 2 * kMargin);
        return QRectF((w - width) / 2, kMargin, width, h - 2 * kMargin);
    }
    const float height = (w - 2 * kMargin) / proportion;
    return QRectF(kMargin, (h - height) / 2, w - 2 * kMargin, height);
}

void mfpSavePDFZoomImageView::paintEvent(QPaintEvent* event)
{
    if (_image.isNull())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), kGround);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(size(), _image.size()), _image);
}
