/*
 * Answers questions about processes from /proc and signal 0, keeping no state of its own.
 * isOurProcess is the shared test, and otherInstances applies it to each numeric folder of /proc
 * except our own pid. Each answer is a snapshot: a process may end right after it was given.
 */
#include "ProcessServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace ProcessServices {

namespace {
bool sameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.constData(), &first) == 0 && ::stat(b.constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace

qint64 currentPid()
{
    return ::getpid();
}

QString currentExecutable()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool isOurProcess(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests the pid. EPERM still means that a process exists,
    // so the owner check below decides.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const QByteArray procDir = "/proc/" + QByteArray::number(pid);
    struct stat info {};
    if (::stat(procDir.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    // stat follows both exe links to the files themselves; if either cannot be read, the answer is
    // false.
    return sameFile(procDir + "/exe", "/proc/self/exe");
}

qint64 startTime(qint64 pid)
{
    if (pid <= 0)
        return -1;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.read(4096);
    // The command name in field 2 is in parentheses and may hold blanks and
    // parentheses itself: count fields from the last ')'.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // The text after ") " starts at field 3, so fields[0] is field 3 and field 22 sits at index
    // 19; fewer than 20 pieces give -1.
    constexpr int kStartTimeAfterName = 22 - 3; // fields 3, 4, ... follow the name
    if (fields.size() <= kStartTimeAfterName)
        return -1;
    bool ok = false;
    const qint64 ticks = fields[kStartTimeAfterName].toLongLong(&ok);
    return ok ? ticks : -1;
}

QList<qint64> otherInstances()
{
    QList<qint64> found;
    const qint64 self = currentPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (isNumber && pid != self && isOurProcess(pid))
            found.append(pid);
    }
    return found;
}

} // namespace ProcessServices
