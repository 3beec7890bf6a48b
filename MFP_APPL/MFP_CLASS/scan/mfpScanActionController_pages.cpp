// The scanner callback of the engine, the processing of each page and the
// page list with the insertion of back sides.

#include "mfpScanActionController.h"

#include "ScanActionLog_p.h"

#include "ExPushScanSetting.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "mfpAlert.h"
#include "mfpMergeWindowController.h"
#include "mfpMessageDlgDelegate.h"
#include "OutputLimits.h"

#include "COutfoldry.h"
#include "CPlatenry.h"
#include "HandOver.h"
#include "LocalizedString.h"
#include "MainThread.h"
#include "Outfoldry.h"
#include "RegionCode.h"

#include <QDialog>
#include <QFileInfo>
#include <QRectF>
#include <QThreadPool>

#include <mutex>

namespace {

CPlatenry* scanner()
{
    return gMFPGlobal.scanner;
}

// Feeder pages are corrected off the main thread, one at a time and in
// arrival order, so the scanner can go on delivering pages.
QThreadPool& correctionPool()
{
    // The pool is created on first use and never deleted, so no pool destructor waits for a
    // running correction when the program exits.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

// Forwards scanner events to the engine in gMFPScanAction. Without an engine the event is dropped,
// and the scanner gets 0 in either case.
int ScanCallback(int pageIndex, int event, void* param, void*)
{
    if (gMFPScanAction)
        gMFPScanAction->mScanCallback(pageIndex, event, param);
    return 0;
}

// Handles one scanner event. What param points to depends on the event: a QUrl for a written page,
// an int or null for an error. An end event first settles the queued pages, then waits for running
// corrections, and only then reports the end of the job.
void mfpScanActionController::mScanCallback(int pageIndex, int event, void* param)
{
    if (isScanEndEvent(event)) {
        // "No paper" is always followed by "finished" of the same scan: that
        // end was handled already and is not handled twice.
        if (mEndHandled)
            return;
        mEndHandled = true;
        // A failed check empties the queue before processPendingPages runs, so the held-back pages
        // of a rejected scan are neither corrected nor delivered.
        if (!mCheckValidScanedFiles())
            mQueueOfInvocation.clear();
        processPendingPages();
    }

    switch (event) {
    case kScanEventPageWritten: {
        const auto* url = static_cast<const QUrl*>(param);
        // The index later selects elements of the per-page arrays, so a null URL or an index
        // outside 0 to kMaxScanActionPages - 1 must stop here.
        if (!url || pageIndex < 0 || pageIndex >= kMaxScanActionPages) {
            qCWarning(lcScanAction) << "page" << pageIndex << "dropped: outside the job's page list";
            return;
        }
        // The result is not needed yet: the check records a bad page in members, which
        // mCheckValidScanedFiles reads when the scan ends.
        mCheckValidScanSize(*url);
        const TSR_DOCUMENT_INFO info = setDetectedInfo(pageIndex);
        int lightPath = 0;
        if (scanner())
            scanner()->GetLightPath(&lightPath);
        // The settings are copied along with the page, so a page that waits in the queue is still
        // processed with those in force when it arrived.
        auto pending = std::make_unique<PendingPage>();
        pending->page = *url;
        pending->index = pageIndex;
        pending->pref = mScanActionInfo;
        pending->typeInfo = typeInfo();
        pending->docType = lightPath;
        // Pages with CustomRendered 1 wait for the end event; others are processed right away.
        if (info.CustomRendered == 1) {
            mQueueOfInvocation.push_back(std::move(pending));
        } else {
            mPerformScanXferFinish(pending->page, pending->index, pending->pref, pending->typeInfo,
                                   pending->docType);
        }
        break;
    }
    case kScanEventFinished:
        afterCorrections([this] {
            mCorrectProgressSheetEnd();
            if (gMFPGlobal.mergeScanning) {
                // A part scan ended, not the job: the next part has its own end.
                mEndHandled = false;
                if (mfpMergeWindowController* window = mergeWindow())
                    window->mergePlatenry().postScanCompleteNotification();
                return;
            }
            mAfterLaunchingVexlor(ScanEnd::Finished, nullptr);
        });
        break;
    case kScanEventCancelled:
        afterCorrections([this] {
            mCorrectProgressSheetEnd();
            mAfterLaunchingVexlor(ScanEnd::Cancelled, nullptr);
        });
        break;
    case kScanEventError: {
        const auto* detail = static_cast<const int*>(param);
        const bool hasDetail = detail != nullptr;
        // The value is copied out because the end may run later from a timer, when the scanner's
        // pointer may no longer be valid.
        const std::int32_t value = hasDetail ? *detail : 0;
        afterCorrections([this, hasDetail, value] {
            mCorrectProgressSheetEnd();
            mAfterLaunchingVexlor(ScanEnd::Failed, hasDetail ? &value : nullptr);
        });
        break;
    }
    case kScanEventNoPaper:
        afterCorrections([this] {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR2_MSG_4"), {}, nullptr, nullptr);
            mAfterLaunchingVexlor(ScanEnd::NoPaper, nullptr);
        });
        break;
    default:
        break;
    }
}

// Processes the held-back pages in arrival order. The sheet opened here outlasts this method: the
// finished, cancelled and error handlers close it once the corrections are through.
void mfpScanActionController::processPendingPages()
{
    if (mQueueOfInvocation.empty())
        return;
    mCorrectProgressSheetBegin();
    auto queue = std::move(mQueueOfInvocation);
    // A moved-from container has no guaranteed content, so it is cleared to make the queue surely
    // empty.
    mQueueOfInvocation.clear();
    for (const auto& pending : queue)
        mPerformScanXferFinish(pending->page, pending->index, pending->pref, pending->typeInfo, pending->docType);
}

// Runs end at once when no correction is pending, otherwise tries again through the timer. The
// count is lowered by calls posted to the main thread, so blocking here would keep it from ever
// reaching zero.
void mfpScanActionController::afterCorrections(std::function<void()> end)
{
    if (mPendingCorrections == 0) {
        end();
        return;
    }
    // Workers still hold pages: look again in 0.1 s, never block the main thread.
    mEndWait = Timer::singleShot(100, [this, end = std::move(end)]() mutable { afterCorrections(std::move(end)); });
}

// Stores the scanner's document data under the scanner's page index, where imageTypeCode and
// mSetScannedImage look it up again. Without a scanner the data stays zeroed.
TSR_DOCUMENT_INFO mfpScanActionController::setDetectedInfo(std::int32_t pageIndex)
{
    TSR_DOCUMENT_INFO info {};
    if (scanner())
        scanner()->GetDocumentInfo(&info);
    if (pageIndex >= 0 && pageIndex < kMaxScanActionPages) {
        mDocumentInfo[static_cast<std::size_t>(pageIndex)] = info;
        mDetectedType[static_cast<std::size_t>(pageIndex)] = info.SourceType;
    }
    return info;
}

bool mfpScanActionController::mCheckValidScanSize(const QUrl& page)
{
    const OutputLimits::Fit fit = OutputLimits::pixelSizeFit(page, OutputLimits::kMaxSide, OutputLimits::kMaxSide);
    if (fit == OutputLimits::Fit::Within)
        return true;
    // Only the first unreadable page is kept, as the alert names a single file.
    if (fit == OutputLimits::Fit::Unreadable && mUnreadablePage.isEmpty())
        mUnreadablePage = page;
    mHasInvalidImage = true;
    return false;
}

// Tells the user about a bad page and sets the page count to 0, which drops the pages listed so
// far. An unreadable page takes precedence over an oversized one, so one alert appears.
bool mfpScanActionController::mCheckValidScanedFiles()
{
    if (!mHasInvalidImage)
        return true;
    if (!mUnreadablePage.isEmpty()) {
        const QString key = QStringLiteral("IDS_SCAN_UNREADABLE");
        mfp_Alert_StdOkAlert_Filled(0, key, LocalizedString(key).arg(QFileInfo(mUnreadablePage.toLocalFile()).fileName()),
                                    nullptr);
        mLVX_NumScanedFiles = 0;
        return false;
    }
    mfp_Alert_ForOversizedPage(OutputLimits::kMaxSide + 1);
    mLVX_NumScanedFiles = 0;
    return false;
}

// Takes a base code from the document or sheet type, then lets the detected data override it. The
// index is not checked here; mPerformScanXferFinish does that before calling.
std::int32_t mfpScanActionController::imageTypeCode(const ScanActionInfo& pref, const ScanTypeInfo& type,
                                                    std::int32_t index) const
{
    std::int32_t code = 0;
    if (!mCalledOneClick) {
        // Indexed by the push scan's sheet type: 1 gives code 2, and a value outside 0 to 6 gives
        // 0.
        static constexpr std::int32_t kByDocument[] = {1, 2, 2, 0, 0, 1, 1};
        const std::int32_t doc = gMFPGlobal.pushScanSheetType;
        code = doc >= 0 && doc <= 6 ? kByDocument[doc] : 0;
    } else if (type.uiscan && !mIsCalledOneclickPDF()) {
        code = 0;
    } else {
        static constexpr std::int32_t kBySheet[] = {1, 2, 2, 2, 2, 1, 1, 1};
        const std::int64_t sheet = pref.scanInfo.sheetType;
        code = sheet >= 0 && sheet <= 7 ? kBySheet[sheet] : 0;
    }
    const TSR_DOCUMENT_INFO& info = mDocumentInfo[static_cast<std::size_t>(index)];
    if (mDetectedType[static_cast<std::size_t>(index)] == 3)
        code = 5;
    // Base code 2 becomes 31 with one face and 33 with none; other codes become 21 and 23,
    // including the 5 set just above. Any other face count leaves the code as it is.
    if (info.CustomRendered != 0 && info.SourceType != 1) {
        if (info.FaceDetectedCount == 1)
            code = code == 2 ? 31 : 21;
        else if (info.FaceDetectedCount == 0)
            code = code == 2 ? 33 : 23;
    }
    return code;
}

// Registers the page, turns it if needed, and then either delivers it here or leaves delivery to
// startCorrection. A page must take just one of these ways, or it would enter the list twice.
void mfpScanActionController::mPerformScanXferFinish(const QUrl& page, std::int32_t index, const ScanActionInfo& pref,
                                                     const ScanTypeInfo& type, std::int32_t docType)
{
    const QString path = page.toLocalFile();
    if (path.isEmpty() || index < 0 || index >= kMaxScanActionPages)
        return;
    if (scanner())
        scanner()->AddVXSTemporaryFileAtPath(path);

    const std::int32_t code = imageTypeCode(pref, type, index);
    if (mDocumentInfo[static_cast<std::size_t>(index)].CustomRendered != 0)
        mCorrectFileArray.append(path);
    // The docType argument carries the light path: 0 is passed on as 2, anything else as 1.
    MFPIndexManager::sharedMFPIndexManager().setScanImagePathToShelfwright(path, code, docType == 0 ? 2 : 1);

    if (mHighSpeedCrop && mFeederType == 1) {
        const bool odd = index % 2 == 1;
        int base = type.nowADFAuto && type.bindDirection == 0 && odd ? 2 : 0;
        bool fedByLeftEdge = type.feederDirection != 0;
        // Launch settings, when present, replace both values taken from the scan type.
        if (const ExPushScanSetting* launch = launchSettings()) {
            base = launch->getAutoDuplex() != 0 && launch->getADFBind() == 0 && odd ? 2 : 0;
            fedByLeftEdge = launch->getADFFeeder() != 0;
        }
        // The sum is wrapped into 0 to 3. An odd page with base 2 that is fed by the left edge
        // gets 2 + 3 = 5, hence 1; with base 0 it gets 3.
        int turn = fedByLeftEdge ? base + 3 : base;
        if (turn >= 4)
            turn -= 4;
        if (turn != 0) {
            QUrl out = page;
            const StatusCode status =
                Outfoldry::exportRetouchedFileFromURL(page, QRectF(0, 0, 1, 1), false, turn, false, false, out);
            if (status != kNoErr)
                qCWarning(lcScanAction) << "page" << path << "could not be turned:" << status;
        }
    }

    const bool correct = !(type.uiscan && !mIsCalledOneclickPDF());
    const bool direction = isOptionOn(type.directionDetection);
    const bool tilt = isOptionOn(type.tiltCorrection);
    if (correct && (direction || tilt)) {
        // The options are bit flags: direction alone gives 4, tilt alone 2, both 6.
        const std::int32_t options = (direction ? 4 : 0) | (tilt ? 2 : 0);
        const std::int32_t region =
            direction ? static_cast<std::int32_t>(type.regCode) : RegionCode::current();
        if (mFeederType == 1) {
            if (!mHighSpeedCrop)
                mCorrectProgressSheetBegin();
            startCorrection(page, region, options, index);
            // The page is not delivered yet: the call posted after the correction does that.
            return;
        }
        mCorrectProgressSheetBegin();
        QUrl corrected = page;
        COutfoldry::CompensateImageSpinNA(corrected, region, options);
        mCorrectProgressSheetEnd();
    }
    deliverPage(page, index);
}

// Queues one page for the worker and delivers it on the main thread afterwards. The worker uses
// only captured copies, so it does not touch the engine's members.
void mfpScanActionController::startCorrection(const QUrl& page, std::int32_t region, std::int32_t options,
                                              std::int32_t index)
{
    // Counted before the work is queued, so an end event that follows directly already sees this
    // page as pending.
    ++mPendingCorrections;
    std::weak_ptr<bool> alive = mAlive;
    HandOver::start(correctionPool(), [this, alive, page, region, options, index] {
        QUrl corrected = page;
        const StatusCode status = COutfoldry::CompensateImageSpinNA(corrected, region, options);
        MainThread::post([this, alive, page, index, status] {
            // The engine may have gone while the page was being corrected, so its members may be
            // used only after this check.
            const auto engine = alive.lock();
            if (!engine || !*engine)
                return;
            // A failed correction is only logged. The page is still delivered and the count still
            // lowered, otherwise afterCorrections would wait forever.
            if (status != kNoErr)
                qCWarning(lcScanAction) << "page" << page.toLocalFile() << "not corrected:" << status;
            --mPendingCorrections;
            deliverPage(page, index);
        });
    });
}

// Adds a page to the job's list. The index is the scanner's page number and only selects the
// detected data; the place in the list follows from the page count or, for back sides, from
// mSortOffset.
void mfpScanActionController::mSetScannedImage(const QUrl& page, std::int32_t index)
{
    if (mLVX_NumScanedFiles >= kMaxScanActionPages || index < 0 || index >= kMaxScanActionPages) {
        qCWarning(lcScanAction) << "page" << page.toLocalFile() << "dropped: the job holds" << kMaxScanActionPages
                                << "pages";
        return;
    }
    bool inserted = false;
    if (mScanADFContinue == kBackSidesPass) {
        // Back sides arrive last sheet first. With fronts A B C and mSortOffset 0, the first back
        // goes to place 3 (A B C c), the next to 2 (A B b C c), the last to 1 (A a B b C c).
        mSortOffset = mSortOffset != 0 ? mSortOffset - 1 : mLVX_NumScanedFiles;
        // Once there are as many backs as fronts, further pages are appended at the end.
        if (mADFBackSideScannedFiles < mADFFrontSideScannedFiles) {
            mSortScanningImage(page);
            inserted = true;
        }
    }
    if (!inserted)
        mLVX_ScanedFilesBuffer_URL[static_cast<std::size_t>(mLVX_NumScanedFiles)] = page;
    _detectedType[static_cast<std::size_t>(mLVX_NumScanedFiles)] = mDetectedType[static_cast<std::size_t>(index)];
    _documentInfo[static_cast<std::size_t>(mLVX_NumScanedFiles)] = mDocumentInfo[static_cast<std::size_t>(index)];
    ++mLVX_NumScanedFiles;
    if (mScanADFContinue == kFrontSidesPass)
        ++mADFFrontSideScannedFiles;
    else if (mScanADFContinue == kBackSidesPass)
        ++mADFBackSideScannedFiles;
}

// Inserts the page at mSortOffset. The list must have a free place at the current count, which
// mSetScannedImage has checked; it also raises the count afterwards.
void mfpScanActionController::mSortScanningImage(const QUrl& page)
{
    auto& list = mLVX_ScanedFilesBuffer_URL;
    const auto count = static_cast<std::size_t>(mLVX_NumScanedFiles);
    const auto at = static_cast<std::size_t>(std::clamp(mSortOffset, 0, mLVX_NumScanedFiles));
    // Moves from the end downwards so that no page is overwritten before it has been copied.
    for (std::size_t i = count; i > at; --i)
        list[i] = list[i - 1];
    list[at] = page;
}

void mfpScanActionController::mCorrectProgressSheetBegin()
{
    mfpMessageDlgDelegate::sharedMessageDlg().beginSheetPanel(LocalizedString(QStringLiteral("IDS_ERROR14_MSG_2")),
                                                             nullptr);
}

// The end handlers also call this when no page of the scan needed correcting.
void mfpScanActionController::mCorrectProgressSheetEnd()
{
    mfpMessageDlgDelegate::sharedMessageDlg().endSheetPanel();
}
