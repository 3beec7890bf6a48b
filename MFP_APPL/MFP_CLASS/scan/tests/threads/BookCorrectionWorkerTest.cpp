// The document scan panel's correction worker: one page at a time in
// arrival order, the state the main thread polls, results as queued calls,
// cancelled scans draining the queue, and quit.

#include "BookCorrectionWorker.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Lets the test hold the worker inside a page until it opens the gate.
class Gate {
public:
    // Counts itself before blocking, so awaitWaiter returns whichever thread gets here first. The
    // gate never closes again: after release, later pages pass straight through.
    void wait()
    {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void awaitWaiter()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return waiting > 0; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
};

class CorrectionWorker : public testing::Test {
protected:
    void SetUp() override { Clock::setCurrentForTest(&clock); }
    void TearDown() override
    {
        // The worker ends here because members are destroyed in reverse order: seenMutex and both
        // vectors, which its callbacks use, would otherwise go before it.
        worker.reset();
        Clock::setCurrentForTest(nullptr);
    }

    void make(std::function<void()> inPage = {})
    {
        worker = std::make_unique<BookCorrectionWorker>(
            [this, inPage](BookCorrectionWorker::Page& page) {
                if (inPage)
                    inPage();
                // Locked only after inPage returns, so a page held at a gate neither blocks
                // readers of corrected nor appears in it yet.
                std::lock_guard lock(seenMutex);
                corrected.push_back(page.imageID);
                return QImage(4, 4, QImage::Format_RGB32);
            },
            [this](const QImage& thumbnail, std::int32_t imageID, const QUrl&) {
                EXPECT_FALSE(thumbnail.isNull());
                delivered.push_back(imageID);
            });
    }

    void enqueue(std::int32_t id)
    {
        BookCorrectionWorker::Page page;
        page.url = QUrl::fromLocalFile(QStringLiteral("/pages/IMG_%1.jpg").arg(id));
        page.imageID = id;
        worker->enqueue(page);
    }

    // Main-thread turns: the 0.5 s polls on the manual clock, and the queued
    // calls of the worker, until `done` or a generous bound of real time.
    bool runUntil(const std::function<bool()>& done)
    {
        // Real time, because each turn jumps the manual clock by 500 ms: 40 turns would already
        // use up 20 s of it.
        QElapsedTimer bound;
        bound.start();
        while (!done()) {
            if (bound.elapsed() > 20'000)
                return false;
            clock.advance(500);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    ManualClock clock;
    std::unique_ptr<BookCorrectionWorker> worker;
    std::mutex seenMutex;
    std::vector<std::int32_t> corrected;
    // Needs no lock, unlike corrected: results arrive as queued calls on the main thread, which
    // also reads them.
    std::vector<std::int32_t> delivered;
};

TEST_F(CorrectionWorker, CorrectsOnePageAtATimeInArrivalOrder)
{
    std::atomic<int> inside {0};
    std::atomic<int> most {0};
    make([&] {
        const int now = ++inside;
        int seen = most.load();
        // Raises most to now unless it is already as high; a failed exchange reloads seen and
        // tries again. Two overlapping pages would give now = 2 and leave most at 2 for the check
        // below.
        while (now > seen && !most.compare_exchange_weak(seen, now)) { }
        --inside;
    });
    EXPECT_EQ(worker->state(), BookCorrectionWorker::kNeverRan);
    for (int id = 0; id < 6; ++id)
        enqueue(id);
    EXPECT_EQ(worker->count(), 6);
    EXPECT_TRUE(worker->busy());

    ASSERT_TRUE(runUntil([&] { return worker->count() == 0; }));
    EXPECT_EQ(delivered, (std::vector<std::int32_t> {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(most.load(), 1) << "never two pages at once";
    EXPECT_EQ(worker->state(), BookCorrectionWorker::kFinished);
    EXPECT_FALSE(worker->busy());
}

TEST_F(CorrectionWorker, TheMainThreadGoesOnWhileAPageIsInHand)
{
    Gate gate;
    make([&] { gate.wait(); });
    enqueue(0);
    enqueue(1);
    // The clock must be stepped before awaitWaiter, which blocks this thread, the only one that
    // advances it.
    clock.advance(0);
    gate.awaitWaiter();
    // The worker is held inside page 0: the main thread polls and is not held.
    for (int i = 0; i < 4; ++i) {
        clock.advance(500);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(worker->state(), BookCorrectionWorker::kRunning);
    // Page 0 is still at the gate, before its image is returned, so even four polls, 2 s of manual
    // time, can bring no result.
    EXPECT_TRUE(delivered.empty());
    gate.release();
    ASSERT_TRUE(runUntil([&] { return worker->count() == 0; }));
    EXPECT_EQ(delivered, (std::vector<std::int32_t> {0, 1}));
}

TEST_F(CorrectionWorker, CancelledScanDrainsTheQueueWithoutAddingPages)
{
    Gate gate;
    make([&] { gate.wait(); });
    enqueue(0);
    enqueue(1);
    enqueue(2);
    clock.advance(0);
    gate.awaitWaiter();
    // Cancelled while page 0 is still held, so pages 1 and 2 cannot have begun. Opening the gate
    // first would let page 1 slip through before the cancel.
    worker->setCancel(true);
    gate.release();

    ASSERT_TRUE(runUntil([&] { return worker->count() == 0 && !worker->busy(); }));
    EXPECT_EQ(delivered, (std::vector<std::int32_t> {0})) << "the page in hand is finished, the rest dropped";
    EXPECT_EQ(worker->state(), BookCorrectionWorker::kCancelled);

    enqueue(3);
    EXPECT_EQ(worker->count(), 0) << "a page after the cancel is not counted";
}

TEST_F(CorrectionWorker, QuitCancelsAndDropsWhatWaits)
{
    Gate gate;
    make([&] { gate.wait(); });
    for (int id = 0; id < 4; ++id)
        enqueue(id);
    clock.advance(0);
    gate.awaitWaiter();
    // Opened before cancelAndDrain, since this thread could not open the gate while inside that
    // call.
    gate.release();
    worker->cancelAndDrain();
    EXPECT_EQ(worker->count(), 0);
    // These turns give a late queued result its chance to arrive; without them delivered would be
    // empty whether or not the results were dropped.
    for (int i = 0; i < 3; ++i) {
        clock.advance(500);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(delivered.empty()) << "nothing reaches a panel that is quitting";
    // corrected is filled on the worker's thread, so it is read under the same mutex.
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(corrected, (std::vector<std::int32_t> {0}));
}

} // namespace
