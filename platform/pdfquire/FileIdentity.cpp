/*
 * Fills a FileIdentity through one open descriptor, so that the stat values and the tail bytes
 * belong to the same file even if the path is replaced meanwhile.
 */
#include "FileIdentity_p.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr off_t kTailBytes = 1024;

} // namespace

bool FileIdentity::of(const QString& path, FileIdentity* identity)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        identity->device = info.st_dev;
        identity->inode = info.st_ino;
        identity->size = info.st_size;
        identity->modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
        // A 300-byte file gives a 300-byte tail read from offset 0; an empty file gives an empty
        // tail and still succeeds.
        const off_t length = std::min(kTailBytes, info.st_size);
        identity->tail.resize(static_cast<qsizetype>(length));
        ok = ::pread(fd, identity->tail.data(), static_cast<size_t>(length), info.st_size - length) == length;
    }
    ::close(fd);
    return ok;
}
