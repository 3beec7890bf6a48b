// The Save and Save-as-PDF tasks: the dialog of the panel on the stored save
// settings, then a save job over the checked pictures (or, for pictures on
// the computer, the PDF page editor).

#include "mfpPicViewManage.h"

#include "CIntakery.h"
#include "COutfoldry.h"
#include "CoreAccess.h"
#include "GeneralPref.h"
#include "LocalizedString.h"
#include "MFPAutoSaveCaution.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "MFPPDFEditWindow.h"
#include "MFPGlobalRecord.h"
#include "OutputLimits.h"
#include "PicData.h"
#include "PicView.h"
#include "PreferenceManager.h"
#include "SaveFolders.h"
#include "SelectedImageList.h"
#include "Rosterkeep.h"
#include "StatusCode.h"
#include "mfpAlert.h"
#include "mfpFile.h"
#include "mfpMailSendDlogDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewControlScan.h"
#include "mfpSaveJob.h"
#include "mfpSavePCDlog.h"
#include "mfpSavePCDlog_MEM.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFPreviewController.h"
#include "mfpSaveValidation.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

namespace {

// No checked page is 1-bit: JPEG cannot hold bilevel pages.
bool jpegPossible(Rosterkeep& list)
{
    // The lock is held until the function returns, on the early return as well.
    HandleLock pictures(*list.getPicDataH());
    for (const PicData& picture : pictures.records()) {
        if (!picture.checked || picture.status != 0)
            continue;
        // A depth of 0 means it is not known yet and is read from the file. Only a depth of
        // exactly 1 rules JPEG out, so a picture whose depth is still 0 after the reading does
        // not.
        std::int32_t depth = picture.depth;
        if (depth == 0)
            CIntakery::GetImageDepthFromURL(QUrl::fromLocalFile(picture.path), &depth);
        if (depth == 1)
            return false;
    }
    return true;
}

// Makes today's sub-folder of `*folder` and moves `*folder` into it; false,
// after the alert, when it cannot be made.
bool makeTodayFolder(QString* folder)
{
    // The path is built in a separate variable, so after a failure `*folder` still names the
    // parent folder.
    QString today;
    bool created = false;
    const StatusCode status = mfp_File_CreateTodaySubDir(*folder, &today, &created);
    if (status != kNoErr) {
        mfp_Alert_ForWriteFile(status, nullptr, mfp_File_MakePathTodaySubDir(0, *folder));
        return false;
    }
    *folder = today;
    return true;
}

// Runs a task's dialog with the save job's steps paused; true after OK.
template <typename Dialog>
bool runTaskDialog(mfpPicViewManage& manager, Dialog& dialog)
{
    // The flag is cleared after OK and after cancel alike. If it stayed set, the save job's steps
    // would remain paused.
    manager.mSetHasDialog(true);
    const int answer = dialog.mStartDialog();
    manager.mSetHasDialog(false);
    return answer == 1;
}

// What the save and mail tasks hand the job besides the picture list.
struct JobRequest {
    bool forMail = false;
    QString folder;
    Str255 name;
    SaveFileKind kind = SaveFileKind::Jpeg;
    bool searchable = false;
    std::int32_t regCode = 0;
    // The size fields stay 0 unless a mail task fills them, and the mailer below stays -1.
    // mAct_SavePDF passes the same 0, 0 and -1 directly, so these values stand for a plain save.
    std::int32_t sizeChange = 0;
    std::int32_t size = 0;
    std::int32_t mailer = -1;
    ExportOptions options;   // quality and compression of the job's files
};

// A mail's files go into today's sub-folder of the mail folder; false, after
// the alert, when it cannot be made.
bool mailRequestInto(const QString& mailFolder, const Str255& name, JobRequest* request)
{
    // Works on a copy, so the caller's mail folder remains the parent. The request is filled in
    // only after the sub-folder exists.
    QString today = mailFolder;
    if (!makeTodayFolder(&today))
        return false;
    request->forMail = true;
    request->folder = today;
    request->name = name;
    return true;
}

// Starts the job; the pages it saves are marked in the scan panels' list at
// its end, whichever list is current then.
void runJob(mfpSaveJob& job, Rosterkeep* list, std::unique_ptr<mfpSaveFileParamH> block, std::int32_t made,
            const QString& destDirRef, std::int32_t steps, const ExportOptions& options)
{
    // The handler is set before the start so that it is in place when the job reports its pages.
    // It looks the manager up when it is called and holds no pointer to it, so a manager that is
    // gone by then is simply not told.
    job.setSavedPicturesHandler([](const QStringList& saved) {
        if (mfpPicViewManage* manager = mfpPicViewManage::registered())
            manager->mMarkPicturesSaved(saved);
    });
    // A job that did not start would leave the handler behind, so it is taken off again.
    if (!job.mStartSaveJob(list, std::move(block), made, destDirRef, steps, options))
        job.setSavedPicturesHandler({});
}

// One record of all pages for a multi-page PDF, else one per picture; the
// job starts with them.
void startJob(mfpSaveJob& job, Rosterkeep* list, const JobRequest& r)
{
    const auto checked = std::int32_t(list->numOfCheckedItems());
    std::int32_t made = 0;
    std::int32_t pages = 0;
    QString destDirRef;
    // The multi-page form also reports how many pages go into its one record; the other form
    // reports only the number of records made. A null block ends the task without starting a job.
    std::unique_ptr<mfpSaveFileParamH> block = r.kind == SaveFileKind::MultiPdf
        ? job.mMakeSaveFileParamForMultiPDF(list, r.forMail, checked, r.folder, r.name, r.searchable, r.regCode,
                                            &pages, &made, &destDirRef, r.sizeChange, r.size, r.mailer, nullptr)
        : job.mMakeSaveFileParamForFile(list, r.forMail, checked, r.folder, r.name, r.kind, r.searchable, r.regCode,
                                        &made, &destDirRef, r.sizeChange, r.size, r.mailer, nullptr);
    if (!block)
        return;
    // A multi-page PDF counts one step for each page and one more: 12 pages give 13 steps. In the
    // other kinds each record is one step.
    runJob(job, list, std::move(block), made, destDirRef, r.kind == SaveFileKind::MultiPdf ? pages + 1 : made,
           r.options);
}

// A checked, valid picture is a PDF file.
bool anyCheckedPdf(Rosterkeep& list)
{
    HandleLock pictures(*list.getPicDataH());
    const auto& records = pictures.records();
    return std::any_of(records.begin(), records.end(), [](const PicData& picture) {
        return picture.checked && picture.status == 0 && MFPIndexManager::isPDF(picture.path);
    });
}

// The Save task of the memory card: card files are copied under their own
// names (PDF files converted when the dialog says so).
void saveCardPictures(mfpPicViewManage& manager, mfpSaveJob& job, PicView* grid, Rosterkeep* list)
{
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    // The folder last chosen for the card is offered, or the automatic save folder when none was
    // stored yet.
    QString folder = pref.saveDestDir_MemCard.toString();
    if (folder.isEmpty())
        folder = gMFPGlobal.autoSaveDir.pathNSStr;
    // Found out before the dialog opens, because it decides three things: whether conversion can
    // be chosen, whether it starts switched on, and whether the answer is stored.
    const bool pdfAmong = anyCheckedPdf(*list);

    MFPSavePDF_MEM& dialog = MFPSavePDF_MEM::sharedObject();
    dialog.setDetailSettingParam(pref.pdfQuality_ForPC, pref.pdfCorrection_ForPC, true);
    dialog.setEnabledConvertSearchblePDF(pdfAmong);
    dialog.mInitDlog(folder, pref.saveTodayDir_ForPC != 0, pref.openDirAfterSave_ForPC != 0,
                     pdfAmong && pref.convertPDF_MemCard != 0, pref.searchablePDF_ForPC != 0, pref.pdfRegCode_ForPC);
    // Does by hand what runTaskDialog does, because this dialog's start takes the grid as an
    // argument.
    manager.mSetHasDialog(true);
    const int answer = dialog.mStartDialog(grid);
    manager.mSetHasDialog(false);
    if (answer != 1)
        return;

    // The settings are stored before today's folder is made, so the choices are kept even if
    // making it fails. What is stored is the folder the user chose, not the dated one inside it.
    pref.saveDestDir_MemCard.assign(dialog.mGetDestPath());
    pref.saveTodayDir_ForPC = dialog.mGetCreateTodayDirFlag();
    pref.openDirAfterSave_ForPC = dialog.mGetLaunchApplCBFlag();
    // Without a PDF the dialog was opened with conversion off. Storing that answer would overwrite
    // the user's earlier choice.
    if (pdfAmong)
        pref.convertPDF_MemCard = dialog.isConvertPDF();
    pref.searchablePDF_ForPC = dialog.isSearchablePDF();
    pref.pdfRegCode_ForPC = std::int16_t(dialog.PDFRegCode());
    pref.pdfCorrection_ForPC = std::int16_t(dialog.PDFCorrection());
    pref.pdfQuality_ForPC = std::int16_t(dialog.PDFQuality());
    PreferenceManager::sharedManager().setPref(pref);

    QString folderUsed = dialog.mGetDestPath();
    if (dialog.mGetCreateTodayDirFlag() && !makeTodayFolder(&folderUsed))
        return;
    // The name is left empty, because card files keep their own names.
    JobRequest request;
    request.folder = folderUsed;
    request.kind = SaveFileKind::Jpeg;
    request.searchable = dialog.isSearchablePDF();
    request.regCode = dialog.PDFRegCode();
    startJob(job, list, request);
}

// The slot of the global record's last folders that the mail of card and
// computer pictures keeps.
constexpr std::size_t kLastMailDirSlot = 4;

// Card and computer pictures are mailed as the files they are: every checked
// valid one must be a JPEG or a PDF. False at the first other one;
// `*anyPdf` tells whether a PDF is among them.
bool onlyJpegOrPdf(Rosterkeep& list, bool* anyPdf)
{
    // The kind is taken from the MIME database and not from the extension alone. `*anyPdf` is
    // complete only when the result is true; after an early false, it covers just the pictures
    // before the one refused.
    const QMimeDatabase mimes;
    *anyPdf = false;
    HandleLock pictures(*list.getPicDataH());
    for (const PicData& picture : pictures.records()) {
        if (!picture.checked || picture.status != 0)
            continue;
        const QString type = mimes.mimeTypeForFile(picture.path).name();
        if (type == QLatin1String("application/pdf"))
            *anyPdf = true;
        else if (type != QLatin1String("image/jpeg"))
            return false;
    }
    return true;
}

// The mail of pictures on a memory card or the computer: the files go in
// their own kind, through the dialog without kinds; after OK `*mailKind`
// says so.
void mailOwnFiles(mfpPicViewManage& manager, Rosterkeep* list, bool anyPdf, SaveFileKind* mailKind)
{
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    // A reference into the global record, so each assignment below changes the folder remembered
    // there.
    QString& lastMailDir = gMFPGlobal.lastSaveDirs[kLastMailDirSlot];
    const QString wanted = pref.mailDestDir.toString();
    // The folder from the settings comes first, then the last one used. If neither can be
    // resolved, the task ends without a dialog.
    const QString folder = SaveFolders::resolveSaveDirPath(wanted.isEmpty() ? lastMailDir : wanted);
    if (folder.isEmpty())
        return;
    lastMailDir = folder;

    mfpMailSendDlogDelegate& dialog = mfpMailSendDlogDelegate::shared(mfpMailSendDlogDelegate::Form::OwnKind);
    dialog.mSetDetailSettingParam(pref.mailJPEGQuality, pref.mailPDFQuality, pref.mailPDFCorrection, false);
    // A PDF is never reduced: -1 leaves the size switch off.
    dialog.mInitDlogForOwnFiles(pref.mailFileName.toString(), lastMailDir, pref.mailFileSize,
                                anyPdf ? -1 : pref.mailChangeFileSize);
    if (!runTaskDialog(manager, dialog))
        return;

    Str255 name;
    name.assign(dialog.mGetFileName());
    lastMailDir = dialog.mGetDestPath();
    *mailKind = SaveFileKind::KeepSource;
    const std::int32_t sizeChange = dialog.mGetChangeFileSize();
    const std::int32_t size = dialog.mGetFileSize();
    pref.mailChangeFileSize = std::uint8_t(sizeChange);
    pref.mailFileSize = std::int16_t(size);
    const std::int32_t mailer = dialog.mGetMailerKind();
    pref.mailApplKind = mailer;
    pref.mailJPEGQuality = std::int16_t(dialog.mGetJPEGQuality());
    pref.mailFileName = name;
    pref.mailDestDir.assign(lastMailDir);
    PreferenceManager::sharedManager().setPref(pref);

    JobRequest request;
    if (!mailRequestInto(lastMailDir, name, &request))
        return;
    // The JPEG quality matters only when pictures are made smaller and so written anew. Files sent
    // at their own size keep the default options.
    if (sizeChange == 1)
        request.options.jpegMode = dialog.mGetJPEGQuality();
    request.kind = *mailKind;
    request.sizeChange = sizeChange;
    request.size = size;
    request.mailer = mailer;
    startJob(mfpSaveJob::sharedSaveJob(), list, request);
}

// The grid's picture list, or null after the alert when none is checked.
Rosterkeep* checkedPictureRoster(PicView* grid)
{
    // A missing grid or list gets the same alert as a list with nothing checked. The callers need
    // only test for null.
    Rosterkeep* list = grid ? grid->mGetRoster() : nullptr;
    if (!list || list->numOfCheckedItems() == 0) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_1"), QString(), nullptr, nullptr);
        return nullptr;
    }
    return list;
}

