#include "DirInfo.h"

#include "FileOps.h"

#include <QDateTime>
#include <QTimeZone>

#include <sys/stat.h>

DirInfo DirInfo::forFolder(const QString& path)
{
    DirInfo info;
    if (path.isEmpty())
        return info;
    info.pathNSStr = path;
    info.url = QUrl::fromLocalFile(path);
    struct stat status { };
    // The name's own bytes, so that a folder named in another encoding is found.
    if (::stat(FileOps::nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
        info.ok = true;
        info.dirID = static_cast<qint64>(status.st_ino);
        info.modDate = QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, QTimeZone::utc()).toString(Qt::ISODate);
    }
    return info;
}
