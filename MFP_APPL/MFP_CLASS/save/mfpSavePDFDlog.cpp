/*
 * Builds the save-as-PDF dialog and carries the user's choices from the controls into the result
 * fields. mInitDlog() must fill the controls before mStartDialog(), which puts the preview into
 * the matching mode and runs the modal loop. During the run, changes of kind, folder, sub-folder
 * box and name are passed on to the preview controller. ok() checks the input, stores the results
 * and closes; a check that fails leaves the dialog open.
 */
#include "mfpSavePDFDlog.h"

#include "SaveDialogParts.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSaveFileParam.h"
#include "mfpSavePDFPreviewController.h"

#include "MFPGlobalRecord.h"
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
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<mfpSavePDFDlog> sharedMfpSavePDFDlogSlot;

// The longest name a user may type, in UTF-16 units.
constexpr qsizetype kMaxNameLength = 64;

QString savePdfText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

std::unique_ptr<mfpSavePDFPreviewController> makeOwnPreview(mfpSavePDFDlog* dialog)
{
    return std::make_unique<mfpSavePDFPreviewController>(dialog);
}

// Cuts only the last extension: "a.tar.gz" gives "a.tar". The dot must lie at least one character
// after the start of the last path part, so ".profile" (dot 0, slash -1) and "v1.2/readme" (dot 2,
// slash 4) come back whole.
QString withoutExtension(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? name.left(dot) : name;
}

} // namespace

mfpSavePDFDlog& mfpSavePDFDlog::shared()
{
    return sharedMfpSavePDFDlogSlot.get();
}

void mfpSavePDFDlog::setSharedForTest(std::unique_ptr<mfpSavePDFDlog> dialog)
{
    sharedMfpSavePDFDlogSlot.set(std::move(dialog));
}

mfpSavePDFDlog::mfpSavePDFDlog()
{
    build(&makeOwnPreview);
}

mfpSavePDFDlog::mfpSavePDFDlog(std::unique_ptr<mfpSavePDFPreviewController> (*makePreview)(mfpSavePDFDlog*))
{
    build(makePreview);
}

mfpSavePDFDlog::~mfpSavePDFDlog()
{
    // The slot may already hold a dialog made later, which must stay registered when this one
    // goes.
    if (mfpSavePDFDlog::registered() == this)
        mfpSavePDFDlog::registered() = nullptr;
    // The strip's widgets belong to the dialog's widget tree; the controller goes first.
    mPreviewController.reset();
}

