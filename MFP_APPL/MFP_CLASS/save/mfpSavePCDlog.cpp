#include "mfpSavePCDlog.h"

#include "SaveDialogParts.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpSaveValidation.h"

#include "CoreAccess.h"
#include "mfpAlert.h"
#include "mfpUtil.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "RegionCode.h"
#include "SharedSlot.h"
#include "mfpFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<mfpSavePCDlog> sharedSlot;

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

const char* kindItemKey(SaveFileKind kind)
{
    switch (kind) {
    case kSaveKindJPEG: return "IDS_DLG6_MSG_2";
    case kSaveKindTIFF: return "IDS_KEEP1_MSG_10";
    case kSaveKindPDF: return "IDS_KEEP1_MSG_11";
    case kSaveKindMultiPDF: return "IDS_KEEP1_MSG_12";
    case kSaveKindPICT: return "IDS_KEEP1_MSG_14";
    default: return nullptr;
    }
}

} // namespace

mfpSavePCDlog& mfpSavePCDlog::shared()
{
    return sharedSlot.get();
}

void mfpSavePCDlog::setSharedForTest(std::unique_ptr<mfpSavePCDlog> dialog)
{
    sharedSlot.set(std::move(dialog));
}

mfpSavePCDlog::mfpSavePCDlog()
{
    setObjectName(QStringLiteral("mfpSavePCDlog"));
    setWindowTitle(text("IDS_SUB_MSG_4"));
    auto* layout = new QVBoxLayout(this);
    mHeadInfo = new QLabel(text("IDS_KEEP1_MSG_4"), this);
    mHeadInfo->setWordWrap(true);
    layout->addWidget(mHeadInfo);

    auto* grid = new QGridLayout;
    mDest_Title = new QLabel(text("IDS_KEEP1_MSG_6"), this);
    mDestPath = new QLineEdit(this);
    mDestPath->setObjectName(QStringLiteral("mDestPath"));
    mDestPath->setReadOnly(true);
    mSelectDirButton = new QPushButton(text("IDS_KEEP1_MSG_18"), this);
    mSelectDirButton->setToolTip(text("IDS_KEEP2_MSG_3"));
    grid->addWidget(mDest_Title, 0, 0);
    grid->addWidget(mDestPath, 0, 1);
    grid->addWidget(mSelectDirButton, 0, 2);
    mCreateTodayDirCB = new QCheckBox(text("IDS_KEEP1_MSG_16"), this);
    mCreateTodayDirCB->setObjectName(QStringLiteral("mCreateTodayDirCB"));
    mCreateTodayDirCB->setToolTip(text("IDS_KEEP2_MSG_4"));
    grid->addWidget(mCreateTodayDirCB, 1, 1, 1, 2);
    mSigName_Title = new QLabel(text("IDS_KEEP1_MSG_7"), this);
    mSigName = new QLineEdit(this);
    mSigName->setObjectName(QStringLiteral("mSigName"));
    mSigName->setToolTip(text("IDS_KEEP2_MSG_1"));
    grid->addWidget(mSigName_Title, 2, 0);
    grid->addWidget(mSigName, 2, 1, 1, 2);
    mFileKindPop_Title = new QLabel(text("IDS_KEEP1_MSG_8"), this);
    mFileKindPop = new QComboBox(this);
    mFileKindPop->setObjectName(QStringLiteral("mFileKindPop"));
    mFileKindPop->setToolTip(text("IDS_KEEP2_MSG_2"));
    // The two detail buttons share one place: only the one of the kind shows.
    auto* detailPlace = new QWidget(this);
    auto* stack = new QStackedLayout(detailPlace);
    mJPEGSettingButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_80"), detailPlace);
    mJPEGSettingButton->setObjectName(QStringLiteral("mJPEGSettingButton"));
    mPDFSettingButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_80"), detailPlace);
    mPDFSettingButton->setObjectName(QStringLiteral("mPDFSettingButton"));
    stack->addWidget(mJPEGSettingButton);
    stack->addWidget(mPDFSettingButton);
    grid->addWidget(mFileKindPop_Title, 3, 0);
    grid->addWidget(mFileKindPop, 3, 1);
    grid->addWidget(detailPlace, 3, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    mLaunchApplCB = new QCheckBox(text("IDS_KEEP1_MSG_17"), this);
    mLaunchApplCB->setObjectName(QStringLiteral("mLaunchApplCB"));
    layout->addWidget(mLaunchApplCB);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    mCancel = new QPushButton(text("IDS_KEEP1_MSG_20"), this);
    mCancel->setObjectName(QStringLiteral("cancelButton"));
    mOK = new QPushButton(text("IDS_SAVEPDF_MSG_21"), this);
    mOK->setObjectName(QStringLiteral("okButton"));
    mOK->setDefault(true);
    buttons->addWidget(mCancel);
    buttons->addWidget(mOK);
    layout->addLayout(buttons);

    connect(mOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(mCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(mFileKindPop, &QComboBox::activated, this, [this] { mAct_ChangeFileKindPop(); });
    connect(mSelectDirButton, &QPushButton::clicked, this, [this] { mAct_SelectDestDir(); });
    connect(mCreateTodayDirCB, &QCheckBox::clicked, this, [this] { mAct_TodayDirCB(); });
    connect(mPDFSettingButton, &QPushButton::clicked, this, [this] { mAct_SettingPDF(); });
    connect(mJPEGSettingButton, &QPushButton::clicked, this, [this] { mAct_SettingJPEG(); });

    mPDFRegCode = RegionCode::current();
    gMFPGlobal.savePCDlog = this;
}

mfpSavePCDlog::~mfpSavePCDlog()
{
    if (gMFPGlobal.savePCDlog == this)
        gMFPGlobal.savePCDlog = nullptr;
}

void mfpSavePCDlog::mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality,
                                           std::int32_t pdfCorrection, bool pdfQualityAvailable)
{
    mJPEGQuality = jpegQuality;
    mPDFQuality = pdfQuality;
    mPDFCorrection = pdfCorrection;
    mPDFQualityAvailable = pdfQualityAvailable;
}

void mfpSavePCDlog::mChangeSaveButtonString(bool save)
{
    mOK->setText(text(save ? "IDS_SAVEPDF_MSG_21" : "IDS_KEEP1_MSG_19"));
}

void mfpSavePCDlog::mInitDlog(const QString& name, const QString& destDir,
                              const std::vector<SaveFileKind>& fileKindList, SaveFileKind fileKind, bool saveTo,
                              bool launchDoc, bool searchablePDF, std::int32_t pdfRegCode, Rosterkeep* view,
                              MediaMode mediaMode, const QString& titleName)
{
    _isShowNoSaveAlert = false;
    setWindowTitle(titleName);
    const bool pdfKind = fileKind == kSaveKindPDF || fileKind == kSaveKindMultiPDF;
    mHeadInfo->setText(text(pdfKind ? "IDS_KEEP1_MSG_5" : "IDS_KEEP1_MSG_4"));
    mContentView = view;
    mMediaMode = mediaMode;
    mCreateTodayDir = saveTo;
    mLaunchAppl = launchDoc;
    mSearchablePDF = searchablePDF;
    mPDFRegCode = pdfRegCode;
    mFileKind = fileKind;

    mFileKindPop->clear();
    mCurrentFileKindPopIndex = 0;
    // At most ten kinds; unknown kinds have no item.
    for (const SaveFileKind kind : fileKindList) {
        const char* key = kindItemKey(kind);
        if (!key || mFileKindPop->count() == 10)
            continue;
        mFileKindPop->addItem(text(key), kind);
        if (kind == fileKind)
            mCurrentFileKindPopIndex = mFileKindPop->count() - 1;
    }
    mFileKindPop->setCurrentIndex(mCurrentFileKindPopIndex);
    mAct_ChangeFileKindPop();
    mFileKind = fileKind;

    mSigName->setText(SaveDialogParts::throughStr255(name));
    mDestDir = SaveDialogParts::resolvedFolder(destDir);
    mSetDestPathText(saveTo ? mfp_File_MakePathTodaySubDir(1, mDestDir) : mDestDir);
    mCreateTodayDirCB->setChecked(saveTo);
    mLaunchApplCB->setChecked(launchDoc);
}

int mfpSavePCDlog::mStartDialog()
{
    const int result = DialogService::shared().runModal(*this);
    hide();
    mPictLimit = false;
    return result;
}

void mfpSavePCDlog::mAct_ChangeFileKindPop()
{
    const int item = mFileKindPop->currentIndex();
    const SaveFileKind kind = item >= 0 ? mFileKindPop->itemData(item).toInt() : kSaveKindJPEG;
    if (mPictLimit && kind == kSaveKindPICT) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), this, nullptr);
        mFileKindPop->setCurrentIndex(mCurrentFileKindPopIndex);
        return;
    }
    mFileKind = kind;
    auto* stack = static_cast<QStackedLayout*>(mPDFSettingButton->parentWidget()->layout());
    if (kind == kSaveKindPDF || kind == kSaveKindMultiPDF) {
        stack->setCurrentWidget(mPDFSettingButton);
        mPDFSettingButton->setEnabled(true);
        mJPEGSettingButton->setEnabled(false);
    } else {
        stack->setCurrentWidget(mJPEGSettingButton);
        mPDFSettingButton->setEnabled(false);
        mJPEGSettingButton->setEnabled(kind == kSaveKindJPEG && !CoreAccess::current().mGetCurrentJHST());
    }
    mPDFSettingButton->setToolTip(text("IDS_KEEP2_MSG_6"));
    mJPEGSettingButton->setToolTip(text("IDS_KEEP2_MSG_7"));
    mCurrentFileKindPopIndex = item;
}

