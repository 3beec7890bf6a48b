/*
 * Callers queue jobs under the mutex, and one worker thread takes them from the front and writes
 * them. The single condition variable serves the worker, remove() and waitForDone(), hence
 * notify_all throughout.
 */
#include "RowImageWriter.h"

#include "ImageFileWriter.h"
#include "MacTypes.h"

#include <QFile>

#include <algorithm>

RowImageWriter::RowImageWriter() : worker([this] { run(); }) { }

RowImageWriter::~RowImageWriter()
{
    {
        std::scoped_lock lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void RowImageWriter::write(const QString& path, const QImage& image)
{
    {
        std::scoped_lock lock(mutex);
        waiting.push_back({ path, image });
    }
    changed.notify_all();
}

void RowImageWriter::remove(const QString& path)
{
    {
        std::unique_lock lock(mutex);
        std::erase_if(waiting, [&path](const Job& job) { return job.path == path; });
        // Without this wait the running write could put the file back after its removal.
        changed.wait(lock, [this, &path] { return writing != path; });
    }
    QFile::remove(path);
}

void RowImageWriter::waitForDone()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return waiting.empty() && writing.isEmpty(); });
}

void RowImageWriter::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !waiting.empty(); });
        // Stopping alone does not end the loop; the queue is emptied first.
        if (waiting.empty())
            return;
        Job job = std::move(waiting.front());
        waiting.pop_front();
        writing = job.path;
        // Unlocked while writing, so write() can queue meanwhile.
        lock.unlock();
        if (ImageFileWriter::write(job.image, job.path, {}) != kNoErr)
            QFile::remove(job.path);
        job.image = QImage();
        lock.lock();
        writing.clear();
        changed.notify_all();
    }
}
