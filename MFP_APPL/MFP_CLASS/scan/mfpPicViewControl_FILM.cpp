// The film scan panel: set-up, settings push, scan start, its callback and
// frames, the end of a scan and the return to the empty guidance.

#include "mfpPicViewControl_FILM.h"

#include "FilmScanRules.h"
#include "ScanActionLog_p.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "PicViewNeighbours.h"
#include "ScanCodes.h"
#include "mfpAlert.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPicView.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanUtil.h"
#include "mfpUtil.h"

#include "CPlatenry.h"
#include "Clock.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "NSImageImporter.h"
#include "PicData.h"
#include "SelectedImageList.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QSlider>

#include <array>
#include <exception>

namespace {

// The scanner's callback is a static function that is given no context, so it finds the panel
// through this pointer. It doesn't own the panel.
mfpPicViewControl_FILM* gFilmPanel = nullptr;

constexpr std::int32_t kFilm = FilmScanRules::kFilmMode;

CPlatenry* filmScanner()
{
    return gMFPGlobal.scanner;
}

using CountingPaused = MFPPCInfoManager::CountingPaused;

} // namespace

// The panel built last receives the scanner's callbacks. The mode is set here because the base
// constructor isn't told it.
mfpPicViewControl_FILM::mfpPicViewControl_FILM(mfpPicView* grid)
    : mfpPicViewControl_BOOK(grid, TwinPanel {})
{
    gFilmPanel = this;
    mMode = kFilm;
}

mfpPicViewControl_FILM::~mfpPicViewControl_FILM()
{
    // An older panel destroyed after a newer one was built must not take away the newer one's
    // registration.
    if (gFilmPanel == this)
        gFilmPanel = nullptr;
}

mfpPicViewControl_FILM* mfpPicViewControl_FILM::sgThisFileViewController()
{
    return gFilmPanel;
}

// A question set on the panel takes precedence over the model description. With neither, the
// answer is no.
bool mfpPicViewControl_FILM::filmAdapterUnit() const
{
    if (mAdapterUnit)
        return mAdapterUnit();
    return gMFPGlobal.modelDescription && gMFPGlobal.modelDescription->isFilmAdapterUnit();
}

// Adds the closing note's frame to the film rules' guidance. The frame is the one
// mAct_ChangeScanMode last worked out.
BookScanRules::Guidance mfpPicViewControl_FILM::emptyGuidance() const
{
    BookScanRules::Guidance g = FilmScanRules::guidance(filmAdapterUnit(), mUseDriverLayout);
    g.closingNoteFrame = mClosingNoteFrame;
    return g;
}

QRectF mfpPicViewControl_FILM::getGuideRect(const QRectF& wanted) const
{
    return FilmScanRules::guideRect(mClosingNoteFrame, wanted);
}

void mfpPicViewControl_FILM::mAct_ChangeScanMode()
{
    const bool driver = PicViewNeighbours::current().isOpenDriver();
    // Worked out before the base class changes the mode, so that guidance built during the change
    // already carries the new frame. The present frame goes into the calculation too, through
    // getGuideRect.
    mClosingNoteFrame = getGuideRect(driver ? FilmScanRules::kClosingNoteTallFrame : FilmScanRules::kClosingNoteWideFrame);
    mfpPicViewControl_BOOK::mAct_ChangeScanMode();
}

// Enters film mode in one of two ways. If pictures are held, the grid returns with its sorting and
// thumbnail size; otherwise the panel is emptied, its records are set up anew and the guidance
// appears. Both ways first drop any continued scan.
bool mfpPicViewControl_FILM::mModeStart()
{
    mHasInitialized = true;
    mMode = kFilm;
    // Must precede both branches: applySortGrouping reads the entry selected here, and for an
    // empty panel this also resets the saved order.
    rebuildSortPopUp();
    mfpPicViewControlScan::mDeactiveModeStart(this);
    mContinueScan = false;
    mScanningProgressSheetActive = false;
    if (mHasImage) {
        mGridShown = true;
        initControlItem();
        applySortGrouping();
        takeThumbnailSize();
        applyLayout();
        return true;
    }
    mScanStatus = 0;
    initControlItem();
    mClearScanedFiles();
    mfpPicViewControlScan::mInitPicData(kFilm, nullptr, 0, this);
    mGridShown = false;
    PicViewNeighbours::current().setScanButtonsEnabled(true);
    PicViewNeighbours::current().setScanClearEnabled(false);
    mCrntScanKindPopIndex = 0;
    mSetScanInfo();
    // Follows initControlItem and comes before mMaintainButtons. The latter leaves the check
    // buttons alone when there is no picture, so this call is what disables them.
    disableTools();
    applyLayout();
    mMaintainButtons();
    return true;
}

