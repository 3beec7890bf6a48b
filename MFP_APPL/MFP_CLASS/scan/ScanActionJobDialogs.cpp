// The save and mail dialogs of scan-action jobs, on the saving side: the
// engine asks in plain numbers, so it never sees the dialogs' own types.

#include "ScanActionSaveServices.h"

#include "LocalizedString.h"
#include "MFPAutoSaveCaution.h"
#include "MFPGlobalRecord.h"
#include "MFPPrintManager.h"
#include "MFPSaveFilesDlog.h"
#include "OneClickWindow.h"
#include "mfpMailSendDlogDelegate.h"
#include "mfpSavePCDlog.h"

#include <vector>

namespace {

using Answer = ScanActionSaveServices::JobDialogAnswer;
using Request = ScanActionSaveServices::JobDialogRequest;

// The request carries a QList, while both save dialogs take their kinds as a std::vector.
std::vector<SaveFileKind> kindList(const Request& request)
{
    return std::vector<SaveFileKind>(request.kinds.begin(), request.kinds.end());
}

// The three dialogs share the names of their detail settings.
template <typename Dialog>
void presetDetails(Dialog& dialog, const Request& r)
{
    // Runs before the dialog's own set-up call in all three callers; keep that order when adding a
    // dialog.
    dialog.mSetDetailSettingParam(r.jpegQuality, r.pdfQuality, r.pdfCorrection, r.pdfQualityAvailable);
    dialog.mSetDetailSettingAvailable(r.detailAvailable);
}

// Called only after the dialog returned 1, so the answer to a cancelled dialog keeps its default
// settings.
template <typename Dialog>
void readDetails(const Dialog& dialog, Answer& a)
{
    a.searchable = dialog.mGetSearchable();
    a.regCode = dialog.mGetPDFRegCode();
    a.jpegQuality = dialog.mGetJPEGQuality();
    a.pdfQuality = dialog.mGetPDFQuality();
    a.pdfCorrection = dialog.mGetPDFCorrection();
}

// The notice about device-corrected pages, over `window` (none: the whole
// application waits for it).
void showCautionFirst(const Request& r, QWidget* window)
{
    if (!r.cautionFirst)
        return;
    // The controller is shared, so the mode is set anew before each opening rather than relied on
    // from an earlier use.
    MFPAutoSaveCaution& caution = MFPAutoSaveCaution::sharedController();
    caution.setMode(6);
    caution.openDialog(window);
}

// Presets the shared dialog from the request, runs it and copies the fields back. Details and size
// limits go in before mInitDlog, the two flags after it.
Answer oneClickSave(const Request& r)
{
    showCautionFirst(r, OneClickWindow::currentWindow());
    MFPSaveFilesDlog& dialog = MFPSaveFilesDlog::shared();
    presetDetails(dialog, r);
    dialog.mSetLimitSize(r.pictFits, r.pdfFits);
    dialog.mInitDlog(r.name, r.folder, kindList(r), r.kind, true, false, r.searchable,
                     r.regCode);
    // The set-up resets both.
    dialog.setShowNoSaveAlert(r.showNoSaveAlert);
    dialog.mSetHasTwiceBitImageFlag(r.twiceBitImage);
    // Starts with ok false, so any result other than 1 hands back an untouched default answer.
    Answer a;
    if (dialog.mStartDialog() != 1)
        return a;
    a.ok = true;
    const SaveFileKind kind = dialog.mGetKind();
    a.kind = kind;
    // The kind the user ended up with, not the one requested, decides which of the dialog's two
    // names counts.
    a.name = SaveKinds::isAllPages(kind) ? dialog.mGetFileName() : dialog.mGetSigName();
    a.folder = dialog.mGetDestPath();
    a.makeTodayDir = dialog.mGetCreateTodayDirFlag();
    // For every other kind sourcePdf stays empty.
    if (kind == SaveFileKind::AddPdf)
        a.sourcePdf = dialog.mGetSourcePDFPath();
    readDetails(dialog, a);
    return a;
}

// Works as the one-click save does, but the notice has no window to sit over, the title comes from
// the request and the media mode from the global record instead of the request.
Answer pushScanSave(const Request& r)
{
    showCautionFirst(r, nullptr);
    mfpSavePCDlog& dialog = mfpSavePCDlog::shared();
    presetDetails(dialog, r);
    dialog.mInitDlog(r.name, r.folder, kindList(r), r.kind, true, false, r.searchable,
                     r.regCode, nullptr,
                     gMFPGlobal.mediaMode, LocalizedString(r.titleKey));
    // On for every push scan: the request's showNoSaveAlert is read only for the one-click dialog.
    dialog.setShowNoSaveAlert(true);
    Answer a;
    if (dialog.mStartDialog() != 1)
        return a;
    a.ok = true;
    a.kind = dialog.mGetKind();
    a.name = dialog.mGetSigName();
    a.folder = dialog.mGetDestPath();
    a.makeTodayDir = dialog.mGetCreateTodayDirFlag();
    readDetails(dialog, a);
    MFPPrintManager::sharedManager().endDialog();
    return a;
}

// Asks the shared dialog in its ChooseKind form. No notice comes first, so cautionFirst has no
// effect here; the size and mailer fields, unused by the save dialogs, go in and come back.
Answer mail(const Request& r)
{
    mfpMailSendDlogDelegate& dialog = mfpMailSendDlogDelegate::shared(mfpMailSendDlogDelegate::Form::ChooseKind);
    presetDetails(dialog, r);
    dialog.mInitDlogForPushScan(r.name, r.folder, r.noMultiPdf, false, r.kind, r.changeFileSize, r.fileSize,
                                r.mailer, r.searchable, r.regCode, LocalizedString(r.titleKey));
    Answer a;
    if (dialog.mStartDialog() != 1)
        return a;
    a.ok = true;
    a.kind = dialog.mGetFileKind();
    a.name = dialog.mGetFileName();
    a.folder = dialog.mGetDestPath();
    a.changeFileSize = dialog.mGetChangeFileSize();
    a.fileSize = dialog.mGetFileSize();
    a.mailer = dialog.mGetMailerKind();
    readDetails(dialog, a);
    return a;
}

} // namespace

ScanActionSaveServices::JobDialogAnswer ScanActionSaveServices::runJobDialog(const JobDialogRequest& request)
{
    switch (request.dialog) {
    case JobDialog::OneClickSave: return oneClickSave(request);
    case JobDialog::PushScanSave: return pushScanSave(request);
    case JobDialog::Mail: return mail(request);
    }
    // Reached only by a value that is none of the enumerators; the caller then sees the same
    // answer as for Cancel.
    return {};
}
