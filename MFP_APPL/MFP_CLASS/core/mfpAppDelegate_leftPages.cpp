// Pages a killed run left in the scan temporary folder: the user keeps them,
// and the document panel shows them as if just scanned, or lets them go; only
// then are they removed.

#include "mfpAppDelegate.h"

#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "mfpAlert.h"
#include "mfpUtil.h"

#include "AlertService.h"
#include "LocalizedString.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// The page folders of panel scans, one-click jobs and push scans; the first
// is the document panel's own.
const QString kPanelPageFolder = QStringLiteral("SCN_MFP");
const QStringList kPageFolders{kPanelPageFolder, QStringLiteral("OSCN_MFP"), QStringLiteral("PSCN_MFP*")};
const QStringList kPageFiles{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
    QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.bmp"), QStringLiteral("*.pdf")};

enum class LeftPagesAnswer { Keep, Discard, NotNow };

LeftPagesAnswer askAboutLeftPages(qsizetype count)
{
    const QString key = QStringLiteral("IDS_START_KEEP_PAGES");
    AlertRequest request;
    request.messageKey = key;
    request.messageText = LocalizedCount(key, count);
    request.alertType = 1;
    request.buttons = {LocalizedString(QStringLiteral("IDS_START_KEEP_PAGES_KEEP")),
        LocalizedString(QStringLiteral("IDS_START_KEEP_PAGES_DISCARD"))};
    request.protectsWork = true;
    switch (AlertService::shared().runAlert(request)) {
    case 0: return LeftPagesAnswer::Keep;
    case AlertService::kNotNow: return LeftPagesAnswer::NotNow;
    default: return LeftPagesAnswer::Discard;
    }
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
    // In the order they were scanned, whichever job wrote them.
    std::ranges::stable_sort(pages, [](const QString& a, const QString& b) {
        const QFileInfo first(a);
        const QFileInfo second(b);
        if (first.lastModified() != second.lastModified())
            return first.lastModified() < second.lastModified();
        return first.fileName() < second.fileName();
    });
    if (!pages.isEmpty()) {
        qCInfo(lcCore) << pages.size() << "pages an earlier run left in" << pageFolders;
        const LeftPagesAnswer answer = askAboutLeftPages(pages.size());
        if (answer == LeftPagesAnswer::NotNow) {
            // Nobody answered: the session ended. The pages stay as they are.
            gMFPGlobal.pagesWaitForNextStart = true;
            return;
        }
        if (answer == LeftPagesAnswer::Keep) {
            // Pages that could not be gathered stay for the next start.
            if (!keepLeftPages(folder + QLatin1Char('/') + kPanelPageFolder, pages, &mKeptPages))
                return;
        }
    }
    for (const QString& name : pageFolders) {
        // The kept pages lie in the document panel's folder now.
        if (!(name == kPanelPageFolder && !mKeptPages.isEmpty()))
            removeTree(folder + QLatin1Char('/') + name, true);
    }
}

void mfpAppDelegate::deleteWorkFolderBesidePages()
{
    const QString work = QFileInfo(gMFPGlobal.workDir.pathNSStr).absoluteFilePath();
    const QString scanTemp = QFileInfo(gMFPGlobal.scanTempDir.pathNSStr).absoluteFilePath();
    QStringList kept;
    for (const QString& name :
         QDir(scanTemp).entryList(kPageFolders, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        kept << QDir(scanTemp).filePath(name);
    qCInfo(lcCore) << "scanned pages wait for the next start in" << kept;
    // Down the work folder: a folder that holds kept pages is entered, one
    // that is kept stays, every other entry goes.
    QStringList folders{work};
    while (!folders.isEmpty()) {
        const QDir folder(folders.takeFirst());
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QString path = entry.absoluteFilePath();
            if (kept.contains(path))
                continue;
            const bool holdsKept = entry.isDir() && !entry.isSymLink()
                && std::ranges::any_of(kept, [&path](const QString& page) { return page.startsWith(path + u'/'); });
            if (holdsKept)
                folders << path;
            else
                removeTree(path, true);
        }
    }
}

bool mfpAppDelegate::keepLeftPages(const QString& panelFolder, const QStringList& pages, QStringList* kept)
{
    kept->clear();
    if (!QDir().mkpath(panelFolder)) {
        mfp_Alert_ForWriteFile(kAccessDeniedErr, nullptr, panelFolder);
        return false;
    }
    const QString panelPath = QFileInfo(panelFolder).absoluteFilePath();
    for (const QString& page : pages) {
        const QFileInfo source(page);
        if (source.absolutePath() == panelPath) {
            *kept << source.absoluteFilePath();
            continue;
        }
        // A move within the work folder; no page already there is replaced.
        QString moved;
        const StatusCode status = mfp_Util_MoveToFreeName(
            page, panelFolder, source.completeBaseName(), QLatin1Char('.') + source.suffix(), &moved);
        if (status != kNoErr) {
            mfp_Alert_ForWriteFile(status, nullptr, panelFolder);
            kept->clear();
            return false;
        }
        qCInfo(lcCore) << "kept" << page << "as" << moved;
        *kept << moved;
    }
    return true;
}