// The base name a save dialog opens with: the one last chosen for the kind
// of pictures, or the pages' own base name before any was chosen.
QString savedNameOrDefault(const Str255& stored)
{
    const QString name = stored.toString();
    return name.isEmpty() ? LocalizedString(QStringLiteral("IMG")) : name;
}

} // namespace

// Unchecks the saved pages and sets their hidePageLabel, so the next save does not take them
// again. It goes through the Document and Film panels both, because the user may have changed the
// mode while the job ran; a panel without a scan controller, grid or list is skipped.
void mfpPicViewManage::mMarkPicturesSaved(const QStringList& paths)
{
    for (const MediaMode mode : {MediaMode::Document, MediaMode::Film}) {
        const Panel* panel = panelForMode(std::int32_t(mode));
        auto* scan = panel ? dynamic_cast<mfpPicViewControlScan*>(panel->controller.get()) : nullptr;
        mfpPicView* grid = scan ? scan->mGetContentView() : nullptr;
        Rosterkeep* list = grid ? grid->mGetRoster() : nullptr;
        Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
        if (!block)
            continue;
        {
            const HandleLock<PicData> lock(*block);
            for (PicData& picture : lock.records()) {
                if (!paths.contains(picture.path))
                    continue;
                picture.hidePageLabel = 1;
                picture.checked = false;
                SelectedImageList::current().removeImageFile(picture.path);
            }
        }
        // The redraw comes after the block is unlocked, and it is asked for even if no path
        // matched in this panel.
        grid->update();
    }
}

