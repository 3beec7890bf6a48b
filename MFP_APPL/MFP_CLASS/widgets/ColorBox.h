#pragma once

// A box filled with one colour, with square or rounded corners. With a tile
// image set it draws no background of its own. Two optional background
// views of the browser take their colours from it when it is set up.
// Main thread only.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class BGView;

class ColorBox : public QWidget {
    Q_OBJECT

public:
    explicit ColorBox(QWidget* parent = nullptr);

    // The back button's background and the line over the back button area,
    // connected before setUp(); either may be absent.
    void setBackButtonViews(BGView* backBtnBG, BGView* backBtnAreaOverLine);
    // Colours the connected background views.
    void setUp();

    // Kept; the drawing draws no frame line.
    void setLineWidth(float width) { _frameWidth = width; }
    // 0 gives square corners.
    void setCorner(float corner) { _corner = corner; }
    void setFillColor(const QColor& color) { _fillColor = color; }
    void setTileImage(const QImage& image) { _tile = image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fillColor;
    float _frameWidth = 0;
    float _corner = 0;
    QImage _tile;
    QPointer<BGView> oBackBtnBG;
    QPointer<BGView> oBackBtnAreaOverLine;
};
