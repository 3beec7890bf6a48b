#pragma once

// Plays a frame strip (one tall image of equal frames, frame 0 at the top)
// in a rectangle of a view, forwards (step +1: frames 0 .. n - 1) or
// backwards (step -1: n - 1 .. 0). The frame shown is always chosen from the
// clock: frame k is on show from k intervals after the first tick, so late
// ticks skip frames instead of slowing the animation down. An animation that
// ends on its own posts kdAnimationFinished with the animator as object;
// stop() posts nothing.
//
// One repeating timer of about 16 ms per animator drives the ticks while it
// runs, however often start() is called; it ends on the first tick after the
// animation stopped. The view is not owned; the animator must not outlive
// the view it draws into unless the view is set to another one first. Main
// thread only.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "Timer.h"

#include <cstdint>

class QPainter;

class Animator {
public:
    // The tick of the animation timer: about one frame of a 60 Hz screen.
    static constexpr qint64 kTickMs = 16;

    Animator();
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // The view drawn into and the rectangle of it the frames fill.
    void setView(QWidget* view, const QRectF& frame);
    // Cuts the named strip into `frames` frames; the strip is decoded when a
    // frame is first asked for, so a hover animation never run costs
    // nothing.
    void setImage(const QString& name, std::int32_t frames);
    // Keeps the named strip uncut; the frame count is the number after the
    // first "-" of the name ("Wave-12-Blue" has 12). A name without one
    // gives no frames.
    void setImageByName(const QString& name);
    QSizeF imageSize() const { return _frameSize; }
    void setInterval(float seconds) { _interval = seconds; }
    void setFps(std::int32_t fps);
    void setStep(std::int32_t step) { _step = step; }
    void setRepeat(bool repeat) { _repeat = repeat; }

    bool isAnimating() const { return _working; }
    QImage currentImage() const;
    std::int32_t seq() const { return _seq; }
    std::int32_t numOfFrames() const { return _numOfFrames; }
    std::int32_t displayCount() const { return _dispCnt; }
    bool isVisible() const { return _visible; }
    QRectF area() const { return _area; }

    // Runs the animation from its first frame of the current direction. An
    // animator without a positive interval or without frames does not start.
    void start();
    // One tick of the timer.
    void animate();
    // Ends the run without announcing it; the timer ends on its next tick.
    void stop();
    // Hides the frame without stopping.
    void erase();
    void reset();
    // Jumps to the last frame of the current direction and announces the end.
    void drawLastFrame();
    void requestToDraw();
    void draw(QPainter& painter) const;
    // Draws only while visible and running.
    bool drawIfAnimating(QPainter& painter) const;

private:
    void endTimer();
    void cutPendingStrip() const;

    QPointer<QWidget> _view;
    QRectF _area;
    QPointF _pos;
    QImage _image;
    QSizeF _frameSize;
    std::int32_t _numOfFrames = 0;
    std::int32_t _seq = 0;
    std::int32_t _step = 1;
    float _interval = 0;
    bool _working = false;
    bool _repeat = false;
    bool _visible = true;
    std::int32_t _fps = 0;
    double _startTime = 0;
    std::int32_t _dispCnt = 0;
    mutable QList<QImage> _images;
    // The strip setImage() named, cut into _images when a frame is first asked for.
    mutable QString _pendingStrip;
    TimerHandle mTimer;
};
