// Save and mail preparation of an engine job: the kinds and limits it
// offers, its save folder and compression, and the job dialog's answer.

#include "mfpScanActionController.h"

#include "ScanActionLog_p.h"
#include "ScanActionPaths_p.h"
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

// ---- Offered kinds and limits ------------------------------------------------

std::int32_t mfpScanActionController::mGetSupportFiles(std::array<SaveFileKind, kNumSupportFileTypes>* kinds,
                                                       SaveFileKind* curFileKind, std::int32_t numScanedFiles)
{
    const ScanTypeInfo& type = typeInfo();
    bool customRendered = false;
    bool oneBitPage = false;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i) {
        if (_documentInfo[static_cast<std::size_t>(i)].CustomRendered != 0)
            customRendered = true;
        if (type.uiscan) {
            std::int32_t depth = 0;
            if (CIntakery::GetImageDepthFromURL(getImageURL(i), &depth) == kNoErr && depth == 1)
                oneBitPage = true;
        }
    }
    const bool blackAndWhite = type.color == 2 || (type.uiscan && oneBitPage);
    const std::int32_t docType = gMFPGlobal.pushScanSheetType;
    const bool pushFeeder = !mCalledOneClick && (docType == 5 || docType == 6);
    const std::int16_t curIndex = pushFeeder ? mScanActionInfo.curSpportFileID_ADF : mScanActionInfo.curSpportFileID;
    const FourCharCode curCode =
        curIndex >= 0 && curIndex < kNumSupportFileTypes ? mScanActionInfo.supportFileTypes[curIndex] : 0;

    std::int32_t count = 0;
    for (FourCharCode code : mScanActionInfo.supportFileTypes) {
        std::optional<SaveFileKind> offered;
        if (code == fourcc("JPEG")) {
            if (customRendered || !blackAndWhite)
                offered = SaveFileKind::Jpeg;
        } else if (code == fourcc("PDF ")) {
            offered = SaveFileKind::Pdf;
        } else if (code == fourcc("PDFA")) {
            offered = SaveFileKind::AddPdf;
        } else if (code == fourcc("PDFM")) {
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
    if (curCode == fourcc("PDFM")) {
        *curFileKind = mCalledOneClick && !pushFeeder && numScanedFiles < 2 ? SaveFileKind::Pdf : SaveFileKind::MultiPdf;
    } else if (const auto kind = saveFileKindFromCode(curCode)) {
        *curFileKind = *kind;
    }
    return count;
}

std::int32_t mfpScanActionController::mGetSaveFileList_DeviceMultipage(
    std::array<SaveFileKind, kNumSupportFileTypes>* kinds, SaveFileKind* curFileKind) const
{
    (*kinds)[0] = SaveFileKind::Pdf;
    if (mLVX_NumScanedFiles < 2) {
        *curFileKind = SaveFileKind::Pdf;
        return 1;
    }
    (*kinds)[1] = SaveFileKind::MultiPdf;
    *curFileKind = SaveFileKind::MultiPdf;
    return 2;
}

void mfpScanActionController::pushScanSaveKinds(QList<SaveFileKind>* kinds, SaveFileKind* curFileKind) const
{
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
    if (docType >= 0 && docType < kNumSheetTypes && mScanActionInfo.scanInfo.typeInfo[docType].autoColorCorrect) {
        // A colour-corrected page can be kept only as JPEG.
        if (!kinds->isEmpty())
            *curFileKind = kinds->front();
        *kinds = {SaveFileKind::Jpeg};
    }
}

bool mfpScanActionController::getLimitSize(SaveFileKind fileKind, std::uint8_t* pdfHighCompression,
                                           const QList<int>* rotate)
{
    using OutputLimits::Fit;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i) {
        const QUrl page = getImageURL(i);
        if (SaveKinds::isPdf(fileKind)) {
            if (OutputLimits::pixelSizeFit(page, OutputLimits::kPdfMaxSide, OutputLimits::kPdfMaxSide) != Fit::Within)
                return false;
            if (pdfHighCompression && *pdfHighCompression == 1 && !OutputLimits::pdfHighCompressionAvailable(page))
                *pdfHighCompression = 0;
        } else if (fileKind == SaveFileKind::Pict) {
            const bool turned = rotate && i < rotate->size() && rotate->at(i) % 2 != 0;
            if (OutputLimits::pixelSizeFit(page, OutputLimits::kPictMaxWidth, INT_MAX, turned) != Fit::Within)
                return false;
        }
    }
    return true;
}

void mfpScanActionController::setStandardExifInfo(std::int32_t position)
{
    const QUrl page = getImageURL(position);
    const QString path = page.toLocalFile();
    std::int32_t depth = 0;
    const bool grey = CIntakery::GetImageDepthFromURL(page, &depth) == kNoErr && depth == 40;
    const std::int64_t sheet = mScanActionInfo.scanInfo.sheetType;
    const bool film = mCalledOneClick ? (sheet >= 2 && sheet <= 4) : gMFPGlobal.pushScanSheetType == 2;
    const bool corrected = mCorrectFileArray.removeOne(path);

    MFPExifListManager::sharedMFPExifListManager().addExifDataAtPath(path, grey, film, corrected);
}

