// Lists one folder in the computer panel's chosen-folder view, offscreen, and
// prints three times in milliseconds from the start of the listing: the
// grid's first screen painted (its first pictures), all pictures listed and
// painted, and the longest the event loop went without running meanwhile (a
// timer ticks every 5 ms).
//
//   tessaro-disk-list <folder>

#include "MFPGlobalRecord.h"
#include "SaveFolders.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // --report FILE: the measurements also go to FILE, for a caller that
    // drops standard output.
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--report") == 0)) {
        std::fprintf(stderr, "usage: tessaro-disk-list <folder> [--report FILE]\n");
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
    panel.mShowInit();
    panel.mExecute();
    // The first screen is the first time the grid holds pictures, painted:
    // a large folder shows its first batch while the rest is listed.
    mfpPicView* grid = panel.grid(1);
    double firstMs = -1;
    while (panel.listingBusy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (firstMs < 0 && grid->mGetNumOfItem() > 0) {
            grid->repaint();
            firstMs = double(clock.nsecsElapsed()) / 1e6;
        }
    }
    grid->repaint();
    const double allMs = double(clock.nsecsElapsed()) / 1e6;
    if (firstMs < 0)
        firstMs = allMs;
    QCoreApplication::processEvents();
    const qint64 now = clock.nsecsElapsed();
    stallMs = std::max(stallMs, double(now - lastTick) / 1e6);
    std::printf("%lld %.3f %.3f %.3f\n", static_cast<long long>(grid->mGetNumOfItem()), firstMs, allMs, stallMs);
    if (argc == 4) {
        std::FILE* report = std::fopen(argv[3], "w");
        if (!report)
            return 1;
        std::fprintf(report, "%lld %.3f %.3f %.3f\n", static_cast<long long>(grid->mGetNumOfItem()), firstMs, allMs,
            stallMs);
        if (std::fclose(report) != 0)
            return 1;
    }
    return 0;
}
