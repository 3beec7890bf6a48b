// Save and mail preparation of an engine job, and its save steps: one file
// (or one multi-page PDF) per tick of the job's owner.

#include "mfpScanActionController.h"

#include "ScanActionLog_p.h"
#include "ScanActionSaveServices.h"

#include "MFPGlobalRecord.h"
#include "MFPExifListManager.h"
#include "mfpAlert.h"
#include "OutputLimits.h"
#include "PdfStatus.h"
#include "SaveFolders.h"
#include "SaveExecutor.h"
#include "SaveKinds.h"
#include "mfpUtil.h"

#include "COutfoldry.h"
#include "CIntakery.h"
#include "CPlatenry.h"
#include "ExPushScanSetting.h"
#include "Clock.h"
#include "LocalizedString.h"
#include "ObjectTable.h"
#include "mfpFile.h"
#include "DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>

namespace {

// Prefers the URL slot and falls back to the byte buffer when the slot holds no local file. The
// fallback must point at kActionPathBytes readable bytes: strnlen stops there, so a buffer filled
// to the brim without a NUL is not read past its end.
QString slotPath(ObjectSlot slot, const char* fallback)
{
    const QUrl url = ObjectTable::shared().value(slot).toUrl();
    if (url.isLocalFile())
        return url.toLocalFile();
    return QFile::decodeName(QByteArray(fallback, static_cast<qsizetype>(::strnlen(fallback, kActionPathBytes))));
}

// A record's path: its URL slot and its NUL-terminated copy.
void storePath(ObjectSlot& slot, char (&cstr)[kActionPathBytes], const QString& path)
{
    // The slot takes the whole path whatever its length, and slotPath looks there first, so a path
    // too long for the byte copy still comes back complete.
    slot = ObjectTable::shared().intern(QUrl::fromLocalFile(path));
    std::memset(cstr, 0, sizeof(cstr));
    const QByteArray native = QFile::encodeName(path);
    // The strict comparison keeps room for the terminating NUL. A path of kActionPathBytes bytes
    // or more is not cut short, which could name another folder: the copy stays all zero instead.
    if (native.size() < qsizetype(sizeof(cstr)))
        std::memcpy(cstr, native.constData(), static_cast<std::size_t>(native.size()));
}

void setFolder(ScanActionInfo& info, const QString& path)
{
    storePath(info.folderURL, info.folderCStr, path);
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString folderText(const QString& folder)
{
    QString text = folder + QLatin1Char('/');
    // The root folder is the one case where the added slash doubles: "/" becomes "//" and is put
    // back to "/", while "/a" becomes "/a/".
    if (text == QLatin1String("//"))
        text = QStringLiteral("/");
    return text;
}

} // namespace

// ---- Offered kinds and limits ------------------------------------------------

std::int32_t mfpScanActionController::mGetSupportFiles(std::array<SaveFileKind, kNumSupportFileTypes>* kinds,
                                                       SaveFileKind* curFileKind, std::int32_t numScanedFiles)
{
    // Goes through the record's supportFileTypes in their order and packs the kinds that suit this
    // job at the front of the array. Entries past the returned count keep what the caller put
    // there, and so does curFileKind when the record's current code stands for no kind, so callers
    // must initialise both.
    const ScanTypeInfo& type = typeInfo();
    bool customRendered = false;
    bool oneBitPage = false;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i) {
        if (_documentInfo[static_cast<std::size_t>(i)].CustomRendered != 0)
            customRendered = true;
        // A page depth is looked at just for uiscan types. A page whose depth cannot be read does
        // not count as one-bit.
        if (type.uiscan) {
            std::int32_t depth = 0;
            if (CIntakery::GetImageDepthFromURL(getImageURL(i), &depth) == kNoErr && depth == 1)
                oneBitPage = true;
        }
    }
    // A single one-bit page is enough to treat a whole uiscan job as black and white.
    const bool blackAndWhite = type.color == 2 || (type.uiscan && oneBitPage);
    const std::int32_t docType = gMFPGlobal.pushScanSheetType;
    // A push scan with sheet type 5 or 6 keeps its current type in a separate index,
    // curSpportFileID_ADF; every other job uses curSpportFileID.
    const bool pushFeeder = !mCalledOneClick && (docType == 5 || docType == 6);
    const std::int16_t curIndex = pushFeeder ? mScanActionInfo.curSpportFileID_ADF : mScanActionInfo.curSpportFileID;
    // An index outside the table gives code 0, which matches none of the codes below, instead of a
    // read past the array.
    const FourCharCode curCode =
        curIndex >= 0 && curIndex < kNumSupportFileTypes ? mScanActionInfo.supportFileTypes[curIndex] : 0;

    std::int32_t count = 0;
    // A code yields at most one kind, so count cannot outgrow the array, which has as many places
    // as the record has codes.
    for (FourCharCode code : mScanActionInfo.supportFileTypes) {
        std::optional<SaveFileKind> offered;
        if (code == fourcc("JPEG")) {
            // JPEG is withheld from black-and-white jobs, except when a page is custom rendered:
            // such a page rules out PICT and TIFF below, and JPEG then remains as the picture
            // kind.
            if (customRendered || !blackAndWhite)
                offered = SaveFileKind::Jpeg;
        } else if (code == fourcc("PDF ")) {
            offered = SaveFileKind::Pdf;
        } else if (code == fourcc("PDFA")) {
            offered = SaveFileKind::AddPdf;
        } else if (code == fourcc("PDFM")) {
            // One-click jobs are offered the multi-page PDF from two pages up. A push scan gets it
            // by its sheet type or because the record already asks for it, whatever the page
            // count.
            if ((!mCalledOneClick && curCode == fourcc("PDFM")) || pushFeeder
                || (mCalledOneClick && numScanedFiles >= 2))
                offered = SaveFileKind::MultiPdf;
        } else if (code == fourcc("PICT")) {
            if (!customRendered)
                offered = SaveFileKind::Pict;
        } else if (code == fourcc("TIFF")) {
            if (!customRendered)
                offered = SaveFileKind::Tiff;
        }
        if (offered)
            (*kinds)[static_cast<std::size_t>(count++)] = *offered;
    }
    // A one-click job of one page whose record says PDFM falls back to the plain PDF, in step with
    // the list above, which does not offer MultiPdf for it. With two pages it stays MultiPdf.
    if (curCode == fourcc("PDFM")) {
        *curFileKind = mCalledOneClick && !pushFeeder && numScanedFiles < 2 ? SaveFileKind::Pdf : SaveFileKind::MultiPdf;
    } else if (const auto kind = saveFileKindFromCode(curCode)) {
        *curFileKind = *kind;
    }
    return count;
}

