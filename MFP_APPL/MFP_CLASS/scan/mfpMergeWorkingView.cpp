/*
 * Shows the two scanned parts being merged and turns mouse input into requests to the controller,
 * whose currentStep() selects the behaviour: steps 0 and 1 show guide panels, step 2 lets part 2
 * be dragged, step 3 lets the trimming frame be resized or moved. The controller's rectangles are
 * y-up, so they go through toWidget before drawing, and mouse points go through toGeometry before
 * hit tests. A press stores the drag in mDraggingPart2 or mTrimPart along with mLastPoint, moves
 * measure from that point, and a release ends both kinds of drag. The controller is held by
 * reference and must outlive the view.
 */
#include "mfpMergeWorkingView.h"

#include "MFPMergeGuideView.h"
#include "mfpMergeWindowController.h"

#include "ImageNamed.h"
#include "MergeGeometry.h"

#include <QCursor>
#include <QPixmap>
#include <QPushButton>

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

mfpMergeWorkingView::mfpMergeWorkingView(mfpMergeWindowController& controller, QWidget* parent)
    : QWidget(parent), mController(controller)
{
    setMinimumSize(470, 332);
    // Without tracking, moves would arrive only while a button is held, and updateCursor could not
    // react to plain hovering.
    setMouseTracking(true);
    mLeftGuide = new MFPMergeGuideView(this);
    mLeftGuide->setNumberImgForName(QStringLiteral("MergeNumber_1"));
    mRightGuide = new MFPMergeGuideView(this);
    mRightGuide->setNumberImgForName(QStringLiteral("MergeNumber_2"));
    for (MFPMergeGuideView* guide : {mLeftGuide, mRightGuide})
        connect(guide->scanButton(), &QPushButton::clicked, &mController, &mfpMergeWindowController::scan);
    // Both guides must exist by now, since placeGuides dereferences them, and the controller must
    // already be able to answer currentStep().
    updateGuideImage();
}

void mfpMergeWorkingView::updateGuideImage()
{
    const int step = mController.currentStep();
    if (step == 3)
        return;
    const bool left = step == 0;
    // True for steps 0 and 1. In step 0 the right panel is therefore visible, but its picture and
    // button are hidden below because they are tied to step 1 alone.
    const bool right = step < 2;
    mLeftGuide->setVisible(left);
    mLeftGuide->setHideScannerImg(!left);
    mLeftGuide->setHideScanBtn(!left);
    mRightGuide->setVisible(right);
    mRightGuide->setHideScannerImg(step != 1);
    mRightGuide->setHideScanBtn(step != 1);
    placeGuides();
}

void mfpMergeWorkingView::setEnabledScanBtn(bool enabled)
{
    for (MFPMergeGuideView* guide : {mLeftGuide, mRightGuide})
        guide->setEnabledScanBtn(enabled);
}

QPushButton* mfpMergeWorkingView::currentScanButton() const
{
    // Any step other than 0 yields the right panel's button, even in step 2, where
    // updateGuideImage has hidden that panel.
    return (mController.currentStep() == 0 ? mLeftGuide : mRightGuide)->scanButton();
}

void mfpMergeWorkingView::placeGuides()
{
    // QWidget::move takes widget coordinates, so the working area is converted first. With a left
    // edge of 35 and a width of 400, the panels are centred at x 135 and 335.
    const QRectF area = toWidget(MergeGeometry::workingArea(QRectF(0, 0, width(), height())));
    const qreal middle = area.center().y();
    const std::pair<MFPMergeGuideView*, qreal> guides[] = {
        {mLeftGuide, area.left() + area.width() / 4}, {mRightGuide, area.left() + area.width() * 3 / 4}};
    for (const auto& [guide, centre] : guides) {
        // The size has to be settled before the move, because the offset from the centre is half
        // the panel's current width and height.
        guide->adjustSize();
        guide->move(QPointF(centre - guide->width() / 2.0, middle - guide->height() / 2.0).toPoint());
    }
}

void mfpMergeWorkingView::resizeEvent(QResizeEvent*)
{
    placeGuides();
}

