// tessaro-unclassified-walk: the category manager's walk for pictures the
// image index does not hold, as the search panel's unclassified category
// starts it (four folder levels), printing each path it lists. The index is
// the store under $XDG_CONFIG_HOME, loaded as at launch.
//
//   tessaro-unclassified-walk ROOT
//   tessaro-unclassified-walk --file LIST    files every path of LIST (one a
//                                            line) and writes the store

#include "MFPIndexManager.h"
#include "ShelfwrightWrapper.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaro-unclassified-walk ROOT | --file LIST\n");
        return 2;
    }
    // Loaded before the walk, as the application loads it at launch.
    ShelfwrightWrapper::sharedShelfwrightWrapper();
    QStringList found;
    MFPIndexManager::getUnknownClassificationFileList(QFile::decodeName(argv[1]), 0, 4, &found);
    for (const QString& path : std::as_const(found))
        std::printf("%s\n", QFile::encodeName(path).constData());
    return 0;
}
