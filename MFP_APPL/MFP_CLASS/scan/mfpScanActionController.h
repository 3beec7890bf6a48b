#pragma once

// The scan-action engine: carries one unattended scan job from the scanner to
// its result. It is given one ScanActionInfo record, a page folder and a
// driver name; it pushes the record's settings into the scanner, scans
// through ScanCallback, collects the pages (at most 1,000) and, when the
// scan ends, runs the record's action (save, mail, hand to an application,
// print, copy). One engine runs at a time: gMFPScanAction names it.
//
// A job never ends by returning from a call: mSetEnableTerm sets the end
// flag and the owner's tick destroys the engine.
//
// Sources: mfpScanActionController.cpp (start and settings push), _pages.cpp
// (the callback, page processing, the page list), _end.cpp (end of scanning),
// _save.cpp (save preparation), _saveSteps.cpp (save steps). Main thread
// only, except the feeder-page correction, which runs on one worker thread and
// hands each page back to the main thread in arrival order.

#include "COutfoldry.h"
#include "MergeStarter.h"
#include "ScanActionInfo.h"
#include "SaveExecutor.h"
#include "ScanCodes.h"

#include "MacTypes.h"
#include "PlatenryTypes.h"
#include "Timer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class ExPushScanSetting;
class SimpleOcrSender;
class mfpMergeWindowController;
class mfpScanActionController;

// What the action of a job is (mActionType).
enum class ScanActionType : std::int32_t { Save = 0, Mail = 1, LaunchApp = 2, Print = 3, Copy = 4 };

// How a pass of the scanner ended: the code the end of scanning is given.
enum class ScanEnd : std::int32_t {
    Finished = 0,
    Busy = 2,                  // the scanner is used by another process
    AccessDenied = 3,
    Cancelled = kScanEventCancelled,
    Failed = kScanEventError,  // with a ScanErrorDetail, or none
    NoPaper = kScanEventNoPaper,
    LowSpaceRefused = 257,     // the user chose not to scan with little free space
};

// The passes of a manual-duplex feeder scan (mScanADFContinue); 0 for any
// other scan.
inline constexpr std::int32_t kFrontSidesPass = 5;
inline constexpr std::int32_t kBackSidesPass = 6;

inline constexpr int kMaxScanActionPages = 1000;

// The engine of the running job; nullptr when none runs.
extern mfpScanActionController* gMFPScanAction;

// The scanner's callback of every engine scan; reaches the engine through
// gMFPScanAction. Always answers 0.
int ScanCallback(int pageIndex, int event, void* param, void* context);

class mfpScanActionController : public MergeStarter {
public:
    mfpScanActionController();
    virtual ~mfpScanActionController();
    mfpScanActionController(const mfpScanActionController&) = delete;
    mfpScanActionController& operator=(const mfpScanActionController&) = delete;

    // ---- Start ------------------------------------------------------------

    // The first argument is not read: the engine works on its copy of the
    // record. True when the scan started.
    bool mLaunchVexlor(const ScanPref* scanInfo, const Str255& driverName, const QUrl& scanURL,
                       std::int32_t feederType, ScanActionType actionType, const ScanActionInfo& scanActionInfo);
    // The second half of the start, run again for every continued pass.
    bool mLaunchVexlorReal();
    void mLaunchVexlorRealFormAfterLaunchingVexlor();

    virtual void mDetectFeederType();
    virtual void mSetScanType();

    // ---- Accessors ----------------------------------------------------------

    ScanActionInfo* mGetScanActionInfo() { return &mScanActionInfo; }
    std::int32_t getNumScanedFiles() const { return mLVX_NumScanedFiles; }
    QUrl getImageURL(std::int32_t position) const;
    bool mGetCalledOneClick() const { return mCalledOneClick; }
    bool mGetHighSpeedCrop() const { return mHighSpeedCrop; }
    std::uint8_t mGetFeederType() const { return static_cast<std::uint8_t>(mFeederType); }
    bool mGetEnableTerm() const { return mEnableTerm; }
    bool mIsCalledThread() const { return mPendingCorrections > 0; }
    bool mIsCalledOneclickPDF() const;
    bool mIsNowScanning() const { return mNowScanning; }
    std::int16_t mGetSaveStatus() const { return mLVX_Status; }
    std::int32_t mGetSavedFileCount() const { return mLVX_SaveSuccessed; }
    QString mGetDestDirPath() const { return mLVX_DestDirPathReal; }
    const QList<QUrl>& mGetFileArray() const { return mFileArray; }
    // Removes the scanned pages from the page folder once every file of the
    // save phase was written: left there, a run killed later would offer
    // them again as pages of a job that did not end. Pages of a save that
    // failed, or of a job that prints them, stay.
    void forgetSavedPages();

