// The scan through the driver's window: its start, its pages, its end, what
// its pages may be saved as, and the save the save dialog arms.

#include "mfpAppDelegate.h"

#include "CoreLog_p.h"
#include "DriverScanSaveDialog.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "OneClickWindow.h"
#include "OutputLimits.h"
#include "PicViewNeighbours.h"
#include "SaveExecutor.h"
#include "SaveKinds.h"
#include "mfpAlert.h"
#include "mfpPicViewControlScan.h"
#include "mfpPicViewManage.h"
#include "mfpSaveFileParam.h"
#include "mfpSaveJob.h"
#include "mfpScanADFDuplexDlogDelegate.h"
#include "mfpUtil.h"

#include "CIntakery.h"
#include "CPlatenry.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "PlatformPaths.h"
#include "GeneralPref.h"
#include "PreferenceManager.h"
#include "mfpFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Pages wider than this are offered no PDF.
constexpr int kDriverScanPdfMaxWidth = 5'104;
// The first width refused for Pict: mLaunchVexlorCheckImage compares with >=, so a page exactly
// kPictMaxWidth wide still passes.
constexpr int kPictWidthLimit = OutputLimits::kPictMaxWidth + 1;

// The scanning panel in front, if any: it sees the driver's events first.
mfpPicViewControlScan* currentScanPanel()
{
    // Null both when no manager is registered and when the controller in front is of another type,
    // so callers test the result before use.
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    return manager ? dynamic_cast<mfpPicViewControlScan*>(manager->mGetCurrentViewController()) : nullptr;
}

// Called with false once the driver's window has started and with true when mAfterLaunchingVexlor
// ends the scan; the two calls must stay paired or the windows stay deaf to clicks.
void acceptLeftClicks(bool accept)
{
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(accept);
    if (OneClickWindow* window = OneClickWindow::currentWindow())
        window->setAcceptsLeftMouseEvent(accept);
}

Str255 dataSourceName()
{
    Str255 name;
    // Without a model description the name goes back as Str255 constructs it.
    if (gMFPGlobal.modelDescription)
        gMFPGlobal.modelDescription->getTwainDSName(0, &name);
    return name;
}

// The message of a driver error no panel reported.
void alertDriverError(int detail)
{
    const auto alert = [](const char* key) {
        mfp_Alert_StdOkAlert_ResStr(0, QLatin1String(key), {}, nullptr, nullptr);
    };
    switch (detail) {
    case kScanDetailPageLimit: {
        const QString key = QStringLiteral("IDS_DRIVERSCAN_PAGE_LIMIT");
        mfp_Alert_StdOkAlert_Filled(0, key, LocalizedString(key).arg(mfpAppDelegate::kMaxScanedFiles), nullptr);
        break;
    }
    case kScanDetailCoverOpen: alert("IDS_ERROR12_MSG_4"); break;
    case kScanDetailJammed: alert("IDS_ERROR12_MSG_5"); break;
    // Also takes the -1 that ScanCallback passes when the event carried no detail. Write errors
    // get the alert for files, whatever is left gets the general message.
    default:
        if (isScanWriteStatus(detail))
            mfp_Alert_ForWriteFile(static_cast<StatusCode>(detail), nullptr);
        else
            alert("IDS_ERROR12_MSG_7");
        break;
    }
}

} // namespace

