// The end of a scan-action job that gives its result away: the saved folder
// revealed, the files mailed or handed to an application, the pages printed
// or copied on the printer.

#include "mfpScanActionController.h"

#include "ScanActionLog_p.h"
#include "ScanActionSaveServices.h"
#include "SimpleOcrSender.h"
#include "mfpLaunchAPPController.h"

#include "CoreAccess.h"
#include "MFPExifListManager.h"
#include "MFPGlobalRecord.h"
#include "MFPPrintManager.h"
#include "OneClickWindow.h"
#include "OutputLimits.h"
#include "mfpAlert.h"

#include "DesktopLaunchEntry.h"
#include "LocalizedString.h"
#include "MailHandOver.h"
#include "MailtoEntries.h"
#include "PreferenceManager.h"
#include "Startwick.h"

#include <QFileInfo>

namespace {

// The co-application purpose of the OCR application.
constexpr int kFollowUpPurposeOcr = 4;

QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths += url.toLocalFile();
    return paths;
}

// Scales of the copy sizes 0 to 8.
constexpr double kCopyScales[] = {0.25, 0.47, 0.70, 0.86, 1.0, 1.15, 1.41, 2.0, 4.0};

} // namespace

FourCharCode mfpScanActionController::chosenCreator() const
{
    const std::int16_t id = mScanActionInfo.curApplicationID;
    if (id < 0 || id >= kNumActionApplications)
        return 0;
    return mScanActionInfo.applicationList[id];
}

void mfpScanActionController::handOverFailed()
{
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR7_MSG_1"), {}, nullptr, nullptr);
    mCloseOneClick = false;
    ScanActionSaveServices::shared().openFinder();
}

void mfpScanActionController::mLaunchFinder()
{
    if (mScanActionInfo.curApplicationID <= 0) {
        ScanActionSaveServices::shared().mOpenSaveCompleteDialog();
        return;
    }
    mCloseOneClick = false;
    ScanActionSaveServices::shared().openFinder();
}

void mfpScanActionController::mOCLaunchAppli()
{
    if (mFileArray.isEmpty() || !QFileInfo::exists(mOCLaunchAppURL.toLocalFile()))
        return;
    const QFileInfo first(mFileArray.first().toLocalFile());
    if (!first.exists() || first.isDir())
        return;
    const int started = Startwick::startWith(mOCLaunchAppURL.toLocalFile(), localPaths(mFileArray));
    if (started != 0)
        qCWarning(lcScanAction) << "the application" << mOCLaunchAppURL.toLocalFile() << "did not start:" << started;
}

void mfpScanActionController::mLaunchMailSoft()
{
    if (mFileArray.isEmpty())
        return;
    const QStringList files = localPaths(mFileArray);
    mFileArray.clear();
    const std::int16_t mailer = mScanActionInfo.curApplicationID;
    if (mailer < 0) {
        mCloseOneClick = false;
        ScanActionSaveServices::shared().openFinder();
        return;
    }
    // The mailers the user listed; an entry without a path is the desktop's
    // default mail application.
    const QVariantList list =
        PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("LaunchMailerList")).toList();
    const QString path = mailer < list.size() ? list.at(mailer).toMap().value(QStringLiteral("path")).toString()
                                              : QString();
    // A listed mailer is a desktop entry or a program one runs; one that is
    // neither cannot take the files.
    std::optional<DesktopLaunchEntry> client;
    if (!path.isEmpty())
        client = Startwick::launchEntryAt(path);
    // A push-scan instance ends with its job, before the desktop's mail
    // helper could say that it found no mail program: it looks first, and
    // without one shows the folder, as a job without a mail program does.
    if (!mCalledOneClick && path.isEmpty() && mailtoEntryFiles().isEmpty()) {
        qCInfo(lcScanAction) << "no mail program: the folder of the mail's files is shown";
        ScanActionSaveServices::shared().openFinder();
        return;
    }
    // The user hears once what is missing: at once when nothing started, or
    // when xdg-email ends having found no mail program.
    int sent = -43;
    if (path.isEmpty() || client)
        sent = MailHandOver::handOver(client ? &*client : nullptr, files, mfp_Alert_OnDesktopHelperEnd(DesktopJob::Mail));
    else
        mfp_Alert_ForDesktopHelper(DesktopJob::Mail, HelperEnd::NoProgram);
    if (sent != 0) {
        qCWarning(lcScanAction) << "the mail application did not start:" << sent;
        // The files are shown where they are, to be attached by hand.
        mCloseOneClick = false;
        ScanActionSaveServices::shared().openFinder();
    }
}

