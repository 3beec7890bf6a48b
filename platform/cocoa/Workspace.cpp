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
