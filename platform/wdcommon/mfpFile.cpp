#include "mfpFile.h"

#include "Clock.h"
#include "LocalizedString.h"

QString mfp_File_TodaySubDirName()
{
    return LocalizedString(QStringLiteral("Save_")) + Clock::current().now().toString(QStringLiteral("yyyyMMdd"));
}

QString mfp_File_MakePathTodaySubDir(int, const QString& folder)
{
    return folder + QLatin1Char('/') + mfp_File_TodaySubDirName();
}