// Starts the scan and returns without waiting for the save: pages and the end of the scan arrive
// through ScanCallback, and mAfterLaunchingVexlor then shows the save dialog. Each early return
// before mNowScanning is set leaves the menu and the clicks as they were, so there is nothing to
// restore.
void mfpAppDelegate::mLanchVexlor()
{
    MFPGlobalRecord& g = gMFPGlobal;
    MFPPCInfoManager::cuntUPPCInfo(QLatin1String(PCInfo::kUIOpenScannerDriver), 1);

    // The pages go to the scan folder: its volume is the one that must have room.
    const QString pageFolder = QStringLiteral("%1/%2").arg(g.scanTempDir.pathNSStr, QStringLiteral("SCN_MFP"));
    mfpPicViewControlScan* panel = currentScanPanel();
    // A panel can waive the space check for one scan; the flag is cleared below, so the next scan
    // checks again unless the panel sets it anew.
    if (!(panel && panel->mIsDiskSpaceCheckNon())) {
        if (!mfpConfirmScanWithLowDiskSpace(pageFolder))
            return;
    }
    if (panel)
        panel->mSetDiskSpaceCheckNon(false);

    // The reset below would drop a save still under way, and the new pages
    // replace the listed ones: that save ends first.
    while (mDriverScanSaveStep()) { }
    mLSG_SaveTarget = 0;
    mLSG_SaveSuccessed = 0;
    mLSG_NumScanedFiles = 0;
    mLSG_SaveRemain = 0;
    // Any status but kNoErr keeps driverScanSavePending false, so no save step runs on the new
    // pages until mArmDriverScanSave sets kNoErr.
    mLSG_Status = kUserCanceledErr;
    mNowBusy = false;

    if (!mCheckMACAddress()) {
        const bool choose = mfp_Alert_CustomOkCabcelAlert_ResStr(1, QStringLiteral("IDS_ERROR22_MSG_1"), QString(),
                                                                 LocalizedString(QStringLiteral("IDS_ERROR22_MSG_2")),
                                                                 LocalizedString(QStringLiteral("IDS_ERROR22_MSG_3")));
        if (choose)
            qCInfo(lcCore) << "the scanner selector does not exist yet";
        return;
    }

    CPlatenry* scanner = g.scanner;
    if (!scanner)
        return;
    scanner->SetDriverName(dataSourceName());
    if (!QFileInfo(g.scanTempDir.pathNSStr).isDir()) {
        PlatformPaths::ensurePrivateDir(g.scanTempDir.pathNSStr);
        // The record is built again after the folder is created, so that it describes a folder
        // that exists.
        g.scanTempDir = DirInfo::forFolder(g.scanTempDir.pathNSStr);
    }
    PlatformPaths::ensurePrivateDir(pageFolder);
    Str255 base;
    base.assign(QStringLiteral("IMG"));
    scanner->SetSavedFileInfo(base, QUrl::fromLocalFile(pageFolder));

    const int opened = scanner->OpenScanner(0);
    if (opened != 0) {
        qCInfo(lcCore) << "the scanner did not open for the driver window:" << opened;
        // Closed even though opening failed. Result 3 also gets an alert; the other failures are
        // only logged.
        scanner->CloseScanner();
        if (opened == 3)
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_2"), {}, nullptr, nullptr);
        return;
    }

    mLSG_NumScanedFiles = 0;
    mLSG_ScanedFilesBuffer_URL.clear();
    // Must be set before ScanWithUI: while it is false, ScanCallback drops written pages and
    // mAfterLaunchingVexlor returns at once.
    mNowScanning = true;
    if (panel)
        panel->mClearScanedFiles();
    const int result = scanner->ScanWithUI(&mfpAppDelegate::ScanCallback, nullptr);
    if (result != 0) {
        // Runs while mNowScanning is still true, otherwise it would return without closing the
        // scanner. The result is not 0, so no save dialog appears; 2 and 3 bring an alert, other
        // values end quietly.
        mAfterLaunchingVexlor(result, nullptr);
        mNowScanning = false;
        return;
    }
    mSetMainMenuEnable(false);
    acceptLeftClicks(false);
}

