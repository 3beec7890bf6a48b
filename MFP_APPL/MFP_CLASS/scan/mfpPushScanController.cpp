/*
 * Runs a scan started on the device: it picks the settings record for the event, passes it to the
 * inherited engine and decides when the application may end. mLanchVexlor checks event, record and
 * temporary folder before mLaunchVexlor is called; a failed check shows an alert and requests the
 * end instead. The engine calls back into mDetectFeederType and mSetScanType, which take the sheet
 * type from the launch data or gMFPGlobal. A hand-over is open while mReplyAwaited is set, and the
 * answer or the timeout closes it, whichever comes first. Each path only requests the end through
 * mSetEnableTerm; mIdle carries it out on a tick.
 */
#include "mfpPushScanController.h"

#include "ScanActionLog_p.h"

#include "TerminateApplication.h"
#include "CoreAccess.h"
#include "ExPushScanSetting.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "Wiring.h"
#include "mfpAlert.h"

#include "CIntakery.h"
#include "CPlatenry.h"
#include "LocalizedString.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qint64 kReplyTimeoutMs = 30'000;
const QString kPageFolderBase = QStringLiteral("PSCN_MFP");
// Kept at file level because the callback is installed before a controller exists; the constructor
// then runs it on each new one.
Wiring<mfpPushScanController> pushScanWiring;

CPlatenry* pushScanner()
{
    return gMFPGlobal.scanner;
}

// The sheet type of the launch data when there are any, else the stored one.
std::int32_t currentSheetType(bool storeBack)
{
    // With storeBack the global follows the launch data, so code that reads only
    // gMFPGlobal.pushScanSheetType sees the same type. Without launch data storeBack changes
    // nothing.
    if (const ExPushScanSetting* launch = ExPushScanSetting::getSharedObject()) {
        if (storeBack)
            gMFPGlobal.pushScanSheetType = launch->getSheetType();
        return launch->getSheetType();
    }
    return gMFPGlobal.pushScanSheetType;
}
} // namespace

mfpPushScanController::mfpPushScanController(CoreAccess* core, QApplication* application)
    : mAppl(application), mPushScanPref(std::make_unique<PushScanPref>())
{
    Str255 dsName;
    // With no core, or when the name cannot be assigned, both lookups are skipped and
    // settingsFound and highSpeed stay false.
    if (core && dsName.assign(gMFPGlobal.scannerName)) {
        // Without a record the copy stays zero-filled; the job then refuses to run.
        settingsFound = core->mGetPushScanPrefByDSName(mPushScanPref.get(), dsName);
        const auto speed = core->mGetJHSTInfoByDSName(dsName);
        highSpeed = speed && speed->value(QStringLiteral("curItem")).toBool();
    }
    // Done last, so the callback meets a controller whose record and transfer flag are already
    // decided.
    pushScanWiring.wire(*this);
}

void mfpPushScanController::setWiring(std::function<void(mfpPushScanController&)> wiring)
{
    // The controller is made at the launch, after the start.
    pushScanWiring.set(std::move(wiring));
}

mfpPushScanController::~mfpPushScanController()
{
    // The timer's action captures this, so it must not fire once the controller is gone; the
    // launch controller drops its pointer for the same reason.
    mReplyCheckTimer.cancel();
    if (mfpLaunchAPPController::registered())
        mfpLaunchAPPController::registered()->forgetTarget(this);
}

std::unique_ptr<mfpPushScanController> mfpPushScanController::mInitWithObject(CoreAccess* core,
                                                                              QApplication* application)
{
    // The constructor is protected, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<mfpPushScanController>(new mfpPushScanController(core, application));
}

ScanActionType mfpPushScanController::actionForEvent(std::int32_t event)
{
    // Events 0, 1 and 4 to 15 all save. The range is not checked here; mLanchVexlor rejects other
    // numbers before it asks.
    switch (event) {
    case 2: return ScanActionType::Mail;
    case 3: return ScanActionType::LaunchApp;
    default: return ScanActionType::Save;
    }
}

QString mfpPushScanController::pageFolderName(const QUrl& eventFile)
{
    if (eventFile.isEmpty())
        return kPageFolderBase;
    // Only the last extension goes: an event file "job.1.dat" gives "PSCN_MFP job.1". The
    // two-argument arg() fills both places in one pass, so a percent sign in the file name is not
    // taken for a placeholder.
    return QStringLiteral("%1 %2").arg(kPageFolderBase, QFileInfo(eventFile.toLocalFile()).completeBaseName());
}

