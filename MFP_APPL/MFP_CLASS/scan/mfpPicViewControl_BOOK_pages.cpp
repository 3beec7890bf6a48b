// The document scan panel's callback and its pages: deferred pages of a
// driver-window scan, filing, dating, correction, the thumbnail, and the
// place of each page in the grid and the selected-image list.

#include "mfpPicViewControl_BOOK.h"

#include "BookScanRules.h"
#include "ScanActionLog_p.h"

#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "OutputLimits.h"
#include "PicViewNeighbours.h"
#include "mfpAlert.h"
#include "mfpMergeWindowController.h"
#include "mfpPicView.h"

#include "COutfoldry.h"
#include "CPlatenry.h"
#include "Clock.h"
#include "LocalizedString.h"
#include "MainThread.h"
#include "NSImageImporter.h"
#include "Outfoldry.h"
#include "PicData.h"
#include "RegionCode.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QFileInfo>
#include <QRectF>

namespace {

// Takes pages from the scanner's callback to the grid and the selected-image list. scanCallback
// files a page at once during the panel's own scan, and holds it in mDeferred until the scan ends
// otherwise. mPerformScanXferFinish indexes and dates the page, then queues it for the correction
// worker or makes its thumbnail directly. Both ways lead to mSetScannedImage, which places the
// page and records its file and id for bindArrivedPages. An end event waits until the worker is
// idle, so that no page is still being corrected when the scan is closed.
constexpr qint64 kRetryMs = 500;

CPlatenry* bookScanner()
{
    return gMFPGlobal.scanner;
}

} // namespace

QList<QDateTime>& mfpPicViewControl_BOOK::sharedDates()
{
    // A function-local static, so the pointer handed to sShareArray stays valid after a panel is
    // gone.
    static QList<QDateTime> dates;
    return dates;
}

void mfpPicViewControl_BOOK::mSetDeactiveScannedImage(const QImage&, std::int32_t imageID, const QUrl& url)
{
    // The other panel's first page switches this one from its guidance too.
    if (imageID == 0) {
        mGridShown = true;
        mScanningViewText.clear();
        applyLayout();
    }
    // The page is recorded but not added to this grid here.
    bufferArrivedPage(url, imageID);
}

void mfpPicViewControl_BOOK::mSetImageAfterLaunchingVexlor(std::int32_t)
{
    // A merge delivers its parts to the merge window, and a scan without pages must not set
    // mHasImage.
    if (gMFPGlobal.mergeScanning || mNumScanedFiles <= 0)
        return;
    mHasImage = true;
    if (mContentView && mScanDateArray)
        mContentView->mSetDateArray(*mScanDateArray);
    // The files are bound to their grid items before the layout is applied.
    bindArrivedPages();
    applyLayout();
}

// Adds existing files as if a driver-window scan had delivered them, using the panel's current
// settings. It does nothing during a scan or a merge.
void mfpPicViewControl_BOOK::mAdoptPages(const QList<QUrl>& pages)
{
    if (pages.isEmpty() || mNowScanning || gMFPGlobal.mergeScanning)
        return;
    mfpPicViewControlScan::mClearScanedFiles_class();
    // The page ids follow the pages already shown, as a further scan's do.
    std::int32_t pageID = mContentView ? static_cast<std::int32_t>(mContentView->mGetNumOfItem()) : 0;
    for (const QUrl& page : pages) {
        if (pageID >= BookScanRules::kMaxPages)
            break;
        // Clears the record an earlier page may have left under this id, since the image type code
        // is derived from it.
        mDocumentInfo[std::size_t(pageID)] = {};
        mPerformScanXferFinish(page, pageID, mScanPref, currentType(), 0, true);
        ++pageID;
    }
    mSetImageAfterLaunchingVexlor(0);
    // mHasImage is still false if there were no earlier pages and none was recorded now; the
    // buttons are then left alone.
    if (!mHasImage)
        return;
    mLastNumFiles = mContentView ? mContentView->mGetNumOfItem() : 0;
    restoreLayout();
    PicViewNeighbours::current().setScanButtonsEnabled(true);
    PicViewNeighbours::current().setScanClearEnabled(true);
}

