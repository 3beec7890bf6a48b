// The category manager's walk for unindexed pictures, as the search panel's
// unclassified category starts it: 50,000 JPEGs in 1,000 folders four levels
// deep (the root and three below), 90 % of them filed in the image index.
// tessaro-unclassified-walk (the store loaded, the walk, the list printed)
// against `find ROOT -maxdepth 4 -type f | grep -vxFf INDEXED` over the same
// tree, whose INDEXED is the list the store was made from (target: at most
// 1.2x). Both lists must be equal before anything is timed; then one
// unmeasured run of each and five rounds in which each runs once in turn.
// Whole processes are compared, and so is the walk alone as the tool times
// it (the application has loaded the store at launch, before any walk)
// against the whole peer pipeline.

#include "BenchRounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRounds = 5;
constexpr int kFanOut = 10;          // folders at each of three levels
constexpr int kFilesPerFolder = 50;  // in each of the 1,000 lowest folders

QStringList sortedLines(const QStringList& command, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(command.first(), command.mid(1));
    process.waitForFinished(-1);
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    const QString root = base + QStringLiteral("/tree");
    const QString config = base + QStringLiteral("/config");
    const QString indexedList = base + QStringLiteral("/indexed.txt");
    QDir().mkpath(config);
    QFile indexed(indexedList);
    if (!indexed.open(QIODevice::WriteOnly))
        return 1;
    int unindexed = 0;
    for (int a = 0; a < kFanOut; ++a) {
        for (int b = 0; b < kFanOut; ++b) {
            for (int c = 0; c < kFanOut; ++c) {
                const QString folder = root + QStringLiteral("/a%1/b%2/c%3").arg(a).arg(b).arg(c);
                QDir().mkpath(folder);
                for (int i = 0; i < kFilesPerFolder; ++i) {
                    const QString file = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
                    if (!QFile(file).open(QIODevice::WriteOnly))
                        return 1;
                    // Every tenth picture is not in the index.
                    if ((a + b + c + i) % 10 == 0)
                        ++unindexed;
                    else
                        indexed.write(QFile::encodeName(file) + '\n');
                }
            }
        }
    }
    indexed.close();

    // The tool's runs find the store through XDG_CONFIG_HOME; runProcess
    // passes the bench's own environment on.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const QString tool = siblingProgram(QStringLiteral("tessaro-unclassified-walk"));
    if (QProcess::execute(tool, {QStringLiteral("--file"), indexedList}) != 0) {
        std::fprintf(stderr, "the index store could not be made\n");
        return 1;
    }
    const QStringList ours {tool, root};
    const QString pipeline = QStringLiteral("find \"$1\" -maxdepth 4 -type f | grep -vxFf \"$2\"");
    const QStringList peer {QStringLiteral("sh"), QStringLiteral("-c"), pipeline, QStringLiteral("sh"), root, indexedList};

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList expected = sortedLines(peer, environment);
    const QStringList listed = sortedLines(ours, environment);
    std::printf("%d unindexed of %d pictures; the peer lists %lld, ours %lld\n", unindexed,
        kFanOut * kFanOut * kFanOut * kFilesPerFolder, static_cast<long long>(expected.size()),
        static_cast<long long>(listed.size()));
    if (listed != expected || expected.size() != unindexed) {
        std::fprintf(stderr, "the lists differ: not the same job\n");
        return 1;
    }

    const QString report = base + QStringLiteral("/walk.txt");
    std::vector<double> walkMs;
    std::vector<BenchSide> sides;
    sides.push_back({"tessaro-unclassified-walk", [&, cmd = ours + QStringList {QStringLiteral("--report"), report}](ProcessRun* run) {
                         QFile::remove(report);
                         *run = runProcess(cmd);
                         QFile file(report);
                         if (!run->ok || !file.open(QIODevice::ReadOnly))
                             return false;
                         walkMs.push_back(file.readAll().trimmed().toDouble());
                         return walkMs.back() > 0;
                     },
        [&walkMs](benchmark::State& state) { state.counters["walk_ms"] = walkMs.back(); }, {}});
    sides.push_back({"find | grep -vxFf", [peer](ProcessRun* run) {
                         *run = runProcess(peer);
                         return run->ok;
                     },
        {}, {}});
    if (!runRounds(sides, kRounds, "find and grep: Debian packages findutils and grep"))
        return 1;
    std::printf("\nThe walk for unindexed pictures, whole processes, medians of %d interleaved rounds (target: at most "
                "1.2x):\n", kRounds);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio(sides[0].name.c_str(), sides[0].summary, sides[1].name.c_str(), sides[1].summary);
    // The first walk is the unmeasured run's.
    walkMs.erase(walkMs.begin());
    std::printf("  the walk alone, as the tool times it: median %.1f ms, %.2fx the peer's whole pipeline\n",
        median(walkMs), median(walkMs) / sides[1].summary.wallMs());
    return 0;
}
