// The search panel's searches on the main thread, their workers walking the
// folders, while two other threads keep filing pictures in the image index
// that the category restriction reads: seeded runs start a search, then let
// it end, cancel it or restart it at a seeded hit. Each search must end,
// post no path twice, and a search that ends on its own must post exactly
// what the folder holds. Meant for the ThreadSanitizer build too.

#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "MFPProgressPanel.h"
#include "ScriptedAlerts.h"
#include "SearchViewMgr.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"
#include "ViewModeModel.h"
#include "mfpPicView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace searchthreads {

// Each search's start empties the list of what it posted.
struct StartMarks {
    int starts = 0;
    QStringList posted;
};

class SearchRestartThreads : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        ScriptedAlerts::install();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPIndexManager::setSharedForTest(std::make_unique<MFPIndexManager>());
        modes.setModes(-1, 5);
        mfpPicView::setViewModes(&modes);
        gMFPGlobal.autoSaveDir = DirInfo::forFolder(folderAt(QStringLiteral("mybox")));
        manager = std::make_unique<SearchViewMgr>();
        manager->buildPanel(&host);
        QObject::connect(manager.get(), &SearchViewMgr::searchStarted, &observer, [this] {
            ++marks.starts;
            marks.posted.clear();
        });
        QObject::connect(manager.get(), &SearchViewMgr::fileSearched, &observer,
            [this](const QString& path) { marks.posted << path; });
    }
    void TearDown() override
    {
        settleUntil([this] { return !manager->isSearching(); });
        manager.reset();
        MFPProgressPanel::releaseProgressPanel();
        mfpPicView::setViewModes(nullptr);
        MFPIndexManager::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        gMFPGlobal.autoSaveDir = DirInfo {};
        AlertService::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }
    QString folderAt(const QString& name)
    {
        QDir().mkpath(path(name));
        return QFileInfo(path(name)).canonicalFilePath();
    }
    QString fileAt(const QString& name)
    {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.close();
        return QFileInfo(path(name)).canonicalFilePath();
    }
    // Runs events and moves the clock on until `done`; false when it never was.
    // Bounded by real time, not by turns: on a loaded machine, or under the
    // sanitizer, the walk's workers can outlast any count of quick turns.
    bool settleUntil(const std::function<bool()>& done)
    {
        for (QDeadlineTimer guard(std::chrono::seconds(120)); !guard.hasExpired();) {
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (done())
                return true;
            clock.advance(10);
        }
        return done();
    }
    template <typename T> T* control(const char* name) { return manager->panel()->findChild<T*>(QLatin1String(name)); }

    ManualClock clock;
    StartMarks marks;
    ViewModeModel modes;
    QWidget host;
    QObject observer;
    std::unique_ptr<SearchViewMgr> manager;
};

TEST_F(SearchRestartThreads, SeededStartsCancelsAndRestartsWhileTheIndexIsWritten)
{
    constexpr int kRuns = 24;
    // 12 folders of 20 pictures: half named for the search, a third filed in
    // the chosen category.
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    QSet<QString> named, filed;
    for (int f = 0; f < 12; ++f) {
        folderAt(QStringLiteral("mybox/f%1").arg(f));
        for (int i = 0; i < 20; ++i) {
            const bool isNamed = i % 2 == 0;
            const QString file = fileAt(QStringLiteral("mybox/f%1/%2%3.jpg").arg(f).arg(isNamed ? "kestrel" : "other").arg(i));
            if (isNamed)
                named.insert(file);
            if (i % 3 == 0) {
                ASSERT_EQ(index.easyChangeImage(file, 1090000), kIndexNoErr);
                filed.insert(file);
            }
        }
    }
    // The writers file pictures outside the searched folder: scan pages
    // temporarily, others for good, round and round until the runs end.
    folderAt(QStringLiteral("scans"));
    QStringList scans;
    for (int i = 0; i < 40; ++i)
        scans << fileAt(QStringLiteral("scans/page%1.jpg").arg(i));
    std::atomic<bool> stop { false };
    MFPIndexManager& indexManager = MFPIndexManager::sharedMFPIndexManager();
    std::thread scanner([&] {
        for (int i = 0; !stop; i = (i + 1) % scans.size())
            indexManager.setRetouchedImagePathToShelfwright(scans[i], 2030000);
    });
    std::thread filer([&] {
        for (int i = 0; !stop; i = (i + 7) % scans.size())
            index.easyChangeImage(scans[i], i % 2 ? 1010000 : kUnclassifiedIndex);
    });
    const auto joinWriters = qScopeGuard([&] {
        stop = true;
        scanner.join();
        filer.join();
    });

    control<QCheckBox>("IndexTitle")->setChecked(true);
    manager->selectedMenuItem(1090000, QStringLiteral("Other Photos"));
    for (int seed = 1; seed <= kRuns; ++seed) {
        std::mt19937 random { std::uint32_t(seed) };
        const bool all = seed % 2 == 0;
        // 0: ends on its own, 1: cancelled, 2: restarted.
        const int ending = (seed / 2) % 3;
        const QSet<QString> expected = all ? (named & filed) : (named | filed);
        control<MFPSearchTextField>("FileNameKeyField")->setText(QStringLiteral("kestrel"));
        control<QRadioButton>(all ? "AndSearchChk" : "OrSearchChk")->setChecked(true);
        const int startsBefore = marks.starts;
        manager->searchStartButton();
        ASSERT_TRUE(manager->isSearching()) << "seed " << seed;
        if (ending != 0) {
            const qsizetype at = qsizetype(random() % (expected.size() / 2));
            settleUntil([&] { return marks.posted.size() >= at || !manager->isSearching(); });
            if (ending == 1)
                manager->cancelSearch();
            else
                manager->searchStartButton();
        }
        ASSERT_TRUE(settleUntil([&] { return !manager->isSearching() && marks.starts == startsBefore + (ending == 2 ? 2 : 1); }))
            << "seed " << seed << " never ended";
        // A pending cancel is let go at the next look, a tenth of a second on.
        const qint64 until = clock.now().toMSecsSinceEpoch() + 200;
        settleUntil([&] { return clock.now().toMSecsSinceEpoch() >= until; });
        const QSet<QString> hits(marks.posted.cbegin(), marks.posted.cend());
        EXPECT_EQ(hits.size(), marks.posted.size()) << "a path posted twice, seed " << seed;
        if (ending == 1)
            EXPECT_TRUE(expected.contains(hits)) << "seed " << seed;
        else
            EXPECT_EQ(hits, expected) << "seed " << seed;
    }
}

} // namespace searchthreads
