// The image-fix window's worker: while a preview is being made, newer
// requests replace each other and only the newest runs next; a save goes
// before a waiting preview; results come back on the window's thread.

#include "MendpixRenderer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// An engine whose previews wait until the test lets them go, recording the
// recipes it was given, by their brightness.
class HeldEngine final : public MendpixCorrections {
public:
    std::unique_ptr<MendpixCorrectionSession> open(const MendpixPixels&, std::int32_t, std::int32_t* result) override
    {
        *result = kMendpixDone;
        return std::make_unique<Session>(*this);
    }

    // Lets the blocked call go and leaves the engine open: held is never set again, so later calls
    // run straight through.
    void release()
    {
        std::scoped_lock lock(mutex);
        held = false;
        wake.notify_all();
    }
    // Waits until `count` calls have started.
    bool started(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // Gives up after two minutes and answers false, so a worker that never starts fails the
        // test instead of hanging it.
        return wake.wait_for(lock, std::chrono::minutes(2), [&] { return calls.size() >= count; });
    }
    std::vector<int> seen()
    {
        std::scoped_lock lock(mutex);
        return calls;
    }

private:
    struct Session final : MendpixCorrectionSession {
        explicit Session(HeldEngine& engine) : engine(engine) { }
        std::int32_t previewWidth() const override { return 4; }
        std::int32_t previewHeight() const override { return 4; }
        std::int32_t preview(const MendpixRecipe& recipe, const MendpixPixels&) override
        {
            return engine.run(recipe.brightness);
        }
        std::int32_t correct(const MendpixRecipe& recipe, const MendpixPixels&, const MendpixPixels&) override
        {
            // Saves are recorded with the sign turned, which tells them from previews in one list:
            // brightness 9 is logged as -9.
            return engine.run(-recipe.brightness);
        }
        std::int32_t faceCount() override { return 0; }
        HeldEngine& engine;
    };

    // Logs the call before it blocks, so started() can see a call that is still being held. The
    // one condition variable has two kinds of waiter, the test in started() and the worker here,
    // hence notify_all and a predicate on each wait.
    std::int32_t run(int mark)
    {
        std::unique_lock lock(mutex);
        calls.push_back(mark);
        wake.notify_all();
        wake.wait(lock, [this] { return !held; });
        return kMendpixDone;
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool held = true;
    std::vector<int> calls;
};

MendpixRecipe brightness(int value)
{
    MendpixRecipe recipe;
    recipe.brightness = value;
    return recipe;
}

// Unlike the helper of the same name for whole windows, this one does not fail the test itself; it
// checks the condition once more after the deadline and leaves the verdict to the caller.
bool serveUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(120'000);
    QTimer tick;
    tick.start(100);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

TEST(MendpixRenderer, ANewerChangeReplacesTheWaitingOnesAndResultsComeToTheWindowsThread)
{
    // Declared before the renderer, as are the window and the vectors, so they are destroyed after
    // it and its worker and callbacks never outlive what they use.
    HeldEngine engine;
    QObject window;
    std::vector<std::uint64_t> previews, wholes;
    bool onWindowThread = true;
    const auto record = [&](std::vector<std::uint64_t>& into) {
        // Captures the vector's address, because record's own parameter is gone by the time a
        // result arrives.
        return [&, into = &into](const MendpixRenderer::Result& result) {
            onWindowThread = onWindowThread && QThread::currentThread() == window.thread();
            into->push_back(result.serial);
        };
    };
    MendpixRenderer renderer(&engine, &window, record(previews), record(wholes));
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    renderer.setPicture(picture);

    const std::uint64_t first = renderer.requestPreview(brightness(1));
    // The first preview must already be inside the engine; otherwise the next request could
    // replace it while it waits, and 1 would never be logged.
    ASSERT_TRUE(engine.started(1));
    renderer.requestPreview(brightness(2));
    const std::uint64_t save = renderer.requestWhole(brightness(9));
    // With preview 1 held, 2 waits, the save of 9 joins it, 3 takes the place of 2, and 4 then
    // takes the place of 3. On release the engine runs the save and then 4.
    renderer.requestPreview(brightness(3));
    const std::uint64_t newest = renderer.requestPreview(brightness(4));
    engine.release();

    ASSERT_TRUE(serveUntil([&] { return previews.size() == 2 && wholes.size() == 1; }));
    EXPECT_EQ(engine.seen(), (std::vector<int> { 1, -9, 4 })) << "the save, then only the newest preview";
    EXPECT_EQ(previews, (std::vector<std::uint64_t> { first, newest }));
    EXPECT_EQ(wholes, (std::vector<std::uint64_t> { save }));
    EXPECT_TRUE(onWindowThread);
}

// An engine that fills each result with the recipe's brightness.
class FillingEngine final : public MendpixCorrections {
public:
    std::unique_ptr<MendpixCorrectionSession> open(const MendpixPixels&, std::int32_t, std::int32_t* result) override
    {
        *result = kMendpixDone;
        return std::make_unique<Session>();
    }

private:
    struct Session final : MendpixCorrectionSession {
        std::int32_t previewWidth() const override { return 6; }
        std::int32_t previewHeight() const override { return 5; }
        std::int32_t preview(const MendpixRecipe& recipe, const MendpixPixels& out) override
        {
            fill(out, recipe.brightness);
            return kMendpixDone;
        }
        std::int32_t correct(const MendpixRecipe& recipe, const MendpixPixels&, const MendpixPixels& out) override
        {
            fill(out, recipe.brightness);
            return kMendpixDone;
        }
        std::int32_t faceCount() override { return 0; }
        static void fill(const MendpixPixels& out, int value)
        {
            // Goes row by row because rowBytes may be larger than the pixels: a width of 6 fills
            // 18 bytes and leaves any padding alone.
            for (int y = 0; y < out.height; ++y)
                std::memset(out.bytes + std::ptrdiff_t(y) * out.rowBytes, value, std::size_t(out.width) * 3);
        }
    };
};

// Compares three bytes a pixel, so the image must be RGB888, and skips row padding. A null image
// has no rows to fail on, so the last line turns it into false.
bool filledWith(const QImage& image, int value)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() * 3; ++x)
            if (image.constScanLine(y)[x] != value)
                return false;
    return !image.isNull();
}