// Saves checked pictures as files. Card pictures go their own way through saveCardPictures;
// Document and Film pages get the dialog with name, folder and kind, and other modes end without a
// message. The order is fixed: find the offered kinds, run the dialog, store the answers, make
// today's folder, start the job.
void mfpPicViewManage::mAct_SaveStd(PicView* grid)
{
    mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    // Leftover actions of an earlier save are cleared first, since the job object is shared by all
    // these tasks.
    job.mClearSaveActions(false);
    Rosterkeep* list = checkedPictureRoster(grid);
    if (!list)
        return;
    const MediaMode mode = gMFPGlobal.mediaMode;
    if (mode == MediaMode::MemoryCard) {
        saveCardPictures(*this, job, grid, list);
        return;
    }
    if (mode != MediaMode::Document && mode != MediaMode::Film)
        return;
    const bool film = mode == MediaMode::Film;
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);

    const bool anyCorrected = list->numOfCorrectedItem() > 0;
    // Corrected pictures can be kept only as JPEG: the user is told first.
    if (anyCorrected) {
        MFPAutoSaveCaution& caution = MFPAutoSaveCaution::sharedController();
        caution.setMode(7);
        caution.openDialog(grid->window());
    }
    // For film the depth test is skipped, because `film ||` answers first; so no film file is
    // opened just to learn its depth.
    const std::vector<SaveFileKind> kinds
        = mfpSaveValidation::savePCOfferedKinds(mode, anyCorrected, film || jpegPossible(*list));
    SaveFileKind kind = static_cast<SaveFileKind>(film ? pref.saveFileKind_Film : pref.saveFileKind_Scan);
    // The stored kind may not be offered for these pictures, for example JPEG after 1-bit pages
    // were scanned. The first offered kind then takes its place, so the list of kinds must not be
    // empty.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        kind = kinds.front();
    QString folder = (film ? pref.saveDestDir_Film : pref.saveDestDir_Scan).toString();
    if (folder.isEmpty())
        folder = gMFPGlobal.autoSaveDir.pathNSStr;

    mfpSavePCDlog& dialog = mfpSavePCDlog::shared();
    dialog.mSetDetailSettingParam(pref.jpegQuality_ForPC, pref.pdfQuality_ForPC, pref.pdfCorrection_ForPC, false);
    dialog.mInitDlog(savedNameOrDefault(film ? pref.saveSigName_Film : pref.saveSigName_Scan), folder, kinds, kind,
                     pref.saveTodayDir_ForPC != 0, pref.openDirAfterSave_ForPC != 0, pref.searchablePDF_ForPC != 0,
                     pref.pdfRegCode_ForPC, list, mode, LocalizedString(QStringLiteral("IDS_SUB_MSG_4")));
    if (!runTaskDialog(*this, dialog))
        return;

    kind = dialog.mGetKind();
    Str255 name;
    name.assign(dialog.mGetSigName());
    Str255 destination;
    destination.assign(dialog.mGetDestPath());
    (film ? pref.saveSigName_Film : pref.saveSigName_Scan) = name;
    (film ? pref.saveDestDir_Film : pref.saveDestDir_Scan) = destination;
    (film ? pref.saveFileKind_Film : pref.saveFileKind_Scan) = std::int32_t(kind);
    // From here on the settings are common to Document and Film; only the name, folder and kind
    // above are kept apart for the two.
    pref.saveTodayDir_ForPC = dialog.mGetCreateTodayDirFlag();
    pref.openDirAfterSave_ForPC = dialog.mGetLaunchApplCBFlag();
    pref.searchablePDF_ForPC = dialog.mGetSearchable();
    pref.pdfRegCode_ForPC = std::int16_t(dialog.mGetPDFRegCode());
    pref.jpegQuality_ForPC = std::int16_t(dialog.mGetJPEGQuality());
    pref.pdfQuality_ForPC = std::int16_t(dialog.mGetPDFQuality());
    pref.pdfCorrection_ForPC = std::int16_t(dialog.mGetPDFCorrection());
    PreferenceManager::sharedManager().setPref(pref);

    // Taken afresh, so that today's sub-folder changes only this job's target. The stored folder
    // stays the parent; otherwise tomorrow's dated folder would be made inside today's.
    QString folderUsed = dialog.mGetDestPath();
    if (dialog.mGetCreateTodayDirFlag()) {
        if (!makeTodayFolder(&folderUsed))
            return;
    }

    JobRequest request;
    request.folder = folderUsed;
    request.name = name;
    request.kind = kind;
    request.searchable = dialog.mGetSearchable();
    request.regCode = dialog.mGetPDFRegCode();
    // When mGetCurrentJHST() is true, mode 1 is used whatever quality was chosen in the dialog.
    // Kinds other than JPEG leave the field at its default.
    if (kind == SaveFileKind::Jpeg)
        request.options.jpegMode = CoreAccess::current().mGetCurrentJHST() ? 1 : dialog.mGetJPEGQuality();
    startJob(job, list, request);
}