    // ---- Callback and pages ------------------------------------------------

    void mScanCallback(int pageIndex, int event, void* param);
    TSR_DOCUMENT_INFO setDetectedInfo(std::int32_t pageIndex);
    // False when this page made the scan invalid: too large, or its size
    // cannot be read.
    bool mCheckValidScanSize(const QUrl& page);
    // True when no page made the scan invalid; else the alert, and the pages
    // are not used.
    bool mCheckValidScanedFiles();
    // Processes one page with the copies of the record and its type record
    // taken when it arrived.
    void mPerformScanXferFinish(const QUrl& page, std::int32_t index, const ScanActionInfo& pref,
                                const ScanTypeInfo& typeInfo, std::int32_t docType);
    void mSetScannedImage(const QUrl& page, std::int32_t index);
    void mSortScanningImage(const QUrl& page);
    void mCorrectProgressSheetBegin();
    void mCorrectProgressSheetEnd();

    // ---- End of scanning ------------------------------------------------------

    void mAfterLaunchingVexlor(ScanEnd code, const std::int32_t* param);
    virtual bool mScanADFContinueDialog();
    virtual bool mScanADFResultNotMachPagesDialog();
    void mSetEnableTerm();

    // ---- Save and mail preparation, save steps --------------------------------

    virtual void mAct_SaveFiles();
    virtual void mAct_Mail();
    std::int32_t mGetSupportFiles(std::array<SaveFileKind, kNumSupportFileTypes>* kinds, SaveFileKind* curFileKind,
                                  std::int32_t numScanedFiles);
    // The kinds of a scanner in its own multi-page mode: PDF alone with fewer
    // than two pages (current PDF), else PDF and multi-page PDF (current
    // multi-page); the count.
    std::int32_t mGetSaveFileList_DeviceMultipage(std::array<SaveFileKind, kNumSupportFileTypes>* kinds,
                                                  SaveFileKind* curFileKind) const;
    // The push-scan save dialog's kinds and current kind, from the launch
    // settings, the scanner's multi-page mode or the push document type's
    // automatic colour correction; left as the record offers them otherwise.
    void pushScanSaveKinds(QList<SaveFileKind>* kinds, SaveFileKind* curFileKind) const;
    // False when a page is beyond the limits of the file kind, or its size
    // cannot be read.
    bool getLimitSize(SaveFileKind fileKind, std::uint8_t* pdfHighCompression, const QList<int>* rotate = nullptr);
    void setStandardExifInfo(std::int32_t position);
    bool mIsSaveFilePDFOnly();

    virtual void mMonitorDuringSaving();
    void mLaunchVexlorSaveOther(const QUrl& page);
    void mLaunchVexlorSaveMultiPDF();
    void mLaunchVexlorSaveMultiPDFWithFileList(const QList<QUrl>& pages);
    void mPCInfoSaveFileType();
    // One save step through the save executor: the progress line, the usage
    // count when `countUse`, a JPEG's preparation, then the history, or the
    // failure's alert.
    void saveStepFile(const SaveFileRequest& request, bool countUse);
    // A JPEG's mail reduction (of the page itself) and its Exif items.
    StatusCode prepareJpeg(SaveFileRequest& request);

    // ---- Follow-ups ----------------------------------------------------------

    virtual void mLaunchFinder();
    virtual void mOCLaunchAppli();
    virtual void mLaunchMailSoft();
    virtual void mLaunchApplication();
    virtual void mAct_LaunchApp();
    virtual void mAct_PrintOut();
    virtual void mAct_CopyText();
    // Hand the scanned pages (mLaunchTessaro) or the saved files
    // (mLaunchTessaroAfterSave) of a push scan to a normal instance; the
    // job ends when the hand-over reports back (mHandOverEnded).
    void mLaunchTessaro();
    void mLaunchTessaroAfterSave();

    // Light path and scale of a copy of pages of the type record `type`,
    // scanned with the light path `scanningType`.
    struct CopySettings {
        std::int32_t lightPath = 0;
        double scale = 1.0;
    };
    static CopySettings copySettings(const ScanTypeInfo& type, std::int64_t sheetType, std::int64_t copyZoomCustom,
                                     std::int32_t scanningType);
    // The simple OCR hand-over of a one-click job, while it runs.
    SimpleOcrSender* ocrSender() const { return mOcrSender.get(); }

