// The task buttons that hand the checked pictures to another application:
// the editing program, the OCR application, the PDF application, disc-label,
// photo and album printing. Each one checks its pictures and the
// application, shows one alert for the first thing that fails and leaves
// everything as it was; otherwise the send-to-application controller, the
// photo-print application or the print dialog takes over.

#include "mfpPicViewManage.h"

#include "CIntakery.h"
#include "CoreAccess.h"
#include "IntakeryFileTypes.h"
#include "LaunchApplInfo.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "MFPPrintManager.h"
#include "ObjectTable.h"
#include "PicData.h"
#include "PicView.h"
#include "Rosterkeep.h"
#include "SimpleOcrSender.h"
#include "Startwick.h"
#include "Workspace.h"
#include "mfpAlert.h"
#include "mfpFile.h"
#include "mfpLaunchAPPController.h"
#include "mfpUtil.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>

#include <memory>
#include <optional>

namespace {

using namespace PCInfo;

constexpr int kPurposePhotoPrint = 1;
constexpr int kPurposeLabelPrint = 2;
constexpr int kPurposeEdit = 3;
constexpr int kPurposeOcr = 4;
// At most this many pictures a task; the alert names the figure.
constexpr qint64 kMostCheckedPictures = 999;

void count(const char* name)
{
    MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(name), 1);
}

void alert(const char* key)
{
    mfp_Alert_StdOkAlert_ResStr(2, QString::fromLatin1(key), {}, nullptr, nullptr);
}

// The alert whose text is the key's text with the given names filled in.
void alertWith(const char* key, const QStringList& names)
{
    const QString messageKey = QString::fromLatin1(key);
    QString text = LocalizedString(messageKey);
    for (const QString& name : names)
        text = text.arg(name);
    mfp_Alert_StdOkAlert_Filled(2, messageKey, text, nullptr);
}

bool scanMode()
{
    return gMFPGlobal.mediaMode == MediaMode::Document || gMFPGlobal.mediaMode == MediaMode::Film;
}

QString applicationName(int purpose)
{
    const Startwick* launcher = gMFPGlobal.coApplLauncher;
    return launcher ? launcher->getLaunchAppl_Code2InstallName(purpose) : QString();
}

// Today's save folder may be used: it need not exist yet, but must not be
// a file or a folder we cannot write (the check shows its alert).
bool todaysFolderUsable()
{
    QString today = gMFPGlobal.todaySaveDir.pathNSStr;
    if (today.isEmpty() && !gMFPGlobal.autoSaveDir.pathNSStr.isEmpty())
        today = mfp_File_MakePathTodaySubDir(0, gMFPGlobal.autoSaveDir.pathNSStr);
    return today.isEmpty() || mfp_Util_CheckFilePath(today, false, nullptr);
}

Rosterkeep* listOf(PicView* grid)
{
    return grid ? grid->mGetRoster() : nullptr;
}

qint64 checkedCount(PicView* grid)
{
    Rosterkeep* list = listOf(grid);
    return list && list->numOfItems() > 0 ? list->numOfCheckedItems() : 0;
}

// None checked or too many: the alert, and false.
bool checkedWithinLimits(PicView* grid)
{
    const qint64 checked = checkedCount(grid);
    if (checked == 0) {
        alert("IDS_ERROR9_MSG_1");
        return false;
    }
    if (checked > kMostCheckedPictures) {
        alert("IDS_ERROR9_MSG_11");
        return false;
    }
    return true;
}

QUrl urlOf(const PicData& picture)
{
    return picture.url.isEmpty() ? QUrl::fromLocalFile(picture.path) : picture.url;
}

FourCharCode typeOf(const PicData& picture)
{
    FourCharCode type = 0;
    return CIntakery::GetFileTypeFromURL(urlOf(picture), &type) == kNoErr ? type : 0;
}

// The checked valid records of the grid's list, copied out under its lock.
QList<PicData> checkedPictures(PicView* grid)
{
    QList<PicData> result;
    Rosterkeep* list = listOf(grid);
    if (!list || !list->getPicDataH())
        return result;
    HandleLock pictures(*list->getPicDataH());
    for (const PicData& picture : pictures.records()) {
        if (picture.checked && picture.status == 0)
            result.append(picture);
    }
    return result;
}

