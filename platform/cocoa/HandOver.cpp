#include "HandOver.h"

#include <QThreadPool>

#include <deque>
#include <map>
#include <mutex>

namespace {

std::mutex queueMutex;
std::map<const QThreadPool*, std::deque<std::function<void()>>> waiting;

void runNext(const QThreadPool* pool)
{
    std::function<void()> task;
    {
        std::scoped_lock lock(queueMutex);
        const auto it = waiting.find(pool);
        if (it == waiting.end())
            return;
        task = std::move(it->second.front());
        it->second.pop_front();
        if (it->second.empty())
            waiting.erase(it);
    }
    task();
}

} // namespace

namespace HandOver {

void start(QThreadPool& pool, std::function<void()> task)
{
    {
        std::scoped_lock lock(queueMutex);
        waiting[&pool].push_back(std::move(task));
    }
    // One pointer: the runner is kept inside the std::function that Qt
    // moves, with nothing on the heap written by this thread.
    const QThreadPool* target = &pool;
    pool.start([target] { runNext(target); });
}

} // namespace HandOver
