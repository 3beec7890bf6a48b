#include "DiskListing.h"

#include "CIntakery.h"
#include "MainThread.h"
#include "mfpPicView.h"

#include <QPointer>

#include <algorithm>

DiskListing::DiskListing() = default;

DiskListing::~DiskListing()
{
    cancel();
    waitForWorkers();
}

void DiskListing::request(const QUrl& folder, std::int32_t scope, bool readDates, Callback done,
    std::int32_t sortKind, std::int32_t firstBatch)
{
    const std::uint64_t generation = ++mGeneration;
    mPending = true;
    reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Results go through the main-thread queue, whose lock the thread
    // sanitizer sees; the pointer drops them once this listing is gone.
    const QPointer<QObject> context(&mContext);
    auto worker = [this, finished, folder, scope, readDates, sortKind, firstBatch, generation, context,
                      done = std::move(done)]() mutable {
        // Ordering the records reads every date: they are read with the kind.
        const bool dates = readDates || sortKind != kNoOrder;
        const auto post = [&](std::unique_ptr<CIntakery> importer, std::int32_t count, bool complete) {
            auto result = std::make_shared<Result>();
            if (sortKind != kNoOrder && count > 0 && mGeneration == generation)
                result->records = mfpPicView::mOrderedCacheRecords(*importer, count, sortKind);
            result->importer = std::move(importer);
            result->entry = std::max<std::int32_t>(count, 0);
            result->complete = complete;
            // The complete result makes every partial one still queued stale.
            const std::uint64_t sequence = ++mLatestPartial;
            MainThread::post([this, context, generation, sequence, result, done]() {
                if (!context)
                    return;
                if (generation != mGeneration || (!result->complete && sequence != mLatestPartial))
                    return;
                if (result->complete)
                    mPending = false;
                done(std::move(*result));
            });
        };
        auto importer = std::make_unique<CIntakery>();
        // Only the first screenful comes early. Each further partial result
        // cost the listing a pause to order every record so far and the main
        // thread an install of them all, for pictures below the first screen:
        // on a cold disk the whole folder then came later than in one piece.
        bool shown = false;
        const std::int32_t count
            = importer->ListFolder(folder, scope, dates, firstBatch, [&](std::int32_t listed, bool more) {
                  if (mGeneration != generation)
                      return false;
                  if (more && listed > 0 && !shown) {
                      post(importer->CopyFirst(listed), listed, false);
                      shown = true;
                  }
                  return true;
              });
        post(std::move(importer), count, true);
        *finished = true;
    };
    mWorkers.push_back(Worker { std::thread(std::move(worker)), finished });
}

void DiskListing::tell(QStringList paths, TellCallback done)
{
    const std::uint64_t generation = ++mGeneration;
    mPending = true;
    reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const QPointer<QObject> context(&mContext);
    auto worker = [this, finished, paths = std::move(paths), generation, context, done = std::move(done)]() mutable {
        auto told = std::make_shared<std::vector<std::optional<DateTimeRec>>>();
        if (mGeneration == generation)
            *told = CIntakery::TellPictures(paths);
        MainThread::post([this, context, generation, paths = std::move(paths), told, done = std::move(done)]() {
            if (!context || generation != mGeneration)
                return;
            mPending = false;
            done(paths, std::move(*told));
        });
        *finished = true;
    };
    mWorkers.push_back(Worker { std::thread(std::move(worker)), finished });
}

void DiskListing::reap()
{
    for (auto it = mWorkers.begin(); it != mWorkers.end();) {
        if (*it->finished) {
            it->thread.join();
            it = mWorkers.erase(it);
        } else {
            ++it;
        }
    }
}

void DiskListing::cancel()
{
    ++mGeneration;
    mPending = false;
}

void DiskListing::waitForWorkers()
{
    for (Worker& worker : mWorkers)
        worker.thread.join();
    mWorkers.clear();
}
