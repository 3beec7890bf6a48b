#pragma once

// The picture of the zoom window: on a mid-grey ground, fitted to the view
// up or down with a margin of 8 on its limiting side, centred on the other.
// Main thread only.

#include <QImage>
#include <QRectF>
#include <QWidget>

class mfpSavePDFZoomImageView final : public QWidget {
public:
    explicit mfpSavePDFZoomImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return _image; }

    // Where a picture of `imageSize` is drawn in a view of `viewSize`.
    static QRectF pictureRect(const QSizeF& viewSize, const QSizeF& imageSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _image;
};
