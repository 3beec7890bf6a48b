/*
 * Fills a temporary file and moves it to the destination's name once it is complete. open() comes
 * first; then write() and copyFrom() append through a descriptor opened on first use, or the
 * caller fills the temporary by path. commit() closes, syncs, checks and renames, while discard()
 * closes and removes what is left. The first write failure is remembered, blocks further writes
 * and makes commit() give up. The test hook and the write limit are shared by all objects and
 * guarded by hookMutex.
 */
#include "OutputFile.h"

#include "FileOps.h"
#include "StatusCode.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOutputFile, "tessaro.pdfquire.output")

namespace {
std::mutex hookMutex;
qint64 writeRoom = -1;   // guarded by hookMutex

// How many of `wanted` bytes the volume may take now: all of them unless a
// test limited the room.
qint64 takeRoom(qint64 wanted)
{
    std::scoped_lock lock(hookMutex);
    if (writeRoom < 0)
        return wanted;
    // With 10 bytes of room and 25 wanted, 10 are granted and the room drops to 0; the next
    // request gets 0, which the writers report as ENOSPC.
    const qint64 granted = std::min(writeRoom, wanted);
    writeRoom -= granted;
    return granted;
}
OutputFile::BeforeCommitHook& hook()
{
    static OutputFile::BeforeCommitHook instance;
    return instance;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Syncs the finished temporary file and, when `mode` is given, sets it, both
// through one descriptor of the file the name holds now: never through a
// link put in its place, never on another file. A file that does not hold
// `expectedSize` bytes (when known) is refused.
StatusCode finishFile(const QString& path, const mode_t* mode, qint64 expectedSize)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from hanging
    // should the name be a FIFO. Read access is enough for both fsync and fchmod.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return lastErrnoStatus();
    struct stat info {};
    // The first check to fail decides the status, taken from errno before close() can overwrite
    // it. The mask 07777 drops the file type bits, so that only permissions are compared.
    StatusCode status = kNoErr;
    if (::fstat(fd, &info) != 0)
        status = lastErrnoStatus();
    else if (!S_ISREG(info.st_mode))
        status = kIoErr;
    else if (::fsync(fd) != 0)
        status = lastErrnoStatus();
    else if (expectedSize >= 0 && info.st_size != expectedSize)
        status = kIoErr;
    else if (mode && (info.st_mode & 07777) != *mode && ::fchmod(fd, *mode) != 0)
        status = lastErrnoStatus();
    ::close(fd);
    return status;
}
} // namespace

OutputFile::OutputFile(QString destination) : target(std::move(destination)) {}

OutputFile::~OutputFile()
{
    discard();
}

StatusCode OutputFile::open()
{
    // Reopening drops an earlier temporary and its failure, so the object can start afresh.
    discard();
    written = 0;
    failure = kNoErr;
    const QFileInfo info(target);
    if (info.fileName().isEmpty())
        return kBadNameErr;
    // Only the last suffix is kept: "a.tar.gz" gives ".gz", and a name without a dot gives none.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Hidden while it grows, and named for its writer, so a save that is
    // killed leaves nothing a later save into the folder does not remove.
    return FileOps::createTemporary(info.absolutePath(), suffix, &temporary, 0666);
}

StatusCode OutputFile::openForWriting()
{
    // The descriptor stays open between calls, so each write continues where the last one ended.
    // O_TRUNC acts on the first call alone, which makes `written` match the file's size from zero
    // on.
    if (fd >= 0)
        return kNoErr;
    if (temporary.isEmpty())
        return kParamErr;
    fd = ::open(native(temporary).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? lastErrnoStatus() : kNoErr;
}

StatusCode OutputFile::fail(StatusCode status)
{
    // Later failures do not replace the first. A kNoErr passed in becomes kIoErr, since a stored
    // kNoErr would read as success.
    if (failure == kNoErr) {
        failure = status == kNoErr ? kIoErr : status;
        qCWarning(lcOutputFile) << "writing" << target << "failed after" << written << "bytes, status" << failure;
    }
    return failure;
}

StatusCode OutputFile::write(const void* data, qint64 size)
{
    if (failure != kNoErr)
        return failure;
    if (const StatusCode status = openForWriting(); status != kNoErr)
        return fail(status);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const qint64 room = takeRoom(size);
        if (room == 0) {
            errno = ENOSPC;
            return fail(lastErrnoStatus());
        }
        // The system may take fewer bytes than asked, so the loop advances by what was really
        // written and tries again with the rest.
        const ssize_t done = ::write(fd, bytes, static_cast<size_t>(room));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return fail(lastErrnoStatus());
        if (done == 0)
            return fail(kIoErr);
        bytes += done;
        size -= done;
        written += done;
    }
    return kNoErr;
}

