#pragma once

// The document scan panel's correction worker: feeder pages that need
// turning, text-direction or skew correction are corrected one at a time, in
// the order they arrived, on a thread of their own, so the scanner can go on
// delivering pages. The main thread only queues pages, looks at the state
// (polling, every 0.5 s while a page is being corrected) and receives each
// result as a queued call; neither thread ever waits for the other. The
// page files themselves are touched under the file lock, which the main
// thread also takes around the filing of a page in the index.

#include <QImage>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class BookCorrectionWorker {
public:
    enum State : int {
        kNeverRan = 0,
        kRunning = 1,
        kFinished = 2,
        kCancelled = 3,
    };

    struct Page {
        QUrl url;
        std::int32_t region = 0;
        std::int32_t option = 0;
        std::int32_t imageID = 0;
        std::int32_t quarterTurns = 0;   // of a high-speed feeder page, before correcting
    };

    // Runs on the worker thread under the file lock: corrects the page file
    // (it may replace `url`) and returns the thumbnail, or a null image.
    using Correct = std::function<QImage(Page& page)>;
    // Runs on the main thread with each corrected page.
    using Deliver = std::function<void(const QImage& thumbnail, std::int32_t imageID, const QUrl& url)>;

    BookCorrectionWorker(Correct correct, Deliver deliver);
    // Cancels and waits for the page in hand (see cancelAndDrain).
    ~BookCorrectionWorker();
    BookCorrectionWorker(const BookCorrectionWorker&) = delete;
    BookCorrectionWorker& operator=(const BookCorrectionWorker&) = delete;

    // Main thread. Counts the page and queues it; with the cancel flag set
    // the page is dropped at once instead.
    void enqueue(const Page& page);

    int state() const { return mState.load(); }
    // Pages queued or in hand; changed on the main thread only.
    std::int32_t count() const { return mCount; }
    // True while a page is in hand or waits: a scan's end waits for this.
    bool busy() const { return state() == kRunning || mCount > 0; }
    bool isCancelled() const { return mCancel.load(); }
    void setCancel(bool cancel) { mCancel.store(cancel); }
    // Marks the worker cancelled once a cancelled scan's pages have drained.
    void setCancelledState() { mState.store(kCancelled); }

    // The lock of the page files, shared with the main thread's index filing.
    std::mutex& fileLock() { return mFileLock; }

    // Quit: cancels, drops every waiting page and waits for the page in hand
    // to finish; its result is not delivered.
    void cancelAndDrain();

private:
    void runOldest();
    void work(Page page, const std::weak_ptr<bool>& alive);

    Correct mCorrect;
    Deliver mDeliver;
    std::deque<Page> mQueue;
    std::int32_t mCount = 0;
    std::atomic<int> mState {kNeverRan};
    std::atomic<bool> mCancel {false};
    std::mutex mFileLock;
    QThreadPool mPool;
    // Cleared when the worker goes; calls posted before then are dropped.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
