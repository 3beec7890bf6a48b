#include "BookCorrectionWorker.h"

#include "HandOver.h"
#include "MainThread.h"
#include "Timer.h"

namespace {

constexpr qint64 kPollMs = 500;

} // namespace

BookCorrectionWorker::BookCorrectionWorker(Correct correct, Deliver deliver)
    : mCorrect(std::move(correct)), mDeliver(std::move(deliver))
{
    mPool.setMaxThreadCount(1);
}

BookCorrectionWorker::~BookCorrectionWorker()
{
    cancelAndDrain();
}

void BookCorrectionWorker::enqueue(const Page& page)
{
    if (mCancel.load())
        return; // a cancelled scan's page is never counted, so the count drains
    ++mCount;
    mQueue.push_back(page);
    std::weak_ptr<bool> alive = mAlive;
    Timer::singleShot(state() == kRunning ? kPollMs : 0, [this, alive] {
        if (alive.lock())
            runOldest();
    });
}

void BookCorrectionWorker::runOldest()
{
    if (state() == kRunning) {
        std::weak_ptr<bool> alive = mAlive;
        Timer::singleShot(kPollMs, [this, alive] {
            if (alive.lock())
                runOldest();
        });
        return;
    }
    if (mQueue.empty())
        return;
    Page page = mQueue.front();
    mQueue.pop_front();
    mState.store(kRunning);
    std::weak_ptr<bool> alive = mAlive;
    HandOver::start(mPool, [this, page, alive] { work(page, alive); });
}

void BookCorrectionWorker::work(Page page, const std::weak_ptr<bool>& alive)
{
    // The state is stored before the post: once the main thread sees the
    // count drained, the page in hand must already be over.
    if (mCancel.load()) {
        mState.store(kCancelled);
        MainThread::post([this, alive] {
            if (alive.lock())
                --mCount;
        });
        return;
    }
    QImage thumbnail;
    {
        std::lock_guard lock(mFileLock);
        thumbnail = mCorrect(page);
    }
    // The page and the count go in one call, so the main thread never sees
    // the count drained before the page was added.
    mState.store(kFinished);
    MainThread::post([this, alive, thumbnail, page] {
        if (!alive.lock())
            return;
        mDeliver(thumbnail, page.imageID, page.url);
        --mCount;
    });
}

void BookCorrectionWorker::cancelAndDrain()
{
    mCancel.store(true);
    mCount -= static_cast<std::int32_t>(mQueue.size());
    mQueue.clear();
    mPool.waitForDone();
    mCount = 0;
    mAlive = std::make_shared<bool>(true); // drops what was posted before
}