StatusCode OutputFile::copyFrom(int input, qint64 size)
{
    if (failure != kNoErr)
        return failure;
    if (const StatusCode status = openForWriting(); status != kNoErr)
        return fail(status);
    // Both copy calls read at `from` and advance it, leaving the input's own file position out of
    // play. The output goes to the descriptor's current position, after anything written before.
    off_t from = 0;
    bool kernelCopy = true;
    while (from < size) {
        const qint64 room = takeRoom(size - from);
        if (room == 0) {
            errno = ENOSPC;
            return fail(lastErrnoStatus());
        }
        ssize_t done = -1;
        if (kernelCopy) {
            done = ::copy_file_range(input, &from, fd, nullptr, static_cast<size_t>(room), 0);
            // A failed call leaves `from` where it was, so sendfile resumes at the same byte.
            if (done < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernelCopy = false;   // another file system: sendfile still copies in the kernel
                continue;
            }
        } else {
            done = ::sendfile(fd, input, &from, static_cast<size_t>(room));
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return fail(lastErrnoStatus());
        if (done == 0)
            return fail(kIoErr);   // the source shrank while copied
        written += done;
    }
    return kNoErr;
}

StatusCode OutputFile::commit(Commit mode)
{
    if (temporary.isEmpty())
        return kParamErr;
    // Remembered before `fd` is reset: the size can be checked only when the bytes went through
    // this object. For a file filled by path, finishFile() gets -1 and skips that check.
    const bool writtenHere = fd >= 0;
    if (writtenHere) {
        const int closing = fd;
        // Cleared before closing, so that discard() cannot close the same number again after it
        // may have passed to another file. An error from close() counts as a write failure,
        // because delayed write errors can surface there.
        fd = -1;
        if (::close(closing) != 0)
            fail(lastErrnoStatus());
    }
    if (failure != kNoErr) {
        discard();
        return failure;
    }
    StatusCode status = kNoErr;
    BeforeCommitHook current;
    {
        std::scoped_lock lock(hookMutex);
        // Copied under the lock but called outside it, so a hook may call the test setters without
        // deadlocking.
        current = hook();
    }
    if (current)
        status = current(temporary, target);
    if (status == kNoErr) {
        // A file rewritten in place keeps its permissions.
        struct stat existing {};
        mode_t kept = 0;
        const bool keepMode = mode == Commit::Replace && ::stat(native(target).constData(), &existing) == 0
            && S_ISREG(existing.st_mode);
        if (keepMode)
            kept = existing.st_mode & 07777;
        status = finishFile(temporary, keepMode ? &kept : nullptr, writtenHere ? written : -1);
    }
    // The rename comes after finishFile() has synced the data, so the destination's name is not
    // given to contents still waiting to reach the disk.
    if (status == kNoErr && mode == Commit::Replace) {
        if (::rename(native(temporary).constData(), native(target).constData()) != 0)
            status = lastErrnoStatus();
    } else if (status == kNoErr) {
        status = FileOps::renameNoReplace(temporary, target);
    }
    if (status != kNoErr) {
        discard();
        return status;
    }
    // With the name forgotten, the destructor's discard() has nothing to unlink, and a second
    // commit() returns kParamErr.
    temporary.clear();
    return kNoErr;
}

void OutputFile::discard()
{
    // Each step resets what it released, so repeated calls do nothing more.
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.isEmpty()) {
        ::unlink(native(temporary).constData());
        temporary.clear();
    }
}

void OutputFile::setBeforeCommitHookForTest(BeforeCommitHook newHook)
{
    std::scoped_lock lock(hookMutex);
    hook() = std::move(newHook);
}

void OutputFile::setWriteRoomForTest(qint64 bytes)
{
    std::scoped_lock lock(hookMutex);
    writeRoom = bytes;
}
