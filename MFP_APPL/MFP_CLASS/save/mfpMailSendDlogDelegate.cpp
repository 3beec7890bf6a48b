/*
 * Asks for folder, file name, mail application and size reduction before files are mailed. One
 * form lets the user pick JPEG or PDF, the other sends files in their own kind. Each form's shared
 * dialog is kept between runs, so an init call comes before mStartDialog() to replace what the
 * last run left. The init calls end in fillRest(), which fills the common controls; ok() checks
 * the entries and writes the answer back to the members, to be used only when the result is 1.
 */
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

// One slot per form, because the form is fixed at construction and decides which controls exist.
constinit SharedSlot<mfpMailSendDlogDelegate> sharedChooseKindMailSlot;
constinit SharedSlot<mfpMailSendDlogDelegate> sharedOwnKindMailSlot;

SharedSlot<mfpMailSendDlogDelegate>& sharedMailSlot(mfpMailSendDlogDelegate::Form form)
{
    return form == mfpMailSendDlogDelegate::Form::ChooseKind ? sharedChooseKindMailSlot : sharedOwnKindMailSlot;
}

QString mailSendText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

} // namespace

mfpMailSendDlogDelegate& mfpMailSendDlogDelegate::shared(Form form)
{
    SharedSlot<mfpMailSendDlogDelegate>& slot = sharedMailSlot(form);
    // The constructor needs the form, so the dialog is made here on the first request and reused
    // afterwards.
    if (mfpMailSendDlogDelegate* dialog = slot.peek())
        return *dialog;
    return *slot.set(std::make_unique<mfpMailSendDlogDelegate>(form));
}

void mfpMailSendDlogDelegate::setSharedForTest(Form form, std::unique_ptr<mfpMailSendDlogDelegate> dialog)
{
    sharedMailSlot(form).set(std::move(dialog));
}