// Replaces the record's list when the scanner is in device mode 1. Just the first one or two
// entries are written, so the returned count must bound any reading of the array.
std::int32_t mfpScanActionController::mGetSaveFileList_DeviceMultipage(
    std::array<SaveFileKind, kNumSupportFileTypes>* kinds, SaveFileKind* curFileKind) const
{
    (*kinds)[0] = SaveFileKind::Pdf;
    // One page gives Pdf alone; two or more give Pdf and MultiPdf, with MultiPdf preselected.
    if (mLVX_NumScanedFiles < 2) {
        *curFileKind = SaveFileKind::Pdf;
        return 1;
    }
    (*kinds)[1] = SaveFileKind::MultiPdf;
    *curFileKind = SaveFileKind::MultiPdf;
    return 2;
}

// Adjusts the list and the preselected kind that askJobDialog took from the record. Launch
// settings come first, then device mode 1, then the colour correction of the sheet type; when none
// applies, both arguments stay as passed in.
void mfpScanActionController::pushScanSaveKinds(QList<SaveFileKind>* kinds, SaveFileKind* curFileKind) const
{
    // Builds the list anew but leaves curFileKind alone, so the kind the launch settings named
    // stays selected. TIFF drops out as soon as one page is custom rendered, and MultiPdf needs
    // two pages.
    if (launchSettings()) {
        kinds->clear();
        kinds->append(SaveFileKind::Jpeg);
        if (!hasCustomRenderedPage())
            kinds->append(SaveFileKind::Tiff);
        kinds->append(SaveFileKind::Pdf);
        if (mLVX_NumScanedFiles >= 2)
            kinds->append(SaveFileKind::MultiPdf);
        return;
    }
    if (gMFPGlobal.scanner && gMFPGlobal.scanner->getDeviceMode() == 1) {
        std::array<SaveFileKind, kNumSupportFileTypes> list {};
        const std::int32_t count = mGetSaveFileList_DeviceMultipage(&list, curFileKind);
        *kinds = QList<SaveFileKind>(list.begin(), list.begin() + count);
        return;
    }
    const std::int32_t docType = gMFPGlobal.pushScanSheetType;
    // The sheet type comes from global state and indexes typeInfo, so its range is tested before
    // the lookup.
    if (docType >= 0 && docType < kNumSheetTypes && mScanActionInfo.scanInfo.typeInfo[docType].autoColorCorrect) {
        // A colour-corrected page can be kept only as JPEG.
        if (!kinds->isEmpty())
            *curFileKind = kinds->front();
        *kinds = {SaveFileKind::Jpeg};
    }
}

// Tells whether every page fits the size limits of the given kind. Kinds other than the PDFs and
// PICT have no limit here and return true. For a PDF it may also lower *pdfHighCompression from 1
// to 0; a null pointer skips that part, and any value other than 1 is left alone.
bool mfpScanActionController::getLimitSize(SaveFileKind fileKind, std::uint8_t* pdfHighCompression,
                                           const QList<int>* rotate)
{
    using OutputLimits::Fit;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i) {
        const QUrl page = getImageURL(i);
        if (SaveKinds::isPdf(fileKind)) {
            if (OutputLimits::pixelSizeFit(page, OutputLimits::kPdfMaxSide, OutputLimits::kPdfMaxSide) != Fit::Within)
                return false;
            // One page that cannot take high compression settles it for the job: the flag becomes
            // 0 and the later pages are no longer asked.
            if (pdfHighCompression && *pdfHighCompression == 1 && !OutputLimits::pdfHighCompressionAvailable(page))
                *pdfHighCompression = 0;
        } else if (fileKind == SaveFileKind::Pict) {
            // Quarter turns swap width and height when their number is odd: 1 or 3 turns count as
            // turned, 0 or 2 do not. Pages beyond the end of the list count as not turned.
            const bool turned = rotate && i < rotate->size() && rotate->at(i) % 2 != 0;
            // PICT limits one side; INT_MAX leaves the other open.
            if (OutputLimits::pixelSizeFit(page, OutputLimits::kPictMaxWidth, INT_MAX, turned) != Fit::Within)
                return false;
        }
    }
    return true;
}

// Collects what the Exif record of one page needs. prepareCommon calls it page by page in scan
// order, and mMonitorDuringSaving later selects the record by the page's number.
void mfpScanActionController::setStandardExifInfo(std::int32_t position)
{
    const QUrl page = getImageURL(position);
    const QString path = page.toLocalFile();
    std::int32_t depth = 0;
    // If the depth cannot be read, the page counts as not grey and the record is still made.
    const bool grey = CIntakery::GetImageDepthFromURL(page, &depth) == kNoErr && depth == 40;
    const std::int64_t sheet = mScanActionInfo.scanInfo.sheetType;
    const bool film = mCalledOneClick ? (sheet >= 2 && sheet <= 4) : gMFPGlobal.pushScanSheetType == 2;
    // removeOne both answers the question and uses up the mark, so a second call for the same page
    // reports it as not corrected unless the path was listed twice.
    const bool corrected = mCorrectFileArray.removeOne(path);

    MFPExifListManager::sharedMFPExifListManager().addExifDataAtPath(path, grey, film, corrected);
}