// The worker writes its results into buffers it keeps; one the window still
// holds (shown, or kept by whoever asked for it) must never be written again.
TEST(MendpixRenderer, AResultStillHeldKeepsItsPixelsWhileNewerOnesAreMade)
{
    FillingEngine engine;
    QObject window;
    std::vector<QImage> previews, wholes;
    const auto keep = [](std::vector<QImage>& into) {
        return [into = &into](const MendpixRenderer::Result& result) { into->push_back(result.image); };
    };
    MendpixRenderer renderer(&engine, &window, keep(previews), keep(wholes));
    QImage picture(12, 10, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    renderer.setPicture(picture);

    // More previews held at once than the worker keeps buffers for, then
    // all but the newest dropped, so later ones may go into freed buffers.
    std::vector<int> values;
    // Results 1 to 6 are held together, then 1 to 5 are dropped, and 7, 8 and 9 are made while 6
    // is still held. The final check therefore covers 6, 7, 8 and 9.
    for (int value = 1; value <= 9; ++value) {
        renderer.requestPreview(brightness(value));
        // Each result is awaited before the next request, since a waiting preview would be
        // replaced and its value would never arrive.
        ASSERT_TRUE(serveUntil([&] { return previews.size() == values.size() + 1; })) << value;
        values.push_back(value);
        // Both vectors are cut alike, so previews[i] still belongs to values[i] and the size test
        // above keeps working.
        if (value == 6)
            previews.erase(previews.begin(), previews.end() - 1), values.erase(values.begin(), values.end() - 1);
    }
    ASSERT_EQ(previews.size(), values.size());
    for (std::size_t i = 0; i < previews.size(); ++i) {
        // The preview size is the one the session states, not the 12 by 10 of the picture.
        EXPECT_EQ(previews[i].size(), QSize(6, 5));
        EXPECT_TRUE(filledWith(previews[i], values[i])) << "preview " << values[i];
    }

    for (int value : { 20, 30, 40 }) {
        // Taken afresh each round, because the round for 30 removes a result. 20 and 30 are held
        // together, 20 is dropped, and 40 is made while 30 is still held.
        const std::size_t before = wholes.size();
        renderer.requestWhole(brightness(value));
        ASSERT_TRUE(serveUntil([&] { return wholes.size() == before + 1; }));
        if (value == 30)
            wholes.erase(wholes.begin());
    }
    ASSERT_EQ(wholes.size(), 2u);
    EXPECT_EQ(wholes[0].size(), QSize(12, 10));
    EXPECT_TRUE(filledWith(wholes[0], 30)) << "a held save is not written by the next one";
    EXPECT_TRUE(filledWith(wholes[1], 40));
}

} // namespace
