/*
 * Carries out one save or mail job, record by record, without holding up the event loop for the
 * whole job. mStartSaveJob takes over the block of records and puts up the progress sheet; then
 * each call of mSaveOrSendMailFiles handles the first record not yet done. When none is left, or
 * one stops the job, endJob hands over the mail, unchecks saved pictures, closes the sheet and
 * frees the block. A multi-page PDF is opened before its first record and finished or abandoned in
 * endJob. mNowSavingFile keeps a second tick out from the start of one until it ends.
 */
#include "mfpSaveJob.h"
#include "mfpSavePCDlog_MEM.h"

#include "mfpSaveJob_p.h"

#include "COutfoldry.h"
#include "CoreAccess.h"
#include "DesktopLaunchEntry.h"
#include "LocalizedString.h"
#include "MailHandOver.h"
#include "ModelApplication.h"
#include "ModelDescription.h"
#include "PdfStatus.h"
#include "Rosterkeep.h"
#include "SharedSlot.h"
#include "Wiring.h"
#include "Startwick.h"
#include "mfpAlert.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpProgressSheetDelegate.h"
#include "mfpSavePCDlog_MEM.h"
#include "mfpSaveWriters.h"
#include "SaveExecutor.h"
#include "mfpUtil.h"
#include "SelectedImageList.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <utility>

using SaveJobPrivate::folderPath;
using SaveJobPrivate::pictureAt;

namespace {

constinit SharedSlot<mfpSaveJob> sharedMfpSaveJobSlot;
Wiring<mfpSaveJob> saveJobWiring;

// The save-complete message's follow-ups.
bool MoveToFolderViewMode(mfpMessageDlgDelegate*)
{
    mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    // The user has already answered the message, so showDialog is false and the folder view is
    // opened at once.
    job.mOpenSaveCompleteDialog(false, true);
    return true;
}

bool OpenFolderFunction(mfpMessageDlgDelegate*)
{
    mfpSaveJob::sharedSaveJob().openFinder();
    return true;
}

bool OpenLeafwrightFunction(mfpMessageDlgDelegate*)
{
    return true;
}

} // namespace

mfpSaveJob& mfpSaveJob::sharedSaveJob()
{
    return sharedMfpSaveJobSlot.get();
}

void mfpSaveJob::setSharedForTest(std::unique_ptr<mfpSaveJob> job)
{
    sharedMfpSaveJobSlot.set(std::move(job));
}

void mfpSaveJob::releaseSaveJob()
{
    sharedMfpSaveJobSlot.reset();
}

void mfpSaveJob::setWiring(std::function<void(mfpSaveJob&)> wiring)
{
    // The shared job is made on first use, before or after the start.
    saveJobWiring.set(std::move(wiring), sharedMfpSaveJobSlot.peek());
}

mfpSaveJob::mfpSaveJob()
{
    // A job made after setWiring gets its hooks here. One that already exists is passed to the
    // wiring by setWiring itself.
    saveJobWiring.wire(*this);
}

mfpSaveJob::~mfpSaveJob()
{
    // While the sheet is up the window under it may be disabled, so a job destroyed midway must
    // still end the sheet to give that window its input back.
    if (mDisplayedProgress)
        mSavingProgressSheet_End();
}

// ---- Starting a job ---------------------------------------------------------

void mfpSaveJob::mClearSaveActions(bool clearSaveCompleteDlg)
{
    if (mHasJob())
        return; // a running job keeps its block until its end tick
    mSaveActionsH.reset();
    mSaveActionsEntry = 0;
    mSaveActionsPicView = nullptr;
    mFinishWhenOpenFinder = false;
    if (clearSaveCompleteDlg)
        mOpenSaveCompleteDlg = false;
}

// Takes ownership of the block. When it refuses, because an argument is unusable or a job is still
// running, the running job is untouched and the refused block is destroyed with the argument.
bool mfpSaveJob::mStartSaveJob(Rosterkeep* list, std::unique_ptr<mfpSaveFileParamH> block, std::int32_t entries,
                               const QString& destDirRef, std::int32_t numOfFiles, const ExportOptions& options)
{
    if (!list || !block || block->empty() || entries < 1 || mHasJob())
        return false;
    // A copy, so it outlives the move of the block below. The first record can speak for the job
    // because all records share the kind and the mail fields.
    const mfpSaveFileParam first = block->values().front();
    mSaveActionsPicView = list;
    mSaveActionsH = std::move(block);
    // The count is limited to what the block holds: 5 entries announced for a block of 3 records
    // give 3.
    mSaveActionsEntry = std::min<std::int32_t>(entries, std::int32_t(mSaveActionsH->size()));
    mOpenDirAfterSaveAction = destDirRef;
    mExportOptions = options;
    if (first.forSendMail) {
        // A mail job without a mail program only writes its files, so its folder is opened at the
        // end instead.
        mFinishWhenOpenFinder = first.mailApplKind == -1;
    } else {
        mOpenSaveCompleteDlg = true;
        mSaveFileKind = first.fileKind;
    }
    mSavingProgressSheet_Start(numOfFiles);
    return true;
}

