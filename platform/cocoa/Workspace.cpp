#include "Workspace.h"

#include "Clock.h"
#include "FileOps.h"
#include "ProcessLauncher.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Workspace {

namespace {
bool callFileManager(const QString& method, const QStringList& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface fileManager(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                               QStringLiteral("org.freedesktop.FileManager1"), bus);
    if (!fileManager.isValid())
        return false;
    QStringList urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path).toString());
    const QDBusMessage reply = fileManager.call(method, urls, QString());
    return reply.type() == QDBusMessage::ReplyMessage;
}
} // namespace

namespace {
bool answer(bool done, const ProcessLauncher::HelperEnded& ended)
{
    if (ended)
        ended(done ? HelperEnd::HandedOn : HelperEnd::Failed);
    return done;
}
} // namespace

bool openURL(const QUrl& url, ProcessLauncher::HelperEnded ended)
{
    if (!url.isValid())
        return answer(false, ended);
    return ProcessLauncher::shared().startHelper(QStringLiteral("xdg-open"), {url.toString()}, std::move(ended));
}

bool revealFiles(const QStringList& paths, ProcessLauncher::HelperEnded ended)
{
    if (paths.isEmpty())
        return answer(false, ended);
    if (callFileManager(QStringLiteral("ShowItems"), paths))
        return answer(true, ended);
    return openURL(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()), std::move(ended));
}

bool revealFolder(const QString& folder, ProcessLauncher::HelperEnded ended)
{
    if (callFileManager(QStringLiteral("ShowFolders"), {folder}))
        return answer(true, ended);
    return openURL(QUrl::fromLocalFile(folder), std::move(ended));
}

namespace {

// The trash of the user's data folder by the bytes of the names (the
// FreeDesktop trash, version 1.0): the file system's name of a file need not
// be UTF-8, and Qt's trash knows a file only by a name it can encode. The
// file must lie on the data folder's file system.
bool recycleByBytes(const QString& dataHome, const QString& path)
{
    const QByteArray source = FileOps::nativePath(path);
    const QByteArray trash = FileOps::nativePath(dataHome) + "/Trash";
    for (const QByteArray& folder : { trash, trash + "/files", trash + "/info" }) {
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    QByteArray name = source.mid(source.lastIndexOf('/') + 1);
    const QByteArray stem = name;
    const QByteArray info = "[Trash Info]\nPath=" + source.toPercentEncoding("/") + "\nDeletionDate="
        + Clock::current().now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
    // The info file, made exclusively, reserves the name in the trash.
    for (int copy = 2; copy < 1000; ++copy) {
        const QByteArray infoPath = trash + "/info/" + name + ".trashinfo";
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                return false;
            name = stem + ' ' + QByteArray::number(copy);
            continue;
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        ::close(fd);
        const StatusCode moved = written
            ? FileOps::renameNoReplace(path, FileOps::pathFromNative(trash + "/files/" + name))
            : kIoErr;
        if (moved == kNoErr)
            return true;
        ::unlink(infoPath.constData());
        if (moved != kDupFNErr)
            return false;
        name = stem + ' ' + QByteArray::number(copy);
    }
    return false;
}

} // namespace

bool recycle(const QString& path)
{
    // Without the user's data folder the trash would be set up in the
    // current folder, where no one looks for it: make the folder first, and
    // take back a file that went anywhere but an absolute trash.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return false;
    if (!QFileInfo(dataHome).isDir()) {
        if (!QDir().mkpath(dataHome))
            return false;
        QFile::setPermissions(dataHome, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (FileOps::nativePath(path) != QFile::encodeName(path))
        return recycleByBytes(dataHome, path);
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (QDir::isAbsolutePath(inTrash))
        return true;
    QFile::rename(inTrash, path);
    const QFileInfo placed(inTrash);
    QFile::remove(placed.absolutePath() + QStringLiteral("/../info/") + placed.fileName() + QStringLiteral(".trashinfo"));
    return false;
}

} // namespace Workspace
