#pragma once

// The save job: every interactive save, save-as-PDF and mail task is carried
// out as a block of mfpSaveFileParam records that the idle tick works through
// one file per tick, showing the saving progress sheet, filing each new file
// in the image index and the history, and ending one tick after the last
// record (multi-page PDF closed, mail handed over, save-complete dialog or
// folder shown). Every file goes through the save executor; a picture counts
// as saved (its page label hidden, leaving the selection at the end) only once
// its file is complete under its final name: the pages of a PDF of all pages
// when that PDF is, at the job's end. Files the image index refused are told
// of once, when the job ends.
//
// The picture-view manager owns the job's place in the application: its idle
// tick calls mSaveOrSendMailFiles() once (nothing happens while a task dialog
// is up: mHasDialog, the flag the manager's mGetHasDialog and mSetHasDialog
// share). Callers build the records with one of the builders and hand them
// over with mStartSaveJob (or the single setters in the same order). The
// writers themselves are mfpSaveWriters.
//
// The operations that reach other windows (selected-image list, folder view,
// mail application, grid redraw) are virtual so tests can watch them; the
// defaults reach the selected-image list's model, or do what is possible
// without the windows that do not exist yet. The history and the current
// panel's grid are asked by signals the application connects to the
// picture-view manager. Main thread only.

#include "COutfoldry.h"
#include "MFPGlobalRecord.h"
#include "SaveDocument.h"
#include "SaveExecutor.h"
#include "mfpSaveFileParam.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class Rosterkeep;
class mfpProgressSheetDelegate;
struct PicData;

class mfpSaveJob : public QObject {
    Q_OBJECT

public:
    static mfpSaveJob& sharedSaveJob();
    static void setSharedForTest(std::unique_ptr<mfpSaveJob> job);
    // Deletes the shared job (the core's quit); an unfinished job is dropped.
    static void releaseSaveJob();
    // Runs on each job as it is made, and at once on the one made already:
    // the application connects its signals there (tests install their own).
    static void setWiring(std::function<void(mfpSaveJob&)> wiring);

    mfpSaveJob();
    virtual ~mfpSaveJob();
    mfpSaveJob(const mfpSaveJob&) = delete;
    mfpSaveJob& operator=(const mfpSaveJob&) = delete;

    // ---- Builders ---------------------------------------------------------
    //
    // pageOrder: the item ids in the order of the save-as-PDF dialog's
    // preview, or nullptr to take the list's order. Both answer nullptr when
    // nothing was built (after the folder alert when the folder is unusable).

    // One record per checked, valid picture with a path, at most checkedEntry.
    std::unique_ptr<mfpSaveFileParamH> mMakeSaveFileParamForFile(
        Rosterkeep* list, bool forSendMail, std::int32_t checkedEntry, const QString& destDirPath,
        const Str255& saveName, SaveFileKind fileKind, bool searchablePDF, std::int32_t pdfRegCode,
        std::int32_t* numOfSaveTarget, QString* destDirRef, std::int32_t mailSendFileSizeChange,
        std::int32_t mailSendFileSize, std::int32_t mailApplKind, const std::vector<qint64>* pageOrder);
    // One record of kind 3 whose page list holds every checked, valid picture
    // whose file exists. numOfPages gets the page count, numOfSaveTarget 1.
    std::unique_ptr<mfpSaveFileParamH> mMakeSaveFileParamForMultiPDF(
        Rosterkeep* list, bool forSendMail, std::int32_t checkedEntry, const QString& destDirPath,
        const Str255& saveName, bool searchablePDF, std::int32_t pdfRegCode, std::int32_t* numOfPages,
        std::int32_t* numOfSaveTarget, QString* destDirRef, std::int32_t mailSendFileSizeChange,
        std::int32_t mailSendFileSize, std::int32_t mailApplKind, const std::vector<qint64>* pageOrder);

    // ---- Starting a job ---------------------------------------------------

