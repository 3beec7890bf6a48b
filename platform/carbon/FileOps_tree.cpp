// Confined removal of folder trees: the work folders the application deletes
// at start and at quit.

#include "FileOps.h"

#include "StatusCode.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

namespace {

class TreeRemoval {
public:
    explicit TreeRemoval(QStringList* skipped) : skipped(skipped) {}

    // Removes every entry of the open folder `fd`, whose path is `path`.
    void emptyFolder(int fd, const QByteArray& path)
    {
        for (const QByteArray& name : entryNames(fd, path)) {
            const QByteArray itemPath = path + '/' + name;
            struct stat info {};
            if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                refuse(itemPath, errno);
                continue;
            }
            if (S_ISDIR(info.st_mode)) {
                const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0) {
                    refuse(itemPath, errno);
                    continue;
                }
                const int before = refusals;
                emptyFolder(child, itemPath);
                ::close(child);
                // A folder whose contents were refused stays without a report of its own.
                if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0 && refusals == before)
                    refuse(itemPath, errno);
            } else if (::unlinkat(fd, name.constData(), 0) != 0) {
                refuse(itemPath, errno);
            }
        }
    }

    void refuse(const QByteArray& path, int error)
    {
        ++refusals;
        if (first == kNoErr)
            first = statusFromErrno(error);
        if (skipped)
            skipped->append(QFile::decodeName(path));
    }

    StatusCode status() const { return refusals == 0 ? kNoErr : (first == kNoErr ? kIoErr : first); }

private:
    // The names are read first: removing entries while reading the folder
    // may make the reader skip some.
    QList<QByteArray> entryNames(int fd, const QByteArray& path)
    {
        QList<QByteArray> names;
        const int reader = ::dup(fd);
        DIR* dir = reader >= 0 ? ::fdopendir(reader) : nullptr;
        if (!dir) {
            if (reader >= 0)
                ::close(reader);
            refuse(path, errno);
            return names;
        }
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
        return names;
    }

    QStringList* skipped;
    StatusCode first = kNoErr;
    int refusals = 0;
};

} // namespace

StatusCode removeTreeInside(const QString& path, const QString& root, RemoveTree what, QStringList* skipped)
{
    const QByteArray target = QFile::encodeName(path);
    const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? kFnfErr : (errno == ELOOP || errno == ENOTDIR ? kPermErr : lastErrnoStatus());
    // The check is made on the folder actually opened, so a name swapped for a
    // link after the check cannot redirect the removal.
    const QString opened = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + QString::number(fd));
    if (opened.isEmpty() || !isInsideFolder(opened, root)) {
        ::close(fd);
        return kPermErr;
    }
    TreeRemoval removal(skipped);
    removal.emptyFolder(fd, target);
    ::close(fd);
    if (what == RemoveTree::Whole && removal.status() == kNoErr && ::rmdir(target.constData()) != 0)
        removal.refuse(target, errno);
    return removal.status();
}

} // namespace FileOps
