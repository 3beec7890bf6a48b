#include "mfpLaunchAPPController.h"

#include "HandOverBus.h"
#include "PanelNeighbours.h"
#include "ScanActionLog_p.h"

#include "CopyProgressSheet.h"

#include "SaveFolders.h"
#include "MFPExifListManager.h"
#include "mfpPicViewManage.h"
#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "mfpAlert.h"

#include "ProcessLauncher.h"
#include "ProcessServices.h"
#include "ShelfwrightWrapper.h"
#include "Startwick.h"

#include <QApplication>
#include <QFileInfo>

namespace {
constexpr qint64 kStepIntervalMs = 500;

struct CreatorPurpose {
    FourCharCode creator;
    std::int32_t purpose;
};

// The co-applications the engine knows by their creator codes.
constexpr CreatorPurpose kKnownCreators[] = {
    {fourcc("PYMK"), 4}, {fourcc("TEXT"), 4}, {fourcc("mBdS"), 4}, {fourcc("ARCW"), 3}, {fourcc("ZEDI"), 2},
};

constexpr FourCharCode kThisApplication = fourcc("mfpA");

// The launcher's purpose of a co-application control type.
std::int32_t purposeForControlType(AppControlType type)
{
    switch (type) {
    case AppControlType::AlbumPrint: return 1;
    case AppControlType::LabelPrint: return 2;
    case AppControlType::Edit: return 3;
    case AppControlType::Ocr: return 4;
    default: return 0;
    }
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

HandOverTarget::~HandOverTarget() = default;

mfpLaunchAPPController::mfpLaunchAPPController() = default;

mfpLaunchAPPController::~mfpLaunchAPPController()
{
    mTimer.cancel();
    mCallbackCall.cancel();
    mProgressSheet.reset();
}

std::unique_ptr<mfpLaunchAPPController> mfpLaunchAPPController::mInitLaunchAPPController()
{
    return std::unique_ptr<mfpLaunchAPPController>(new mfpLaunchAPPController);
}

std::int32_t mfpLaunchAPPController::purposeForCreator(FourCharCode creator, std::int32_t otherPurpose)
{
    for (const CreatorPurpose& row : kKnownCreators) {
        if (row.creator == creator)
            return row.purpose;
    }
    return otherPurpose;
}

std::optional<AppControlType> mfpLaunchAPPController::controlTypeForPurpose(std::int32_t purpose)
{
    switch (purpose) {
    case 1: return AppControlType::AlbumPrint;
    case 2: return AppControlType::LabelPrint;
    case 3: return AppControlType::Edit;
    case 4: return AppControlType::Ocr;
    default: return std::nullopt;
    }
}

std::optional<AppControlType> mfpLaunchAPPController::controlTypeForCreator(FourCharCode creator,
                                                                           std::int32_t otherPurpose)
{
    if (creator == kThisApplication)
        return AppControlType::PushScanPages;
    return controlTypeForPurpose(purposeForCreator(creator, otherPurpose));
}

void mfpLaunchAPPController::reset()
{
    mTimer.cancel();
    mCallbackCall.cancel();
    mCurIndex = 0;
    mNowSending = false;
    mSrcURLArray.clear();
    mNumSrcFiles = 0;
    mSavedFolder.clear();
    mURLArray.clear();
    mProgressSheet.reset();
    ++mJob;
}

void mfpLaunchAPPController::forgetTarget(HandOverTarget* target)
{
    if (mTarget == target)
        mTarget = nullptr;
}

void mfpLaunchAPPController::endWithCallback()
{
    // The callback runs from the event loop, never inside the step that ends.
    EndCallback callback = std::exchange(mCallBack, {});
    if (!callback)
        return;
    mCallbackCall = Timer::singleShot(0, [this, callback = std::move(callback)] { callback(nullptr); });
}

void mfpLaunchAPPController::mStartFromPushScan(HandOverTarget* target, EndCallback callback,
                                                const QList<QUrl>& pages, AppControlType type,
                                                const QString& savedFolder)
{
    reset();
    mTarget = target;
    mCallBack = std::move(callback);
    mSrcURLArray = pages;
    mNumSrcFiles = static_cast<std::int32_t>(pages.size());
    mAppControlType = type;
    mSavedFolder = savedFolder;
    if (mNumSrcFiles == 0) {
        endWithCallback();
        return;
    }
    switch (type) {
    case AppControlType::PushScanSaved:
        mTimer = Timer::scheduled(kStepIntervalMs, true, [this] { mSendToTSRForPushScanNoSave(); });
        return;
    case AppControlType::PushScanPages:
        mSavingProgressSheet_Start(mNumSrcFiles);
        mTimer = Timer::scheduled(kStepIntervalMs, true, [this] { mSendToTSRForPushScan(); });
        return;
    case AppControlType::Edit:
    case AppControlType::Ocr:
    case AppControlType::LabelPrint:
    case AppControlType::AlbumPrint:
        mSavingProgressSheet_Start(mNumSrcFiles);
        mTimer = Timer::scheduled(kStepIntervalMs, true, [this] { mSendStdForPushScan(); });
        return;
    default:
        endWithCallback();
        return;
    }
}

bool mfpLaunchAPPController::copyPushScanPage(bool pageMustExist)
{
    mfpPicViewManage* manager = gMFPGlobal.picViewManage;
    if (!manager)
        return false;
    const QUrl page = mSrcURLArray.value(mCurIndex);
    QString name;
    QString folder;
    manager->mGetAESendFileNameFromPushScan(&name, &folder);
    mSavingProgressSheet_FileStart(name, folder);
    MFPExifListManager::sharedMFPExifListManager().setCurrentExifDataAtItemID(mCurIndex);
    QUrl copy;
    if (!manager->mSetupAESendFileFromPushScan(page, &copy, nullptr, 0, false, false))
        return false;
    // The copy goes under the page's category.
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    IndexCode category = kUnclassifiedIndex;
    const QString pagePath = page.toLocalFile();
    index.easySearchImage(!pageMustExist || QFileInfo::exists(pagePath) ? pagePath : QString(), &category);
    index.easyChangeImage(copy.toLocalFile(), category);
    mURLArray.append(copy);
    return true;
}

void mfpLaunchAPPController::pushScanCopyTick(bool pageMustExist, const std::function<void(bool stopped)>& finish)
{
    if (mNowSending)
        return;
    mNowSending = true;
    // Break between two ticks copies nothing more.
    bool stopped = !mSaveingProgressSheet_Continue();
    if (!stopped && mCurIndex < mNumSrcFiles) {
        stopped = !copyPushScanPage(pageMustExist) || !mSavingProgressSheet_FileEnd() || !mSaveingProgressSheet_Continue();
        ++mCurIndex;
    }
    if (stopped || mCurIndex >= mNumSrcFiles) {
        mTimer.cancel();
        mSavingProgressSheet_End();
        if (stopped)
            qCInfo(lcScanAction) << "the copy job stopped after" << mURLArray.size() << "copies; nothing is sent";
        finish(stopped);
        mURLArray.clear();
        endWithCallback();
    }
    mNowSending = false;
}

void mfpLaunchAPPController::mSavingProgressSheet_Start(std::int32_t count)
{
    mProgressSheet.reset();
    // The one-click settings window when it is in front, else the browser.
    QWidget* window = QApplication::activeWindow();
    if (!window)
        window = PanelNeighbours::current().browserWindow();
    mProgressSheet = std::make_unique<CopyProgressSheet>(window, count, CopyProgressSheet::Bar::Counted);
}

bool mfpLaunchAPPController::mSaveingProgressSheet_Continue()
{
    return !mProgressSheet || mProgressSheet->continues();
}

void mfpLaunchAPPController::mSavingProgressSheet_FileStart(const QString& name, const QString& folder)
{
    if (mProgressSheet)
        mProgressSheet->copying(name, folder);
}

bool mfpLaunchAPPController::mSavingProgressSheet_FileEnd()
{
    return !mProgressSheet || mProgressSheet->itemDone();
}

void mfpLaunchAPPController::mSavingProgressSheet_End()
{
    mProgressSheet.reset();
}

void mfpLaunchAPPController::mSendStdForPushScan()
{
    pushScanCopyTick(true, [this](bool stopped) {
        QStringList paths;
        for (const QUrl& copy : std::as_const(mURLArray))
            paths.append(copy.toLocalFile());
        if (!stopped && !paths.isEmpty()) {
            const Startwick* launcher = gMFPGlobal.coApplLauncher;
            const int sent =
                launcher ? launcher->sendOpenDocument(purposeForControlType(mAppControlType), paths) : -43;
            if (sent != 0)
                mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR7_MSG_1"), {}, nullptr, nullptr);
        }
        for (const QString& path : std::as_const(paths))
            mfpPicViewManage::addItemToHistory(path, false, true, 1);
    });
}

void mfpLaunchAPPController::mSendToTSRForPushScan()
{
    pushScanCopyTick(false, [this](bool stopped) {
        if (stopped || mURLArray.isEmpty())
            return;
        for (const QUrl& copy : std::as_const(mURLArray)) {
            if (QFileInfo::exists(copy.toLocalFile()))
                mfpPicViewManage::addItemToHistory(copy.toLocalFile(), false, true, 1);
        }
        const QString folder = QFileInfo(mURLArray.first().toLocalFile()).canonicalPath();
        if (!folder.isEmpty())
            handOver(folder);
    });
}

void mfpLaunchAPPController::mSendToTSRForPushScanNoSave()
{
    if (mNowSending)
        return;
    mNowSending = true;
    mTimer.cancel();
    QString folder = isFolder(mSavedFolder) ? mSavedFolder : QString();
    if (folder.isEmpty() && SaveFolders::resolveTessaroDir(false))
        folder = gMFPGlobal.autoSaveDir.pathNSStr;
    if (folder.isEmpty())
        qCWarning(lcScanAction) << "no folder of the saved files: nothing is handed over";
    else
        handOver(QFileInfo(folder).canonicalFilePath());
    mSrcURLArray.clear();
    mNumSrcFiles = 0;
    mNowSending = false;
    endWithCallback();
}

void mfpLaunchAPPController::handOver(const QString& folder)
{
    if (HandOverBus::normalInstanceAlive()) {
        HandOverTarget* target = mTarget;
        if (target)
            target->mPrepareReceptionFromTSR();
        const std::uint64_t job = mJob;
        const bool sent = HandOverBus::sendFolder(folder, [this, job](HandOverBus::Answer answer, const QString& value) {
            if (job != mJob || !mTarget)
                return;
            if (answer == HandOverBus::Answer::Reply)
                mTarget->mNotifiedFromUITSR(value);
            else
                mTarget->mNoReplyFromTSR();
        });
        if (sent) {
            qCInfo(lcScanAction).noquote() << "folder" << folder << "handed to the running instance";
            return;
        }
        if (target)
            target->mNoReplyFromTSR();
        return;
    }
    relaunch(folder);
}

void mfpLaunchAPPController::relaunch(const QString& folder)
{
    const QString program = ProcessServices::currentExecutable();
    if (program.isEmpty()) {
        qCWarning(lcScanAction) << "our executable is unknown: no instance is started";
        return;
    }
    // An argument vector: the folder reaches the new instance as it is,
    // whatever quotes or blanks its name holds.
    const QStringList words {QStringLiteral("tsrfolder:") + folder,
                             QStringLiteral("parentPid:") + QString::number(ProcessServices::currentPid())};
    qint64 pid = 0;
    if (!ProcessLauncher::shared().startDetached(program, words, &pid)) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR7_MSG_1"), {}, nullptr, nullptr);
        return;
    }
    qCInfo(lcScanAction).noquote() << QStringLiteral("a normal instance (pid %1) was started on").arg(pid) << folder;
}
