/*
 * Creates timers as shared TimerState objects and hands them to the current Clock. The handle
 * holds only a weak reference, so the clock's reference is what keeps a timer alive. fire() runs
 * the action, while cancel() and a lost context both clear `active` before stopping the timer on
 * its clock.
 */
#include "Timer.h"

#include "Clock.h"

#include <QTimer>

namespace {
TimerHandle startTimer(qint64 intervalMs, bool repeats, QObject* context, std::function<void()> action)
{
    auto state = std::make_shared<TimerState>();
    state->action = std::move(action);
    state->intervalMs = std::max<qint64>(intervalMs, 0);
    state->repeats = repeats;
    // Remembered apart from the QPointer, which turns null when the context dies: only this flag
    // tells a destroyed context from none given.
    state->hasContext = context != nullptr;
    state->context = context;
    state->clock = &Clock::current();
    state->clock->start(state);
    return TimerHandle(state);
}
} // namespace

TimerState::~TimerState() = default;

void TimerState::fire()
{
    if (!active)
        return;
    // Keep the action alive even when stopping releases the clock's reference.
    auto keepAction = action;
    Clock* owner = clock;
    if (hasContext && !context) {
        active = false;
        owner->stop(*this);
        return;
    }
    // A single shot is stopped before its action runs, so inside the action isActive() is already
    // false.
    if (!repeats) {
        active = false;
        owner->stop(*this);   // may destroy this object: touch no member below
    }
    keepAction();
}

void TimerHandle::cancel()
{
    // An expired state means the timer is gone, and cancelling again does nothing.
    if (auto timer = state.lock()) {
        timer->active = false;
        if (timer->clock)
            timer->clock->stop(*timer);
    }
}

bool TimerHandle::isActive() const
{
    const auto timer = state.lock();
    return timer && timer->active;
}

TimerHandle Timer::scheduled(qint64 intervalMs, bool repeats, std::function<void()> action)
{
    return startTimer(intervalMs, repeats, nullptr, std::move(action));
}

TimerHandle Timer::scheduled(qint64 intervalMs, bool repeats, QObject* context, std::function<void()> action)
{
    return startTimer(intervalMs, repeats, context, std::move(action));
}

TimerHandle Timer::singleShot(qint64 delayMs, std::function<void()> action)
{
    return startTimer(delayMs, false, nullptr, std::move(action));
}

TimerHandle Timer::singleShot(qint64 delayMs, QObject* context, std::function<void()> action)
{
    return startTimer(delayMs, false, context, std::move(action));
}
