#pragma once

// A large selectable button of the main menu: it shows a frame strip
// (Animator) that plays forwards when the button is switched on and
// backwards when it is switched off. While off, an ImageCustomButton
// overlay covers it and takes the clicks; a click switches the button on.
// Switching on emits action(). Three of them in a RadioGroup are the main
// menu's tabs. Main thread only.

#include "Animator.h"
#include "ImageCustomButton.h"
#include "RollOverButton.h"

#include <QPointF>
#include <QPointer>

#include <memory>

class AnimButton : public RollOverButton {
    Q_OBJECT

public:
    explicit AnimButton(QWidget* parent = nullptr);
    ~AnimButton() override;

    // Binds the animator: it draws into the whole button; a button that is
    // on rests on the last frame.
    void setAnimator(std::unique_ptr<Animator> animator);
    Animator* animator() const { return _animator.get(); }
    // Creates the overlay from the named state images.
    void setCustomButtonImageName(const QString& name);
    ImageCustomButton* customButtonImage() const { return customButtonImage_; }

    void setState(bool on) override;
    void pushBrowseBtn();
    void buttonAnimationFinished();
    // The overlay shows its pointer-over look when the pointer is already on it.
    void checkMouseEntered();

    void setTitleOffset(const QPointF& offset) { _offsetOfTitle = offset; }
    QPointF titleOffset() const { return _offsetOfTitle; }

    // Whether the current frame has a pixel at `point` that is not fully
    // transparent black; a point off the frame is no hit.
    bool testHit(const QPointF& point) const;

signals:
    void action(AnimButton* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void animationFinished(const void* object);

    QPointer<ImageCustomButton> customButtonImage_;
    QString imageName;
    std::unique_ptr<Animator> _animator;
    QPointF _offsetOfTitle;
};

// The pixel of `image` at (x, y) as up to four bytes of its data; zero
// bytes for a pixel outside the image.
quint32 getPixel(const QImage& image, int x, int y);
