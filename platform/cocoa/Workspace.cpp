#include "Workspace.h"

#include "ProcessLauncher.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

bool openURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return ProcessLauncher::shared().startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

bool revealFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    if (callFileManager(QStringLiteral("ShowItems"), paths))
        return true;
    return openURL(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
}

bool revealFolder(const QString& folder)
{
    if (callFileManager(QStringLiteral("ShowFolders"), {folder}))
        return true;
    return openURL(QUrl::fromLocalFile(folder));
}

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
