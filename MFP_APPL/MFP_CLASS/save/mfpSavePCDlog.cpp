/*
 * Builds the dialog once in the constructor and refills it in mInitDlog before a run, so values
 * from an earlier run do not linger. mDestDir holds the folder as chosen, while the path line may
 * show today's sub-folder of it; the two are kept apart throughout. mAct_ChangeFileKindPop keeps
 * the kind, its detail button and the last accepted item in step. mStartDialog runs the dialog,
 * and ok() copies name and switches into the result members once its checks pass. The kind changes
 * as soon as an item is picked, so results mean something only after OK.
 */
#include "mfpSavePCDlog.h"

#include "SaveDialogParts.h"

#include "CoreAccess.h"
#include "mfpAlert.h"
#include "mfpUtil.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "RegionCode.h"
#include "SharedSlot.h"
#include "mfpFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// constinit makes the slot ready before any code runs, so it does not depend on the order in which
// static objects are set up.
constinit SharedSlot<mfpSavePCDlog> sharedMfpSavePCDlogSlot;

QString savePcText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

} // namespace

mfpSavePCDlog& mfpSavePCDlog::shared()
{
    return sharedMfpSavePCDlogSlot.get();
}

// Hands ownership to the slot. The new dialog has already put itself into registered() in its
// constructor.
void mfpSavePCDlog::setSharedForTest(std::unique_ptr<mfpSavePCDlog> dialog)
{
    sharedMfpSavePCDlogSlot.set(std::move(dialog));
}

mfpSavePCDlog::mfpSavePCDlog()
{
    // Makes the top part and returns its layout and grid. The two callbacks run for the folder
    // button and the today switch.
    mHead = SaveDialogParts::FolderHead::make(this, QStringLiteral("mfpSavePCDlog"), "IDS_SUB_MSG_4",
                                              [this] { mAct_SelectDestDir(); }, [this] { mAct_TodayDirCB(); });
    QVBoxLayout* layout = mHead.layout;
    QGridLayout* grid = mHead.grid;
    mSigName_Title = new QLabel(savePcText("IDS_KEEP1_MSG_7"), this);
    mSigName = new QLineEdit(this);
    mSigName->setObjectName(QStringLiteral("mSigName"));
    mSigName->setToolTip(savePcText("IDS_KEEP2_MSG_1"));
    // Name and kind go into rows 2 and 3 of the head's grid. The name field spans columns 1 and 2;
    // in the kind's row, column 2 holds the detail buttons.
    grid->addWidget(mSigName_Title, 2, 0);
    grid->addWidget(mSigName, 2, 1, 1, 2);
    mFileKindPop_Title = new QLabel(savePcText("IDS_KEEP1_MSG_8"), this);
    mFileKindPop = new QComboBox(this);
    mFileKindPop->setObjectName(QStringLiteral("mFileKindPop"));
    mFileKindPop->setToolTip(savePcText("IDS_KEEP2_MSG_2"));
    mDetail = SaveDialogParts::DetailButtons::make(this, "IDS_ONECLICK_DLG_MSG_80", "IDS_ONECLICK_DLG_MSG_80");
    grid->addWidget(mFileKindPop_Title, 3, 0);
    grid->addWidget(mFileKindPop, 3, 1);
    grid->addWidget(mDetail.place, 3, 2);
    grid->setColumnStretch(1, 1);
    // The grid joins the layout here, after its rows are filled, which places it above the launch
    // switch and the button row.
    layout->addLayout(grid);
    mLaunchApplCB = SaveDialogParts::makeLaunchSwitch(this);
    layout->addWidget(mLaunchApplCB);

    addDialogButtonRow(this, layout, savePcText("IDS_SAVEPDF_MSG_21"), savePcText("IDS_KEEP1_MSG_20"), [this] { ok(); },
                       [this] { cancel(); }, &mOK, &mCancel);

    // Qt sends activated for a user's choice only, not for setCurrentIndex. That is why mInitDlog
    // calls the handler itself, and why putting an item back in the handler does not call it
    // again.
    connect(mFileKindPop, &QComboBox::activated, this, [this] { mAct_ChangeFileKindPop(); });
    connect(mDetail.pdf, &QPushButton::clicked, this, [this] { mAct_SettingPDF(); });
    connect(mDetail.jpeg, &QPushButton::clicked, this, [this] { mAct_SettingJPEG(); });

    // A starting value until mInitDlog sets the caller's code.
    mPdf.regCode = RegionCode::current();
    mfpSavePCDlog::registered() = this;
}