void mfpPicViewControl_FILM::mShowInit()
{
    PicViewNeighbours::current().changeScanViewMode(1);
    // Zero is the value at which mInitialySetUp does its full work; anything else makes it refresh
    // little more than the texts.
    if (!mHasImage)
        mClearingScanningStatus = 0;
    mPrepareContents(kFilm);
    // An empty panel offers no tasks until its first frame arrives.
    mUpdateTaskArea();
}

// Puts the slider on the global thumbnail level and brings the grid and the zoom buttons in line
// with it.
void mfpPicViewControl_FILM::takeThumbnailSize()
{
    if (!mViews.slider)
        return;
    // Restoring a size isn't a user's action, so counting is paused. The object lives to the end
    // of the method and covers the call of mAct_SizeSlider too.
    const CountingPaused paused;
    {
        // valueChanged is sent only if the value differs. Blocking it and calling mAct_SizeSlider
        // by hand makes the update run exactly once in either case.
        const QSignalBlocker quiet(mViews.slider);
        mViews.slider->setValue(int(gMFPGlobal.thumbnailSizeLevel));
    }
    mAct_SizeSlider();
}

// Loads the film settings if asked, pushes them to the scanner and rebuilds the table of sheet
// types. The mode argument is ignored, as this panel knows just film. A scan start passes false
// for reset, which keeps the settings chosen in the dialog.
void mfpPicViewControl_FILM::mInitialySetUp(std::int32_t, bool reset)
{
    takeThumbnailSize();
    if (mClearingScanningStatus == 0) {
        if (reset) {
            if (mQuestions.currentScanPref)
                mQuestions.currentScanPref(kFilm, &mScanPref);
            else
                CoreAccess::current().mGetCurrentScanPref(kFilm, &mScanPref);
            mfpScanDlog_FILMDelegate::shared().updateParam(kFilm, &mScanPref, kMSIT);
        }
        if (gMFPGlobal.modelDescription) {
            Str255 model;
            if (gMFPGlobal.modelDescription->getModelName(&model) == kNoErr)
                gMFPGlobal.modelName = model.toString();
        }
        // An empty name ends the whole set-up, so the size and resolution texts aren't refreshed
        // either.
        const Str255 source = dataSourceName(kFilm);
        // Without the film source's name nothing is pushed and the types stay.
        if (source.isEmpty())
            return;
        if (filmScanner())
            FilmScanRules::pushSettings(*filmScanner(), mScanPref, source);
        mCrntContinueScanCBValue = 0;
        mCrntScanKindPopIndex = 0;

        // Twelve places bound the set-up: a list from mQuestions is cut off after the twelfth
        // type.
        std::array<std::int32_t, 12> list {};
        std::int32_t defaultType = 0;
        std::int32_t count = 0;
        if (mQuestions.sheetTypes) {
            for (std::int32_t type : mQuestions.sheetTypes(kFilm)) {
                if (count == std::int32_t(list.size()))
                    break;
                list[static_cast<std::size_t>(count++)] = type;
            }
        } else if (gMFPGlobal.modelDescription) {
            count = gMFPGlobal.modelDescription->getTypeList(kFilm, kMSIT, list, &defaultType, -1, false);
        }
        // Keeps the loop below inside the array whatever count was returned: -1 becomes 0 and 15
        // becomes 12.
        count = std::clamp<std::int32_t>(count, 0, std::int32_t(list.size()));
        mNumOfScanType = count;
        PicViewNeighbours::current().setOpenDriverCBHidden(false);
        // Copies the types and looks for the current one. If it isn't in the list, the pop-up
        // index stays at 0 as set above.
        for (std::int32_t i = 0; i < count; ++i) {
            mKindPopIndex2ScanType[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(i)];
            if (list[static_cast<std::size_t>(i)] == mScanPref.sheetType)
                mCrntScanKindPopIndex = i;
        }
    }
    mSetScanInfo();
}

