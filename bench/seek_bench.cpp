// The file search against the command-line tools that do the same job, each
// a whole process over the same corpus (tessaro-seek-corpus, written into a
// temporary folder first):
//
// - name + modification date over 100,000 files in 700 folders: tessaro-seek
//   at one worker against GNU find with the same tests (target: at most 1.5x),
//   and at five workers against find and fdfind -j 5 (aim: below 1.0x);
// - PDF page text over 1,000 one-page PDFs of every form in which a PDF
//   shows text: at one worker against pdfgrep -r -l -i (target: at most
//   1.0x); the hit lists may differ only where a rule below explains it, by
//   the kind of the file (pdfs/kinds.tsv);
// - Exif text over 2,000 JPEGs: against exiv2 printing the four tags, piped to
//   grep (target: at most 0.8x), with exiftool -if beside.
//
// Before any timing each side's sorted hit list must equal ours, but for the
// differences a comparison's rules explain, each printed with its rule. Then one
// unmeasured run of each side and five rounds in which every side runs once
// in turn; medians, every run and the ratios are printed. tessaro-seek over
// an empty folder runs in the same rounds: its start-up alone (loading the
// platform libraries the search links), which each ratio is also printed
// without.

#include "BenchRounds.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kRounds = 5;
constexpr char kNeedle[] = "zebrafinch";
// Odd seconds: the corpus's times are even, so no file sits on a bound.
constexpr std::int64_t kFrom = 1514764801;   // 2018-01-01
constexpr std::int64_t kTo = 1577836799;     // 2019-12-31

QStringList hitsOf(const QStringList& command)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    process.waitForFinished(-1);
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = QDir::cleanPath(line.trimmed());
    lines.sort();
    lines.removeDuplicates();
    return lines;
}

struct Comparison {
    const char* title;
    const char* target;
    std::vector<std::pair<std::string, QStringList>> commands;   // ours first
    // The rule that explains why a path is a hit on one side only; null
    // when none does.
    std::function<const char*(const QString& path)> explain;
};

// Where the search and pdfgrep part on purpose, by the kind of file.
const std::map<QString, const char*> kPdfRules = {
    { QStringLiteral("PageTreeLoop"), "a page tree that loops is refused whole (one log line), so a hostile tree "
                                      "cannot hold the search; pdfgrep reads the pages it reaches" },
};

std::function<const char*(const QString&)> pdfRules(const QString& folder)
{
    std::map<QString, QString> kinds;
    QFile manifest(folder + QStringLiteral("/kinds.tsv"));
    if (manifest.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : manifest.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 2)
                kinds[QDir::cleanPath(folder + QLatin1Char('/') + QString::fromUtf8(fields[0]))] = QString::fromUtf8(fields[1]);
        }
    }
    return [kinds](const QString& path) -> const char* {
        const auto kind = kinds.find(path);
        const auto rule = kind == kinds.end() ? kPdfRules.end() : kPdfRules.find(kind->second);
        return rule == kPdfRules.end() ? nullptr : rule->second;
    };
}