mfpSavePCDlog::~mfpSavePCDlog()
{
    // Cleared only if it still points here: when a newer dialog has registered itself, deleting
    // the old one must not remove it.
    if (mfpSavePCDlog::registered() == this)
        mfpSavePCDlog::registered() = nullptr;
}

// mInitDlog does not set the qualities or the correction again, so what is given here stays in
// force for the run.
void mfpSavePCDlog::mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality,
                                           std::int32_t pdfCorrection, bool pdfQualityAvailable)
{
    mJPEGQuality = jpegQuality;
    mPdf.preset(pdfQuality, pdfCorrection, pdfQualityAvailable);
}

void mfpSavePCDlog::mChangeSaveButtonString(bool save)
{
    mOK->setText(savePcText(save ? "IDS_SAVEPDF_MSG_21" : "IDS_KEEP1_MSG_19"));
}

void mfpSavePCDlog::mInitDlog(const QString& name, const QString& destDir,
                              const std::vector<SaveFileKind>& fileKindList, SaveFileKind fileKind, bool saveTo,
                              bool launchDoc, bool searchablePDF, std::int32_t pdfRegCode, Rosterkeep* view,
                              MediaMode mediaMode, const QString& titleName)
{
    // Reset on each set-up, so setShowNoSaveAlert must be called after mInitDlog to have an
    // effect.
    _isShowNoSaveAlert = false;
    setWindowTitle(titleName);
    const bool pdfKind = fileKind == SaveFileKind::Pdf || fileKind == SaveFileKind::MultiPdf;
    mHead.info->setText(savePcText(pdfKind ? "IDS_KEEP1_MSG_5" : "IDS_KEEP1_MSG_4"));
    mContentView = view;
    mMediaMode = mediaMode;
    mCreateTodayDir = saveTo;
    mLaunchAppl = launchDoc;
    mPdf.searchable = searchablePDF;
    mPdf.regCode = pdfRegCode;
    mFileKind = fileKind;

    mFileKindPop->clear();
    // Item 0 stays selected when the wanted kind is not in the list.
    mCurrentFileKindPopIndex = 0;
    // At most ten kinds; unknown kinds have no item.
    for (const SaveFileKind kind : fileKindList) {
        // Adding to a PDF is not a kind of this dialog.
        const char* key = kind == SaveFileKind::AddPdf ? nullptr : SaveDialogParts::kindItemKey(kind);
        if (!key || mFileKindPop->count() == 10)
            continue;
        // The kind is kept as item data because skipped kinds shift the positions. For JPEG,
        // AddPdf, PDF the items are 0 JPEG and 1 PDF, so a wanted PDF selects item 1.
        mFileKindPop->addItem(savePcText(key), int(kind));
        if (kind == fileKind)
            mCurrentFileKindPopIndex = mFileKindPop->count() - 1;
    }
    mFileKindPop->setCurrentIndex(mCurrentFileKindPopIndex);
    // Called for the detail button. It also sets mFileKind from the selected item, so the caller's
    // kind is put back on the next line; the two differ when that kind was not offered.
    mAct_ChangeFileKindPop();
    mFileKind = fileKind;

    mSigName->setText(SaveDialogParts::throughStr255(name));
    mDestDir = SaveDialogParts::resolvedFolder(destDir);
    // Only the shown path gets the sub-folder; mDestDir stays the base, and the switch is reported
    // separately.
    mSetDestPathText(saveTo ? mfp_File_MakePathTodaySubDir(1, mDestDir) : mDestDir);
    mHead.todayDir->setChecked(saveTo);
    mLaunchApplCB->setChecked(launchDoc);
}

