#include "FileOps.h"

#include "StatusCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FileOps {

namespace {
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* cursor = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        left -= written;
    }
    return true;
}

QString randomTag()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof(kLetters) - 1))]);
    return tag;
}
} // namespace

StatusCode renameNoReplace(const QString& from, const QString& to)
{
    const int result = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, native(from).constData(),
                                                  AT_FDCWD, native(to).constData(), RENAME_NOREPLACE));
    if (result == 0)
        return kNoErr;
    if (errno != EINVAL && errno != ENOSYS)
        return lastErrnoStatus();
    // File systems without RENAME_NOREPLACE: a hard link fails when the name is
    // taken, which keeps the same guarantee.
    if (::link(native(from).constData(), native(to).constData()) != 0)
        return lastErrnoStatus();
    ::unlink(native(from).constData());
    return kNoErr;
}

StatusCode createUniqueFile(const QString& folder, const QString& prefix, const QString& suffix,
                            QString* path, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + prefix + randomTag() + suffix;
        const int fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            *path = candidate;
            return kNoErr;
        }
        if (errno != EEXIST)
            return lastErrnoStatus();
    }
    return kDupFNErr;
}

StatusCode writeAtomically(const QString& path, const QByteArray& data, mode_t mode)
{
    const QFileInfo info(path);
    const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + randomTag();
    const int fd = ::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return lastErrnoStatus();
    ::fchmod(fd, mode);   // the umask may have narrowed or widened nothing; make it exact
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(native(temporary).constData(), native(path).constData()) == 0)
        return kNoErr;
    const StatusCode status = statusFromErrno(ok ? errno : savedErrno);
    ::unlink(native(temporary).constData());
    return status == kNoErr ? kIoErr : status;
}

StatusCode readFile(const QString& path, QByteArray* out, qint64 maxBytes, Trust trust)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return lastErrnoStatus();
    struct stat info {};
    StatusCode status = kNoErr;
    if (::fstat(fd, &info) != 0) {
        status = lastErrnoStatus();
    } else if (!S_ISREG(info.st_mode)) {
        status = kParamErr;
    } else if (trust == Trust::OwnedPrivate && (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0)) {
        status = kPermErr;
    } else if (info.st_size > maxBytes) {
        status = kParamErr;
    }
    if (status == kNoErr) {
        QByteArray data;
        data.resize(static_cast<qsizetype>(info.st_size));
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, static_cast<size_t>(data.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        data.truncate(done);
        *out = data;
    }
    ::close(fd);
    return status;
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
        return false;
    if (canonicalPath == canonicalFolder)
        return true;
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

qint64 freeBytes(const QString& path)
{
    QString probe = path;
    // The folder that will receive the data may not exist yet: measure its
    // nearest existing parent, which is on the same volume.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            break;
        probe = parent;
    }
    struct statvfs info {};
    if (::statvfs(native(probe).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

FileLock::FileLock(const QString& path, Wait wait)
{
    fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int operation = LOCK_EX | (wait == Wait::DontBlock ? LOCK_NB : 0);
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        fd = -1;
    }
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        fd = -1;
    }
}

} // namespace FileOps
