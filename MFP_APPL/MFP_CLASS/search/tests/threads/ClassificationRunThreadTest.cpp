// The classification run on its own thread, as the category view starts it:
// its classifier files through the shared index wrapper while another
// thread files scanned pages, the main thread answers every step and
// cancels some runs at a seeded step. Two runs started at once take turns
// through the run state. Meant for the ThreadSanitizer build too.

#include "CategoryClassificationRun.h"
#include "MFPIndexManager.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <random>
#include <thread>

namespace classifythreads {

class ClassificationRunThreads : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPIndexManager::setSharedForTest(std::make_unique<MFPIndexManager>());
    }
    void TearDown() override
    {
        MFPIndexManager::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    QStringList makeFiles(const QString& folderName, int count)
    {
        const QString folder = path(folderName);
        QDir().mkpath(folder);
        QStringList made;
        for (int i = 0; i < count; ++i) {
            const QString file = folder + QStringLiteral("/P%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            made.append(file);
        }
        return made;
    }
    // Answers the run's steps until its last one has run.
    static void pumpUntil(const std::atomic<bool>& done)
    {
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
};

TEST_F(ClassificationRunThreads, SeededRunsBesideScanFilingsFileForGoodAndEndCleanly)
{
    constexpr int kRuns = 20;
    constexpr int kPictures = 200;
    const QStringList pictures = makeFiles(QStringLiteral("pictures"), kPictures);
    const QStringList scans = makeFiles(QStringLiteral("scans"), 40);
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    MFPIndexManager& manager = MFPIndexManager::sharedMFPIndexManager();
    auto lock = std::make_shared<ClassificationRunLock>();
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };

    for (int seed = 1; seed <= kRuns; ++seed) {
        std::mt19937 random { std::uint32_t(seed) };
        // Every third run is cancelled at a seeded picture.
        const qint64 cancelAt = seed % 3 == 0 ? qint64(random() % kPictures) + 1 : -1;
        constexpr IndexCode kPresets[] = { 1010000, 1090000, 2010000, 2030000, 2040000 };
        const IndexCode code = kPresets[seed % 5];
        std::atomic<bool> done { false };
        qint64 steps = 0;
        qint64 finishedCount = -1;
        bool finishedComplete = false;
        ClassificationSteps runSteps;
        runSteps.isUsable = [](const QString&) { return true; };
        runSteps.pictureDone = [&](const QString&, bool, qint64) { return ++steps != cancelAt; };
        runSteps.finished = [&](bool complete, qint64 count, qint64) {
            finishedComplete = complete;
            finishedCount = count;
            done = true;
        };
        auto run = CategoryClassificationRun::create(lock, pictures,
            [&](const QString& picture) {
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                const std::int32_t result = index.easyChangeImage(picture, code);
                inside.fetch_sub(1);
                return result;
            },
            std::move(runSteps));
        // Scanned pages filed meanwhile from a thread of their own.
        std::thread scanner([&manager, &scans, seed] {
            for (int i = 0; i < scans.size(); i += 1 + seed % 3)
                manager.setRetouchedImagePathToShelfwright(scans[i], 2030000);
        });
        run->start();
        pumpUntil(done);
        scanner.join();
        // The worker sets the state back once its last step has run.
        lock->acquire();
        lock->set(ClassificationRunLock::kIdle);
        EXPECT_FALSE(run->isActive()) << "seed " << seed;
        EXPECT_EQ(finishedComplete, cancelAt < 0) << "seed " << seed;
        EXPECT_EQ(finishedCount, cancelAt < 0 ? kPictures : cancelAt) << "seed " << seed;
        EXPECT_EQ(steps, cancelAt < 0 ? kPictures : cancelAt) << "seed " << seed;
    }
    EXPECT_FALSE(overlapped);

    // The scan filings are temporary: clearing them leaves the classified pictures filed.
    const QSet<QString> temporary(manager.temporaryScanImages().cbegin(), manager.temporaryScanImages().cend());
    for (const QString& picture : pictures)
        EXPECT_FALSE(temporary.contains(picture));
    manager.removeAllScanImageforShelfwright();
    IndexCode filed = kUnclassifiedIndex;
    EXPECT_EQ(index.easySearchImage(pictures.front(), &filed), kIndexNoErr);
    EXPECT_NE(filed, kUnclassifiedIndex);
    filed = kUnclassifiedIndex;
    EXPECT_NE(index.easySearchImage(scans.front(), &filed), kIndexNoErr);
}

TEST_F(ClassificationRunThreads, ASecondRunWaitsForTheFirstToEnd)
{
    const QStringList pictures = makeFiles(QStringLiteral("pictures"), 30);
    auto lock = std::make_shared<ClassificationRunLock>();
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<int> finished { 0 };
    QStringList order;
    const auto makeRun = [&](const QString& name) {
        ClassificationSteps steps;
        steps.pictureDone = [&order, name](const QString&, bool, qint64) {
            order.append(name);
            return true;
        };
        steps.finished = [&finished](bool, qint64, qint64) { ++finished; };
        return CategoryClassificationRun::create(lock, pictures,
            [&](const QString&) {
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                inside.fetch_sub(1);
                return 0;
            },
            std::move(steps));
    };
    auto first = makeRun(QStringLiteral("first"));
    auto second = makeRun(QStringLiteral("second"));
    first->start();
    second->start();
    while (finished < 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    lock->acquire();
    lock->set(ClassificationRunLock::kIdle);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 60);
    // One run's pictures all come before the other's.
    EXPECT_EQ(order.mid(0, 30), QStringList(30, order.front()));
    EXPECT_EQ(order.mid(30), QStringList(30, order.back()));
    EXPECT_NE(order.front(), order.back());
}

// Quitting cancels a run and waits for the picture being filed, so that its
// filing is in the index written next; no later picture is started.
TEST_F(ClassificationRunThreads, QuitLetsThePictureBeingFiledFinishAndStartsNoOther)
{
    const QStringList pictures = makeFiles(QStringLiteral("pictures"), 5);
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    std::atomic<bool> entered { false };
    std::atomic<bool> done { false };
    std::atomic<int> classified { 0 };
    std::shared_ptr<CategoryClassificationRun> run;
    ClassificationSteps steps;
    steps.finished = [&](bool, qint64, qint64) { done = true; };
    run = CategoryClassificationRun::create(std::make_shared<ClassificationRunLock>(), pictures,
        [&](const QString& picture) {
            entered = true;
            // The filing is made only once quitting has begun.
            while (!run->isCancelled())
                std::this_thread::yield();
            const std::int32_t result = index.easyChangeImage(picture, 2030000);
            ++classified;
            return result;
        },
        std::move(steps));
    run->start();
    while (!entered)
        QCoreApplication::processEvents(QEventLoop::AllEvents);

    EXPECT_TRUE(CategoryClassificationRun::cancelAll(std::chrono::minutes(1)));
    EXPECT_EQ(classified, 1);
    IndexCode filed = kUnclassifiedIndex;
    EXPECT_EQ(index.easySearchImage(pictures.front(), &filed), kIndexNoErr);
    EXPECT_EQ(filed, 2030000);

    // The worker's remaining step ends it without another picture.
    pumpUntil(done);
    EXPECT_EQ(classified, 1);
}

// A picture that takes longer than quitting may wait is given up: the quit
// goes on and says so.
TEST_F(ClassificationRunThreads, QuitGivesUpOnAPictureAtItsBound)
{
    const QStringList pictures = makeFiles(QStringLiteral("pictures"), 3);
    std::atomic<bool> entered { false };
    std::atomic<bool> done { false };
    std::latch release { 1 };
    std::atomic<int> classified { 0 };
    ClassificationSteps steps;
    steps.finished = [&](bool, qint64, qint64) { done = true; };
    auto run = CategoryClassificationRun::create(std::make_shared<ClassificationRunLock>(), pictures,
        [&](const QString&) {
            entered = true;
            release.wait();
            ++classified;
            return 0;
        },
        std::move(steps));
    run->start();
    while (!entered)
        QCoreApplication::processEvents(QEventLoop::AllEvents);

    EXPECT_FALSE(CategoryClassificationRun::cancelAll(std::chrono::milliseconds(0)));
    EXPECT_EQ(classified, 0);
    release.count_down();
    pumpUntil(done);
    EXPECT_EQ(classified, 1);
    EXPECT_TRUE(run->isCancelled());
}

} // namespace classifythreads