    // The job's id for logs and tests: the one-click kind or push event.
    std::int32_t operationID() const { return mOperationID; }
    // A one-click job of one of `kinds`.
    bool isOneClickJob(std::initializer_list<OneClickKind> kinds) const;
    // A one-click job whose files go to an application afterwards.
    bool handsFilesToApplication() const;
    // The written files are kept for the follow-up: mail and application jobs.
    bool keepsSavedFiles() const;

    // ---- Two-part merge (mfpScanActionController_merge.cpp) --------------------

    // The engines' merge window, apart from the document panel's: made by
    // the first merge job and kept until releaseMergeWindow (the core's quit
    // sequence); nullptr before.
    static mfpMergeWindowController* mergeWindow();
    static void releaseMergeWindow();

    CPlatenry* mergeScanner() override;
    ScanCallbackProc mergeScanCallback() override;
    QString mergePageFolder() const override;
    std::int64_t mergeSheetType() const override;
    bool mergeSavesPdfOnly() override;
    void mergeSetScannedImage(const QImage& thumbnail, std::int32_t imageID, const QUrl& url) override;
    void mergeScanEnded(std::int32_t code) override;

protected:
    // One-click identity, set by the owner before the start.
    bool mCalledOneClick = false;
    std::int32_t mOperationID = 0;
    QUrl mOCLaunchAppURL;
    std::int32_t mScanContinue = 0;
    bool mCloseOneClick = false;

    // Save preparation shared by the engine's and the one-click versions.
    struct SavePlan {
        QString baseName;
        SaveFileKind fileKind = SaveFileKind::Jpeg;
        QString folder;
    };
    // The common first steps; false, after the alert, when a page cannot be
    // read: no save phase follows.
    bool prepareCommon(SaveFileKind* curKind, bool* highCompression, bool* detail, bool oneClickSave);
    bool prepareAutoSaveFolder(SaveFileKind curKind, bool mail, QString* folder);
    // A save or mail without auto-save: the job's dialog gives kind, name
    // and folder, and the record takes its settings; false after Cancel or
    // without a default save folder.
    bool askJobDialog(bool mail, SaveFileKind* curKind, bool highCompression, bool detail, SavePlan* plan);
    void setCompression(SaveFileKind curKind, bool highCompression, bool detail);
    // The compression of a push scan's launch settings: JPEG quality and PDF
    // correction from the record's device twins, `pdfQuality` for PDFs.
    void setDeviceCompression(SaveFileKind kind, std::int32_t pdfQuality, bool highCompression, bool detail);
    // The PDF text settings come from the record's device twins: a push scan
    // whose launch settings named the kind and that saves by itself.
    bool usesDeviceTextSettings() const;
    bool hasCustomRenderedPage() const;
    // A one-click save of device-corrected pages shows the notice before its dialog.
    bool mCautionBeforeDialog = false;
    // The alert of a page too large for a PDF (a one-click job's own text).
    void alertTooLargeForPdf();
    // Starts the save phase; false when the folder could not be made.
    bool startSavePhase(const SavePlan& plan, bool highCompression, bool detail);
    void endWithoutSavePhase();
    // The one-click save phase writes in the order the user chose.
    virtual QList<std::int32_t> savingOrder() const { return {}; }
    void addToHistory(const QString& path);
    // Reports a failed step with its folder; a one-click job may try it
    // again, into the same folder or another.
    void writeFailed(StatusCode status);
    // The folder the pages go into under `folder` (today's sub-folder when
    // the record asks for one), made when missing; a status when it cannot
    // be made or written.
    StatusCode makeDestination(const QString& folder, QString* destination);
    // The folder chooser, starting at `folder`; true with the chosen one.
    bool chooseOtherFolder(QString* folder) const;
    bool isMailJob() const;
    // The end of a hand-over started by mLaunchTessaro(AfterSave); the
    // push-scan controller waits for the running instance's answer.
    virtual void mHandOverEnded() { mSetEnableTerm(); }

    std::int32_t typeIndex() const;
    const ScanTypeInfo& typeInfo() const;
    // The creator of the record's chosen application; 0 when none is chosen.
    FourCharCode chosenCreator() const;
    // A hand-over that did not start: the user is told and sees the folder.
    void handOverFailed();
    void startSimpleOcr(FourCharCode creator);