// The pictures to print: the paths of the checked valid records, in list
// order; in a scan those are the ticked pages' files. nullopt after the alert
// when a PDF is among them (the alert names the printing application `name`)
// or when there is none.
std::optional<QStringList> printablePaths(PicView* grid, const QString& name)
{
    QStringList paths;
    for (const PicData& picture : checkedPictures(grid)) {
        if (!scanMode() && typeOf(picture) == kFileTypePDF) {
            alertWith("IDS_ERROR9_MSG_41", {name});
            return std::nullopt;
        }
        paths.append(picture.path);
    }
    if (paths.isEmpty()) {
        alert("IDS_ERROR9_MSG_1");
        return std::nullopt;
    }
    return paths;
}

void addToHistory(const QStringList& paths)
{
    for (const QString& path : paths)
        mfpPicViewManage::addItemToHistory(path, false, true, 1);
}

// Today's folder and the application of `purpose` are usable; false after
// the alert.
bool readyToHandOver(mfpPicViewManage& manager, PicView* grid, LaunchApplInfo* info, int purpose)
{
    return todaysFolderUsable() && manager.mGetAndValidateApplication(grid, info, purpose);
}

void startSending(PicView* grid, const LaunchApplInfo& info, AppControlType type)
{
    if (mfpLaunchAPPController* controller = mfpLaunchAPPController::registered())
        controller->mStart(grid, info, type);
}

} // namespace

bool mfpPicViewManage::mGetAndValidateApplication(PicView* grid, LaunchApplInfo* info, std::int32_t purpose,
                                                  bool needsAllInfo)
{
    const qint64 checked = checkedCount(grid);
    if (checked == 0) {
        alert("IDS_ERROR9_MSG_1");
        return false;
    }
    const Startwick* launcher = gMFPGlobal.coApplLauncher;
    const bool found
        = launcher && launcher->getLaunchApplInfo(purpose, info) && !Startwick::resolvedAlias(*info).isEmpty();
    const QString name = applicationName(purpose);
    if (!needsAllInfo) {
        if (purpose != kPurposePhotoPrint && !found) {
            alertWith("IDS_ERROR7_MSG_30", {name});
            return false;
        }
        if (info->bVersionInvalid == 1) {
            alertWith("IDS_ERROR9_MSG_12", {name, name});
            return false;
        }
        if (checked > 1 && !info->supportPluralFiles) {
            alertWith("IDS_ERROR7_MSG_4", {name});
            return false;
        }
    }
    if (checked > kMostCheckedPictures && info->supportPluralFiles) {
        alert("IDS_ERROR9_MSG_11");
        return false;
    }
    // Every checked picture is held against the application's least colour
    // depth, not only those still without a URL; one whose depth cannot be
    // read is left to the application.
    if (info->supportedBitSample > 0) {
        for (const PicData& picture : checkedPictures(grid)) {
            std::int32_t depth = picture.depth;
            if (depth == 0 && CIntakery::GetImageDepthFromURL(urlOf(picture), &depth) != kNoErr)
                continue;
            if (depth > 0 && depth < info->supportedBitSample) {
                alertWith("IDS_ERROR9_MSG_2", {name});
                return false;
            }
        }
    }
    // The sender reads each picture by its URL.
    Rosterkeep* list = listOf(grid);
    if (list && list->getPicDataH()) {
        HandleLock pictures(*list->getPicDataH());
        for (PicData& picture : pictures.records()) {
            if (picture.checked && picture.url.isEmpty() && QFileInfo::exists(picture.path))
                picture.url = QUrl::fromLocalFile(picture.path);
        }
    }
    return true;
}