// The hit lists must agree before anything is timed.
bool sameHits(const Comparison& c)
{
    const QStringList expected = hitsOf(c.commands.front().second);
    std::printf("%s: %lld hits\n", c.title, static_cast<long long>(expected.size()));
    std::fflush(stdout);
    for (const auto& [name, command] : c.commands) {
        const QStringList hits = hitsOf(command);
        if (hits == expected)
            continue;
        const QSet<QString> ours(expected.begin(), expected.end()), theirs(hits.begin(), hits.end());
        bool explained = true;
        for (const QSet<QString>& part : { ours - theirs, theirs - ours }) {
            for (const QString& path : part) {
                const char* rule = c.explain ? c.explain(path) : nullptr;
                std::printf("  %s %s: %s\n", ours.contains(path) ? "only ours" : "only theirs", qPrintable(path),
                    rule ? rule : "NOT EXPLAINED");
                explained = explained && rule;
            }
        }
        if (!explained) {
            std::fprintf(stderr, "%s finds %lld paths, ours %lld: not the same job\n", name.c_str(),
                static_cast<long long>(hits.size()), static_cast<long long>(expected.size()));
            return false;
        }
        std::printf("  %s: %lld hits, every difference explained\n", name.c_str(), static_cast<long long>(hits.size()));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString photo = QStringLiteral(TESSARO_SOURCE_DIR "/resources/sane/pages/photo.png");
    QProcess corpus;
    // The corpus's OCR pages are small: OpenMP threads would only spin.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    corpus.setProcessEnvironment(environment);
    corpus.start(siblingProgram(QStringLiteral("tessaro-seek-corpus")), { photo, dir.path() });
    if (!corpus.waitForFinished(-1) || corpus.exitCode() != 0) {
        std::fprintf(stderr, "the corpus could not be written\n");
        return 1;
    }
    const QString seek = siblingProgram(QStringLiteral("tessaro-seek"));
    const QString names = dir.path() + QStringLiteral("/names");
    const QString pdfs = dir.path() + QStringLiteral("/pdfs");
    const QString photos = dir.path() + QStringLiteral("/photos");
    const QString from = QString::number(kFrom), to = QString::number(kTo);
    const QStringList oursNames { seek, QStringLiteral("--name"), QStringLiteral("img_01"), QStringLiteral("--from"), from,
        QStringLiteral("--to"), to };
    const QStringList find { QStringLiteral("find"), names, QStringLiteral("-name"), QStringLiteral(".*"), QStringLiteral("-prune"),
        QStringLiteral("-o"), QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-iname"), QStringLiteral("*img_01*"),
        QStringLiteral("("), QStringLiteral("-iname"), QStringLiteral("*.jpg"), QStringLiteral("-o"), QStringLiteral("-iname"),
        QStringLiteral("*.tif"), QStringLiteral("-o"), QStringLiteral("-iname"), QStringLiteral("*.pdf"), QStringLiteral("-o"),
        QStringLiteral("-iname"), QStringLiteral("*.pct"), QStringLiteral(")"), QStringLiteral("-newermt"), QLatin1Char('@') + from,
        QStringLiteral("!"), QStringLiteral("-newermt"), QLatin1Char('@') + to, QStringLiteral("-print") };
    auto local = [](std::int64_t t) { return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    const QStringList fd { QStringLiteral("fdfind"), QStringLiteral("-j"), QStringLiteral("5"), QStringLiteral("-t"), QStringLiteral("f"),
        QStringLiteral("-i"), QStringLiteral("--changed-within"), local(kFrom), QStringLiteral("--changed-before"), local(kTo + 1),
        QStringLiteral("img_01[^/]*\\.(jpg|tif|pdf|pct)$"), names };

    std::vector<Comparison> comparisons;
    comparisons.push_back({ "Name and modification date, one worker", "target: at most 1.5x find",
        { { "tessaro-seek -j1", oursNames + QStringList { QStringLiteral("--workers"), QStringLiteral("1"), names } },
            { "find", find } } });
    comparisons.push_back({ "Name and modification date, five workers", "aim: below 1.0x find and fdfind -j 5",
             { { "tessaro-seek -j5", oursNames + QStringList { names } }, { "find", find }, { "fdfind -j 5", fd } } });
    comparisons.push_back({ "PDF page text, one worker", "target: at most 1.0x pdfgrep",
             { { "tessaro-seek -j1", { seek, QStringLiteral("--content"), QString::fromLatin1(kNeedle), QStringLiteral("--pdf"),
                                       QStringLiteral("--workers"), QStringLiteral("1"), pdfs } },
                 { "pdfgrep -r -l -i", { QStringLiteral("pdfgrep"), QStringLiteral("-r"), QStringLiteral("-l"), QStringLiteral("-i"),
                                          QString::fromLatin1(kNeedle), pdfs } } },
             pdfRules(pdfs) });
    // The peer pipeline is a fixed text; the folder and needle are its arguments.
    const QString pipeline = QStringLiteral(
        "find \"$1\" -type f -name '*.jpg' -exec exiv2 -q -Pv -K Exif.Image.ImageDescription -K Exif.Image.Make "
        "-K Exif.Image.Model -K Exif.Photo.UserComment {} + | grep -i -- \"$2\" | cut -d' ' -f1 | sort -u");
    const QString condition = QStringLiteral("$ImageDescription =~ /%1/i or $Make =~ /%1/i or $Model =~ /%1/i or $UserComment =~ /%1/i")
                                  .arg(QString::fromLatin1(kNeedle));
    comparisons.push_back({ "Exif text", "target: at most 0.8x exiv2 piped to grep; exiftool beside",
             { { "tessaro-seek", { seek, QStringLiteral("--content"), QString::fromLatin1(kNeedle), QStringLiteral("--exif"), photos } },
                 { "exiv2 | grep", { QStringLiteral("sh"), QStringLiteral("-c"), pipeline, QStringLiteral("sh"), photos, QString::fromLatin1(kNeedle) } },
                 { "exiftool -if", { QStringLiteral("exiftool"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-ext"),
                                     QStringLiteral("jpg"), QStringLiteral("-if"), condition, QStringLiteral("-p"),
                                     QStringLiteral("$Directory/$FileName"), photos } } } });
    for (const Comparison& c : comparisons) {
        if (!sameHits(c))
            return 1;
    }
    // One measuring loop over every side of every comparison: the runs of
    // all of them alternate, round by round.
    std::vector<BenchSide> sides;
    for (const Comparison& c : comparisons) {
        for (const auto& [name, command] : c.commands) {
            const QStringList cmd = command;
            sides.push_back({ std::string(c.title) + ": " + name, [cmd](ProcessRun* run) {
                                 *run = runProcess(cmd);
                                 return run->ok;
                             },
                {}, {} });
        }
    }
    const QString empty = dir.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    const QStringList startUp { seek, QStringLiteral("--name"), QStringLiteral("img_01"), empty };
    sides.push_back({ "tessaro-seek, an empty folder", [startUp](ProcessRun* run) {
                         *run = runProcess(startUp);
                         return run->ok;
                     },
        {}, {} });
    if (!runRounds(sides, kRounds, "the peers: pdfgrep, exiv2, libimage-exiftool-perl, fd-find (setup.sh)"))
        return 1;
    const RunSummary& started = sides.back().summary;
    std::printf("\nStart-up alone, medians of %d interleaved rounds:\n", kRounds);
    printRuns(sides.back().name.c_str(), started);
    std::size_t at = 0;
    for (const Comparison& c : comparisons) {
        std::printf("\n%s, whole processes, medians of %d interleaved rounds (%s):\n", c.title, kRounds, c.target);
        const std::size_t first = at;
        for (std::size_t i = 0; i < c.commands.size(); ++i, ++at)
            printRuns(sides[at].name.c_str(), sides[at].summary);
        for (std::size_t i = first + 1; i < at; ++i)
            printRatio(sides[first].name.c_str(), sides[first].summary, sides[i].name.c_str(), sides[i].summary);
        for (std::size_t i = first + 1; i < at; ++i) {
            std::printf("  without our start-up (medians less the empty folder's) / %s: wall %.2f, CPU %.2f\n",
                sides[i].name.c_str(), (sides[first].summary.wallMs() - started.wallMs()) / sides[i].summary.wallMs(),
                (sides[first].summary.cpuMs() - started.cpuMs()) / sides[i].summary.cpuMs());
        }
    }
    return 0;
}