bool mfpScanActionController::mIsSaveFilePDFOnly()
{
    // The launch settings left the kind to each page.
    if (const ExPushScanSetting* launch = launchSettings(); launch && launch->getSaveType() == -1)
        return false;
    // An automatic job answers true without a look at its kinds. Otherwise one offered kind that
    // is not a PDF makes the answer false, and an empty list leaves it true.
    if (mScanActionInfo.autoSave)
        return true;
    std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
    SaveFileKind current = SaveFileKind::Jpeg;
    const std::int32_t count = mGetSupportFiles(&kinds, &current, mLVX_NumScanedFiles);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!SaveKinds::isPdf(kinds[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

// ---- Preparation ----------------------------------------------------------------

bool mfpScanActionController::prepareCommon(SaveFileKind* curKind, bool* highCompression, bool* detail,
                                            bool oneClickSave)
{
    // Shared first stage of saving and mailing. It settles the kind, checks that every page can be
    // read, builds the Exif records and works out which PDF options the pages allow. After a false
    // return the outputs may be half filled and the caller must end the job.
    std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
    SaveFileKind current = SaveFileKind::Jpeg;
    mGetSupportFiles(&kinds, &current, mLVX_NumScanedFiles);
    // The device's launch settings name the kind; without one (-1) each page
    // gets the kind of its source type.
    if (const ExPushScanSetting* launch = launchSettings())
        current = launch->getSaveType() == -1 ? SaveFileKind::Auto : static_cast<SaveFileKind>(launch->getSaveType());
    *curKind = current;

    // Records of an earlier job would shift the numbering by which the save steps pick a page's
    // record.
    MFPExifListManager::sharedMFPExifListManager().removeAllData();
    *highCompression = true;
    *detail = true;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i) {
        const QUrl page = getImageURL(i);
        QSize size;
        if (OutputLimits::pixelSize(page, &size) != kNoErr) {
            // No file is made of pages that cannot be read, nor an Exif
            // record that would claim a size of 0 x 0.
            const QString key = QStringLiteral("IDS_PICTURE_UNREADABLE");
            mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(QFileInfo(page.toLocalFile()).fileName()),
                                        nullptr);
            // The pages before the unreadable one already have records. If the third page fails,
            // those of the first two are dropped here as well.
            MFPExifListManager::sharedMFPExifListManager().removeAllData();
            return false;
        }
        // Both flags start true and can only turn false, so one unsuitable page switches the
        // option off for the whole job, and the pages after it are not tested again.
        if (*highCompression)
            *highCompression = OutputLimits::pdfHighCompressionAvailable(page);
        if (*detail)
            *detail = OutputLimits::resolutionAvailable(page);
        // Colour type 2 rules out high compression whatever the page test said, which is why this
        // comes after it.
        if (typeInfo().color == 2)
            *highCompression = false;
        setStandardExifInfo(i);
    }

    // Device-corrected pages cannot be kept as TIFF or PICT: a job that would
    // save them so asks instead, after the notice.
    mCautionBeforeDialog = false;
    // Mail preparation passes false for oneClickSave, so the automatic setting of a mail job is
    // not changed here.
    if (oneClickSave && hasCustomRenderedPage()) {
        const ScanActionInfo& info = mScanActionInfo;
        const auto notJpegOrPdf = [](std::int16_t recordKind) {
            const auto kind = static_cast<SaveFileKind>(recordKind);
            return kind != SaveFileKind::Jpeg && kind != SaveFileKind::Pdf;
        };
        // With Auto the real kind is known only in startSavePhase, after the detected page type is
        // looked at, so both candidates must qualify. A picture kind of JPEG with a text kind of
        // TIFF already turns automatic saving off.
        const bool noAutoSave = *curKind == SaveFileKind::Tiff || *curKind == SaveFileKind::Pict
            || (*curKind == SaveFileKind::Auto
                && (notJpegOrPdf(info.curAutoSaveID_Pict) || notJpegOrPdf(info.curAutoSaveID_Text)));
        // True when the dialog will appear, either because autoSave was just cleared or because it
        // was off before. mAct_SaveFiles reads autoSave after this method and so takes the dialog
        // branch.
        const bool caution = noAutoSave || !info.autoSave;
        if (noAutoSave)
            mScanActionInfo.autoSave = 0;
        mCautionBeforeDialog = caution && !mIsCalledOneclickPDF();
    }
    // Forgets the destination of the job before; startSavePhase fills it in again once a usable
    // folder is found.
    mLVX_DestDirPathReal.clear();
    mLVX_DestDirFSRef.clear();
    mLVX_DestDirPathRealInfo.clear();
    return true;
}

bool mfpScanActionController::prepareAutoSaveFolder(SaveFileKind curKind, bool mail, QString* folder)
{
    ScanActionInfo& info = mScanActionInfo;
    // Pages added to an existing PDF go to the folder of that PDF. The day folder is switched off
    // with it, or makeDestination would place the result in a subfolder beneath the source.
    if (!mail && mCalledOneClick && curKind == SaveFileKind::AddPdf) {
        *folder = QFileInfo(slotPath(info.addSrcFileURL, info.addSrcFileCStr)).absolutePath();
        info.makeTodayDir = 0;
    } else {
        *folder = slotPath(info.folderURL, info.folderCStr);
    }
    if (isFolder(*folder))
        return true;
    // The recorded folder is gone or was not set: the default folder takes its place and is
    // written to the record, so the next job starts from it.
    if (SaveFolders::resolveTessaroDir(false)) {
        *folder = gMFPGlobal.autoSaveDir.pathNSStr;
        setFolder(info, *folder);
        return true;
    }
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_10"), {}, nullptr, nullptr);
    return false;
}

// Fills the export options from the record, or from the device's values for a mail with launch
// settings. An automatic save with launch settings also passes through here first; startSavePhase
// then overrides the result with setDeviceCompression. The JPEG branch leaves the PDF options and
// _detailAvailable untouched.
void mfpScanActionController::setCompression(SaveFileKind curKind, bool highCompression, bool detail)
{
    const ScanActionInfo& info = mScanActionInfo;
    const ExPushScanSetting* launch = isMailJob() ? launchSettings() : nullptr;
    if (curKind == SaveFileKind::Jpeg) {
        // The high-speed crop forces JPEG mode 1 for saves, while a mail keeps the recorded
        // quality.
        if (launch)
            mExportOptions.jpegMode = info.jpegQuality_device;
        else
            mExportOptions.jpegMode = mHighSpeedCrop && !isMailJob() ? 1 : info.jpegQuality;
        return;
    }
    if (launch) {
        setDeviceCompression(curKind, launch->getPDFCompress(), highCompression, detail);
        return;
    }
    // Every kind but JPEG arrives here, Auto included. Without high compression the recorded
    // quality is dropped in favour of mode 0.
    mExportOptions.pdfMode = highCompression ? info.pdfQuality : 0;
    // Kept beyond this call because mLaunchVexlorSaveOther makes a one-page PDF searchable only
    // when this is set.
    _detailAvailable = detail;
    mExportOptions.pdfExportOption = detail ? info.pdfCorrection : 0;
}

// Counterpart of setCompression for the device's values. The PDF quality comes in as an argument,
// since a mail passes it straight from the launch settings and a save passes the copy
// mAct_SaveFiles put into the record.
void mfpScanActionController::setDeviceCompression(SaveFileKind kind, std::int32_t pdfQuality, bool highCompression,
                                                   bool detail)
{
    const ScanActionInfo& info = mScanActionInfo;
    if (kind == SaveFileKind::Jpeg) {
        mExportOptions.jpegMode = mHighSpeedCrop ? 1 : info.jpegQuality_device;
        return;
    }
    mExportOptions.pdfMode = highCompression ? pdfQuality : 0;
    _detailAvailable = detail;
    mExportOptions.pdfExportOption = detail ? info.pdfCorrection_device : 0;
}

// The device's text settings count for automatic saves with a kind named by the device. When a
// dialog was shown, its answers went into the ordinary record fields, and those are used.
bool mfpScanActionController::usesDeviceTextSettings() const
{
    const ExPushScanSetting* launch = launchSettings();
    return launch && mScanActionInfo.autoSave && launch->getSaveType() != -1;
}

bool mfpScanActionController::hasCustomRenderedPage() const
{
    // Bounded by the page count and by the size of _documentInfo, so entries left from other pages
    // are not looked at and a short table is not overrun.
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles && i < std::int32_t(_documentInfo.size()); ++i) {
        if (_documentInfo[std::size_t(i)].CustomRendered != 0)
            return true;
    }
    return false;
}