const char* mfpPushScanController::counterName(std::int32_t sheetType, ScanActionType action)
{
    // Film is tested before the action, so a film scan that is mailed counts as film. Sheet type 7
    // has a counter of its own only when the action is a save.
    if (sheetType >= 2 && sheetType <= 4)
        return PCInfo::kPushScanMFPFilm;
    switch (action) {
    case ScanActionType::Mail: return PCInfo::kPushScanMFPMail;
    case ScanActionType::LaunchApp: return PCInfo::kPushScanMFPApp;
    default: return sheetType == 7 ? PCInfo::kPushScanMFPSaveAutoScan : PCInfo::kPushScanMFPSave;
    }
}

// The reason goes to the log alone; the user sees the same general message for every cause.
void mfpPushScanController::endWithMessage(const char* why)
{
    qCWarning(lcScanAction) << "push scan not started:" << why;
    const QString title = LocalizedString(QStringLiteral("IDS_TITLE_MSG"));
    mfp_Alert_StdOkAlert_Filled(0, QStringLiteral("IDS_ERROR1_MSG_3"),
                                LocalizedString(QStringLiteral("IDS_ERROR1_MSG_3")).arg(title, title), nullptr);
    mSetEnableTerm();
}

void mfpPushScanController::mLanchVexlor()
{
    MFPGlobalRecord& g = gMFPGlobal;
    jobStarted = true;
    ExPushScanSetting* launch = ExPushScanSetting::getSharedObject();
    // The launch data are copied to the globals first, because the checks below and the engine
    // read the event and sheet type from there.
    if (launch) {
        g.pushScanEvent = launch->getScanEvent();
        g.pushScanSheetType = launch->getSheetType();
    }
    const std::int32_t event = g.pushScanEvent;
    // The event indexes the sixteen records of the first push-scan type; the
    // device may also send one nothing is known of (-1).
    if (event < 0 || event >= kNumPushScanOperations) {
        endWithMessage("the device's event is not one of ours");
        return;
    }
    if (!settingsFound) {
        endWithMessage("no printer record for the device");
        return;
    }
    const ScanActionType action = actionForEvent(event);

    // A remembered folder that has since been removed is looked up again, just like one that was
    // never found.
    if (!g.scanTempDir.ok || !QFileInfo(g.scanTempDir.pathNSStr).isDir()) {
        QUrl temp;
        if (CIntakery::GetTempFolderURL(&temp, nullptr, 1) == kNoErr)
            g.scanTempDir = DirInfo::forFolder(temp.toLocalFile());
    }
    if (!g.scanTempDir.ok) {
        endWithMessage("no scan temporary folder");
        return;
    }
    // The folder need not exist yet; mLaunchVexlor creates it.
    const QUrl pageFolder =
        QUrl::fromLocalFile(QDir(g.scanTempDir.pathNSStr).filePath(pageFolderName(g.pushScanSettingsURL)));
    mOperationID = event;

    // The range check above keeps this index within the records of the first type.
    const ScanActionInfo& record = mPushScanPref->pushScanInfo[0][event];
    // Sheet type 2 is refined by the record's film type: 1 becomes sheet type 3 and 2 becomes 4,
    // while another value leaves it at 2.
    if (g.pushScanSheetType == 2) {
        const std::int64_t filmType = record.scanInfo.filmType;
        if (filmType == 1 || filmType == 2)
            g.pushScanSheetType = static_cast<std::int32_t>(filmType) + 2;
        if (launch)
            launch->setFilmType(static_cast<int>(filmType));
    }
    const std::int32_t sheetType = launch ? launch->getSheetType() : g.pushScanSheetType;
    MFPPCInfoManager::cuntUPPCInfo(QLatin1String(counterName(sheetType, action)), 1);

    Str255 dsName;
    dsName.assign(g.scannerName);
    qCInfo(lcScanAction) << "push scan: event" << event << "sheet type" << g.pushScanSheetType << "into"
                         << pageFolder.toLocalFile();
    // The feeder type 0 is only a start value that mDetectFeederType replaces. The result can be
    // ignored, since the failing paths of the engine call mSetEnableTerm or mAfterLaunchingVexlor
    // themselves.
    mLaunchVexlor(&record.scanInfo, dsName, pageFolder, 0, action, record);
}

// The engine calls this before it opens the scanner. Sheet type 0 leaves the choice to the
// device's scan type, 2 to 4 are film, and an unknown sheet type keeps the feeder type already
// set.
void mfpPushScanController::mDetectFeederType()
{
    const ExPushScanSetting* launch = ExPushScanSetting::getSharedObject();
    switch (currentSheetType(true)) {
    case 0: mFeederType = launch ? launch->getScanType() : 0; break;
    case 1: mFeederType = 0; break;
    case 2:
    case 3:
    case 4: mFeederType = 2; break;
    case 5:
    case 6: mFeederType = 1; break;
    case 7: mFeederType = 3; break;
    default: break;
    }
}