    // Clears the previous job's end flags (and the save-complete flag when
    // `clearSaveCompleteDlg`), as every caller does before its dialog.
    void mClearSaveActions(bool clearSaveCompleteDlg);
    // Queues the block: `list` is the picture list the records index. For a
    // save (not mail) the save-complete dialog is offered at the end and the
    // kind is kept; a mail without a mail application shows the folder
    // instead. Opens the progress sheet for `numOfFiles` lines (the record
    // count, or pages + 1 for a block of the multi-page builder). False, and
    // nothing queued, while another job runs or without records.
    // `options`: the quality and compression of every file of the job.
    bool mStartSaveJob(Rosterkeep* list, std::unique_ptr<mfpSaveFileParamH> block, std::int32_t entries,
                       const QString& destDirRef, std::int32_t numOfFiles, const ExportOptions& options);
    // For a kind-4 job: the existing PDF the new pages are added to.
    void mSetAddToPDFSource(const QString& path) { mAddToPDFSourcePath = path; }

    // ---- The idle tick ----------------------------------------------------

    // One step of the current job: one record, or the end of the job one tick
    // after the last. Does nothing without a job, while a step runs or while
    // mHasDialog is set.
    virtual void mSaveOrSendMailFiles();
    bool mHasJob() const;
    bool mStepEndsJob() const { return mEndsJob; }
    // What the last job ended with: kNoErr when every record was processed,
    // kUserCanceledErr after Break, else the failure that stopped it.
    StatusCode lastJobStatus() const { return mLastJobStatus; }

    // ---- Per file ----------------------------------------------------------

    // 0 written; kUserCanceledErr: Break was pressed; any other: the file
    // was not written, and mStepEndsJob() tells whether the job ends (a
    // failure the user was told of) or goes on without it.
    StatusCode mSave1File(mfpSaveFileParam& param);
    StatusCode mMailSend1File(mfpSaveFileParam& param, std::int32_t* addedFiles);
    // Renders the trimmed, turned, flipped picture into the work folder under
    // the source's name and files it under the source's category.
    StatusCode mSaveMakeWorkingRetouchedFile(const QString& srcPath, QString* destPath, const QRectF& trimRatio,
                                             bool thumbnail, std::int32_t rotateKind, bool reverseH, bool reverseV);

    // ---- Progress sheet and save-complete dialog ---------------------------

    void mSavingProgressSheet_Start(std::int32_t numOfFiles);
    void mSavingProgressSheet_Start(std::int32_t numOfFiles, const QString& dirPath, const QString& fileName);
    void mSavingProgressSheet_FileStart(const QString& fileName, const QString& destDir);
    // Advances the bar; false once Break was pressed.
    bool mSavingProgressSheet_FileEnd();
    void mSavingProgressSheet_End();
    bool mDisplayedProgressSheet() const { return mDisplayedProgress; }
    mfpProgressSheetDelegate* mGetProgressSheetDelegate() const;

    void mOpenSaveCompleteDialog(bool showDialog) { mOpenSaveCompleteDialog(showDialog, true); }
    void mOpenSaveCompleteDialog(bool showDialog, bool openSubView);
    void openFinder();

    // ---- State shared with the one-click and push-scan saves ---------------

    void mSetOpenDirAfterSaveAction(const QString& folder) { mOpenDirAfterSaveAction = folder; }
    QString mOpenDirAfterSaveActionPath() const { return mOpenDirAfterSaveAction; }
    void mSetSaveFileKind(SaveFileKind kind) { mSaveFileKind = kind; }
    SaveFileKind mGetSaveFileKind() const { return mSaveFileKind; }
    void mSetHasDialog(bool hasDialog) { mHasDialog = hasDialog; }
    bool mGetHasDialog() const { return mHasDialog; }
    void mSetFinishWhenOpenFinder(bool flag) { mFinishWhenOpenFinder = flag; }
    void mSetOpenSaveCompleteDlg(bool flag) { mOpenSaveCompleteDlg = flag; }
    // The PDF of all pages: the name it is to get while it is built, the file
    // once it is finished.
    QUrl mGetMultiPDFURL() const { return mMultiPDFURL; }

    // The job's starter learns at the job's end which pictures it saved:
    // the list current then may be another than the one the pages live in
    // (the user went to the browser, or a task made its own list current).
    // Cleared when the job ends.
    void setSavedPicturesHandler(std::function<void(const QStringList&)> handler)
    {
        mSavedPicturesHandler = std::move(handler);
    }

    // Adds the path to the history as the picture-view manager files it.
    void addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, MediaMode mediaMode);

signals:
    // A saved file goes into the history: mailed, handed to an application,
    // or read in `mediaMode`.
    void historyItemAdded(const QString& path, bool forSendMail, bool forSendApp, std::int32_t mediaMode);
    // The current panel's grid draws again: the job changed its pictures.
    void currentViewRedrawRequested();

