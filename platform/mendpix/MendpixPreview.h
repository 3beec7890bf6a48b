#pragma once

// The image-fix window's picture: fitted into the widget, with the focus
// areas of the effects drawn over it, and the clicks and drags that place
// eyes, dust spots, the miniature's band, the blur's subject and the
// fish-eye's centre. Positions are reported in the pixels of the whole
// picture, whatever size the shown image has. Main thread only.

#include "MendpixTools.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class MendpixPreview : public QWidget {
public:
    // What is drawn over the picture, in its pixels.
    struct Marks {
        std::optional<int> bandRow;
        int bandHalfHeight = 0;
        std::optional<QRect> subject;
        std::optional<QPoint> centre;
        bool operator==(const Marks&) const = default;
    };

    explicit MendpixPreview(QWidget* parent = nullptr);

    // `image` shows the whole picture of `pictureSize`; `serial` names it.
    void setPicture(const QImage& image, QSize pictureSize, std::uint64_t serial = 0);
    void setMarks(const Marks& marks);
    // What a press does; the dust brush's radius is in widget pixels.
    void setPlacing(MendpixTools::Placing placing, int brushRadius);

    // Where the picture is drawn, in widget coordinates.
    QRect pictureArea() const;
    QPoint toPicture(QPointF widgetPoint) const;
    std::uint64_t paintedSerial() const { return lastPainted; }

    // An eye dragged over (a click gives an empty rectangle at the point).
    std::function<void(const QRect&)> eyeMarked;
    std::function<void(const std::vector<QPoint>& spots, int radius)> dustBrushed;
    std::function<void(int row)> bandPlaced;
    std::function<void(const QRect&)> subjectDrawn;
    std::function<void(const QPoint&)> centreSet;
    // A frame with this serial reached the screen.
    std::function<void(std::uint64_t serial)> painted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintMarks(class QPainter& painter) const;
    QRectF toWidget(const QRectF& pictureRect) const;
    int pictureRadius() const;

    QImage image;
    QSize pictureSize;
    std::uint64_t serial = 0;
    std::uint64_t lastPainted = 0;
    QPixmap fitted;   // the image at the size it is drawn
    Marks marks;
    MendpixTools::Placing placing = MendpixTools::Placing::None;
    int brushRadius = 8;
    bool dragging = false;
    QPointF pressedAt;
    QPointF draggedTo;
    std::vector<QPoint> brushed;
};
