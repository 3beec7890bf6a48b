#pragma once

// Starting work on a thread pool with a hand-over ThreadSanitizer can see.
// The system's Qt is not built with it, so the locks inside QThreadPool are
// invisible to it and every task would look like a race with the thread
// that made it. Here the tasks wait in a queue per pool, guarded by a
// standard mutex, and the pool runs a small runner that takes the oldest
// task of its pool: the order and the threads are QThreadPool's. Any thread.

#include <functional>

class QThreadPool;

namespace HandOver {

void start(QThreadPool& pool, std::function<void()> task);

} // namespace HandOver
