#pragma once

// The rows of one 8-bit page on their way from a scan's reading thread to
// its writing thread, in bands of whole rows, so that the page is encoded
// while it arrives and is never held whole. The reader waits once `limit`
// bytes are queued and not yet taken.
//
// Threads: one reading thread calls spareBand, push and finish; one writing
// thread calls next, recycle and abandon. Any other member from either.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class PageStream {
public:
    PageStream(int width, int channels, int announcedLines, std::size_t limit);

    int width() const { return columns; }
    int channels() const { return samplesPerPixel; }
    int rowBytes() const { return columns * samplesPerPixel; }
    // The line count the device gave before sending the page.
    int announcedLines() const { return announced; }

    // Reader: an empty band to fill, reusing one the writer is done with.
    std::vector<std::uint8_t> spareBand();
    // Reader: queues whole rows; false when the writer gave the page up.
    bool push(std::vector<std::uint8_t> band);
    // Reader: the page ended; `complete` when it can be written (the device
    // sent its end and at least one row), false after a failure or cancel.
    void finish(bool complete);

    // Writer: the next band, or an empty one once the page ended.
    std::vector<std::uint8_t> next();
    // Keeps a band for reuse; never throws.
    void recycle(std::vector<std::uint8_t> band);
    // Writer: the page will not be written; the reader stops at its next push.
    void abandon();
    // After next() gave the empty band: how the page ended.
    bool complete() const;

private:
    static constexpr std::size_t kSpares = 2;

    const int columns;
    const int samplesPerPixel;
    const int announced;
    const std::size_t limit;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> queued;
    std::size_t queuedBytes = 0;
    std::vector<std::vector<std::uint8_t>> spares;
    bool ended = false;
    bool endedComplete = false;
    bool abandoned = false;
};