int mfpSavePCDlog::mStartDialog()
{
    const int result = DialogService::shared().runModal(*this);
    hide();
    // The limit holds for one run; a caller that needs it again must set it again.
    mPictLimit = false;
    return result;
}

void mfpSavePCDlog::mAct_ChangeFileKindPop()
{
    const int item = mFileKindPop->currentIndex();
    // An empty list has index -1 and counts as JPEG.
    const SaveFileKind kind = item >= 0 ? static_cast<SaveFileKind>(mFileKindPop->itemData(item).toInt()) : SaveFileKind::Jpeg;
    if (mPictLimit && kind == SaveFileKind::Pict) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), this, nullptr);
        // The index still names the last accepted item, as it is updated at the very end.
        // Returning here leaves the kind and the detail button as they were.
        mFileKindPop->setCurrentIndex(mCurrentFileKindPopIndex);
        return;
    }
    mFileKind = kind;
    mDetail.showFor(kind, kind == SaveFileKind::Jpeg && !CoreAccess::current().mGetCurrentJHST());
    mDetail.pdf->setToolTip(savePcText("IDS_KEEP2_MSG_6"));
    mDetail.jpeg->setToolTip(savePcText("IDS_KEEP2_MSG_7"));
    mCurrentFileKindPopIndex = item;
}

void mfpSavePCDlog::mSetDestPathText(const QString& path)
{
    SaveDialogParts::showPath(mHead.destPath, path);
}

void mfpSavePCDlog::mAct_SelectDestDir()
{
    if (!SaveDialogParts::chooseFolder(this, &mDestDir))
        return;
    mSetDestPathText(mHead.todayDir->isChecked() ? mfp_File_MakePathTodaySubDir(1, mDestDir) : mDestDir);
}

// Changes the shown path and nothing else. Switching on and off again brings back the same folder,
// because mDestDir was never extended.
void mfpSavePCDlog::mAct_TodayDirCB()
{
    const bool today = mHead.todayDir->isChecked();
    mSetDestPathText(today ? mfp_File_MakePathTodaySubDir(1, mDestDir) : mDestDir);
}

void mfpSavePCDlog::mAct_SettingJPEG()
{
    SaveDialogParts::runJpegSettingSheet(this, mJPEGQuality);
}

void mfpSavePCDlog::mAct_SettingPDF()
{
    SaveDialogParts::runPdfSettingSheet(this, mPdf, _detailSettingAvailable);
}

// Checks the destination first, then the name. Either check can keep the dialog open, and until
// both pass no result member is written.
void mfpSavePCDlog::ok()
{
    if (!SaveDialogParts::acceptDestination(this, mDestDir, mHead.destPath->text(), mFileKind, mContentView, mMediaMode))
        return;
    const QString name = mSigName->text();
    if (!SaveDialogParts::acceptName(this, mDestDir, name, mSigName))
        return;
    mName = name;
    mCreateTodayDir = mHead.todayDir->isChecked();
    mLaunchAppl = mLaunchApplCB->isChecked();
    done(1);
}

// Asks for confirmation when the alert is switched on; a refusal keeps the dialog open. Otherwise
// it closes at once with 0.
void mfpSavePCDlog::cancel()
{
    if (_isShowNoSaveAlert
        && !mfp_Alert_StdOkCancelAlert_ResStr(2, QStringLiteral("IDS_KEEP1_MSG_21"), QString(), this))
        return;
    done(0);
}

mfpSavePCDlog*& mfpSavePCDlog::registered()
{
    // A plain pointer that owns nothing. It is returned by reference so that constructor and
    // destructor can set it.
    static mfpSavePCDlog* slot = nullptr;
    return slot;
}
