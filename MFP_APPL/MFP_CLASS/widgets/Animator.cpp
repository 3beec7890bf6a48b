/*
 * Plays a vertical strip of frames in a widget's area, forwards or backwards. The owner sets the
 * view, the strip, the rate and the step, then calls start(); a repeating timer calls animate(),
 * which works out the frame from the time elapsed and asks the view to repaint. The view's paint
 * handler calls draw() for the current frame. At the end of a run kdAnimationFinished is posted
 * with the animator's address, so listeners can tell whose run it was.
 */
#include "Animator.h"

#include "ImageNamed.h"
#include "RectFunctions.h"
#include "WidgetNotifications.h"

#include "Clock.h"
#include "NotificationCenter.h"

#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcAnimator, "tessaro.widgets.animator")

double clockSeconds()
{
    return double(Clock::current().monotonicMs()) / 1000.0;
}

// A band of the strip's rows read in place, not copied: the strip stays
// alive until the last frame cut from it goes, and a frame written to
// copies itself first.
QImage bandOf(const QImage& strip, int top, int height)
{
    auto* kept = new QImage(strip);
    QImage band(kept->constScanLine(top), kept->width(), height, kept->bytesPerLine(), kept->format(),
                [](void* info) { delete static_cast<QImage*>(info); }, kept);
    // The constructor above takes just the pixels, size and format. Without its colour table an
    // indexed strip would lose its colours, and without the pixel ratio the frames would be drawn
    // at another size.
    band.setColorTable(kept->colorTable());
    band.setDevicePixelRatio(kept->devicePixelRatio());
    band.setDotsPerMeterX(kept->dotsPerMeterX());
    band.setDotsPerMeterY(kept->dotsPerMeterY());
    return band;
}

} // namespace

Animator::Animator() = default;

Animator::~Animator()
{
    // The timer's callback holds a pointer to this object, so it must not fire again after this.
    mTimer.cancel();
}

void Animator::setView(QWidget* view, const QRectF& frame)
{
    _view = view;
    _area = frame;
    _pos = leftBottomOfRect(frame);
}

// Reads only the strip's size here and leaves loading and cutting to the first currentImage(). A
// strip 400 rows high with 10 frames gives a frame height of 40. If no size is found the frame
// size is empty, while the frame count stays as given.
void Animator::setImage(const QString& name, std::int32_t frames)
{
    _numOfFrames = std::max(frames, 0);
    _images.clear();
    _image = {};
    _pendingStrip.clear();
    const QSize strip = imageSizeNamed(name);
    if (_numOfFrames == 0 || strip.isEmpty()) {
        _frameSize = {};
        return;
    }
    _frameSize = QSizeF(strip.width(), qreal(strip.height()) / _numOfFrames);
    _pendingStrip = name;
}

void Animator::cutPendingStrip() const
{
    if (_pendingStrip.isEmpty())
        return;
    const QImage strip = imageNamed(_pendingStrip);
    // Cleared before the result is checked, so a strip that fails to load is not tried again at
    // every repaint.
    _pendingStrip.clear();
    if (strip.isNull())
        return;
    // Whole rows only: 103 rows in 10 frames give bands of 10, and the last three rows are not
    // used.
    const int band = strip.height() / _numOfFrames;
    for (std::int32_t i = 0; i < _numOfFrames; ++i)
        _images.append(bandOf(strip, i * band, band));
}

void Animator::setImageByName(const QString& name)
{
    _image = imageNamed(name);
    _images.clear();
    _pendingStrip.clear();
    // The frame count is the second part of the name between hyphens: "a-12-b" gives 12. A part
    // that is not a number, or no hyphen at all, gives 0.
    const QStringList parts = name.split(QLatin1Char('-'));
    _numOfFrames = parts.size() > 1 ? std::max(parts.at(1).toInt(), 0) : 0;
    _frameSize = _numOfFrames > 0 ? QSizeF(_image.width(), qreal(_image.height()) / _numOfFrames) : QSizeF();
}

