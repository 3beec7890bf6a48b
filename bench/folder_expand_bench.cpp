// Expanding a folder of 10,000 sub-folders in a tree view: the folder
// tree's model against QFileSystemModel (folders only, hidden ones left
// out) on the same folder, each in a QTreeView of the same size in one
// process, offscreen. Both read the folder on a thread of their own. For
// each side: the time from the expansion to the first rows in the model
// and painted, the time to all rows, and the longest the event loop went
// without running (a timer ticks every 5 ms meanwhile), which says whether
// the window stayed responsive. Our model also finds out, for each
// sub-folder, whether it has sub-folders of its own (the disclosure
// triangle); QFileSystemModel does not. Our first rows show before that
// look and their triangles follow: the time they arrive is printed for our
// side alone. QFileSystemModel starts its reading thread when it is made,
// ours when it is made too, both before the clock starts. Runs alternate,
// five of each after one unmeasured run of each; medians and ratios are
// printed.
//
// The folder is generated into a temporary folder and removed afterwards.

#include "FolderTreeModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kFolders = 10000;
constexpr int kRuns = 5;

struct Measure {
    double firstMs = 0;
    double allMs = 0;
    double stallMs = 0;
    double marksMs = 0;   // the first rows' disclosure triangles known (ours only)
};

// Runs the event loop until `done`, noting the first rows and the longest
// gap between timer ticks.
Measure expand(QTreeView& view, QAbstractItemModel& model, const QModelIndex& folder, std::function<bool()> done)
{
    Measure measure;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        measure.stallMs = std::max(measure.stallMs, (now - lastTick) / 1e6);
        lastTick = now;
    });
    bool first = false;
    QMetaObject::Connection inserted = QObject::connect(&model, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex& parent) {
            if (!first && parent == folder) {
                first = true;
                view.viewport()->repaint();
                measure.firstMs = clock.nsecsElapsed() / 1e6;
            }
        });
    // Our first rows come without their triangles; a change of the first row
    // after it was inserted brings them.
    QMetaObject::Connection changed = QObject::connect(&model, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& topLeft) {
            if (first && measure.marksMs == 0 && topLeft.parent() == folder && topLeft.row() == 0)
                measure.marksMs = clock.nsecsElapsed() / 1e6;
        });
    clock.start();
    ticker.start();
    view.expand(folder);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    measure.allMs = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    QObject::disconnect(inserted);
    QObject::disconnect(changed);
    return measure;
}

Measure runOurs(const QString& root)
{
    FolderTreeRules rules;
    rules.roots = {root};
    rules.systemRoot = QStringLiteral("/nonexistent");
    FolderTreeModel model(rules);
    model.initDataSource();
    QTreeView view;
    view.resize(300, 600);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.show();
    const QModelIndex folder = model.index(0, 0);
    return expand(view, model, folder, [&] { return model.rowCount(folder) == kFolders; });
}

Measure runPeer(const QString& root)
{
    QFileSystemModel model;
    model.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    model.setRootPath(QFileInfo(root).path());
    QTreeView view;
    view.resize(300, 600);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.setRootIndex(model.index(QFileInfo(root).path()));
    for (int column = 1; column < model.columnCount(); ++column)
        view.hideColumn(column);
    view.show();
    // The parent folder must be listed before the folder can be expanded.
    while (!model.index(root).isValid())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QModelIndex folder = model.index(root);
    return expand(view, model, folder, [&] { return model.rowCount(folder) == kFolders; });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/wide");
    for (int i = 0; i < kFolders; ++i)
        QDir().mkpath(root + QStringLiteral("/folder %1").arg(i, 5, 10, QLatin1Char('0')) + (i % 10 == 0 ? "/inner" : ""));
    runOurs(root);
    runPeer(root);
    std::vector<double> ours[3];
    std::vector<double> oursMarks;
    std::vector<double> peer[3];
    for (int run = 0; run < kRuns; ++run) {
        const Measure a = runOurs(root);
        const Measure b = runPeer(root);
        ours[0].push_back(a.firstMs);
        ours[1].push_back(a.allMs);
        ours[2].push_back(a.stallMs);
        oursMarks.push_back(a.marksMs);
        peer[0].push_back(b.firstMs);
        peer[1].push_back(b.allMs);
        peer[2].push_back(b.stallMs);
    }
    const char* names[] = {"first rows painted", "all rows", "longest event-loop stall"};
    std::printf("Expanding a folder of %d sub-folders, medians of %d interleaved runs (ms)\n", kFolders, kRuns);
    std::printf("%-26s %14s %18s %8s\n", "", "folder tree", "QFileSystemModel", "ratio");
    for (int i = 0; i < 3; ++i) {
        const double a = median(ours[i]);
        const double b = median(peer[i]);
        std::printf("%-26s %14.1f %18.1f %8.2f\n", names[i], a, b, b > 0 ? a / b : 0.0);
    }
    std::printf("%-26s %14.1f %18s\n", "first rows' triangles", median(oursMarks), "(makes none)");
    return 0;
}
