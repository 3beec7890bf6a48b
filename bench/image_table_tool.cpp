// The image table's work from the command line, for its benchmark: a grid
// table filled with the files, each file's data prepared by the file
// manager (on as many threads as the process has processors, at most four),
// then every thumbnail written as FOLDER/<base name>.jpg.
//
//   tessaro-image-table --quality 85 -o FOLDER FILE...

#include "JpegCodec.h"
#include "WDCFileManager.h"
#include "WDCImageFile.h"
#include "WDCImageTableView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tessaro-image-table --quality Q -o FOLDER FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList words = app.arguments().mid(1);
    int quality = 85;
    QString folder;
    QList<WDCImageTableView::ImageSource> files;
    for (int i = 0; i < words.size(); ++i) {
        const bool hasValue = i + 1 < words.size();
        if (words[i] == QLatin1String("--quality") && hasValue)
            quality = words[++i].toInt();
        else if (words[i] == QLatin1String("-o") && hasValue)
            folder = words[++i];
        else
            files.append({ words[i], QImage() });
    }
    if (folder.isEmpty() || files.isEmpty() || quality < 1 || quality > 100)
        return usage();

    WDCImageTableView table(false, true);
    if (!table.addImageFiles(files))
        return 1;
    while (!table.areAllImagesLoaded()) {
        WDCFileManager::defaultManager().waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    int written = 0;
    for (WDCImageFile* item : table.imageFiles()) {
        QByteArray jpeg;
        if (JpegCodec::encode(item->thumbnail(), quality, QSizeF(), &jpeg) != kNoErr)
            continue;
        QFile out(folder + QLatin1Char('/') + QFileInfo(item->path()).completeBaseName() + QStringLiteral(".jpg"));
        if (out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size())
            ++written;
    }
    return written == files.size() ? 0 : 1;
}