// Keeps mArrivedPageIDs parallel to the buffered files. The file is added first, so that
// mNumScanedFiles - 1 is its index: at a count of 3 the id goes to index 2. Entries left from a
// longer earlier scan are overwritten, and those past the count are not read.
void mfpPicViewControl_BOOK::bufferArrivedPage(const QUrl& url, std::int32_t pageID)
{
    mAddScanedFilesToBuffer(url);
    if (mNumScanedFiles - 1 < mArrivedPageIDs.size())
        mArrivedPageIDs[mNumScanedFiles - 1] = pageID;
    else
        mArrivedPageIDs.append(pageID);
}

void mfpPicViewControl_BOOK::bindArrivedPages()
{
    if (!mContentView)
        return;
    // The placeholders' tips describe pages still arriving.
    mContentView->mRemoveAllToolTips();
    const QList<QUrl> files = scanedFiles();
    for (std::int32_t i = 0; i < mNumScanedFiles && i < BookScanRules::kMaxPages; ++i) {
        // A file without a recorded id falls back to its position.
        const std::int32_t pageID = i < mArrivedPageIDs.size() ? mArrivedPageIDs.at(i) : i;
        mContentView->mResolveScanningImage(files.at(i), pageID);
    }
}

// The scanner's callback is a plain function, so it finds the panel through
// sgThisBookViewController. Events that come without a panel are answered with 0.
int mfpPicViewControl_BOOK::mfpBOOKScanCallback(int pageIndex, int event, void* param, void*)
{
    mfpPicViewControl_BOOK* panel = sgThisBookViewController();
    return panel ? panel->scanCallback(pageIndex, event, param) : 0;
}

// Sends an end event to scanCallback again after kRetryMs, without blocking the thread while the
// worker finishes. The caller's detail pointer may be gone by then, so the value itself is
// captured. The page index is -1 because end events do not use it.
void mfpPicViewControl_BOOK::scheduleRetry(int event, std::optional<int> detail)
{
    std::weak_ptr<bool> alive = mAlive;
    Timer::singleShot(kRetryMs, [this, alive, event, detail] {
        const auto live = alive.lock();
        if (!live || !*live)
            return;
        // The detail travels with the retry, so its message is still shown.
        int value = detail.value_or(0);
        scanCallback(-1, event, detail ? &value : nullptr);
    });
}

