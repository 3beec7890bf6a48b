#include "DiskListing.h"

#include "CIntakery.h"
#include "mfpPicView.h"

#include <QMetaObject>

#include <algorithm>

DiskListing::DiskListing() = default;

DiskListing::~DiskListing()
{
    cancel();
    waitForWorkers();
}

void DiskListing::request(
    const QUrl& folder, std::int32_t scope, bool readDates, Callback done, std::int32_t sortKind)
{
    const std::uint64_t generation = ++mGeneration;
    mPending = true;
    reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto worker = [this, finished, folder, scope, readDates, sortKind, generation, done = std::move(done)]() mutable {
        auto importer = std::make_unique<CIntakery>();
        const std::int32_t count = importer->CardInit(folder, 0, -1, 0, scope, nullptr, nullptr, 0);
        for (std::int32_t entry = 1; readDates && entry <= count && mGeneration == generation; ++entry) {
            DateTimeRec date;
            importer->GetFileDateAt(entry, &date);
        }
        auto result = std::make_shared<Result>();
        if (sortKind != kNoOrder && count > 0 && mGeneration == generation)
            result->records = mfpPicView::mOrderedCacheRecords(*importer, count, sortKind);
        result->importer = std::move(importer);
        result->entry = std::max<std::int32_t>(count, 0);
        QMetaObject::invokeMethod(
            &mContext,
            [this, generation, result, done]() {
                if (generation != mGeneration)
                    return;
                mPending = false;
                done(std::move(*result));
            },
            Qt::QueuedConnection);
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
