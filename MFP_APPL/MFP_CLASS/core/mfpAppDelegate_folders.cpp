// The core's names for the save folders and the output limits, the clean-up
// of the save folders at start, and the list of scanned pages lent to the core.

#include "mfpAppDelegate.h"

#include "AppDelegateBridge.h"
#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "OutputLimits.h"
#include "SaveFolders.h"
#include "mfpAlert.h"
#include "mfpApplPrefDelegate.h"
#include "mfpPicViewManage.h"

#include "DialogService.h"

#include <QDialog>

#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "mfpFile.h"

#include <algorithm>
#include <cstring>

namespace {

// A path may fill the whole array with no closing NUL, so the length search stops at
// kActionPathBytes instead of running past the end.
QString storedPath(const char (&path)[kActionPathBytes])
{
    return QFile::decodeName(QByteArray(path, static_cast<qsizetype>(::strnlen(path, kActionPathBytes))));
}

// The folders an action saves into: its destination and the folder of the
// PDF its pages are added to.
void addActionFolders(const ScanActionInfo& info, QSet<QString>* folders)
{
    // An action with no destination puts an empty string in the set; removeStaleSaveTemporaries
    // drops it with its absolute-path test.
    folders->insert(storedPath(info.folderCStr));
    const QString added = storedPath(info.addSrcFileCStr);
    // An action that adds to no PDF contributes nothing here. Otherwise the folder goes in, not
    // the file: "/a/b/c.pdf" adds "/a/b".
    if (!added.isEmpty())
        folders->insert(QFileInfo(added).absolutePath());
}

// The dated sub-folders saves make in `folder` ("Save_20240101"): a save
// killed in one left its temporary there, and no later save may go there.
// Real folders only, never a link.
QStringList datedSubFolders(const QString& folder)
{
    // Taking today's name and cutting the eight date characters keeps this prefix in step with the
    // names saves use. chopped needs a name of at least eight characters.
    const QString prefix = mfp_File_TodaySubDirName().chopped(8);
    QStringList found;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString name = entry.fileName();
        // A name shorter than the prefix gives an empty view, which the length test below then
        // refuses.
        const QStringView date = QStringView(name).mid(prefix.size());
        // Only the form is tested, not the calendar: "Save_99999999" passes, "Save_2024" and
        // "Save_20240101b" do not. The explicit range admits ASCII digits alone, where
        // QChar::isDigit would take digits of other scripts too.
        if (name.startsWith(prefix) && date.size() == 8
            && std::ranges::all_of(date, [](QChar c) { return c >= u'0' && c <= u'9'; }))
            found << entry.filePath();
    }
    return found;
}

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

StatusCode mfpAppDelegate::mSetPicFolder(const QString& path)
{
    return SaveFolders::setPicFolder(path);
}

bool mfpAppDelegate::mSelectFirstSplPicDir()
{
    const MFPGlobalRecord& g = gMFPGlobal;
    FileChooserRequest request;
    // The chooser opens in the pictures folder when that is usable, otherwise in the auto-save
    // folder.
    request.startFolder = g.picturesDir.ok && !g.picturesDir.pathNSStr.isEmpty() ? g.picturesDir.pathNSStr
                                                                                 : g.autoSaveDir.pathNSStr;
    request.parent = mainWindow();
    const QString chosen = DialogService::shared().chooseFolder(request);
    // A cancelled chooser returns an empty path, so true means that a folder was chosen and also
    // accepted by mSetPicFolder.
    return !chosen.isEmpty() && mSetPicFolder(chosen) == kNoErr;
}

bool mfpAppDelegate::mApplPrefDlog()
{
    MFPGlobalRecord& g = gMFPGlobal;
    // Called for its side effects, with the answer ignored: it refreshes the printers' addresses
    // and adds records for new printers before the dialog is filled.
    mCheckMACAddress();
    if (mfpPicViewManage::registered() && mfpPicViewManage::registered()->mGetProgressSheetDisplaying()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_TESRX_MSG_15"), QString(), nullptr, nullptr);
        return false;
    }
    // The delegate is made on first use and kept. mApplPrefDelegate owns it, while registered()
    // holds a plain pointer that must not outlive it.
    if (!mfpApplPrefDelegate::registered()) {
        mApplPrefDelegate = std::make_unique<mfpApplPrefDelegate>();
        mfpApplPrefDelegate::registered() = mApplPrefDelegate.get();
    }
    mfpApplPrefDelegate* pref = mfpApplPrefDelegate::registered();
    // The dialog is set up again at each opening, so it starts from the present auto-save folder
    // and not from what an earlier, cancelled visit left.
    if (!pref->mInitDialog(g.autoSaveDir.pathNSStr) || !pref->mGetDialog())
        return false;
    QDialog* dialog = pref->mGetDialog();
    const int answer = DialogService::shared().runModal(*dialog);
    dialog->hide();
    // Cancelling ends here: the new folder is not adopted and the main window is not refreshed.
    if (answer != QDialog::Accepted)
        return false;
    if (mfpApplPrefDelegate::changePrinter == 1)
        AppDelegateBridge::sharedAppDelegateBridge().updateMainWindowTabView();
    SaveFolders::adoptAutoSaveDir(pref->mGetSelectedDir());
    return true;
}

void mfpAppDelegate::removeStaleSaveTemporaries()
{
    const MFPGlobalRecord& g = gMFPGlobal;
    // A set, because several settings often name the same folder, which then needs one entry only.
    QSet<QString> folders {g.autoSaveDir.pathNSStr, g.todaySaveDir.pathNSStr, g.picturesDir.pathNSStr};
    for (const QString& folder : g.lastSaveDirs)
        folders.insert(folder);
    {
        // The lock covers the collecting only. The paths are copied into the set, so the slow disk
        // work below runs with the records unlocked.
        const HandleLock<PrinterPref> records(mPrinterPrefs);
        for (const PrinterPref& record : records.records()) {
            for (const ScanActionInfo& action : record.oneClickPref)
                addActionFolders(action, &folders);
            for (const auto& operations : record.pushScanPref.pushScanInfo)
                for (const ScanActionInfo& action : operations)
                    addActionFolders(action, &folders);
        }
    }
    for (const QString& folder : std::as_const(folders)) {
        // Drops empty entries as well as relative ones, which would be resolved against the
        // current directory and sweep an unrelated folder.
        if (!QDir::isAbsolutePath(folder))
            continue;
        for (const QString& swept : QStringList {folder} + datedSubFolders(folder)) {
            if (const int removed = FileOps::removeStaleTemporaries(swept))
                qCInfo(lcCore) << "removed" << removed << "temporaries a killed save left in" << swept;
        }
    }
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

bool mfpAppDelegate::mPDFSizeAvailable(const QUrl& file, bool* isCreator)
{
    return OutputLimits::pdfSizeAvailable(file, isCreator);
}

bool mfpAppDelegate::mSetScanedFilesBuffer(const QList<QUrl>& files)
{
    // A list that is too long is refused whole, and the former list and count stay. Exactly
    // kMaxScanedFiles files are still accepted.
    if (files.size() > kMaxScanedFiles) {
        qCWarning(lcCore) << files.size() << "scanned files refused: the list holds" << kMaxScanedFiles;
        return false;
    }
    // List and count are set together; whoever changes one must change the other.
    mLSG_ScanedFilesBuffer_URL = files;
    mLSG_NumScanedFiles = static_cast<std::int32_t>(files.size());
    return true;
}
