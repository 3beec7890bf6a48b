#include "DeviceLock_p.h"

#include "FileOps.h"
#include "PlatformPaths.h"

#include <QUrl>

namespace DeviceLock {

QString pathFor(const QString& deviceName)
{
    const QString runtime = PlatformPaths::runtimeDir();
    if (runtime.isEmpty() || deviceName.isEmpty())
        return {};
    // Device names hold ':' and may hold '/'; percent-encoding keeps the
    // file inside the runtime folder.
    const QByteArray encoded = QUrl::toPercentEncoding(deviceName, ":@+=,");
    return runtime + QLatin1Char('/') + QString::fromLatin1(encoded) + QStringLiteral(".lock");
}

bool isHeld(const QString& deviceName)
{
    const QString path = pathFor(deviceName);
    if (path.isEmpty())
        return false;
    // A lock rather than a flag in an object: a push-scan instance in
    // another process must see the scanner busy too.
    FileOps::FileLock probe(path, FileOps::FileLock::Wait::DontBlock);
    return !probe.isLocked();
}

} // namespace DeviceLock