void mfpScanActionController::mLaunchApplication()
{
    const FourCharCode creator = chosenCreator();
    const Startwick* launcher = gMFPGlobal.coApplLauncher;
    // Creators other than the known ones take the purpose the model gives them.
    const int purpose
        = mfpLaunchAPPController::purposeForCreator(creator, launcher ? launcher->getPurposeIDFromCreator(creator) : 0);
    const bool ocrApp = creator == fourcc("TEXT");
    if (purpose < 1 || purpose > 4) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR7_MSG_1"), {}, nullptr, nullptr);
        mCloseOneClick = false;
        mSetEnableTerm();
        return;
    }
    LaunchApplInfo applInfo {};
    if (!launcher || !launcher->getLaunchApplInfo(purpose, &applInfo) || Startwick::resolvedAlias(applInfo).isEmpty()) {
        const QString name = launcher ? launcher->getLaunchAppl_Code2InstallName(purpose) : QString();
        const QString key = QStringLiteral("IDS_ERROR7_MSG_30");
        mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(name), nullptr);
        mCloseOneClick = false;
        mSetEnableTerm();
        return;
    }
    if (!mCalledOneClick) {
        // Push scans hand their pages to the send-to-application controller,
        // which ends the job.
        mfpLaunchAPPController* controller = mfpLaunchAPPController::registered();
        const std::optional<AppControlType> type = mfpLaunchAPPController::controlTypeForPurpose(purpose);
        if (!controller || !type) {
            mSetEnableTerm();
            return;
        }
        QList<QUrl> pages;
        for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
            pages.append(getImageURL(i));
        const std::weak_ptr<bool> alive = mAlive;
        controller->mStartFromPushScan(nullptr, [this, alive](mfpLaunchAPPController*) {
            if (!alive.expired() && *alive.lock())
                mSetEnableTerm();
        }, pages, *type, {}, applInfo);
        return;
    }
    if (!ocrApp && creator != fourcc("PYMK") && creator != fourcc("mBdS"))
        return;
    if (mFileArray.isEmpty() || mFileArray.first().toLocalFile().isEmpty()) {
        if (ocrApp)
            mSetEnableTerm();
        return;
    }
    if (!ocrApp) {
        if (launcher->sendOpenDocument(purpose, localPaths(mFileArray)) == 0)
            ScanActionSaveServices::shared().mOpenSaveCompleteDialog();
        else
            handOverFailed();
        return;
    }
    startSimpleOcr(creator);
}

void mfpScanActionController::startSimpleOcr(FourCharCode)
{
    const bool combine = CoreAccess::current().mGetCurrentSimpleOCRCombine();
    const int limit = SimpleOcrSender::fileLimit(combine);
    if (mFileArray.size() > limit) {
        const QString key = QStringLiteral("IDS_ERROR24_MSG_2");
        mfp_Alert_StdOkAlert_Filled(0, key, LocalizedString(key).arg(limit), nullptr);
        ScanActionSaveServices::shared().mOpenSaveCompleteDialog();
        mSetEnableTerm();
        return;
    }
    for (const QUrl& file : std::as_const(mFileArray)) {
        if (!SimpleOcrSender::pictureFits(file.toLocalFile())) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_OCR_MSG_1"), {}, nullptr, nullptr);
            mSetEnableTerm();
            return;
        }
    }
    SimpleOcrSender::Settings settings;
    settings.combine = combine;
    settings.regionCode = CoreAccess::current().mGetCurrentSimpleOCRRegion();
    const std::weak_ptr<bool> alive = mAlive;
    mOcrSender = std::make_unique<SimpleOcrSender>(
        localPaths(mFileArray), settings,
        [](const QString& pdf) {
            const Startwick* launcher = gMFPGlobal.coApplLauncher;
            return launcher ? launcher->sendOpenDocument(kFollowUpPurposeOcr, {pdf}) : -43;
        },
        [this, alive](bool failed) {
            if (alive.expired() || !*alive.lock())
                return;
            if (failed)
                handOverFailed();
            mSetEnableTerm();
        });
    mOcrSender->start();
}

void mfpScanActionController::mAct_LaunchApp()
{
    MFPExifListManager::sharedMFPExifListManager().removeAllData();
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
        setStandardExifInfo(i);
    if (chosenCreator() == fourcc("mfpA")) {
        mLaunchTessaro();
        return;
    }
    mLaunchApplication();
}

mfpScanActionController::CopySettings mfpScanActionController::copySettings(const ScanTypeInfo& type,
                                                                             std::int64_t sheetType,
                                                                             std::int64_t copyZoomCustom,
                                                                             std::int32_t scanningType)
{
    if (type.uiscan)
        return {0, 1.0};
    if (sheetType >= 2 && sheetType <= 4)
        return {scanningType, type.copyZoom == 1 ? 0.0 : -1.0};
    if (sheetType == 8)
        return {scanningType, scanningType == 0 ? 1.0 : -1.0};
    if (type.copyZoom == 9)
        return {scanningType, -1.0};
    if (type.copyZoom == 10)
        return {scanningType, static_cast<double>(copyZoomCustom) / 100.0};
    if (type.copyZoom >= 0 && type.copyZoom <= 8)
        return {scanningType, kCopyScales[type.copyZoom]};
    // A size outside the table prints at the pages' own size.
    return {scanningType, 1.0};
}

void mfpScanActionController::mAct_PrintOut()
{
    QStringList pages;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
        pages += getImageURL(i).toLocalFile();
    MFPPrintManager& printer = MFPPrintManager::sharedManager();
    printer.setLightPath(typeInfo().uiscan ? 0 : _scanningType);
    // The dialog's close button ends the job.
    printer.openPanelWithFiles(pages, false, OneClickWindow::currentWindow());
    mCloseOneClick = false;
}

void mfpScanActionController::mAct_CopyText()
{
    QStringList pages;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
        pages += getImageURL(i).toLocalFile();
    const CopySettings copy = copySettings(typeInfo(), mScanActionInfo.scanInfo.sheetType,
                                           mScanActionInfo.scanInfo.copyZoomCustom, _scanningType);
    MFPPrintManager& printer = MFPPrintManager::sharedManager();
    printer.setLightPath(copy.lightPath);
    printer.setRotateFlag(1);
    if (printer.printFiles(pages, false, static_cast<float>(copy.scale)))
        qCInfo(lcScanAction) << "copied" << pages.size() << "pages at scale" << copy.scale;
    mCloseOneClick = false;
    mSetEnableTerm();
}