void mfpPushScanController::mSetScanType()
{
    CPlatenry* s = pushScanner();
    if (!s)
        return;
    switch (currentSheetType(false)) {
    // This case alone uses the feeder type found by mDetectFeederType; the others set a fixed one,
    // so the two switches must be changed together.
    case 0:
        s->SetScanType(mFeederType);
        s->SetManuscriptType(0);
        s->SetAutoMode(0);
        s->SetDocumentType(1);
        break;
    case 1:
        mFeederType = 0;
        s->SetScanType(0);
        s->SetManuscriptType(1);
        s->SetAutoMode(0);
        s->SetDocumentType(2);
        break;
    case 2:
    case 3:
    case 4:
        mFeederType = 2;
        s->SetScanType(2);
        s->SetManuscriptType(static_cast<int>(mScanActionInfo.scanInfo.filmType));
        s->SetAutoMode(0);
        s->SetDocumentType(2);
        break;
    case 5:
    case 6:
        mFeederType = 1;
        s->SetScanType(1);
        s->SetManuscriptType(0);
        s->SetAutoMode(0);
        s->SetDocumentType(1);
        break;
    // No manuscript or document type is sent for this sheet type.
    case 7:
        mFeederType = 3;
        s->SetScanType(3);
        s->SetAutoMode(0);
        break;
    default: break;
    }
}

void mfpPushScanController::mIdle()
{
    // The save step comes before the test, so a job that finishes in this tick can also end in it.
    mMonitorDuringSaving();
    if (!mGetEnableTerm() || ending)
        return;
    // Set before the termination call, so a further tick during shutdown does not start it twice.
    ending = true;
    qCInfo(lcScanAction) << "push scan done: the application ends";
    emit mainMenuAcceptsClicksRequested(true);
    terminateApplication();
}

void mfpPushScanController::mPrepareReceptionFromTSR()
{
    mReplyAwaited = true;
    // A second hand-over restarts the full wait instead of leaving two timers running.
    mReplyCheckTimer.cancel();
    mReplyCheckTimer = Timer::singleShot(kReplyTimeoutMs, [this] { mSetEnableTermForTSR(TermSender::ReplyTimer); });
}

void mfpPushScanController::mNotifiedFromUITSR(const QString& reply)
{
    // A second answer that arrives while the alert of the first is open is ignored.
    static bool handling = false;
    if (handling || !mReplyAwaited)
        return;
    handling = true;
    qCInfo(lcScanAction).noquote() << "the running instance answered" << (reply.isEmpty() ? QStringLiteral("nothing") : reply);
    // Cleared before the alert opens, so the timeout cannot add its own message while the user
    // reads this one.
    mReplyAwaited = false;
    mReplyCheckTimer.cancel();
    // Only "NO" brings a message; another answer, even an empty one, ends the run quietly.
    if (reply == QLatin1String("NO")) {
        mfp_Alert_StdOkAlert_Filled(1, QStringLiteral("IDS_ERROR15_MSG_1"),
                                    LocalizedString(QStringLiteral("IDS_ERROR15_MSG_1"))
                                        .arg(LocalizedString(QStringLiteral("IDS_TITLE_MSG"))),
                                    nullptr);
    }
    mSetEnableTerm();
    handling = false;
}

void mfpPushScanController::mNoReplyFromTSR()
{
    mSetEnableTermForTSR(TermSender::ReplyTimer);
}

// While an answer is due, only the timer may end the wait: mHandOverEnded passes None, which is
// then ignored. With no answer due it is the reverse: None and LaunchController request the end,
// and a late ReplyTimer does nothing.
void mfpPushScanController::mSetEnableTermForTSR(TermSender sender)
{
    if (!mReplyAwaited) {
        // No hand-over was sent (a normal instance was started instead), or
        // it has been answered.
        if (sender == TermSender::None || sender == TermSender::LaunchController)
            mSetEnableTerm();
        return;
    }
    if (sender != TermSender::ReplyTimer)
        return;
    mReplyAwaited = false;
    mReplyCheckTimer.cancel();
    qCWarning(lcScanAction) << "the running instance did not answer the hand-over";
    mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR1_MSG_4"), {}, nullptr, nullptr);
    mSetEnableTerm();
}

// Returns a reference to the slot itself, so the owner registers and clears the controller by
// assigning to the result.
mfpPushScanController*& mfpPushScanController::registered()
{
    static mfpPushScanController* slot = nullptr;
    return slot;
}
