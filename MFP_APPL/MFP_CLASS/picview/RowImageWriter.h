#pragma once

// Writes a grid's row image files on a worker thread, so the main thread
// that renders a thumbnail into its row never waits for the file. The grid
// keeps every row image in memory beside its file and reads the file only
// when the memory copy is gone, so a write may finish later. Writes run in
// the order asked; a write still waiting when its file is removed is not
// made at all, so a row that takes several thumbnails while the worker is
// busy is written once, with all of them.

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class RowImageWriter {
public:
    RowImageWriter();
    // Finishes the writes asked for before it goes.
    ~RowImageWriter();
    RowImageWriter(const RowImageWriter&) = delete;
    RowImageWriter& operator=(const RowImageWriter&) = delete;

    // Writes `image` to `path` (already created, empty) later; a failed
    // write removes the file.
    void write(const QString& path, const QImage& image);
    // Removes the file at `path` now, with a write of it that waits; a
    // write of it that runs is waited for first.
    void remove(const QString& path);
    // Returns once every write asked for so far is done.
    void waitForDone();

private:
    struct Job {
        QString path;
        QImage image;
    };
    void run();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> waiting;
    QString writing; // the path the worker writes now; empty when none
    bool stopping = false;
    std::thread worker;
};