bool mfpPicViewManage::mCheckLaunchFileType(PicView* grid, const QStringList& typeList)
{
    Rosterkeep* list = listOf(grid);
    if (typeList.isEmpty() || !list || !list->getPicDataH() || list->numOfItems() == 0)
        return false;
    const QMimeDatabase mimes;
    bool answer = false;
    HandleLock pictures(*list->getPicDataH());
    for (const PicData& picture : pictures.records()) {
        const bool usable = picture.checked && picture.status == 0;
        // A record that is not a checked valid one ends the check only
        // before the first match.
        if (!usable) {
            if (!answer)
                return false;
            continue;
        }
        const QString type = mimes.mimeTypeForFile(picture.path).name();
        bool matched = false;
        for (const QString& accepted : typeList)
            matched = matched || type.compare(accepted, Qt::CaseInsensitive) == 0;
        if (!matched)
            return false;
        answer = true;
    }
    return answer;
}

bool mfpPicViewManage::mQueryIncludeFileType(PicView* grid)
{
    for (const PicData& picture : checkedPictures(grid)) {
        if (typeOf(picture) == kFileTypePDF)
            return true;
    }
    return false;
}

std::int16_t mfpPicViewManage::mSendOpenDocumentToFinder(const QList<QUrl>& docs, std::int32_t numDocs)
{
    QStringList paths;
    for (std::int32_t i = 0; i < numDocs && i < docs.size(); ++i) {
        if (docs[i].isLocalFile() && QFileInfo::exists(docs[i].toLocalFile()))
            paths << docs[i].toLocalFile();
    }
    if (paths.isEmpty())
        return -50;
    // The openers end one by one, some only when their program does: the
    // user hears once, after the last, the worst of how they ended.
    struct Openings {
        qsizetype running = 0;
        HelperEnd worst = HelperEnd::HandedOn;
    };
    auto openings = std::make_shared<Openings>();
    openings->running = paths.size();
    for (const QString& path : paths) {
        // An opener that cannot start ends at once, through the same count.
        Workspace::openURL(QUrl::fromLocalFile(path), [openings](HelperEnd end) {
            if (end == HelperEnd::NoProgram || (end == HelperEnd::Failed && openings->worst == HelperEnd::HandedOn))
                openings->worst = end;
            if (--openings->running == 0)
                mfp_Alert_ForDesktopHelper(DesktopJob::OpenDocument, openings->worst);
        });
    }
    return 0;
}

void mfpPicViewManage::mAct_EditEdit(PicView* grid)
{
    count(kTaskEditImage);
    LaunchApplInfo info {};
    if (!readyToHandOver(*this, grid, &info, kPurposeEdit))
        return;
    if (!scanMode()) {
        QStringList types;
        for (const ObjectSlot& slot : info.supportedFileTypes) {
            if (!slot.isEmpty())
                types.append(ObjectTable::shared().string(slot));
        }
        if (!mCheckLaunchFileType(grid, types)) {
            alertWith("IDS_ERROR_27_MSG_1", {applicationName(kPurposeEdit)});
            return;
        }
    }
    startSending(grid, info, AppControlType::Edit);
}

void mfpPicViewManage::mAct_EditRetouch(PicView* grid)
{
    mAct_EditEdit(grid);
}

void mfpPicViewManage::mAct_EditOCR(PicView* grid)
{
    LaunchApplInfo info {};
    if (!readyToHandOver(*this, grid, &info, kPurposeOcr))
        return;
    if (!scanMode() && mQueryIncludeFileType(grid)) {
        alertWith("IDS_ERROR9_MSG_41", {applicationName(kPurposeOcr)});
        return;
    }
    if (info.creator != fourcc("TEXT")) {
        count(kTaskOCR_APP);
        startSending(grid, info, AppControlType::Ocr);
        return;
    }
    count(kTaskOCR_TESRX);
    if (info.supportPluralFiles) {
        const int limit = SimpleOcrSender::fileLimit(CoreAccess::current().mGetCurrentSimpleOCRCombine());
        if (checkedCount(grid) > limit) {
            alertWith("IDS_ERROR24_MSG_1", {QString::number(limit)});
            return;
        }
    }
    // Every picture must fit the recognition before any is sent.
    for (const PicData& picture : checkedPictures(grid)) {
        const QString path = urlOf(picture).toLocalFile();
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        if (!SimpleOcrSender::pictureFits(path)) {
            alert("IDS_OCR_MSG_1");
            return;
        }
    }
    startSending(grid, info, AppControlType::Ocr);
}