    bool mEnableTerm = false;
    bool mNowScanning = false;
    std::int16_t mLVX_Status = kUserCanceledErr;
    std::int32_t mLVX_SaveTarget = 0;
    std::int32_t mLVX_SaveRemain = 0;
    std::int32_t mLVX_SaveSuccessed = 0;
    // Saved pages the image index refused, told when the save phase ends.
    UnfiledFiles mUnfiled;
    std::int32_t mLVX_NumScanedFiles = 0;
    std::vector<QUrl> mLVX_ScanedFilesBuffer_URL;
    QString mLVX_DestDirPathRealInfo;
    SaveFileKind mLVX_fileKind = SaveFileKind::Jpeg;
    QString mLVX_SigName;
    QString mLVX_DestDirFSRef;   // the dated sub-folder when one was made
    QString mLVX_DestDirPathReal;
    QList<QUrl> mFileArray;
    QString mPageFolder;   // where the scanner writes the pages
    bool mPagesSaved = false;   // every file of the save phase was written
    ScanActionType mActionType = ScanActionType::Save;
    ScanActionInfo mScanActionInfo {};
    std::int32_t mFeederType = 0;
    std::int32_t mScanADFContinue = 0;
    bool mHighSpeedCrop = false;
    std::int32_t mSortOffset = 0;
    std::int32_t mADFFrontSideScannedFiles = 0;
    std::int32_t mADFBackSideScannedFiles = 0;
    bool _detailAvailable = false;
    // The quality and compression of the files of the save phase.
    ExportOptions mExportOptions;
    std::int32_t _scanningType = -1;
    std::vector<std::int32_t> _detectedType;
    std::vector<TSR_DOCUMENT_INFO> _documentInfo;
    std::vector<std::int32_t> mDetectedType;
    std::vector<TSR_DOCUMENT_INFO> mDocumentInfo;
    bool mIsDiskSpaceCheckNon = false;
    QStringList mCorrectFileArray;
    bool mHasInvalidImage = false;
    QUrl mUnreadablePage;   // the first page of the scan whose size cannot be read
    bool mRetrySaveStep = false;   // the user chose to try the failed step again

private:
    struct PendingPage {
        QUrl page;
        std::int32_t index = 0;
        ScanActionInfo pref {};
        ScanTypeInfo typeInfo {};
        std::int32_t docType = 0;
    };
    bool failOpen(std::int32_t result);
    // The settings a device sent with its push-scan event; nullptr for
    // one-click jobs and outside a push-scan launch.
    const ExPushScanSetting* launchSettings() const;
    void pushSettings(const ScanTypeInfo& type, const ExPushScanSetting* launch);
    std::int32_t imageTypeCode(const ScanActionInfo& pref, const ScanTypeInfo& type, std::int32_t index) const;
    void startCorrection(const QUrl& page, std::int32_t region, std::int32_t options, std::int32_t index);
    void processPendingPages();
    // Runs `end` once no correction is outstanding (re-checked every 0.1 s).
    void afterCorrections(std::function<void()> end);
    void dispatchAction();
    // How a scan pass ended: how its pages are taken, and whether a missing
    // sheet or a finished scan ended it.
    struct PassEnd {
        ScanEnd taken;
        bool noPaper;
        bool finished;
    };
    // The steps of mAfterLaunchingVexlor, apart so each reads on its own.
    // Tells the user why a pass failed; `code` becomes NoPaper when a
    // missing sheet ends a back-side pass.
    PassEnd takePassEnd(ScanEnd& code, const std::int32_t* param);
    // True when the pass ended the job (no pages) or a merge part ended
    // without one; may turn a failed end into a finished one.
    bool endedWithoutPages(PassEnd& end);
    // True when the back sides are scanned next or nothing is left after
    // unmatched sides.
    bool nextDuplexPass(ScanEnd code, ScanEnd taken);
    // True when the user was offered to scan more pages and the job waits.
    bool offerMorePages();
    // One-click PDF jobs on printers with seven or five scanner buttons ask
    // to go on with the scanner-button sheet.
    static bool offersScannerButtonSheet();
    // The scanner-button sheet's answer: 1 scans the next page, 0 finishes.
    void SFSContinueDialogEnd(int returnCode);
    void closeScanner();
    void openMergeWindow();
    // A processed page: to the merge window during a merge, else to the list.
    void deliverPage(const QUrl& page, std::int32_t index);
    // Tells the merge window the scanner closed; nothing without one.
    void postMergeScannerClosed();
    static void acceptLeftClicks(bool accept);
    void runAction();

    std::vector<std::unique_ptr<PendingPage>> mQueueOfInvocation;
    int mPendingCorrections = 0;
    // The end of the current pass was handled: "no paper" is always followed
    // by "finished", which is the same end.
    bool mEndHandled = false;
    TimerHandle mRestart;
    TimerHandle mEndWait;
    std::shared_ptr<bool> mAlive;   // lets worker hand-backs see a destroyed engine
    std::unique_ptr<SimpleOcrSender> mOcrSender;
};
