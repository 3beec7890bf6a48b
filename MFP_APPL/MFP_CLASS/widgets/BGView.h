#pragma once

// A view that paints a background: either three images side by side (left,
// the centre repeated across, right; when all three are set, and nothing
// else), or, in this order, a colour fill, a column of tiles, one picture
// and coloured rectangles. The view keeps the design's upward geometry:
// the picture sits in the bottom-left corner, tiles climb from the bottom
// edge, and the rectangles are given with y measured up from the bottom.
// Main thread only.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

// One coloured rectangle of a BGView: a colour entry makes the colour
// current for this and the following rectangles; a rectangle entry fills
// with the current colour.
struct FillObject {
    std::optional<QColor> color;
    std::optional<QRectF> fill;
};

class BGView : public QWidget {
    Q_OBJECT

public:
    explicit BGView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    // The picture by its resource name (imageNamed), read when the view is
    // first painted: a page not shown yet costs no decoding or memory.
    void setImageNamed(const QString& name);
    void setImageLeft(const QImage& left, const QImage& center, const QImage& right);
    void setBackgroundColor(const QColor& color) { _backgroundColor = color; }
    void setFill(bool fill) { _bFill = fill; }
    // A null image is ignored: the previous tile stays.
    void setTileImage(const QImage& image);
    // nullopt is ignored: the previous rectangles stay.
    void setFillObject(const std::optional<QList<FillObject>>& objects);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawThreeParts(QPainter& painter) const;

    QImage _image;
    QString _imageName;   // read into _image at the next paint
    QImage _tileImage;
    QList<FillObject> _fillObjects;
    QColor _backgroundColor = Qt::white;
    bool _bFill = false;
    QImage _leftImage;
    QImage _centerImage;
    QImage _rightImage;
};