int mfpPicViewControl_BOOK::scanCallback(int pageIndex, int event, void* param)
{
    // The deferred pages go first: those that need the worker make it busy, and the end event
    // below then waits for them. A retried event finds mDeferred empty and does not add them
    // twice.
    if (isScanEndEvent(event) && !mDeferred.empty())
        runDeferredPages();

    switch (event) {
    case kScanEventPageWritten: {
        const auto* url = static_cast<const QUrl*>(param);
        if (!url)
            return 0;
        // The records hold pages 0..999; the scanner ends a longer scan itself.
        if (pageIndex < 0 || pageIndex >= BookScanRules::kMaxPages) {
            qCWarning(lcScanAction) << "page" << pageIndex << "dropped: a scan holds" << BookScanRules::kMaxPages
                                    << "pages";
            return 0;
        }
        // Checked for both kinds of scan, because a page that is too large also sets
        // mHasInvalidImage.
        const bool fits = mCheckValidScanSize(*url);
        // A page that arrives while the panel is not scanning comes from the driver's own window.
        const bool uiScan = !mNowScanning;
        setDetectedInfo(pageIndex);
        int lightPath = 0;
        if (bookScanner())
            bookScanner()->GetLightPath(&lightPath);
        // During the panel's own scan the page is handled now, and the result goes back to the
        // scanner.
        if (!uiScan)
            return mPerformScanXferFinish(*url, pageIndex, mScanPref, currentType(), lightPath, false);
        // The settings, scan type and light path are copied now, so that a change before the scan
        // ends does not alter how this page is treated.
        DeferredPage page;
        page.url = *url;
        page.pageID = pageIndex;
        page.pref = mScanPref;
        page.type = currentType();
        page.lightPath = lightPath;
        page.oversized = !fits;
        mDeferred.push_back(page);
        return 0;
    }
    case kScanEventFinished:
        if (mWorker->busy()) {
            scheduleRetry(event, std::nullopt);
            return 0;
        }
        mCorrectProgressSheetEnd();
        // A merge part ends with a notice to the merge window; the panel's own closing steps are
        // left out.
        if (gMFPGlobal.mergeScanning) {
            if (mfpMergeWindowController* window = mergeWindow())
                window->mergePlatenry().postScanCompleteNotification();
            return 0;
        }
        mfpPicViewControlScan::mAfterLaunchingVexlor(0, nullptr, this);
        return 0;
    case kScanEventCancelled:
    case kScanEventError: {
        std::optional<int> detail;
        // Only an error event carries a detail. It is copied out of param so that a retry can take
        // it along.
        if (event == kScanEventError && param)
            detail = *static_cast<const int*>(param);
        // Set before the busy test, so that the worker learns of the cancel while the retry waits.
        mWorker->setCancel(true);
        if (mWorker->busy()) {
            scheduleRetry(event, detail);
            return 0;
        }
        mWorker->setCancelledState();
        mCorrectProgressSheetEnd();
        int value = detail.value_or(0);
        mfpPicViewControlScan::mAfterLaunchingVexlor(event, detail ? &value : nullptr, this);
        return 0;
    }
    case kScanEventNoPaper:
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR2_MSG_4"), {}, nullptr, nullptr);
        mNoPaperError = 1;
        return 0;
    default:
        return 0;
    }
}

void mfpPicViewControl_BOOK::runDeferredPages()
{
    // The list is emptied before any page is handled, so a further end event meanwhile finds
    // nothing to repeat.
    auto pages = std::move(mDeferred);
    mDeferred.clear();
    // Only a page over the limit is dropped, with one alert for the scan;
    // the other pages of the scan are added.
    if (mHasInvalidImage)
        mfp_Alert_ForOversizedPage(BookScanRules::kMaxPageSide + 1);
    mCorrectProgressSheetBegin();
    for (const DeferredPage& page : pages) {
        if (!page.oversized)
            mPerformScanXferFinish(page.url, page.pageID, page.pref, page.type, page.lightPath, true);
    }
    mCorrectProgressSheetEnd();
}

// Only a size known to be beyond the limit fails; other answers of pixelSizeFit let the page
// through.
bool mfpPicViewControl_BOOK::mCheckValidScanSize(const QUrl& url)
{
    const auto fit = OutputLimits::pixelSizeFit(url, BookScanRules::kMaxPageSide, BookScanRules::kMaxPageSide);
    if (fit != OutputLimits::Fit::Beyond)
        return true;
    mHasInvalidImage = 1;
    return false;
}

