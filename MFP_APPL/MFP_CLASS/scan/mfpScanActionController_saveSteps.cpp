// The save steps of an engine job: one file (or one multi-page PDF) per
// tick of the job's owner, its progress, history and failures.

#include "mfpScanActionController.h"
#include "ScanActionLog_p.h"
#include "ScanActionPaths_p.h"

#include "CIntakery.h"
#include "Clock.h"
#include "COutfoldry.h"
#include "CPlatenry.h"
#include "DialogService.h"
#include "ExPushScanSetting.h"
#include "LocalizedString.h"
#include "mfpAlert.h"
#include "MFPExifListManager.h"
#include "mfpFile.h"
#include "MFPGlobalRecord.h"
#include "mfpUtil.h"
#include "ObjectTable.h"
#include "OutputLimits.h"
#include "PdfStatus.h"
#include "SaveExecutor.h"
#include "SaveFolders.h"
#include "SaveKinds.h"
#include "ScanActionSaveServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>

// Each call runs at most one save step. mLVX_SaveTarget is the step index and mLVX_SaveRemain the
// fixed total, which is not counted down. Once the last step is done or a step leaves an error,
// the same call closes the progress sheet and hands the written files over.
void mfpScanActionController::mMonitorDuringSaving()
{
    // A finished or failed job stops here on later ticks, because the index has reached the total
    // or the status is no longer kNoErr. The closing part below therefore runs once per job.
    if (mLVX_NumScanedFiles <= 0 || mLVX_Status != kNoErr || mLVX_SaveTarget >= mLVX_SaveRemain)
        return;
    ScanActionSaveServices& services = ScanActionSaveServices::shared();
    const QList<std::int32_t> order = savingOrder();
    // The saving order applies only to a one-click job that does not save automatically; other
    // jobs take the pages by their index.
    const bool ordered = mCalledOneClick && !mScanActionInfo.autoSave && !order.isEmpty();

    if (SaveKinds::isAllPages(mLVX_fileKind)) {
        if (!ordered) {
            mLaunchVexlorSaveMultiPDF();
        } else {
            QList<QUrl> pages;
            // Bounded by both counts: with five pages and an order of three entries, the file gets
            // three pages.
            for (std::int32_t i = 0; i < mLVX_NumScanedFiles && i < order.size(); ++i)
                pages.append(getImageURL(order[i]));
            mLaunchVexlorSaveMultiPDFWithFileList(pages);
        }
    } else {
        // With the order 2, 0, 1 the first step saves page 2. A step beyond the end of the order
        // falls back to its own index.
        std::int32_t page = mLVX_SaveTarget;
        if (ordered && mLVX_SaveTarget < order.size())
            page = order[mLVX_SaveTarget];
        // Must come before the save, because prepareJpeg reads the current EXIF item and not the
        // page number.
        MFPExifListManager::sharedMFPExifListManager().setCurrentExifDataAtItemID(page);
        mLaunchVexlorSaveOther(getImageURL(page));
    }
    // Returning before the increment keeps the index on the failed step. writeFailed has already
    // put the status back to kNoErr, so the check at the top lets the next tick through.
    if (mRetrySaveStep) {
        // The same step runs again on the next tick.
        mRetrySaveStep = false;
        return;
    }
    ++mLVX_SaveTarget;
    // With three steps, the first two calls leave the index at 1 and 2 and return here; the third
    // reaches 3 and goes on to the end of the job. An error goes on at once, whatever steps are
    // left.
    if (mLVX_Status == kNoErr && mLVX_SaveTarget < mLVX_SaveRemain)
        return;

    services.mSavingProgressSheet_End();
    mUnfiled.tell(nullptr);
    const bool written = mLVX_SaveSuccessed > 0;
    // Lets forgetSavedPages delete the page images, so it needs every step to have written its
    // file: two successes out of three leave it false. Print and copy jobs never set it.
    mPagesSaved = mCalledOneClick && !isOneClickJob({OneClickKind::Print, OneClickKind::Copy}) && mLVX_SaveRemain > 0
        && mLVX_SaveSuccessed >= mLVX_SaveRemain;
    if (written) {
        services.mSetOpenDirAfterSaveAction(mScanActionInfo.makeTodayDir ? mLVX_DestDirFSRef : mLVX_DestDirPathReal);
        services.mSetSaveFileKind(mLVX_fileKind);
    }
    if (!mCalledOneClick) {
        // Events 0 and 1 return without calling mSetEnableTerm here, whereas event 2 opens the
        // mail program and then ends the job below.
        if (written && (gMFPGlobal.pushScanEvent == 0 || gMFPGlobal.pushScanEvent == 1)) {
            mLaunchTessaroAfterSave();
            return;
        }
        if (written && gMFPGlobal.pushScanEvent == 2)
            mLaunchMailSoft();
        mSetEnableTerm();
        return;
    }
    // A cancelled job skips the hand-over even if some files were written. A print job returns
    // without ending here, as it does in the uncancelled case further down.
    if (mLVX_Status == kUserCanceledErr) {
        if (!isOneClickJob({OneClickKind::Print})) {
            mCloseOneClick = false;
            mSetEnableTerm();
        }
        return;
    }
    // Stays true unless another path is to end the job. A job that wrote nothing skips the switch
    // but still ends here, except for print.
    bool endHere = true;
    if (written) {
        const bool hasApp = !mOCLaunchAppURL.isEmpty();
        switch (static_cast<OneClickKind>(mOperationID)) {
        case OneClickKind::Save:
        case OneClickKind::Film:
        case OneClickKind::FullAuto: mLaunchFinder(); break;
        case OneClickKind::Pdf:
        case OneClickKind::Custom:
        case OneClickKind::Photo1:
        case OneClickKind::PdfMono:
        case OneClickKind::PdfCustom:
            if (hasApp)
                mOCLaunchAppli();
            else
                mLaunchFinder();
            break;
        case OneClickKind::Mail: mLaunchMailSoft(); break;
        case OneClickKind::Ocr:
            if (hasApp) {
                mOCLaunchAppli();
            } else {
                mLaunchApplication();
                // The OCR hand-over ends the job itself.
                if (chosenCreator() == fourcc("TEXT"))
                    endHere = false;
            }
            break;
        default: break;
        }
    }
    if (isOneClickJob({OneClickKind::Print}))
        endHere = false;
    if (endHere)
        mSetEnableTerm();
}