// A job can be a mail in three ways: by its action type, by its one-click operation, or by
// push-scan event 2. The last is tested only outside one-click jobs, where the global event does
// not apply.
bool mfpScanActionController::isMailJob() const
{
    return mActionType == ScanActionType::Mail || isOneClickJob({OneClickKind::Mail})
        || (!mCalledOneClick && gMFPGlobal.pushScanEvent == 2);
}

// Common way out when no save step will run, after a cancel as well as after an error. A print job
// returns untouched because its dialog is still open.
void mfpScanActionController::endWithoutSavePhase()
{
    if (isOneClickJob({OneClickKind::Print}))
        return;
    // The status must differ from kNoErr, or a later tick of mMonitorDuringSaving could start a
    // step for a job that has ended.
    mLVX_Status = kUserCanceledErr;
    mSetEnableTerm();
}

// Prepares a save up to the point where the ticks take over. An automatic job is checked against
// the size limits and given a folder here; any other job gets its name, kind and folder from the
// dialog. No file is written in this method.
void mfpScanActionController::mAct_SaveFiles()
{
    SaveFileKind c = SaveFileKind::Jpeg;
    bool highCompression = true;
    bool detail = true;
    if (!prepareCommon(&c, &highCompression, &detail, mCalledOneClick)) {
        mCloseOneClick = false;
        endWithoutSavePhase();
        return;
    }

    SavePlan plan;
    ScanActionInfo& info = mScanActionInfo;
    if (info.autoSave) {
        plan.baseName = info.fileName.toString();
        // startSavePhase reads this copy when it applies the device's compression, so it has to be
        // in the record before then.
        if (const ExPushScanSetting* launch = launchSettings())
            info.pdfQuality_device = static_cast<std::int16_t>(launch->getPDFCompress());
        // A scratch flag that getLimitSize may lower. With pdfQuality 1 and one unsuitable page it
        // goes from 1 to 0, and the record is lowered to 0 below. With pdfQuality 2 it starts at 0
        // and the record keeps its 2.
        std::uint8_t high = info.pdfQuality == 1 ? 1 : 0;
        if (!getLimitSize(c, &high)) {
            // The one-click alert states the PDF side limit, which would be the wrong figure for
            // PICT; push scans and PICT get the general message.
            if (!mCalledOneClick || c == SaveFileKind::Pict)
                mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), {}, nullptr, nullptr);
            else
                alertTooLargeForPdf();
            mCloseOneClick = false;
            endWithoutSavePhase();
            return;
        }
        if (info.pdfQuality == 1 && high == 0)
            info.pdfQuality = 0;
        if (!prepareAutoSaveFolder(c, false, &plan.folder)) {
            endWithoutSavePhase();
            return;
        }
    } else if (!askJobDialog(false, &c, highCompression, detail, &plan)) {
        mCloseOneClick = false;
        endWithoutSavePhase();
        return;
    }
    // Set after both branches because the dialog may have changed the kind.
    plan.fileKind = c;
    // Must come before startSavePhase, which replaces these options when Auto resolves to a real
    // kind or the device's values apply.
    setCompression(c, highCompression, detail);
    if (!startSavePhase(plan, highCompression, detail))
        endWithoutSavePhase();
}

