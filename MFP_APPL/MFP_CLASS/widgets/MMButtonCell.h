#pragma once

// The drawing and pointer state of a main-menu button (MMButton): an icon
// with its title and, for an icon left of the title, a coloured line under
// the title. The icon N + "-Off" is the normal one; the cell derives from
// its name N + "-On" (pressed), N + "-Hilite" (pointer over), N + "-Inactive"
// (window not key) and the hover strip N + "-Anim" of five frames, which
// plays while the pointer is over the button. Owned by its button; main
// thread only.

#include "Animator.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class MMButton;
class QPainter;

class MMButtonCell {
public:
    static constexpr std::int32_t kHoverFrames = 5;

    explicit MMButtonCell(MMButton* controlView);
    ~MMButtonCell();

    // The named icon becomes the normal one and the others are derived from
    // its name; without a name the derived ones are left as they are.
    void setImage(const QString& name);
    QString imageName() const { return mImageName; }
    QImage image() const { return mImage; }
    // The pressed and pointed-at icons are read when first drawn or asked for.
    QImage alternateImage() const;
    QImage hilitedImage() const;
    QImage inactiveImage() const { return _inactiveImage; }
    void setOffLineColor(const QColor& color) { _lineColor_off = color; }
    void setOnLineColor(const QColor& color) { _lineColor_on = color; }
    void setHilitedImage(const QImage& image)
    {
        _hilitedImage = image;
        _hilitedName.clear();
    }
    void setAnimator(std::unique_ptr<Animator> animator) { _animator = std::move(animator); }
    Animator* animator() const { return _animator.get(); }
    void setOneLineText(bool oneLine) { _isOneLineText = oneLine; }
    bool isOneLineText() const { return _isOneLineText; }

    bool isVisible() const;
    QRectF imageAreaInCellFrame(const QRectF& frame) const;
    // The icon to draw now; null while the animation is drawn instead. With
    // a painter, a running animation draws its frame there.
    QImage currentImage(QPainter* painter = nullptr);
    QColor textColor() const;
    // The title font: bold 14 points for English and Japanese; otherwise 11
    // for a large button while the main menu shows four one-click buttons,
    // else 13, bold.
    QFont appropriateFont(bool large) const;
    void requestUpdate();

    // Pointer and press; the hover animation runs while the pointer is over
    // an enabled button and ends with a press or the pointer's leaving.
    void mouseEntered();
    void mouseExited();
    void beginTracking();
    void endTracking();
    bool mouseIsInside() const { return _mouseIsInside; }
    bool mouseClicked() const { return _mouseClicked; }

    void drawWithFrame(QPainter& painter, const QRectF& frame);

private:
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame);
    void drawInterior2WithFrame(QPainter& painter, const QRectF& frame);
    bool isHighlighted() const;
    // The pointer's leaving or a press: the hover state and animation end.
    void endHover();

    MMButton* mControlView;
    QString mImageName;
    QImage mImage;
    mutable QImage mAlternateImage;
    mutable QString mAlternateName;   // read into mAlternateImage when first needed
    bool _mouseIsInside = false;
    mutable QImage _hilitedImage;
    mutable QString _hilitedName;     // read into _hilitedImage when first needed
    QImage _inactiveImage;
    QColor _lineColor_off;
    QColor _lineColor_on;
    bool _mouseClicked = false;
    std::unique_ptr<Animator> _animator;
    bool _isOneLineText = false;
};
