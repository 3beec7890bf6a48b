/*
 * Runs one hand-over job at a time, mostly on a repeating timer whose ticks each prepare at most
 * one picture or page and collect its URL in mURLArray. Both start methods reset the old job
 * before they store the new one's data and choose the tick by type. The closing tick cancels the
 * timer, takes the sheet down and sends the collection in one request, or passes a folder to
 * handOver. The simple OCR job leaves its stepping to SimpleOcrSender. mNowSending keeps one tick
 * from running inside another, and mJob separates late bus answers from current ones.
 */
#include "mfpLaunchAPPController.h"

#include "HandOverBus.h"
#include "JobWindowClicks.h"
#include "PicViewNeighbours.h"
#include "ScanActionLog_p.h"

#include "CoreAccess.h"
#include "PicView.h"
#include "Rosterkeep.h"
#include "SaveFolders.h"
#include "SimpleOcrSender.h"
#include "MFPExifListManager.h"
#include "mfpPicViewManage.h"
#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "mfpAlert.h"
#include "mfpProgressSheetDelegate.h"
#include "mfpUtil.h"

#include "LocalizedString.h"
#include "ProcessLauncher.h"
#include "ProcessServices.h"
#include "ShelfwrightWrapper.h"
#include "Startwick.h"
#include "Workspace.h"

#include "ObjectTable.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>

