/*
 * Checks how work passes from worker threads to the main thread. The test body is itself the main
 * thread, so what a worker posts stays queued until the body processes Qt events. One test drops
 * the queue instead, to see what postAndWait answers for work that did not run, and one calls
 * postAndWait on the main thread itself.
 */
#include "MainThread.h"
#include "MainThread_p.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MainThreadHandOver, WorkerResultArrivesOnTheMainThreadLater)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        EXPECT_FALSE(MainThread::isMainThread());
        MainThread::post([&] {
            ranOnMain = MainThread::isMainThread();
            ran = true;
        });
    });
    worker.join();
    EXPECT_FALSE(ran) << "posting never runs the function inside the caller";
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ranOnMain);
}

TEST(MainThreadHandOver, PostsFromSeveralWorkersRunInTheOrderTheyWereMade)
{
    std::vector<int> order;   // main thread only
    std::thread first([&] { MainThread::post([&] { order.push_back(1); }); });
    // Joining before the second worker starts makes sure that 1 is queued ahead of 2 and 3;
    // otherwise the thread scheduler would decide.
    first.join();
    std::thread second([&] {
        MainThread::post([&] { order.push_back(2); });
        MainThread::post([&] { order.push_back(3); });
    });
    second.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int> {1, 2, 3}));
}

TEST(MainThreadHandOver, PostAndWaitFromAWorkerReturnsWhatTheMainThreadDid)
{
    int value = 0;   // written on the main thread, read by the worker after the wait
    int seenByWorker = -1;
    std::thread worker([&] {
        EXPECT_TRUE(MainThread::postAndWait([&] {
            EXPECT_TRUE(MainThread::isMainThread());
            value = 42;
        }));
        seenByWorker = value;
    });
    // Joining first would deadlock, as the worker waits for this thread to run its function. The
    // loop can read value without a lock because the write happens on this same thread, inside
    // processEvents.
    while (value != 42)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    EXPECT_EQ(seenByWorker, 42);
}

TEST(MainThreadHandOver, PostAndWaitAnswersWhenTeardownDropsTheWork)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    bool answer = true;   // read after the join
    std::thread worker([&] {
        answer = MainThread::postAndWait([&] { ran = true; });
        returned = true;
    });
    // The main thread never runs its queue here; it drops what waits in it,
    // as when the application goes, until the worker has been answered.
    while (!returned) {
        // A single drop could come before the worker has queued its work, and the worker would
        // then wait for ever.
        MainThreadQueue::shared().dropWaiting();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);
}

TEST(MainThreadHandOver, PostAndWaitOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    EXPECT_TRUE(MainThread::postAndWait([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

} // namespace
