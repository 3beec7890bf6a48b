#include "mfpMailSendDlogDelegate.h"

#include "SaveDialogParts.h"

#include "mfpAlert.h"
#include "mfpUtil.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "GeneralPref.h"
#include "LocalizedString.h"
#include "PreferenceManager.h"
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

#include <algorithm>

namespace {

constinit SharedSlot<mfpMailSendDlogDelegate> sharedMfpMailSendDlogDelegateSlot;

QString mailSendText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

} // namespace

mfpMailSendDlogDelegate& mfpMailSendDlogDelegate::shared()
{
    return sharedMfpMailSendDlogDelegateSlot.get();
}

void mfpMailSendDlogDelegate::setSharedForTest(std::unique_ptr<mfpMailSendDlogDelegate> dialog)
{
    sharedMfpMailSendDlogDelegateSlot.set(std::move(dialog));
}

mfpMailSendDlogDelegate::mfpMailSendDlogDelegate()
{
    setObjectName(QStringLiteral("mfpMailSendDlogDelegate"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    mParts = SaveDialogParts::MailParts::make(this, layout, grid);
    mExplanation = mParts.explanation;
    mDestPath = mParts.destPath;
    mSelectDirButton = mParts.selectDir;
    mNameField = mParts.name;
    mFileKindPop = new QComboBox(this);
    mFileKindPop->setToolTip(mailSendText("IDS_MAIL2_MSG_2"));
    mDetail = SaveDialogParts::DetailButtons::make(this, "IDS_ONECLICK_DLG_MSG_80", "IDS_MAIL1_MSG_12");
    grid->addWidget(new QLabel(mailSendText("IDS_MAIL1_MSG_6"), this), 2, 0);
    grid->addWidget(mFileKindPop, 2, 1);
    grid->addWidget(mDetail.place, 2, 2);
    mParts.makeSize(this);
    mChangeFileSizeCB = mParts.changeFileSize;
    mFileSize_Title = mParts.fileSizeTitle;
    mFileSizePop = mParts.fileSize;
    grid->addWidget(mChangeFileSizeCB, 3, 1, 1, 2);
    grid->addWidget(mFileSize_Title, 4, 0);
    grid->addWidget(mFileSizePop, 4, 1);
    mParts.finish(this, layout, grid, 5, [this] { ok(); }, [this] { cancel(); }, &mOK, &mCancel);
    mMailPop = mParts.mailPop;

    connect(mFileKindPop, &QComboBox::activated, this, [this] { mAct_FileKindPop(); });
    connect(mChangeFileSizeCB, &QCheckBox::clicked, this, [this] { mAct_ChangeFileSize(); });
    connect(mSelectDirButton, &QPushButton::clicked, this, [this] { mAct_SelectDestDir(); });
    connect(mDetail.pdf, &QPushButton::clicked, this, [this] { mAct_PDFSetting(); });
    connect(mDetail.jpeg, &QPushButton::clicked, this, [this] { mAct_JPEGSetting(); });

    mPdf.regCode = RegionCode::current();
    mfpMailSendDlogDelegate::registered() = this;
}

mfpMailSendDlogDelegate::~mfpMailSendDlogDelegate()
{
    if (mfpMailSendDlogDelegate::registered() == this)
        mfpMailSendDlogDelegate::registered() = nullptr;
}

void mfpMailSendDlogDelegate::mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality,
                                                     std::int32_t pdfCorrection, bool pdfQualityAvailable)
{
    mJPEGQuality = jpegQuality;
    mPdf.preset(pdfQuality, pdfCorrection, pdfQualityAvailable);
}

void mfpMailSendDlogDelegate::fillKinds(bool noMultiPDF, bool noJPEG)
{
    mNoMultiPDF = noMultiPDF;
    mNoJPEG = noJPEG;
    mFileKindPop->clear();
    if (!noJPEG)
        mFileKindPop->addItem(mailSendText("IDS_DLG6_MSG_2"));
    mFileKindPop->addItem(mailSendText("IDS_KEEP1_MSG_11"));
    if (!noMultiPDF)
        mFileKindPop->addItem(mailSendText("IDS_KEEP1_MSG_12"));
}

SaveFileKind mfpMailSendDlogDelegate::mCurrentFilePopKindIdx2FileKind() const
{
    const int index = mFileKindPop->currentIndex();
    if (mNoMultiPDF && mNoJPEG)
        return SaveFileKind::Pdf;
    if (mNoMultiPDF)
        return index == 1 ? SaveFileKind::Pdf : SaveFileKind::Jpeg;
    if (mNoJPEG)
        return index == 0 ? SaveFileKind::Pdf : index == 1 ? SaveFileKind::MultiPdf : SaveFileKind::Jpeg;
    return index == 1 ? SaveFileKind::Pdf : index == 2 ? SaveFileKind::MultiPdf : SaveFileKind::Jpeg;
}

void mfpMailSendDlogDelegate::mInitDlog(const QString& name, bool noMultiPDF, bool noJPEG, bool searchablePDF,
                                        std::int32_t pdfRegCode, Rosterkeep* view, MediaMode mediaMode,
                                        const QString& titleName)
{
    setWindowTitle(titleName);
    mContentView = view;
    mMediaMode = mediaMode;
    mPdf.searchable = searchablePDF;
    mPdf.regCode = pdfRegCode;
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    mChangeFileSize = pref.mailChangeFileSize;
    mFileSize = pref.mailFileSize;
    fillKinds(noMultiPDF, noJPEG);
    mFileKindPop->setCurrentIndex(!noMultiPDF && noJPEG ? 1 : 0);
    mFileKind = mCurrentFilePopKindIdx2FileKind();
    mNameField->setText(SaveDialogParts::scanNameBase(name));
    mChangeFileSizeCB->setChecked(mChangeFileSize == 1);
    mFileSizePop->setCurrentIndex(std::clamp(mFileSize, 0, 2));
    mAct_FileKindPop();
    mDestDir = SaveDialogParts::resolvedFolder(gMFPGlobal.autoSaveDir.pathNSStr);
    mSetDestPathText(mfp_File_MakePathTodaySubDir(1, mDestDir));
    mMailAppl = SaveDialogParts::fillMailPop(mMailPop, pref.mailApplKind);
}

void mfpMailSendDlogDelegate::mInitDlogForPushScan(const QString& name, const QString& destDir, bool noMultiPDF,
                                                   bool noJPEG, SaveFileKind fileKind, std::int32_t changeFileSize,
                                                   std::int32_t fileSize, std::int32_t mailAppl, bool searchablePDF,
                                                   std::int32_t pdfRegCode, const QString& titleName)
{
    setWindowTitle(titleName);
    mContentView = nullptr;
    mPdf.searchable = searchablePDF;
    mPdf.regCode = pdfRegCode;
    mChangeFileSize = changeFileSize;
    mFileSize = fileSize;
    fillKinds(noMultiPDF, noJPEG);
    const int pdfItem = noJPEG ? 0 : 1;
    int item = 0;
    if (fileKind == SaveFileKind::MultiPdf)
        item = noMultiPDF ? pdfItem : pdfItem + 1;
    else if (fileKind == SaveFileKind::Pdf)
        item = pdfItem;
    mFileKindPop->setCurrentIndex(item);
    mNameField->setText(name);
    mChangeFileSizeCB->setChecked(mChangeFileSize == 1);
    mFileSizePop->setCurrentIndex(std::clamp(mFileSize, 0, 2));
    mAct_FileKindPop();
    mDestDir = destDir;
    mSetDestPathText(mfp_File_MakePathTodaySubDir(1, destDir));
    mMailAppl = SaveDialogParts::fillMailPop(mMailPop, mailAppl);
}

int mfpMailSendDlogDelegate::mStartDialog()
{
    const int result = DialogService::shared().runModal(*this);
    hide();
    return result;
}

void mfpMailSendDlogDelegate::mAct_FileKindPop()
{
    mFileKind = mCurrentFilePopKindIdx2FileKind();
    const bool jpeg = mFileKind == SaveFileKind::Jpeg;
    mDetail.showFor(mFileKind, jpeg);
    mChangeFileSizeCB->setEnabled(jpeg);
    mFileSizePop->setEnabled(jpeg && mChangeFileSize == 1);
    mFileSize_Title->setEnabled(mFileSizePop->isEnabled());
}

void mfpMailSendDlogDelegate::mAct_ChangeFileSize()
{
    mChangeFileSize = mChangeFileSizeCB->isChecked() ? 1 : 0;
    mFileSizePop->setEnabled(mChangeFileSize == 1);
    mFileSize_Title->setEnabled(mChangeFileSize == 1);
}

void mfpMailSendDlogDelegate::mSetDestPathText(const QString& path)
{
    mParts.showPath(path);
}

void mfpMailSendDlogDelegate::mAct_SelectDestDir()
{
    if (!SaveDialogParts::chooseFolder(this, &mDestDir))
        return;
    mSetDestPathText(mfp_File_MakePathTodaySubDir(1, mDestDir));
}

void mfpMailSendDlogDelegate::mAct_JPEGSetting()
{
    SaveDialogParts::runJpegSettingSheet(this, mJPEGQuality);
}

void mfpMailSendDlogDelegate::mAct_PDFSetting()
{
    SaveDialogParts::runPdfSettingSheet(this, mPdf, _detailSettingAvailable);
}

void mfpMailSendDlogDelegate::ok()
{
    const SaveFileKind kind = mCurrentFilePopKindIdx2FileKind();
    if (!SaveDialogParts::acceptDestination(this, mDestDir, mDestPath->text(), kind, mContentView, mMediaMode))
        return;
    const QString name = mNameField->text();
    if (!SaveDialogParts::acceptName(this, mDestDir, name, mNameField))
        return;
    mName = name;
    mFileKind = kind;
    // A PDF goes as it is: -1 tells the job there is nothing to reduce.
    if (kind == SaveFileKind::Jpeg) {
        mChangeFileSize = mChangeFileSizeCB->isChecked() ? 1 : 0;
        mFileSize = mFileSizePop->currentIndex();
    } else {
        mChangeFileSize = -1;
        mFileSize = -1;
    }
    mMailAppl = SaveDialogParts::chosenMailer(mMailPop);
    done(1);
}

void mfpMailSendDlogDelegate::cancel()
{
    done(0);
}

mfpMailSendDlogDelegate*& mfpMailSendDlogDelegate::registered()
{
    static mfpMailSendDlogDelegate* slot = nullptr;
    return slot;
}
