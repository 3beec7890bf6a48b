/*
 * Makes sure that the folders for saved pictures exist and keeps them in gMFPGlobal: the pictures
 * folder, the default automatic-save folder inside it, and a folder for today inside the
 * automatic-save folder. Each needs the one before, so today's folder is tried only when the check
 * ahead of it succeeded. resolveTessaroDir, which resolveSaveDirPath falls back on, alerts the
 * user to a failure; the functions that return a status leave that to their caller.
 */
#include "SaveFolders.h"

#include "MFPGlobalRecord.h"
#include "mfpAlert.h"

#include "Clock.h"
#include "LocalizedString.h"
#include "PlatformPaths.h"
#include "StatusCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Makes the folder when missing (with the user's umask: the user saves
// there); the status of the failure otherwise.
StatusCode makeFolder(const QString& path, DirInfo* info)
{
    // EEXIST is no failure here: something else may have made the folder between the test and
    // mkdir, and forFolder then decides.
    if (!isFolder(path) && ::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST)
        return lastErrnoStatus();
    *info = DirInfo::forFolder(path);
    return info->ok ? kNoErr : kFnfErr;
}

StatusCode lookUpPictures(DirInfo* pictures)
{
    const QString path = PlatformPaths::picturesDir();
    if (!QDir().mkpath(path))
        return kAccessDeniedErr;
    *pictures = DirInfo::forFolder(path);
    return pictures->ok ? kNoErr : kFnfErr;
}

} // namespace

namespace SaveFolders {

bool resolveTessaroDir(bool makeTodayDir)
{
    const StatusCode status = checkAutoSaveDir(makeTodayDir);
    if (status == kNoErr)
        return true;
    mfp_Alert_ForWriteFile(status, nullptr);
    return false;
}

QString resolveSaveDirPath(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    // Read after the check, which may have put a new folder into the record.
    return resolveTessaroDir(false) ? gMFPGlobal.autoSaveDir.pathNSStr : QString();
}

StatusCode checkAutoSaveDir(bool makeTodayDir)
{
    MFPGlobalRecord& g = gMFPGlobal;
    StatusCode result = kNoErr;
    if (g.autoSaveDir.ok) {
        result = isFolder(g.autoSaveDir.pathNSStr) ? kNoErr : makeDefaultAutoSaveDir();
        // The pictures folder is checked even when the automatic-save folder is there, and a
        // failed lookup fails the whole check.
        if (!g.picturesDir.ok || !isFolder(g.picturesDir.pathNSStr))
            result = lookUpPictures(&g.picturesDir);
    } else {
        result = makeDefaultAutoSaveDir();
    }
    if (makeTodayDir && result == kNoErr)
        result = makeTodaySaveDir();
    return result;
}

StatusCode makeDefaultAutoSaveDir()
{
    MFPGlobalRecord& g = gMFPGlobal;
    StatusCode status = lookUpPictures(&g.picturesDir);
    if (status != kNoErr)
        return status;
    const QString path = g.picturesDir.pathNSStr + QLatin1Char('/') + LocalizedString(QStringLiteral("Tessaro"));
    status = makeFolder(path, &g.autoSaveDir);
    if (status != kNoErr)
        return status;
    // Every slot of the last-used folders is pointed at this folder, replacing what was
    // remembered.
    g.lastSaveDirs.fill(g.autoSaveDir.pathNSStr);
    return kNoErr;
}

StatusCode makeTodaySaveDir()
{
    MFPGlobalRecord& g = gMFPGlobal;
    // Today's folder lies in the automatic-save folder, which is made sure of first.
    const QString name = LocalizedString(QStringLiteral("Save_"))
        + Clock::current().now().toString(QStringLiteral("yyyyMMdd"));
    return makeFolder(g.autoSaveDir.pathNSStr + QLatin1Char('/') + name, &g.todaySaveDir);
}

} // namespace SaveFolders
