#pragma once

// The print dialog's strip: one card per picture (MFPPrintImage), left to
// right, each with its thumbnail, check box and number. A click on a card
// toggles its check; a double click also shows the picture in the zoom
// window. The cell size is fixed by the strip's height when it is made.
// Main thread only.

#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class MFPPrintImage;
class mfpSavePDFZoomController;

class MFPPrintImageListView : public QWidget {
    Q_OBJECT

public:
    explicit MFPPrintImageListView(const QSize& frame, QWidget* parent = nullptr);
    ~MFPPrintImageListView() override;

    // One checked entry per path, then adjustSize().
    void setFiles(const QStringList& files);
    // As wide as its cards, but at least the visible width of the enclosing
    // scroll area minus 2.
    void adjustSize();
    // The checked entries' paths in list order.
    QStringList selectedFiles() const;

    QSizeF cellSize() const { return _cellSize; }
    int count() const { return static_cast<int>(_images.size()); }
    MFPPrintImage& image(int index) { return *_images.at(static_cast<size_t>(index)); }
    QRectF cellRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int entryAt(const QPointF& point) const;

    QSizeF _cellSize;
    std::vector<std::unique_ptr<MFPPrintImage>> _images;
    std::unique_ptr<mfpSavePDFZoomController> _zoom;   // when no other zoom window exists
};