bool mfpScanActionController::mIsSaveFilePDFOnly()
{
    // The launch settings left the kind to each page.
    if (const ExPushScanSetting* launch = launchSettings(); launch && launch->getSaveType() == -1)
        return false;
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
    std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
    SaveFileKind current = SaveFileKind::Jpeg;
    mGetSupportFiles(&kinds, &current, mLVX_NumScanedFiles);
    // The device's launch settings name the kind; without one (-1) each page
    // gets the kind of its source type.
    if (const ExPushScanSetting* launch = launchSettings())
        current = launch->getSaveType() == -1 ? SaveFileKind::Auto : static_cast<SaveFileKind>(launch->getSaveType());
    *curKind = current;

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
            MFPExifListManager::sharedMFPExifListManager().removeAllData();
            return false;
        }
        if (*highCompression)
            *highCompression = OutputLimits::pdfHighCompressionAvailable(page);
        if (*detail)
            *detail = OutputLimits::resolutionAvailable(page);
        if (typeInfo().color == 2)
            *highCompression = false;
        setStandardExifInfo(i);
    }

    // Device-corrected pages cannot be kept as TIFF or PICT: a job that would
    // save them so asks instead, after the notice.
    mCautionBeforeDialog = false;
    if (oneClickSave && hasCustomRenderedPage()) {
        const ScanActionInfo& info = mScanActionInfo;
        const auto notJpegOrPdf = [](std::int16_t recordKind) {
            const auto kind = static_cast<SaveFileKind>(recordKind);
            return kind != SaveFileKind::Jpeg && kind != SaveFileKind::Pdf;
        };
        const bool noAutoSave = *curKind == SaveFileKind::Tiff || *curKind == SaveFileKind::Pict
            || (*curKind == SaveFileKind::Auto
                && (notJpegOrPdf(info.curAutoSaveID_Pict) || notJpegOrPdf(info.curAutoSaveID_Text)));
        const bool caution = noAutoSave || !info.autoSave;
        if (noAutoSave)
            mScanActionInfo.autoSave = 0;
        mCautionBeforeDialog = caution && !mIsCalledOneclickPDF();
    }
    mLVX_DestDirPathReal.clear();
    mLVX_DestDirFSRef.clear();
    mLVX_DestDirPathRealInfo.clear();
    return true;
}

bool mfpScanActionController::prepareAutoSaveFolder(SaveFileKind curKind, bool mail, QString* folder)
{
    ScanActionInfo& info = mScanActionInfo;
    if (!mail && mCalledOneClick && curKind == SaveFileKind::AddPdf) {
        *folder = QFileInfo(ScanActionPaths::slotPath(info.addSrcFileURL, info.addSrcFileCStr)).absolutePath();
        info.makeTodayDir = 0;
    } else {
        *folder = ScanActionPaths::slotPath(info.folderURL, info.folderCStr);
    }
    if (ScanActionPaths::isFolder(*folder))
        return true;
    if (SaveFolders::resolveTessaroDir(false)) {
        *folder = gMFPGlobal.autoSaveDir.pathNSStr;
        ScanActionPaths::setFolder(info, *folder);
        return true;
    }
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_10"), {}, nullptr, nullptr);
    return false;
}

void mfpScanActionController::setCompression(SaveFileKind curKind, bool highCompression, bool detail)
{
    const ScanActionInfo& info = mScanActionInfo;
    const ExPushScanSetting* launch = isMailJob() ? launchSettings() : nullptr;
    if (curKind == SaveFileKind::Jpeg) {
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
    mExportOptions.pdfMode = highCompression ? info.pdfQuality : 0;
    _detailAvailable = detail;
    mExportOptions.pdfExportOption = detail ? info.pdfCorrection : 0;
}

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

bool mfpScanActionController::usesDeviceTextSettings() const
{
    const ExPushScanSetting* launch = launchSettings();
    return launch && mScanActionInfo.autoSave && launch->getSaveType() != -1;
}

bool mfpScanActionController::hasCustomRenderedPage() const
{
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles && i < std::int32_t(_documentInfo.size()); ++i) {
        if (_documentInfo[std::size_t(i)].CustomRendered != 0)
            return true;
    }
    return false;
}

bool mfpScanActionController::isMailJob() const
{
    return mActionType == ScanActionType::Mail || isOneClickJob({OneClickKind::Mail})
        || (!mCalledOneClick && gMFPGlobal.pushScanEvent == 2);
}

void mfpScanActionController::endWithoutSavePhase()
{
    if (isOneClickJob({OneClickKind::Print}))
        return;
    mLVX_Status = kUserCanceledErr;
    mSetEnableTerm();
}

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
        if (const ExPushScanSetting* launch = launchSettings())
            info.pdfQuality_device = static_cast<std::int16_t>(launch->getPDFCompress());
        std::uint8_t high = info.pdfQuality == 1 ? 1 : 0;
        if (!getLimitSize(c, &high)) {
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
    plan.fileKind = c;
    setCompression(c, highCompression, detail);
    if (!startSavePhase(plan, highCompression, detail))
        endWithoutSavePhase();
}