// Derives both texts from mScanPref, so it has to follow any change of the settings. A sheet type
// without a text key gives an empty size.
void mfpPicViewControl_FILM::mSetScanInfo()
{
    const QString key = FilmScanRules::sizeTextKey(mScanPref.sheetType);
    mSizeText = key.isEmpty() ? QString() : LocalizedString(key);
    mResolutionText = mfp_Util_MakeResolutionTitle(currentType().resolution);
    PicViewNeighbours::current().setScanSizeTexts(mSizeText, mResolutionText);
}

void mfpPicViewControl_FILM::mAct_ScanSettingDlog()
{
    // The scanner is set to the film source before the dialog opens. The name is declared inside
    // the condition to keep it local; the scanner pointer alone decides.
    if (const Str255 name = dataSourceName(kFilm); filmScanner()) {
        filmScanner()->SetDriverName(name);
        filmScanner()->SetScanType(kFilm);
    }
    // The answer is not needed: the texts are set again either way.
    if (mQuestions.settingsDialog)
        mQuestions.settingsDialog(kFilm, &mScanPref);
    else
        mfpScanDlog_FILMDelegate::shared().mStart(kFilm, &mScanPref, kMSIT, mHasImage);
    mSetScanInfo();
}

// Sends the scanner the settings stored for one sheet type. The type is used directly as an index
// into typeInfo, so the caller must pass one that exists there.
void mfpPicViewControl_FILM::pushSheetTypeChange(CPlatenry& device, std::int64_t sheetType)
{
    const ScanTypeInfo& t = mScanPref.typeInfo[sheetType];
    device.SetDriverName(dataSourceName(kFilm));
    device.SetScanType(kFilm);
    device.SetManuscriptType(static_cast<int>(sheetType));
    device.SetSize(static_cast<int>(t.sheetSize), nullptr);
    device.SetResolution(static_cast<int>(t.resolution));
    device.SetOutline(t.sharpness);
    device.SetPreview(t.preview);
}

// Checks the room on disk, switches the panel to scanning, pushes the settings, prepares the
// folder and starts the scanner. Frames and the end then arrive through mfpFILMScanCallback. A
// start that fails goes to mAfterLaunchingVexlor as well, so the panel is restored in one place.
void mfpPicViewControl_FILM::mAct_ScanStart(const QString& sender)
{
    // Counted ahead of the space check, so a start refused for lack of room is counted too.
    MFPPCInfoManager::cuntUPPCInfo(QLatin1String(PCInfo::kUIScanFilm), 1);
    if (const QString counter = FilmScanRules::counterName(mScanPref.sheetType); !counter.isEmpty())
        MFPPCInfoManager::cuntUPPCInfo(counter, 1);

    const QString folder = pageFolder();
    if (!mIsDiskSpaceCheckNon() && !roomToScanInto(folder))
        return;

    // The leave to skip the space check is good for one start; clearing it here makes the next one
    // check again.
    mSetDiskSpaceCheckNon(false);
    mfpPicViewControlScan::mDeactiveScanStart(this);
    mScanStatus = 1;
    mContinueScan = true;
    const qint64 items = mContentView ? mContentView->mGetNumOfItem() : 0;
    if (!sender.isEmpty() && items <= 1)
        PicViewNeighbours::current().setTitleGuide(QStringLiteral(" "));
    PicViewNeighbours::current().setScanButtonsEnabled(false);
    disableTools();
    PicViewNeighbours::current().setEnableTaskArea(true, false);
    mGridShown = items > 0;
    // The text decides what applyLayout shows: with pictures the grid stays, without any the
    // scanning view replaces the guidance.
    mScanningViewText = items > 0 ? QString() : QStringLiteral("IDS_ERROR2_MSG_2");
    applyLayout();
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(false);
    // Has to be set before the scanner starts, because scanCallback puts frames aside while this
    // is false. The count is zeroed here for the same reason: frames may arrive while Scan is
    // still running.
    mNowScanning = true;
    mNumScanedFiles = 0;
    mInitialySetUp(kFilm, false);

    preparePageFolder(folder);

    // The value that stands if there is neither a question to ask nor a scanner, so such a start
    // ends as a failure.
    int status = 2;
    if (mQuestions.startScanner) {
        status = mQuestions.startScanner(false);
    } else if (filmScanner()) {
        try {
            status = filmScanner()->OpenScanner(0);
        } catch (const std::exception& error) {
            qCWarning(lcScanAction) << "opening the scanner failed:" << error.what();
            // Reports the same status as a missing scanner. The return keeps the check further
            // down from reporting the end a second time.
            mAfterLaunchingVexlor(2, nullptr);
            return;
        }
        // Reached only if opening gave 0; otherwise the opening's status is kept and reported
        // below.
        if (status == 0)
            status = filmScanner()->Scan(&mfpFILMScanCallback, nullptr);
    }
    if (status != 0) {
        // This status gets an alert of its own before the common handling of a failed start.
        if (status == 516)
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR26_MSG1"), {}, nullptr, nullptr);
        mAfterLaunchingVexlor(status, nullptr);
    }
}