// Builds the request from the record, runs the dialog and writes the answers back to the record
// and the plan. It serves mail, one-click saves and push scans, which differ in the fields filled
// and in what is stored afterwards.
bool mfpScanActionController::askJobDialog(bool mail, SaveFileKind* curKind, bool highCompression, bool detail,
                                           SavePlan* plan)
{
    // The request offers the default folder as its starting point, so that folder has to be
    // resolved first.
    if (!SaveFolders::resolveTessaroDir(false))
        return false;
    ScanActionInfo& info = mScanActionInfo;
    using Services = ScanActionSaveServices;
    Services::JobDialogRequest request;
    request.dialog = mail ? Services::JobDialog::Mail
        : mCalledOneClick ? Services::JobDialog::OneClickSave
                          : Services::JobDialog::PushScanSave;
    // prepareCommon sets mCautionBeforeDialog for one-click saves only, so a push scan asks the
    // pages directly.
    if (request.dialog == Services::JobDialog::PushScanSave)
        request.cautionFirst = hasCustomRenderedPage();
    else if (request.dialog == Services::JobDialog::OneClickSave)
        request.cautionFirst = mCautionBeforeDialog;
    request.name = LocalizedString(QStringLiteral("IMG"));
    request.folder = gMFPGlobal.autoSaveDir.pathNSStr;
    std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
    SaveFileKind recordCurrent = SaveFileKind::Jpeg;
    const std::int32_t count = mGetSupportFiles(&kinds, &recordCurrent, mLVX_NumScanedFiles);
    // Only the first count entries were filled; the rest of the array are default values and must
    // not be offered.
    request.kinds = QList<SaveFileKind>(kinds.begin(), kinds.begin() + count);
    request.kind = *curKind;
    // The push-scan title follows the kind the record asks for.
    const SaveFileKind recordKind = request.kind;
    // Comes after recordKind was taken, because this call may change request.kind and the title
    // below still depends on the earlier one.
    if (request.dialog == Services::JobDialog::PushScanSave)
        pushScanSaveKinds(&request.kinds, &request.kind);
    const bool pdf = SaveKinds::isPdf(*curKind);
    if (mail)
        request.titleKey = QStringLiteral("IDS_MAIL1_MSG_1");
    else if (mCalledOneClick)
        request.titleKey = QLatin1String(pdf ? "IDS_SAVEPDF_MSG_1" : "IDS_SUB_MSG_4");
    else
        request.titleKey = QLatin1String(!launchSettings()
                                                 && (recordKind == SaveFileKind::Pdf
                                                     || recordKind == SaveFileKind::MultiPdf)
                                             ? "IDS_SAVEPDF_MSG_1"
                                             : "IDS_KEEP1_MSG_1");
    request.searchable = info.pdfSearchable != 0;
    request.regCode = info.pdfRegCode;
    request.jpegQuality = info.jpegQuality;
    request.pdfQuality = info.pdfQuality;
    request.pdfCorrection = info.pdfCorrection;
    request.pdfQualityAvailable = highCompression;
    request.detailAvailable = detail;
    if (mail) {
        request.noMultiPdf = mLVX_NumScanedFiles < 2;
        request.changeFileSize = info.changeSendFileSize;
        request.fileSize = info.sendMailFileSize;
        request.mailer = info.curApplicationID;
    } else if (mCalledOneClick) {
        // The kind is still open at this point, so both limits are measured beforehand and handed
        // to the dialog.
        request.pictFits = getLimitSize(SaveFileKind::Pict, nullptr);
        // A throwaway copy: getLimitSize may lower it, but just its return value is used here.
        std::uint8_t high = highCompression ? 1 : 0;
        request.pdfFits = getLimitSize(SaveFileKind::Pdf, &high);
        // The print dialog stays open behind a cancelled save.
        request.showNoSaveAlert = !isOneClickJob({OneClickKind::Print});
        // Stops at the first TIFF page with depth 16 or 48, since one is enough to set the flag.
        // An unreadable depth does not set it.
        for (std::int32_t i = 0; i < mLVX_NumScanedFiles && !request.twiceBitImage; ++i) {
            const QUrl page = getImageURL(i);
            const QString suffix = QFileInfo(page.toLocalFile()).suffix();
            std::int32_t depth = 0;
            request.twiceBitImage = (suffix.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0
                                     || suffix.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0)
                && CIntakery::GetImageDepthFromURL(page, &depth) == kNoErr && (depth == 16 || depth == 48);
        }
    }

    const Services::JobDialogAnswer answer = ScanActionSaveServices::shared().runJobDialog(request);
    // The record has not been touched up to here, so a cancelled dialog leaves all its settings as
    // they were.
    if (!answer.ok)
        return false;
    *curKind = answer.kind;
    plan->baseName = answer.name;
    plan->folder = answer.folder;
    info.fileName.assign(answer.name);
    info.pdfSearchable = answer.searchable ? 1 : 0;
    info.pdfRegCode = static_cast<std::int16_t>(answer.regCode);
    info.jpegQuality = static_cast<std::int16_t>(answer.jpegQuality);
    info.pdfQuality = static_cast<std::int16_t>(answer.pdfQuality);
    info.pdfCorrection = static_cast<std::int16_t>(answer.pdfCorrection);
    if (mail) {
        // A mail updates the recorded folder only when the answer is an existing one. The plan
        // carries the answer either way, and makeDestination tests it later.
        if (isFolder(answer.folder))
            setFolder(info, answer.folder);
        // An answer of -1 means no change: both the switch and the size in the record are kept.
        if (answer.changeFileSize != -1) {
            info.changeSendFileSize = static_cast<std::uint8_t>(answer.changeFileSize);
            info.sendMailFileSize = static_cast<std::int16_t>(answer.fileSize);
        }
        info.curApplicationID = static_cast<std::int16_t>(answer.mailer);
        // The record's current type follows the chosen kind, so the counters
        // and a later look at the offered kinds see it.
        if (const auto code = saveFileKindCode(*curKind)) {
            // Takes the first matching entry. If the record does not list the chosen kind, its
            // index stays as it was.
            for (std::int16_t i = 0; i < kNumSupportFileTypes; ++i) {
                if (info.supportFileTypes[i] == *code) {
                    info.curSpportFileID = i;
                    break;
                }
            }
        }
        return true;
    }
    // mLaunchVexlorSaveMultiPDFWithFileList reads this path back as the PDF to add to.
    if (mCalledOneClick && *curKind == SaveFileKind::AddPdf)
        storePath(info.addSrcFileURL, info.addSrcFileCStr, answer.sourcePdf);
    // A mail has returned above, so its record keeps the day-folder switch it had.
    info.makeTodayDir = answer.makeTodayDir ? 1 : 0;
    // A one-click folder is stored even if it does not exist, because startSavePhase lets the user
    // mend it or pick another. A push scan has no such second chance and keeps the old folder in
    // its record.
    if (mCalledOneClick || isFolder(answer.folder))
        setFolder(info, answer.folder);
    return true;
}

// Mail counterpart of mAct_SaveFiles. The files are written by the same save steps, and the mail
// program is started when the last one is done. After the preparation, failures are gathered in
// ready instead of returning at once, so the check of curApplicationID runs for them too.
void mfpScanActionController::mAct_Mail()
{
    SaveFileKind c = SaveFileKind::Jpeg;
    bool highCompression = true;
    bool detail = true;
    if (!prepareCommon(&c, &highCompression, &detail, false)) {
        mCloseOneClick = false;
        endWithoutSavePhase();
        return;
    }

    SavePlan plan;
    ScanActionInfo& info = mScanActionInfo;
    bool ready = true;
    if (info.autoSave) {
        plan.baseName = info.fileName.toString();
        // Passing null leaves compression out of the question: only the page sizes are judged
        // here.
        if (mCalledOneClick && !getLimitSize(c, nullptr)) {
            alertTooLargeForPdf();
            mCloseOneClick = false;
            ready = false;
        }
        // The short circuit keeps a second alert about the folder from following the one about the
        // page size.
        ready = ready && prepareAutoSaveFolder(c, true, &plan.folder);
    } else {
        ready = askJobDialog(true, &c, highCompression, detail, &plan);
    }
    plan.fileKind = c;
    if (ready) {
        setCompression(c, highCompression, detail);
        ready = startSavePhase(plan, highCompression, detail);
    }
    // Stands after the dialog because the dialog's answer may have changed curApplicationID.
    if (mCalledOneClick && info.curApplicationID == -1)
        mCloseOneClick = false;
    if (!ready)
        endWithoutSavePhase();
}

void mfpScanActionController::alertTooLargeForPdf()
{
    const QString key = QStringLiteral("IDS_TESRX_MSG_105");
    mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(OutputLimits::kPdfMaxSide), nullptr);
}