bool mfpScanActionController::askJobDialog(bool mail, SaveFileKind* curKind, bool highCompression, bool detail,
                                           SavePlan* plan)
{
    if (!SaveFolders::resolveTessaroDir(false))
        return false;
    ScanActionInfo& info = mScanActionInfo;
    using Services = ScanActionSaveServices;
    Services::JobDialogRequest request;
    request.dialog = mail ? Services::JobDialog::Mail
        : mCalledOneClick ? Services::JobDialog::OneClickSave
                          : Services::JobDialog::PushScanSave;
    if (request.dialog == Services::JobDialog::PushScanSave)
        request.cautionFirst = hasCustomRenderedPage();
    else if (request.dialog == Services::JobDialog::OneClickSave)
        request.cautionFirst = mCautionBeforeDialog;
    request.name = LocalizedString(QStringLiteral("IMG"));
    request.folder = gMFPGlobal.autoSaveDir.pathNSStr;
    std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
    SaveFileKind recordCurrent = SaveFileKind::Jpeg;
    const std::int32_t count = mGetSupportFiles(&kinds, &recordCurrent, mLVX_NumScanedFiles);
    request.kinds = QList<SaveFileKind>(kinds.begin(), kinds.begin() + count);
    request.kind = *curKind;
    // The push-scan title follows the kind the record asks for.
    const SaveFileKind recordKind = request.kind;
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
        request.pictFits = getLimitSize(SaveFileKind::Pict, nullptr);
        std::uint8_t high = highCompression ? 1 : 0;
        request.pdfFits = getLimitSize(SaveFileKind::Pdf, &high);
        // The print dialog stays open behind a cancelled save.
        request.showNoSaveAlert = !isOneClickJob({OneClickKind::Print});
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
        if (ScanActionPaths::isFolder(answer.folder))
            ScanActionPaths::setFolder(info, answer.folder);
        if (answer.changeFileSize != -1) {
            info.changeSendFileSize = static_cast<std::uint8_t>(answer.changeFileSize);
            info.sendMailFileSize = static_cast<std::int16_t>(answer.fileSize);
        }
        info.curApplicationID = static_cast<std::int16_t>(answer.mailer);
        // The record's current type follows the chosen kind, so the counters
        // and a later look at the offered kinds see it.
        if (const auto code = saveFileKindCode(*curKind)) {
            for (std::int16_t i = 0; i < kNumSupportFileTypes; ++i) {
                if (info.supportFileTypes[i] == *code) {
                    info.curSpportFileID = i;
                    break;
                }
            }
        }
        return true;
    }
    if (mCalledOneClick && *curKind == SaveFileKind::AddPdf)
        ScanActionPaths::storePath(info.addSrcFileURL, info.addSrcFileCStr, answer.sourcePdf);
    info.makeTodayDir = answer.makeTodayDir ? 1 : 0;
    if (mCalledOneClick || ScanActionPaths::isFolder(answer.folder))
        ScanActionPaths::setFolder(info, answer.folder);
    return true;
}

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
        if (mCalledOneClick && !getLimitSize(c, nullptr)) {
            alertTooLargeForPdf();
            mCloseOneClick = false;
            ready = false;
        }
        ready = ready && prepareAutoSaveFolder(c, true, &plan.folder);
    } else {
        ready = askJobDialog(true, &c, highCompression, detail, &plan);
    }
    plan.fileKind = c;
    if (ready) {
        setCompression(c, highCompression, detail);
        ready = startSavePhase(plan, highCompression, detail);
    }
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

bool mfpScanActionController::startSavePhase(const SavePlan& plan, bool highCompression, bool detail)
{
    mLVX_SigName = plan.baseName;
    mLVX_fileKind = plan.fileKind;
    const ScanActionInfo& info = mScanActionInfo;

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
        setCompression(mLVX_fileKind == SaveFileKind::Jpeg ? SaveFileKind::Jpeg : SaveFileKind::Pdf, highCompression,
                       detail);
    }
    const ExPushScanSetting* launch = info.autoSave ? launchSettings() : nullptr;
    if (launch && !isMailJob() && plan.fileKind != SaveFileKind::Auto
        && (mLVX_fileKind == SaveFileKind::Jpeg || SaveKinds::isPdf(mLVX_fileKind)))
        setDeviceCompression(mLVX_fileKind, info.pdfQuality_device, highCompression, detail);

    QString folder = plan.folder;
    QString destination;
    StatusCode status = makeDestination(folder, &destination);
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
    mLVX_SaveRemain = SaveKinds::isAllPages(mLVX_fileKind) ? 1 : mLVX_NumScanedFiles;
    ScanActionSaveServices::shared().mSavingProgressSheet_Start(mLVX_SaveRemain, mLVX_DestDirPathReal, mLVX_SigName);
    return true;
}
