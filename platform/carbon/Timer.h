#pragma once

// Timers on the current Clock (main thread only). A timer runs until it
// fires (single shot), is cancelled, or its context object is destroyed;
// dropping the handle does not cancel it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Clock;
class QTimer;

class TimerState {
public:
    std::function<void()> action;
    qint64 intervalMs = 0;
    bool repeats = false;
    bool active = true;
    bool hasContext = false;
    QPointer<QObject> context;
    // Kept by the clock that runs the timer.
    std::unique_ptr<QTimer> qtimer;
    qint64 dueMs = 0;
    quint64 order = 0;
    Clock* clock = nullptr;

    void fire();
    ~TimerState();
};

class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::weak_ptr<TimerState> state) : state(std::move(state)) {}

    void cancel();
    bool isActive() const;

private:
    std::weak_ptr<TimerState> state;
};

// Named intervals of the application's timers.
namespace TimerInterval {
inline constexpr qint64 kIdleTick = 100;          // idle timer of a normal launch
inline constexpr qint64 kPushScanTick = 500;      // idle timer of a push-scan launch
inline constexpr qint64 kSaveTick = 500;          // one-click save tick
inline constexpr qint64 kThumbnailTick = 100;     // grid thumbnail loading
inline constexpr qint64 kListThumbnailTick = 500; // selected-image list thumbnails
inline constexpr qint64 kProgressRedraw = 100;    // progress sheet redraw
} // namespace TimerInterval

class Timer {
public:
    static TimerHandle scheduled(qint64 intervalMs, bool repeats, std::function<void()> action);
    static TimerHandle scheduled(qint64 intervalMs, bool repeats, QObject* context, std::function<void()> action);
    static TimerHandle singleShot(qint64 delayMs, std::function<void()> action);
    static TimerHandle singleShot(qint64 delayMs, QObject* context, std::function<void()> action);
};