// Deletes the scanned page images once the whole job is saved. The flag is cleared at the end, so
// a second call does nothing until another job sets it.
void mfpScanActionController::forgetSavedPages()
{
    if (!mPagesSaved)
        return;
    const QString folder = QFileInfo(mPageFolder).absoluteFilePath();
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i) {
        const QFileInfo page(getImageURL(i).toLocalFile());
        // Only files directly in the page folder are deleted; a page that lies elsewhere, or in a
        // subfolder, is left alone. The existence check comes after the failed removal, so a page
        // that was already gone gives no warning.
        if (!folder.isEmpty() && page.absolutePath() == folder && !QFile::remove(page.absoluteFilePath()) && page.exists())
            qCWarning(lcScanAction) << "a saved page stays in the page folder:" << page.absoluteFilePath();
    }
    mPagesSaved = false;
}

// The mail and application flags come from the one-click operation for a one-click job and from
// the chosen action type otherwise. The mode is 2 only for a one-click film job.
void mfpScanActionController::addToHistory(const QString& path)
{
    bool mail = false;
    bool app = false;
    std::int32_t mode = 1;
    if (mCalledOneClick) {
        mail = isOneClickJob({OneClickKind::Mail});
        app = handsFilesToApplication();
        if (isOneClickJob({OneClickKind::Film}))
            mode = 2;
    } else {
        mail = mActionType == ScanActionType::Mail;
        app = mActionType == ScanActionType::LaunchApp;
    }
    ScanActionSaveServices::shared().addItemToHistory(path, mail, app, mode);
}

// Saves one page as one file. Kinds that hold all pages belong to the multi-page methods and are
// refused with kBadNameErr before a request is built.
void mfpScanActionController::mLaunchVexlorSaveOther(const QUrl& page)
{
    if (SaveKinds::isAllPages(mLVX_fileKind)) {
        writeFailed(kBadNameErr);
        return;
    }
    const ScanActionInfo& info = mScanActionInfo;
    SaveFileRequest request;
    request.kind = mLVX_fileKind;
    request.sources = {page};
    request.options = mExportOptions;
    if (mLVX_fileKind == SaveFileKind::Pdf) {
        const bool device = usesDeviceTextSettings();
        request.searchable = _detailAvailable && (device ? info.pdfSearchable_device : info.pdfSearchable) != 0;
        request.regCode = device ? info.pdfRegCode_device : info.pdfRegCode;
    }
    // Only step 0 asks for the file kind to be counted, so the later pages of the same job do not
    // add to the count.
    saveStepFile(request, mLVX_SaveTarget == 0);
}