bool mfpSaveJob::mHasJob() const
{
    // endJob clears all three, so from then on ticks do nothing and a new job can be accepted.
    return mSaveActionsH && mSaveActionsEntry >= 1 && mSaveActionsPicView;
}

// ---- The idle tick -----------------------------------------------------------

void mfpSaveJob::mSaveOrSendMailFiles()
{
    // Alerts and the progress sheet can let events through, so a tick may arrive while another is
    // at work. It leaves here without touching the records.
    if (mHasDialog || mNowSavingFile || !mHasJob())
        return;
    mNowSavingFile = true;

    // The block is unlocked on every way out of this method, and before endJob, which locks it
    // again or frees it.
    const std::span<mfpSaveFileParam> records = mSaveActionsH->lock();
    const std::size_t count = std::min(std::size_t(mSaveActionsEntry), records.size());
    std::size_t next = 0;
    // One record is handled per tick. A job of 3 records takes three ticks for the files, and the
    // fourth finds all of them done and ends the job.
    while (next < count && records[next].isDone)
        ++next;
    if (next == count) {
        mSaveActionsH->unlock();
        endJob(kNoErr);
        return;
    }

    mfpSaveFileParam& record = records[next];
    // The document is opened once, while the first record is still to be done; later ticks start
    // at a higher index.
    if (next == 0 && SaveKinds::isAllPages(record.fileKind)) {
        if (const StatusCode opened = openDocument(record); opened != kNoErr) {
            // No page could go anywhere: the job ends here, with this one alert.
            mSaveActionsH->unlock();
            endJob(opened);
            return;
        }
    }

    StatusCode result = kNoErr;
    // Reset for each record. cardSourceGone and stepFailed set it when their failure has to stop
    // the whole job.
    mEndsJob = false;
    if (mediaMode() == MediaMode::MemoryCard && (!mMemCardPresent() || !QFileInfo::exists(record.srcFileRef))) {
        // The card went out (or its file went) under the job: a failure the
        // user is told of, not a Break.
        result = cardSourceGone(record.srcFileRef);
    } else if (record.forSendMail) {
        std::int32_t added = 0;
        result = mMailSend1File(record, &added);
    } else {
        result = mSave1File(record);
    }
    // Marked even when the record failed. Otherwise the next tick would pick the same record again
    // and the job would not get past it.
    record.isDone = 1;
    mSaveActionsH->unlock();
    // A failure status alone does not stop the job. It goes on with the next record unless the
    // user cancelled or mEndsJob was set.
    if (result != kUserCanceledErr && !mEndsJob) {
        mNowSavingFile = false;
        return;
    }
    endJob(result);
}

StatusCode mfpSaveJob::cardSourceGone(const QString& source)
{
    // Set for both cases below, because neither status is kUserCanceledErr and the tick would
    // otherwise go on to the next record.
    mEndsJob = true;
    // The card panel told the user when it let the removed card go.
    if (!mMemCardPresent())
        return kNsvErr;
    mfp_Alert_ForWriteFile(kFnfErr, mParentWindow(), QFileInfo(source).absolutePath());
    return kFnfErr;
}

// Ends a failed step in one call: it tells the user, moves the progress on, marks the job to stop
// and returns the status unchanged, so the caller can return it directly.
StatusCode mfpSaveJob::stepFailed(StatusCode status, std::int32_t regCode, const QString& folder)
{
    alertWriteError(status, regCode, folder);
    mSavingProgressSheet_FileEnd();
    mEndsJob = true;
    return status;
}

void mfpSaveJob::alertWriteError(StatusCode status, std::int32_t regCode, const QString& folder) const
{
    // A text recognition failure first gets the alert for a missing language. If that one returns
    // false, the general write alert follows.
    if (status == kPdfOcrErr && mfp_Alert_ForMissingOcrLanguage(regCode, mParentWindow()))
        return;
    mfp_Alert_ForWriteFile(status, mParentWindow(), folder);
}

