/*
 * Runs one one-click job from the stored settings of its kind to its own destruction.
 * oneClickAction creates the job in a shared slot, and initWithAction starts the tick, checks the
 * record, folder and driver, and launches the scan through the base class. Each tick does one
 * saving step and looks at the end flag; once that is set, the tick stops and a short delayed call
 * empties the slot. Refused jobs take the same way out, so the slot has a single path to being
 * free again.
 */
#include "OneClickActionController.h"

#include "ScanActionLog_p.h"
#include "SharedSlot.h"

#include "MFPGlobalRecord.h"
#include "mfpAlert.h"
#include "CoreAccess.h"

#include "CIntakery.h"
#include "ModelDescription.h"
#include "ObjectTable.h"

#include <QDir>

#include <memory>

namespace {

std::function<bool(OneClickKind)>& jobStarter()
{
    static std::function<bool(OneClickKind)> starter;
    return starter;
}

constinit SharedSlot<OneClickActionController> sharedOneClickActionControllerSlot;

// The slot stays taken until the job is destroyed: after the end flag is set, up to 0.5 s for the
// next tick plus this 0.1 s, and a new request in that time gets the busy alert.
constexpr qint64 kDeallocDelayMs = 100;

struct KindRoute {
    std::int32_t source;
    ScanActionType action;
};

// Film is the one kind that scans from source 2. Kinds without a case of their own, such as Photo1
// or Custom, scan from source 0 and save.
KindRoute routeForKind(OneClickKind kind)
{
    switch (kind) {
    case OneClickKind::Film: return {2, ScanActionType::Save};
    case OneClickKind::Mail: return {0, ScanActionType::Mail};
    case OneClickKind::Copy: return {0, ScanActionType::Copy};
    case OneClickKind::Print: return {0, ScanActionType::Print};
    default: return {0, ScanActionType::Save};
    }
}

// The scan temporary folder of the global context, made anew when it is gone.
QString pageFolder()
{
    // The folder can vanish between jobs, so its existence is checked on every call and not just
    // its path. The returned OSCN_MFP path below it is only named here, not created.
    MFPGlobalRecord& g = gMFPGlobal;
    if (g.scanTempDir.pathNSStr.isEmpty() || !QDir(g.scanTempDir.pathNSStr).exists()) {
        QUrl temp;
        if (CIntakery::GetTempFolderURL(&temp, nullptr, 1) == kNoErr) {
            g.scanTempDir = DirInfo::forFolder(temp.toLocalFile());
            QDir().mkpath(g.scanTempDir.pathNSStr);
        }
    }
    if (g.scanTempDir.pathNSStr.isEmpty())
        return {};
    return g.scanTempDir.pathNSStr + QStringLiteral("/OSCN_MFP");
}

} // namespace

bool OneClickActionController::oneClickAction(OneClickKind kind)
{
    // An installed test starter answers before the slot is looked at, so no job is created and no
    // busy alert appears.
    if (jobStarter())
        return jobStarter()(kind);
    // peek() only looks, while get() below creates the job; asking with get() here would make
    // every request find a job.
    if (sharedOneClickActionControllerSlot.peek()) {
        qCInfo(lcScanAction) << "one-click job" << static_cast<int>(kind) << "refused: a job runs";
        mfp_Alert_StdOkAlert_ResStr(1, QStringLiteral("IDS_ONECLICK_BUSY"), {}, nullptr, nullptr);
        return false;
    }
    OneClickActionController* job = &sharedOneClickActionControllerSlot.get();
    bool result = false;
    job->initWithAction(kind, &result);
    return result;
}

OneClickActionController* OneClickActionController::sharedOneClickActionController()
{
    return sharedOneClickActionControllerSlot.peek();
}

void OneClickActionController::deallocObject()
{
    OneClickActionController* job = sharedOneClickActionControllerSlot.peek();
    if (!job)
        return;
    // The log line and the forgetting of saved pages need the job, so both come before the reset
    // that destroys it.
    qCInfo(lcScanAction) << "one-click job ended:" << job->operationID() << "files written"
                         << job->mGetSavedFileCount();
    job->forgetSavedPages();
    sharedOneClickActionControllerSlot.reset();
}

void OneClickActionController::setJobStarterForTest(std::function<bool(OneClickKind)> starter)
{
    jobStarter() = std::move(starter);
}

