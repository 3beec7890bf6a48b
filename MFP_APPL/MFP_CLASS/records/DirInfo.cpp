#include "DirInfo.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

DirInfo DirInfo::forFolder(const QString& path)
{
    DirInfo info;
    if (path.isEmpty())
        return info;
    info.pathNSStr = path;
    info.url = QUrl::fromLocalFile(path);
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
        info.ok = true;
        info.dirID = static_cast<qint64>(status.st_ino);
        info.modDate = QFileInfo(path).lastModified().toUTC().toString(Qt::ISODate);
    }
    return info;
}
