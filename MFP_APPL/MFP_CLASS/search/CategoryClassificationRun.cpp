/*
 * Classifies a list of pictures on a worker thread, one after another, while the caller's steps
 * run on the main thread before and after a picture. Runs sharing a ClassificationRunLock take
 * turns: work() acquires it, marks it as classifying around the classifier call and sets it idle
 * at the end. start() also enters the run in a registry, through which cancelAll stops the live
 * runs and waits a limited time for a picture under way.
 */
#include "CategoryClassificationRun.h"

#include "MainThread.h"
#include "ShelfwrightWrapper.h"

#include <thread>
#include <vector>

// The wait and the change to running happen under one hold of the mutex, so two workers cannot
// both take an idle lock.
void ClassificationRunLock::acquire()
{
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mCondition == kIdle; });
    mCondition = kRunning;
}

void ClassificationRunLock::set(int condition)
{
    {
        const std::scoped_lock lock(mMutex);
        mCondition = condition;
    }
    mChanged.notify_all();
}

int ClassificationRunLock::condition() const
{
    const std::scoped_lock lock(mMutex);
    return mCondition;
}

// The flag is tested and the state changed under the mutex that waitWhileClassifying also takes.
// After a cancel, either the worker sees the flag here and stops, or the waiter sees kClassifying
// and waits for that picture.
bool ClassificationRunLock::beginClassifying(const std::atomic<bool>& cancelled)
{
    {
        const std::scoped_lock lock(mMutex);
        if (cancelled)
            return false;
        mCondition = kClassifying;
    }
    mChanged.notify_all();
    return true;
}

// False means the deadline passed with a picture still being classified. With a deadline already
// past, it reports the present state without waiting.
bool ClassificationRunLock::waitWhileClassifying(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mMutex);
    return mChanged.wait_until(lock, deadline, [this] { return mCondition != kClassifying; });
}

namespace {

CategoryClassificationRun::Starter& starterForTest()
{
    static CategoryClassificationRun::Starter starter;
    return starter;
}

// Weak entries let a finished run be freed; start() clears out the expired ones.
struct RunRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<CategoryClassificationRun>> runs;
};

RunRegistry& runRegistry()
{
    static RunRegistry registry;
    return registry;
}

} // namespace

bool CategoryClassificationRun::cancelAll(std::chrono::milliseconds bound)
{
    // One deadline covers all runs: with a bound of 2000 ms and three runs, the wait is about 2
    // seconds in total, not 6. The strong pointers in `live` keep the runs and their locks alive
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::vector<std::shared_ptr<CategoryClassificationRun>> live;
    {
        RunRegistry& registry = runRegistry();
        const std::scoped_lock lock(registry.mutex);
        for (const std::weak_ptr<CategoryClassificationRun>& entry : registry.runs) {
            if (auto run = entry.lock()) {
                run->cancel();
                live.push_back(std::move(run));
            }
        }
        registry.runs.clear();
    }
    // Only the picture under way is waited for: the worker's next step needs
    // the main thread, which is quitting, and is dropped with the application.
    bool settled = true;
    for (const auto& run : live) {
        if (!run->mLock->waitWhileClassifying(deadline))
            settled = false;
    }
    return settled;
}

void CategoryClassificationRun::setStarterForTest(Starter starter)
{
    starterForTest() = std::move(starter);
}

std::shared_ptr<CategoryClassificationRun> CategoryClassificationRun::create(
    std::shared_ptr<ClassificationRunLock> lock, QStringList paths, Classifier classify, ClassificationSteps steps)
{
    std::shared_ptr<CategoryClassificationRun> run(new CategoryClassificationRun);
    run->mLock = std::move(lock);
    run->mPaths = std::move(paths);
    run->mClassify = std::move(classify);
    run->mSteps = std::move(steps);
    return run;
}

void CategoryClassificationRun::start()
{
    {
        RunRegistry& registry = runRegistry();
        const std::scoped_lock lock(registry.mutex);
        std::erase_if(registry.runs, [](const std::weak_ptr<CategoryClassificationRun>& entry) { return entry.expired(); });
        // Registered before the worker starts, so cancelAll can reach a run that is still waiting
        // for its turn. The run must be owned by a shared_ptr, as create() returns it.
        registry.runs.push_back(weak_from_this());
    }
    // The worker keeps the run alive: the view may go while it works.
    auto body = [run = shared_from_this()] { run->work(); };
    if (const Starter& starter = starterForTest())
        starter(std::move(body));
    else
        std::thread(std::move(body)).detach();
}

void CategoryClassificationRun::work()
{
    // Blocks until the run before it is idle. A run cancelled meanwhile still takes its turn, then
    // leaves the loop at the first check.
    mLock->acquire();
    qint64 count = 0;
    qint64 unreadable = 0;
    bool complete = true;
    bool dropped = false;
    for (const QString& path : std::as_const(mPaths)) {
        if (mCancelled) {
            complete = false;
            break;
        }
        bool usable = true;
        // A missing isUsable step counts as usable. When postAndWait fails, the main thread no
        // longer takes work, so the run ends without calling `finished`.
        if (!MainThread::postAndWait([&] { usable = !mSteps.isUsable || mSteps.isUsable(path); })) {
            dropped = true;
            break;
        }
        if (!usable) {
            ++unreadable;
            continue;
        }
        if (!mLock->beginClassifying(mCancelled)) {
            complete = false;
            break;
        }
        const std::int32_t status = mClassify ? mClassify(path) : kIndexNotIndexedErr;
        // Left before the next main-thread step: a main thread waiting in cancelAll would
        // otherwise wait for a worker that is itself waiting for the main thread.
        mLock->set(ClassificationRunLock::kRunning);
        const bool filed = status == 0;
        // Statuses 0, 0, kIndexNotIndexedErr and some other error give a count of 2 and 1
        // unreadable; the not-indexed picture is in neither.
        if (filed)
            ++count;
        else if (status != kIndexNotIndexedErr)
            ++unreadable;
        bool goOn = true;
        if (!MainThread::postAndWait([&] { goOn = !mSteps.pictureDone || mSteps.pictureDone(path, filed, count); })) {
            dropped = true;
            break;
        }
        // A stop after the last picture also makes the run incomplete. An empty list is reported
        // as complete with both counts 0.
        if (!goOn || mCancelled) {
            complete = false;
            break;
        }
    }
    if (!dropped && mSteps.finished)
        MainThread::postAndWait([&] { mSteps.finished(complete, count, unreadable); });
    // Inactive before idle: whoever sees the state idle sees the run ended.
    mActive = false;
    mLock->set(ClassificationRunLock::kIdle);
}
