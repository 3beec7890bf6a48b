/*
 * Copies a file's bytes to another place, optionally with its access and modification times. Two
 * entry points share copyFile and differ only in the commit mode: one refuses an existing
 * destination, the other replaces it. The bytes go first, then the times, then the commit, and a
 * failure at one step returns before the next.
 */
#include "COutfoldry.h"

#include "OutputFile.h"
#include "Outfoldry_p.h"
#include "StatusCode.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The copy is written under a temporary name beside the destination and
// renamed only when complete, so a failed copy never leaves a partial file
// and never touches a file already at the destination.
StatusCode copyFile(const QUrl& source, const QUrl& destination, bool keepDate, OutputFile::Commit mode)
{
    QString from;
    QString to;
    if (const StatusCode status = sourceAndDestination(source, destination, &from, &to); status != kNoErr)
        return status;
    // Refuses early, before any bytes are copied. exists() follows links, so the second test is
    // what catches a dangling link.
    if (mode == OutputFile::Commit::KeepExisting && (QFileInfo::exists(to) || QFileInfo(to).isSymLink()))
        return kDupFNErr;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return kIoErr;
    OutputFile output(to);
    StatusCode status = output.open();
    if (status != kNoErr)
        return status;
    {
        QFile out(output.temporaryPath());
        if (!out.open(QIODevice::WriteOnly))
            return kIoErr;
        QByteArray chunk;
        // An empty chunk means either the end or a read error; in.error() after the loop tells
        // them apart.
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                return out.error() == QFileDevice::ResourceError ? kDskFulErr : kIoErr;
        }
        if (in.error() != QFileDevice::NoError || !out.flush())
            return kIoErr;
    }
    // The inner scope has closed the copy by now, so no late write can move the modification time
    // set here.
    if (keepDate) {
        struct stat info {};
        if (::stat(QFile::encodeName(from).constData(), &info) != 0)
            return lastErrnoStatus();
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::utimensat(AT_FDCWD, QFile::encodeName(output.temporaryPath()).constData(), times, 0) != 0)
            return lastErrnoStatus();
    }
    return output.commit(mode);
}

} // namespace

StatusCode CopyFileAtURLforResult(const QUrl& source, const QUrl& destination, bool keepDate)
{
    return copyFile(source, destination, keepDate, OutputFile::Commit::KeepExisting);
}

StatusCode CopyFileAtURLReplacing(const QUrl& source, const QUrl& destination, bool keepDate)
{
    return copyFile(source, destination, keepDate, OutputFile::Commit::Replace);
}
