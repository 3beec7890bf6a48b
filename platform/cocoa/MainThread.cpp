#include "MainThread.h"

#include "MainThread_p.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>

namespace {

// Made while the library loads, on the thread that loads it (the main
// thread), before any worker exists; kept until the process ends.
MainThreadQueue* const gQueue = new MainThreadQueue;

} // namespace

MainThreadQueue& MainThreadQueue::shared()
{
    return *gQueue;
}

void MainThreadQueue::post(std::function<void()> fn)
{
    {
        std::scoped_lock lock(mutex);
        if (!watchingApplication) {
            // Work still waiting when the application goes is dropped with
            // it, as its posted events are.
            if (QCoreApplication* app = QCoreApplication::instance()) {
                watchingApplication = true;
                // By name, like runNext below, so the connection is Qt's own.
                QObject::connect(app, SIGNAL(destroyed()), this, SLOT(dropWaiting()), Qt::DirectConnection);
            }
        }
        waiting.push_back(std::move(fn));
    }
    QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
}

void MainThreadQueue::dropWaiting()
{
    std::deque<std::function<void()>> dropped;
    std::scoped_lock lock(mutex);
    dropped.swap(waiting);
    watchingApplication = false;
}

void MainThreadQueue::runNext()
{
    std::function<void()> fn;
    {
        std::scoped_lock lock(mutex);
        if (waiting.empty())
            return;
        fn = std::move(waiting.front());
        waiting.pop_front();
    }
    fn();
}

namespace MainThread {

bool isMainThread()
{
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void post(std::function<void()> fn)
{
    MainThreadQueue::shared().post(std::move(fn));
}

void postAndWait(std::function<void()> fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    post([&] {
        fn();
        std::scoped_lock lock(mutex);
        done = true;
        ran.notify_one();
    });
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

} // namespace MainThread
