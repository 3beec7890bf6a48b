/*
 * Hands bands of page rows from a reading thread to a writing thread through a queue bounded in
 * bytes. One mutex guards the queue, the spares and the end flags, and one condition variable
 * wakes either side. A full queue holds the reader and an empty one the writer, until finish or
 * abandon releases the other side.
 */
#include "PageStream_p.h"

PageStream::PageStream(int width, int channels, int announcedLines, std::size_t limit)
    : columns(width), samplesPerPixel(channels), announced(announcedLines), limit(limit)
{
    // recycle() never allocates, so it can run from a destructor.
    spares.reserve(kSpares);
}

std::vector<std::uint8_t> PageStream::spareBand()
{
    std::scoped_lock lock(mutex);
    if (spares.empty())
        return {};
    std::vector<std::uint8_t> band = std::move(spares.back());
    spares.pop_back();
    // Clearing drops the old rows but keeps the capacity, which is the point of reuse.
    band.clear();
    return band;
}

bool PageStream::push(std::vector<std::uint8_t> band)
{
    std::unique_lock lock(mutex);
    // One band always fits, so a band larger than the limit cannot stall.
    changed.wait(lock, [&] { return abandoned || queuedBytes == 0 || queuedBytes + band.size() <= limit; });
    if (abandoned)
        return false;
    queuedBytes += band.size();
    queued.push_back(std::move(band));
    changed.notify_all();
    return true;
}

void PageStream::finish(bool complete)
{
    std::scoped_lock lock(mutex);
    ended = true;
    endedComplete = complete;
    changed.notify_all();
}

std::vector<std::uint8_t> PageStream::next()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !queued.empty() || ended; });
    // Bands queued before finish are still handed out first.
    if (queued.empty())
        return {};
    std::vector<std::uint8_t> band = std::move(queued.front());
    queued.pop_front();
    queuedBytes -= band.size();
    changed.notify_all();
    return band;
}

void PageStream::recycle(std::vector<std::uint8_t> band)
{
    if (band.capacity() == 0)
        return;
    std::scoped_lock lock(mutex);
    if (spares.size() < kSpares)
        spares.push_back(std::move(band));
}

void PageStream::abandon()
{
    std::scoped_lock lock(mutex);
    abandoned = true;
    queued.clear();
    // Reset with the queue, so a waiting push wakes to consistent state and returns false.
    queuedBytes = 0;
    changed.notify_all();
}

bool PageStream::complete() const
{
    std::scoped_lock lock(mutex);
    return ended && endedComplete;
}
