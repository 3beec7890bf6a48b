#include "MainThread.h"

#include "MainThread_p.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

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
        std::unique_lock lock(mutex);
        if (!QCoreApplication::instance()) {
            // No event loop will take it (none yet, or the application is
            // going): dropped now, as teardown drops what is waiting, so a
            // caller waiting on it is woken instead of waiting for ever.
            lock.unlock();
            fn = nullptr;
            return;
        }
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

bool postAndWait(std::function<void()> fn)
{
    if (isMainThread()) {
        fn();
        return true;
    }
    if (!QCoreApplication::instance())
        return false;   // no event loop will ever take it
    struct Waiter {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool ran = false;
    };
    // Teardown drops queued work without running it: the posted function then
    // ends as its last copy is destroyed, and that wakes us too.
    struct EndSignal {
        explicit EndSignal(std::shared_ptr<Waiter> waiter) : waiter(std::move(waiter)) {}
        EndSignal(const EndSignal&) = delete;
        EndSignal& operator=(const EndSignal&) = delete;
        std::shared_ptr<Waiter> waiter;
        ~EndSignal()
        {
            std::scoped_lock lock(waiter->mutex);
            waiter->ended = true;
            waiter->changed.notify_one();
        }
    };
    auto waiter = std::make_shared<Waiter>();
    auto end = std::make_shared<EndSignal>(waiter);
    post([end, fn = std::move(fn)] {
        fn();
        std::scoped_lock lock(end->waiter->mutex);
        end->waiter->ran = true;
    });
    end.reset();
    std::unique_lock lock(waiter->mutex);
    waiter->changed.wait(lock, [&] { return waiter->ended; });
    return waiter->ran;
}

} // namespace MainThread
