#include "LauncherRegistration.h"

#include "Bundle.h"
#include "PlatformPaths.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kApplications = "Applications";
constexpr auto kEntryKey = "Tessaro_4_0";
constexpr auto kAppPath = "AppPath";
constexpr auto kVersion = "Version";
constexpr auto kAppName = "AppName";
constexpr auto kAppNameValue = "Tessaro";
constexpr auto kListName = "Brevant path.plist";
// The launcher's users share the list through this group; Debian has none of
// that name, so the change is tried and its failure is not an error.
constexpr auto kSharedGroup = "admin";
constexpr mode_t kListMode = 0664;

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// The group and mode of an open list file; a missing group is no failure.
bool shareDescriptor(int fd, QTextStream& errors, const QString& path)
{
    if (const group* admin = ::getgrnam(kSharedGroup))
        (void)::fchown(fd, static_cast<uid_t>(-1), admin->gr_gid);
    if (::fchmod(fd, kListMode) != 0) {
        errors << "TSRLauncherRegistrar: cannot set the mode of " << path << ": " << std::strerror(errno) << Qt::endl;
        return false;
    }
    return true;
}

// The mode of a list left unwritten: opened without following a link and
// without waiting on anything that is not a regular file.
void shareExistingList(const QString& path, QTextStream& errors)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        errors << "TSRLauncherRegistrar: cannot open " << path << ": " << std::strerror(errno) << Qt::endl;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        shareDescriptor(fd, errors, path);
    ::close(fd);
}

enum class ListState { Missing, Regular, NotAFile };

ListState listState(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return ListState::Missing;
    return S_ISREG(info.st_mode) ? ListState::Regular : ListState::NotAFile;
}

// The list as read; an unreadable one is kept aside as ".bad" first.
QVariantMap readList(const QString& path, bool& changed, QTextStream& errors)
{
    if (listState(path) == ListState::Missing) {
        changed = true;
        return {};
    }
    QString error;
    const auto value = PropertyList::readFile(path, &error);
    if (value && value->typeId() == QMetaType::QVariantMap)
        return value->toMap();
    if (value)
        error = QStringLiteral("its root is not a dictionary");
    const QString kept = path + QStringLiteral(".bad");
    QFile::remove(kept);
    if (QFile::copy(path, kept))
        errors << "TSRLauncherRegistrar: " << path << " is not a launcher list (" << error << "); kept as " << kept << Qt::endl;
    else
        errors << "TSRLauncherRegistrar: " << path << " is not a launcher list (" << error << ") and could not be kept as " << kept << Qt::endl;
    changed = true;
    return {};
}

QVariantMap childDictionary(const QVariantMap& parent, const QString& name, bool& changed)
{
    const auto found = parent.constFind(name);
    if (found != parent.cend() && found->typeId() == QMetaType::QVariantMap)
        return found->toMap();
    changed = true;
    return {};
}

void setText(QVariantMap& entry, const char* name, const QString& value, bool& changed)
{
    const auto found = entry.constFind(key(name));
    if (found != entry.cend() && found->typeId() == QMetaType::QString && found->toString() == value)
        return;
    entry.insert(key(name), value);
    changed = true;
}

// Written beside the old list and renamed over it, with its group and mode
// set through the open file, so a crash leaves the old list whole.
bool writeList(const QString& path, const QVariantMap& root, QTextStream& errors)
{
    QString error;
    const auto xml = PropertyList::toXml(root, &error);
    if (!xml) {
        errors << "TSRLauncherRegistrar: cannot encode the launcher list: " << error << Qt::endl;
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        errors << "TSRLauncherRegistrar: cannot write " << path << ": " << file.errorString() << Qt::endl;
        return false;
    }
    if (file.write(*xml) != xml->size() || !file.flush() || ::fsync(file.handle()) != 0
        || !shareDescriptor(file.handle(), errors, path)) {
        errors << "TSRLauncherRegistrar: cannot write " << path << ": " << file.errorString() << Qt::endl;
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        errors << "TSRLauncherRegistrar: cannot replace " << path << ": " << file.errorString() << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

LauncherRegistrationPlaces currentLauncherRegistrationPlaces()
{
    const QString bundle = QFileInfo(Bundle::mainBundle().bundlePath()).canonicalFilePath();
    return {PlatformPaths::dataDir() + QLatin1Char('/') + key(kListName),
            bundle.isEmpty() ? Bundle::mainBundle().bundlePath() : bundle};
}

int checkAppVersion(const QString& bundlePath)
{
    return Bundle(bundlePath).version() == QStringLiteral(TESSARO_VERSION) ? 1 : 0;
}

int checkAppVersion()
{
    return checkAppVersion(currentLauncherRegistrationPlaces().bundlePath);
}

int CreateBrevantPlist(const LauncherRegistrationPlaces& places, QTextStream& errors)
{
    const QString& path = places.listPath;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !PlatformPaths::ensurePrivateDir(folder)) {
        errors << "TSRLauncherRegistrar: cannot create " << folder << Qt::endl;
        return 0;
    }
    if (listState(path) == ListState::NotAFile) {
        errors << "TSRLauncherRegistrar: " << path << " is not a regular file; left as it is" << Qt::endl;
        return 0;
    }

    bool changed = false;
    QVariantMap root = readList(path, changed, errors);
    QVariantMap applications = childDictionary(root, key(kApplications), changed);
    QVariantMap entry = childDictionary(applications, key(kEntryKey), changed);

    setText(entry, kAppPath, places.bundlePath, changed);
    // The version is stored on every run once the installed folder is ours,
    // so the list is rewritten even when nothing else differs.
    if (checkAppVersion(places.bundlePath) == 1) {
        entry.insert(key(kVersion), QStringLiteral(TESSARO_VERSION));
        changed = true;
    }
    setText(entry, kAppName, key(kAppNameValue), changed);

    if (changed) {
        applications.insert(key(kEntryKey), entry);
        root.insert(key(kApplications), applications);
        if (writeList(path, root, errors))
            return 0;
    }
    if (listState(path) == ListState::Regular)
        shareExistingList(path, errors);
    return 0;
}

int CreateBrevantPlist()
{
    QTextStream errors(stderr);
    return CreateBrevantPlist(currentLauncherRegistrationPlaces(), errors);
}
