#pragma once

// The drawing and pointer state of a RoundRectButton: a rounded outline
// holding the state's image (or, without one, filled with the state's
// colour), stroked with the frame colour, with the button's icon and title
// inside. Starts with the "Pattern-" images. Owned by its button; main
// thread only.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <optional>

class QAbstractButton;
class QPainter;

class RoundRectButtonCell {
public:
    explicit RoundRectButtonCell(QAbstractButton* controlView);

    void setFrameWidth(float width, float corner, const QColor& color);
    // An absent pointer-over colour is the normal colour 10 % toward black.
    void setBackColor(const QColor& normal, const std::optional<QColor>& over, const QColor& hilite);
    void setBgImage(const QImage& normal, const QImage& over, const QImage& hilite);
    void setDimmedBgImage(const QImage& image) { _inactiveBG = image; }
    // The button's own icon, drawn left of the title.
    void setIconImage(const QImage& image) { mIcon = image; }

    // A call without an event is not accepted here, and neither is a stale one.
    void mouseEntered(std::optional<QPointF> location);
    void mouseExited();
    bool mouseIsInside() const { return _mouseIsInside; }

    void drawWithFrame(QPainter& painter, const QRectF& frame);

private:
    QAbstractButton* mControlView;
    QColor _frameColor;
    float _corner = 1;
    float _frameWidth = 1;
    QColor _normalBkColor;
    QColor _hiliteBkColor;
    QColor _overBkColor;
    bool _mouseIsInside = false;
    QImage _normalBG;
    QImage _overBG;
    QImage _hiliteBG;
    QImage _inactiveBG;
    QImage mIcon;
};
