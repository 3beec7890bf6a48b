// What a feeder scan job costs per page beyond the scanner itself: a duplex
// stack of 50 A4 sheets scanned in colour at 300 dpi on the virtual scanner
// by three whole processes:
//   tessaro-scan-job: the scanner object's page path that the engine's
//     one-click job and the document scan panel share, ending in one
//     multi-page PDF, as the engine's job does;
//   tessaro-scan-job --thumbnails: the same with the panel's 240-point
//     thumbnail of each page on the main thread, as the panel does;
//   `scanimage --batch --format=jpeg` (Debian package sane-utils), which
//     writes each page as a JPEG file.
// All run on the same two processors and load the same backend from the
// same SANE folder. Runs alternate, five of each (--runs=N) after one
// unmeasured run of each; the medians, the time per page and the ratios are
// printed at the end.
//
// Our side turns every back side by half a turn, as a job with automatic
// duplex and long-edge binding does; --back-turns=N sets the quarter turns
// (0: none).
//
// Memory: after the rounds each side scans a stack of 200 sheets (400 pages)
// once, and its peak memory is printed beside that of the 100-page runs.

#include "BenchRounds.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr int kSheets = 50;
constexpr int kLongSheets = 200;
constexpr int kDpi = 300;
constexpr int kCpus = 2;

enum class Side { Engine, Panel, Scanimage };

int backTurns = 2;
int runs = 5;

QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/scan-job-bench-XXXXXX"));
    return dir;
}

QString deviceName(int sheets)
{
    return QStringLiteral("tessaro:bench-%1").arg(sheets);
}

// The backend alone in a SANE folder of our own: two feeders of generated
// A4 sheets, one for the timed runs and one for the memory run.
void writeSaneFolder()
{
    const QString sane = folder().filePath(QStringLiteral("sane"));
    QDir().mkpath(sane);
    QFile dll(sane + QStringLiteral("/dll.conf"));
    QFile conf(sane + QStringLiteral("/tessaro.conf"));
    if (!dll.open(QIODevice::WriteOnly) || dll.write("tessaro\n") < 0 || !conf.open(QIODevice::WriteOnly))
        std::abort();
    for (const int sheets : {kSheets, kLongSheets}) {
        const QByteArray device = QStringLiteral("device bench-%1\n"
                                                 "  model \"Bench feeder\"\n"
                                                 "  platen A4\n"
                                                 "  feeder duplex\n"
                                                 "  film no\n"
                                                 "  resolutions 75 150 300\n"
                                                 "  feeder-sheets %1\n")
                                      .arg(sheets)
                                      .toUtf8();
        if (conf.write(device) != device.size())
            std::abort();
    }
    ::setenv("SANE_CONFIG_DIR", QFile::encodeName(sane).constData(), 1);
    const QByteArray libraries = QByteArray(TESSARO_BUNDLE_DIR "/lib/sane:") + qgetenv("LD_LIBRARY_PATH");
    ::setenv("LD_LIBRARY_PATH", libraries.constData(), 1);
    const QString runtime = folder().filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
}

const char* sideName(Side side)
{
    switch (side) {
    case Side::Engine:
        return "tessaro-scan-job";
    case Side::Panel:
        return "tessaro-scan-job-thumbnails";
    case Side::Scanimage:
        break;
    }
    return "scanimage-batch";
}

QStringList command(Side side, int sheets, const QString& out)
{
    const QString dpi = QString::number(kDpi);
    if (side != Side::Scanimage) {
        QStringList words {siblingProgram(QStringLiteral("tessaro-scan-job")), QStringLiteral("-d"), deviceName(sheets),
                           QStringLiteral("-r"), dpi, QStringLiteral("--duplex"), QStringLiteral("--rotate-rear"),
                           QString::number(backTurns), QStringLiteral("-o"), out + QStringLiteral("/job.pdf"),
                           out + QStringLiteral("/pages")};
        if (side == Side::Panel)
            words.append(QStringLiteral("--thumbnails"));
        return words;
    }
    return {QStringLiteral("scanimage"), QStringLiteral("-d"), deviceName(sheets), QStringLiteral("--source"),
            QStringLiteral("ADF Duplex"), QStringLiteral("--mode"), QStringLiteral("Color"),
            QStringLiteral("--resolution"), dpi, QStringLiteral("--format=jpeg"),
            QStringLiteral("--batch=") + out + QStringLiteral("/pages/out%04d.jpg")};
}

int pagesWritten(const QString& out)
{
    return int(QDir(out + QStringLiteral("/pages")).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
}

bool runOnce(Side side, int sheets, ProcessRun* run)
{
    QTemporaryDir out(folder().filePath(QStringLiteral("run-XXXXXX")));
    if (!QDir().mkpath(out.filePath(QStringLiteral("pages"))))
        return false;
    *run = runProcess(command(side, sheets, out.path()), kCpus);
    if (!run->ok || pagesWritten(out.path()) != 2 * sheets)
        return false;
    return side == Side::Scanimage || QFile(out.filePath(QStringLiteral("job.pdf"))).size() > 0;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--back-turns=", 13) == 0)
            backTurns = std::atoi(argv[i] + 13);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(3, std::atoi(argv[i] + 7));
    }
    writeSaneFolder();
    std::vector<BenchSide> sides;
    const Side all[] = {Side::Engine, Side::Panel, Side::Scanimage};
    for (const Side side : all)
        sides.push_back({sideName(side), [side](ProcessRun* run) { return runOnce(side, kSheets, run); }, {}, {}});
    if (!runRounds(sides, runs, "scanimage: Debian package sane-utils"))
        return 1;

    const int pages = 2 * kSheets;
    std::printf("\n%d duplex A4 sheets (%d pages) in colour at %d dpi from the virtual feeder, back sides turned %d "
                "quarter turns, whole processes on %d processors, %d alternating runs:\n",
                kSheets, pages, kDpi, backTurns, kCpus, runs);
    for (const BenchSide& side : sides) {
        printRuns(side.name.c_str(), side.summary);
        std::printf("  %s: %.1f ms a page\n", side.name.c_str(), side.summary.wallMs() / pages);
    }
    printRatio("engine's job", sides[0].summary, sides[2].name.c_str(), sides[2].summary);
    printRatio("panel's scan", sides[1].summary, sides[2].name.c_str(), sides[2].summary);
    // The spread: each round's runs were next to each other in time.
    for (const std::size_t ours : {std::size_t(0), std::size_t(1)}) {
        std::printf("  wall ratio of each round, %s:", sides[ours].name.c_str());
        for (std::size_t round = 0; round < sides[2].summary.runs.size(); ++round)
            std::printf(" %.2f", sides[ours].summary.runs[round].wallMs / sides[2].summary.runs[round].wallMs);
        std::printf("\n");
    }

    std::printf("\nPeak memory, %d pages against %d pages (one run each):\n", pages, 2 * kLongSheets);
    for (std::size_t i = 0; i < std::size(all); ++i) {
        ProcessRun run;
        const bool ok = runOnce(all[i], kLongSheets, &run);
        const BenchSide& measured = sides[i];
        if (!ok) {
            std::printf("  %s: the %d-page run failed\n", measured.name.c_str(), 2 * kLongSheets);
            continue;
        }
        std::printf("  %s: %.1f MiB at %d pages, %.1f MiB at %d pages (%.1f ms a page)\n", measured.name.c_str(),
                    measured.summary.peakRssMiB(), pages, run.peakRssMiB, 2 * kLongSheets,
                    run.wallMs / (2 * kLongSheets));
    }
    return 0;
}