protected:
    // Hooks to the windows of the picture-view manager and the browser.
    virtual MediaMode mediaMode() const { return gMFPGlobal.mediaMode; }
    // False when the memory card of the panel shown is gone.
    virtual bool mMemCardPresent() const;
    // Hands the files to the mail application; 0 or an error.
    virtual StatusCode mSendMailFiles(std::int32_t mailApplKind, const QList<QUrl>& files);
    // Removes the saved picture from the selected-image list.
    virtual void mRemoveImageFromSelectedImageView(const QString& path);
    // Redraws the grid of the manager's current panel.
    virtual void mRedrawCurrentView();
    // Shows the folder in the browser's folder view (the save-complete OK).
    virtual void mChangeToFolderView(const QString& folder);
    virtual void mRevealFolder(const QString& folder);
    // Whether a memory-card PDF is saved as a searchable PDF, with its settings.
    virtual bool mConvertCardPDF(std::int32_t* compression, std::int32_t* correction, bool* searchable,
                                 std::int32_t* regCode) const;
    // Whether the model knows a page-layout application for PDFs.
    virtual bool mHasPDFLayoutApplication() const;
    // The window the progress sheet and alerts belong to.
    virtual QWidget* mParentWindow() const;

private:
    bool beginBuild(const Rosterkeep* list, std::int32_t checkedEntry, const QString& destDirPath, QString* folder,
                    QString* destDirRef) const;
    // `result`: kNoErr when every record was processed, else what stopped the job.
    StatusCode endJob(StatusCode result);
    // Opens the PDF of all pages for the job's first record; the failure
    // after its one alert.
    StatusCode openDocument(const mfpSaveFileParam& first);
    // The PDF of all pages at the job's end: finished and its pages marked
    // saved, or dropped when the job stopped. The job's status.
    StatusCode endDocument(const mfpSaveFileParam& first, StatusCode result, bool* completed);
    // The record's pages added to the PDF of all pages; their pictures wait
    // for the document. mSave1File's result.
    StatusCode saveDocumentPages(const mfpSaveFileParam& param, const QString& source, const QString& folder);
    // The picture of a memory card copied under a free name of its own (a
    // PDF made searchable when the card dialog asks). `ocrRegCode`: the text
    // layer's language, for the alert of a missing one.
    StatusCode saveCardFile(mfpSaveFileParam& param, const QString& source, const QString& folder,
                            std::int32_t* ocrRegCode, QString* written);
    // Shows the failure, ends the progress line and marks the job to end.
    StatusCode stepFailed(StatusCode status, std::int32_t regCode, const QString& folder);
    // Ends the job when a card record cannot be saved: kNsvErr when the card
    // is out, kFnfErr (told here) when only its file is gone.
    StatusCode cardSourceGone(const QString& source);
    // The alert of a failed write into `folder`; a text layer whose language
    // data is missing gets its own, naming the language and its package.
    void alertWriteError(StatusCode status, std::int32_t regCode, const QString& folder) const;
    bool workingCopyFor(const PicData& picture, const QString& source, QString* file);
    // The picture of `source` is marked saved (its page label hidden, and
    // it leaves the selected-image list at the end of the job).
    void savedPicture(const QString& source);
    void countUsage(const mfpSaveFileParam& param);

    // The current job.
    std::unique_ptr<mfpSaveFileParamH> mSaveActionsH;
    std::int32_t mSaveActionsEntry = 0;
    Rosterkeep* mSaveActionsPicView = nullptr; // the list the records index (not owned)
    bool mNowSavingFile = false;
    StatusCode mLastJobStatus = kNoErr;
    bool mEndsJob = false;
    ExportOptions mExportOptions;
    QUrl mMultiPDFURL;
    SaveDocument mDocument;
    // Pictures of the PDF of all pages, saved when it is finished.
    QStringList mDocumentPages;
    UnfiledFiles mUnfiled;
    QString mOpenDirAfterSaveAction;
    bool mFinishWhenOpenFinder = false;
    bool mOpenSaveCompleteDlg = false;
    SaveFileKind mSaveFileKind = SaveFileKind::Jpeg;
    bool mHasDialog = false;
    std::optional<QStringList> _savePathList;
    std::function<void(const QStringList&)> mSavedPicturesHandler;
    QString mAddToPDFSourcePath;
    bool mDisplayedProgress = false;
    QWidget* mProgressParent = nullptr;
};
