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

StatusCode syncFile(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return lastErrnoStatus();
    const bool ok = ::fsync(fd) == 0;
    const StatusCode status = ok ? kNoErr : lastErrnoStatus();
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
    // A leading dot keeps file managers from showing the file while it grows.
    return FileOps::createUniqueFile(info.absolutePath(), QStringLiteral(".tsr-"), suffix, &temporary, 0666);
}

StatusCode OutputFile::commit(Commit mode)
{
    if (temporary.isEmpty())
        return kParamErr;
    StatusCode status = syncFile(temporary);
    if (status == kNoErr) {
        BeforeCommitHook current;
        {
            std::scoped_lock lock(hookMutex);
            current = hook();
        }
        if (current)
            status = current(temporary, target);
    }
    if (status == kNoErr && mode == Commit::Replace) {
        // A file rewritten in place keeps its permissions.
        struct stat existing {};
        if (::stat(native(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::chmod(native(temporary).constData(), existing.st_mode & 07777);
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