// Files one page: index entry, date, correction, then thumbnail. Returns 0 for a rejected page,
// one queued for the worker and one given to a merge; otherwise the thumbnail's status.
std::int16_t mfpPicViewControl_BOOK::mPerformScanXferFinish(const QUrl& url, std::int32_t pageID, const ScanPref& pref,
                                                           const ScanTypeInfo& type, std::int32_t lightPath,
                                                           bool uiScan)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty() || pageID < 0 || pageID >= BookScanRules::kMaxPages)
        return 0;
    // Lifts the cancel that an earlier cancelled or failed scan left on the worker.
    mWorker->setCancel(false);
    if (bookScanner())
        bookScanner()->AddVXSTemporaryFileAtPath(path);

    const std::int32_t code = BookScanRules::imageTypeCode(uiScan, mMode, pref.sheetType, documentInfo(pageID));
    // The value passed in serves only when there is no scanner to ask.
    int freshLightPath = lightPath;
    if (bookScanner())
        bookScanner()->GetLightPath(&freshLightPath);
    {
        // The index is written under the worker's file lock, held for this block alone.
        std::lock_guard lock(mWorker->fileLock());
        MFPIndexManager::sharedMFPIndexManager().setScanImagePathToShelfwright(
            path, code, BookScanRules::fileSource(freshLightPath));
    }
    const std::int32_t option = BookScanRules::correctionOption(type, uiScan);

    // The first page of a new date list clears the shared dates and makes them the current array,
    // so dates of an earlier list do not mix in. The append below relies on mScanDateArray being
    // set by this.
    if (!mScanDateArray) {
        sharedDates().clear();
        mfpPicViewControlScan::sShareArray(&sharedDates());
    }
    mScanDateArray->append(Clock::current().now());

    // In mode 1 a high-speed crop sends the page to the worker even with option 0, since it may
    // still need turning.
    if (option != 0 || (mHighSpeedCrop && mMode == 1)) {
        const std::int32_t region =
            (option & 4) != 0 ? static_cast<std::int32_t>(type.regCode) : RegionCode::current();
        mCorrectProgressSheetBegin();
        if (mMode == 1) {
            BookCorrectionWorker::Page page;
            page.url = url;
            page.region = region;
            page.option = option;
            page.imageID = pageID;
            page.quarterTurns = mHighSpeedCrop ? BookScanRules::highSpeedQuarterTurns(type, pref.sheetType, pageID) : 0;
            mWorker->enqueue(page);
            // The page reaches the grid later through deliverCorrected, so no thumbnail is made
            // here.
            return 0;
        }
        QUrl corrected = url;
        COutfoldry::CompensateImageSpinNA(corrected, region, option);
        mCorrectProgressSheetEnd();
    }

    if (gMFPGlobal.mergeScanning) {
        // A part of a merge goes to the merge window, not to the grid.
        if (mfpMergeWindowController* window = mergeWindow())
            window->mergePlatenry().setFileURL(url, pageID);
        return 0;
    }

    QImage thumbnail;
    const StatusCode status = NSImageImporter::getNSImageScaledFromURL(url, kThumbnailLimit, &thumbnail);
    if (status == kOutOfMemory)
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR1_MSG_2"), {}, nullptr, nullptr);
    // A page without a thumbnail is still passed on with a null image, so it keeps its place in
    // the grid and the file list.
    mfpPicViewControlScan::mSetScannedImage(status == kNoErr ? thumbnail : QImage(), pageID, url, this);
    return static_cast<std::int16_t>(status);
}

