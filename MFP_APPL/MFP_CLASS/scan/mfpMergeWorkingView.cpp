#include "mfpMergeWorkingView.h"

#include "mfpMergeWindowController.h"

#include "MergeGeometry.h"

#include <QMouseEvent>
#include <QPainter>

mfpMergeWorkingView::mfpMergeWorkingView(mfpMergeWindowController& controller, QWidget* parent)
    : QWidget(parent), mController(controller)
{
    setMinimumSize(470, 332);
    setMouseTracking(true);
}

QRectF mfpMergeWorkingView::toWidget(const QRectF& rect) const
{
    return QRectF(rect.x(), height() - MergeGeometry::maxY(rect), rect.width(), rect.height());
}

QPointF mfpMergeWorkingView::toGeometry(const QPointF& point) const
{
    return QPointF(point.x(), height() - point.y());
}

void mfpMergeWorkingView::drawPart(QPainter& painter, const QImage& image, const QRectF& rect, bool rotated,
                                   qreal opacity) const
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setOpacity(opacity);
    const QRectF target = toWidget(rect);
    if (rotated) {
        painter.translate(target.center());
        painter.rotate(180);
        painter.translate(-target.center());
    }
    painter.drawImage(target, image);
    painter.restore();
}

void mfpMergeWorkingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xB9, 0xB9, 0xB4));
    const int step = mController.currentStep();
    const QRectF area = MergeGeometry::workingArea(QRectF(0, 0, width(), height()));
    if (step == 3)
        painter.fillRect(toWidget(mController.trimLimit()), Qt::white);
    if (step < 2) {
        // The empty working area, halved by a dashed line: where the parts go.
        const QRectF shown = toWidget(area);
        painter.fillRect(shown, QColor(0xD7, 0xD7, 0xD7));
        painter.fillRect(shown.adjusted(3, 3, -3, -3), QColor(0xB9, 0xB9, 0xB4));
        QPen dash(QColor(0xD7, 0xD7, 0xD7), 2);
        dash.setDashPattern({4, 1.5});
        painter.setPen(dash);
        painter.drawLine(QPointF(shown.center().x(), shown.top()), QPointF(shown.center().x(), shown.bottom()));
    }
    const bool part2Translucent = mDraggingPart2 && step == 2;
    const auto drawFixed = [&] {
        drawPart(painter, mController.fixedImage(), mController.part1Rect(), mController.fixedRotated(), 1.0);
    };
    const auto drawMovable = [&] {
        drawPart(painter, mController.movableImage(), mController.part2Rect(), mController.movableRotated(),
                 part2Translucent ? 0.5 : 1.0);
    };
    if (mController.fixedImageViewFront()) {
        drawMovable();
        drawFixed();
    } else {
        drawFixed();
        drawMovable();
    }
    if (step == 3) {
        const QRectF frame = toWidget(mController.trimFrame());
        painter.fillRect(frame, QColor::fromRgbF(0.5, 0.5, 0.5, 0.3));
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.7));
        painter.drawRect(frame);
    }
}

void mfpMergeWorkingView::mousePressEvent(QMouseEvent* event)
{
    if (mController.currentStep() != 2 || event->button() != Qt::LeftButton)
        return;
    const QPointF point = toGeometry(event->position());
    const bool onPart1 = mController.part1Rect().contains(point);
    const bool onPart2 = mController.part2Rect().contains(point);
    // A click brings the clicked part to the front; part 1 in front keeps its
    // overlap, so only part 2's own area starts a drag then.
    if (onPart2 && !(onPart1 && mController.fixedImageViewFront())) {
        mController.setFixedImageViewFront(false);
        mDraggingPart2 = true;
        mLastPoint = point;
    } else if (onPart1) {
        mController.setFixedImageViewFront(true);
    }
    update();
}

void mfpMergeWorkingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mDraggingPart2)
        return;
    const QPointF point = toGeometry(event->position());
    QPointF delta = point - mLastPoint;
    // Outside the view on one axis the part moves only along the other.
    if (point.x() < 0 || point.x() > width())
        delta.setX(0);
    if (point.y() < 0 || point.y() > height())
        delta.setY(0);
    mLastPoint = point;
    mController.movePart2To(mController.part2Rect().translated(delta));
    update();
}

void mfpMergeWorkingView::mouseReleaseEvent(QMouseEvent*)
{
    mDraggingPart2 = false;
    update();
}
