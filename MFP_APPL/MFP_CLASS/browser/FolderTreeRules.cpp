/*
 * Answers questions about folders from their path, their name and the file system, and builds the
 * lists of start folders and protected folders from Qt's mount list and standard locations. isRoot
 * and isRestrictFolder clean only the path they are asked about, so roots and protectedFolders
 * must hold cleaned paths, as forThisSystem fills them. The two free functions at the end use no
 * rules: one looks for the immutable flag up the whole parent chain, the other compares canonical
 * paths.
 */
#include "FolderTreeRules.h"

#include "FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kExcludedNames[] = {
    "proc", "sys", "dev", "run", "tmp", "var", "usr", "bin", "sbin", "etc", "boot", "snap",
    "net", "automount",
};

// Gives a path one spelling, so that plain string comparison works: "/mnt/usb/" and "/mnt//usb"
// both become "/mnt/usb".
QString clean(const QString& path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

} // namespace

QStringList FolderTreeRules::mountedVolumes()
{
    const QString user = qEnvironmentVariable("USER");
    QStringList media = {QStringLiteral("/mnt/")};
    // Without USER only /mnt/ is searched. The slash ending each prefix keeps /mnt itself and a
    // sibling such as /mnt2 from matching.
    if (!user.isEmpty()) {
        media << QStringLiteral("/media/") + user + QLatin1Char('/')
              << QStringLiteral("/run/media/") + user + QLatin1Char('/');
    }
    QStringList volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = clean(volume.rootPath());
        for (const QString& prefix : media) {
            if (root.startsWith(prefix) && !volumes.contains(root))
                volumes << root;
        }
    }
    return volumes;
}

FolderTreeRules FolderTreeRules::forThisSystem()
{
    FolderTreeRules rules;
    const QString home = clean(QDir::homePath());
    rules.roots << home << QStringLiteral("/") << mountedVolumes();
    rules.protectedFolders << QStringLiteral("/") << home;
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
             QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation, QStandardPaths::PicturesLocation,
             QStandardPaths::DownloadLocation, QStandardPaths::PublicShareLocation,
             QStandardPaths::TemplatesLocation}) {
        const QString folder = clean(QStandardPaths::writableLocation(location));
        // Two standard locations can name the same folder, and one can be the home folder, so a
        // path already listed is not added again.
        if (!folder.isEmpty() && folder != home && !rules.protectedFolders.contains(folder))
            rules.protectedFolders << folder;
    }
    return rules;
}

bool FolderTreeRules::isExcludedSystemFolder(const QString& path) const
{
    // The name first: cleaning the paths is the dearer test.
    const QFileInfo info(path);
    return isExcludedName(info.fileName()) && isSystemRoot(info.path());
}

bool FolderTreeRules::isSystemRoot(const QString& folder) const
{
    return clean(folder) == clean(systemRoot);
}

bool FolderTreeRules::isExcludedName(const QString& name)
{
    // A prefix test, so lib, lib32 and lib64 all match, as does any other name starting with lib.
    // The names in the table must match whole.
    bool excluded = name.startsWith(QLatin1String("lib"));
    for (const char* system : kExcludedNames)
        excluded = excluded || name == QLatin1String(system);
    return excluded;
}

bool FolderTreeRules::isDisplayableDirectory(const QString& path) const
{
    if (path == QLatin1String(kSearchResultPath))
        return true;
    // Links are left out like aliases: they would show a folder twice and
    // can loop. The name's own bytes are asked, whatever its encoding.
    struct stat status {};
    if (::lstat(FileOps::nativePath(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        return false;
    return !isExcludedSystemFolder(path);
}

bool FolderTreeRules::isRoot(const QString& path) const
{
    return roots.contains(clean(path));
}

bool FolderTreeRules::isRestrictFolder(const QString& path) const
{
    return protectedFolders.contains(clean(path));
}

// Recurses to the parent before testing the folder itself: for /a/b the order is /, /a, /a/b, and
// the first immutable one ends the search. A path without a slash counts as locked.
bool checkLocked(const QString& path)
{
    if (!path.contains(QLatin1Char('/')))
        return true;
    const QString cleaned = clean(path);
    if (cleaned != QLatin1String("/") && checkLocked(QFileInfo(cleaned).path()))
        return true;
    // O_NONBLOCK keeps the open from waiting on a pipe, and O_NOFOLLOW makes it fail on a link. A
    // path that cannot be opened is reported as not locked.
    const int fd = ::open(FileOps::nativePath(cleaned).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // A file system without these flags fails the ioctl, which also means not locked.
    const bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    return locked;
}

bool isSameOrChildFolder(const QString& outer, const QString& inner)
{
    std::error_code error;
    const std::filesystem::path a = std::filesystem::weakly_canonical(FileOps::nativePath(outer).toStdString(), error);
    if (error)
        return false;
    const std::filesystem::path b = std::filesystem::weakly_canonical(FileOps::nativePath(inner).toStdString(), error);
    if (error)
        return false;
    auto ai = a.begin();
    auto bi = b.begin();
    // Compares whole components, not characters, so /a/bc does not count as lying inside /a/b.
    for (; ai != a.end(); ++ai, ++bi) {
        if (ai->empty())
            continue;
        if (bi == b.end() || *ai != *bi)
            return false;
    }
    return true;
}