void mfpPicViewManage::mAct_EditPDF(PicView* grid)
{
    count(kTaskPDFOpen);
    if (!todaysFolderUsable() || !checkedWithinLimits(grid))
        return;
    const QString pdfApplication = mfp_Util_GetAppNameByExtention(QStringLiteral("pdf"));
    if (pdfApplication.isNull()) {
        alert("IDS_ERROR12_MSG_1");
        return;
    }
    if (!scanMode()) {
        for (const PicData& picture : checkedPictures(grid)) {
            if (typeOf(picture) != kFileTypePDF) {
                alertWith("IDS_ERROR9_MSG_43", {pdfApplication});
                return;
            }
            if (!mfp_Alert_UnlessOurPdf(urlOf(picture).toLocalFile(), nullptr))
                return;
        }
    }
    startSending(grid, LaunchApplInfo {}, AppControlType::OpenWithDefault);
}

void mfpPicViewManage::mAct_PrintCDR(PicView* grid)
{
    count(kTaskPrintCDR);
    LaunchApplInfo info {};
    if (!readyToHandOver(*this, grid, &info, kPurposeLabelPrint))
        return;
    if (gMFPGlobal.mediaMode == MediaMode::MemoryCard || gMFPGlobal.mediaMode == MediaMode::Computer) {
        for (const PicData& picture : checkedPictures(grid)) {
            if (typeOf(picture) != kFileTypeJPEG) {
                alertWith("IDS_ERROR9_MSG_4", {applicationName(kPurposeLabelPrint)});
                return;
            }
        }
    }
    startSending(grid, info, AppControlType::LabelPrint);
}

void mfpPicViewManage::mAct_PrintYaki(PicView* grid, CIntakery*)
{
    if (gMFPGlobal.mediaMode == MediaMode::Computer && !todaysFolderUsable())
        return;
    LaunchApplInfo info {};
    info.supportPluralFiles = 1;
    if (!mGetAndValidateApplication(grid, &info, kPurposePhotoPrint))
        return;
    const QString name = info.enable ? applicationName(kPurposePhotoPrint)
                                     : LocalizedString(QStringLiteral("IDS_GOAL1_MSG_8"));
    const std::optional<QStringList> printable = printablePaths(grid, name);
    if (!printable)
        return;
    const QStringList& paths = *printable;
    if (info.enable) {
        count(kTaskPrintPictFELWX);
        const Startwick* launcher = gMFPGlobal.coApplLauncher;
        const int result = launcher ? launcher->launchFelwx(4, paths) : -43;
        if (result == 0)
            addToHistory(paths);
        else
            alert("IDS_ERROR7_MSG_1");
        return;
    }
    count(kTaskPrintPictTESRX);
    MFPPrintManager& printing = MFPPrintManager::sharedManager();
    if (!printing.hasPrinter()) {
        alert("IDS_NO_PRINTER");
        return;
    }
    QWidget* parent = grid && grid->window() ? grid->window() : QApplication::activeWindow();
    printing.openPanelWithFiles(paths, true, parent);
}

void mfpPicViewManage::mAct_PrintAlbum(PicView* grid)
{
    count(kTaskPrintAlbum);
    if (gMFPGlobal.mediaMode == MediaMode::Computer && !todaysFolderUsable())
        return;
    LaunchApplInfo info {};
    if (!mGetAndValidateApplication(grid, &info, kPurposePhotoPrint))
        return;
    const std::optional<QStringList> printable = printablePaths(grid, applicationName(kPurposePhotoPrint));
    if (!printable)
        return;
    const QStringList& paths = *printable;
    const Startwick* launcher = gMFPGlobal.coApplLauncher;
    const int result = launcher ? launcher->launchFelwx(0, paths) : -43;
    if (result == 0)
        addToHistory(paths);
    else
        alert("IDS_ERROR7_MSG_1");
}