// The scanner may call when no panel is left; the event is then dropped. The result is 0 in any
// case, so the scanner isn't told of problems here.
int mfpPicViewControl_FILM::mfpFILMScanCallback(int pageIndex, int event, void* param, void*)
{
    mfpPicViewControl_FILM* panel = sgThisFileViewController();
    if (panel)
        panel->scanCallback(pageIndex, event, param);
    return 0;
}

// Translates the scanner's events into calls on the panel. What param points to depends on the
// event: a QUrl for a written page, an int for the detail of an error.
int mfpPicViewControl_FILM::scanCallback(int pageIndex, int event, void* param)
{
    if (isScanEndEvent(event) && !mDeferredFrames.empty()) {
        // Frames put aside are stored before the end is handled, since that step counts what has
        // arrived. They are moved out first so that a frame put aside meanwhile can't disturb the
        // loop.
        auto frames = std::move(mDeferredFrames);
        mDeferredFrames.clear();
        mCorrectProgressSheetBegin();
        for (const DeferredFrame& frame : frames)
            mPerformScanXferFinish(frame.url, frame.pageID, frame.lightPath);
        mCorrectProgressSheetEnd();
    }

    switch (event) {
    case kScanEventPageWritten: {
        const auto* url = static_cast<const QUrl*>(param);
        if (!url)
            return 0;
        // The page records hold frames 0..999; a later frame has no record.
        if (pageIndex < 0 || pageIndex >= kMaxPages) {
            qCWarning(lcScanAction) << "frame" << pageIndex << "dropped: a scan holds" << kMaxPages << "pages";
            return 0;
        }
        setDetectedInfo(pageIndex);
        int lightPath = 0;
        // Asked for now and kept with a deferred frame, because by the end of the scan the scanner
        // may be answering for a later one. Without a scanner it stays 0.
        if (filmScanner())
            filmScanner()->GetLightPath(&lightPath);
        // A deferred frame stores the URL itself and not the pointer, which need not outlive this
        // call.
        if (mNowScanning)
            mPerformScanXferFinish(*url, pageIndex, lightPath);
        else
            mDeferredFrames.push_back({*url, pageIndex, lightPath});
        return 0;
    }
    case kScanEventFinished:
    case kScanEventCancelled:
        if (mGetNumScanedFiles() > 0)
            PicViewNeighbours::current().setEnableTaskArea(true, false);
        // A finished scan is passed on as 0 and a cancelled one as 5, the code mFailure also gets
        // when a scan brings no picture.
        mfpPicViewControlScan::mAfterLaunchingVexlor(event == kScanEventFinished ? 0 : 5, nullptr, this);
        return 0;
    case kScanEventError:
        // The detail goes along untouched; mAfterLaunchingVexlor reads it to tell writing errors
        // from others.
        mfpPicViewControlScan::mAfterLaunchingVexlor(6, param, this);
        return 0;
    // Shows the alert and changes nothing else: the scan still counts as running until one of the
    // end events arrives.
    case kScanEventNoPaper:
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR2_MSG_4"), {}, nullptr, nullptr);
        return 0;
    default:
        return 0;
    }
}

