/*
 * Starts a scan job from a settings record and brings it to the point where pages arrive through
 * ScanCallback. mLaunchVexlor stores the record and resets the job state; mLaunchVexlorReal then
 * checks the disk space, opens the scanner, sends the settings and starts the scan or opens the
 * merge window. One-click jobs take the sheet type from the record, other jobs from the launch
 * data or gMFPGlobal. The page count is reset only in mLaunchVexlor, so when a later pass fails,
 * the pages of earlier ones still go on to mAfterLaunchingVexlor. mDetectFeederType must run
 * before mSetScanType, and a subclass may replace both.
 */
#include "mfpScanActionController.h"

#include "ScanActionLog_p.h"
#include "mfpMergeWindowController.h"

#include "CoreAccess.h"
#include "JobWindowClicks.h"
#include "PicViewNeighbours.h"
#include "ExPushScanSetting.h"
#include "MFPGlobalRecord.h"
#include "MFPPrintManager.h"
#include "OneClickWindow.h"
#include "OneclickSettingController.h"
#include "ScanInfoPanelController.h"
#include "SimpleOcrSender.h"
#include "mfpAlert.h"
#include "mfpScanADFDuplexDlogDelegate.h"

#include "CPlatenry.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "ObjectTable.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <span>

Q_LOGGING_CATEGORY(lcScanAction, "tessaro.scanaction")

mfpScanActionController* gMFPScanAction = nullptr;

namespace {

// A PDF job shows what it scans with in a panel of its own; the settings
// window it came from stands back meanwhile.
void showScanInfoPanel(const ScanActionInfo& info, const ScanTypeInfo& type, std::int32_t operationID)
{
    // Zero opacity makes the window invisible without hiding it, so isVisible() still reports true
    // and its state is kept.
    OneclickSettingController* settings = OneclickSettingController::registered();
    if (settings && settings->window() && settings->window()->isVisible())
        settings->window()->setWindowOpacity(0.0);
    ScanInfoPanelController& panel = ScanInfoPanelController::getCurrentObject();
    // The operation names the title only when the settings window stands at button 7; -1 is passed
    // otherwise.
    panel.setOparationForTitle(settings && settings->pushScanButtonNum() == 7 ? operationID : -1);
    // A custom rectangle is passed only for sheet size 24; other sizes give an empty optional.
    panel.setCustomRect(type.sheetSize == 24 ? std::optional<Rect>(type.sheetSizeCustom) : std::nullopt,
                        type.customScanSize_filler);
    QString folder;
    if (info.autoSave) {
        // The file type index can be negative or too large, so it is checked before it selects an
        // entry.
        const bool addToPdf = info.curSpportFileID >= 0 && info.curSpportFileID < kNumSupportFileTypes
            && saveFileKindFromCode(info.supportFileTypes[info.curSpportFileID]) == SaveFileKind::AddPdf;
        // The record holds keys into the object table, not URLs. When pages are added to a PDF the
        // URL names that file, so its parent is shown; otherwise the URL is the folder itself.
        const QUrl url = ObjectTable::shared().value(addToPdf ? info.addSrcFileURL : info.folderURL).toUrl();
        folder = addToPdf ? QFileInfo(url.toLocalFile()).absolutePath() : url.toLocalFile();
    }
    panel.setInfo(type.color, type.resolution, type.sheetSize, info.autoSave ? info.curSpportFileID : -1,
                  info.autoSave ? info.fileName.toString() : QString(), folder);
    panel.open();
}


// Read afresh at each use and possibly null; mLaunchVexlorReal turns a null scanner into a failed
// open.
CPlatenry* scanner()
{
    return gMFPGlobal.scanner;
}


// Only for these resolutions does pushSettings ask the model description for a replacement in
// high-speed mode.
bool isHighSpeedResolution(std::int64_t dpi)
{
    return dpi == 100 || dpi == 200 || dpi == 400;
}

} // namespace

// The page buffers get their full size here, so their length says nothing about the job;
// mLVX_NumScanedFiles tells how many entries are in use. mAlive is shared, so whoever holds a copy
// can still read it after the controller is gone.
mfpScanActionController::mfpScanActionController()
    : mLVX_ScanedFilesBuffer_URL(kMaxScanActionPages)
    , _detectedType(kMaxScanActionPages, 0)
    , _documentInfo(kMaxScanActionPages)
    , mDetectedType(kMaxScanActionPages, 0)
    , mDocumentInfo(kMaxScanActionPages)
    , mAlive(std::make_shared<bool>(true))
{
}

