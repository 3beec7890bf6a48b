#include "OutputFile.h"

#include "FileOps.h"
#include "StatusCode.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex hookMutex;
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
// link put in its place, never on another file.
StatusCode finishFile(const QString& path, const mode_t* mode)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return lastErrnoStatus();
    struct stat info {};
    StatusCode status = kNoErr;
    if (::fstat(fd, &info) != 0)
        status = lastErrnoStatus();
    else if (!S_ISREG(info.st_mode))
        status = kIoErr;
    else if (::fsync(fd) != 0)
        status = lastErrnoStatus();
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
    discard();
    const QFileInfo info(target);
    if (info.fileName().isEmpty())
        return kBadNameErr;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Hidden while it grows, and named for its writer, so a save that is
    // killed leaves nothing a later save into the folder does not remove.
    return FileOps::createTemporary(info.absolutePath(), suffix, &temporary, 0666);
}

StatusCode OutputFile::commit(Commit mode)
{
    if (temporary.isEmpty())
        return kParamErr;
    StatusCode status = kNoErr;
    BeforeCommitHook current;
    {
        std::scoped_lock lock(hookMutex);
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
        status = finishFile(temporary, keepMode ? &kept : nullptr);
    }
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
    temporary.clear();
    return kNoErr;
}

void OutputFile::discard()
{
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