// Static, so it finds the delegate through sharedDelegate. The panel in front gets the event first
// and its answer is what the driver layer receives, or 0 without a panel callback; the list of
// pages and the end of the scan are handled here in both cases.
int mfpAppDelegate::ScanCallback(int pageIndex, int event, void* param, void* context)
{
    mfpAppDelegate* core = sharedDelegate();
    if (!core)
        return 0;
    int result = 0;
    bool panelReports = false;
    if (mfpPicViewControlScan* panel = currentScanPanel()) {
        if (const mfpPicViewControlScan::ScanCallback forward = panel->mGetCallbackFunc()) {
            // The page index travels as the pointer's value, not as an address: the receiver must
            // cast it back and not dereference it.
            result = static_cast<int>(
                forward(reinterpret_cast<void*>(static_cast<std::intptr_t>(pageIndex)), event, param, context));
            panelReports = true;
        }
    }
    switch (event) {
    case kScanEventPageWritten: {
        const auto* url = static_cast<const QUrl*>(param);
        if (!url || !core->mNowScanning)
            break;
        if (core->mLSG_NumScanedFiles >= kMaxScanedFiles) {
            // The layer ends the scan at the same count; the page is not listed.
            qCWarning(lcCore) << "driver-window page" << pageIndex << "beyond the list's" << kMaxScanedFiles;
            break;
        }
        // Brings the list to the counted length before appending, so that the new page lands at
        // the index equal to the count. With a count of 2 and three entries, the third is cut, the
        // new URL becomes entry 2 and the count 3.
        core->mLSG_ScanedFilesBuffer_URL.resize(core->mLSG_NumScanedFiles);
        core->mLSG_ScanedFilesBuffer_URL.append(*url);
        ++core->mLSG_NumScanedFiles;
        break;
    }
    // The codes passed on from here are 0 for finished, 5 for cancelled, 6 for an error and 7 for
    // no paper. Only 0 can lead to the save dialog; 5, 6 and 7 just close the scanner and restore
    // the windows.
    case kScanEventFinished: core->mAfterLaunchingVexlor(0, nullptr); break;
    case kScanEventCancelled: core->mAfterLaunchingVexlor(5, nullptr); break;
    case kScanEventError: {
        const int detail = param ? *static_cast<const int*>(param) : -1;
        // Without a panel nobody else tells the user why the scan ended.
        if (!panelReports && core->mNowScanning && !core->mNowBusy)
            alertDriverError(detail);
        // At the page limit the pages so far are kept and offered for saving.
        core->mAfterLaunchingVexlor(detail == kScanDetailPageLimit ? 0 : 6, nullptr);
        break;
    }
    case kScanEventNoPaper: core->mAfterLaunchingVexlor(7, nullptr); break;
    default: break;
    }
    return result;
}