mfpScanActionController::~mfpScanActionController()
{
    *mAlive = false;
    // Neither timer may fire into a destroyed controller.
    mRestart.cancel();
    mEndWait.cancel();
    // A newer job may have registered itself meanwhile, and its pointer must stay.
    if (gMFPScanAction == this)
        gMFPScanAction = nullptr;
    // The merge window outlives the job: it must not call back into it.
    if (mfpMergeWindowController* window = mergeWindow(); window && window->mergePlatenry().picViewBookController() == this)
        window->mergePlatenry().setPicViewBookController(nullptr);
}

// A sheet type outside the table falls back to entry 0, so typeInfo() has a valid entry even for
// -1.
std::int32_t mfpScanActionController::typeIndex() const
{
    const std::int64_t sheet = mScanActionInfo.scanInfo.sheetType;
    return sheet >= 0 && sheet < kNumSheetTypes ? static_cast<std::int32_t>(sheet) : 0;
}

const ScanTypeInfo& mfpScanActionController::typeInfo() const
{
    return mScanActionInfo.scanInfo.typeInfo[typeIndex()];
}

// Bounded by the pages scanned, not by the buffer size; other positions give an empty URL.
QUrl mfpScanActionController::getImageURL(std::int32_t position) const
{
    if (position < 0 || position >= mLVX_NumScanedFiles)
        return {};
    return mLVX_ScanedFilesBuffer_URL[static_cast<std::size_t>(position)];
}

bool mfpScanActionController::mIsCalledOneclickPDF() const
{
    return isOneClickJob({OneClickKind::Pdf, OneClickKind::PdfMono, OneClickKind::PdfCustom});
}

// mOperationID also holds the event number of a push scan, which can equal a one-click kind. The
// mCalledOneClick test keeps such a job from being taken for a one-click one.
bool mfpScanActionController::isOneClickJob(std::initializer_list<OneClickKind> kinds) const
{
    if (!mCalledOneClick)
        return false;
    for (const OneClickKind kind : kinds) {
        if (mOperationID == static_cast<std::int32_t>(kind))
            return true;
    }
    return false;
}

bool mfpScanActionController::handsFilesToApplication() const
{
    return isOneClickJob({OneClickKind::Pdf, OneClickKind::Ocr, OneClickKind::Custom, OneClickKind::Photo1,
                          OneClickKind::Photo2, OneClickKind::PdfMono, OneClickKind::PdfCustom});
}

bool mfpScanActionController::keepsSavedFiles() const
{
    // Copy is not among the kinds listed in handsFilesToApplication, so a copy job counts here
    // only if it is also a mail job.
    return isMailJob() || handsFilesToApplication();
}

// The unnamed ScanPref argument is not used; everything comes from the ScanActionInfo, which is
// copied, so later changes to the sheet type stay within this job.
bool mfpScanActionController::mLaunchVexlor(const ScanPref*, const Str255& driverName, const QUrl& scanURL,
                                            std::int32_t feederType, ScanActionType actionType,
                                            const ScanActionInfo& scanActionInfo)
{
    mScanActionInfo = scanActionInfo;
    mActionType = actionType;
    mFeederType = feederType;
    gMFPScanAction = this;

    _scanningType = -1;
    mLVX_SaveTarget = 0;
    mLVX_SaveSuccessed = 0;
    mPagesSaved = false;
    mLVX_NumScanedFiles = 0;
    mLVX_SaveRemain = 0;
    // The status starts as cancelled, so a job counts as such until something sets another result.
    mLVX_Status = kUserCanceledErr;
    mScanADFContinue = 0;
    mSortOffset = 0;
    mHasInvalidImage = false;
    mUnreadablePage.clear();
    mIsDiskSpaceCheckNon = false;

    const QString folder = scanURL.toLocalFile();
    mPageFolder = folder;
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    // A missing scanner is passed over here, since mLaunchVexlorReal reports it.
    if (scanner()) {
        scanner()->SetDriverName(driverName);
        Str255 base;
        base.assign(QStringLiteral("IMG"));
        scanner()->SetSavedFileInfo(base, scanURL);
    }
    mCloseOneClick = true;

    if (mCalledOneClick) {
        // A one-click job of sheet type 7 with neither the driver's window nor nowADFAuto is
        // scanned in more than one pass, and this marks the pass of the front sides.
        const ScanTypeInfo& type = typeInfo();
        if (mScanActionInfo.scanInfo.sheetType == 7 && !type.uiscan && !type.nowADFAuto)
            mScanADFContinue = kFrontSidesPass;
    } else {
        // Written into the job's copy, so typeIndex() and typeInfo() also follow the type chosen
        // for this launch.
        mScanActionInfo.scanInfo.sheetType = gMFPGlobal.pushScanSheetType;
    }
    return mLaunchVexlorReal();
}