// Runs from saveStepFile's prepare callback, after the file name is settled and before the write.
// It needs one source in the request, and an error returned here is meant to stand for the step's
// preparation.
StatusCode mfpScanActionController::prepareJpeg(SaveFileRequest& request)
{
    const ScanActionInfo& info = mScanActionInfo;
    const QUrl page = request.sources.front();
    StatusCode status = kNoErr;
    bool resized = false;
    if (isMailJob() && info.changeSendFileSize) {
        // The mail copy is the page itself, reduced in place.
        const QSize box = SaveKinds::mailSizeBox(info.sendMailFileSize);
        OutfoldryRect bounds;
        // The bounds are 16-bit, so a box side above 32767 would not fit.
        bounds.right = std::int16_t(box.width());
        bounds.bottom = std::int16_t(box.height());
        status = COutfoldry::ResizeFileNA(page, page, bounds, mExportOptions);
        resized = status == kNoErr;
    }
    MFPExifListManager& exifList = MFPExifListManager::sharedMFPExifListManager();
    if (status == kNoErr) {
        if (MFPEXIFManager* exif = exifList.currentExifData()) {
            QSize reduced;
            // The size is measured from the reduced file instead of being taken from the box, so
            // the EXIF data describes the actual pixels. If the measurement fails, its error
            // becomes the result.
            if (resized && (status = OutputLimits::pixelSize(page, &reduced)) == kNoErr)
                exif->setImageSize(QSizeF(reduced));
            request.options.userData = exif->createUserData();
        }
    }
    // Done on failure as well as success, so this page's item does not stay current after the
    // step.
    exifList.setCurrentExifDataAtItemID(-1);
    return status;
}

// Shared by the single-page and multi-page saves. SaveExecutor gets two callbacks: prepare starts
// the progress line and readies the request, write passes it to the save service. Afterwards the
// result is counted, logged and added to the history, or goes to writeFailed.
void mfpScanActionController::saveStepFile(const SaveFileRequest& request, bool countUse)
{
    ScanActionSaveServices& services = ScanActionSaveServices::shared();
    const QString folder = mLVX_DestDirPathReal;
    // Set as soon as prepare runs, which is also where the progress line starts. It tells the
    // failure path below whether there is a line to end.
    bool named = false;
    SaveFileRoad road;
    road.prepare = [&](const QString& name, SaveFileRequest& ready) {
        named = true;
        mLVX_Status = kNoErr;
        services.mSavingProgressSheet_FileStart(name, ScanActionPaths::folderText(folder));
        if (countUse)
            mPCInfoSaveFileType();
        return ready.kind == SaveFileKind::Jpeg ? prepareJpeg(ready) : kNoErr;
    };
    road.write = [&services](const SaveFileRequest& ready, QString& destPath) {
        return services.saveFile(ready, destPath);
    };
    QString written;
    const StatusCode status = SaveExecutor::saveNamed(request, folder, mLVX_SigName, road, &written, mUnfiled);
    if (status != kNoErr) {
        writeFailed(status);
        // Without a name no progress line was started.
        if (mRetrySaveStep || !named)
            return;
    } else {
        // The closing part of mMonitorDuringSaving compares this count with the number of steps,
        // so only a written file may raise it.
        ++mLVX_SaveSuccessed;
        // Tests of the whole program wait for these lines.
        qCInfo(lcScanAction) << (SaveKinds::isAllPages(request.kind) ? "pages saved:" : "page saved:") << written;
        if (keepsSavedFiles())
            mFileArray.append(QUrl::fromLocalFile(written));
        addToHistory(written);
    }
    // A cancel replaces whatever status the step had, including a write error. A file written in
    // this step stays counted and in the history.
    if (!services.mSavingProgressSheet_FileEnd())
        mLVX_Status = kUserCanceledErr;
}

