#pragma once

// The working view of the merge window: the guide areas while the parts are
// scanned, the two parts, and in step 3 the trimming limit and frame. It
// draws what the controller holds and reports drags of part 2 back to it.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

class mfpMergeWindowController;

class mfpMergeWorkingView : public QWidget {
    Q_OBJECT
public:
    explicit mfpMergeWorkingView(mfpMergeWindowController& controller, QWidget* parent = nullptr);

    // Between the view's y-up geometry and the widget's own coordinates.
    QRectF toWidget(const QRectF& rect) const;
    QPointF toGeometry(const QPointF& point) const;

    // Chooses the guide panels' scanner pictures for the model
    // (`buttonLayout` 2: no scanner buttons).
    void initScanGuide(int buttonLayout, int originType);
    QString leftGuidePicture() const { return mGuide1; }
    QString rightGuidePicture() const { return mGuide2; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawPart(QPainter& painter, const QImage& image, const QRectF& rect, bool rotated, qreal opacity) const;
    // One guide panel centred on `centre`: the part's number above the
    // scanner picture, the picture only while that part is to be scanned.
    void drawGuide(QPainter& painter, const QPointF& centre, int part, const QString& scanner) const;
    void updateCursor(const QPointF& point);

    mfpMergeWindowController& mController;
    // The trimming frame's part under a press: 0..3 edges (left, top,
    // right, bottom), 4..7 corners (top left, bottom left, top right,
    // bottom right), 8 inside; -1 none.
    int trimPartAt(const QPointF& point) const;

    QString mGuide1;
    QString mGuide2;
    bool mDraggingPart2 = false;
    int mTrimPart = -1;
    QPointF mLastPoint;
};