// Enters below the reset in mLaunchVexlor, so scanned pages, the page folder and the pass marker
// carry over.
void mfpScanActionController::mLaunchVexlorRealFormAfterLaunchingVexlor()
{
    mLaunchVexlorReal();
}

// Returns false on every path, so callers can return its result directly. With pages from an
// earlier pass the job goes on to mAfterLaunchingVexlor, without them it ends. Codes without a
// case of their own show no message.
bool mfpScanActionController::failOpen(std::int32_t result)
{
    switch (result) {
    // Also used for a missing scanner object, so this case does not go through the common end
    // below.
    case 1:
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR12_MSG_3"), {}, nullptr, nullptr);
        if (mLVX_NumScanedFiles > 0) {
            mAfterLaunchingVexlor(ScanEnd::Failed, nullptr);
        } else {
            mCloseOneClick = false;
            mSetEnableTerm();
        }
        return false;
    case 2:
    case 3:
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_2"), {}, nullptr, nullptr);
        break;
    // With pages in hand the page-limit detail is passed along; without them the case drops to the
    // common end.
    case 4:
        if (mLVX_NumScanedFiles > 0) {
            const std::int32_t detail = kScanDetailPageLimit;
            mAfterLaunchingVexlor(ScanEnd::Failed, &detail);
            return false;
        }
        break;
    case 7:
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_4"), {}, nullptr, nullptr);
        break;
    case 16:
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_5"), {}, nullptr, nullptr);
        break;
    case 516:
        // Our scanner layer finds a device without high-speed transfer when
        // it opens, not when it starts: the same message as a refused start.
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR26_MSG1"), {}, nullptr, nullptr);
        break;
    default:
        break;
    }
    // Pages of an earlier pass are kept and go on to the action.
    if (mLVX_NumScanedFiles > 0) {
        mAfterLaunchingVexlor(ScanEnd::Failed, nullptr);
        return false;
    }
    mCloseOneClick = false;
    closeScanner();
    mSetEnableTerm();
    return false;
}

