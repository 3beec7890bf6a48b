// An easy search over a folder of 10,000 JPEGs whose names all hold the word,
// as the disk panel's field starts it (tessaro-easy-search, offscreen: the
// hits fill the search-results grid), against listing the same folder in the
// computer panel (tessaro-disk-list --listed; target: at most 1.5x), with
// `find <folder> -type f` printed beside. Both tools do the same work: every
// picture into a grid and the grid painted, no thumbnail read (the listing
// tool's default run goes on to read the first screen of thumbnails at the
// idle tick's pace, seconds of work the search tool does not do). Whole
// processes on the same two processors (one when the run may use only
// one); one unmeasured run of each, then five rounds in which each runs once
// in turn. Besides wall and CPU time and peak memory it prints, as the tools
// measure them, the time to the grid's pictures painted and the longest
// main-thread stall (target: under 100 ms).

#include "BenchRounds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 10000;
constexpr int kRounds = 5;
constexpr int kCpus = 2;

// Two processors, or one for a run allowed only one: the measuring step
// refuses more processors than it may use, which read as a side failing.
int cpusUsed()
{
    return std::min(kCpus, usableProcessors());
}

struct Measured {
    qint64 items = 0;
    double firstMs = 0, allMs = 0, stallMs = 0;
};

// A tool that writes "items first all stall" to its report file.
BenchSide reportingSide(const char* name, QStringList command, const QString& report, std::vector<Measured>* measured)
{
    command << QStringLiteral("--report") << report;
    BenchSide side;
    side.name = name;
    side.run = [=](ProcessRun* run) {
        QFile::remove(report);
        *run = runProcess(command, cpusUsed());
        QFile file(report);
        if (!run->ok || !file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        if (fields.size() != 4) {
            std::fprintf(stderr, "%s: its report is not \"items first all stall\"\n", name);
            return false;
        }
        measured->push_back({fields[0].toLongLong(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble()});
        return measured->back().items == kPictures;
    };
    side.counters = [measured](benchmark::State& state) {
        state.counters["painted_ms"] = measured->back().allMs;
        state.counters["stall_ms"] = measured->back().stallMs;
    };
    return side;
}

void printMeasured(const char* label, std::vector<Measured> measured)
{
    // The first is the unmeasured run's.
    if (!measured.empty())
        measured.erase(measured.begin());
    std::vector<double> first, all, stall;
    for (const Measured& m : measured) {
        first.push_back(m.firstMs);
        all.push_back(m.allMs);
        stall.push_back(m.stallMs);
    }
    std::printf("  %s, as the tool measures it: first picture painted %.1f ms, all %d painted %.1f ms, longest "
                "main-thread stall %.1f ms\n", label, median(first), kPictures, median(all), median(stall));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath() + QStringLiteral("/photos");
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

    std::vector<Measured> searched, listed;
    std::vector<BenchSide> sides {
        reportingSide("tessaro-easy-search", {siblingProgram(QStringLiteral("tessaro-easy-search")), folder, QStringLiteral("img")},
            dir.path() + QStringLiteral("/search.txt"), &searched),
        reportingSide("tessaro-disk-list", {siblingProgram(QStringLiteral("tessaro-disk-list")), folder, QStringLiteral("--listed")},
            dir.path() + QStringLiteral("/listing.txt"), &listed),
    };
    const QStringList find {QStringLiteral("find"), folder, QStringLiteral("-type"), QStringLiteral("f")};
    sides.push_back({"find -type f", [find](ProcessRun* run) {
                         *run = runProcess(find, cpusUsed());
                         return run->ok;
                     },
        {}, {}});
    if (!runRounds(sides, kRounds, "find: Debian package findutils"))
        return 1;

    std::printf("\nAn easy search filling the results grid with %d JPEGs, whole processes on %d processor%s, medians "
                "of %d interleaved rounds (target: at most 1.5x the listing, stalls under 100 ms):\n", kPictures,
        cpusUsed(), cpusUsed() == 1 ? "" : "s", kRounds);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio("easy search", sides[0].summary, "disk listing", sides[1].summary);
    printRatio("easy search", sides[0].summary, "find", sides[2].summary);
    printMeasured("easy search", searched);
    printMeasured("disk listing", listed);
    if (!searched.empty() && !listed.empty()) {
        // Every picture in the grid and painted, on both sides.
        std::vector<double> ours, theirs;
        for (std::size_t i = 1; i < searched.size(); ++i)
            ours.push_back(searched[i].allMs);
        for (std::size_t i = 1; i < listed.size(); ++i)
            theirs.push_back(listed[i].allMs);
        std::printf("  grid painted, in-process: easy search / listing = %.2fx\n", median(ours) / median(theirs));
    }
    return 0;
}