// Computer pictures skip the dialog and are opened in the PDF page editor. For the other modes the
// size check comes first and limits what the dialog offers, and the page order of its preview then
// decides the order in the file.
void mfpPicViewManage::mAct_SavePDF(PicView* grid)
{
    mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    job.mClearSaveActions(true);
    Rosterkeep* list = checkedPictureRoster(grid);
    if (!list)
        return;
    const MediaMode mode = gMFPGlobal.mediaMode;
    // All three start as true and are passed by address, so the check can withdraw each of them.
    // They limit the dialog and, further down, the options of the job.
    bool highCompression = true;
    bool detail = true;
    bool creator = true;
    if (!mfpSaveValidation::mValidateImageSize(list, mode, SaveFileKind::Pdf, nullptr, &highCompression, &detail, &creator))
        return;

    if (mode == MediaMode::Computer) {
        QStringList files;
        {
            // The paths are collected in a block of their own, so the list is unlocked before an
            // alert or the editor opens.
            HandleLock pictures(*list->getPicDataH());
            for (const PicData& picture : pictures.records()) {
                const QFileInfo file(picture.path);
                // Files that have been deleted since the listing, and folders, are left out
                // without a message.
                if (picture.checked && picture.status == 0 && file.exists() && !file.isDir())
                    files.append(picture.path);
            }
        }
        for (const QString& file : files) {
            // One refused PDF stops the whole task: the editor is not opened with the remaining
            // files.
            if (MFPIndexManager::isPDF(file) && !mfp_Alert_UnlessOurPdf(file, nullptr))
                return;
        }
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(PCInfo::kTaskPDFEdit), 1);
        MFPPDFEditWindow::sharedPDFEditWindow().openWindowWithFiles(files);
        return;
    }
    if (mode != MediaMode::Document && mode != MediaMode::Film && mode != MediaMode::MemoryCard)
        return;

    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    // Both pointers lead into `pref`, so writing through them after the dialog changes the very
    // settings that setPref stores.
    Str255* destSetting = mode == MediaMode::Film ? &pref.pdfDestDir_Film
        : mode == MediaMode::MemoryCard         ? &pref.pdfDestDir_MemCard
                                                : &pref.pdfDestDir_Scan;
    // The memory card has no stored name. The null pointer makes the dialog open with the default
    // name and keeps the typed one from being stored.
    Str255* nameSetting = mode == MediaMode::Film ? &pref.pdfSigName_Film
        : mode == MediaMode::Document             ? &pref.pdfSigName_Scan
                                                  : nullptr;
    QString folder = destSetting->toString();
    if (folder.isEmpty())
        folder = gMFPGlobal.autoSaveDir.pathNSStr;
    const QString name = nameSetting ? savedNameOrDefault(*nameSetting) : LocalizedString(QStringLiteral("IMG"));

    mfpSavePDFDlog& dialog = mfpSavePDFDlog::shared();
    dialog.mSetDetailSettingParam(pref.pdfQuality_ForPDF, pref.pdfCorrection_ForPDF, highCompression);
    // Not called for card pictures, so `detail` limits the dialog only in Document and Film mode.
    // The choice of the correction below makes the same distinction.
    if (mode != MediaMode::MemoryCard)
        dialog.mSetDetailSettingAvailable(detail);
    dialog.mInitDlog(name, folder, list->numOfCheckedItems() == 1, SaveFileKind::Pdf, pref.saveTodayDir_ForPDF != 0,
                     pref.openDirAfterSave_ForPDF != 0, pref.searchablePDF_ForPDF != 0, pref.pdfRegCode_ForPDF);
    if (!runTaskDialog(*this, dialog))
        return;

    const SaveFileKind kind = dialog.mGetKind();
    Str255 fileName;
    fileName.assign(dialog.mGetFileName());
    // When pages are added to an existing PDF in Document mode, the name is not stored, so the
    // name for new files stays as it was.
    if (nameSetting && !(mode == MediaMode::Document && kind == SaveFileKind::AddPdf))
        *nameSetting = fileName;
    destSetting->assign(dialog.mGetDestPath());
    pref.saveTodayDir_ForPDF = dialog.mGetCreateTodayDirFlag();
    pref.openDirAfterSave_ForPDF = dialog.mGetLaunchApplCBFlag();
    pref.searchablePDF_ForPDF = dialog.mGetSearchable();
    pref.pdfRegCode_ForPDF = std::int16_t(dialog.mGetPDFRegCode());
    pref.pdfQuality_ForPDF = std::int16_t(dialog.mGetPDFQuality());
    pref.pdfCorrection_ForPDF = std::int16_t(dialog.mGetPDFCorrection());
    const bool scan = mode == MediaMode::Document || mode == MediaMode::Film;
    ExportOptions options;
    // 0 is passed when the dialog did not let the quality be chosen, so that a leftover value has
    // no effect on the job.
    options.pdfMode = dialog.mGetPDFQualityAvailable() ? dialog.mGetPDFQuality() : 0;
    // Card pictures always use the dialog's correction. Scanned pages do so only if the size check
    // left the detail settings available; otherwise they get 0.
    options.pdfExportOption = !scan || detail ? dialog.mGetPDFCorrection() : 0;
    options.creator = creator;
    PreferenceManager::sharedManager().setPref(pref);

    QString folderUsed = dialog.mGetDestPath();
    if (dialog.mGetCreateTodayDirFlag()) {
        if (!makeTodayFolder(&folderUsed))
            return;
    }

    // The job follows the preview's order of the pages.
    std::vector<qint64> pageOrder;
    if (mfpSavePDFPreviewController* preview = dialog.previewController()) {
        for (const auto& element : preview->dataArray())
            pageOrder.push_back(element.itemID);
        // Only for adding to a PDF. mClearSaveActions ran at the start, so it cannot wipe the
        // source path set here.
        if (kind == SaveFileKind::AddPdf)
            job.mSetAddToPDFSource(preview->sourcePDFPath());
    }
    // The dialog's answer alone is not enough: if the size check withdrew the detail settings, the
    // file is made without searchable text.
    const bool searchable = detail && dialog.mGetSearchable();
    std::int32_t made = 0;
    QString destDirRef;
    std::unique_ptr<mfpSaveFileParamH> block
        = job.mMakeSaveFileParamForFile(list, false, std::int32_t(list->numOfCheckedItems()), folderUsed, fileName,
                                        kind, searchable, dialog.mGetPDFRegCode(), &made, &destDirRef, 0, 0, -1,
                                        pageOrder.empty() ? nullptr : &pageOrder);
    if (!block)
        return;
    runJob(job, list, std::move(block), made, destDirRef, made, options);
}