namespace {
// One item goes per tick, so ten pages of a push scan wait about 5 s in all, ten pictures of a
// panel job about 1 s.
constexpr qint64 kStepIntervalMs = 500;
constexpr qint64 kPanelStepIntervalMs = 100;
constexpr FourCharCode kSimpleOcr = fourcc("TEXT");

// The kinds a copy may take, from the MIME types the application opens;
// empty when it names none we write (the copy keeps the picture's kind).
QList<FourCharCode> kindsOf(const LaunchApplInfo& info)
{
    // The result follows the order of supportedFileTypes, not of this table. Types missing here
    // are skipped and repeats enter once: image/png, image/tiff, IMAGE/TIFF gives just TIFF.
    static const struct {
        const char* mime;
        FourCharCode kind;
    } kinds[] = {
        {"image/jpeg", fourcc("JPEG")},
        {"image/tiff", fourcc("TIFF")},
        {"image/x-pict", fourcc("PICT")},
        {"application/pdf", fourcc("PDF ")},
    };
    QList<FourCharCode> result;
    for (const ObjectSlot& slot : info.supportedFileTypes) {
        const QString mime = ObjectTable::shared().string(slot);
        for (const auto& row : kinds) {
            if (mime.compare(QLatin1String(row.mime), Qt::CaseInsensitive) == 0 && !result.contains(row.kind))
                result.append(row.kind);
        }
    }
    return result;
}

// Ties a creator code to the purpose number that controlTypeForPurpose turns into a job type.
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
    // The inverse of controlTypeForPurpose for 1 to 4. The enum has its own numbers (Edit is 0 but
    // its purpose is 3), so a cast cannot replace this switch.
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
    // isDir follows symbolic links, so a link to a folder counts as one.
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

HandOverTarget::~HandOverTarget() = default;

// Lets SimpleOcrSender drive this controller's progress sheet. It keeps a reference to the
// controller and is handed out as a raw pointer, so it must outlive the sender.
class mfpLaunchAPPController::OcrSheet final : public SimpleOcrSender::ProgressSheet {
public:
    OcrSheet(mfpLaunchAPPController& owner, bool combine) : owner(owner), combine(combine) { }
    // A job of one PDF a picture shows no sheet: each PDF goes over on its
    // own tick.
    void start(int steps) override
    {
        // Without a start mDisplayedProgress stays false, and the other sheet calls then do
        // nothing and report that the job may go on.
        if (combine)
            owner.mSavingProgressSheet_Start(steps);
    }
    bool carryOn() override { return owner.mSaveingProgressSheet_Continue(); }
    void fileStart(const QString& name, const QString& folder) override
    {
        owner.mSavingProgressSheet_FileStart(name, folder);
    }
    bool fileEnd() override { return owner.mSavingProgressSheet_FileEnd(); }
    void end() override { owner.mSavingProgressSheet_End(); }

private:
    mfpLaunchAPPController& owner;
    bool combine;
};

// Defined below OcrSheet because the unique_ptr members need complete types, which the header only
// declares.
mfpLaunchAPPController::mfpLaunchAPPController() = default;

mfpLaunchAPPController::~mfpLaunchAPPController()
{
    // Clears the slot only if it still points here, so another controller registered meanwhile
    // keeps its place.
    if (registered() == this)
        registered() = nullptr;
    // The timer callbacks capture this, so both are cancelled before the members go.
    mTimer.cancel();
    mCallbackCall.cancel();
    if (mOcrSender)
        mOcrSender->stop();
    // A job cut short may have left clicks blocked or the parent window disabled. Both calls do
    // nothing otherwise.
    allowClicks();
    mSavingProgressSheet_End();
}

void mfpLaunchAPPController::allowClicks()
{
    // Reading and clearing the flag in one step releases the browser once per block, though the
    // job's end, reset and the destructor all come here.
    if (std::exchange(mClicksBlocked, false))
        acceptLeftClicksInJobWindows(true);
}

std::unique_ptr<mfpLaunchAPPController> mfpLaunchAPPController::mInitLaunchAPPController()
{
    // The constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<mfpLaunchAPPController>(new mfpLaunchAPPController);
}

std::int32_t mfpLaunchAPPController::purposeForCreator(FourCharCode creator, std::int32_t otherPurpose)
{
    // The table wins over the argument: 'ZEDI' gives 2 even with otherPurpose 4. An unlisted
    // creator returns otherPurpose unchanged, which may lie outside 1 to 4.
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
    // Tested before the purposes, as PushScanPages has no purpose number. 'ARCW' goes on to
    // purpose 3 and so to Edit; an unlisted creator with otherPurpose 0 gives no type.
    if (creator == kThisApplication)
        return AppControlType::PushScanPages;
    return controlTypeForPurpose(purposeForCreator(creator, otherPurpose));
}

LaunchApplInfo mfpLaunchAPPController::pluralFiles()
{
    // The other fields are value-initialised. As the default argument of mStartFromPushScan this
    // record lets pushScanCopyTick go through all the pages.
    LaunchApplInfo info {};
    info.supportPluralFiles = 1;
    return info;
}

bool mfpLaunchAPPController::isRunning() const
{
    // The timer stands for the panel and push-scan jobs, the sender for simple OCR. An end
    // callback still waiting in mCallbackCall does not count as running.
    return mTimer.isActive() || (mOcrSender && mOcrSender->isRunning());
}

void mfpLaunchAPPController::reset()
{
    // The sender is stopped before it is destroyed, while its sheet stays until the next OCR job
    // replaces it. mTarget and mCallBack are not touched here: both start methods set them.
    if (mOcrSender)
        mOcrSender->stop();
    mOcrSender.reset();
    allowClicks();
    mSavingProgressSheet_End();
    mView = nullptr;
    mTimer.cancel();
    mCallbackCall.cancel();
    mCurIndex = 0;
    mNowSending = false;
    mSrcURLArray.clear();
    mNumSrcFiles = 0;
    mSavedFolder.clear();
    mURLArray.clear();
    // handOver captures this number with each sending, so raising it makes an answer still on its
    // way fail the comparison there.
    ++mJob;
}

void mfpLaunchAPPController::forgetTarget(HandOverTarget* target)
{
    // A later job may have set a different target, which must stay.
    if (mTarget == target)
        mTarget = nullptr;
}

void mfpLaunchAPPController::endWithCallback()
{
    // The callback runs from the event loop, never inside the step that ends.
    EndCallback callback = std::exchange(mCallBack, {});
    // The exchange above emptied mCallBack, so a second call for the same job ends here, as does a
    // job started without a callback.
    if (!callback)
        return;
    mCallbackCall = Timer::singleShot(0, [this, callback = std::move(callback)] { callback(nullptr); });
}

void mfpLaunchAPPController::mStartFromPushScan(HandOverTarget* target, EndCallback callback,
                                                const QList<QUrl>& pages, AppControlType type,
                                                const QString& savedFolder, const LaunchApplInfo& applInfo)
{
    // Has to come before the assignments, because it empties the page list, the page count and the
    // saved folder.
    reset();
    mApplInfo = applInfo;
    mTarget = target;
    mCallBack = std::move(callback);
    mSrcURLArray = pages;
    mNumSrcFiles = static_cast<std::int32_t>(pages.size());
    mAppControlType = type;
    mSavedFolder = savedFolder;
    // With no pages nothing is scheduled, not even the folder hand-over of PushScanSaved.
    if (mNumSrcFiles == 0) {
        endWithCallback();
        return;
    }
    switch (type) {
    case AppControlType::PushScanSaved:
        // No sheet is shown since nothing is copied. The tick cancels this repeating timer itself,
        // so it runs once.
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
    // OpenWithDefault has no push-scan step and ends here with its callback alone.
    default:
        endWithCallback();
        return;
    }
}

void mfpLaunchAPPController::mStart(PicView* view, const LaunchApplInfo& applInfo, AppControlType type)
{
    // Returns before the reset, so a null view leaves a running job undisturbed.
    if (!view)
        return;
    reset();
    mCallBack = {};
    mTarget = nullptr;
    mView = view;
    mAppControlType = type;
    mApplInfo = applInfo;
    switch (type) {
    case AppControlType::Ocr:
        // This one creator gets PDFs through SimpleOcrSender. Other OCR applications fall through
        // and are served like Edit.
        if (applInfo.creator == kSimpleOcr) {
            startSimpleOcr();
            return;
        }
        [[fallthrough]];
    case AppControlType::Edit:
    case AppControlType::OpenWithDefault:
    case AppControlType::LabelPrint:
    case AppControlType::AlbumPrint: {
        Rosterkeep* list = view->mGetRoster();
        // A view without a roster still starts the timer; the first tick then finds no picture and
        // ends the job.
        mSavingProgressSheet_Start(list ? std::int32_t(list->numOfCheckedItems()) : 0);
        mTimer = Timer::scheduled(kPanelStepIntervalMs, true, [this] { mSendStd(); });
        return;
    }
    default:
        return;
    }
}

void mfpLaunchAPPController::mSavingProgressSheet_Start(std::int32_t count)
{
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    // The upper bound passed is count - 1, held at 0 or above: 5 items give 4, while 1 or 0 items
    // give 0.
    sheet.mInit(LocalizedString(QStringLiteral("IDS_SAVING_MSG_1")), 0, std::max(0, count - 1), 0);
    sheet.mSetSubPrompt1(QStringLiteral(" "));
    sheet.mSetSubPrompt2(QStringLiteral(" "));
    // Like a sheet: the window underneath takes no input meanwhile.
    mProgressParent = QApplication::activeWindow();
    if (mProgressParent && mProgressParent->isVisible())
        mProgressParent->setEnabled(false);
    // Must follow the disabling: if the active window is the sheet's own dialog, it has just been
    // disabled.
    sheet.mGetDialog()->setEnabled(true);
    sheet.mGetDialog()->show();
    mDisplayedProgress = true;
}

bool mfpLaunchAPPController::mSaveingProgressSheet_Continue()
{
    // A step of 0 only asks whether to go on; mSavingProgressSheet_FileEnd asks the same with a
    // step of 1.
    return !mDisplayedProgress || mfpProgressSheetDelegate::sharedSheetDelegate().mProgress(0);
}

void mfpLaunchAPPController::mSavingProgressSheet_FileStart(const QString& name, const QString& destDir)
{
    if (!mDisplayedProgress)
        return;
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    sheet.mSetSubPrompt1(destDir);
    sheet.mSetSubPrompt2(name);
    // The copy is made before the event loop runs again.
    sheet.mIdle();
}

bool mfpLaunchAPPController::mSavingProgressSheet_FileEnd()
{
    return !mDisplayedProgress || mfpProgressSheetDelegate::sharedSheetDelegate().mProgress(1);
}

void mfpLaunchAPPController::mSavingProgressSheet_End()
{
    if (!mDisplayedProgress)
        return;
    // The pointer may be null, and the parent window is enabled again in that case too.
    if (mfpProgressSheetDelegate* sheet = mfpProgressSheetDelegate::currentSheetDelegate())
        sheet->mAct_End();
    // The QPointer is null if the window was destroyed during the job.
    if (mProgressParent)
        mProgressParent->setEnabled(true);
    mProgressParent = nullptr;
    mDisplayedProgress = false;
}

void mfpLaunchAPPController::startSimpleOcr()
{
    QStringList files;
    Rosterkeep* list = mView ? mView->mGetRoster() : nullptr;
    if (list && list->getPicDataH()) {
        // The lock covers only this scan of the records and is released before the sender is made.
        HandleLock pictures(*list->getPicDataH());
        for (const PicData& picture : pictures.records()) {
            // Unchecked pictures, those with a nonzero status and those without a file on disk are
            // left out without a message.
            if (picture.checked && picture.status == 0 && QFileInfo(picture.path).isFile())
                files.append(picture.path);
        }
    }
    SimpleOcrSender::Settings settings;
    settings.combine = CoreAccess::current().mGetCurrentSimpleOCRCombine();
    settings.regionCode = CoreAccess::current().mGetCurrentSimpleOCRRegion();
    // The open request captures this copy, so it does not depend on what mApplInfo holds later.
    const LaunchApplInfo application = mApplInfo;
    // The pictures stay as they are until their PDFs are written.
    acceptLeftClicksInJobWindows(false);
    mClicksBlocked = true;
    // Made before the sender, which takes the raw pointer. The member is also declared before
    // mOcrSender and is therefore destroyed after it.
    mOcrSheet = std::make_unique<OcrSheet>(*this, settings.combine);
    mOcrSender = std::make_unique<SimpleOcrSender>(
        files, settings,
        [application](const QString& pdf) {
            // Without a launcher each PDF reports -43, the same result the other jobs use when no
            // request could be made.
            const Startwick* launcher = gMFPGlobal.coApplLauncher;
            return launcher ? launcher->sendOpenDocumentToSig_ApplInfo(application, {QUrl::fromLocalFile(pdf)}) : -43;
        },
        [this, files](bool failed) {
            allowClicks();
            if (failed)
                mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR7_MSG_1"), {}, nullptr, nullptr);
            // The source pictures enter the history, not the PDFs, and they do so after a failure
            // as well.
            for (const QString& file : files)
                mfpPicViewManage::addItemToHistory(file, false, true, 1);
        },
        mOcrSheet.get());
    // Started only once it is stored, so isRunning and reset can reach it from the first step on.
    mOcrSender->start();
}

void mfpLaunchAPPController::mSendStd()
{
    // If the event loop runs inside a tick, the repeating timer can fire again; that inner call
    // must not take a second picture.
    if (mNowSending)
        return;
    mNowSending = true;
    // If the view was destroyed meanwhile, found stays false and the job ends, sending what is
    // prepared so far.
    Rosterkeep* list = mView ? mView->mGetRoster() : nullptr;
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    bool found = false;
    PicData picture;
    bool trimmed = false;
    if (block) {
        HandleLock pictures(*block);
        const std::span<PicData> records = pictures.records();
        // Passes over unchecked records and those with a nonzero status. With records 0 and 3
        // checked, the first tick takes 0 and leaves the index at 1, the second walks to 3 and
        // leaves 4, and a later one finds nothing.
        while (mCurIndex < std::int32_t(records.size())
               && (!records[std::size_t(mCurIndex)].checked || records[std::size_t(mCurIndex)].status != 0))
            ++mCurIndex;
        if (mCurIndex < std::int32_t(records.size())) {
            found = true;
            // Copied together with the trim state because the lock ends with this block, before
            // the file is prepared.
            picture = records[std::size_t(mCurIndex)];
            trimmed = Rosterkeep::isRetouchImage(mCurIndex, records, Rosterkeep::kRetouchTrimmed);
            ++mCurIndex;
        }
    }
    bool failed = false;
    if (found) {
        QUrl prepared;
        const QUrl source = picture.url.isEmpty() ? QUrl::fromLocalFile(picture.path) : picture.url;
        const QList<FourCharCode> kinds = kindsOf(mApplInfo);
        mfpPicViewManage* manager = mfpPicViewManage::registered();
        switch (gMFPGlobal.mediaMode) {
        case MediaMode::Document:
        case MediaMode::Film: {
            if (manager)
                mSavingProgressSheet_FileStart(manager->mGetAESendFileName(source, kinds.isEmpty() ? nullptr : &kinds),
                                               QString());
            // The rectangle is passed on only if the roster reports the picture as trimmed;
            // otherwise a null pointer goes instead.
            const QRectF trim = picture.trimRect;
            failed = !manager
                || !manager->mSetupAESendFileNA(source, &prepared, trimmed ? &trim : nullptr, picture.rotateKind,
                                                picture.flipHorizontal != 0, picture.flipVertical != 0,
                                                kinds.isEmpty() ? nullptr : &kinds);
            break;
        }
        case MediaMode::MemoryCard:
            // A missing file is not a failure: prepared stays empty, the picture is skipped and
            // the job goes on.
            if (QFileInfo(picture.path).isFile()) {
                const QFileInfo file(picture.path);
                // Starts from the picture's path without its last suffix, so /a/scan.01.jpg
                // becomes /a/scan.01. The setup call below gets it by address.
                prepared = QUrl::fromLocalFile(file.absolutePath() + QLatin1Char('/') + file.completeBaseName());
                if (manager)
                    mSavingProgressSheet_FileStart(manager->mGetAESendFileName4(source, prepared, nullptr), QString());
                failed = !manager || !manager->mSetupAESendFile4(source, &prepared, nullptr);
            }
            break;
        case MediaMode::Computer:
            if (QFileInfo(picture.path).isFile()) {
                mSavingProgressSheet_FileStart(QFileInfo(picture.path).fileName(), QString());
                prepared = QUrl::fromLocalFile(picture.path);
            }
            break;
        default:
            break;
        }
        if (!failed && prepared.isValid() && !prepared.isEmpty())
            mURLArray.append(prepared);
        // Break in the sheet ends the job with nothing opened.
        failed = failed || !mSavingProgressSheet_FileEnd() || !mSaveingProgressSheet_Continue();
    }
    // The job ends on the tick that finds no more pictures, so three checked pictures take four
    // ticks unless a failure or Break comes first.
    if (failed || !found)
        endPanelJob(failed);
    mNowSending = false;
}

void mfpLaunchAPPController::endPanelJob(bool stopped)
{
    mTimer.cancel();
    mSavingProgressSheet_End();
    // The list leaves the member before anything is sent, so mURLArray is empty however the job
    // ends.
    const QList<QUrl> sent = std::exchange(mURLArray, {});
    if (stopped || sent.isEmpty())
        return;
    // Stays in place when there is no launcher, so the alert appears then too.
    int result = -43;
    if (mAppControlType == AppControlType::OpenWithDefault) {
        result = mfpPicViewManage::mSendOpenDocumentToFinder(sent, std::int32_t(sent.size()));
    } else if (const Startwick* launcher = gMFPGlobal.coApplLauncher) {
        result = launcher->sendOpenDocumentToSig_ApplInfo(mApplInfo, sent);
    }
    if (result != 0)
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR7_MSG_1"), {}, nullptr, nullptr);
    // The prepared files are recorded even if the request failed.
    for (const QUrl& file : sent)
        mfpPicViewManage::addItemToHistory(file.toLocalFile(), false, true, 1);
}

bool mfpLaunchAPPController::copyPushScanPage(bool pageMustExist)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (!manager)
        return false;
    // An index out of range would give an empty URL here instead of an assertion.
    const QUrl page = mSrcURLArray.value(mCurIndex);
    QString name;
    QString folder;
    manager->mGetAESendFileNameFromPushScan(&name, &folder);
    mSavingProgressSheet_FileStart(name, folder);
    // Set before the copy is made. The page index serves as the item ID, so the EXIF list must be
    // in page order.
    MFPExifListManager::sharedMFPExifListManager().setCurrentExifDataAtItemID(mCurIndex);
    QUrl copy;
    if (!manager->mSetupAESendFileFromPushScan(page, &copy, nullptr, 0, false, false))
        return false;
    // The copy goes under the page's category.
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // Remains the category if the search below does not set another.
    IndexCode category = kUnclassifiedIndex;
    const QString pagePath = page.toLocalFile();
    // The condition groups as (!pageMustExist || exists). With pageMustExist a vanished page is
    // searched by an empty path; without it the page's path is used whether or not the file is
    // there.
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
        // Evaluated left to right: a failed copy does not step the sheet. If Break stops the job
        // here, the copy just made is already in mURLArray.
        stopped = !copyPushScanPage(pageMustExist) || !mSavingProgressSheet_FileEnd() || !mSaveingProgressSheet_Continue();
        ++mCurIndex;
        // An application that takes one file a request gets the first page.
        if (mAppControlType != AppControlType::PushScanPages && !mApplInfo.supportPluralFiles)
            mCurIndex = mNumSrcFiles;
    }
    // The tick that copies the last page also finishes the job, unlike mSendStd, which needs one
    // more.
    if (stopped || mCurIndex >= mNumSrcFiles) {
        mTimer.cancel();
        mSavingProgressSheet_End();
        if (stopped)
            qCInfo(lcScanAction) << "the copy job stopped after" << mURLArray.size() << "copies; nothing is sent";
        // finish reads mURLArray, so the list is cleared only afterwards, and the end callback is
        // queued last.
        finish(stopped);
        mURLArray.clear();
        endWithCallback();
    }
    mNowSending = false;
}


