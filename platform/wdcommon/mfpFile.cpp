/*
 * Names, joins and makes today's save sub-folder, each step building on the one before.
 */
#include "mfpFile.h"

#include "Clock.h"
#include "LocalizedString.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

QString mfp_File_TodaySubDirName()
{
    return LocalizedString(QStringLiteral("Save_")) + Clock::current().now().toString(QStringLiteral("yyyyMMdd"));
}

QString mfp_File_MakePathTodaySubDir(int, const QString& folder)
{
    return folder + QLatin1Char('/') + mfp_File_TodaySubDirName();
}

StatusCode mfp_File_CreateTodaySubDir(const QString& folder, QString* made, bool* created)
{
    const QString today = mfp_File_MakePathTodaySubDir(0, folder);
    *created = false;
    // An entry that already exists counts as success only if it is a folder; a plain file of that
    // name is a failure. The parent folder must exist, as mkdir makes one level.
    if (::mkdir(QFile::encodeName(today).constData(), 0777) == 0)
        *created = true;
    else if (errno != EEXIST || !QFileInfo(today).isDir())
        return lastErrnoStatus();
    *made = today;
    return kNoErr;
}
