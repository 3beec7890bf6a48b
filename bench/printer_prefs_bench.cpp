// A printer change's write and re-read of PrinterPrefs.plist holding eight
// printers' records (tessaro-printer-prefs, through the preference manager,
// each record decoded and checked on the way back) against
// `plistutil -i <file> -o <copy> -f xml` (Debian package libplist-utils),
// which reads and writes the same file. Each runs as a whole process on the
// same processor; one unmeasured run of each, then five alternating runs;
// medians and the ratio are printed, and the file's size against the 16 MiB
// a property list may have. A third side starts our tool and ends it before
// it touches a record (its libraries loaded, the application object made):
// the part of our time that no change to the records can take away.

#include "BenchRounds.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kCpus = 1;
constexpr double kPropertyListLimitMiB = 16.0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Both sides see this folder: ours writes its file there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString file = dir.path() + QStringLiteral("/Tessaro/PrinterPrefs.plist");
    const QString copy = dir.path() + QStringLiteral("/copy.plist");
    const QStringList ours {siblingProgram(QStringLiteral("tessaro-printer-prefs"))};
    const QStringList startOnly {ours.first(), QStringLiteral("--start-only")};
    const QStringList peer {QStringLiteral("plistutil"), QStringLiteral("-i"), file, QStringLiteral("-o"), copy,
                            QStringLiteral("-f"), QStringLiteral("xml")};

    std::vector<BenchSide> sides {
        {"tessaro-printer-prefs", [ours](ProcessRun* run) {
             *run = runProcess(ours, kCpus);
             return run->ok;
         }, {}, {}},
        {"plistutil -f xml", [peer, copy](ProcessRun* run) {
             QFile::remove(copy);
             *run = runProcess(peer, kCpus);
             return run->ok && QFileInfo(copy).size() > 0;
         }, {}, {}},
        {"tessaro-printer-prefs --start-only", [startOnly](ProcessRun* run) {
             *run = runProcess(startOnly, kCpus);
             return run->ok;
         }, {}, {}},
    };
    if (!runRounds(sides, kRuns, "plistutil: Debian package libplist-utils"))
        return 1;

    std::printf("\nA printer change's write and re-read of PrinterPrefs.plist with 8 printers, on %d processor, "
                "%d alternating runs:\n", kCpus, kRuns);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio("ours", sides[0].summary, "plistutil", sides[1].summary);
    printRatio("our start alone", sides[2].summary, "plistutil", sides[1].summary);
    const qint64 size = QFileInfo(file).size();
    const double sizeMiB = double(size) / (1024.0 * 1024.0);
    std::printf("  file size %lld bytes of the %.0f MiB a property list may have (%.3f %%)\n",
                static_cast<long long>(size), kPropertyListLimitMiB, 100.0 * sizeMiB / kPropertyListLimitMiB);
    return 0;
}