QRectF mfpMergeWorkingView::toWidget(const QRectF& rect) const
{
    // In y-up geometry the edge with the largest y is the upper one on screen, so it becomes the
    // widget's top. In a view 332 high, a rectangle whose maxY is 110 gets a top of 222; width and
    // height stay the same.
    return QRectF(rect.x(), height() - MergeGeometry::maxY(rect), rect.width(), rect.height());
}

QPointF mfpMergeWorkingView::toGeometry(const QPointF& point) const
{
    return QPointF(point.x(), height() - point.y());
}

void mfpMergeWorkingView::initScanGuide(int buttonLayout, int originType)
{
    // When no pair of names comes back, the earlier names stay and are applied again.
    if (const auto names = MergeGeometry::guidePictures(buttonLayout, originType)) {
        mGuide1 = QString::fromLatin1(names->first);
        mGuide2 = QString::fromLatin1(names->second);
    }
    mLeftGuide->setScannerImgForName(mGuide1);
    mRightGuide->setScannerImgForName(mGuide2);
    placeGuides();
    update();
}

void mfpMergeWorkingView::drawPart(QPainter& painter, const QImage& image, const QRectF& rect, bool rotated,
                                   qreal opacity) const
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setOpacity(opacity);
    const QRectF target = toWidget(rect);
    // Turning about the target's own centre leaves the covered rectangle unchanged, so only the
    // picture is upside down. The surrounding save and restore keep this transform and the opacity
    // from reaching later drawing.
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
        // Filling again 3 pixels further in leaves the lighter colour as a 3-pixel border.
        painter.fillRect(shown.adjusted(3, 3, -3, -3), QColor(0xB9, 0xB9, 0xB4));
        QPen dash(QColor(0xD7, 0xD7, 0xD7), 2);
        // Dash lengths count in pen widths, so with a width of 2 the dashes are 8 pixels long and
        // the gaps 3.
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
    // The part drawn last covers the other where they overlap, so the front part has to come
    // second.
    if (mController.fixedImageViewFront()) {
        drawMovable();
        drawFixed();
    } else {
        drawFixed();
        drawMovable();
    }
    // Drawn after the parts so that the translucent frame lies over the picture; the white limit
    // was filled before them and serves as the paper.
    if (step == 3) {
        const QRectF frame = toWidget(mController.trimFrame());
        painter.fillRect(frame, QColor::fromRgbF(0.5, 0.5, 0.5, 0.3));
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.7));
        painter.drawRect(frame);
    }
}

int mfpMergeWorkingView::trimPartAt(const QPointF& point) const
{
    // The selection frame is the kept area grown by 4; its handles are 8
    // points square and its edge bands 4 points thick.
    const QRectF s = mController.trimFrame().adjusted(-4, -4, 4, 4);
    const qreal x = s.x(), y = s.y(), w = s.width(), h = s.height();
    // Corners are tested before edges because the edge strips run the full side and include them.
    // For a frame at 100,100 of 200 by 100, s is 96,96 of 208 by 108: the point 98,202 gives 4,
    // 98,150 gives 0 and 200,150 gives 8. Having y upwards puts the top corners at y + h - 8.
    const QRectF corners[] = {{x, y + h - 8, 8, 8}, {x, y, 8, 8}, {x + w - 8, y + h - 8, 8, 8}, {x + w - 8, y, 8, 8}};
    for (int i = 0; i < 4; ++i)
        if (corners[i].contains(point))
            return 4 + i;
    const QRectF edges[] = {{x, y, 8, h}, {x, y + h - 8, w, 8}, {x + w - 8, y, 8, h}, {x, y, w, 8}};
    for (int i = 0; i < 4; ++i)
        if (edges[i].contains(point))
            return i;
    return s.contains(point) ? 8 : -1;
}

void mfpMergeWorkingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = toGeometry(event->position());
    if (mController.currentStep() == 3) {
        mTrimPart = trimPartAt(point);
        mLastPoint = point;
        return;
    }
    if (mController.currentStep() != 2)
        return;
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
    if (mTrimPart >= 0 && mController.currentStep() == 3) {
        // Grown by the same 4 as in trimPartAt, so that the pointer can stay on a handle that
        // sticks out beyond a frame touching the limit.
        const QRectF limit = mController.trimLimit().adjusted(-4, -4, 4, 4);
        const QPointF point(std::clamp(toGeometry(event->position()).x(), limit.left(), limit.right()),
                            std::clamp(toGeometry(event->position()).y(), limit.top(), limit.bottom()));
        const QPointF d = point - mLastPoint;
        if (d.isNull())
            return;
        QRectF f = mController.trimFrame();
        // A corner sets two of these flags and an edge one, so the same four adjustments below
        // serve all eight handles.
        const bool left = mTrimPart == 0 || mTrimPart == 4 || mTrimPart == 5;
        const bool right = mTrimPart == 2 || mTrimPart == 6 || mTrimPart == 7;
        const bool top = mTrimPart == 1 || mTrimPart == 4 || mTrimPart == 6;
        const bool bottom = mTrimPart == 3 || mTrimPart == 5 || mTrimPart == 7;
        if (mTrimPart == 8) {
            // Moved whole, then pushed back inside the limit.
            f.translate(d);
            const QRectF inner = mController.trimLimit();
            // The move functions keep the size. With a right limit of 400, a frame from 350 to 390
            // moved by 30 reaches 380 to 420 and is put back to 360 to 400.
            f.moveLeft(std::max(f.left(), inner.left()));
            f.moveRight(std::min(f.right(), inner.right()));
            f.moveTop(std::max(f.top(), inner.top()));
            f.moveBottom(std::min(f.bottom(), inner.bottom()));
        } else {
            if (left)
                f.setLeft(f.left() + d.x());
            if (right)
                f.setRight(f.right() + d.x());
            if (bottom)
                f.setTop(f.top() + d.y());      // y upwards: the rectangle's top is its bottom edge
            // Dragging the upper edge 5 pixels up the screen gives d.y() = +5, and adding it to
            // bottom(), the larger y, makes the frame taller.
            if (top)
                f.setBottom(f.bottom() + d.y());
        }
        // A refused step keeps the last accepted point, so the next one
        // measures from there.
        if (mController.setTrimFrame(f))
            mLastPoint = point;
        update();
        return;
    }
    const QPointF point = toGeometry(event->position());
    // Runs before the drag test so that hovering without a press also changes the cursor.
    updateCursor(point);
    if (!mDraggingPart2)
        return;
    QPointF delta = point - mLastPoint;
    // Outside the view on one axis the part moves only along the other.
    if (point.x() < 0 || point.x() > width())
        delta.setX(0);
    if (point.y() < 0 || point.y() > height())
        delta.setY(0);
    // Advances even when an axis was dropped, so movement made outside the view is not added in
    // one jump on return.
    mLastPoint = point;
    mController.movePart2To(mController.part2Rect().translated(delta));
    update();
}

void mfpMergeWorkingView::updateCursor(const QPointF& point)
{
    // The open hand where part 2 can be taken: on it, and not where part 1
    // lies over it.
    const bool onPart2 = mController.part2Rect().contains(point);
    const bool covered = mController.fixedImageViewFront() && mController.part1Rect().contains(point);
    if (mController.currentStep() == 2 && (mDraggingPart2 || (onPart2 && !covered))) {
        // Loaded once, at the first use, with its hot spot at 8,8; the system's open hand stands
        // in if the picture cannot be loaded.
        static const QCursor hand = [] {
            const QImage image = imageNamed(QStringLiteral("OpenHandCursor.tif"));
            return image.isNull() ? QCursor(Qt::OpenHandCursor) : QCursor(QPixmap::fromImage(image), 8, 8);
        }();
        setCursor(hand);
    } else {
        unsetCursor();
    }
}

void mfpMergeWorkingView::mouseReleaseEvent(QMouseEvent*)
{
    // The release of any button ends the drag, and the repaint shows part 2 opaque again.
    mDraggingPart2 = false;
    mTrimPart = -1;
    update();
}
