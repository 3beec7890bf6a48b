// Pages a killed run left in the scan temporary folder: the user keeps them
// in today's save folder or lets them go, and only then are they removed.

#include "mfpAppDelegate.h"

#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "SaveFolders.h"
#include "mfpAlert.h"
#include "mfpUtil.h"
#include "mfpFile.h"

#include "AlertService.h"
#include "LocalizedString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The page folders of panel scans, one-click jobs and push scans.
const QStringList kPageFolders{QStringLiteral("SCN_MFP"), QStringLiteral("OSCN_MFP"), QStringLiteral("PSCN_MFP*")};
const QStringList kPageFiles{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
    QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.bmp"), QStringLiteral("*.pdf")};

bool userKeepsPages(qsizetype count, const QString& folder)
{
    const QString key = QStringLiteral("IDS_START_KEEP_PAGES");
    AlertRequest request;
    request.messageKey = key;
    request.messageText = LocalizedString(key).arg(QString::number(count), QDir::toNativeSeparators(folder));
    request.alertType = 1;
    request.buttons = {LocalizedString(QStringLiteral("IDS_START_KEEP_PAGES_KEEP")),
        LocalizedString(QStringLiteral("IDS_START_KEEP_PAGES_DISCARD"))};
    return AlertService::shared().runAlert(request) == 0;
}

} // namespace

void mfpAppDelegate::deleteOldPageFolders()
{
    const QString folder = gMFPGlobal.scanTempDir.pathNSStr;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QStringList pageFolders
        = QDir(folder).entryList(kPageFolders, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    QStringList pages;
    for (const QString& name : pageFolders) {
        const QDir pageFolder(folder + QLatin1Char('/') + name);
        for (const QString& file : pageFolder.entryList(kPageFiles, QDir::Files, QDir::Name))
            pages << pageFolder.filePath(file);
    }
    if (!pages.isEmpty()) {
        qCInfo(lcCore) << pages.size() << "pages an earlier run left in" << pageFolders;
        const QString today = gMFPGlobal.autoSaveDir.pathNSStr.isEmpty()
            ? QString()
            : mfp_File_MakePathTodaySubDir(0, gMFPGlobal.autoSaveDir.pathNSStr);
        if (userKeepsPages(pages.size(), today.isEmpty() ? LocalizedString(QStringLiteral("Tessaro")) : today)) {
            mKeptPagesFolder = keepLeftPages(pages);
            // Pages that could not be kept stay for the next start.
            if (mKeptPagesFolder.isEmpty())
                return;
        }
    }
    for (const QString& name : pageFolders)
        removeTree(folder + QLatin1Char('/') + name, true);
}

QString mfpAppDelegate::keepLeftPages(const QStringList& pages)
{
    if (!SaveFolders::resolveTessaroDir(true))
        return {};
    const QString folder = gMFPGlobal.todaySaveDir.pathNSStr;
    for (const QString& page : pages) {
        const QFileInfo source(page);
        // Copied under a hidden name, then moved to a free name: the work
        // folder may lie on another file system, and no file is replaced.
        const QString copy = folder + QStringLiteral("/.kept-") + source.fileName();
        QFile::remove(copy);
        StatusCode status = QFile::copy(page, copy) ? kNoErr : kIoErr;
        QString kept;
        if (status == kNoErr) {
            status = mfp_Util_MoveToFreeName(
                copy, folder, source.completeBaseName(), QLatin1Char('.') + source.suffix(), &kept);
        }
        if (status != kNoErr) {
            QFile::remove(copy);
            mfp_Alert_ForWriteFile(status, nullptr, folder);
            return {};
        }
        qCInfo(lcCore) << "kept" << page << "as" << kept;
    }
    return folder;
}
