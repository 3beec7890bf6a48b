/*
 * Hands out the current clock and runs timers on it in one of two ways. The system clock gives a
 * timer its own QTimer and relies on the event loop to fire it. The manual clock keeps a list of
 * due times and fires from inside advance(), without an event loop. In both, start() enters a
 * timer in a list that shares its ownership and stop() takes it out.
 */
#include "Clock.h"

#include "Timer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
Clock* gCurrentForTest = nullptr;

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

// Timers of the system clock stay alive here until they end.
std::vector<std::shared_ptr<TimerState>>& runningSystemTimers()
{
    static std::vector<std::shared_ptr<TimerState>> timers;
    return timers;
}
} // namespace

Clock::~Clock() = default;

Clock& Clock::current()
{
    return gCurrentForTest ? *gCurrentForTest : systemClock();
}

void Clock::setCurrentForTest(Clock* clock)
{
    gCurrentForTest = clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::monotonicMs() const
{
    // Counting starts at the first call, so only the difference between two readings has a
    // meaning.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

void SystemClock::start(const std::shared_ptr<TimerState>& timer)
{
    timer->qtimer = std::make_unique<QTimer>();
    timer->qtimer->setInterval(static_cast<int>(timer->intervalMs));
    timer->qtimer->setSingleShot(!timer->repeats);
    timer->qtimer->setTimerType(Qt::PreciseTimer);
    // The state owns the QTimer, so a shared_ptr held by the QTimer's connection would form a
    // cycle; the list below holds the reference instead.
    TimerState* raw = timer.get();
    QObject::connect(timer->qtimer.get(), &QTimer::timeout, [raw] { raw->fire(); });
    runningSystemTimers().push_back(timer);
    timer->qtimer->start();
}

void SystemClock::stop(TimerState& timer)
{
    if (timer.qtimer) {
        timer.qtimer->stop();
        // Stopping can happen inside the QTimer's own timeout signal.
        timer.qtimer.release()->deleteLater();
    }
    auto& timers = runningSystemTimers();
    // Erasing may destroy the state; the caller holds its own reference while firing.
    std::erase_if(timers, [&timer](const auto& running) { return running.get() == &timer; });
}

struct ManualClock::Pending {
    std::vector<std::shared_ptr<TimerState>> timers;
};

ManualClock::ManualClock(QDateTime start) : pending(std::make_unique<Pending>()), startWall(std::move(start)) {}

ManualClock::~ManualClock()
{
    // Other owners can keep a timer beyond its clock, so it is marked as no longer running.
    for (auto& timer : pending->timers)
        timer->active = false;
    if (gCurrentForTest == this)
        gCurrentForTest = nullptr;
}

QDateTime ManualClock::now() const
{
    return startWall.addMSecs(elapsedMs);
}

void ManualClock::setNow(const QDateTime& wallClock)
{
    // Due times are kept in elapsedMs, so no timer moves. With 5,000 ms elapsed, setting 12:00:00
    // stores 11:59:55, and now() gives 12:00:00.
    startWall = wallClock.addMSecs(-elapsedMs);
}

int ManualClock::pendingTimers() const
{
    return static_cast<int>(std::count_if(pending->timers.begin(), pending->timers.end(),
                                          [](const auto& timer) { return timer->active; }));
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = elapsedMs + std::max<qint64>(ms, 0);
    // The list is searched again after each firing, because a callback may start or stop timers.
    // With a repeating 40 ms timer started at 0, advance(100) fires at 40 and 80, then finds 120
    // beyond the target and ends at 100.
    for (;;) {
        std::shared_ptr<TimerState> next;
        for (const auto& timer : pending->timers) {
            if (!timer->active || timer->dueMs > target)
                continue;
            if (!next || timer->dueMs < next->dueMs || (timer->dueMs == next->dueMs && timer->order < next->order))
                next = timer;
        }
        if (!next)
            break;
        elapsedMs = std::max(elapsedMs, next->dueMs);
        // The next due time is set before fire(), so a stop or restart made by the callback has
        // the last word. A one-shot timer keeps its due time, so fire() must leave it inactive or
        // stopped, or this loop would pick it again.
        if (next->repeats) {
            // A zero interval would fire for ever within one advance.
            next->dueMs += std::max<qint64>(next->intervalMs, 1);
            next->order = ++sequence;
        }
        next->fire();
    }
    elapsedMs = target;
}

void ManualClock::start(const std::shared_ptr<TimerState>& timer)
{
    timer->dueMs = elapsedMs + std::max<qint64>(timer->intervalMs, 0);
    timer->order = ++sequence;
    pending->timers.push_back(timer);
}

void ManualClock::stop(TimerState& timer)
{
    std::erase_if(pending->timers, [&timer](const auto& entry) { return entry.get() == &timer; });
}
