/*
 * Works out the per-user folders for settings, data, cache, temporary, runtime and picture files.
 * The first three start from an XDG variable, or a folder below home, and pass through
 * appFolderIn, which adds the application's folder and has ensurePrivateDir create it or narrow
 * its mode. runtimeDir is stricter: it also tests the base folder and gives an empty string when
 * no private folder can be had. No path is kept between calls, so each one consults the
 * environment and the disk again.
 */
#include "PlatformPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPaths, "tessaro.paths")

namespace {
const QString kAppFolder = QStringLiteral("Tessaro");

QString xdgBase(const char* variable, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG specification says relative values are invalid and must be ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(PlatformPaths::homeDir() + QLatin1Char('/') + fallbackBelowHome);
}

QString appFolderIn(const QString& base)
{
    const QString path = base + QLatin1Char('/') + kAppFolder;
    PlatformPaths::ensurePrivateDir(path);
    return path;
}

// A runtime folder must be ours and closed to others, or files placed there
// (event files, locks) could come from another user.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a link fails the folder test below even when it leads to a
    // private folder.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The mask covers all group and other permissions: mode 0700 leaves 0 and passes, 0750 leaves
    // 050 and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}
} // namespace

QString PlatformPaths::homeDir()
{
    return QDir::homePath();
}

QString PlatformPaths::configDir()
{
    return appFolderIn(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")));
}

QString PlatformPaths::dataDir()
{
    return appFolderIn(xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")));
}

QString PlatformPaths::cacheDir()
{
    return appFolderIn(xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache")));
}

QString PlatformPaths::tempDir()
{
    // cacheDir() comes first so that the parent is made private too; ensurePrivateDir narrows only
    // the last folder of a path.
    const QString path = cacheDir() + QStringLiteral("/Temp");
    ensurePrivateDir(path);
    return path;
}

QString PlatformPaths::runtimeDir()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || !isPrivateFolder(base)) {
        if (!base.isEmpty())
            qCWarning(lcPaths) << "XDG_RUNTIME_DIR is not a private folder of ours; using Qt's fallback";
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    // Qt's fallback has not been tested yet, so the base is held to the same rule whichever way it
    // was chosen.
    if (base.isEmpty() || !isPrivateFolder(base))
        return {};
    const QString path = base + QLatin1Char('/') + kAppFolder;
    if (!ensurePrivateDir(path) || !isPrivateFolder(path))
        return {};
    return path;
}

QString PlatformPaths::picturesDir()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Home itself as the answer means there is no separate pictures folder, so the usual name
    // below home is returned, without creating it.
    if (!location.isEmpty() && location != homeDir())
        return location;
    return homeDir() + QStringLiteral("/Pictures");
}

bool PlatformPaths::ensurePrivateDir(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        const QString parent = QFileInfo(path).absolutePath();
        // Missing parents get the default permissions from mkpath; only the final folder is
        // created with 0700.
        if (parent != path && !QFileInfo::exists(parent) && !QDir().mkpath(parent)) {
            qCWarning(lcPaths) << "cannot create" << parent;
            return false;
        }
        // EEXIST means something else created the entry after the lstat above. It is accepted here
        // and judged by the second lstat and the owner test.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            qCWarning(lcPaths) << "cannot create" << path << ::strerror(errno);
            return false;
        }
        if (::lstat(native.constData(), &info) != 0)
            return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        qCWarning(lcPaths) << path << "is not a folder of ours";
        return false;
    }
    if ((info.st_mode & 077) == 0)
        return true;
    // Narrowed through a descriptor of the folder itself, checked again: the
    // name may have been replaced since lstat, and a link must not lead the
    // change to another folder.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcPaths) << "cannot open" << path << ::strerror(errno);
        return false;
    }
    bool narrowed = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (narrowed && ::fchmod(fd, 0700) != 0) {
        qCWarning(lcPaths) << "cannot make" << path << "private:" << ::strerror(errno);
        narrowed = false;
    }
    ::close(fd);
    return narrowed;
}