// Takes over one scanned file: registers it as temporary, files it in the index, notes its time,
// makes the thumbnail and stores the page. The result is the thumbnail's status, so a nonzero
// value doesn't mean the frame was lost.
std::int16_t mfpPicViewControl_FILM::mPerformScanXferFinish(const QUrl& url, std::int32_t pageID,
                                                           std::int32_t lightPath)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty() || pageID < 0 || pageID >= kMaxPages)
        return 0;
    if (filmScanner())
        filmScanner()->AddVXSTemporaryFileAtPath(path);
    // Frames are photographs, whatever film type they were scanned with.
    MFPIndexManager::sharedMFPIndexManager().setScanImagePathToShelfwright(path, 2, BookScanRules::fileSource(lightPath));
    // The shared list is emptied only if the panel has none yet; later frames append to it, giving
    // one time per frame in order of arrival.
    if (!mScanDateArray) {
        sharedDates().clear();
        mfpPicViewControlScan::sShareArray(&sharedDates());
    }
    mScanDateArray->append(Clock::current().now());

    QImage thumbnail;
    const StatusCode status = NSImageImporter::getNSImageThumbnailFromURL(url, &thumbnail);
    // Shrinks a thumbnail whose longer side exceeds the limit and keeps its proportions. One
    // exactly at the limit, or smaller, is left as it is.
    if (status == kNoErr && !thumbnail.isNull()
        && std::max(thumbnail.width(), thumbnail.height()) > int(kThumbnailLimit))
        thumbnail = thumbnail.scaled(int(kThumbnailLimit), int(kThumbnailLimit), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
    if (status == kOutOfMemory)
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR1_MSG_2"), {}, nullptr, nullptr);
    // If the thumbnail failed, the page is still stored with an empty image, so the scanned file
    // stays in the list.
    mfpPicViewControlScan::mSetScannedImage(status == kNoErr ? thumbnail : QImage(), pageID, url, this);
    PicViewNeighbours::current().showImageListArea(kFilm);
    return static_cast<std::int16_t>(status);
}

// Enters a frame in the grid, the browser's list and the panel's page buffer. Frame 0 also turns
// the scanning view into the grid.
void mfpPicViewControl_FILM::mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url)
{
    if (imageID < 0 || imageID >= kMaxPages)
        return;
    // The low byte alone counts: 0x0100 means not corrected, 0x0101 corrected.
    const bool corrected = (documentInfo(imageID).CustomRendered & 0xff) != 0;
    if (mContentView)
        mContentView->mAddScanningImage(image, imageID, corrected);
    // The scanning text must be cleared along with showing the grid, because applyLayout would
    // otherwise keep the scanning view in front.
    if (imageID == 0) {
        mGridShown = true;
        mScanningViewText.clear();
        applyLayout();
        PicViewNeighbours::current().showImageListArea(kFilm);
    }
    PicData record;
    record.path = url.toLocalFile();
    record.url = url;
    record.name = QFileInfo(record.path).fileName();
    record.thumbnail = image;
    record.autoCorrected = corrected;
    SelectedImageList::current().addImage(record);
    bufferArrivedPage(url, imageID);
}

// Turns the arrived frames into the panel's pictures. The dates are handed to the grid first and
// the sort comes last, once the pages are bound, so that it sees the new ones as well.
void mfpPicViewControl_FILM::bindArrivedFrames()
{
    mHasImage = true;
    if (!mContentView)
        return;
    if (mScanDateArray)
        mContentView->mSetDateArray(*mScanDateArray);
    bindArrivedPages();
    // This sort follows from the scan and not from a user's choice, so it is left out of the
    // counting.
    const CountingPaused paused;
    mAct_Sort();
}

