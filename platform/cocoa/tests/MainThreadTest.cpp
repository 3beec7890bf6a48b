#include "MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

TEST(MainThreadHandOver, PostAndWaitOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    MainThread::postAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
