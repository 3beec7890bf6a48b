// Finding the mail programs as each mail-kind opening of the one-click
// window does (tessaro-mail-apps: Startwick::updateMailApplInfo) against
// `gio mime x-scheme-handler/mailto` (Debian package libglib2.0-bin), each
// as a whole process started the same way, over the same XDG folders: 2,000
// generated desktop entries, 20 of which handle mailto. Both lists are
// compared first; then runs alternate, five of each after one unmeasured run
// of each; medians of wall and CPU time, peak memory and the ratio are
// printed (target: ours at most 1.0 of gio's).
//
// The folder carries the mimeinfo.cache an installed desktop keeps beside its
// entries (update-desktop-database): both sides take their candidates from
// it; ours still reads each candidate entry and every entry written after
// the index. The folders are generated into a temporary folder and removed
// afterwards.

#include "BenchRounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kEntries = 2000;
constexpr int kMailers = 20;
constexpr int kRuns = 5;

bool writeEntries(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QMap<QByteArray, QByteArrayList> cache;
    for (int i = 0; i < kEntries; ++i) {
        // Every hundredth entry handles mailto, spread over the folder.
        const bool mailer = i % (kEntries / kMailers) == 7;
        const QString name = QStringLiteral("%1%2.desktop").arg(mailer ? "mail" : "app").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray text = "[Desktop Entry]\nType=Application\nName=Program " + QByteArray::number(i)
                          + "\nExec=true %U\nTerminal=false\nCategories=Utility;\n";
        const QByteArrayList types = mailer ? QByteArrayList {"text/plain", "x-scheme-handler/mailto"}
                                            : QByteArrayList {"text/plain", "image/png"};
        text += "MimeType=" + types.join(';') + ";\n";
        if (file.write(text) != text.size())
            return false;
        for (const QByteArray& type : types)
            cache[type].append(name.toUtf8());
    }
    QFile index(folder + QStringLiteral("/mimeinfo.cache"));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "[MIME Cache]\n";
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        text += it.key() + '=' + it.value().join(';') + ";\n";
    return index.write(text) == text.size();
}

// The entry names gio lists as registered for mailto.
QStringList gioMailers()
{
    QProcess gio;
    gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("x-scheme-handler/mailto")});
    if (!gio.waitForFinished(60000) || gio.exitCode() != 0)
        return {};
    QStringList names;
    bool registered = false;
    for (const QByteArray& line : gio.readAllStandardOutput().split('\n')) {
        if (!line.startsWith('\t') && !line.startsWith(' ')) {
            registered = line.startsWith("Registered applications");
            continue;
        }
        if (registered && !line.trimmed().isEmpty())
            names.append(QString::fromUtf8(line.trimmed()));
    }
    names.sort();
    return names;
}

QStringList reportedMailers(const QString& report)
{
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            names.append(QString::fromUtf8(line));
    }
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    // Only the generated entries: no system folder takes part on either side.
    const QString data = dir.path() + QStringLiteral("/data");
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (dir.path() + QStringLiteral("/none")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (dir.path() + QStringLiteral("/none")).toLocal8Bit());
    if (!writeEntries(data + QStringLiteral("/applications")))
        return 1;
    const QString report = dir.path() + QStringLiteral("/mailers.txt");
    const QString ours = siblingProgram(QStringLiteral("tessaro-mail-apps"));

    QProcess tool;
    tool.start(ours, {report});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        std::fprintf(stderr, "tessaro-mail-apps did not run\n");
        return 1;
    }
    const QStringList oursList = reportedMailers(report);
    const QStringList gioList = gioMailers();
    std::printf("Mail programs found: ours %lld, gio %lld, lists %s\n", static_cast<long long>(oursList.size()),
                static_cast<long long>(gioList.size()), oursList == gioList ? "equal" : "DIFFERENT");
    if (oursList != gioList || oursList.size() != kMailers)
        return 1;

    std::vector<BenchSide> sides {
        {"tessaro-mail-apps", [&](ProcessRun* run) {
             *run = runProcess({ours, report});
             return run->ok;
         }, {}, {}},
        {"gio mime", [](ProcessRun* run) {
             *run = runProcess({QStringLiteral("gio"), QStringLiteral("mime"), QStringLiteral("x-scheme-handler/mailto")});
             return run->ok;
         }, {}, {}},
    };
    if (!runRounds(sides, kRuns, "gio: Debian package libglib2.0-bin"))
        return 1;
    std::printf("\nFinding the mail programs among %d desktop entries (%d handle mailto), whole processes, %d "
                "alternating runs:\n",
                kEntries, kMailers, kRuns);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio("ours", sides[0].summary, "gio", sides[1].summary);
    return 0;
}
