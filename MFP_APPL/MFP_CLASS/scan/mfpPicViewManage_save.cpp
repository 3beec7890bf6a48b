// The Save task of the document and film panels: the save dialog on the
// stored save settings, then a save job over the checked pictures.

#include "mfpPicViewManage.h"

#include "CIntakery.h"
#include "COutfoldry.h"
#include "CoreAccess.h"
#include "GeneralPref.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "PicData.h"
#include "PicView.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "StatusCode.h"
#include "mfpAlert.h"
#include "mfpFile.h"
#include "mfpSaveJob.h"
#include "mfpSavePCDlog.h"
#include "mfpSaveValidation.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

namespace {

// No checked page is 1-bit: JPEG cannot hold bilevel pages.
bool jpegPossible(Rosterkeep& list)
{
    HandleLock pictures(*list.getPicDataH());
    for (const PicData& picture : pictures.records()) {
        if (!picture.checked || picture.status != 0)
            continue;
        std::int32_t depth = picture.depth;
        if (depth == 0)
            CIntakery::GetImageDepthFromURL(QUrl::fromLocalFile(picture.path), &depth);
        if (depth == 1)
            return false;
    }
    return true;
}

} // namespace

void mfpPicViewManage::mAct_SaveStd(PicView* grid)
{
    mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    job.mClearSaveActions(false);
    Rosterkeep* list = grid ? grid->mGetRoster() : nullptr;
    if (!list || list->numOfCheckedItems() == 0) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_1"), QString(), nullptr, nullptr);
        return;
    }
    const MediaMode mode = gMFPGlobal.mediaMode;
    // The memory card's save dialog comes with the card's save task.
    if (mode != MediaMode::Document && mode != MediaMode::Film)
        return;
    const bool film = mode == MediaMode::Film;
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);

    const bool anyCorrected = list->numOfCorrectedItem() > 0;
    const std::vector<SaveFileKind> kinds
        = mfpSaveValidation::savePCOfferedKinds(mode, anyCorrected, film || jpegPossible(*list));
    SaveFileKind kind = film ? pref.saveFileKind_Film : pref.saveFileKind_Scan;
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        kind = kinds.front();
    QString folder = (film ? pref.saveDestDir_Film : pref.saveDestDir_Scan).toString();
    if (folder.isEmpty())
        folder = gMFPGlobal.autoSaveDir.pathNSStr;

    mfpSavePCDlog& dialog = mfpSavePCDlog::shared();
    dialog.mSetDetailSettingParam(pref.jpegQuality_ForPC, pref.pdfQuality_ForPC, pref.pdfCorrection_ForPC, false);
    dialog.mInitDlog((film ? pref.saveSigName_Film : pref.saveSigName_Scan).toString(), folder, kinds, kind,
                     pref.saveTodayDir_ForPC != 0, pref.openDirAfterSave_ForPC != 0, pref.searchablePDF_ForPC != 0,
                     pref.pdfRegCode_ForPC, list, mode, LocalizedString(QStringLiteral("IDS_SUB_MSG_4")));
    mSetHasDialog(true);
    const int answer = dialog.mStartDialog();
    mSetHasDialog(false);
    if (answer != 1)
        return;

    kind = dialog.mGetKind();
    Str255 name;
    name.assign(dialog.mGetSigName());
    Str255 destination;
    destination.assign(dialog.mGetDestPath());
    (film ? pref.saveSigName_Film : pref.saveSigName_Scan) = name;
    (film ? pref.saveDestDir_Film : pref.saveDestDir_Scan) = destination;
    (film ? pref.saveFileKind_Film : pref.saveFileKind_Scan) = kind;
    pref.saveTodayDir_ForPC = dialog.mGetCreateTodayDirFlag();
    pref.openDirAfterSave_ForPC = dialog.mGetLaunchApplCBFlag();
    pref.searchablePDF_ForPC = dialog.mGetSearchable();
    pref.pdfRegCode_ForPC = std::int16_t(dialog.mGetPDFRegCode());
    pref.jpegQuality_ForPC = std::int16_t(dialog.mGetJPEGQuality());
    pref.pdfQuality_ForPC = std::int16_t(dialog.mGetPDFQuality());
    pref.pdfCorrection_ForPC = std::int16_t(dialog.mGetPDFCorrection());
    PreferenceManager::sharedManager().setPref(pref);
    if (kind == kSaveKindJPEG)
        COutfoldry::SetJPEGCompressionMode(CoreAccess::current().mGetCurrentJHST() ? 1 : dialog.mGetJPEGQuality());

    QString folderUsed = dialog.mGetDestPath();
    if (dialog.mGetCreateTodayDirFlag()) {
        folderUsed = mfp_File_MakePathTodaySubDir(1, folderUsed);
        // The chosen folder exists (the dialog checked it): one level to make.
        if (::mkdir(QFile::encodeName(folderUsed).constData(), 0777) != 0 && !QFileInfo(folderUsed).isDir()) {
            mfp_Alert_ForWriteFile(lastErrnoStatus(), nullptr, folderUsed);
            return;
        }
    }

    std::int32_t made = 0;
    std::int32_t pages = 0;
    QString destDirRef;
    const auto checked = std::int32_t(list->numOfCheckedItems());
    std::unique_ptr<mfpSaveFileParamH> block = kind == kSaveKindMultiPDF
        ? job.mMakeSaveFileParamForMultiPDF(list, false, checked, folderUsed, name, dialog.mGetSearchable(),
                                            dialog.mGetPDFRegCode(), &pages, &made, &destDirRef, 0, 0, -1, nullptr)
        : job.mMakeSaveFileParamForFile(list, false, checked, folderUsed, name, kind, dialog.mGetSearchable(),
                                        dialog.mGetPDFRegCode(), &made, &destDirRef, 0, 0, -1, nullptr);
    if (!block)
        return;
    job.mStartSaveJob(list, std::move(block), made, destDirRef, kind == kSaveKindMultiPDF ? pages + 1 : made);
}

void mfpPicViewManage::mAct_SavePDF(PicView*) { }
