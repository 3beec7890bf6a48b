#pragma once

// Time is read only through the current Clock. The product runs on the
// SystemClock; tests install a ManualClock, whose timers fire synchronously,
// in due order, when the test calls advance(). Main thread only, except now()
// and ticks(), which any thread may call.

#include <QDateTime>

#include <memory>

class TimerState;

class Clock {
public:
    virtual ~Clock();

    virtual QDateTime now() const = 0;       // wall-clock time
    virtual qint64 monotonicMs() const = 0;  // steady milliseconds since an arbitrary start
    // Classic tick count: 1/60 s of the steady clock.
    qint64 ticks() const { return monotonicMs() * 60 / 1000; }

    static Clock& current();
    // Installs `clock` (not owned) as the current clock; nullptr restores the system clock.
    static void setCurrentForTest(Clock* clock);

    // Used by Timer: run and end one timer on this clock.
    virtual void start(const std::shared_ptr<TimerState>& timer) = 0;
    virtual void stop(TimerState& timer) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    void start(const std::shared_ptr<TimerState>& timer) override;
    void stop(TimerState& timer) override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
    ~ManualClock() override;

    QDateTime now() const override;
    qint64 monotonicMs() const override { return elapsedMs; }

    // Moves time forward, firing every timer that falls due on the way, in
    // order of due time (then of scheduling).
    void advance(qint64 ms);
    void setNow(const QDateTime& wallClock);   // moves the wall clock only
    int pendingTimers() const;

    void start(const std::shared_ptr<TimerState>& timer) override;
    void stop(TimerState& timer) override;

private:
    struct Pending;
    std::unique_ptr<Pending> pending;
    QDateTime startWall;
    qint64 elapsedMs = 0;
    quint64 sequence = 0;
};
