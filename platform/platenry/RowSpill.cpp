/*
 * Keeps bytes in a file without a directory entry and hands them back by offset. append() writes
 * at the running size and read() takes its own offset, so neither depends on the descriptor's file
 * position. The first failure, even one in the constructor, sticks: every later append() and
 * read() returns false at once.
 */
#include "RowSpill_p.h"

#include "FileOps.h"
#include "StatusCode.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

RowSpill::RowSpill(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    fd = ::open(native.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EISDIR comes from kernels that do not know O_TMPFILE and see only a directory opened for
    // writing. Other errors skip the fallback and become the failure.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a temporary name, removed once open.
        QString path;
        if (FileOps::createTemporary(folder, QStringLiteral(".rows"), &path) == kNoErr) {
            fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            QFile::remove(path);
        }
    }
    if (fd < 0)
        failure = lastErrnoStatus();
}

RowSpill::~RowSpill()
{
    if (fd >= 0)
        ::close(fd);
}

bool RowSpill::append(const std::uint8_t* data, std::size_t count)
{
    if (failure != kNoErr)
        return false;
    while (count > 0) {
        const ssize_t written = ::pwrite(fd, data, count, static_cast<off_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failure = written < 0 ? lastErrnoStatus() : kIoErr;
            return false;
        }
        data += written;
        count -= static_cast<std::size_t>(written);
        size += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool RowSpill::read(std::uint64_t offset, std::uint8_t* data, std::size_t count)
{
    if (failure != kNoErr)
        return false;
    while (count > 0) {
        const ssize_t got = ::pread(fd, data, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file: after 100 appended bytes, read(80, data, 40) gets 20,
        // then nothing at offset 100, and fails with kIoErr.
        if (got <= 0) {
            failure = got < 0 ? lastErrnoStatus() : kIoErr;
            return false;
        }
        data += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}
