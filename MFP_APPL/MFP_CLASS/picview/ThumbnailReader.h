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

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

class CIntakery;

// What a grid's tool tip says of a card or folder picture, read from the
// storage cache with its thumbnail so that no tool tip reads a file.
struct PictureFacts {
    QDateTime date;            // invalid when the cache has none
    qint64 bytes = 0;
    QRect bounds;              // pixel bounds; empty when unreadable
    FourCharCode type = 0;     // by the file's name
    std::int32_t depth = 0;    // bits per pixel of a TIFF; 0 for others, -1 unreadable
};

class ThumbnailReader {
public:
    // The facts of entry `entry` (from 1) of `cache`; reads the file, so any
    // thread but the painting one.
    static PictureFacts readFacts(const CIntakery* cache, std::int32_t entry);

    ThumbnailReader();
    ~ThumbnailReader();
    ThumbnailReader(const ThumbnailReader&) = delete;
    ThumbnailReader& operator=(const ThumbnailReader&) = delete;

    // Starts reading entry `entry` (from 1) of `cache`, the sharper reading
    // with `requiredQuality`, unless that read is already running or done.
    void request(const CIntakery* cache, std::int32_t entry, bool requiredQuality, qint64 index, quint32 age);
    // True when the read named (index, age) has finished; gives its result
    // (the thumbnail and the picture's facts) and forgets it.
    bool take(qint64 index, quint32 age, QImage* image, StatusCode* status, PictureFacts* facts = nullptr);
    // True while the read named (index, age) runs or waits to be taken.
    bool isKnown(qint64 index, quint32 age) const;
    // True when the read named (index, age) has finished and waits to be taken.
    bool isFinished(qint64 index, quint32 age) const;
    // Forgets the read named (index, age); a running one is dropped when it ends.
    void discard(qint64 index, quint32 age);
    // Forgets every read of another list age than `age`: reads made ahead
    // under an older layout are never taken.
    void keepOnly(quint32 age);
    void waitForDone();
    // Called on the reading thread each time a read finishes and waits to be
    // taken (not for a dropped one); set before the first request.
    void setOnRead(std::function<void(qint64 index, quint32 age)> onRead);

private:
    using Key = std::pair<qint64, quint32>;
    struct Result {
        QImage image;
        StatusCode status = 0;
        PictureFacts facts;
    };

    QThreadPool pool;
    mutable std::mutex mutex;
    std::set<Key> running;
    std::set<Key> dropped;
    std::map<Key, Result> finished;
    std::function<void(qint64, quint32)> onRead;
};
