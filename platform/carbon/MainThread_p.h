#pragma once

// The receiver of posted work on the main thread. Functions wait in a queue
// guarded by a standard mutex; each post sends one call of runNext() by name,
// so nothing of ours crosses threads inside Qt's event, and the hand-over is
// the mutex, which ThreadSanitizer sees (the system's Qt is not built with
// it, so the locks inside Qt's event queue are invisible to it).

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class MainThreadQueue : public QObject {
    Q_OBJECT

public:
    static MainThreadQueue& shared();

    void post(std::function<void()> fn);

public slots:
    // Runs the oldest waiting function.
    void runNext();
    void dropWaiting();

private:

    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    bool watchingApplication = false;
};