// Ends a scan for every outcome: code 0 with at least one page offers the save dialog and arms the
// save, and all codes then close the scanner and give back the menu and the clicks. It writes no
// page itself; mDriverScanSaveStep does that later.
void mfpAppDelegate::mAfterLaunchingVexlor(std::int32_t code, const int*)
{
    // "No paper" is followed by "finished" of the same scan: one end only.
    if (mNowBusy || !mNowScanning)
        return;
    // The save dialog below is modal and keeps handling events, so another driver event can arrive
    // while it is open. This flag turns such a call away until the clean-up is done.
    mNowBusy = true;
    MFPGlobalRecord& g = gMFPGlobal;

    if (code == 0 && mLSG_NumScanedFiles > 0) {
        const DriverScanOffer offer = mDriverScanOffer();
        mLSG_DestDirPathReal.clear();
        mLSG_SigName = LocalizedString(QStringLiteral("IMG"));
        if (mPrefManager) {
            Str255 name;
            if (name.assign(mLSG_SigName))
                mPrefManager->setSaveSigName_VEXLOR(name);
        }
        // Stays empty when the save folder cannot be resolved; the dialog then starts without a
        // folder.
        QString folder;
        if (mResolveTessaroDir(false)) {
            folder = g.autoSaveDir.pathNSStr;
            g.lastSaveDirs[7] = folder;
        }
        GeneralPref pref;
        if (mPrefManager)
            mPrefManager->getPref(&pref);
        DriverScanSaveDialog dialog(offer.kinds, mLSG_SigName, folder, pref.saveTodayDir_ForPC != 0,
                                    [this](SaveFileKind kind, QWidget* window) {
                                        return mLaunchVexlorCheckImage(kind, window);
                                    });
        dialog.setOpenFolder(pref.openDirAfterSave_ForPC != 0);
        dialog.setPdfDetail({pref.pdfQuality_ForPC, pref.pdfCorrection_ForPC, offer.pdfHighCompression,
                             pref.searchablePDF_ForPC != 0, pref.pdfRegCode_ForPC});
        // Holds if the dialog is cancelled, the day's folder cannot be made or the arming is
        // refused: the pages then stay listed but no save is pending.
        mLSG_Status = kUserCanceledErr;
        if (DialogService::shared().runModal(dialog) == QDialog::Accepted) {
            const SaveDialogParts::PdfDetail& pdf = dialog.pdfDetail();
            if (mPrefManager) {
                pref.openDirAfterSave_ForPC = dialog.openFolder();
                pref.searchablePDF_ForPC = pdf.searchable;
                pref.pdfRegCode_ForPC = std::int16_t(pdf.regCode);
                pref.pdfQuality_ForPC = std::int16_t(pdf.quality);
                pref.pdfCorrection_ForPC = std::int16_t(pdf.correction);
                // The record was read whole before the dialog, so writing it back keeps the
                // settings the dialog does not change.
                mPrefManager->setPref(pref);
            }
            // Where the quality cannot be chosen, this save uses 0, while the preference above
            // keeps the quality the dialog returned.
            const DriverScanSaveOptions options {dialog.openFolder(), pdf.searchable, pdf.regCode,
                                                 pdf.qualityAvailable ? pdf.quality : 0, pdf.correction};
            QString destination = dialog.folder();
            if (dialog.todaysFolder()) {
                destination = mfp_File_MakePathTodaySubDir(0, destination);
                // mkpath also succeeds when the folder is already there, so a further save into
                // the same folder is no error.
                if (!QDir().mkpath(destination)) {
                    mfp_Alert_ForWriteFile(kAccessDeniedErr, nullptr, dialog.folder());
                    destination.clear();
                }
            }
            if (!destination.isEmpty())
                mArmDriverScanSave(dialog.kind(), dialog.baseName(), destination, options);
        }
    } else if (code == 2 || code == 3) {
        // Reached with a result of ScanWithUI, since ScanCallback passes neither 2 nor 3.
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_2"), {}, nullptr, nullptr);
    }

    if (g.scanner) {
        g.scanner->SetDriverName(dataSourceName());
        g.scanner->CloseScanner();
    }
    mNowScanning = false;
    mSetMainMenuEnableAtLater(true);
    acceptLeftClicks(true);
    // Cleared last, after mNowScanning, so that a late event finds one of the two flags against it
    // at every moment.
    mNowBusy = false;
}

// Checks the request and sets up the save without writing a file. A refusal returns false and
// changes nothing. The kind is checked against a fresh offer, which reads the pages again, and a
// base name with a slash is refused because it would point into another folder.
bool mfpAppDelegate::mArmDriverScanSave(SaveFileKind kind, const QString& baseName, const QString& folder,
                                        const DriverScanSaveOptions& options)
{
    if (mLSG_NumScanedFiles <= 0 || !mDriverScanOffer().kinds.contains(kind) || baseName.isEmpty()
        || baseName.contains(QLatin1Char('/')) || !QFileInfo(folder).isDir())
        return false;
    mLSG_fileKind = kind;
    mLSG_SigName = baseName;
    mLSG_DestDirPathReal = QFileInfo(folder).absoluteFilePath();
    mLSG_Options = options;
    mLSG_SaveTarget = 0;
    mLSG_SaveSuccessed = 0;
    // The number of files to write, not of pages: five pages make five files as Tiff but one as
    // MultiPdf.
    mLSG_SaveRemain = kind == SaveFileKind::MultiPdf ? 1 : mLSG_NumScanedFiles;
    mLSG_SavedFiles.clear();
    mLSG_Status = kNoErr;
    mfpSaveJob::sharedSaveJob().mSavingProgressSheet_Start(mLSG_SaveRemain, mLSG_DestDirPathReal, mLSG_SigName);
    return true;
}