// True means that a scan or the merge window has taken over, or that pages already scanned were
// passed on; false means that this start came to nothing.
bool mfpScanActionController::mLaunchVexlorReal()
{
    const ExPushScanSetting* launch = launchSettings();
    std::int64_t typeIndexNow = mScanActionInfo.scanInfo.sheetType;
    if (!mCalledOneClick)
        typeIndexNow = launch ? launch->getSheetType() : gMFPGlobal.pushScanSheetType;
    // A copy with the same fallback to entry 0 as typeIndex(), but chosen by the launch's sheet
    // type when there is one.
    const ScanTypeInfo type =
        mScanActionInfo.scanInfo.typeInfo[typeIndexNow >= 0 && typeIndexNow < kNumSheetTypes ? typeIndexNow : 0];

    // The question is left out for a device launch, for a merge scan and when mIsDiskSpaceCheckNon
    // is set. That flag is cleared just below, so it covers one start only.
    if (!launch && !mIsDiskSpaceCheckNon && type.nowMerge != 1 && !mfpConfirmScanWithLowDiskSpace(mPageFolder)) {
        mAfterLaunchingVexlor(ScanEnd::LowSpaceRefused, nullptr);
        return false;
    }
    mIsDiskSpaceCheckNon = false;
    // Has to come before the next step, which reads mFeederType.
    mDetectFeederType();

    const bool driverWindow = type.uiscan && !mIsCalledOneclickPDF();
    // High-speed cropping needs the device's setting, no driver window and a feeder type other
    // than 2 and 3. The result chooses the open mode and later affects resolution, shadow and JPEG
    // quality.
    mHighSpeedCrop = CoreAccess::current().mGetCurrentJHST() && !driverWindow && mFeederType != 2 && mFeederType != 3;

    if (!scanner()) {
        qCWarning(lcScanAction) << "no scanner object: the job cannot scan";
        return failOpen(1);
    }
    const int opened = scanner()->OpenScanner(mHighSpeedCrop ? 1 : 0);
    if (opened != 0) {
        qCInfo(lcScanAction) << "the scanner did not open:" << opened;
        return failOpen(opened);
    }

    // The scanner is already open at this point, so this exit must close it.
    if (isOneClickJob({OneClickKind::Copy}) && !MFPPrintManager::sharedManager().hasPrinter()) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_NO_PRINTER"), {}, nullptr, nullptr);
        mCloseOneClick = false;
        closeScanner();
        mSetEnableTerm();
        return false;
    }

    // Sent between opening and starting, so the scan below runs with them.
    pushSettings(type, launch);

    // Set before the start, so a callback that arrives while Scan is still running finds the job
    // marked as scanning.
    mNowScanning = true;
    mEndHandled = false;
    acceptLeftClicks(false);
    gMFPGlobal.mergeScanning = type.nowMerge != 0;
    if (gMFPGlobal.mergeScanning) {
        // The merge window scans the parts through ScanCallback.
        openMergeWindow();
        return true;
    }

    if (mCalledOneClick && mIsCalledOneclickPDF())
        showScanInfoPanel(mScanActionInfo, type, mOperationID);
    // The one-click PDF kinds show their own panel and so never use the driver's window, even when
    // the record asks for it; driverWindow above follows the same rule.
    const bool withUI = !mIsCalledOneclickPDF() && type.uiscan;
    const int result = withUI ? scanner()->ScanWithUI(ScanCallback, nullptr) : scanner()->Scan(ScanCallback, nullptr);
    if (result == 0)
        return true;
    // Result 6 with pages present counts as started, so the job stays in its scanning state and
    // nothing is closed.
    if (result == 6 && mLVX_NumScanedFiles > 0)
        return true;
    qCInfo(lcScanAction) << "the scan did not start:" << result;
    mNowScanning = false;
    closeScanner();
    if (mScanADFContinue != 0) {
        // A feeder pass whose scan never started gets no end event: it is
        // ended here, and the pages of earlier passes go on to the action.
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR12_MSG_2"), {}, nullptr, nullptr);
        if (mLVX_NumScanedFiles > 0) {
            mAfterLaunchingVexlor(ScanEnd::Failed, nullptr);
            return true;
        }
        mCloseOneClick = false;
        mSetEnableTerm();
        return false;
    }
    // Only this code gets a message; after another failed start the run ends silently.
    if (result == 516)
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR26_MSG1"), {}, nullptr, nullptr);
    mSetEnableTerm();
    return false;
}

// Non-null only for a job started by a push-scan launch. Callers take null as the sign to use the
// record or the globals.
const ExPushScanSetting* mfpScanActionController::launchSettings() const
{
    if (mCalledOneClick || gMFPGlobal.launchMode != LaunchMode::PushScan)
        return nullptr;
    return ExPushScanSetting::getSharedObject();
}