// Ends a scan, whether it finished, failed or never started. It shows any alert, keeps what
// arrived, offers another scan after a success, and then closes the scanner. The buttons come back
// unless a continued scan is to follow.
void mfpPicViewControl_FILM::mAfterLaunchingVexlor(std::int32_t status, void* param)
{
    if (status != 0) {
        mContinueScan = false;
        const int* detail = static_cast<const int*>(param);
        // A writing error gets an alert that names the folder, and its detail is read only if
        // there is one. Other failures take their text from the film rules, where an empty key
        // means no alert.
        if (status == kScanEventError && detail && isScanWriteStatus(*detail))
            mfp_Alert_ForWriteFile(static_cast<StatusCode>(*detail), nullptr,
                                   scanner() ? scanner()->SavedFolder() : QString());
        else if (const QString key = FilmScanRules::endAlertKey(status, detail); !key.isEmpty())
            mfp_Alert_StdOkAlert_ResStr(0, key, {}, nullptr, nullptr);
    }
    // A failed scan empties the panel only if nothing is held and nothing arrived. With 2 frames
    // stored before an error, those 2 are bound and shown.
    const bool held = mContentView && mContentView->mGetNumOfItem() > 0;
    if (status != 0 && !held && mNumScanedFiles == 0) {
        mFailure(status);
    } else {
        if (mNumScanedFiles > 0) {
            bindArrivedFrames();
            PicViewNeighbours::current().setScanClearEnabled(true);
            // The question comes after the frames are bound and is asked only on success. Its
            // answer sets mContinueScan, which the rest of this method relies on.
            if (status == 0)
                mScanContinueDialog();
        } else {
            mContinueScan = false;
        }
        // Catches a scan that reported success but left the panel without a picture. If a
        // continued scan is coming, the grid's final state waits until that one ends.
        if (!mHasImage)
            mFailure(5);
        else if (!mContinueScan)
            showGridAfterScan();
    }
    if (filmScanner())
        filmScanner()->CloseScanner();
    // From here on a late frame is put aside by scanCallback and stored when the next end event
    // arrives.
    mNowScanning = false;
    // During a continued scan the buttons stay disabled, so no second start can be made in
    // between.
    if (!mContinueScan) {
        PicViewNeighbours::current().setScanButtonsEnabled(true);
        PicViewNeighbours::current().setScanClearEnabled(mHasImage);
    }
}

void mfpPicViewControl_FILM::mScanContinueDialog()
{
    bool ok = false;
    // Every continued film scan asks about free space again at its start.
    if (mQuestions.continueScanning)
        ok = mQuestions.continueScanning();
    else
        ok = mfpMessageDlgDelegate::sharedMessageDlg().mStart(nullptr, QStringLiteral("IDS_SERIES1_MSG_2"),
                                                              QStringLiteral("IDS_SERIES1_MSG_3"),
                                                              QStringLiteral("IDS_SERIES1_MSG_4"), nullptr, nullptr)
            == 1;
    if (ok) {
        mContinueScan = true;
        PicViewNeighbours::current().setAcceptsLeftMouseEvent(false);
        // The start is queued and not called directly: this runs inside mAfterLaunchingVexlor,
        // which goes on to close the scanner and clear mNowScanning and would do so to the new
        // scan.
        startLater(kSenderContinue);
        return;
    }
    mContinueScan = false;
    PicViewNeighbours::current().setScanButtonsEnabled(true);
    PicViewNeighbours::current().setEnableTaskArea(true, false);
    if (mContentView)
        mContentView->update();
    mScanStatus = 2;
}

// Regular upkeep: passes the call to the grid and ends the display of a failed scan. Once that
// display is over, scanning is offered again, but clearing isn't, as no picture came of it.
void mfpPicViewControl_FILM::mIdle()
{
    if (mContentView)
        mContentView->mIdle();
    if (endFailureDisplay(MediaMode::Film)) {
        PicViewNeighbours::current().setScanButtonsEnabled(true);
        PicViewNeighbours::current().setScanClearEnabled(false);
    }
}

void mfpPicViewControl_FILM::mDeactiveModeStart()
{
    // Pictures survive leaving the mode, and mModeStart later brings them back in the grid.
    // Without any, the scan state is reset so that the next entry starts afresh.
    if (mHasImage)
        return;
    mScanStatus = 0;
    mContinueScan = false;
    mClearScanedFiles();
    mScanningProgressSheetActive = false;
}
