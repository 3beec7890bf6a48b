// Listing a folder of 10,000 JPEGs in the computer panel's chosen-folder
// view (tessaro-disk-list, offscreen) against `find <folder> -type f` over
// the same folder, each as a whole process started the same way. For ours it
// also prints, as the tool measures them, the time to the grid's first
// screen, to all pictures listed, and the longest main-thread stall. Runs
// alternate, five of each after one unmeasured run of each; medians and the
// ratio of the whole-process times are printed.
//
// The cold case runs the same rounds again with the folder's file contents
// dropped from the page cache before each of our runs (posix_fadvise on each
// file: only this folder's pages, no root needed, no other program's cache
// touched), as a folder opened for the first time since the computer started.
//
// The folder is generated into a temporary folder and removed afterwards.

#include "BenchProcess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPictures = 10000;
constexpr int kRuns = 5;

struct Run {
    double wallMs = 0;
    double firstMs = 0, allMs = 0, stallMs = 0;
    qint64 listed = 0;
};

Run runProgram(const QStringList& command, bool ours)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(command.first(), command.mid(1));
    process.waitForFinished(-1);
    Run run;
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    const QByteArray out = process.readAllStandardOutput();
    if (ours) {
        const QList<QByteArray> fields = out.trimmed().split(' ');
        if (fields.size() == 4) {
            run.listed = fields[0].toLongLong();
            run.firstMs = fields[1].toDouble();
            run.allMs = fields[2].toDouble();
            run.stallMs = fields[3].toDouble();
        }
    } else {
        run.listed = out.count('\n');
    }
    return run;
}

// Drops the folder's file contents from the page cache; false when a file
// could not be opened or its pages not dropped.
bool dropFromPageCache(const QString& folder)
{
    bool all = true;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            all = false;
            continue;
        }
        // Dirty pages are not dropped: written pictures are flushed first.
        all = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && all;
        ::close(fd);
    }
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/photos");
    QDir().mkpath(folder);
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    for (int i = 0; i < kPictures; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return 1;
    }
    const QStringList ours { siblingProgram(QStringLiteral("tessaro-disk-list")), folder };
    const QStringList peer { QStringLiteral("find"), folder, QStringLiteral("-type"), QStringLiteral("f") };
    runProgram(ours, true);
    runProgram(peer, false);
    std::vector<double> oursWall, peerWall, first, all, stall;
    qint64 oursListed = 0, peerListed = 0;
    for (int i = 0; i < kRuns; ++i) {
        const Run a = runProgram(ours, true);
        const Run b = runProgram(peer, false);
        oursWall.push_back(a.wallMs);
        first.push_back(a.firstMs);
        all.push_back(a.allMs);
        stall.push_back(a.stallMs);
        peerWall.push_back(b.wallMs);
        oursListed = a.listed;
        peerListed = b.listed;
    }
    std::printf("Listing a folder of %d JPEGs, medians of %d interleaved runs (ms)\n", kPictures, kRuns);
    std::printf("computer panel: %lld listed; first screen %.1f, all listed %.1f, longest main-thread stall %.1f\n",
        static_cast<long long>(oursListed), median(first), median(all), median(stall));
    std::printf("%-22s %14s %14s %8s\n", "", "tessaro-disk-list", "find -type f", "ratio");
    std::printf("%-22s %14.1f %14.1f %8.2f\n", "whole process", median(oursWall), median(peerWall),
        median(peerWall) > 0 ? median(oursWall) / median(peerWall) : 0.0);
    std::printf("find listed %lld files\n", static_cast<long long>(peerListed));

    std::vector<double> coldWall, coldFirst, coldAll, coldStall, coldPeer;
    qint64 coldListed = 0;
    for (int i = 0; i < kRuns; ++i) {
        if (!dropFromPageCache(folder)) {
            std::fprintf(stderr, "the folder's pages could not be dropped from the page cache\n");
            return 1;
        }
        const Run a = runProgram(ours, true);
        const Run b = runProgram(peer, false);
        coldWall.push_back(a.wallMs);
        coldFirst.push_back(a.firstMs);
        coldAll.push_back(a.allMs);
        coldStall.push_back(a.stallMs);
        coldPeer.push_back(b.wallMs);
        coldListed = a.listed;
    }
    std::printf("\nCold: the folder's contents dropped from the page cache before each of our runs\n");
    std::printf("computer panel: %lld listed; first screen %.1f, all listed %.1f, longest main-thread stall %.1f\n",
        static_cast<long long>(coldListed), median(coldFirst), median(coldAll), median(coldStall));
    std::printf("%-22s %14.1f %14.1f %8.2f\n", "whole process, cold", median(coldWall), median(coldPeer),
        median(coldPeer) > 0 ? median(coldWall) / median(coldPeer) : 0.0);
    return oursListed == kPictures && coldListed == kPictures ? 0 : 1;
}
