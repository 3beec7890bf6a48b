// The core's names for the save folders and the output limits, and the list
// of scanned pages lent to the core.

#include "mfpAppDelegate.h"

#include "CoreLog_p.h"
#include "OutputLimits.h"
#include "SaveFolders.h"

namespace {

constexpr qsizetype kMaxScanedFiles = 1'000;

} // namespace

bool mfpAppDelegate::mResolveTessaroDir(bool makeTodayDir)
{
    return SaveFolders::resolveTessaroDir(makeTodayDir);
}

QString mfpAppDelegate::mResolveSaveDirPath(const QString& path)
{
    return SaveFolders::resolveSaveDirPath(path);
}

StatusCode mfpAppDelegate::mCheckAutoSaveDir(bool makeTodayDir)
{
    return SaveFolders::checkAutoSaveDir(makeTodayDir);
}

StatusCode mfpAppDelegate::mMakeDefaultAutoSaveDir()
{
    return SaveFolders::makeDefaultAutoSaveDir();
}

StatusCode mfpAppDelegate::mMakeTodaySaveDir()
{
    return SaveFolders::makeTodaySaveDir();
}

bool mfpAppDelegate::mPDFHighCompressionAvailable(const QUrl& file)
{
    return OutputLimits::pdfHighCompressionAvailable(file);
}

bool mfpAppDelegate::mCheckResolutionAvailable(const QUrl& file)
{
    return OutputLimits::resolutionAvailable(file);
}

bool mfpAppDelegate::mCheckSizeAvailable(const QUrl& file)
{
    return OutputLimits::sizeAvailable(file);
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
