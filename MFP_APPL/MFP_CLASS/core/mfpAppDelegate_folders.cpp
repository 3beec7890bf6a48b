// The save folders the jobs start from, the limits a picture must keep to be
// saved in some forms, and the list of scanned pages lent to the core.

#include "mfpAppDelegate.h"

#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "mfpAlert.h"

#include "CIntakery.h"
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

constexpr double kMinimumResolution = 75;
constexpr double kMaximumResolution = 600;
constexpr int kHighCompressionMaxSide = 10'500;
constexpr int kMaxSide = 10'000;
constexpr qsizetype kMaxScanedFiles = 1'000;

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Makes the folder when missing (with the user's umask: the user saves
// there); the status of the failure otherwise.
StatusCode makeFolder(const QString& path, DirInfo* info)
{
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

// False when the resolution reads and lies outside what the output allows.
bool resolutionAllowed(const QUrl& file)
{
    double horizontal = 0;
    double vertical = 0;
    if (CIntakery::GetFileResolutionFromURL(file, &horizontal, &vertical) != kNoErr)
        return true;
    return std::max(horizontal, vertical) >= kMinimumResolution && std::min(horizontal, vertical) <= kMaximumResolution;
}

} // namespace

bool mfpAppDelegate::mResolveTessaroDir(bool makeTodayDir)
{
    const StatusCode status = mCheckAutoSaveDir(makeTodayDir);
    if (status == kNoErr)
        return true;
    mfp_Alert_ForWriteFile(status, nullptr);
    return false;
}

QString mfpAppDelegate::mResolveSaveDirPath(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    return mResolveTessaroDir(false) ? gMFPGlobal.autoSaveDir.pathNSStr : QString();
}

StatusCode mfpAppDelegate::mCheckAutoSaveDir(bool makeTodayDir)
{
    MFPGlobalRecord& g = gMFPGlobal;
    StatusCode result = kNoErr;
    if (g.autoSaveDir.ok) {
        result = isFolder(g.autoSaveDir.pathNSStr) ? kNoErr : mMakeDefaultAutoSaveDir();
        if (!g.picturesDir.ok || !isFolder(g.picturesDir.pathNSStr))
            result = lookUpPictures(&g.picturesDir);
    } else {
        result = mMakeDefaultAutoSaveDir();
    }
    if (makeTodayDir && result == kNoErr)
        result = mMakeTodaySaveDir();
    return result;
}

StatusCode mfpAppDelegate::mMakeDefaultAutoSaveDir()
{
    MFPGlobalRecord& g = gMFPGlobal;
    StatusCode status = lookUpPictures(&g.picturesDir);
    if (status != kNoErr)
        return status;
    const QString path = g.picturesDir.pathNSStr + QLatin1Char('/') + LocalizedString(QStringLiteral("Tessaro"));
    status = makeFolder(path, &g.autoSaveDir);
    if (status != kNoErr)
        return status;
    g.lastSaveDirs.fill(g.autoSaveDir.pathNSStr);
    return kNoErr;
}

StatusCode mfpAppDelegate::mMakeTodaySaveDir()
{
    MFPGlobalRecord& g = gMFPGlobal;
    // Today's folder lies in the automatic-save folder, which is made sure of first.
    const QString name = LocalizedString(QStringLiteral("Save_"))
        + Clock::current().now().toString(QStringLiteral("yyyyMMdd"));
    return makeFolder(g.autoSaveDir.pathNSStr + QLatin1Char('/') + name, &g.todaySaveDir);
}

bool mfpAppDelegate::mPDFHighCompressionAvailable(const QUrl& file)
{
    std::int32_t depth = 0;
    if (CIntakery::GetImageDepthFromURL(file, &depth) == kNoErr && depth == 1)
        return false;
    if (!resolutionAllowed(file))
        return false;
    QRect bounds;
    if (CIntakery::GetFileInfoFromURL(file, &bounds, nullptr) != kNoErr)
        return true;
    return bounds.width() <= kHighCompressionMaxSide && bounds.height() <= kHighCompressionMaxSide;
}

bool mfpAppDelegate::mCheckResolutionAvailable(const QUrl& file)
{
    return resolutionAllowed(file);
}

bool mfpAppDelegate::mCheckSizeAvailable(const QUrl& file)
{
    QRect bounds;
    CIntakery::GetFileInfoFromURL(file, &bounds, nullptr);
    return bounds.width() <= kMaxSide && bounds.height() <= kMaxSide;
}

bool mfpAppDelegate::mSetScanedFilesBuffer(const QList<QUrl>& files)
{
    if (files.size() > kMaxScanedFiles) {
        qCWarning(lcCore) << files.size() << "scanned files refused: the list holds" << kMaxScanedFiles;
        return false;
    }
    mLSG_ScanedFilesBuffer_URL = files;
    mLSG_NumScanedFiles = static_cast<std::int32_t>(files.size());
    return true;
}