StatusCode mfpSaveJob::openDocument(const mfpSaveFileParam& first)
{
    const QString folder = folderPath(first.destDirPath);
    SaveFileRequest request;
    request.kind = first.fileKind;
    request.searchable = first.searchablePDF != 0;
    request.regCode = first.pdfRegCode;
    // With a source path set, the new pages are meant for that existing PDF; otherwise the request
    // carries no file to add to.
    if (!mAddToPDFSourcePath.isEmpty())
        request.addTo = QUrl::fromLocalFile(mAddToPDFSourcePath);
    request.options = mExportOptions;
    mDocumentPages.clear();
    const StatusCode opened = mDocument.open(request, folder, first.saveName.toString());
    // This is the wanted path only. endDocument replaces it with the path that was really written.
    mMultiPDFURL = opened == kNoErr ? QUrl::fromLocalFile(mDocument.wantedPath()) : QUrl();
    if (opened != kNoErr)
        alertWriteError(opened, first.pdfRegCode, folder);
    return opened;
}

// Gives the job's final status. It sets *completed to false when finishing fails; for a job that
// was already stopped, the caller has done so.
StatusCode mfpSaveJob::endDocument(const mfpSaveFileParam& first, StatusCode result, bool* completed)
{
    // Taking the list out empties the member on every path, so no page can be counted for a later
    // document.
    const QStringList pages = std::exchange(mDocumentPages, {});
    if (result != kNoErr) {
        // Break or a failure: the half-built document goes, and none of its
        // pictures was saved.
        mDocument.abandon();
        mMultiPDFURL.clear();
        return result;
    }
    const QString folder = folderPath(first.destDirPath);
    QString written;
    const StatusCode finished = mDocument.finish(&written, mUnfiled);
    // The written path is tested before the status, because finish() can report an error and still
    // leave a file. Only an empty path means that the pages are nowhere.
    if (written.isEmpty()) {
        // Nothing carries the pages: told once, and the pictures stay unsaved.
        alertWriteError(finished, first.pdfRegCode, folder);
        mMultiPDFURL.clear();
        *completed = false;
        return finished;
    }
    mMultiPDFURL = QUrl::fromLocalFile(written);
    // The pictures count as saved only now that a file holding them exists.
    for (const QString& page : pages)
        savedPicture(page);
    addItemToHistory(written, false, false, mediaMode());
    if (finished != kNoErr) {
        // Adding them to the chosen PDF failed: the new pages stay under
        // their own name, and the user is told.
        mfp_Alert_ForWriteFile(finished, mParentWindow(), folder);
        *completed = false;
        return finished;
    }
    // The document goes to mail only if the first record was processed, is still marked for mail
    // and names a mail program.
    if (first.isDone && first.forSendMail && first.mailApplKind != -1) {
        const StatusCode sent = mSendMailFiles(first.mailApplKind, {mMultiPDFURL});
        mMultiPDFURL.clear();
        // mSendMailFiles told the user what is missing.
        return sent;
    }
    return kNoErr;
}

