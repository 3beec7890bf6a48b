/*
 * Decodes thumbnails from the storage cache on a small thread pool and holds each result until the
 * grid collects it. A read is known by its record index and list age: its key sits in running from
 * request() until the job ends, then in finished until take() or a discard removes it. A key in
 * dropped marks a running read whose result is no longer wanted, and the job clears that mark
 * itself. One mutex guards the three tables, while decoding and the onRead callback run outside
 * it.
 */
#include "ThumbnailReader.h"

#include "CIntakery.h"
#include "HandOver.h"
#include "IntakeryImageExt.h"
#include "NSImageImporter.h"

// A value the cache cannot give keeps its default, so callers get a usable record even for a null
// cache.
PictureFacts ThumbnailReader::readFacts(const CIntakery* cache, std::int32_t entry)
{
    PictureFacts facts;
    if (!cache)
        return facts;
    DateTimeRec date;
    if (cache->GetFileDateAt(entry, &date) == kNoErr)
        facts.date = dateTimeFromDateTimeRec(date);
    cache->GetFileSizeAt(entry, &facts.bytes);
    cache->GetImageBoundsAt(entry, &facts.bounds);
    Str255 name;
    if (cache->GetFileNameAt(entry, &name) == kNoErr)
        CIntakery::GetFileTypeStatic(name, &facts.type);
    QUrl url;
    // The depth needs the type found just above from the name, so a file whose name could not be
    // read keeps depth 0.
    if (facts.type == fourcc("TIFF") && cache->GetFileURLAt(&url, entry) == kNoErr) {
        std::int32_t depth = 0;
        facts.depth = ImageExt::imageDepthAtPath(url.toLocalFile(), &depth) ? depth : -1;
    }
    return facts;
}

ThumbnailReader::ThumbnailReader()
{
    // The grid applies one thumbnail a tick and reads a few ahead: two
    // reads at once keep ahead of the tick without taking every processor.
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
        // Clearing the mark revives a read that was discarded while still running: its result will
        // be kept, and no second job starts.
        dropped.erase(key);
        if (running.count(key) || finished.count(key))
            return;
        running.insert(key);
    }
    HandOver::start(pool, [this, cache, entry, requiredQuality, key] {
        {
            // Dropped while it waited for a thread (its list was laid out
            // again): not decoded at all.
            std::scoped_lock lock(mutex);
            if (dropped.erase(key) != 0) {
                running.erase(key);
                return;
            }
        }
        Result result;
        result.status = requiredQuality
            ? NSImageImporter::getNSImageThumbnailRequiredQualityAt(cache, entry, &result.image)
            : NSImageImporter::getNSImageThumbnailAt(cache, entry, &result.image);
        result.facts = readFacts(cache, entry);
        bool kept = false;
        {
            std::scoped_lock lock(mutex);
            running.erase(key);
            // Leaving running and entering finished happen under one lock, so isKnown() cannot
            // miss the key in between.
            kept = dropped.erase(key) == 0;
            if (kept)
                finished[key] = std::move(result);
        }
        // The mutex is not recursive, so the callback runs after its release and may itself call
        // take().
        if (kept && onRead)
            onRead(key.first, key.second);
    });
}

bool ThumbnailReader::take(qint64 index, quint32 age, QImage* image, StatusCode* status, PictureFacts* facts)
{
    std::scoped_lock lock(mutex);
    const auto it = finished.find(Key { index, age });
    if (it == finished.end())
        return false;
    if (image)
        *image = std::move(it->second.image);
    if (status)
        *status = it->second.status;
    if (facts)
        *facts = std::move(it->second.facts);
    finished.erase(it);
    return true;
}

bool ThumbnailReader::isKnown(qint64 index, quint32 age) const
{
    std::scoped_lock lock(mutex);
    const Key key { index, age };
    return running.count(key) || finished.count(key);
}

bool ThumbnailReader::isFinished(qint64 index, quint32 age) const
{
    std::scoped_lock lock(mutex);
    return finished.count(Key { index, age }) != 0;
}

void ThumbnailReader::discard(qint64 index, quint32 age)
{
    std::scoped_lock lock(mutex);
    const Key key { index, age };
    finished.erase(key);
    // A mark is set just for a running read, because its job is what removes the mark.
    if (running.count(key))
        dropped.insert(key);
}

void ThumbnailReader::keepOnly(quint32 age)
{
    std::scoped_lock lock(mutex);
    std::erase_if(finished, [age](const auto& entry) { return entry.first.second != age; });
    // With keepOnly(7), running reads (3, 6) and (4, 7) leave only (3, 6) marked.
    for (const Key& key : running) {
        if (key.second != age)
            dropped.insert(key);
    }
}

void ThumbnailReader::waitForDone()
{
    pool.waitForDone();
}

void ThumbnailReader::setOnRead(std::function<void(qint64, quint32)> callback)
{
    onRead = std::move(callback);
}