void mfpSavePCDlog::mSetDestPathText(const QString& path)
{
    mDestPath->setText(path);
    mDestPath->setToolTip(path);
}

void mfpSavePCDlog::mAct_SelectDestDir()
{
    if (!SaveDialogParts::chooseFolder(this, &mDestDir))
        return;
    mSetDestPathText(mCreateTodayDirCB->isChecked() ? mfp_File_MakePathTodaySubDir(1, mDestDir) : mDestDir);
}

void mfpSavePCDlog::mAct_TodayDirCB()
{
    const bool today = mCreateTodayDirCB->isChecked();
    mSetDestPathText(today ? mfp_File_MakePathTodaySubDir(1, mDestDir) : mDestDir);
}

void mfpSavePCDlog::mAct_SettingJPEG()
{
    mfpJPEGSettingDlogDelegate& sheet = mfpJPEGSettingDlogDelegate::shared();
    if (sheet.mStartDlog(this, mJPEGQuality) == 1)
        mJPEGQuality = sheet.mGetQuality();
}

void mfpSavePCDlog::mAct_SettingPDF()
{
    SaveDialogParts::PdfDetail detail {mPDFQuality, mPDFCorrection, mPDFQualityAvailable, mSearchablePDF, mPDFRegCode};
    if (!SaveDialogParts::runPdfSettingSheet(this, detail, _detailSettingAvailable))
        return;
    mSearchablePDF = detail.searchable;
    mPDFRegCode = detail.regCode;
    mPDFQuality = detail.quality;
    mPDFCorrection = detail.correction;
}

