#pragma once

// The page preview: the focused page of the preview strip, fitted to the
// view or at one of the zoom steps, panned by dragging under the grab cursor
// when it is larger than the view. Lies in a scroll area; a double click asks
// the editor for the thumbnails ("MFPPDFEditRequireToChangeMode").
// Main thread only.

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <cstdint>

class QScrollArea;
class WDCImagePageTableView;

inline constexpr char kPDFEditRequireToChangeMode[] = "MFPPDFEditRequireToChangeMode";

class MFPPDFEditPhotoView : public QWidget {
public:
    static constexpr float kFit = -1;
    static constexpr float kFitLeft = -2;

    explicit MFPPDFEditPhotoView(QScrollArea& scrollArea);
    ~MFPPDFEditPhotoView() override;

    void setTableView(WDCImagePageTableView* table) { _tableView = table; }
    // Shows the focused page of the table (`path` is its path).
    void setFilePath(const QString& path);
    const QString& filePath() const { return _path; }
    const QImage& photo() const { return _photo; }

    bool setZoomIn();
    bool setZoomOut();
    void setPhotoFit(bool fit);
    bool isZoomAvailable(bool zoomIn);
    void setZoom(float zoom, bool needsDisplay);
    float zoom() const { return _zoom; }
    QSizeF drawSize() const { return _drawSize; }
    bool grabMode() const { return _grabMode; }
    void redraw();
    void changeModeToThumbnail();

    // The fitted rectangle of a page of `page` in `box`, inset by 5.
    static QRectF fitRect(const QSizeF& page, const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize visibleSize() const;
    void computeFittedSize();
    float fittedScale() const;
    bool zoomStep(bool zoomIn);

    QScrollArea& _scrollArea;
    QString _path;
    QImage _photo;
    std::int32_t _page = -1;
    float _zoom = 1;
    float _angle = 0;
    QSizeF _drawSize;
    bool _grabMode = false;
    QPointer<WDCImagePageTableView> _tableView;
    QPointF _lastDragPoint;
};
