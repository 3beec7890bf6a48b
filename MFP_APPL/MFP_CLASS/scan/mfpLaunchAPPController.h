#pragma once

// The send-to-application controller: hands pictures to another program, or
// the result of a push scan to a normal instance of this one. The core makes
// it at start and registers it (registered()). A new job
// resets it, so one job runs at a time; a job's steps run on a 0.5 s timer.
// A job that copies a push scan's pages shows the progress sheet: Break ends
// it with nothing sent, and the copies made so far stay where they are.
//
// The hand-over of a push scan: when a normal instance owns our bus name it
// is called with the folder (HandOverBus.h) and the push-scan controller
// waits for its answer; otherwise a normal instance is started on the folder
// through ProcessLauncher with the words "tsrfolder:<folder>" and
// "parentPid:<our pid>", and nothing is awaited. Main thread only.

#include "LaunchApplInfo.h"
#include "MacTypes.h"
#include "Timer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PicView;
class QWidget;
class SimpleOcrSender;
class mfpLaunchAPPController;

// What a job does with the pictures.
enum class AppControlType : std::int32_t {
    Edit = 0,            // open copies with the chosen editing program
    Ocr = 1,             // the OCR application (PDFs for it), else as Edit
    OpenWithDefault = 2, // each file with its default application
    LabelPrint = 3,      // the disc-label print application
    AlbumPrint = 4,      // the album print application
    PushScanPages = 5,   // copy a push scan's pages and hand their folder over
    PushScanSaved = 6,   // hand the folder of a push scan's saved files over
};

// The side of a push scan that waits for the running instance's answer: the
// push-scan controller.
class HandOverTarget {
public:
    virtual ~HandOverTarget();
    // The folder is about to be sent: the answer is awaited from now on.
    virtual void mPrepareReceptionFromTSR() = 0;
    // The running instance answered: "YES", "NO", or empty without a value.
    virtual void mNotifiedFromUITSR(const QString& reply) = 0;
    // The running instance did not answer (an error, a lost bus, 30 s gone).
    virtual void mNoReplyFromTSR() = 0;
};

class mfpLaunchAPPController {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpLaunchAPPController*& registered();
    // The end callback of an engine job; `sender` is nullptr for engine jobs.
    using EndCallback = std::function<void(mfpLaunchAPPController* sender)>;

    static std::unique_ptr<mfpLaunchAPPController> mInitLaunchAPPController();
    virtual ~mfpLaunchAPPController();

    // Starts a panel job on the checked pictures of `view`: the simple OCR
    // ('TEXT') gets searchable PDFs of them; types 0 to 4 get one prepared
    // file a tick of 0.1 s (a copy in the kind the application opens, or the
    // file itself for pictures on the computer) and then one request: type 2
    // opens each with its default application, the others go to `applInfo`'s
    // application. A failed request shows "IDS_ERROR7_MSG_1"; every file
    // handed over enters the history. Nothing for a null view.
    void mStart(PicView* view, const LaunchApplInfo& applInfo, AppControlType type);
    // One tick of a panel job: prepares the next checked picture.
    void mSendStd();

    // Starts an engine job on `pages`. The callback runs exactly once, from
    // the event loop, when the job ends for any reason. For a push scan's
    // saved files `savedFolder` is the folder the engine saved into. An
    // application that takes one file a request (`applInfo`'s
    // supportPluralFiles 0) gets the first page only.
    void mStartFromPushScan(HandOverTarget* target, EndCallback callback, const QList<QUrl>& pages,
                            AppControlType type, const QString& savedFolder = {},
                            const LaunchApplInfo& applInfo = pluralFiles());
    // A record that only says "several files a request".
    static LaunchApplInfo pluralFiles();
    // The target is going away: no answer reaches it any more.
    void forgetTarget(HandOverTarget* target);

    // The timer steps of a push scan's pages, one page a tick: copies into
    // the push-scan folder, then one open request to the co-application
    // (types 0 to 4) or the copies' folder handed over (type 5).
    void mSendStdForPushScan();
    void mSendToTSRForPushScan();
    // The timer step of a push scan's saved files: hands their folder over.
    void mSendToTSRForPushScanNoSave();
    // Hands `folder` to a normal instance: calls the running one or starts
    // one; without a bus to a running one, the desktop shows the folder.
    void handOver(const QString& folder);

    // The launch purpose of a co-application's creator code: 4 OCR, 3 photo
    // editing, 2 disc-label printing for the known creators, else
    // `otherPurpose` (what the launcher says of the creator).
    static std::int32_t purposeForCreator(FourCharCode creator, std::int32_t otherPurpose);
    // The control type of a launch purpose; none outside 1 to 4.
    static std::optional<AppControlType> controlTypeForPurpose(std::int32_t purpose);
    // The control type for a co-application of the scan engine: 'mfpA' (this
    // application) hands the pages over, the others by their purpose.
    static std::optional<AppControlType> controlTypeForCreator(FourCharCode creator, std::int32_t otherPurpose);

    bool isRunning() const;

    // The shared progress sheet of a panel or push copy job: shown for
    // `count` items over the active window; a step forward once an item is
    // done; false from either once Break was pressed (true while no sheet is
    // shown).
    void mSavingProgressSheet_Start(std::int32_t count);
    bool mSaveingProgressSheet_Continue();
    void mSavingProgressSheet_FileStart(const QString& name, const QString& folder);
    bool mSavingProgressSheet_FileEnd();
    void mSavingProgressSheet_End();

protected:
    mfpLaunchAPPController();

private:
    void reset();
    void endPanelJob(bool stopped);
    void startSimpleOcr();
    // The browser takes clicks again after an OCR panel job.
    void allowClicks();
    void endWithCallback();
    void relaunch(const QString& folder);
    // A normal instance of ours runs (the process information names it) but
    // no bus reaches it.
    static bool unreachableNormalInstance();
    // Copies the page at mCurIndex into the push-scan folder, files the copy
    // under the page's category and collects it; false when it failed.
    bool copyPushScanPage(bool pageMustExist);
    // One tick of a page-copying job; after the last page, or one that could
    // not be copied, `finish` sees the copies and the job ends.
    void pushScanCopyTick(bool pageMustExist, const std::function<void(bool stopped)>& finish);

    TimerHandle mTimer;
    TimerHandle mCallbackCall;
    std::int32_t mCurIndex = 0;
    AppControlType mAppControlType = AppControlType::Edit;
    bool mNowSending = false;
    HandOverTarget* mTarget = nullptr;
    EndCallback mCallBack;
    QList<QUrl> mSrcURLArray;
    std::int32_t mNumSrcFiles = 0;
    QString mSavedFolder;
    QList<QUrl> mURLArray;
    QPointer<PicView> mView;
    bool mDisplayedProgress = false;
    bool mClicksBlocked = false;
    QPointer<QWidget> mProgressParent;
    LaunchApplInfo mApplInfo {};
    // The sheet of a simple OCR panel job: this object's sheet, shown only
    // while the job combines its pictures into one PDF.
    class OcrSheet;
    std::unique_ptr<OcrSheet> mOcrSheet;
    std::unique_ptr<SimpleOcrSender> mOcrSender;
    // Answers of earlier jobs are dropped.
    std::uint64_t mJob = 0;
};
