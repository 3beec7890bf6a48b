/*
 * Draws a checkable button from the current frame of an Animator and lays an ImageCustomButton
 * over it while it is off. A click on the overlay goes through pushBrowseBtn to setState, which
 * changes the checked flag, sets the animator's direction and starts it. When the animator posts
 * kdAnimationFinished, the button repaints and shows or hides the overlay according to that flag.
 * The flag therefore has to be set before the animator runs.
 */
#include "AnimButton.h"

#include "ColorExt.h"
#include "WidgetNotifications.h"

#include "NotificationCenter.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstring>

// The bytes are copied in memory order into a zeroed value, so a 24-bit pixel leaves the fourth
// byte 0. In a 32-bit image, pixel x starts 4 * x bytes into its row.
quint32 getPixel(const QImage& image, int x, int y)
{
    quint32 pixel = 0;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return pixel;
    const int bytesPerPixel = std::min(image.depth() / 8, 4);
    std::memcpy(&pixel, image.constScanLine(y) + qsizetype(x) * bytesPerPixel, std::size_t(std::max(bytesPerPixel, 1)));
    return pixel;
}

AnimButton::AnimButton(QWidget* parent) : RollOverButton(parent)
{
    setCheckable(true);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, ColorExt::colorWithHtml(QStringLiteral("3C3C3C")));
    setPalette(colours);
    // Listens to every animator's finish, as the null object shows; animationFinished picks out
    // its own by address.
    NotificationCenter::defaultCenter().addObserver(this, QLatin1String(kdAnimationFinished), nullptr,
        [this](const Notification& note) { animationFinished(note.object); });
}

AnimButton::~AnimButton() = default;

void AnimButton::setAnimator(std::unique_ptr<Animator> animator)
{
    _animator = std::move(animator);
    if (!_animator)
        return;
    _animator->setView(this, QRectF(rect()));
    if (isChecked()) {
        // With step -1, reset() goes to the last frame, which is where a button that is on rests.
        // It takes that from the frame count, so the animator needs its strip before it is handed
        // over.
        _animator->setStep(-1);
        _animator->reset();
    }
}

void AnimButton::setCustomButtonImageName(const QString& name)
{
    imageName = name;
    delete customButtonImage_;
    customButtonImage_ = new ImageCustomButton(name, this);
    customButtonImage_->setFillBGEnable(false);
    customButtonImage_->setGeometry(rect());
    customButtonImage_->setVisible(!isChecked());
    connect(customButtonImage_, &QAbstractButton::clicked, this, &AnimButton::pushBrowseBtn);
}

// Setting the state the button already has does nothing: no replay and no second action().
void AnimButton::setState(bool on)
{
    if (on == isChecked())
        return;
    setChecked(on);
    if (_animator) {
        _animator->setStep(on ? 1 : -1);
        // In a hidden window nobody would see the run, so the animator jumps to its end. That also
        // posts the finish, so the overlay is updated either way.
        if (window()->isVisible())
            _animator->start();
        else
            _animator->drawLastFrame();
    }
    // Sent when the button goes on, without waiting for the animation to end.
    if (on)
        emit action(this);
}

void AnimButton::pushBrowseBtn()
{
    // The overlay would cover the strip while it plays. It comes back in buttonAnimationFinished,
    // once the button is off again.
    if (customButtonImage_)
        customButtonImage_->hide();
    if (!isChecked())
        setState(true);
}

void AnimButton::animationFinished(const void* object)
{
    if (_animator && object == _animator.get()) {
        update();
        buttonAnimationFinished();
    }
    checkMouseEntered();
}

void AnimButton::buttonAnimationFinished()
{
    if (customButtonImage_)
        customButtonImage_->setVisible(!isChecked());
}

void AnimButton::checkMouseEntered()
{
    if (isChecked() || !customButtonImage_)
        return;
    // QCursor::pos() is in screen coordinates, so the overlay's rectangle is converted to them
    // before comparing.
    const QRect overlay(customButtonImage_->mapToGlobal(QPoint(0, 0)), customButtonImage_->size());
    if (overlay.contains(QCursor::pos()))
        customButtonImage_->mouseEntered();
}

bool AnimButton::testHit(const QPointF& point) const
{
    // Negative points are refused before truncation, which would turn -0.5 into column 0 and count
    // it as a hit.
    if (!_animator || point.x() < 0 || point.y() < 0)
        return false;
    const QImage frame = _animator->currentImage().convertToFormat(QImage::Format_ARGB32);
    const int x = int(std::trunc(point.x()));
    const int y = int(std::trunc(point.y()));
    // A point beyond the frame is no hit: nothing is read outside it.
    if (x >= frame.width() || y >= frame.height())
        return false;
    return getPixel(frame, x, y) != 0;
}

void AnimButton::paintEvent(QPaintEvent*)
{
    if (!_animator)
        return;
    QPainter painter(this);
    _animator->draw(painter);
}

void AnimButton::mousePressEvent(QMouseEvent* event)
{
    // The overlay takes the clicks.
    event->ignore();
}

void AnimButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

void AnimButton::resizeEvent(QResizeEvent* event)
{
    if (_animator)
        _animator->setView(this, QRectF(rect()));
    if (customButtonImage_)
        customButtonImage_->setGeometry(rect());
    RollOverButton::resizeEvent(event);
}
