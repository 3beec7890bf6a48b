// tessaro-unclassified-walk: the category manager's walk for pictures the
// image index does not hold, as the search panel's unclassified category
// starts it (four folder levels), printing each path it lists. The index is
// the store under $XDG_CONFIG_HOME, loaded first as at launch; the walk's
// own milliseconds go to standard error (and to FILE).
//
//   tessaro-unclassified-walk ROOT [--report FILE]
//   tessaro-unclassified-walk --file LIST    files every path of LIST (one a
//                                            line) and writes the store

#include "MFPIndexManager.h"
#include "ShelfwrightWrapper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--file") == 0) {
        QFile list(QString::fromLocal8Bit(argv[2]));
        if (!list.open(QIODevice::ReadOnly))
            return 1;
        ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
        while (!list.atEnd()) {
            const QString path = QFile::decodeName(list.readLine().trimmed());
            if (!path.isEmpty() && index.easyChangeImage(path, 1010000) != kIndexNoErr)
                return 1;
        }
        const bool written = index.writeIDXFile() == kIndexNoErr;
        index.releaseShelfwright();
        return written ? 0 : 1;
    }
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--report") == 0)) {
        std::fprintf(stderr, "usage: tessaro-unclassified-walk ROOT [--report FILE] | --file LIST\n");
        return 2;
    }
    // Loaded before the walk, as the application loads it at launch.
    ShelfwrightWrapper::sharedShelfwrightWrapper();
    QElapsedTimer clock;
    clock.start();
    QStringList found;
    MFPIndexManager::getUnknownClassificationFileList(QFile::decodeName(argv[1]), 0, 4, &found);
    const double walkMs = double(clock.nsecsElapsed()) / 1e6;
    for (const QString& path : std::as_const(found))
        std::printf("%s\n", QFile::encodeName(path).constData());
    std::fprintf(stderr, "walk %.3f ms\n", walkMs);
    if (argc == 4) {
        std::FILE* report = std::fopen(argv[3], "w");
        if (!report || std::fprintf(report, "%.3f\n", walkMs) < 0 || std::fclose(report) != 0)
            return 1;
    }
    // The store written at the wrapper's release belongs to quitting, not
    // to the walk.
    std::fflush(stdout);
    std::_Exit(0);
}