// Sends checked pictures by mail. Card and computer files go as they are through mailOwnFiles;
// scanned pages, and pictures without a panel, get the dialog in which the kind can be chosen. The
// use is counted at once, so refused and cancelled mails count too.
void mfpPicViewManage::mAct_Mail(PicView* grid)
{
    MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(PCInfo::kTaskEMail), 1);
    mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    job.mClearSaveActions(true);
    Rosterkeep* list = checkedPictureRoster(grid);
    if (!list)
        return;
    const auto checked = std::int32_t(list->numOfCheckedItems());
    // 999 pictures are the most that can be mailed; 1000 gives the alert.
    if (checked >= 1000) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_11"), QString(), nullptr, nullptr);
        return;
    }
    const MediaMode mode = gMFPGlobal.mediaMode;
    const bool scanMode = mode == MediaMode::Document || mode == MediaMode::Film;
    bool anyPdf = false;
    // The kind of the files is looked at only outside the scan modes. So with no panel open, a
    // picture that is neither JPEG nor PDF stops the mail here as well.
    if (!scanMode && !onlyJpegOrPdf(*list, &anyPdf)) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_40"), QString(), nullptr, nullptr);
        return;
    }
    if (mode == MediaMode::MemoryCard || mode == MediaMode::Computer) {
        mailOwnFiles(*this, list, anyPdf, &mMailSendFileKind);
        return;
    }
    // Without a panel (the main menu) the pictures go as from a scan.
    if (!scanMode && mode != MediaMode::None)
        return;
    QString& lastMailDir = gMFPGlobal.lastSaveDirs[kLastMailDirSlot];
    // Resolved and written back to the global record before the dialog opens. An empty result ends
    // the task without a message.
    lastMailDir = SaveFolders::resolveSaveDirPath(lastMailDir);
    if (lastMailDir.isEmpty())
        return;

    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    // Only Document pages are tested for 1-bit depth; in the other modes JPEG stays on offer.
    const bool noJpeg = mode == MediaMode::Document && !jpegPossible(*list);
    bool highCompression = true;
    {
        HandleLock pictures(*list->getPicDataH());
        for (const PicData& picture : pictures.records()) {
            if (picture.checked && picture.status == 0
                && !OutputLimits::pdfHighCompressionAvailable(QUrl::fromLocalFile(picture.path))) {
                // A single unsuitable picture withdraws high compression for the whole mail, so
                // the search can stop at the first one.
                highCompression = false;
                break;
            }
        }
    }

    mfpMailSendDlogDelegate& dialog = mfpMailSendDlogDelegate::shared(mfpMailSendDlogDelegate::Form::ChooseKind);
    dialog.mSetDetailSettingParam(pref.mailJPEGQuality, pref.mailPDFQuality, pref.mailPDFCorrection, highCompression);
    dialog.mInitDlog(pref.mailFileName.toString(), checked == 1, noJpeg, pref.mailSearchablePDF != 0, pref.mailRegCode,
                     list, mode, LocalizedString(QStringLiteral("IDS_MAIL1_MSG_1")));
    if (!runTaskDialog(*this, dialog))
        return;

    mMailSendFileKind = dialog.mGetFileKind();
    const SaveFileKind kind = mMailSendFileKind;
    Str255 name;
    name.assign(dialog.mGetFileName());
    pref.mailFileName = name;
    lastMailDir = dialog.mGetDestPath();
    // Both stay 0 if the dialog answers -1, and the stored size settings then keep their earlier
    // values for the next JPEG mail.
    std::int32_t sizeChange = 0;
    std::int32_t size = 0;
    // A PDF mail keeps its size: the dialog answers -1 for it.
    if (dialog.mGetChangeFileSize() != -1) {
        pref.mailChangeFileSize = std::uint8_t(dialog.mGetChangeFileSize());
        pref.mailFileSize = std::int16_t(dialog.mGetFileSize());
        sizeChange = dialog.mGetChangeFileSize();
        size = dialog.mGetFileSize();
    }
    const std::int32_t mailer = dialog.mGetMailerKind();
    pref.mailApplKind = mailer;
    pref.mailJPEGQuality = std::int16_t(dialog.mGetJPEGQuality());
    pref.mailSearchablePDF = dialog.mGetSearchable() ? 1 : 0;
    pref.mailRegCode = std::int16_t(dialog.mGetPDFRegCode());
    pref.mailPDFQuality = std::int16_t(dialog.mGetPDFQuality());
    pref.mailPDFCorrection = std::int16_t(dialog.mGetPDFCorrection());
    PreferenceManager::sharedManager().setPref(pref);

    JobRequest request;
    // Fills in the folder, the name and the mail mark. If today's sub-folder cannot be made, the
    // mail ends here, with the settings already stored.
    if (!mailRequestInto(dialog.mGetDestPath(), name, &request))
        return;
    // Only the options that belong to the chosen kind are set: quality for JPEG, compression and
    // correction for the PDF kinds. The others keep their defaults.
    if (kind == SaveFileKind::Jpeg) {
        request.options.jpegMode = dialog.mGetJPEGQuality();
    } else {
        // 0 takes the place of the dialog's quality when high compression was withdrawn above.
        request.options.pdfMode = highCompression ? dialog.mGetPDFQuality() : 0;
        request.options.pdfExportOption = dialog.mGetPDFCorrection();
    }
    request.kind = kind;
    request.searchable = dialog.mGetSearchable();
    request.regCode = dialog.mGetPDFRegCode();
    request.sizeChange = sizeChange;
    request.size = size;
    request.mailer = mailer;
    startJob(job, list, request);
}
