/*
 * Builds and runs the mail dialog for pictures that keep their own file kind, and holds the user's
 * choices for the caller to read. The caller presets the quality values and fills the controls
 * with mInitDlog, then mStartDialog runs the dialog modally until ok() or cancel() ends it through
 * done(). The size switch governs the size list and the JPEG quality button through
 * mAct_ChangeFileSize, which serves both the fill and a click. On OK the folder and the name must
 * be accepted before the remaining controls are copied to the members.
 */
#include "mfpMailSendNonJPEGDlogDelegate.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "GeneralPref.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "PreferenceManager.h"
#include "SharedSlot.h"
#include "mfpFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constinit SharedSlot<mfpMailSendNonJPEGDlogDelegate> sharedMfpMailSendNonJPEGDlogDelegateSlot;

QString mailSendNonJpegText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

} // namespace

mfpMailSendNonJPEGDlogDelegate& mfpMailSendNonJPEGDlogDelegate::shared()
{
    return sharedMfpMailSendNonJPEGDlogDelegateSlot.get();
}

void mfpMailSendNonJPEGDlogDelegate::setSharedForTest(std::unique_ptr<mfpMailSendNonJPEGDlogDelegate> dialog)
{
    sharedMfpMailSendNonJPEGDlogDelegateSlot.set(std::move(dialog));
}