void mfpSavePDFDlog::build(std::unique_ptr<mfpSavePDFPreviewController> (*makePreview)(mfpSavePDFDlog*))
{
    setObjectName(QStringLiteral("mfpSavePDFDlog"));
    setWindowTitle(savePdfText("IDS_SAVEPDF_MSG_1"));
    auto* layout = new QVBoxLayout(this);
    mHeadInfo = new QLabel(savePdfText("IDS_SAVEPDF_MSG_2"), this);
    mHeadInfo->setWordWrap(true);
    layout->addWidget(mHeadInfo);

    auto* grid = new QGridLayout;
    mDest_Title = new QLabel(savePdfText("IDS_SAVEPDF_MSG_18"), this);
    mDestPath = new QLineEdit(this);
    mDestPath->setObjectName(QStringLiteral("mDestPath"));
    mDestPath->setReadOnly(true);
    mSelectDirButton = new QPushButton(savePdfText("IDS_SAVEPDF_MSG_12"), this);
    mSelectDirButton->setToolTip(savePdfText("IDS_KEEP2_MSG_3"));
    grid->addWidget(mDest_Title, 0, 0);
    grid->addWidget(mDestPath, 0, 1);
    grid->addWidget(mSelectDirButton, 0, 2);
    mCreateTodayDirCB = new QCheckBox(savePdfText("IDS_SAVEPDF_MSG_20"), this);
    mCreateTodayDirCB->setObjectName(QStringLiteral("mCreateTodayDirCB"));
    mCreateTodayDirCB->setToolTip(savePdfText("IDS_KEEP2_MSG_4"));
    grid->addWidget(mCreateTodayDirCB, 1, 1, 1, 2);
    mFileKindPop_Title = new QLabel(savePdfText("IDS_SAVEPDF_MSG_3"), this);
    mFileKindPop = new QComboBox(this);
    mFileKindPop->setObjectName(QStringLiteral("mFileKindPop"));
    mFileKindPop->setToolTip(savePdfText("IDS_KEEP2_MSG_2"));
    mPDFSettingButton = new QPushButton(savePdfText("IDS_ONECLICK_DLG_MSG_80"), this);
    mPDFSettingButton->setObjectName(QStringLiteral("mPDFSettingButton"));
    mPDFSettingButton->setToolTip(savePdfText("IDS_KEEP2_MSG_6"));
    grid->addWidget(mFileKindPop_Title, 2, 0);
    grid->addWidget(mFileKindPop, 2, 1);
    grid->addWidget(mPDFSettingButton, 2, 2);
    mFileName_Title = new QLabel(savePdfText("IDS_SAVEPDF_MSG_17"), this);
    mFileName = new QLineEdit(this);
    mFileName->setObjectName(QStringLiteral("mFileName"));
    mFileName->setToolTip(savePdfText("IDS_KEEP2_MSG_1"));
    grid->addWidget(mFileName_Title, 3, 0);
    grid->addWidget(mFileName, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // The open-after-saving switch is never offered here.
    mLaunchApplCB = new QCheckBox(this);
    mLaunchApplCB->hide();

    // The controller is handed the dialog while it is being built, so the controls above must
    // exist by now. It must itself exist before the name field's textChanged is connected, as that
    // handler uses it without a check.
    mPreviewController = makePreview(this);
    layout->addWidget(mPreviewController->previewArea());

    addDialogButtonRow(this, layout, savePdfText("IDS_SAVEPDF_MSG_21"), savePdfText("IDS_SAVEPDF_MSG_22"), [this] { ok(); },
                       [this] { cancel(); }, &mOK, &mCancel);

    // activated and clicked fire for the user's actions, not for setCurrentIndex() or
    // setChecked(), so mInitDlog() can fill these controls without running the handlers.
    // textChanged fires for setText() as well, which is why the name field needs a signal blocker
    // there.
    connect(mFileKindPop, &QComboBox::activated, this, [this] { mAct_ChangeFileKindPop(); });
    connect(mSelectDirButton, &QPushButton::clicked, this, [this] { mAct_SelectDestDir(); });
    connect(mPDFSettingButton, &QPushButton::clicked, this, [this] { mAct_SettingPDF(); });
    connect(mCreateTodayDirCB, &QCheckBox::clicked, this, [this] { mAct_TodayDirCB(); });
    connect(mFileName, &QLineEdit::textChanged, this, [this] { mPreviewController->controlTextDidChange(); });

    mNameFile.clear();
    mDestDir.clear();
    mPdf.searchable = true;
    mPdf.regCode = RegionCode::current();
    mfpSavePDFDlog::registered() = this;
}

void mfpSavePDFDlog::mSetDetailSettingParam(std::int32_t pdfQuality, std::int32_t pdfCorrection,
                                            bool pdfQualityAvailable)
{
    mPdf.preset(pdfQuality, pdfCorrection, pdfQualityAvailable);
}

void mfpSavePDFDlog::mInitDlog(const QString& name, const QString& destDir, bool noMultiPDF, SaveFileKind,
                               bool saveTo, bool launchDoc, bool searchablePDF, std::int32_t pdfRegCode)
{
    mCreateTodayDir = saveTo;
    mLaunchAppl = launchDoc;
    mPdf.searchable = searchablePDF;
    mPdf.regCode = pdfRegCode;
    {
        // Filling the field re-labels the strip; nothing is shown yet.
        const QSignalBlocker quiet(mFileName);
        mFileName->setText(SaveDialogParts::throughStr255(withoutExtension(name)));
    }

    // The multi-page kind is offered first whenever it is offered, whatever
    // kind the caller passed.
    mNoMultiPDF = noMultiPDF;
    // The kind travels as item data because positions shift: index 1 is MultiPdf when that is
    // offered and AddPdf when it is not.
    mFileKindPop->clear();
    mFileKindPop->addItem(savePdfText("IDS_KEEP1_MSG_11"), int(SaveFileKind::Pdf));
    if (!noMultiPDF)
        mFileKindPop->addItem(savePdfText("IDS_KEEP1_MSG_12"), int(SaveFileKind::MultiPdf));
    mFileKindPop->addItem(savePdfText("IDS_KEEP1_MSG_110"), int(SaveFileKind::AddPdf));
    mFileKind = noMultiPDF ? SaveFileKind::Pdf : SaveFileKind::MultiPdf;
    mFileKindPop->setCurrentIndex(noMultiPDF ? 0 : 1);
    mPrevFileKind = mFileKind;

    // mDestDir keeps the base folder; today's sub-folder appears only in the shown path, so
    // switching the box can add or drop it without taking the path apart.
    mDestDir = SaveDialogParts::resolvedFolder(destDir);
    mSetDestPathText(saveTo ? mfp_File_MakePathTodaySubDir(0, mDestDir) : mDestDir);
    mCreateTodayDirCB->setChecked(saveTo);
}

int mfpSavePDFDlog::mStartDialog()
{
    // Needed because mInitDlog() sets the pop-up without a signal. It runs while mHasDialog is
    // still false, so changeMode() gets true as its second argument here and false for changes the
    // user makes during the run.
    mAct_ChangeFileKindPop();
    mHasDialog = true;
    const int result = DialogService::shared().runModal(*this);
    mHasDialog = false;
    hide();
    return result;
}

SaveFileKind mfpSavePDFDlog::kindOfPopupItem(int item) const
{
    const QVariant kind = item >= 0 ? mFileKindPop->itemData(item) : QVariant();
    return static_cast<SaveFileKind>(kind.isValid() ? kind.toInt() : 0);
}

bool mfpSavePDFDlog::fileNameFieldInWindow() const
{
    // isHidden() tells whether the field itself was hidden, so the answer is right even before the
    // dialog is on screen, when isVisible() would be false.
    return !mFileName->isHidden();
}

void mfpSavePDFDlog::putFileNameFieldInWindow()
{
    mFileName->setVisible(true);
    mFileName_Title->setVisible(true);
}

void mfpSavePDFDlog::mSetLimitSize(bool, bool)
{
}

void mfpSavePDFDlog::mAct_ChangeFileKindPop()
{
    const SaveFileKind kind = kindOfPopupItem(mFileKindPop->currentIndex());
    if (kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf) {
        putFileNameFieldInWindow();
        mFileKind = kind;
        mPreviewController->changeMode(kind, !mHasDialog);
        // Only Pdf and MultiPdf are remembered: after MultiPdf and then AddPdf, mFileKind is
        // AddPdf while mPrevFileKind is still MultiPdf.
        mPrevFileKind = kind;
    } else if (kind == SaveFileKind::AddPdf) {
        mFileKind = kind;
        mPreviewController->changeMode(kind, !mHasDialog);
    }
}

void mfpSavePDFDlog::mSetDestPathText(const QString& path)
{
    mDestPath->setText(path);
    mDestPath->setToolTip(path);
}

QString mfpSavePDFDlog::destPathText() const
{
    return mDestPath->text();
}

void mfpSavePDFDlog::mAct_SelectDestDir()
{
    if (!SaveDialogParts::chooseFolder(this, &mDestDir))
        return;
    mSetDestPathText(mCreateTodayDir ? mfp_File_MakePathTodaySubDir(0, mDestDir) : mDestDir);
    mPreviewController->setPreviewMatrixText(mFileKind);
}

void mfpSavePDFDlog::mAct_TodayDirCB()
{
    const bool today = mCreateTodayDirCB->isChecked();
    mSetDestPathText(today ? mfp_File_MakePathTodaySubDir(0, mDestDir) : mDestDir);
    // Set before checkSubDir(), so that the flag, the box and the shown path already agree when
    // the preview is told.
    mCreateTodayDir = today;
    mPreviewController->checkSubDir();
}

void mfpSavePDFDlog::mAct_SettingPDF()
{
    SaveDialogParts::runPdfSettingSheet(this, mPdf, _detailSettingAvailable);
}

QString mfpSavePDFDlog::nameProblem(const QString& folder, const QString& name)
{
    // The first problem found decides the message. Short names such as "a/b", "a:b" and ".a" end
    // at the last check, while a dot further in, as in "v1.2", is allowed.
    if (name.isEmpty())
        return QStringLiteral("IDS_ERROR9_MSG_9");
    if (mfp_Util_GetNumBytesOfNSString(name) > kMaxNameLength)
        return QStringLiteral("IDS_ERROR9_MSG_8");
    if (!mfp_Util_ValidateFilePathLen(folder + QLatin1Char('/') + name))
        return QStringLiteral("IDS_ERROR13_MSG_1");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.')))
        return QStringLiteral("IDS_ERROR4_MSG_11");
    return {};
}

// Every early return leaves the dialog open for another try. Only done(1) ends the modal run, so
// the fields may be written before the final question: callers read them after a result of 1.
void mfpSavePDFDlog::ok()
{
    if (mFileKind == SaveFileKind::AddPdf) {
        if (mFileName->text().isEmpty()) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_9"), QString(), this, nullptr);
            return;
        }
        if (mPreviewController->sourcePDFPath().isNull()) {
            mPreviewController->invalidPDF();
            return;
        }
    }
    if (!mfp_Util_CheckFilePath(mDestDir, true, this))
        return;
    if (mCreateTodayDirCB->isChecked() && !mfp_Util_CheckFilePath(mfp_File_MakePathTodaySubDir(0, mDestDir), false, this))
        return;
    // The pop-up has the last word on the kind, because mFileKind can also be set from outside
    // through setSavePDFFileKind().
    mFileKind = kindOfPopupItem(mFileKindPop->currentIndex());
    if (mFileKind != SaveFileKind::Pdf && mFileKind != SaveFileKind::MultiPdf && mFileKind != SaveFileKind::AddPdf)
        return;
    const QString name = mFileName->text();
    if (!SaveDialogParts::acceptName(this, mDestDir, name, mFileName))
        return;
    mNameFile = name;
    // Filled by every set-up and by the folder chooser; empty only if those failed.
    if (mDestPath->text().isEmpty())
        return;
    mCreateTodayDir = mCreateTodayDirCB->isChecked();
    // The launch box is hidden, so the flag given to mInitDlog() does not survive an OK.
    mLaunchAppl = false;
    // Adding pages changes a PDF that already exists, so the user confirms it by file name, after
    // the other checks have passed.
    if (mFileKind == SaveFileKind::AddPdf) {
        const QString key = QStringLiteral("IDS_SAVEPDF_MSG_28");
        const QString pdf = QFileInfo(mPreviewController->sourcePDFPath()).fileName();
        if (!mfp_Alert_StdOkCancelAlert_Filled(1, key, LocalizedString(key).arg(pdf), this))
            return;
    }
    // The preview is shut down before the modal run ends; cancel() keeps the same order.
    mPreviewController->stopTimer();
    mPreviewController->ending();
    done(1);
}

void mfpSavePDFDlog::cancel()
{
    mPreviewController->stopTimer();
    mPreviewController->ending();
    done(0);
}

void mfpSavePDFDlog::windowDidBecomeKey()
{
    // Activation can come several times in one run, for instance on return from another window.
    // Outside mStartDialog() the timer is not started, since ok() and cancel() are what stop it.
    if (mHasDialog)
        mPreviewController->startTimer();
}

void mfpSavePDFDlog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only the gain
    // counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        windowDidBecomeKey();
}

mfpSavePDFDlog*& mfpSavePDFDlog::registered()
{
    static mfpSavePDFDlog* slot = nullptr;
    return slot;
}