// Corrects one queued page and returns its thumbnail, or a null image on failure. The page is
// changed through the reference, so the caller sees the URL of a turned copy.
QImage mfpPicViewControl_BOOK::correctOnWorker(BookCorrectionWorker::Page& page)
{
    if (page.quarterTurns != 0) {
        QUrl out = page.url;
        // Turning comes first, so the correction works on the turned file. If the export fails,
        // the page goes on with its unturned file.
        if (Outfoldry::exportRetouchedFileFromURL(page.url, QRectF(0, 0, 1, 1), false, page.quarterTurns, false,
                                                  false, out)
            == kNoErr)
            page.url = out;
    }
    COutfoldry::CompensateImageSpinNA(page.url, page.region, page.option);
    COutfoldry::SetFileDateAtURL(page.url, Clock::current().now());
    QImage thumbnail;
    const StatusCode status = NSImageImporter::getNSImageScaledFromURL(page.url, kThumbnailLimit, &thumbnail);
    if (status == kOutOfMemory) {
        // An alert belongs on the main thread, and this runs on the worker.
        MainThread::post(
            [] { mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR1_MSG_2"), {}, nullptr, nullptr); });
    }
    return status == kNoErr ? thumbnail : QImage();
}

void mfpPicViewControl_BOOK::deliverCorrected(const QImage& thumbnail, std::int32_t imageID, const QUrl& url)
{
    mfpPicViewControlScan::mSetScannedImage(thumbnail, imageID, url, this);
}

void mfpPicViewControl_BOOK::mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url)
{
    if (imageID < 0 || imageID >= BookScanRules::kMaxPages)
        return;
    // The first page in an empty grid replaces the guidance text with the grid.
    if (mContentView && mContentView->mGetNumOfItem() == 0) {
        mGridShown = true;
        mScanningViewText.clear();
        applyLayout();
        // The scan modes are the browser's view modes of the same number.
        PicViewNeighbours::current().showImageListArea(mMode);
    }
    const qint64 gridCount = mContentView ? mContentView->mGetNumOfItem() : 0;
    if (mScanADFContinue == kBackSides) {
        // Counts down from the end, as back sides arrive last sheet first. With three fronts in
        // the grid the offsets are 3, 2 and 1, which places a back behind the third, second and
        // first front.
        mSortOffset = mSortOffset != 0 ? mSortOffset - 1 : gridCount;
    }
    if (mContentView) {
        // The counter still excludes this page, so a back side is sorted in only while a front
        // side is left for it. Surplus backs are added at the end.
        if (mScanADFContinue == kBackSides && mADFFrontSideScannedFiles > mADFBackSideScannedFiles)
            mContentView->mSortScanningImage(image, imageID, static_cast<std::int32_t>(mSortOffset));
        else
            mContentView->mAddScanningImage(image, imageID, documentInfo(imageID).CustomRendered != 0);
    }
    bufferArrivedPage(url, imageID);
    if (mScanADFContinue == kFrontSides)
        ++mADFFrontSideScannedFiles;
    else if (mScanADFContinue == kBackSides)
        ++mADFBackSideScannedFiles;

    // The selected-image list needs a thumbnail, so a page without one stops here, after its file
    // and counters have been recorded.
    if (image.isNull())
        return;
    SelectedImageList& selected = SelectedImageList::current();
    PicData record;
    record.path = url.toLocalFile();
    record.url = url;
    record.name = QFileInfo(record.path).fileName();
    record.thumbnail = image;
    record.autoCorrected = (documentInfo(imageID).CustomRendered & 0xff) != 0;
    bool inserted = false;
    if (mScanADFContinue == kBackSides) {
        const Rosterkeep* list = selected.rosterkeep();
        const qint64 listCount = list ? list->numOfItems() : 0;
        // The list may hold images from elsewhere, so its offset is counted apart from that of the
        // grid, starting at the list's own length.
        mListSortOffset = mListSortOffset != 0 ? mListSortOffset - 1 : static_cast<std::int32_t>(listCount);
        // The back counter now includes this page, so >= makes the same choice as > did for the
        // grid: with 3 fronts, the third back still passes and the fourth does not.
        if (mADFFrontSideScannedFiles >= mADFBackSideScannedFiles) {
            // A back side goes behind its front side, not at the end.
            selected.setDropDest(mListSortOffset, false);
            selected.addImage(record);
            // Ends the insertion at a chosen place, so that later images are not put there too.
            selected.setDropDest(-1, true);
            inserted = true;
        }
    }
    if (!inserted)
        selected.addImage(record);
    // Slots left from earlier use are overwritten before the list grows; mNumAddListFiles tells
    // how many are valid.
    if (mNumAddListFiles < mAddListFilesURL.size())
        mAddListFilesURL[mNumAddListFiles] = url;
    else
        mAddListFilesURL.append(url);
    ++mNumAddListFiles;
}