// Two pointers decide where a value comes from. launch governs size, duplex, rejection, resolution
// and colour. device, which is null on a simple model, governs feed direction, moire, sharpness
// and background removal. Where the pointer is null, the record or the globals supply the value.
void mfpScanActionController::pushSettings(const ScanTypeInfo& type, const ExPushScanSetting* launch)
{
    CPlatenry& s = *scanner();
    const ScanActionInfo& info = mScanActionInfo;
    const std::int64_t sheetType = info.scanInfo.sheetType;
    // A simple model scans with the record's values even when the device sent its own.
    const bool simple = gMFPGlobal.modelDescription && gMFPGlobal.modelDescription->isPushScanSimply();
    const ExPushScanSetting* device = simple ? nullptr : launch;

    // Comes first because it may reassign mFeederType, on which the choices below depend.
    mSetScanType();

    // The record keeps separate sizes for automatic feeding, merging and plain scans. A negative
    // count of sizes means that no size is sent.
    if (mFeederType != 0 && type.nowADFAuto) {
        if (type.numSizes_ADFAuto >= 0)
            s.SetSize(static_cast<int>(launch ? launch->getScanSize() : type.sheetSize_ADFAuto), nullptr);
    } else if (mFeederType == 0 && type.nowMerge) {
        s.SetSize(static_cast<int>(type.sheetSize_Merge), nullptr);
    } else if (type.numSizes >= 0) {
        s.SetSize(static_cast<int>(launch ? launch->getScanSize() : type.sheetSize), nullptr);
        // The rectangle is stored in tenths: 2100 is sent as 210.0.
        const Rect& r = type.sheetSizeCustom;
        s.SetCustomRect(r.left / 10.0f, r.top / 10.0f, r.right / 10.0f, r.bottom / 10.0f);
    }

    if (mFeederType == 1 || mFeederType == 3) {
        const bool recordDuplex = mFeederType == 3 ? type.duprexAutoScan : type.nowADFAuto;
        // -1 means that the device left duplex open, so the record decides: with recordDuplex
        // true, -1 sends 1 while a device value of 0 sends 0.
        const bool deviceDuplex = launch && launch->getAutoDuplex() != -1;
        s.SetDuplex(deviceDuplex ? static_cast<std::uint8_t>(launch->getAutoDuplex()) : (recordDuplex ? 1 : 0));
        const std::int64_t direction = device ? device->getADFFeeder() : type.feederDirection;
        s.SetOrientation(direction != 0 ? 3 : 0);
        int rear = recordDuplex && type.bindDirection == 0 ? 2 : 0;
        // The device's values can raise this to 2; otherwise the result from the record stands.
        if (device)
            rear = device->getAutoDuplex() != 0 && device->getADFBind() == 0 ? 2 : rear;
        s.SetRotateRearImage(rear);
    }
    if (launch)
        s.SetADF_Rejection(launch->getADFReject());
    else
        s.SetADF_Rejection(type.numRejections > 0 ? static_cast<int>(type.paperRejection) : -1);

    std::int64_t dpi = launch ? launch->getScanResolution() : type.resolution;
    // The feeder type is tested again because mSetScanType may have changed it since
    // mHighSpeedCrop was worked out.
    if (mHighSpeedCrop && mFeederType != 2 && isHighSpeedResolution(dpi) && gMFPGlobal.modelDescription) {
        std::array<std::int32_t, 32> list {};
        // Starts as the wanted resolution, so that value remains if the model description writes
        // no other.
        std::int32_t highSpeedDefault = static_cast<std::int32_t>(dpi);
        gMFPGlobal.modelDescription->getResolusionList(mFeederType, mCalledOneClick ? kOSIT : kPHIT,
                                                       static_cast<std::int32_t>(sheetType), std::span(list),
                                                       &highSpeedDefault, mOperationID, true);
        dpi = highSpeedDefault;
    }
    // Zero stands for no choice and becomes 300.
    s.SetResolution(dpi == 0 ? 300 : static_cast<int>(dpi));
    s.SetMoire(device ? static_cast<std::uint8_t>(device->getScanMoire()) : type.moire);
    s.SetOutline(device ? static_cast<std::uint8_t>(device->getScanSharpness()) : type.sharpness);
    s.SetPreview(type.preview);
    s.SetPullPush(mCalledOneClick ? 2 : 1);
    // One-click jobs send the record's colour code as it is; for other jobs it shrinks to 0 or 1,
    // so a code of 3 is sent as 1.
    if (mCalledOneClick)
        s.SetColorMode(static_cast<int>(type.color));
    else
        s.SetColorMode((launch ? launch->getColor() : gMFPGlobal.pushScanColor) != 0 ? 1 : 0);
    const bool film = mFeederType == 2;
    // Film and sheet type 8 ignore the record's brightness and threshold and get 0 and 72; sheet
    // sizes 0 and 1 also force the threshold to 72.
    s.SetBrightness(sheetType == 8 || film ? 0 : static_cast<int>(type.brightness));
    s.SetThreshold(type.sheetSize == 0 || type.sheetSize == 1 || sheetType == 8 || film
                       ? 72
                       : static_cast<int>(type.threshold));
    s.SetCUBS(mHighSpeedCrop ? 0 : type.shadow);
    if (device) {
        // -1 is no choice, and then nothing is sent.
        if (device->getScanPrevent() != -1)
            s.SetRemoveBackGround(device->getScanPrevent());
    } else {
        s.SetRemoveBackGround(isOptionOn(type.prevent) ? 1 : 0);
    }
    if (mHighSpeedCrop) {
        SaveFileKind current = SaveFileKind::Tiff;
        if (launch) {
            current = static_cast<SaveFileKind>(launch->getSaveType());
        } else {
            std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
            // A count of zero resets the kind to TIFF, whatever the call left in current.
            if (mGetSupportFiles(&kinds, &current, mLVX_NumScanedFiles) == 0)
                current = SaveFileKind::Tiff;
        }
        // Quality 2 needs both automatic saving and JPEG as the chosen kind; everything else gets
        // 1.
        s.SetJpegQuality(info.autoSave && current == SaveFileKind::Jpeg ? 2 : 1);
    }
    const std::int64_t autoSheet = mCalledOneClick ? typeIndex() : gMFPGlobal.pushScanSheetType;
    if (autoSheet >= 0 && autoSheet < kNumSheetTypes)
        s.SetAutoImageProcess(info.scanInfo.typeInfo[autoSheet].autoColorCorrect);
    // Device mode 1 is set for save type 2 with scan type 0. Without launch data the same mode
    // needs push-scan event 1 and "PDFM" as the record's selected file type.
    if (launch) {
        gMFPGlobal.pushScanEvent = launch->getScanEvent();
        if (launch->getSaveType() == 2 && launch->getScanType() == 0)
            s.SetDeviceMode(1);
    } else if (!mCalledOneClick && gMFPGlobal.pushScanEvent == 1) {
        const std::int16_t id = info.curSpportFileID;
        if (id >= 0 && id < kNumSupportFileTypes && info.supportFileTypes[id] == fourcc("PDFM"))
            s.SetDeviceMode(1);
    }
}