void mfpLaunchAPPController::mSendStdForPushScan()
{
    pushScanCopyTick(true, [this](bool stopped) {
        // Gathered after a stop too: the history below takes the copies made so far, and only the
        // request depends on stopped.
        QStringList paths;
        for (const QUrl& copy : std::as_const(mURLArray))
            paths.append(copy.toLocalFile());
        if (!stopped && !paths.isEmpty()) {
            const Startwick* launcher = gMFPGlobal.coApplLauncher;
            const QString application = Startwick::resolvedAlias(mApplInfo);
            int sent = -43;
            // There are three ways to send: launchFelwx if the launcher recognises the resolved
            // path, an open request by record for other resolved applications, and otherwise a
            // request by purpose number, such as 3 for Edit.
            if (launcher && launcher->isFelwxAtPath(application))
                sent = launcher->launchFelwx(4, paths);
            else if (launcher && !application.isEmpty())
                sent = launcher->sendOpenDocumentToSig_ApplInfo(mApplInfo, mURLArray);
            else if (launcher)
                sent = launcher->sendOpenDocument(purposeForControlType(mAppControlType), paths);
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
        // Unlike mSendStdForPushScan, a stopped job leaves no entries in the history.
        if (stopped || mURLArray.isEmpty())
            return;
        for (const QUrl& copy : std::as_const(mURLArray)) {
            if (QFileInfo::exists(copy.toLocalFile()))
                mfpPicViewManage::addItemToHistory(copy.toLocalFile(), false, true, 1);
        }
        // The first copy's folder stands for all of them, so the copies must share one folder.
        // canonicalPath is empty if that file no longer exists, and nothing is handed over then.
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
    // The timer repeats, but this single tick is the whole job.
    mTimer.cancel();
    // The given folder counts only if it exists as a directory; otherwise the auto-save folder is
    // used, provided it can be resolved.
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
    // The callback does not wait for the running instance's answer, which reaches mTarget
    // separately.
    endWithCallback();
}

void mfpLaunchAPPController::handOver(const QString& folder)
{
    if (HandOverBus::normalInstanceAlive()) {
        HandOverTarget* target = mTarget;
        // Comes before the sending, so the target is already waiting if the answer arrives at
        // once.
        if (target)
            target->mPrepareReceptionFromTSR();
        const std::uint64_t job = mJob;
        const bool sent = HandOverBus::sendFolder(folder, [this, job](HandOverBus::Answer answer, const QString& value) {
            // The number rejects an answer to an earlier job, and the null test covers a target
            // withdrawn through forgetTarget.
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
        // Ends the wait begun above, since the folder was not sent. No second instance is started
        // in this case.
        if (target)
            target->mNoReplyFromTSR();
        return;
    }
    if (unreachableNormalInstance()) {
        // Without a bus the running instance cannot be told, and a second
        // one would refuse to start: the desktop shows the folder instead.
        qCInfo(lcScanAction).noquote() << "no bus to the running instance: the desktop shows" << folder;
        Workspace::revealFolder(folder);
        return;
    }
    // The target hears nothing on this path: the folder travels on the command line and no answer
    // is awaited.
    relaunch(folder);
}

bool mfpLaunchAPPController::unreachableNormalInstance()
{
    // With a reachable bus the test in handOver has already decided, so the process information is
    // not read.
    if (HandOverBus::busReachable())
        return false;
    PID_INFO info;
    mfp_Util_ReadPID_INFO(&info);
    // The recorded pid must be set and differ from ours. It may also be left from an ended process
    // and belong to another program by now, hence the last test.
    return info.normalPid != 0 && info.normalPid != ProcessServices::currentPid()
        && ProcessServices::isOurProcess(info.normalPid);
}

void mfpLaunchAPPController::relaunch(const QString& folder)
{
    const QString program = ProcessServices::currentExecutable();
    // This case is only logged, while a start that fails below also shows an alert.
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

mfpLaunchAPPController*& mfpLaunchAPPController::registered()
{
    // The slot is returned by reference, so callers register by assigning to the call's result. It
    // does not own the controller.
    static mfpLaunchAPPController* slot = nullptr;
    return slot;
}
