#pragma once

// The drawing and pointer state of an ImageCustomButton: a rounded outline,
// optionally filled, one of four state images named from a base name (the
// base itself, base + "_Hilited" under the pointer, base + "_Pushed" while
// pressed or toggled, base + "_Dimmed" while disabled or inactive, the base
// image when there is no dimmed one) and the button's title, shrunk to fit
// its area. Owned by its button; main thread only.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class ImageCustomButton;
class QPainter;

class ImageCustomButtonCell {
public:
    // The defaults and the four state images of `imageName`.
    ImageCustomButtonCell(ImageCustomButton* controlView, const QString& imageName);

    void setNormalBgImage(const QImage& image) { _normalBG = image; }
    void setHilitedBgImage(const QImage& image) { _overBG = image; }
    void setPushedBgImage(const QImage& image) { _hiliteBG = image; }
    void setDimmedBgImage(const QImage& image) { _inactiveBG = image; }
    void setBgImage(const QImage& normal, const QImage& over, const QImage& hilite);
    void setBackColor(const std::optional<QColor>& color) { _backColor = color; }
    // An absent pointer-over colour is the normal colour 10 % toward black.
    void setBackColor(const QColor& normal, const std::optional<QColor>& over, const QColor& hilite);
    void setFrameWidth(float width, float corner, const QColor& color);
    void setToggled(bool toggled);
    bool isToggled() const { return _toggled; }
    void setTitleAreaRect(const QRectF& rect) { _titleAreaRect = rect; }
    void setFillBGEnable(bool fill) { mIsFillBG = fill; }
    void setTitleColor(const QColor& color) { mTitleColor = color; }

    // The pointer's state. An entering event whose location no longer is
    // the pointer's is stale and dropped; a call without an event counts.
    void mouseEntered(std::optional<QPointF> location);
    void mouseExited();
    bool mouseIsInside() const { return _mouseIsInside; }

    void drawWithFrame(QPainter& painter, const QRectF& frame);

    // The state image the next drawing takes; it also ends the hover while
    // the button is pressed or toggled, as the drawing does.
    QImage currentStateImage();
    // Where the title is drawn in `frame` and the font it is drawn in.
    QRectF titleRect(const QRectF& frame) const;
    QFont titleFont(const QRectF& frame) const;

private:
    bool isHighlighted() const;

    ImageCustomButton* mControlView;
    QColor _frameColor;
    float _corner = 1;
    float _frameWidth = 1;
    QColor _normalBkColor;
    QColor _hiliteBkColor;
    QColor _overBkColor;
    bool _mouseIsInside = false;
    bool _toggled = false;
    QImage _normalBG;
    QImage _overBG;
    QImage _hiliteBG;
    QImage _inactiveBG;
    QRectF _titleAreaRect;
    std::optional<QColor> _backColor;
    bool mIsFillBG = true;
    QColor mTitleColor = Qt::black;
};

// The normal colour of the kit's button cells blended 10 % toward black.
QColor blendedTowardBlack(const QColor& color);
