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
#include "NotificationCenter.h"
#include "SaveFolders.h"
#include "SearchEngine.h"
#include "SearchViewMgr.h"
#include "ViewModeModel.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    QApplication app(argc, argv);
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
    // Hits posted by the search; the grid takes them in batches.
    qint64 posted = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QLatin1String(kMFPFileSearchedNotification), nullptr,
        [&posted](const Notification&) { ++posted; });
    const auto finish = [&] {
        grid->repaint();
        const double allMs = double(clock.nsecsElapsed()) / 1e6;
        if (firstMs < 0)
            firstMs = allMs;
        const qint64 now = clock.nsecsElapsed();
        stallMs = std::max(stallMs, double(now - lastTick) / 1e6);
        const long long items = grid->mGetNumOfItem();
        std::printf("%lld %.3f %.3f %.3f\n", items, firstMs, allMs, stallMs);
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
    search.easySearchAction(QString::fromLocal8Bit(argv[2]));
    return app.exec();
}
