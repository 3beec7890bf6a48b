#pragma once

// Reads thumbnails of storage-cache entries on a worker thread, so the main
// thread never waits for a decoder. Each read is named by the grid's record
// index and list age; the grid takes finished reads on its own timer, one at
// a time, and drops reads of an older list age. Requests, takes and discards
// come from the main thread; the reads run on the reader's own pool.
//
// The storage cache must outlive the reads started on it: its owner calls
// waitForDone() before it lets the cache go.

#include "MacTypes.h"

#include <QImage>
#include <QThreadPool>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

class CIntakery;

class ThumbnailReader {
public:
    ThumbnailReader();
    ~ThumbnailReader();
    ThumbnailReader(const ThumbnailReader&) = delete;
    ThumbnailReader& operator=(const ThumbnailReader&) = delete;

    // Starts reading entry `entry` (from 1) of `cache`, the sharper reading
    // with `requiredQuality`, unless that read is already running or done.
    void request(const CIntakery* cache, std::int32_t entry, bool requiredQuality, qint64 index, quint32 age);
    // True when the read named (index, age) has finished; gives its result
    // and forgets it.
    bool take(qint64 index, quint32 age, QImage* image, StatusCode* status);
    // True while the read named (index, age) runs or waits to be taken.
    bool isKnown(qint64 index, quint32 age) const;
    // Forgets the read named (index, age); a running one is dropped when it ends.
    void discard(qint64 index, quint32 age);
    void waitForDone();

private:
    using Key = std::pair<qint64, quint32>;
    struct Result {
        QImage image;
        StatusCode status = 0;
    };

    QThreadPool pool;
    mutable std::mutex mutex;
    std::set<Key> running;
    std::set<Key> dropped;
    std::map<Key, Result> finished;
};