// mLSG_SaveRemain is the total and is not counted down; mLSG_SaveTarget climbs towards it. With
// three Jpeg pages the save is pending at targets 0, 1 and 2 and over at 3. Any status other than
// kNoErr ends it early.
bool mfpAppDelegate::driverScanSavePending() const
{
    return mLSG_NumScanedFiles > 0 && mLSG_Status == kNoErr && mLSG_SaveTarget < mLSG_SaveRemain;
}

// Tries to write one file per call. It returns true whenever it had work, including the call that
// finishes the save, and false only when nothing was pending, so a caller can loop until false.
// The caller must allow for alerts, which a failed write brings up even with atQuit set.
bool mfpAppDelegate::mDriverScanSaveStep(bool atQuit)
{
    if (!driverScanSavePending())
        return false;
    mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    // A copy, because the failure branch below may change mLSG_DestDirPathReal while this step
    // still needs the folder it tried.
    const QString folder = mLSG_DestDirPathReal;
    // The driver's pages carry no Exif record.
    SaveFileRequest request;
    request.kind = mLSG_fileKind;
    request.sources = {mLSG_ScanedFilesBuffer_URL.value(mLSG_SaveTarget)};
    request.options.pdfMode = mLSG_Options.pdfQuality;
    request.options.pdfExportOption = mLSG_Options.pdfCorrection;
    request.searchable = mLSG_Options.searchable;
    request.regCode = mLSG_Options.regCode;
    // The whole document is one step, so all pages replace the single source set above.
    if (request.kind == SaveFileKind::MultiPdf)
        request.sources = mLSG_ScanedFilesBuffer_URL.mid(0, mLSG_NumScanedFiles);
    // Tells whether the save got as far as a file name; the progress line is started in prepare
    // and must be ended only then.
    bool named = false;
    SaveFileRoad road;
    road.prepare = [&job, &folder, &named](const QString& name, SaveFileRequest&) {
        named = true;
        job.mSavingProgressSheet_FileStart(name, folder);
        return kNoErr;
    };
    QString written;
    StatusCode status = SaveExecutor::saveNamed(request, folder, mLSG_SigName, road, &written, mLSG_Unfiled);
    // A folder that went away is named as such: its alert offers another one.
    if (status == kBadNameErr && !named && !QFileInfo(folder).isDir())
        status = kFnfErr;
    if (status != kNoErr) {
        // The pages exist nowhere else and go with the work folder at quit:
        // the user frees space or mends the folder and the step runs again,
        // picks another folder for the rest, or lets them go.
        switch (mfp_Alert_ForWriteFileChoice(status, folder)) {
        case WriteFailureAnswer::Discard:
            // A status other than kNoErr stops the pending save: the remaining pages are not
            // written, files already written stay, and the closing part below runs in this same
            // call.
            mLSG_Status = status;
            break;
        case WriteFailureAnswer::OtherFolder: {
            FileChooserRequest chooser;
            chooser.title = LocalizedString(QStringLiteral("IDS_WRITE_OTHER_FOLDER"));
            chooser.startFolder = QFileInfo(folder).isDir() ? folder : gMFPGlobal.autoSaveDir.pathNSStr;
            const QString chosen = DialogService::shared().chooseFolder(chooser);
            // No choice leaves the folder as it was: the alert comes again.
            if (!chosen.isEmpty())
                mLSG_DestDirPathReal = QFileInfo(chosen).absoluteFilePath();
            break;
        }
        // Nothing is changed, so the target still names the same page and the next step repeats
        // it.
        case WriteFailureAnswer::TryAgain:
            break;
        }
    } else {
        ++mLSG_SaveSuccessed;
        mLSG_SavedFiles << written;
        mfpPicViewManage::addItemToHistory(written, false, false, 1);
        // Moves on only after success. If page 1 of three fails, the target stays 1 and the next
        // call tries that page again, in the new folder if one was chosen.
        ++mLSG_SaveTarget;
    }
    // Without a name no progress line was started.
    if (named && !job.mSavingProgressSheet_FileEnd())
        mLSG_Status = kUserCanceledErr;
    if (driverScanSavePending())
        return true;

    // Reached once per save, on the step that ends it, whether all files were written, the user
    // cancelled or the rest was discarded.
    job.mSavingProgressSheet_End();
    // At quit nobody is left to read an alert: the log has it.
    if (atQuit)
        mLSG_Unfiled.log();
    else
        mLSG_Unfiled.tell(nullptr);
    if (mLSG_SaveSuccessed > 0) {
        // The folder of the last saved page: the user may have moved the rest.
        job.mSetOpenDirAfterSaveAction(QFileInfo(mLSG_SavedFiles.constLast()).absolutePath());
        job.mSetSaveFileKind(mLSG_fileKind);
        // The folder opens through the desktop's opener, as asked in the
        // dialog; else the user is asked. At quit nobody is left to answer.
        if (mLSG_Options.openFolder)
            job.openFinder();
        else if (!atQuit)
            job.mOpenSaveCompleteDialog(true, false);
    }
    return true;
}

