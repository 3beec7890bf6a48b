#include "MendpixPreview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// A press that moves less than this is a click.
constexpr double kClickSlack = 4.0;

void outline(QPainter& painter, const QPainterPath& path)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawPath(path);
}

} // namespace

MendpixPreview::MendpixPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    setMinimumSize(360, 300);
    setMouseTracking(false);
}

void MendpixPreview::setPicture(const QImage& shown, QSize size, std::uint64_t name)
{
    const QSize newSize = size.isValid() ? size : shown.size();
    // The same picture again (a control moved, its preview not made yet)
    // keeps the fitted pixmap: converting it anew would take the main
    // thread from the preview's worker for nothing.
    if (shown.cacheKey() == image.cacheKey() && newSize == pictureSize && name == serial)
        return;
    image = shown;
    pictureSize = newSize;
    serial = name;
    fitted = QPixmap();
    update();
}

void MendpixPreview::setMarks(const Marks& shownMarks)
{
    // The same marks need no new frame: one drawn while the worker makes a
    // preview would take the processor the worker needs.
    if (shownMarks == marks)
        return;
    marks = shownMarks;
    update();
}

void MendpixPreview::setPlacing(MendpixTools::Placing now, int radius)
{
    placing = now;
    brushRadius = radius;
    setCursor(now == MendpixTools::Placing::None ? Qt::ArrowCursor : Qt::CrossCursor);
}

QRect MendpixPreview::pictureArea() const
{
    if (image.isNull())
        return {};
    const QSize room = size() - QSize(8, 8);
    QSize drawn = image.size().scaled(room, Qt::KeepAspectRatio);
    // A reduced picture (the screen-sized preview of a larger one) is never
    // drawn larger than it is: enlarging it would show no more and cost a
    // rescale on every new preview.
    if (pictureSize.width() > image.width() && drawn.width() > image.width())
        drawn = image.size();
    return QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
}

QPoint MendpixPreview::toPicture(QPointF point) const
{
    const QRect area = pictureArea();
    if (area.isEmpty())
        return {};
    const double x = (point.x() - area.left()) * pictureSize.width() / area.width();
    const double y = (point.y() - area.top()) * pictureSize.height() / area.height();
    return QPoint(std::clamp(int(x), 0, pictureSize.width() - 1), std::clamp(int(y), 0, pictureSize.height() - 1));
}

QRectF MendpixPreview::toWidget(const QRectF& rect) const
{
    const QRect area = pictureArea();
    if (area.isEmpty() || pictureSize.isEmpty())
        return {};
    const double sx = double(area.width()) / pictureSize.width(), sy = double(area.height()) / pictureSize.height();
    return QRectF(area.left() + rect.left() * sx, area.top() + rect.top() * sy, rect.width() * sx, rect.height() * sy);
}

int MendpixPreview::pictureRadius() const
{
    const QRect area = pictureArea();
    return area.isEmpty() ? brushRadius : std::max(1, brushRadius * pictureSize.width() / area.width());
}

void MendpixPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitted = QPixmap();
}

void MendpixPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = pictureArea();
    // The background only around the picture, which covers the rest.
    for (const QRect& part : QRegion(rect()).subtracted(QRegion(area)))
        painter.fillRect(part, QColor(0x30, 0x30, 0x30));
    if (area.isEmpty())
        return;
    if (area.size() == image.size()) {
        // At its own size the image goes straight to the window's buffer,
        // converted on the way: a pixmap made for each new preview would
        // take a fresh screen-sized buffer and one more pass.
        painter.drawImage(area.topLeft(), image);
    } else {
        if (fitted.size() != area.size())
            fitted = QPixmap::fromImage(image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.drawPixmap(area.topLeft(), fitted);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    paintMarks(painter);
    if (dragging && (placing == MendpixTools::Placing::Eyes || placing == MendpixTools::Placing::Subject)) {
        QPainterPath path;
        const QRectF dragged = QRectF(pressedAt, draggedTo).normalized();
        if (placing == MendpixTools::Placing::Subject)
            path.addEllipse(dragged);
        else
            path.addRect(dragged);
        outline(painter, path);
    }
    lastPainted = serial;
    if (painted)
        painted(serial);
}

void MendpixPreview::paintMarks(QPainter& painter) const
{
    const QRect area = pictureArea();
    if (marks.bandRow) {
        const QRectF band = toWidget(QRectF(0, *marks.bandRow - marks.bandHalfHeight, pictureSize.width(),
            2 * marks.bandHalfHeight + 1));
        painter.fillRect(band.intersected(area), QColor(255, 255, 255, 40));
        QPainterPath edges;
        edges.moveTo(band.left(), band.top());
        edges.lineTo(band.right(), band.top());
        edges.moveTo(band.left(), band.bottom());
        edges.lineTo(band.right(), band.bottom());
        outline(painter, edges);
    }
    if (marks.subject) {
        QPainterPath ellipse;
        ellipse.addEllipse(toWidget(QRectF(*marks.subject)));
        outline(painter, ellipse);
    }
    if (marks.centre) {
        const QPointF at = toWidget(QRectF(*marks.centre, QSizeF(1, 1))).center();
        QPainterPath cross;
        cross.moveTo(at - QPointF(10, 0));
        cross.lineTo(at + QPointF(10, 0));
        cross.moveTo(at - QPointF(0, 10));
        cross.lineTo(at + QPointF(0, 10));
        outline(painter, cross);
    }
}

void MendpixPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || placing == MendpixTools::Placing::None
        || !pictureArea().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging = true;
    pressedAt = draggedTo = event->position();
    brushed.clear();
    if (placing == MendpixTools::Placing::Dust)
        brushed.push_back(toPicture(pressedAt));
}

void MendpixPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    draggedTo = event->position();
    if (placing == MendpixTools::Placing::Dust) {
        // A spot every half radius along the stroke.
        const QPoint at = toPicture(draggedTo);
        const QPoint last = brushed.back();
        if (std::hypot(at.x() - last.x(), at.y() - last.y()) * 2 >= pictureRadius())
            brushed.push_back(at);
    }
    update();
}

void MendpixPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging || event->button() != Qt::LeftButton)
        return;
    dragging = false;
    draggedTo = event->position();
    const bool click = std::hypot(draggedTo.x() - pressedAt.x(), draggedTo.y() - pressedAt.y()) < kClickSlack;
    const QRect dragged = QRect(toPicture(pressedAt), toPicture(draggedTo)).normalized();
    switch (placing) {
    case MendpixTools::Placing::Eyes:
        if (eyeMarked)
            eyeMarked(click ? QRect(toPicture(pressedAt), QSize()) : dragged);
        break;
    case MendpixTools::Placing::Dust:
        if (dustBrushed)
            dustBrushed(brushed, pictureRadius());
        break;
    case MendpixTools::Placing::Band:
        if (bandPlaced)
            bandPlaced(toPicture(draggedTo).y());
        break;
    case MendpixTools::Placing::Subject:
        if (subjectDrawn && !click)
            subjectDrawn(dragged);
        break;
    case MendpixTools::Placing::Centre:
        if (centreSet)
            centreSet(toPicture(draggedTo));
        break;
    case MendpixTools::Placing::None:
        break;
    }
    update();
}
