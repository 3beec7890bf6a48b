// tessaro-easy-search: an easy search of one folder as the disk panel's field
// starts it, offscreen, its hits filling the search-results grid. Prints four
// numbers: the pictures in the grid, then milliseconds from the search's
// start to the first hit painted, to every hit in the grid and painted (the
// last worker ended and the grid's last batch of hits taken), and the longest the event loop went without running
// meanwhile (a timer ticks every 5 ms). It exits then: the library's end
// follows 1.5 s later by its own rule and is not waited for.
//
//   tessaro-easy-search <folder> <word> [--report FILE]

#include "MFPGlobalRecord.h"
#include "SaveFolders.h"
#include "SearchEngine.h"
#include "SearchViewMgr.h"
#include "ViewModeModel.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double monotonicMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times each event the loop hands out, to name the longest turn on standard
// error: its event type and receiver, and its start and end on the
// monotonic clock (the clock a profile can be cut by).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!mWatching)
            return QApplication::notify(receiver, event);
        if (mDepth > 0) {
            ++mDepth;
            const bool done = QApplication::notify(receiver, event);
            --mDepth;
            return done;
        }
        const double start = monotonicMs();
        const int type = int(event->type());
        const char* kind = receiver ? receiver->metaObject()->className() : "";
        ++mDepth;
        const bool done = QApplication::notify(receiver, event);
        --mDepth;
        const double end = monotonicMs();
        if (end - start > mLongest.end - mLongest.start)
            mLongest = { start, end, type, kind };
        return done;
    }
    // From the search's start on.
    void watch() { mWatching = true; }
    void printLongest() const
    {
        std::fprintf(stderr, "longest turn %.1f ms: event %d to %s, monotonic %.3f..%.3f s\n", mLongest.end - mLongest.start,
            mLongest.type, mLongest.receiver, mLongest.start / 1e3, mLongest.end / 1e3);
    }

private:
    struct Turn {
        double start = 0, end = 0;
        int type = 0;
        const char* receiver = "";
    };
    bool mWatching = false;
    int mDepth = 0;
    Turn mLongest;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--report") == 0)) {
        std::fprintf(stderr, "usage: tessaro-easy-search <folder> <word> [--report FILE]\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    useSpotlight(0);
    if (!SaveFolders::resolveTessaroDir(false) || SaveFolders::setPicFolder(QString::fromLocal8Bit(argv[1])) != kNoErr)
        return 1;
    // The browser shows the chosen folder, so the easy search walks it; the
    // panel shows the search results.
    ViewModeModel modes;
    modes.setModes(-1, SearchViewMgr::kViewFolder);
    mfpPicView::setViewModes(&modes);
    gMFPGlobal.diskSubView = 3;

    QWidget window;
    window.resize(1024, 700);
    mfpPicViewControl_DISK panel(&window);
    panel.setSources({ [] { return 3; }, [](std::int64_t) { return QVariantList(); } });
    window.show();
    if (!panel.mModeStart())
        return 1;
    panel.mShowInit();
    panel.mExecute();
    QCoreApplication::processEvents();
    mfpPicView* grid = panel.grid(3);
    SearchViewMgr search;

    QElapsedTimer clock;
    double stallMs = 0, firstMs = -1;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stallMs = std::max(stallMs, double(now - lastTick) / 1e6);
        lastTick = now;
        if (firstMs < 0 && grid->mGetNumOfItem() > 0) {
            grid->repaint();
            firstMs = double(clock.nsecsElapsed()) / 1e6;
        }
    });
    const QString report = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();
    // Hits the search signals, handed to the panel as the application wires
    // them; the grid takes them in batches.
    qint64 posted = 0;
    QObject observer;
    QObject::connect(&search, &SearchViewMgr::fileSearched, &observer, [&posted, &panel](const QString& path) {
        ++posted;
        panel.addFileToSearchedView(path);
    });
    const auto finish = [&] {
        grid->repaint();
        const double allMs = double(clock.nsecsElapsed()) / 1e6;
        if (firstMs < 0)
            firstMs = allMs;
        const qint64 now = clock.nsecsElapsed();
        stallMs = std::max(stallMs, double(now - lastTick) / 1e6);
        const long long items = grid->mGetNumOfItem();
        std::printf("%lld %.3f %.3f %.3f\n", items, firstMs, allMs, stallMs);
        app.printLongest();
        std::fflush(stdout);
        if (!report.isEmpty()) {
            std::FILE* out = std::fopen(QFile::encodeName(report).constData(), "w");
            if (!out)
                std::_Exit(1);
            std::fprintf(out, "%lld %.3f %.3f %.3f\n", items, firstMs, allMs, stallMs);
            if (std::fclose(out) != 0)
                std::_Exit(1);
        }
        std::_Exit(0);
    };
    QTimer waitForGrid;
    waitForGrid.setInterval(1);
    QObject::connect(&waitForGrid, &QTimer::timeout, [&] {
        if (grid->mGetNumOfItem() >= posted)
            finish();
    });
    // Every hit has arrived; the grid's last batch may still be waiting.
    SearchEngine::setWalkEndedHookForTest([&] { waitForGrid.start(); });
    clock.start();
    ticker.start();
    app.watch();
    search.easySearchAction(QString::fromLocal8Bit(argv[2]));
    return app.exec();
}
