#include "ThumbnailReader.h"

#include "CIntakery.h"
#include "HandOver.h"
#include "NSImageImporter.h"

ThumbnailReader::ThumbnailReader()
{
    // One read at a time is all the grid asks for; a second thread lets a
    // new read start while a dropped one still finishes.
    pool.setMaxThreadCount(2);
}

ThumbnailReader::~ThumbnailReader()
{
    pool.waitForDone();
    // The pool's own wait is invisible to the race checker; the lock orders
    // the last reads' writes before the tables go.
    std::scoped_lock lock(mutex);
    finished.clear();
    running.clear();
    dropped.clear();
}

void ThumbnailReader::request(const CIntakery* cache, std::int32_t entry, bool requiredQuality, qint64 index,
    quint32 age)
{
    const Key key { index, age };
    {
        std::scoped_lock lock(mutex);
        dropped.erase(key);
        if (running.count(key) || finished.count(key))
            return;
        running.insert(key);
    }
    HandOver::start(pool, [this, cache, entry, requiredQuality, key] {
        Result result;
        result.status = requiredQuality
            ? NSImageImporter::getNSImageThumbnailRequiredQualityAt(cache, entry, &result.image)
            : NSImageImporter::getNSImageThumbnailAt(cache, entry, &result.image);
        std::scoped_lock lock(mutex);
        running.erase(key);
        if (dropped.erase(key) == 0)
            finished[key] = std::move(result);
    });
}

bool ThumbnailReader::take(qint64 index, quint32 age, QImage* image, StatusCode* status)
{
    std::scoped_lock lock(mutex);
    const auto it = finished.find(Key { index, age });
    if (it == finished.end())
        return false;
    if (image)
        *image = std::move(it->second.image);
    if (status)
        *status = it->second.status;
    finished.erase(it);
    return true;
}

bool ThumbnailReader::isKnown(qint64 index, quint32 age) const
{
    std::scoped_lock lock(mutex);
    const Key key { index, age };
    return running.count(key) || finished.count(key);
}

void ThumbnailReader::discard(qint64 index, quint32 age)
{
    std::scoped_lock lock(mutex);
    const Key key { index, age };
    finished.erase(key);
    if (running.count(key))
        dropped.insert(key);
}

void ThumbnailReader::waitForDone()
{
    pool.waitForDone();
}