// Turns the plan into the state the ticks work from: final kind, export options, destination
// folder and number of steps. On false no step may run and the caller ends the job.
bool mfpScanActionController::startSavePhase(const SavePlan& plan, bool highCompression, bool detail)
{
    mLVX_SigName = plan.baseName;
    mLVX_fileKind = plan.fileKind;
    const ScanActionInfo& info = mScanActionInfo;

    // The first page's detected type decides for the whole job. With three pages, the first
    // detected as 1 and Pdf as text kind, the job becomes one MultiPdf.
    if (mLVX_fileKind == SaveFileKind::Auto) {
        // A document page goes to its text kind, a photograph to its picture
        // kind; a mail too, which would otherwise have no file to attach.
        if (_detectedType[0] == 1) {
            mLVX_fileKind = static_cast<SaveFileKind>(info.curAutoSaveID_Text);
            if (mLVX_fileKind == SaveFileKind::Pdf && mLVX_NumScanedFiles >= 2)
                mLVX_fileKind = SaveFileKind::MultiPdf;
        } else {
            mLVX_fileKind = static_cast<SaveFileKind>(info.curAutoSaveID_Pict);
        }
        // The caller set the options while the kind was still Auto, which filled the PDF fields
        // and not the JPEG mode. They are set again now that the real kind is known.
        setCompression(mLVX_fileKind == SaveFileKind::Jpeg ? SaveFileKind::Jpeg : SaveFileKind::Pdf, highCompression,
                       detail);
    }
    // Without autoSave the pointer stays null, so what the user chose in the dialog is not
    // replaced by the device's values. Mails took theirs in setCompression, and a kind resolved
    // from Auto keeps the record's.
    const ExPushScanSetting* launch = info.autoSave ? launchSettings() : nullptr;
    if (launch && !isMailJob() && plan.fileKind != SaveFileKind::Auto
        && (mLVX_fileKind == SaveFileKind::Jpeg || SaveKinds::isPdf(mLVX_fileKind)))
        setDeviceCompression(mLVX_fileKind, info.pdfQuality_device, highCompression, detail);

    QString folder = plan.folder;
    QString destination;
    StatusCode status = makeDestination(folder, &destination);
    // Repeats until a destination works or the user gives up. A push scan gets a single alert and
    // fails.
    while (status != kNoErr) {
        if (!mCalledOneClick) {
            mfp_Alert_ForWriteFile(status, nullptr, folder);
            return false;
        }
        // The pages of a one-click job are nowhere else: they wait while the
        // user mends the folder or picks another one.
        const WriteFailureAnswer answer = mfp_Alert_ForWriteFileChoice(status, folder);
        if (answer == WriteFailureAnswer::Discard || answer == WriteFailureAnswer::Later)
            return false;
        // If the folder chooser is cancelled, folder is unchanged and the same place is tried
        // again, just as for TryAgain.
        if (answer == WriteFailureAnswer::OtherFolder)
            chooseOtherFolder(&folder);
        status = makeDestination(folder, &destination);
    }
    mLVX_DestDirPathReal = destination;
    mLVX_DestDirPathRealInfo = QFileInfo(destination).absoluteFilePath();

    mLVX_SaveTarget = 0;
    mLVX_Status = kNoErr;
    // Pages the device sent for automatic saving as PDF become one document.
    if (launch && mLVX_fileKind == SaveFileKind::Pdf && mLVX_NumScanedFiles >= 2)
        mLVX_fileKind = SaveFileKind::MultiPdf;
    // This is the total number of steps and is not counted down; mLVX_SaveTarget climbs towards
    // it. Five JPEG pages make 5 steps, a five-page MultiPdf makes 1.
    mLVX_SaveRemain = SaveKinds::isAllPages(mLVX_fileKind) ? 1 : mLVX_NumScanedFiles;
    ScanActionSaveServices::shared().mSavingProgressSheet_Start(mLVX_SaveRemain, mLVX_DestDirPathReal, mLVX_SigName);
    return true;
}

// ---- Save steps ----------------------------------------------------------------

void mfpScanActionController::mMonitorDuringSaving()
{
    // Each call does at most one step. The same tests make further ticks harmless once the last
    // step is done or the status has turned into an error.
    if (mLVX_NumScanedFiles <= 0 || mLVX_Status != kNoErr || mLVX_SaveTarget >= mLVX_SaveRemain)
        return;
    ScanActionSaveServices& services = ScanActionSaveServices::shared();
    const QList<std::int32_t> order = savingOrder();
    // The user's page order applies only to one-click jobs that went through a dialog; all others
    // are saved in scan order.
    const bool ordered = mCalledOneClick && !mScanActionInfo.autoSave && !order.isEmpty();

    if (SaveKinds::isAllPages(mLVX_fileKind)) {
        if (!ordered) {
            mLaunchVexlorSaveMultiPDF();
        } else {
            QList<QUrl> pages;
            for (std::int32_t i = 0; i < mLVX_NumScanedFiles && i < order.size(); ++i)
                pages.append(getImageURL(order[i]));
            mLaunchVexlorSaveMultiPDFWithFileList(pages);
        }
    } else {
        std::int32_t page = mLVX_SaveTarget;
        // With the order 2, 0, 1 the first step saves page 2. Steps beyond the end of the list
        // fall back to their own number.
        if (ordered && mLVX_SaveTarget < order.size())
            page = order[mLVX_SaveTarget];
        // Select the record before saving: prepareJpeg reads the current one and deselects it
        // afterwards. A repeated step passes here again and so gets its record back.
        MFPExifListManager::sharedMFPExifListManager().setCurrentExifDataAtItemID(page);
        mLaunchVexlorSaveOther(getImageURL(page));
    }
    // mLVX_SaveTarget is not advanced, so the total still holds and the same page or page list is
    // taken again.
    if (mRetrySaveStep) {
        // The same step runs again on the next tick.
        mRetrySaveStep = false;
        return;
    }
    ++mLVX_SaveTarget;
    // More steps follow on later ticks. An error or a cancel falls through to the closing work at
    // once, even with steps left.
    if (mLVX_Status == kNoErr && mLVX_SaveTarget < mLVX_SaveRemain)
        return;

    services.mSavingProgressSheet_End();
    mUnfiled.tell(nullptr);
    // One written file is enough, so a job that failed halfway still shows its folder and, unless
    // a one-click job was cancelled, goes on to its follow-up action.
    const bool written = mLVX_SaveSuccessed > 0;
    // Permission for forgetSavedPages to delete the page files, so it needs every step to have
    // succeeded: 3 of 4 saved leaves it false. Print and copy jobs do not set it.
    mPagesSaved = mCalledOneClick && !isOneClickJob({OneClickKind::Print, OneClickKind::Copy}) && mLVX_SaveRemain > 0
        && mLVX_SaveSuccessed >= mLVX_SaveRemain;
    if (written) {
        // With a day folder the path comes from mLVX_DestDirFSRef, which makeDestination set to
        // the folder it built.
        services.mSetOpenDirAfterSaveAction(mScanActionInfo.makeTodayDir ? mLVX_DestDirFSRef : mLVX_DestDirPathReal);
        services.mSetSaveFileKind(mLVX_fileKind);
    }
    if (!mCalledOneClick) {
        // For events 0 and 1 control passes to mLaunchTessaroAfterSave and the job is not ended
        // here; the other push scans end below, whether or not a file was written.
        if (written && (gMFPGlobal.pushScanEvent == 0 || gMFPGlobal.pushScanEvent == 1)) {
            mLaunchTessaroAfterSave();
            return;
        }
        if (written && gMFPGlobal.pushScanEvent == 2)
            mLaunchMailSoft();
        mSetEnableTerm();
        return;
    }
    // A cancelled one-click job starts no follow-up program, even if some files were already
    // written.
    if (mLVX_Status == kUserCanceledErr) {
        if (!isOneClickJob({OneClickKind::Print})) {
            mCloseOneClick = false;
            mSetEnableTerm();
        }
        return;
    }
    // Cleared for the branches where something else ends the job, so that mSetEnableTerm is not
    // called too early.
    bool endHere = true;
    if (written) {
        const bool hasApp = !mOCLaunchAppURL.isEmpty();
        switch (static_cast<OneClickKind>(mOperationID)) {
        case OneClickKind::Save:
        case OneClickKind::Film:
        case OneClickKind::FullAuto: mLaunchFinder(); break;
        case OneClickKind::Pdf:
        case OneClickKind::Custom:
        case OneClickKind::Photo1:
        case OneClickKind::PdfMono:
        case OneClickKind::PdfCustom:
            if (hasApp)
                mOCLaunchAppli();
            else
                mLaunchFinder();
            break;
        case OneClickKind::Mail: mLaunchMailSoft(); break;
        case OneClickKind::Ocr:
            if (hasApp) {
                mOCLaunchAppli();
            } else {
                mLaunchApplication();
                // The OCR hand-over ends the job itself.
                if (chosenCreator() == fourcc("TEXT"))
                    endHere = false;
            }
            break;
        default: break;
        }
    }
    if (isOneClickJob({OneClickKind::Print}))
        endHere = false;
    if (endHere)
        mSetEnableTerm();
}