// Decides whether a failed step ends the job or runs again. Returning with the status still set
// ends the job; clearing it and setting mRetrySaveStep repeats the same step on the next tick.
void mfpScanActionController::writeFailed(StatusCode status)
{
    mLVX_Status = status;
    // Trying again cannot bring a language pack: the alert names it and the
    // job ends without a file.
    if (status == kPdfOcrErr && mfp_Alert_ForMissingOcrLanguage(mScanActionInfo.pdfRegCode, nullptr))
        return;
    if (!mCalledOneClick) {
        mfp_Alert_ForWriteFile(status, nullptr, mLVX_DestDirPathReal);
        return;
    }
    // The pages of a one-click job are nowhere else: the user frees space or
    // fixes the folder and tries again, picks another folder, or lets them go.
    switch (mfp_Alert_ForWriteFileChoice(status, mLVX_DestDirPathReal)) {
    // Both answers leave the error in mLVX_Status, so the job ends. The failed step is not counted
    // as a success, which keeps mPagesSaved false.
    case WriteFailureAnswer::Discard:
    case WriteFailureAnswer::Later:
        return;
    case WriteFailureAnswer::OtherFolder: {
        // The current destination is already the dated subfolder, so its parent is offered: for
        // /scans/today the chooser starts at /scans. Without this step makeDestination would nest
        // one dated folder in another. Cancelling the chooser keeps the old folder and still
        // repeats the step.
        QString folder = mScanActionInfo.makeTodayDir ? QFileInfo(mLVX_DestDirPathReal).absolutePath()
                                                      : mLVX_DestDirPathReal;
        QString destination;
        // A folder that cannot be used either fails the step again, with its own alert.
        if (chooseOtherFolder(&folder) && makeDestination(folder, &destination) == kNoErr) {
            mLVX_DestDirPathReal = destination;
            mLVX_DestDirPathRealInfo = QFileInfo(destination).absoluteFilePath();
        }
        break;
    }
    case WriteFailureAnswer::TryAgain:
        break;
    }
    // These two belong together: with the error left in place the next tick would return at once,
    // and without the flag the failed page would be skipped.
    mLVX_Status = kNoErr;
    mRetrySaveStep = true;
}

// Turns a chosen folder into the one files go to, adding the dated subfolder if the job wants one.
// kNoErr means that the folder exists and is writable; the caller takes over the result only then.
StatusCode mfpScanActionController::makeDestination(const QString& folder, QString* destination)
{
    *destination = folder;
    if (mScanActionInfo.makeTodayDir) {
        *destination = mfp_File_MakePathTodaySubDir(0, folder);
        mLVX_DestDirFSRef = *destination;
        // mkpath also succeeds when the folder is already there, so later jobs of the same day
        // share it. If it fails, a writable parent gives kIoErr and any other parent
        // kAccessDeniedErr.
        if (!QDir().mkpath(*destination))
            return QFileInfo(folder).isWritable() ? kIoErr : kAccessDeniedErr;
    }
    if (!ScanActionPaths::isFolder(*destination))
        return kFnfErr;
    // Found now, while the pages can still go elsewhere, not at the first page.
    if (!QFileInfo(*destination).isWritable())
        return kAccessDeniedErr;
    return kNoErr;
}

// The argument is both the starting folder and the result. It is left untouched when the user
// cancels, and a starting folder that no longer exists is replaced by the automatic save folder.
bool mfpScanActionController::chooseOtherFolder(QString* folder) const
{
    FileChooserRequest request;
    request.title = LocalizedString(QStringLiteral("IDS_WRITE_OTHER_FOLDER"));
    request.startFolder = ScanActionPaths::isFolder(*folder) ? *folder : gMFPGlobal.autoSaveDir.pathNSStr;
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (chosen.isEmpty())
        return false;
    *folder = chosen;
    return true;
}

void mfpScanActionController::mLaunchVexlorSaveMultiPDF()
{
    QList<QUrl> pages;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
        pages.append(getImageURL(i));
    mLaunchVexlorSaveMultiPDFWithFileList(pages);
}

// All pages go into one request, so a single step writes the whole file and always counts its
// kind.
void mfpScanActionController::mLaunchVexlorSaveMultiPDFWithFileList(const QList<QUrl>& pages)
{
    const ScanActionInfo& info = mScanActionInfo;
    // Only a push scan has launch settings: the one-click order keeps the record's.
    const bool device = usesDeviceTextSettings();
    SaveFileRequest request;
    request.kind = mLVX_fileKind;
    request.sources = pages;
    request.searchable = (device ? info.pdfSearchable_device : info.pdfSearchable) != 0;
    request.regCode = device ? info.pdfRegCode_device : info.pdfRegCode;
    if (mLVX_fileKind == SaveFileKind::AddPdf)
        request.addTo = QUrl::fromLocalFile(ScanActionPaths::slotPath(info.addSrcFileURL, info.addSrcFileCStr));
    request.options = mExportOptions;
    saveStepFile(request, true);
}

void mfpScanActionController::mPCInfoSaveFileType()
{
    // An automatic save counts the kind the record names, a dialog's save
    // the kind chosen.
    const ScanActionInfo& info = mScanActionInfo;
    if (!info.autoSave) {
        SaveKinds::countUse(mLVX_fileKind);
        return;
    }
    // The record holds an index into its own list of kinds. An index outside the list, or a code
    // that matches no known kind, counts nothing.
    const std::int16_t id = info.curSpportFileID;
    if (id < 0 || id >= kNumSupportFileTypes)
        return;
    if (const auto kind = saveFileKindFromCode(info.supportFileTypes[id]))
        SaveKinds::countUse(*kind);
}
