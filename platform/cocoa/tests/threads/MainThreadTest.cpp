#include "MainThread.h"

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
        MainThread::postAndWait([&] {
            EXPECT_TRUE(MainThread::isMainThread());
            value = 42;
        });
        seenByWorker = value;
    });
    while (value != 42)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    EXPECT_EQ(seenByWorker, 42);
}

TEST(MainThreadHandOver, PostAndWaitOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    MainThread::postAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