// Deletes the scanned page files after a complete save. Only files lying directly in mPageFolder
// are touched; a page that came from elsewhere is left in place.
void mfpScanActionController::forgetSavedPages()
{
    if (!mPagesSaved)
        return;
    const QString folder = QFileInfo(mPageFolder).absoluteFilePath();
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i) {
        const QFileInfo page(getImageURL(i).toLocalFile());
        // A page that is already gone is no cause for a warning, hence the second look with
        // exists().
        if (!folder.isEmpty() && page.absolutePath() == folder && !QFile::remove(page.absoluteFilePath()) && page.exists())
            qCWarning(lcScanAction) << "a saved page stays in the page folder:" << page.absoluteFilePath();
    }
    // Permission is used up, so a second call does nothing.
    mPagesSaved = false;
}

// One-click jobs are classified by their operation and push scans by their action type. The mode
// is 2 for one-click film jobs and 1 for the rest.
void mfpScanActionController::addToHistory(const QString& path)
{
    bool mail = false;
    bool app = false;
    std::int32_t mode = 1;
    if (mCalledOneClick) {
        mail = isOneClickJob({OneClickKind::Mail});
        app = handsFilesToApplication();
        if (isOneClickJob({OneClickKind::Film}))
            mode = 2;
    } else {
        mail = mActionType == ScanActionType::Mail;
        app = mActionType == ScanActionType::LaunchApp;
    }
    ScanActionSaveServices::shared().addItemToHistory(path, mail, app, mode);
}

void mfpScanActionController::mLaunchVexlorSaveOther(const QUrl& page)
{
    // A kind that takes all pages in one file cannot be written from a single page. The step is
    // reported as failed instead of producing a partial document.
    if (SaveKinds::isAllPages(mLVX_fileKind)) {
        writeFailed(kBadNameErr);
        return;
    }
    const ScanActionInfo& info = mScanActionInfo;
    SaveFileRequest request;
    request.kind = mLVX_fileKind;
    request.sources = {page};
    request.options = mExportOptions;
    if (mLVX_fileKind == SaveFileKind::Pdf) {
        const bool device = usesDeviceTextSettings();
        // Text recognition needs both the setting and pages whose resolution allowed detail, as
        // found in prepareCommon.
        request.searchable = _detailAvailable && (device ? info.pdfSearchable_device : info.pdfSearchable) != 0;
        request.regCode = device ? info.pdfRegCode_device : info.pdfRegCode;
    }
    // True for the first step alone, so a job of four JPEG pages does not count its kind four
    // times.
    saveStepFile(request, mLVX_SaveTarget == 0);
}

// Last work on a JPEG step before the file is written: reduces the page for a mail if asked, then
// attaches the Exif data. Any status but kNoErr is handed back to the save as a failure.
StatusCode mfpScanActionController::prepareJpeg(SaveFileRequest& request)
{
    const ScanActionInfo& info = mScanActionInfo;
    const QUrl page = request.sources.front();
    StatusCode status = kNoErr;
    bool resized = false;
    if (isMailJob() && info.changeSendFileSize) {
        // The mail copy is the page itself, reduced in place.
        const QSize box = SaveKinds::mailSizeBox(info.sendMailFileSize);
        OutfoldryRect bounds;
        bounds.right = std::int16_t(box.width());
        bounds.bottom = std::int16_t(box.height());
        // Source and target are the same file, so the page itself is smaller from here on.
        status = COutfoldry::ResizeFileNA(page, page, bounds, mExportOptions);
        resized = status == kNoErr;
    }
    MFPExifListManager& exifList = MFPExifListManager::sharedMFPExifListManager();
    if (status == kNoErr) {
        if (MFPEXIFManager* exif = exifList.currentExifData()) {
            QSize reduced;
            // The Exif record was made before the page was reduced. The new size is read back from
            // the file, since the box is a bound and the result need not fill it.
            if (resized && (status = OutputLimits::pixelSize(page, &reduced)) == kNoErr)
                exif->setImageSize(QSizeF(reduced));
            request.options.userData = exif->createUserData();
        }
    }
    // Deselects on success and failure alike, so the next file cannot pick up this page's data by
    // mistake.
    exifList.setCurrentExifDataAtItemID(-1);
    return status;
}

// Common end of the single-page and all-pages steps: names and writes one file, keeps the progress
// sheet in step and records the result in the counters and the history.
void mfpScanActionController::saveStepFile(const SaveFileRequest& request, bool countUse)
{
    ScanActionSaveServices& services = ScanActionSaveServices::shared();
    const QString folder = mLVX_DestDirPathReal;
    // Turns true once a name was found and the progress line started. Without it the failure
    // branch could close a line that was not opened.
    bool named = false;
    SaveFileRoad road;
    // These callbacks hold locals by reference, so they must not be kept beyond this call.
    road.prepare = [&](const QString& name, SaveFileRequest& ready) {
        named = true;
        mLVX_Status = kNoErr;
        services.mSavingProgressSheet_FileStart(name, folderText(folder));
        if (countUse)
            mPCInfoSaveFileType();
        return ready.kind == SaveFileKind::Jpeg ? prepareJpeg(ready) : kNoErr;
    };
    road.write = [&services](const SaveFileRequest& ready, QString& destPath) {
        return services.saveFile(ready, destPath);
    };
    QString written;
    const StatusCode status = SaveExecutor::saveNamed(request, folder, mLVX_SigName, road, &written, mUnfiled);
    if (status != kNoErr) {
        // Reports the failure first, since the answer decides whether mRetrySaveStep is set. A
        // repeated step returns here without closing its line; a final failure under a known name
        // goes on to close it.
        writeFailed(status);
        // Without a name no progress line was started.
        if (mRetrySaveStep || !named)
            return;
    } else {
        ++mLVX_SaveSuccessed;
        // Tests of the whole program wait for these lines.
        qCInfo(lcScanAction) << (SaveKinds::isAllPages(request.kind) ? "pages saved:" : "page saved:") << written;
        if (keepsSavedFiles())
            mFileArray.append(QUrl::fromLocalFile(written));
        addToHistory(written);
    }
    // A false answer means the user cancelled. The file just written still counts, but the changed
    // status stops the remaining steps.
    if (!services.mSavingProgressSheet_FileEnd())
        mLVX_Status = kUserCanceledErr;
}

