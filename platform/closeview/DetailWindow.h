#pragma once

// The detail window behind mfpCloseviewDelegate: one picture of a list,
// fitted or zoomed, with previous and next; in trimming mode a frame the
// user draws over the picture, stored in the list on OK.

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
class QScrollArea;
class DetailPictures;

namespace closeview {

// The picture, scaled, and the trimming frame over it.
class PictureCanvas : public QWidget {
    Q_OBJECT

public:
    explicit PictureCanvas(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return mPicture; }
    // 0 fits the picture into the canvas; otherwise the scale (1 = 100 %).
    void setZoom(double zoom);
    double zoom() const { return mZoom; }
    // The scale the picture is drawn at now.
    double shownScale() const;

    void setTrimming(bool on) { mTrimming = on; update(); }
    // The frame in fractions (0..1) of the picture.
    void setFrame(const QRectF& frame) { mFrame = frame; update(); }
    QRectF frame() const { return mFrame; }
    // Where the picture is drawn, in canvas coordinates.
    QRectF pictureRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF toFraction(const QPointF& point) const;

    QImage mPicture;
    double mZoom = 0;
    bool mTrimming = false;
    QRectF mFrame;
    QPointF mDragStart;
    bool mDragging = false;
};

class DetailWindow : public QWidget {
    Q_OBJECT

public:
    DetailWindow();

    // Shows picture `index` of `list`; `viewMode` 1 marks the selected-image
    // list in what the window posts.
    void showRecord(DetailPictures* list, qint64 index, bool trimming, std::int32_t viewMode, const QImage& spImage,
                    bool thumbnailFirst);

    qint64 index() const { return mIndex; }
    bool isTrimming() const { return mTrimming; }
    PictureCanvas* canvas() const { return mCanvas; }

    void showPrevious();
    void showNext();
    void zoomIn();
    void zoomOut();
    void fit();
    void actualSize();
    // Trimming: writes the frame to the record and closes.
    void acceptTrimming();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadPicture(bool thumbnailFirst);
    void readFullPicture();
    void step(qint64 delta, const char* notification);
    void post(const char* name) const;
    void applyZoom(double zoom);
    void updateControls();
    qint64 count() const;

    DetailPictures* mList = nullptr;
    qint64 mIndex = -1;
    bool mTrimming = false;
    std::int32_t mViewMode = 0;
    QImage mSpImage;
    std::uint64_t mLoadTicket = 0; // a later picture cancels a pending read

    QScrollArea* mScroll = nullptr;
    PictureCanvas* mCanvas = nullptr;
    QLabel* mStatus = nullptr;
    QPushButton* mPrevious = nullptr;
    QPushButton* mNext = nullptr;
    QPushButton* mZoomIn = nullptr;
    QPushButton* mZoomOut = nullptr;
    QPushButton* mFit = nullptr;
    QPushButton* mActual = nullptr;
    QPushButton* mCorrect = nullptr;
    QPushButton* mClose = nullptr;
    QPushButton* mTrimOK = nullptr;
    QPushButton* mTrimCancel = nullptr;
};

} // namespace closeview