mfpMailSendNonJPEGDlogDelegate::mfpMailSendNonJPEGDlogDelegate()
{
    setObjectName(QStringLiteral("mfpMailSendNonJPEGDlogDelegate"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    mParts = SaveDialogParts::MailParts::make(this, layout, grid);
    mParts.makeSize(this);
    // These are plain pointers to widgets held in mParts, kept under this class's own names.
    // Deleting or replacing one here would leave mParts pointing at the old widget.
    mDestPath = mParts.destPath;
    mSelectDirButton = mParts.selectDir;
    mNameField = mParts.name;
    mChangeFileSizeCB = mParts.changeFileSize;
    mFileSizePop_Title = mParts.fileSizeTitle;
    mFileSizePop = mParts.fileSize;
    grid->addWidget(mChangeFileSizeCB, 2, 1);
    mJPEGSettingButton = new QPushButton(mailSendNonJpegText("IDS_ONECLICK_DLG_MSG_80"), this);
    mJPEGSettingButton->setObjectName(QStringLiteral("jpegSettingButton"));
    mJPEGSettingButton->setToolTip(mailSendNonJpegText("IDS_KEEP2_MSG_7"));
    grid->addWidget(mJPEGSettingButton, 2, 2);
    // The quality button is tabbed to right after the switch it belongs to.
    QWidget::setTabOrder(mChangeFileSizeCB, mJPEGSettingButton);
    QWidget::setTabOrder(mJPEGSettingButton, mFileSizePop);
    grid->addWidget(mFileSizePop_Title, 3, 0);
    grid->addWidget(mFileSizePop, 3, 1);
    mParts.finish(this, layout, grid, 4, [this] { ok(); }, [this] { cancel(); }, &mOK, &mCancel);
    mMailPop = mParts.mailPop;

    connect(mChangeFileSizeCB, &QCheckBox::clicked, this, [this] { mAct_ChangeFileSize(); });
    connect(mSelectDirButton, &QPushButton::clicked, this, [this] { mAct_SelectDestDir(); });
    connect(mJPEGSettingButton, &QPushButton::clicked, this, [this] { mAct_JPEGSetting(); });

    mfpMailSendNonJPEGDlogDelegate::registered() = this;
}

mfpMailSendNonJPEGDlogDelegate::~mfpMailSendNonJPEGDlogDelegate()
{
    // The slot is cleared only while it still names this dialog. A replacement made before the old
    // one is destroyed has already registered itself and must stay.
    if (mfpMailSendNonJPEGDlogDelegate::registered() == this)
        mfpMailSendNonJPEGDlogDelegate::registered() = nullptr;
}

void mfpMailSendNonJPEGDlogDelegate::mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality,
                                                            std::int32_t pdfCorrection, bool pdfQualityAvailable)
{
    mJPEGQuality = jpegQuality;
    mPdf.preset(pdfQuality, pdfCorrection, pdfQualityAvailable);
}

void mfpMailSendNonJPEGDlogDelegate::mInitDlog(const QString& name, const QString& destDir, std::int32_t fileSize,
                                               bool /*saveTo*/, std::int32_t changeFileSize)
{
    // A changeFileSize of -1 sets mContainPDFFiles and is stored as 0, so the box ends up
    // unchecked and disabled and ok() reads 0 back. A value of 1 leaves the box enabled and
    // checked.
    mContainPDFFiles = changeFileSize < 0;
    mChangeFileSize = mContainPDFFiles ? 0 : changeFileSize;
    mChangeFileSizeCB->setEnabled(!mContainPDFFiles);
    mFileSize = fileSize;
    mNameField->setText(SaveDialogParts::scanNameBase(name));
    mChangeFileSizeCB->setChecked(mChangeFileSize == 1);
    // The row is kept within 0 to 2, so a preset size of 5 selects row 2. mFileSize itself keeps
    // the 5 until ok() reads the row.
    mFileSizePop->setCurrentIndex(std::clamp(mFileSize, 0, 2));
    // setChecked() does not emit clicked(), so the dependent controls are updated by hand. This
    // must follow the lines that set the box and mContainPDFFiles, because both are read there.
    mAct_ChangeFileSize();
    mDestDir = SaveDialogParts::resolvedFolder(destDir);
    // The field shows the path made from the folder, while mDestDir holds the folder it was made
    // from. mAct_SelectDestDir keeps the same split.
    mSetDestPathText(mfp_File_MakePathTodaySubDir(1, mDestDir));
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    mMailAppl = SaveDialogParts::fillMailPop(mMailPop, pref.mailApplKind);
}

int mfpMailSendNonJPEGDlogDelegate::mStartDialog()
{
    const int result = DialogService::shared().runModal(*this);
    hide();
    return result;
}

void mfpMailSendNonJPEGDlogDelegate::mAct_ChangeFileSize()
{
    mChangeFileSize = mChangeFileSizeCB->isChecked() ? 1 : 0;
    const bool reduce = mChangeFileSize == 1;
    mFileSizePop->setEnabled(reduce);
    mFileSizePop_Title->setEnabled(reduce);
    // The quality sheet is for reduced JPEG copies: with PDFs among the files
    // nothing is reduced, so the button goes out of sight.
    mJPEGSettingButton->setVisible(reduce || !mContainPDFFiles);
    // With no PDFs among the files the button stays in sight and is merely greyed while the switch
    // is off.
    if (reduce || !mContainPDFFiles)
        mJPEGSettingButton->setEnabled(reduce);
}

void mfpMailSendNonJPEGDlogDelegate::mSetDestPathText(const QString& path)
{
    mParts.showPath(path);
}

void mfpMailSendNonJPEGDlogDelegate::mAct_SelectDestDir()
{
    if (!SaveDialogParts::chooseFolder(this, &mDestDir))
        return;
    mSetDestPathText(mfp_File_MakePathTodaySubDir(1, mDestDir));
}

void mfpMailSendNonJPEGDlogDelegate::mAct_JPEGSetting()
{
    SaveDialogParts::runJpegSettingSheet(this, mJPEGQuality);
}

void mfpMailSendNonJPEGDlogDelegate::ok()
{
    // JPEG kind: the picture check of the PDF kinds does not apply.
    if (!SaveDialogParts::acceptDestination(this, mDestDir, mDestPath->text(), SaveFileKind::Jpeg, nullptr,
                                            MediaMode::None))
        return;
    const QString name = mNameField->text();
    // A refused folder or name returns before done(), so the dialog stays up and the user can
    // correct the entry.
    if (!SaveDialogParts::acceptName(this, mDestDir, name, mNameField))
        return;
    mName = name;
    mChangeFileSize = mChangeFileSizeCB->isChecked() ? 1 : 0;
    mFileSize = mFileSizePop->currentIndex();
    mMailAppl = SaveDialogParts::chosenMailer(mMailPop);
    done(1);
}

void mfpMailSendNonJPEGDlogDelegate::cancel()
{
    done(0);
}

mfpMailSendNonJPEGDlogDelegate*& mfpMailSendNonJPEGDlogDelegate::registered()
{
    // The slot is returned by reference so that the constructor and destructor can assign to it.
    // It does not own the dialog.
    static mfpMailSendNonJPEGDlogDelegate* slot = nullptr;
    return slot;
}