// Decides what a failed step means for the job. If mLVX_Status keeps the error, the current tick
// closes the job; clearing it together with setting mRetrySaveStep makes the step run again.
void mfpScanActionController::writeFailed(StatusCode status)
{
    mLVX_Status = status;
    // Trying again cannot bring a language pack: the alert names it and the
    // job ends without a file.
    if (status == kPdfOcrErr && mfp_Alert_ForMissingOcrLanguage(mScanActionInfo.pdfRegCode, nullptr))
        return;
    if (!mCalledOneClick) {
        mfp_Alert_ForWriteFile(status, nullptr, mLVX_DestDirPathReal);
        return;
    }
    // The pages of a one-click job are nowhere else: the user frees space or
    // fixes the folder and tries again, picks another folder, or lets them go.
    switch (mfp_Alert_ForWriteFileChoice(status, mLVX_DestDirPathReal)) {
    case WriteFailureAnswer::Discard:
    case WriteFailureAnswer::Later:
        return;
    case WriteFailureAnswer::OtherFolder: {
        // With a day folder the destination is already the subfolder. The chooser starts from its
        // parent, and makeDestination adds the day folder again; starting from the subfolder
        // itself would nest one inside the other.
        QString folder = mScanActionInfo.makeTodayDir ? QFileInfo(mLVX_DestDirPathReal).absolutePath()
                                                      : mLVX_DestDirPathReal;
        QString destination;
        // A folder that cannot be used either fails the step again, with its own alert.
        if (chooseOtherFolder(&folder) && makeDestination(folder, &destination) == kNoErr) {
            // The new folder holds for the remaining steps of this job. The record is not changed,
            // so the next job starts from the old one.
            mLVX_DestDirPathReal = destination;
            mLVX_DestDirPathRealInfo = QFileInfo(destination).absoluteFilePath();
        }
        break;
    }
    case WriteFailureAnswer::TryAgain:
        break;
    }
    // Both are needed: the status lets the next tick past its first test, and the flag keeps the
    // step number where it is.
    mLVX_Status = kNoErr;
    mRetrySaveStep = true;
}

// Works out the folder the files go to and tests it. Only a day folder is created; a plain folder
// must exist, or the result is kFnfErr. The output is set even on failure, so callers must look at
// the status before using it.
StatusCode mfpScanActionController::makeDestination(const QString& folder, QString* destination)
{
    *destination = folder;
    if (mScanActionInfo.makeTodayDir) {
        *destination = mfp_File_MakePathTodaySubDir(0, folder);
        mLVX_DestDirFSRef = *destination;
        // mkpath also succeeds when the folder is already there, so the second job of a day
        // passes. On failure the parent tells the reason: kIoErr if it is writable,
        // kAccessDeniedErr if not.
        if (!QDir().mkpath(*destination))
            return QFileInfo(folder).isWritable() ? kIoErr : kAccessDeniedErr;
    }
    if (!isFolder(*destination))
        return kFnfErr;
    // Found now, while the pages can still go elsewhere, not at the first page.
    if (!QFileInfo(*destination).isWritable())
        return kAccessDeniedErr;
    return kNoErr;
}

// An empty answer means the user cancelled; the caller's folder is then left as it was.
bool mfpScanActionController::chooseOtherFolder(QString* folder) const
{
    FileChooserRequest request;
    request.title = LocalizedString(QStringLiteral("IDS_WRITE_OTHER_FOLDER"));
    // Opens at the failing folder if it still exists, for instance when it is merely full, and
    // otherwise at the default folder.
    request.startFolder = isFolder(*folder) ? *folder : gMFPGlobal.autoSaveDir.pathNSStr;
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (chosen.isEmpty())
        return false;
    *folder = chosen;
    return true;
}

// Used when no page order applies: lists all pages as scanned and goes on through the same path as
// an ordered list.
void mfpScanActionController::mLaunchVexlorSaveMultiPDF()
{
    QList<QUrl> pages;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
        pages.append(getImageURL(i));
    mLaunchVexlorSaveMultiPDFWithFileList(pages);
}

void mfpScanActionController::mLaunchVexlorSaveMultiPDFWithFileList(const QList<QUrl>& pages)
{
    const ScanActionInfo& info = mScanActionInfo;
    // Only a push scan has launch settings: the one-click order keeps the record's.
    const bool device = usesDeviceTextSettings();
    SaveFileRequest request;
    request.kind = mLVX_fileKind;
    request.sources = pages;
    request.searchable = (device ? info.pdfSearchable_device : info.pdfSearchable) != 0;
    request.regCode = device ? info.pdfRegCode_device : info.pdfRegCode;
    // Reads the source PDF that the dialog or the record supplied; for the other kinds addTo stays
    // unset.
    if (mLVX_fileKind == SaveFileKind::AddPdf)
        request.addTo = QUrl::fromLocalFile(slotPath(info.addSrcFileURL, info.addSrcFileCStr));
    request.options = mExportOptions;
    // Such a job has a single step, so its kind is counted here without a test of the step number.
    saveStepFile(request, true);
}

void mfpScanActionController::mPCInfoSaveFileType()
{
    // An automatic save counts the kind the record names, a dialog's save
    // the kind chosen.
    const ScanActionInfo& info = mScanActionInfo;
    // mLVX_fileKind is the kind after startSavePhase, so it is valid only once the save phase has
    // begun; saveStepFile calls this from its prepare callback.
    if (!info.autoSave) {
        SaveKinds::countUse(mLVX_fileKind);
        return;
    }
    // An index outside the table, or a code that stands for no kind, counts nothing rather than
    // something wrong.
    const std::int16_t id = info.curSpportFileID;
    if (id < 0 || id >= kNumSupportFileTypes)
        return;
    if (const auto kind = saveFileKindFromCode(info.supportFileTypes[id]))
        SaveKinds::countUse(*kind);
}
