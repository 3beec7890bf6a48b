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
//
// An empty Qt Core program costs about as much as gio's whole run, so the
// same search is also compared as one library call against another: our
// mailtoEntryFiles() against GLib's g_app_info_get_all_for_type(), each made
// once in a fresh child forked from this bench, which has both libraries
// loaded already. The child times the call alone (the first call, as a
// program makes it: GLib keeps what it read for later calls) and sends the
// times and the names back; the names must equal gio's list.

// Before Qt's headers, whose "signals" macro would rename a GLib field.
#include <gio/gio.h>

#include "BenchRounds.h"
#include "MailtoEntries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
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

double elapsedMs(const timespec& from, const timespec& to)
{
    return double(to.tv_sec - from.tv_sec) * 1e3 + double(to.tv_nsec - from.tv_nsec) / 1e6;
}

// Runs `call` once in a forked child, which times it (wall and CPU) and
// writes the times and the sorted names to a pipe. OK only when the names
// equal `expected`. No peak memory: the child's is mostly this bench's.
bool callInChild(const std::function<QStringList()>& call, const QStringList& expected, ProcessRun* run)
{
    *run = ProcessRun();
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        timespec wall0 {}, cpu0 {}, wall1 {}, cpu1 {};
        ::clock_gettime(CLOCK_MONOTONIC, &wall0);
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        QStringList names = call();
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        ::clock_gettime(CLOCK_MONOTONIC, &wall1);
        names.sort();
        const QByteArray text = QByteArray::number(elapsedMs(wall0, wall1), 'f', 4) + ' '
            + QByteArray::number(elapsedMs(cpu0, cpu1), 'f', 4) + '\n' + names.join(QLatin1Char('\n')).toUtf8();
        qsizetype written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(channel[1], text.constData() + written, std::size_t(text.size() - written));
            if (n <= 0)
                ::_exit(1);
            written += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return false;
    }
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    QList<QByteArray> lines = text.split('\n');
    const QList<QByteArray> times = lines.takeFirst().split(' ');
    if (times.size() != 2)
        return false;
    QStringList names;
    for (const QByteArray& line : lines)
        names.append(QString::fromUtf8(line));
    run->wallMs = times[0].toDouble();
    run->cpuMs = times[1].toDouble();
    run->ok = names == expected;
    return run->ok;
}

QStringList ourCall()
{
    QStringList names;
    for (const QString& file : mailtoEntryFiles())
        names.append(QFileInfo(file).fileName());
    return names;
}

QStringList glibCall()
{
    QStringList names;
    GList* apps = g_app_info_get_all_for_type("x-scheme-handler/mailto");
    for (GList* item = apps; item; item = item->next)
        names.append(QString::fromUtf8(g_app_info_get_id(G_APP_INFO(item->data))));
    g_list_free_full(apps, g_object_unref);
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
        {"call: mailtoEntryFiles", [&](ProcessRun* run) { return callInChild(ourCall, gioList, run); }, {}, {}},
        {"call: g_app_info_get_all_for_type", [&](ProcessRun* run) { return callInChild(glibCall, gioList, run); }, {}, {}},
    };
    if (!runRounds(sides, kRuns, "gio: Debian package libglib2.0-bin"))
        return 1;
    std::printf("\nFinding the mail programs among %d desktop entries (%d handle mailto), whole processes and "
                "single calls in forked children (no peak memory), %d alternating runs:\n",
                kEntries, kMailers, kRuns);
    printSidePairs(sides);
    return 0;
}