// Reads the listed pages and lets the most limited one decide for all. Three colour pages 2000
// wide get Jpeg, Tiff, Pict, Pdf and MultiPdf; a one-bit page among them removes Jpeg, and a page
// 5105 wide removes both PDF kinds, while 5104 still passes.
DriverScanOffer mfpAppDelegate::mDriverScanOffer() const
{
    DriverScanOffer offer;
    bool oversized = false;
    bool bilevel = false;
    for (std::int32_t i = 0; i < mLSG_NumScanedFiles && i < mLSG_ScanedFilesBuffer_URL.size(); ++i) {
        const QUrl& file = mLSG_ScanedFilesBuffer_URL.at(i);
        if (!oversized) {
            QSize size;
            // A page whose size cannot be read does not count as too wide.
            if (OutputLimits::pixelSize(file, &size) == kNoErr && size.width() > kDriverScanPdfMaxWidth) {
                oversized = true;
                offer.pdfHighCompression = false;
            }
        }
        std::int32_t depth = 0;
        if (CIntakery::GetImageDepthFromURL(file, &depth) == kNoErr && depth == 1) {
            // Bilevel pages never get high compression (see OutputLimits):
            // the offer must not promise it for them.
            bilevel = true;
            offer.pdfHighCompression = false;
            break;
        }
        // High compression can only be withdrawn in this loop: one page that does not allow it
        // settles the matter, and later pages are not asked.
        if (offer.pdfHighCompression)
            offer.pdfHighCompression = OutputLimits::pdfHighCompressionAvailable(file);
    }
    if (!bilevel)
        offer.kinds << SaveFileKind::Jpeg;
    // Offered whatever the pages are; the width limit for Pict is applied by
    // mLaunchVexlorCheckImage.
    offer.kinds << SaveFileKind::Tiff << SaveFileKind::Pict;
    if (!oversized) {
        offer.kinds << SaveFileKind::Pdf;
        if (mLSG_NumScanedFiles > 1)
            offer.kinds << SaveFileKind::MultiPdf;
    }
    return offer;
}

// Given to the save dialog as its check of a kind. The first page too wide for the kind brings an
// alert over the dialog and returns false; Jpeg and Tiff have no limit here and pass.
bool mfpAppDelegate::mLaunchVexlorCheckImage(SaveFileKind kind, QWidget* dialog)
{
    for (std::int32_t i = 0; i < mLSG_NumScanedFiles && i < mLSG_ScanedFilesBuffer_URL.size(); ++i) {
        QSize size;
        // An unreadable page does not block the kind; the remaining pages are still checked.
        if (OutputLimits::pixelSize(mLSG_ScanedFilesBuffer_URL.at(i), &size) != kNoErr)
            continue;
        const bool pdf = kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf;
        if (pdf && size.width() > OutputLimits::kPdfMaxSide) {
            const QString key = QStringLiteral("IDS_TESRX_MSG_105");
            mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(OutputLimits::kPdfMaxSide), dialog);
            return false;
        }
        if (kind == SaveFileKind::Pict && size.width() >= kPictWidthLimit) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), dialog, nullptr);
            return false;
        }
    }
    return true;
}