OneClickActionController::OneClickActionController()
{
    OneClickJobAccess::setRunning(this);
}

OneClickActionController::~OneClickActionController()
{
    // The tick's callback holds a bare pointer to this job and must not fire once it is gone.
    _timer.cancel();
    _dealloc.cancel();
}

bool OneClickActionController::fitsFileKind(SaveFileKind fileKind, std::uint8_t* pdfHighCompression,
                                            const QList<int>* rotate)
{
    return getLimitSize(fileKind, pdfHighCompression, rotate);
}

void OneClickActionController::initWithAction(OneClickKind kind, bool* result)
{
    *result = false;
    // Started before the checks below because a refused job also ends through this tick: refuse()
    // sets the end flag, and idleWhileScanning acts on it.
    _timer = Timer::scheduled(TimerInterval::kSaveTick, true, [this] { idleWhileScanning(); });

    // A job that cannot start ends at once, so later actions are not refused.
    const auto refuse = [this](const char* why) {
        qCInfo(lcScanAction) << "one-click job not started:" << why;
        mCloseOneClick = false;
        mSetEnableTerm();
    };

    auto records = std::make_unique<OneClickRecords>();
    QUrl launchAppURL;
    Str255 printerName;
    printerName.assign(gMFPGlobal.printerName);
    if (!CoreAccess::current().mGetOneClickPref(records.get(), &launchAppURL, printerName)) {
        // Without the printer's record there are no settings to scan with.
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR12_MSG_3"), {}, nullptr, nullptr);
        refuse("no record for the printer");
        return;
    }
    // The kind's number is the index of its record, so the enumeration and the stored records must
    // keep the same order. A negative kind becomes a huge unsigned index and fails the range check
    // too.
    const auto index = static_cast<std::size_t>(kind);
    if (index >= records->size()) {
        refuse("no such kind");
        return;
    }
    const ScanActionInfo& record = (*records)[index];
    const KindRoute route = routeForKind(kind);

    const QString folder = pageFolder();
    if (folder.isEmpty()) {
        refuse("no scan temporary folder");
        return;
    }
    Str255 driverName;
    if (!gMFPGlobal.modelDescription || gMFPGlobal.modelDescription->getTwainDSName(route.source, &driverName) != 0) {
        refuse("the model has no such source");
        return;
    }

    const std::int16_t current = record.curSpportFileID;
    // An index outside the table, such as -1, gives type 0, which matches neither PDF type below.
    const FourCharCode currentType =
        current >= 0 && current < kNumSupportFileTypes ? record.supportFileTypes[current] : 0;
    // Custom and the two photo kinds never continue. For the others, autoSave with a type that is
    // neither PDFM nor PDFA gives 0; autoSave with PDFM, or no autoSave at all, gives 1.
    if (kind == OneClickKind::Custom || kind == OneClickKind::Photo1 || kind == OneClickKind::Photo2)
        mScanContinue = 0;
    else
        mScanContinue = !record.autoSave || currentType == fourcc("PDFM") || currentType == fourcc("PDFA") ? 1 : 0;

    const QUrl appURL = ObjectTable::shared().value(record.launchAppURL).toUrl();
    // Only a local file with a non-empty path is kept; a missing table entry or any other URL
    // becomes an empty one.
    mOCLaunchAppURL = appURL.isLocalFile() && !appURL.toLocalFile().isEmpty() ? appURL : QUrl();
    mHighSpeedCrop = false;
    mCalledOneClick = true;
    mOperationID = static_cast<std::int32_t>(kind);
    // With the list empty, savingOrder() reports no chosen order until the save preview calls
    // setFileList.
    _fileList.clear();

    *result = mLaunchVexlor(&record.scanInfo, driverName, QUrl::fromLocalFile(folder), route.source, route.action,
                            record);
}

void OneClickActionController::idleWhileScanning()
{
    // The saving step comes before the flag is read, so a job that ends in this step is wound up
    // in the same tick.
    mMonitorDuringSaving();
    if (!mGetEnableTerm())
        return;
    mOCLaunchAppURL.clear();
    mCalledOneClick = false;
    _timer.cancel();
    // Destruction waits for a later timer call because this method still runs on the job and was
    // called from the job's own timer.
    if (!_dealloc.isActive())
        _dealloc = Timer::singleShot(kDeallocDelayMs, [] { deallocObject(); });
}