void mfpScanActionController::mDetectFeederType()
{
    // Indexed by sheet type: 3 gives 2, 5 gives 0 and 8 gives 3. The entries must match the
    // scanType column in mSetScanType, which writes mFeederType again.
    static constexpr std::int32_t kFeederTypes[] = {0, 0, 2, 2, 2, 0, 1, 1, 3};
    const std::int64_t sheet = mScanActionInfo.scanInfo.sheetType;
    if (sheet >= 0 && sheet <= 8)
        mFeederType = kFeederTypes[sheet];
}

void mfpScanActionController::mSetScanType()
{
    struct Row {
        std::int32_t scanType;
        std::int32_t manuscript;   // -1: by colour (film), -2: none
        std::int32_t autoMode;     // -1: none
        std::int32_t documentType;
    };
    // One row for each sheet type from 0 to 8. Negative entries mark calls to leave out, so the
    // last row sends only a scan type and a document type.
    static constexpr Row kRows[] = {
        {0, 0, 0, 1}, {0, 1, 0, 2}, {2, -1, 0, 2}, {2, -1, 0, 2}, {2, 0, 0, 2},
        {0, 4, 0, 3}, {1, 0, 0, 1}, {1, 6, 0, 1}, {3, -2, -1, 0},
    };
    const std::int64_t sheet = mScanActionInfo.scanInfo.sheetType;
    if (sheet < 0 || sheet > 8 || !scanner())
        return;
    const Row& row = kRows[sheet];
    CPlatenry& s = *scanner();
    mFeederType = row.scanType;
    s.SetScanType(row.scanType);
    const std::int64_t color = typeInfo().color;
    std::int32_t manuscript = row.manuscript;
    // Film rows 2 and 3 depend on colour: sheet type 2 gives 3 for colour 1 and 1 for colour 0,
    // sheet type 3 gives 4 and 2. Another colour yields -2, and no manuscript type is sent.
    if (manuscript == -1) {
        const bool negative = sheet == 2;
        manuscript = color == 1 ? (negative ? 3 : 4) : color == 0 ? (negative ? 1 : 2) : -2;
    }
    if (manuscript >= 0)
        s.SetManuscriptType(manuscript);
    if (row.autoMode >= 0)
        s.SetAutoMode(row.autoMode);
    s.SetDocumentType(row.documentType);
}

void mfpScanActionController::acceptLeftClicks(bool accept)
{
    // The windows the user could start another scan from take no clicks
    // while a job scans.
    acceptLeftClicksInJobWindows(accept);
}

void mfpScanActionController::closeScanner()
{
    if (scanner())
        scanner()->CloseScanner();
}