mfpMailSendDlogDelegate::mfpMailSendDlogDelegate(Form form) : mForm(form)
{
    // The names dialog scripts find each form by.
    setObjectName(form == Form::ChooseKind ? QStringLiteral("mfpMailSendDlogDelegate")
                                           : QStringLiteral("mfpMailSendNonJPEGDlogDelegate"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    mParts = SaveDialogParts::MailParts::make(this, layout, grid);
    mDestPath = mParts.destPath;
    mSelectDirButton = mParts.selectDir;
    mNameField = mParts.name;
    // First grid row left free by the form's own rows: buildKindRows() uses 2 to 4,
    // buildOwnKindRows() 2 and 3.
    int row = 0;
    if (form == Form::ChooseKind) {
        buildKindRows(grid);
        row = 5;
    } else {
        buildOwnKindRows(grid);
        row = 4;
    }
    mParts.finish(this, layout, grid, row, [this] { ok(); }, [this] { cancel(); }, &mOK, &mCancel);
    mMailPop = mParts.mailPop;

    // clicked and activated fire on user input only, so the init calls can set the controls
    // without running these handlers on half-filled state.
    connect(mChangeFileSizeCB, &QCheckBox::clicked, this, [this] { mAct_ChangeFileSize(); });
    connect(mSelectDirButton, &QPushButton::clicked, this, [this] { mAct_SelectDestDir(); });
    connect(mDetail.jpeg, &QPushButton::clicked, this, [this] { mAct_JPEGSetting(); });
    // The kind list is made only by buildKindRows(), so this also tells the two forms apart.
    if (mFileKindPop) {
        connect(mFileKindPop, &QComboBox::activated, this, [this] { mAct_FileKindPop(); });
        connect(mDetail.pdf, &QPushButton::clicked, this, [this] { mAct_PDFSetting(); });
    }

    mPdf.regCode = RegionCode::current();
}

// The kind row with the detail button of the kind, then the size rows.
void mfpMailSendDlogDelegate::buildKindRows(QGridLayout* grid)
{
    mFileKindPop = new QComboBox(this);
    mFileKindPop->setToolTip(mailSendText("IDS_MAIL2_MSG_2"));
    mDetail = SaveDialogParts::DetailButtons::make(this, "IDS_ONECLICK_DLG_MSG_80", "IDS_MAIL1_MSG_12");
    grid->addWidget(new QLabel(mailSendText("IDS_MAIL1_MSG_6"), this), 2, 0);
    grid->addWidget(mFileKindPop, 2, 1);
    grid->addWidget(mDetail.place, 2, 2);
    // Made after the kind list and the detail buttons, because Qt's default tab order follows the
    // order of creation.
    mParts.makeSize(this);
    mChangeFileSizeCB = mParts.changeFileSize;
    mFileSize_Title = mParts.fileSizeTitle;
    mFileSizePop = mParts.fileSize;
    grid->addWidget(mChangeFileSizeCB, 3, 1, 1, 2);
    grid->addWidget(mFileSize_Title, 4, 0);
    grid->addWidget(mFileSizePop, 4, 1);
}

// The size switch with the JPEG-quality button beside it, then the size row.
void mfpMailSendDlogDelegate::buildOwnKindRows(QGridLayout* grid)
{
    mParts.makeSize(this);
    mChangeFileSizeCB = mParts.changeFileSize;
    mFileSize_Title = mParts.fileSizeTitle;
    mFileSizePop = mParts.fileSize;
    grid->addWidget(mChangeFileSizeCB, 2, 1);
    mDetail.jpeg = new QPushButton(mailSendText("IDS_ONECLICK_DLG_MSG_80"), this);
    mDetail.jpeg->setObjectName(QStringLiteral("jpegSettingButton"));
    mDetail.jpeg->setToolTip(mailSendText("IDS_KEEP2_MSG_7"));
    grid->addWidget(mDetail.jpeg, 2, 2);
    // The quality button is tabbed to right after the switch it belongs to.
    QWidget::setTabOrder(mChangeFileSizeCB, mDetail.jpeg);
    // The button was created after the size list, so both links are needed to put it between the
    // switch and the list.
    QWidget::setTabOrder(mDetail.jpeg, mFileSizePop);
    grid->addWidget(mFileSize_Title, 3, 0);
    grid->addWidget(mFileSizePop, 3, 1);
}

mfpMailSendDlogDelegate::~mfpMailSendDlogDelegate() = default;

void mfpMailSendDlogDelegate::mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality,
                                                     std::int32_t pdfCorrection, bool pdfQualityAvailable)
{
    mJPEGQuality = jpegQuality;
    mPdf.preset(pdfQuality, pdfCorrection, pdfQualityAvailable);
}

void mfpMailSendDlogDelegate::fillKinds(bool noMultiPDF, bool noJPEG)
{
    // Kept because mCurrentFilePopKindIdx2FileKind() needs both flags to know which kind an index
    // stands for.
    mNoMultiPDF = noMultiPDF;
    mNoJPEG = noJPEG;
    mFileKindPop->clear();
    if (!noJPEG)
        mFileKindPop->addItem(mailSendText("IDS_DLG6_MSG_2"));
    // The single PDF entry is present whatever the flags say, so the list is not left empty.
    mFileKindPop->addItem(mailSendText("IDS_KEEP1_MSG_11"));
    if (!noMultiPDF)
        mFileKindPop->addItem(mailSendText("IDS_KEEP1_MSG_12"));
}

SaveFileKind mfpMailSendDlogDelegate::mCurrentFilePopKindIdx2FileKind() const
{
    // An index means different kinds depending on the entries left out: index 1 is Pdf when JPEG
    // is offered, but MultiPdf when the list starts with PDF.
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
    // The size switch, size and mail application start from the stored preferences; the push scan
    // call takes them as arguments instead.
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    mChangeFileSize = pref.mailChangeFileSize;
    mFileSize = pref.mailFileSize;
    fillKinds(noMultiPDF, noJPEG);
    // Without JPEG the list is PDF, MultiPdf, so 1 preselects MultiPdf; otherwise entry 0 is JPEG,
    // or the sole PDF entry.
    mFileKindPop->setCurrentIndex(!noMultiPDF && noJPEG ? 1 : 0);
    fillRest(SaveDialogParts::scanNameBase(name), SaveDialogParts::resolvedFolder(gMFPGlobal.autoSaveDir.pathNSStr),
             pref.mailApplKind);
}

void mfpMailSendDlogDelegate::mInitDlogForPushScan(const QString& name, const QString& destDir, bool noMultiPDF,
                                                   bool noJPEG, SaveFileKind fileKind, std::int32_t changeFileSize,
                                                   std::int32_t fileSize, std::int32_t mailAppl, bool searchablePDF,
                                                   std::int32_t pdfRegCode, const QString& titleName)
{
    setWindowTitle(titleName);
    // The dialog is reused, so a view left by an earlier mInitDlog() is dropped.
    mContentView = nullptr;
    mPdf.searchable = searchablePDF;
    mPdf.regCode = pdfRegCode;
    mChangeFileSize = changeFileSize;
    mFileSize = fileSize;
    fillKinds(noMultiPDF, noJPEG);
    const int pdfItem = noJPEG ? 0 : 1;
    int item = 0;
    // With JPEG offered, MultiPdf selects entry 2, or entry 1 (single PDF) when MultiPdf is left
    // out. Kinds other than the two PDF ones select entry 0.
    if (fileKind == SaveFileKind::MultiPdf)
        item = noMultiPDF ? pdfItem : pdfItem + 1;
    else if (fileKind == SaveFileKind::Pdf)
        item = pdfItem;
    mFileKindPop->setCurrentIndex(item);
    fillRest(name, destDir, mailAppl);
}

void mfpMailSendDlogDelegate::mInitDlogForOwnFiles(const QString& name, const QString& destDir, std::int32_t fileSize,
                                                   std::int32_t changeFileSize)
{
    // A negative changeFileSize means there are PDFs among the files. It is turned into a flag and
    // a switch that is off, so the check box gets a plain 0 or 1.
    mContainPDFFiles = changeFileSize < 0;
    mChangeFileSize = mContainPDFFiles ? 0 : changeFileSize;
    mFileSize = fileSize;
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    fillRest(SaveDialogParts::scanNameBase(name), SaveDialogParts::resolvedFolder(destDir), pref.mailApplKind);
}

void mfpMailSendDlogDelegate::fillRest(const QString& shownName, const QString& folder, std::int32_t mailer)
{
    // Set before updateSizeControls(), which reads it; the callers have already filled the kind
    // list and chosen its entry.
    mFileKind = mForm == Form::ChooseKind ? mCurrentFilePopKindIdx2FileKind() : SaveFileKind::KeepSource;
    mNameField->setText(shownName);
    mChangeFileSizeCB->setChecked(mChangeFileSize == 1);
    // The list has positions 0 to 2, so a stored -1 shows entry 0 and a 5 would show entry 2.
    mFileSizePop->setCurrentIndex(std::clamp(mFileSize, 0, 2));
    updateSizeControls();
    mDestDir = folder;
    // mDestDir keeps the folder itself; the text shows the path made from it, and ok() hands both
    // to the destination check.
    mSetDestPathText(mfp_File_MakePathTodaySubDir(1, mDestDir));
    mMailAppl = SaveDialogParts::fillMailPop(mMailPop, mailer);
}

int mfpMailSendDlogDelegate::mStartDialog()
{
    const int result = DialogService::shared().runModal(*this);
    // The dialog is only hidden, since the shared slot keeps it for the next run.
    hide();
    return result;
}

void mfpMailSendDlogDelegate::mAct_FileKindPop()
{
    mFileKind = mCurrentFilePopKindIdx2FileKind();
    // Switching between JPEG and a PDF kind changes which size controls and detail button apply.
    updateSizeControls();
}

void mfpMailSendDlogDelegate::mAct_ChangeFileSize()
{
    mChangeFileSize = mChangeFileSizeCB->isChecked() ? 1 : 0;
    updateSizeControls();
}

void mfpMailSendDlogDelegate::updateSizeControls()
{
    // Only JPEG files are reduced: not a PDF kind, nor files among which
    // there are PDFs.
    const bool jpeg = mForm == Form::ChooseKind ? mFileKind == SaveFileKind::Jpeg : !mContainPDFFiles;
    // The switch keeps its own value while a PDF kind is chosen: with mChangeFileSize 1, picking
    // Pdf disables the size list, and going back to Jpeg enables it again.
    const bool reduce = jpeg && mChangeFileSize == 1;
    mChangeFileSizeCB->setEnabled(jpeg);
    mFileSizePop->setEnabled(reduce);
    mFileSize_Title->setEnabled(reduce);
    if (mForm == Form::ChooseKind) {
        mDetail.showFor(mFileKind, jpeg);
        return;
    }
    // The quality sheet is for reduced JPEG copies: with PDFs among the files
    // nothing is reduced, so the button goes out of sight.
    mDetail.jpeg->setVisible(jpeg);
    if (jpeg)
        mDetail.jpeg->setEnabled(reduce);
}

void mfpMailSendDlogDelegate::mSetDestPathText(const QString& path)
{
    mParts.showPath(path);
}

void mfpMailSendDlogDelegate::mAct_SelectDestDir()
{
    // When no folder is chosen, the shown path stays as it was.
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
    // Files in their own kind pass the folder check as JPEG: the picture
    // check of the PDF kinds does not apply.
    const SaveFileKind kind = mForm == Form::ChooseKind ? mCurrentFilePopKindIdx2FileKind() : SaveFileKind::Jpeg;
    // A refused folder or name returns without done(), so the dialog stays open for correction.
    // The name, kind, size and mail application are stored only after both checks pass.
    if (!SaveDialogParts::acceptDestination(this, mDestDir, mDestPath->text(), kind, mContentView, mMediaMode))
        return;
    const QString name = mNameField->text();
    if (!SaveDialogParts::acceptName(this, mDestDir, name, mNameField))
        return;
    mName = name;
    if (mForm == Form::ChooseKind)
        mFileKind = kind;
    // A PDF goes as it is: -1 tells the job there is nothing to reduce.
    if (kind == SaveFileKind::Jpeg) {
        // Files in their own kind take this branch too; with PDFs among them the switch was
        // cleared by the init call and is disabled, so 0 is stored.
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
    // Nothing is rolled back: a kind, size switch or folder changed meanwhile stays in the members
    // until the next init call.
    done(0);
}