void mfpSavePCDlog::ok()
{
    if (!mfp_Util_CheckFilePath(mDestDir, true, this))
        return;
    if (!mfp_Util_CheckFilePath(mfp_File_MakePathTodaySubDir(1, mDestDir), false, this))
        return;
    if ((mFileKind == kSaveKindPDF || mFileKind == kSaveKindMultiPDF) && mContentView) {
        bool highCompression = true;
        if (!mfpSaveValidation::mValidateImageSize(mContentView, mMediaMode, mFileKind, this, &highCompression,
                                                   nullptr, nullptr))
            return;
    }
    if (mDestPath->text().isEmpty()) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("ERR_MSG_PC_SAVE_NO_DEST_FOLDER"), QString(), this, nullptr);
        return;
    }
    const QString name = mSigName->text();
    if (!SaveDialogParts::acceptName(this, mDestDir, name, mSigName))
        return;
    mName = name;
    mCreateTodayDir = mCreateTodayDirCB->isChecked();
    mLaunchAppl = mLaunchApplCB->isChecked();
    done(1);
}

void mfpSavePCDlog::cancel()
{
    if (_isShowNoSaveAlert
        && !mfp_Alert_StdOkCancelAlert_ResStr(2, QStringLiteral("IDS_KEEP1_MSG_21"), QString(), this))
        return;
    done(0);
}