void Animator::setFps(std::int32_t fps)
{
    _fps = fps;
    // 25 frames a second give 0.04 s. A rate of zero or less gives 0, which start() refuses.
    _interval = fps > 0 ? 1.0f / float(fps) : 0.0f;
}

QImage Animator::currentImage() const
{
    cutPendingStrip();
    return _seq >= 0 && _seq < _images.size() ? _images.at(_seq) : QImage();
}

void Animator::start()
{
    if (_interval <= 0 || _numOfFrames <= 0) {
        qCWarning(lcAnimator) << "an animator needs frames and a positive interval to start";
        return;
    }
    _working = true;
    reset();
    // One timer serves every run: a second start only restarts the clock.
    if (!mTimer.isActive())
        mTimer = Timer::scheduled(kTickMs, true, [this] { animate(); });
}

void Animator::animate()
{
    if (!_working) {
        endTimer();
        return;
    }
    const double now = clockSeconds();
    // reset() leaves 0 here, so a run is timed from its first tick and not from the call to
    // start().
    if (_startTime == 0)
        _startTime = now;
    // The frame follows from the time, not from counting ticks, so a late tick skips frames and
    // the run keeps its length. With 10 frames at 0.04 s, 0.1 s after the start k is 2: frame 2
    // forwards, frame 7 backwards.
    const auto k = std::int32_t(std::trunc((now - _startTime) / double(_interval)));
    const std::int32_t frame = _step >= 0 ? k : _numOfFrames - 1 - k;
    if (frame == _seq)
        return;
    ++_dispCnt;
    _seq = frame;
    if (_step > 0 && frame >= _numOfFrames) {
        if (_repeat) {
            _seq = 0;
        } else {
            _seq = _numOfFrames - 1;
            _working = false;
        }
    } else if (_step <= 0 && frame < 0) {
        if (_repeat) {
            _seq = _numOfFrames - 1;
        } else {
            _seq = 0;
            _working = false;
        }
    }
    if (_working) {
        requestToDraw();
        return;
    }
    // No repaint is requested for the resting frame here; whoever hears the notification does
    // that, as AnimButton does with update().
    endTimer();
    NotificationCenter::defaultCenter().post(QLatin1String(kdAnimationFinished), this);
}

void Animator::endTimer()
{
    mTimer.cancel();
}

void Animator::stop()
{
    // The timer is left to the next animate(), which sees the flag and cancels it. A run stopped
    // this way posts no kdAnimationFinished.
    _working = false;
    requestToDraw();
}

void Animator::erase()
{
    _visible = false;
    requestToDraw();
}

void Animator::reset()
{
    // Goes to where a run begins: frame 0 forwards, the last frame otherwise. This also undoes
    // erase().
    _seq = _step > 0 ? 0 : _numOfFrames - 1;
    _visible = true;
    _startTime = 0;
    _dispCnt = 0;
}

// Goes straight to where a run in the current direction would end and posts the same notification,
// so listeners need no separate case for it.
void Animator::drawLastFrame()
{
    _seq = _step >= 1 ? _numOfFrames - 1 : 0;
    NotificationCenter::defaultCenter().post(QLatin1String(kdAnimationFinished), this);
}

void Animator::requestToDraw()
{
    // One extra pixel on each side, then rounded outwards, so that a frame at a fractional
    // position leaves no stale edge.
    if (_view)
        _view->update(_area.adjusted(-1, -1, 1, 1).toAlignedRect());
}

void Animator::draw(QPainter& painter) const
{
    if (!_visible)
        return;
    const QImage frame = currentImage();
    if (frame.isNull())
        return;
    // The frame's bottom-left corner at _pos: in the view's downward
    // coordinates its top-left corner is the area's.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // _pos is the bottom-left corner, so the frame's height is taken off: with the bottom at 40, a
    // frame 40 high starts at 0 and one 30 high at 10, resting on the lower edge.
    painter.drawImage(QPointF(_pos.x(), _pos.y() - frame.height()), frame);
    painter.restore();
}

bool Animator::drawIfAnimating(QPainter& painter) const
{
    if (!_visible || !_working)
        return false;
    draw(painter);
    return true;
}
