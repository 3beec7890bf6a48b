/*
 * Drives Timer with a ManualClock instead of real time. The fixture makes its own clock the
 * current one around each test; timers are then scheduled against it and fire while
 * clock.advance() runs, so the order and the clock reading at each firing can be compared exactly.
 */
#include "Clock.h"
#include "Timer.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ManualTimers : public ::testing::Test {
protected:
    void SetUp() override { Clock::setCurrentForTest(&clock); }
    // Runs before the clock member is destroyed, so the pointer is withdrawn while it is still
    // valid.
    void TearDown() override { Clock::setCurrentForTest(nullptr); }
    ManualClock clock;
};

TEST_F(ManualTimers, FireInDueOrderOnlyWhenTimeAdvances)
{
    QStringList log;
    Timer::scheduled(100, true, [&] { log << QStringLiteral("idle@%1").arg(clock.monotonicMs()); });
    Timer::singleShot(250, [&] { log << QStringLiteral("once@%1").arg(clock.monotonicMs()); });
    EXPECT_TRUE(log.isEmpty());
    clock.advance(300);
    EXPECT_EQ(log, (QStringList{QStringLiteral("idle@100"), QStringLiteral("idle@200"), QStringLiteral("once@250"),
                                QStringLiteral("idle@300")}));
    EXPECT_EQ(clock.ticks(), 18) << "300 ms are 18 sixtieths of a second";
}

TEST_F(ManualTimers, CancelledAndOrphanedTimersStayQuiet)
{
    int cancelled = 0;
    int orphaned = 0;
    TimerHandle handle = Timer::scheduled(100, true, [&] { ++cancelled; });
    auto owner = std::make_unique<QObject>();
    // The timer is tied to owner: once owner is gone it must stop, though nothing cancels it.
    Timer::scheduled(100, true, owner.get(), [&] { ++orphaned; });
    clock.advance(100);
    handle.cancel();
    owner.reset();
    clock.advance(500);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(orphaned, 1);
    EXPECT_FALSE(handle.isActive());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ManualTimers, ActionMayScheduleTheNextStepAndCancelItself)
{
    QList<qint64> fired;
    std::function<void()> step = [&] {
        fired << clock.monotonicMs();
        if (fired.size() < 3)
            Timer::singleShot(500, step);
    };
    Timer::singleShot(1000, step);
    // Declared before the action so that the lambda can capture it by reference and cancel it on
    // the second run, at 200 ms.
    TimerHandle self;
    int repeats = 0;
    self = Timer::scheduled(100, true, [&] {
        if (++repeats == 2)
            self.cancel();
    });
    clock.advance(5000);
    // The third run finds three entries in the list and schedules nothing more.
    EXPECT_EQ(fired, (QList<qint64>{1000, 1500, 2000}));
    EXPECT_EQ(repeats, 2);
}

TEST_F(ManualTimers, WallClockMovesWithTheSteadyClock)
{
    const QDateTime start = clock.now();
    clock.advance(3000);
    EXPECT_EQ(start.secsTo(clock.now()), 3);
}

} // namespace
