// Thumbnails of picture files from the command line, read the way the
// picture grid's reader reads them: the thumbnail bench's counterpart of
// vipsthumbnail, so the two are timed as whole processes doing one job.
// Each file gives <folder>/<base name>.jpg, fitting in a square of --size
// pixels (the grid's thumbnail size), written as JPEG.
//
//   tessaro-thumbnails --size 240 --quality 85 --threads N [--page] -o FOLDER FILE...
//
// --page: read each file the way the document scan panel reads an arrived
// page (a decode scaled straight to the thumbnail, never the Exif one).
//
// --threads N: N files are read at a time, each on one thread; with 1 the
// main thread does all the work.

#include "JpegCodec.h"
#include "NSImageImporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Job {
    int quality = 85;
    int threads = 1;
    bool page = false;
    QString folder;
    QStringList files;
    std::atomic<int> next {0};
    std::atomic<bool> failed {false};
};

bool thumbnail(const Job& job, const QString& file)
{
    QImage image;
    const QUrl url = QUrl::fromLocalFile(file);
    const StatusCode status = job.page
        ? NSImageImporter::getNSImageScaledFromURL(url, NSImageImporter::kThumbnailSize, &image)
        : NSImageImporter::getNSImageThumbnailFromURL(url, &image);
    if (status != kNoErr)
        return false;
    QByteArray jpeg;
    if (JpegCodec::encode(image, job.quality, QSizeF(), &jpeg) != kNoErr)
        return false;
    QFile out(job.folder + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".jpg"));
    return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size();
}

void work(Job& job)
{
    for (int i = job.next++; i < job.files.size(); i = job.next++) {
        if (!thumbnail(job, job.files[i])) {
            std::fprintf(stderr, "tessaro-thumbnails: %s: no thumbnail\n", qPrintable(job.files[i]));
            job.failed = true;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Job job;
    const QStringList words = app.arguments().mid(1);
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const bool hasValue = i + 1 < words.size();
        if (word == QLatin1String("--size") && hasValue) {
            // The grid's size is fixed; the option is there to say so.
            if (words[++i].toInt() != NSImageImporter::kThumbnailSize) {
                std::fprintf(stderr, "tessaro-thumbnails: only --size %d\n", NSImageImporter::kThumbnailSize);
                return 2;
            }
        } else if (word == QLatin1String("--quality") && hasValue) {
            job.quality = words[++i].toInt();
        } else if (word == QLatin1String("--threads") && hasValue) {
            job.threads = std::max(1, words[++i].toInt());
        } else if (word == QLatin1String("--page")) {
            job.page = true;
        } else if (word == QLatin1String("-o") && hasValue) {
            job.folder = words[++i];
        } else {
            job.files.append(word);
        }
    }
    if (job.folder.isEmpty() || job.files.isEmpty()) {
        std::fprintf(stderr, "usage: tessaro-thumbnails --size 240 [--quality Q] [--threads N] -o FOLDER FILE...\n");
        return 2;
    }
    if (job.threads == 1) {
        work(job);
    } else {
        std::vector<std::thread> workers;
        for (int i = 0; i < job.threads; ++i)
            workers.emplace_back([&job] { work(job); });
        for (std::thread& worker : workers)
            worker.join();
    }
    return job.failed ? 1 : 0;
}
