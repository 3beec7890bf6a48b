// Listing a folder of 10,000 JPEGs in the computer panel's chosen-folder
// view (tessaro-disk-list, offscreen) against `find <folder> -type f` over
// the same folder, each as a whole process started the same way. For ours it
// also prints, as the tool measures them, the time to the grid's first
// screen, to all pictures listed, and the longest main-thread stall. Runs
// alternate, five of each after one unmeasured run of each; medians and the
// ratio of the whole-process times are printed.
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
    return oursListed == kPictures ? 0 : 1;
}