StatusCode mfpSaveJob::endJob(StatusCode result)
{
    // Break or a failure: files written so far stay, nothing is handed on.
    const bool stopped = result != kNoErr;
    bool completed = !stopped;

    // A copy, because the block is freed further down while the alerts and follow-ups are still to
    // come.
    const mfpSaveFileParam first = mSaveActionsH->values().front();
    if (SaveKinds::isAllPages(first.fileKind)) {
        // A document's mail is sent inside endDocument, so the branch below collects attachments
        // only for jobs that write separate files.
        result = endDocument(first, result, &completed);
    } else if (!stopped) {
        std::int32_t mailAppl = -1;
        QList<QUrl> attachments;
        const std::span<mfpSaveFileParam> records = mSaveActionsH->lock();
        for (const mfpSaveFileParam& record : records.first(std::min(records.size(), std::size_t(mSaveActionsEntry)))) {
            // Records without a written file are passed over: if one of three has an empty
            // mailFileURL, two attachments go out. The first record that qualifies names the mail
            // program.
            if (!record.isDone || !record.forSendMail || record.mailApplKind == -1 || record.mailFileURL.isEmpty())
                continue;
            if (attachments.isEmpty())
                mailAppl = record.mailApplKind;
            attachments.append(record.mailFileURL);
        }
        mSaveActionsH->unlock();
        if (!attachments.isEmpty()) {
            // mSendMailFiles told the user what is missing.
            result = mSendMailFiles(mailAppl, attachments);
        }
    }

    // Saved pictures leave the selected-image list and lose their check.
    const auto savedHandler = std::exchange(mSavedPicturesHandler, {});
    // The handler was taken out of its member above, so it cannot run again for a later job. It
    // has to be called before the loop, which removes paths from the list.
    if (_savePathList) {
        if (savedHandler)
            savedHandler(*_savePathList);
        bool changed = false;
        // This is the list current at the end of the job, which need not be the one the job
        // started with and may be null.
        if (Rosterkeep* list = Rosterkeep::currentRosterkeep()) {
            // The search stops as soon as every saved path has been matched.
            for (qint64 index = 0; index < list->numOfItems() && !_savePathList->isEmpty(); ++index) {
                PicData* picture = pictureAt(list, index);
                if (!picture || !_savePathList->contains(picture->path))
                    continue;
                mRemoveImageFromSelectedImageView(picture->path);
                picture->checked = false;
                _savePathList->removeOne(picture->path);
                changed = true;
            }
        }
        if (changed)
            mRedrawCurrentView();
        _savePathList.reset();
    }

    // The sheet goes first, so the window under it takes input again before any of the messages
    // below appear.
    mSavingProgressSheet_End();
    mSaveActionsH.reset();
    mSaveActionsEntry = 0;
    mSaveActionsPicView = nullptr;
    // Saved files the index refused, whatever else became of the job.
    mUnfiled.tell(mParentWindow());

    // Opening the folder takes precedence over the save-complete message, and neither happens
    // after a stopped or incomplete job.
    if (completed) {
        if (mFinishWhenOpenFinder)
            openFinder();
        else if (mOpenSaveCompleteDlg)
            mOpenSaveCompleteDialog(true);
    }
    // Cleared after the follow-ups, so that no tick can start on a new job while they are being
    // opened.
    mNowSavingFile = false;
    mLastJobStatus = result;
    return result;
}

// ---- Progress sheet and save-complete dialog ------------------------------------

mfpProgressSheetDelegate* mfpSaveJob::mGetProgressSheetDelegate() const
{
    return &mfpProgressSheetDelegate::sharedSheetDelegate();
}

void mfpSaveJob::mSavingProgressSheet_Start(std::int32_t numOfFiles)
{
    mSavingProgressSheet_Start(numOfFiles, QStringLiteral(" "), QStringLiteral(" "));
}

void mfpSaveJob::mSavingProgressSheet_Start(std::int32_t numOfFiles, const QString& dirPath, const QString& fileName)
{
    mfpProgressSheetDelegate* sheet = mGetProgressSheetDelegate();
    // Five files give an upper value of 4; one file or none gives 0, so the number is never
    // negative.
    sheet->mInit(LocalizedString(QStringLiteral("IDS_SAVING_MSG_1")), 0, std::max(0, numOfFiles - 1), 0);
    sheet->mSetSubPrompt1(dirPath);
    sheet->mSetSubPrompt2(fileName);
    QDialog* dialog = sheet->mGetDialog();
    // Like a sheet: the window underneath takes no input while the sheet is up.
    mProgressParent = mParentWindow();
    // The window is remembered so that the same one is enabled again at the end, even if
    // mParentWindow() would by then return another.
    if (mProgressParent && mProgressParent->isVisible())
        mProgressParent->setEnabled(false);
    // Disabling a window also disables its child widgets, dialogs among them, so the sheet is
    // enabled explicitly in case it belongs to that window.
    dialog->setEnabled(true);
    dialog->show();
    mDisplayedProgress = true;
}

void mfpSaveJob::mSavingProgressSheet_FileStart(const QString& fileName, const QString& destDir)
{
    if (!mDisplayedProgress)
        return;
    mfpProgressSheetDelegate* sheet = mGetProgressSheetDelegate();
    sheet->mSetSubPrompt1(destDir);
    sheet->mSetSubPrompt2(fileName);
    // The file is written before the event loop runs again.
    sheet->mIdle();
}

bool mfpSaveJob::mSavingProgressSheet_FileEnd()
{
    // Without a sheet the answer is true; otherwise it is whatever the sheet returns after moving
    // one file on.
    if (!mDisplayedProgress)
        return true;
    return mGetProgressSheetDelegate()->mProgress(1);
}

void mfpSaveJob::mSavingProgressSheet_End()
{
    // Both endJob and the destructor come here, and the flag makes a second call harmless.
    if (!mDisplayedProgress)
        return;
    mGetProgressSheetDelegate()->mAct_End();
    if (mProgressParent)
        mProgressParent->setEnabled(true);
    mProgressParent = nullptr;
    mDisplayedProgress = false;
}

