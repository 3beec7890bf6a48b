// Lists one folder in the computer panel's chosen-folder view, offscreen,
// with the program's 0.1 s idle tick driving thumbnail loading, and prints
// in milliseconds from the start of the listing: the grid's first pictures
// (waiting icons), the first screen full of thumbnails, then the number of
// cells on that screen, all pictures listed, the longest the event loop went
// without running (a timer ticks every 5 ms) and the longest wait between
// two thumbnails arriving on the first screen.
//
//   tessaro-disk-list <folder> [--listed] [--report FILE]
//
// --listed: the idle tick is not run, so no thumbnail is read, and the tool
// ends once every picture is listed and the grid painted, printing four
// numbers: the pictures, the first painted, all listed and painted, and the
// longest stall (the easy-search tool's report, for a comparison of the
// same work).

#include "Handle.h"
#include "MFPGlobalRecord.h"
#include "PicData.h"
#include "SaveFolders.h"
#include "Timer.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Screen {
    qint64 cells = 0;
    qint64 loaded = 0;
};

// The cells the grid shows now and how many of them hold their thumbnail.
Screen visibleCells(const mfpPicView& grid)
{
    Screen screen;
    const Handle<PicData>* block = grid.mGetPicDataH(nullptr);
    if (!block)
        return screen;
    const QRectF bounds = grid.mGetVisibleBounds();
    for (const PicData& record : block->values()) {
        if (!record.itemRect.intersects(bounds) || record.itemRect.width() <= 0)
            continue;
        ++screen.cells;
        screen.loaded += record.loadState == PicData::kLoaded ? 1 : 0;
    }
    return screen;
}

} // namespace

int main(int argc, char** argv)
{
    // --report FILE: the measurements also go to FILE, for a caller that
    // drops standard output.
    bool listedOnly = false;
    const char* reportPath = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--listed") == 0) {
            listedOnly = true;
        } else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            reportPath = argv[++i];
        } else {
            argc = 0;
            break;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessaro-disk-list <folder> [--listed] [--report FILE]\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!SaveFolders::resolveTessaroDir(false) || SaveFolders::setPicFolder(QString::fromLocal8Bit(argv[1])) != kNoErr)
        return 1;
    gMFPGlobal.diskSubView = 1;
    gMFPGlobal.mediaMode = MediaMode::Computer;

    QWidget window;
    window.resize(1024, 700);
    mfpPicViewControl_DISK panel(&window);
    panel.setSources({ [] { return 1; }, [](std::int64_t) { return QVariantList(); } });
    window.show();
    if (!panel.mModeStart())
        return 1;

    QElapsedTimer clock;
    double stallMs = 0;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stallMs = std::max(stallMs, double(now - lastTick) / 1e6);
        lastTick = now;
    });
    clock.start();
    ticker.start();
    // The program's idle tick, as its application delegate runs it; it reads
    // the thumbnails.
    TimerHandle idle;
    if (!listedOnly)
        idle = Timer::scheduled(TimerInterval::kIdleTick, true, &window, [&panel] { panel.mIdle(); });
    panel.mShowInit();
    panel.mExecute();
    mfpPicView* grid = panel.grid(1);
    double firstMs = -1, fullMs = -1, allMs = -1, lastArrivalMs = -1, gapMs = 0;
    qint64 cells = 0, loadedBefore = 0;
    const auto ms = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
    // Long enough for a cold folder on a slow disk; a run past it fails.
    constexpr double kGiveUpMs = 300000;
    while ((fullMs < 0 || allMs < 0) && !(listedOnly && allMs >= 0) && ms() < kGiveUpMs) {
        // Sleeps until an event (the 5 ms ticker at the latest): spinning
        // here took one of the two processors from the listing it measures.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (allMs < 0 && !panel.listingBusy()) {
            grid->repaint();
            allMs = ms();
        }
        if (grid->mGetNumOfItem() == 0)
            continue;
        if (firstMs < 0) {
            grid->repaint();
            firstMs = ms();
            lastArrivalMs = firstMs;
        }
        if (listedOnly || fullMs >= 0)
            continue;
        const Screen screen = visibleCells(*grid);
        if (screen.loaded > loadedBefore) {
            const double now = ms();
            gapMs = std::max(gapMs, now - lastArrivalMs);
            lastArrivalMs = now;
            loadedBefore = screen.loaded;
        }
        if (screen.cells > 0 && screen.loaded == screen.cells) {
            grid->repaint();
            fullMs = ms();
            cells = screen.cells;
        }
    }
    if ((fullMs < 0 && !listedOnly) || allMs < 0)
        return 1;
    QCoreApplication::processEvents();
    const qint64 now = clock.nsecsElapsed();
    stallMs = std::max(stallMs, double(now - lastTick) / 1e6);
    char line[200];
    if (listedOnly)
        std::snprintf(line, sizeof line, "%lld %.3f %.3f %.3f\n", static_cast<long long>(grid->mGetNumOfItem()),
            std::max(firstMs, 0.0), allMs, stallMs);
    else
        std::snprintf(line, sizeof line, "%lld %.3f %.3f %lld %.3f %.3f %.3f\n",
            static_cast<long long>(grid->mGetNumOfItem()), firstMs, fullMs, static_cast<long long>(cells), allMs,
            stallMs, gapMs);
    std::fputs(line, stdout);
    if (reportPath) {
        std::FILE* report = std::fopen(reportPath, "w");
        if (!report)
            return 1;
        std::fputs(line, report);
        if (std::fclose(report) != 0)
            return 1;
    }
    return 0;
}
