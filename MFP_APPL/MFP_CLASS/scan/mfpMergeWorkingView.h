#pragma once

// The working view of the merge window: the guide areas while the parts are
// scanned, the two parts, and in step 3 the trimming limit and frame. It
// draws what the controller holds and reports drags of part 2 back to it.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

class MFPMergeGuideView;
class QPushButton;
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
    // The guide panels for the controller's current step: part 1's with its
    // picture and Scan button in step 0, part 2's in step 1, none in step 2;
    // step 3 leaves them as they are.
    void updateGuideImage();
    void setEnabledScanBtn(bool enabled);
    MFPMergeGuideView* leftGuide() const { return mLeftGuide; }
    MFPMergeGuideView* rightGuide() const { return mRightGuide; }
    // The Scan button of the panel whose part is to be scanned next.
    QPushButton* currentScanButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawPart(QPainter& painter, const QImage& image, const QRectF& rect, bool rotated, qreal opacity) const;
    // The panels centred at a quarter and three quarters of the working
    // area's width, at half its height.
    void placeGuides();
    void updateCursor(const QPointF& point);

    mfpMergeWindowController& mController;
    // The trimming frame's part under a press: 0..3 edges (left, top,
    // right, bottom), 4..7 corners (top left, bottom left, top right,
    // bottom right), 8 inside; -1 none.
    int trimPartAt(const QPointF& point) const;

    QString mGuide1;
    QString mGuide2;
    MFPMergeGuideView* mLeftGuide = nullptr;
    MFPMergeGuideView* mRightGuide = nullptr;
    bool mDraggingPart2 = false;
    int mTrimPart = -1;
    QPointF mLastPoint;
};
