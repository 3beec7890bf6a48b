#pragma once

// One automatic classification run of the category view: a worker that
// classifies the pictures of the unclassified group one after another while
// the main thread shows the progress and regroups the view.
//
// The run state is a condition lock that every run of one view shares: 0
// idle, 1 a run is active between pictures, 2 a picture is being
// classified. A new run waits for 0 before it starts.
//
// Threads: start() and cancel() are called on the main thread. The worker
// calls the classifier on its own thread and nothing else there: every step
// that reads records or touches widgets (isUsable, pictureDone, finished)
// runs on the main thread through MainThread::postAndWait while the worker
// waits. The main thread never waits for the worker's steps. After cancel()
// the worker ends before its next picture (a picture being classified is
// finished) and calls no further step except `finished`; a step dropped
// unrun (the application went) ends the run without `finished`. At quit the
// main thread waits, bounded, for a picture being filed: its filing then
// reaches the index before the index is released.

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class ClassificationRunLock {
public:
    static constexpr int kIdle = 0;
    static constexpr int kRunning = 1;
    static constexpr int kClassifying = 2;

    // Waits until the state is idle, then makes it running.
    void acquire();
    void set(int condition);
    int condition() const;
    // Makes the state classifying unless `cancelled` is set, in one step with
    // respect to waitWhileClassifying: a quit that cancels and then waits
    // either waits for this picture or keeps it from starting.
    bool beginClassifying(const std::atomic<bool>& cancelled);
    // Waits until no picture is being classified, at most until `deadline`;
    // true when none is.
    bool waitWhileClassifying(std::chrono::steady_clock::time_point deadline);

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    int mCondition = kIdle;
};

// The main-thread steps of a run. Each is called with the worker waiting.
struct ClassificationSteps {
    // False skips the picture: no classification, no count, no progress
    // step; it is told among the pictures that could not be read.
    std::function<bool(const QString& path)> isUsable;
    // After each classified picture, `filed` when it was filed, `count` the
    // pictures filed so far; false ends the run as cancelled.
    std::function<bool(const QString& path, bool filed, qint64 count)> pictureDone;
    // Once at the end: `complete` when every picture was gone through,
    // `unreadable` the pictures skipped or whose classification failed.
    std::function<void(bool complete, qint64 count, qint64 unreadable)> finished;
};

class CategoryClassificationRun : public std::enable_shared_from_this<CategoryClassificationRun> {
public:
    // Classifies one picture: 0 when it was filed, kIndexNotIndexedErr when
    // the detection left it open (filing it under no category finds it not
    // registered: it stays unclassified, as it may), any other status when
    // it could not be read or filed.
    using Classifier = std::function<std::int32_t(const QString& path)>;
    // Runs the worker's body: by default on a new detached thread.
    using Starter = std::function<void(std::function<void()> body)>;

    // Test seam: how the worker's body is run (null: a thread of its own).
    static void setStarterForTest(Starter starter);

    static std::shared_ptr<CategoryClassificationRun> create(std::shared_ptr<ClassificationRunLock> lock,
        QStringList paths, Classifier classify, ClassificationSteps steps);
    // Starts the worker; the caller keeps the run to cancel it.
    void start();

    // The worker ends before its next picture.
    void cancel() { mCancelled = true; }
    // Cancels every run still working (the application quits): each ends
    // before its next picture. Then waits, at most `bound` in all, until no
    // run is in the middle of a picture, so that filing is complete before
    // the index goes; the rest of a run is never waited for. False when a
    // picture was still being classified at the bound.
    static bool cancelAll(std::chrono::milliseconds bound = std::chrono::milliseconds(0));
    bool isCancelled() const { return mCancelled; }
    // True until the worker has set the state back to idle.
    bool isActive() const { return mActive; }

private:
    CategoryClassificationRun() = default;
    void work();

    std::shared_ptr<ClassificationRunLock> mLock;
    QStringList mPaths;
    Classifier mClassify;
    ClassificationSteps mSteps;
    std::atomic<bool> mCancelled { false };
    std::atomic<bool> mActive { true };
};