void mfpSaveJob::mOpenSaveCompleteDialog(bool showDialog, bool openSubView)
{
    mfpMessageDlgFunc function = openSubView ? MoveToFolderViewMode : OpenFolderFunction;
    // With showDialog false the follow-up runs at once and no message appears. The message's own
    // callbacks use this or openFinder() to reach the same folder.
    if (!showDialog) {
        if (openSubView)
            mChangeToFolderView(mOpenDirAfterSaveAction);
        else
            openFinder();
        return;
    }
    mfpMessageDlgDelegate& panel = mfpMessageDlgDelegate::sharedMessageDlg();
    if (SaveKinds::isPdf(mSaveFileKind) && mHasPDFLayoutApplication()) {
        panel.mStart(nullptr, QStringLiteral("IDS_KEEP3_MSG_2"), QStringLiteral("IDS_KEEP3_MSG_4"),
                     QStringLiteral("IDS_KEEP3_MSG_5"), OpenLeafwrightFunction, nullptr);
        return;
    }
    panel.mStart(nullptr, QStringLiteral("IDS_KEEP3_MSG_2"), QStringLiteral("IDS_KEEP3_MSG_3"),
                 QStringLiteral("IDS_KEEP3_MSG_5"), function, nullptr);
}

void mfpSaveJob::openFinder()
{
    mRevealFolder(mOpenDirAfterSaveAction);
}

// ---- Default hooks ----------------------------------------------------------------

bool mfpSaveJob::mMemCardPresent() const
{
    // A card in either slot is enough; the job does not check which slot its pictures came from.
    return !gMFPGlobal.cardSlot1.url.isEmpty() || !gMFPGlobal.cardSlot2.url.isEmpty();
}

StatusCode mfpSaveJob::mSendMailFiles(std::int32_t mailApplKind, const QList<QUrl>& files)
{
    QStringList paths;
    for (const QUrl& file : files)
        paths.append(file.toLocalFile());
    // The chosen mail program, or the desktop's default one when none was
    // chosen or the chosen one is gone.
    std::optional<DesktopLaunchEntry> client;
    // Without a launcher the entry stays empty and a null client is handed over.
    if (gMFPGlobal.coApplLauncher)
        client = gMFPGlobal.coApplLauncher->mailClientForKind(mailApplKind);
    // Any result other than 0 is reported as kFnfErr, so callers can tell success from failure but
    // not why it failed.
    return MailHandOver::handOver(client ? &*client : nullptr, paths, mfp_Alert_OnDesktopHelperEnd(DesktopJob::Mail))
            == 0
        ? kNoErr
        : kFnfErr;
}

void mfpSaveJob::mRemoveImageFromSelectedImageView(const QString& path)
{
    SelectedImageList::current().removeImageFile(path);
}

void mfpSaveJob::mRedrawCurrentView()
{
    emit currentViewRedrawRequested();
}

void mfpSaveJob::mChangeToFolderView(const QString& folder)
{
    // Until the browser's folder view exists the folder opens in the file manager.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        mRevealFolder(folder);
}

void mfpSaveJob::mRevealFolder(const QString& folder)
{
    // An empty folder is ignored here, so openFinder() needs no check of its own.
    if (!folder.isEmpty())
        mfp_Util_ShowFolder(folder);
}

bool mfpSaveJob::mConvertCardPDF(std::int32_t* compression, std::int32_t* correction, bool* searchable,
                                 std::int32_t* regCode) const
{
    // The card dialog's choice of its last OK; without the dialog, card PDFs
    // are copied unchanged.
    const MFPSavePDF_MEM* dialog = MFPSavePDF_MEM::existing();
    // The four results are written only when true is returned; on false the caller's values stay
    // as they were.
    if (!dialog || !dialog->isConvertPDF())
        return false;
    *compression = dialog->PDFQuality();
    *correction = dialog->PDFCorrection();
    *searchable = dialog->isSearchablePDF();
    *regCode = dialog->PDFRegCode();
    return true;
}

bool mfpSaveJob::mHasPDFLayoutApplication() const
{
    // Without a model there is no such application, and the plain save-complete message is used.
    if (!gMFPGlobal.modelDescription)
        return false;
    ModelApplication application;
    return gMFPGlobal.modelDescription->getPDFLWApplicationInfo(&application) == kNoErr;
}

QWidget* mfpSaveJob::mParentWindow() const
{
    // The main window comes first. The fallback can be null when no window is active, so callers
    // must accept a null parent.
    if (QWidget* window = CoreAccess::current().mainWindow())
        return window;
    return QApplication::activeWindow();
}
