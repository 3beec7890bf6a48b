#pragma once

// Reads a folder for the computer panel off the main thread: the folder walk
// (CIntakery::ListFolder), each file's date when the grid's order or
// grouping needs them, and the grid's records in the grid's order run on a
// worker; the filled importer, its entry count and the records come back on
// the main thread. A large folder comes in two results: a partial one once
// the first batch of files (a screenful) is listed, holding the entries
// listed so far, ordered as asked, then the complete one. A partial result
// the main thread has not reached before the complete one was posted is
// skipped.
// A new request makes every earlier one stale: its results are dropped, so
// the grid only ever gets the folder asked for last.
//
// Threads: request, cancel and the destructor on the main thread; the
// callback runs on the main thread from its event loop.

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <thread>
#include <vector>

#include "DateTimeRec.h"
#include "PicData.h"

class CIntakery;

class DiskListing {
public:
    struct Result {
        std::unique_ptr<CIntakery> importer;
        qint64 entry = 0;
        // The grid's records in the order asked for; empty without one.
        std::vector<PicData> records;
        // False while more of the folder is still being listed.
        bool complete = true;
    };
    static constexpr std::int32_t kNoOrder = -1;
    using Callback = std::function<void(Result result)>;

    DiskListing();
    // Waits for the workers; results not yet delivered are dropped.
    ~DiskListing();
    DiskListing(const DiskListing&) = delete;
    DiskListing& operator=(const DiskListing&) = delete;

    // Lists `folder` with `scope` (CIntakery's scopes); with `readDates`
    // every entry's date is read on the worker as well, and with a date or
    // name `sortKind` (the grid's kinds) the records come ordered by it.
    // `firstBatch` files are told before the first partial result.
    void request(const QUrl& folder, std::int32_t scope, bool readDates, Callback done,
        std::int32_t sortKind = kNoOrder, std::int32_t firstBatch = kWholeFolder);
    static constexpr std::int32_t kWholeFolder = 0x7FFFFFFF;
    // Tells `paths` (CIntakery::TellPictures) on a worker and hands them
    // back with what was told, in their order, on the main thread.
    using TellCallback = std::function<void(QStringList paths, std::vector<std::optional<DateTimeRec>> told)>;
    void tell(QStringList paths, TellCallback done);
    // Makes the running request stale.
    void cancel();
    // True from a request until its result is delivered or dropped.
    bool busy() const { return mPending; }
    // Blocks until every worker has finished; the results then wait in the
    // main thread's event queue.
    void waitForWorkers();

private:
    QObject mContext;
    std::atomic<std::uint64_t> mGeneration { 0 };
    // The latest result posted; partial ones queued before it are skipped.
    std::atomic<std::uint64_t> mLatestPartial { 0 };
    bool mPending = false;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    // Joins the workers that have finished.
    void reap();

    std::vector<Worker> mWorkers; // main thread only
};
