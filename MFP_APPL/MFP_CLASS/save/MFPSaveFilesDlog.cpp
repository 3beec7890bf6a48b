/*
 * Extends the save-as-PDF dialog with turn and Exif buttons and with a file-kind list supplied by
 * the caller. mInitDlog loads the fields and the table that maps list items to kinds;
 * mAct_ChangeFileKindPop then keeps mFileKind, the buttons and the strip in step with the chosen
 * item. The strip's order and pending turns live in the preview controller and are read from there
 * when needed. ok() runs its checks one after another, each able to leave the dialog open, and has
 * the turns written only after them. The setters that mInitDlog resets have to be called after it.
 */
#include "MFPSaveFilesDlog.h"

#include "ExifSettingDlogController.h"
#include "MFPSavePreviewController.h"
#include "OneClickJobAccess.h"
#include "SaveDialogParts.h"
#include "mfpSavePDFPreviewController.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "OutputLimits.h"
#include "mfpAlert.h"
#include "mfpUtil.h"

#include "LocalizedString.h"
#include "SharedSlot.h"
#include "mfpFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// constinit makes the slot ready before any code runs, so shared() does not depend on the order of
// static initialisers.
constinit SharedSlot<MFPSaveFilesDlog> sharedMFPSaveFilesDlogSlot;

QString saveFilesText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

bool isAnyPdfKind(SaveFileKind kind)
{
    return kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf || kind == SaveFileKind::AddPdf;
}

// Handed to the base constructor so that the strip it holds is an MFPSavePreviewController;
// preview() relies on this for its unchecked cast.
std::unique_ptr<mfpSavePDFPreviewController> makeTurningPreview(mfpSavePDFDlog* dialog)
{
    return std::make_unique<MFPSavePreviewController>(dialog);
}

} // namespace

MFPSaveFilesDlog& MFPSaveFilesDlog::shared()
{
    return sharedMFPSaveFilesDlogSlot.get();
}

void MFPSaveFilesDlog::setSharedForTest(std::unique_ptr<MFPSaveFilesDlog> dialog)
{
    sharedMFPSaveFilesDlogSlot.set(std::move(dialog));
}

MFPSaveFilesDlog::MFPSaveFilesDlog()
    : mfpSavePDFDlog(&makeTurningPreview)
{
    // The base registered itself as the save-as-PDF dialog; this is another one.
    if (mfpSavePDFDlog::registered() == this)
        mfpSavePDFDlog::registered() = nullptr;
    setObjectName(QStringLiteral("MFPSaveFilesDlog"));
    setWindowTitle(saveFilesText("IDS_SUB_MSG_4"));
    mHeadInfo->setText(saveFilesText("IDS_KEEP1_MSG_4"));
    mPDFSettingButton->setToolTip(saveFilesText("IDS_KEEP2_MSG_7"));

    auto* row = new QHBoxLayout;
    // "IDS_KEEP1_MSG_21" already asks whether to close without saving.
    mRotateLeftButton = new QPushButton(saveFilesText("IDS_KEEP1_ROTATE_LEFT"), this);
    mRotateLeftButton->setObjectName(QStringLiteral("mRotateLeftButton"));
    mRotateLeftButton->setToolTip(saveFilesText("IDS_SCAN2_MSG_3"));
    mRotateRightButton = new QPushButton(saveFilesText("IDS_KEEP1_MSG_22"), this);
    mRotateRightButton->setObjectName(QStringLiteral("mRotateRightButton"));
    mRotateRightButton->setToolTip(saveFilesText("IDS_SCAN2_MSG_2"));
    mExifSettingButton = new QPushButton(saveFilesText("IDS_DLG6_MSG_1"), this);
    mExifSettingButton->setObjectName(QStringLiteral("mExifSettingButton"));
    mExifSettingButton->setToolTip(saveFilesText("IDS_TESRX_MSG_95"));
    row->addWidget(mRotateLeftButton);
    row->addWidget(mRotateRightButton);
    row->addStretch();
    row->addWidget(mExifSettingButton);
    // Below the strip, above OK and Cancel.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // count() - 1 puts the row before the column's last item: with five items it goes in at index
    // 4 and the old last item moves to 5. The cast above needs the base's layout to be a
    // QVBoxLayout.
    column->insertLayout(column->count() - 1, row);

    connect(mRotateLeftButton, &QPushButton::clicked, this, [this] { mAct_RotateLeft(); });
    connect(mRotateRightButton, &QPushButton::clicked, this, [this] { mAct_RotateRight(); });
    connect(mExifSettingButton, &QPushButton::clicked, this, [this] { mAct_OpenExifSetting(); });
    MFPSaveFilesDlog::registered() = this;
}

// Compares before clearing, so that destroying an older instance does not drop the registration of
// one made after it.
MFPSaveFilesDlog::~MFPSaveFilesDlog()
{
    if (MFPSaveFilesDlog::registered() == this)
        MFPSaveFilesDlog::registered() = nullptr;
}

MFPSavePreviewController& MFPSaveFilesDlog::preview() const
{
    return static_cast<MFPSavePreviewController&>(*previewController());
}

// mInitDlog touches neither the JPEG quality nor the two size limits, so the values of the
// previous run stay in force unless they are set again.
void MFPSaveFilesDlog::mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality,
                                              std::int32_t pdfCorrection, bool pdfQualityAvailable)
{
    mJPEGQuality = jpegQuality;
    mPdf.preset(pdfQuality, pdfCorrection, pdfQualityAvailable);
}

// Also called by the preview's setRotate, as a turn can change whether the pages fit. The flags
// are looked at when a kind is chosen; the kind already chosen is not checked again here.
void MFPSaveFilesDlog::mSetLimitSize(bool pictOK, bool pdfOK)
{
    mValidPict = pictOK;
    mValidPDF = pdfOK;
}

void MFPSaveFilesDlog::mInitDlog(const QString& name, const QString& destDir,
                                 const std::vector<SaveFileKind>& fileKindList, SaveFileKind fileKind, bool saveTo,
                                 bool launchDoc, bool searchablePDF, std::int32_t pdfRegCode)
{
    mHasTwiceBitImage = false;
    _isShowNoSaveAlert = true;
    mCreateTodayDir = saveTo;
    mLaunchAppl = launchDoc;
    mPdf.searchable = searchablePDF;
    mPdf.regCode = pdfRegCode;
    mFileKind = fileKind;
    {
        // Filling the field re-labels the strip; nothing is shown yet.
        const QSignalBlocker quiet(mFileName);
        mFileName->setText(SaveDialogParts::throughStr255(SaveDialogParts::scanNameBase(name)));
    }

    mFileKindPop->clear();
    mPopToKindTable.fill(SaveFileKind::Jpeg);
    mCurrentFileKindPopIndex = 0;
    bool pdfOnly = true;
    int selected = 0;
    for (const SaveFileKind kind : fileKindList) {
        const char* key = SaveDialogParts::kindItemKey(kind);
        // Items are numbered as they are added, not by their place in the caller's list: for Jpeg,
        // a kind without a key, then Pdf, Pdf becomes item 1 and table entry 1. The size test
        // keeps the index inside the table.
        if (!key || mFileKindPop->count() == int(mPopToKindTable.size()))
            continue;
        const int item = mFileKindPop->count();
        mFileKindPop->addItem(saveFilesText(key), int(kind));
        mPopToKindTable[std::size_t(item)] = kind;
        // MultiPdf is preselected only if no kind other than a PDF one came before it: Pdf,
        // MultiPdf selects item 1, while Jpeg, MultiPdf stays at item 0.
        if (!isAnyPdfKind(kind))
            pdfOnly = false;
        else if (kind == SaveFileKind::MultiPdf && pdfOnly)
            selected = item;
        // This is the item a refused choice falls back to; it stays 0 when fileKind is not among
        // the offered kinds.
        if (kind == fileKind)
            mCurrentFileKindPopIndex = item;
    }
    mFileKindPop->setCurrentIndex(selected);

    setWindowTitle(saveFilesText(pdfOnly ? "IDS_SUB_MSG_5" : "IDS_SUB_MSG_4"));
    mHeadInfo->setText(saveFilesText(pdfOnly ? "IDS_KEEP1_MSG_5" : "IDS_KEEP1_MSG_4"));
    mExifSettingButton->setEnabled(!pdfOnly);
    mPDFSettingButton->setToolTip(saveFilesText(pdfOnly ? "IDS_KEEP2_MSG_6" : "IDS_KEEP2_MSG_7"));

    mPrevFileKind = fileKind;
    mDestDir = SaveDialogParts::resolvedFolder(destDir);
    // Today's sub-folder goes into the displayed path only. mDestDir stays the folder above it,
    // and ok() derives the sub-folder from it again.
    mSetDestPathText(saveTo ? mfp_File_MakePathTodaySubDir(0, mDestDir) : mDestDir);
    mCreateTodayDirCB->setChecked(saveTo);
}

QString MFPSaveFilesDlog::mGetSourcePDFPath() const
{
    return previewController()->sourcePDFPath();
}

// A refused kind puts the list back to the last accepted item and returns before mFileKind, the
// buttons or the strip are changed.
void MFPSaveFilesDlog::mAct_ChangeFileKindPop()
{
    const int item = mFileKindPop->currentIndex();
    // currentIndex() is -1 while the list is empty and would index outside the table.
    if (item < 0)
        return;
    const SaveFileKind kind = mPopToKindTable[std::size_t(item)];
    if (isAnyPdfKind(kind) && !mValidPDF) {
        const QString key = QStringLiteral("IDS_TESRX_MSG_105");
        mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(OutputLimits::kPdfMaxSide), this);
        mFileKindPop->setCurrentIndex(mCurrentFileKindPopIndex);
        return;
    }
    if (kind == SaveFileKind::Pict && !mValidPict) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), this, nullptr);
        mFileKindPop->setCurrentIndex(mCurrentFileKindPopIndex);
        return;
    }
    mCurrentFileKindPopIndex = item;
    mFileKind = kind;
    switch (kind) {
    case SaveFileKind::Jpeg:
        mPDFSettingButton->setToolTip(saveFilesText("IDS_KEEP2_MSG_7"));
        mPDFSettingButton->setEnabled(!CoreAccess::current().mGetCurrentJHST());
        mExifSettingButton->setEnabled(true);
        break;
    case SaveFileKind::Tiff:
    case SaveFileKind::Pict:
        mPDFSettingButton->setToolTip(QString());
        mPDFSettingButton->setEnabled(false);
        mExifSettingButton->setEnabled(false);
        break;
    case SaveFileKind::Pdf:
    case SaveFileKind::MultiPdf:
    case SaveFileKind::AddPdf:
        mPDFSettingButton->setToolTip(saveFilesText("IDS_KEEP2_MSG_6"));
        mPDFSettingButton->setEnabled(true);
        mExifSettingButton->setEnabled(false);
        break;
    default:
        return;
    }
    previewController()->changeMode(kind, !mHasDialog);
    // Choosing AddPdf leaves mPrevFileKind at the kind recorded before it.
    if (kind != SaveFileKind::AddPdf)
        mPrevFileKind = kind;
}

// Does nothing for TIFF and PICT, which have no detail sheet and whose detail button is disabled.
void MFPSaveFilesDlog::mAct_SettingPDF()
{
    if (isAnyPdfKind(mFileKind))
        SaveDialogParts::runPdfSettingSheet(this, mPdf, _detailSettingAvailable);
    else if (mFileKind == SaveFileKind::Jpeg)
        SaveDialogParts::runJpegSettingSheet(this, mJPEGQuality);
}

void MFPSaveFilesDlog::mAct_RotateLeft()
{
    // One quarter turn to the left is the same as three to the right, so setRotate only ever has
    // to add.
    preview().setRotate(3, mFileKind);
}

void MFPSaveFilesDlog::mAct_RotateRight()
{
    preview().setRotate(1, mFileKind);
}

// The ids are the pages' positions in the scan: with three pages and the last one dragged to the
// front, the result is 2, 0, 1.
QList<std::int32_t> MFPSaveFilesDlog::pageOrder() const
{
    QList<std::int32_t> order;
    for (const auto& page : previewController()->dataArray())
        order.append(page.itemID);
    return order;
}

// Ids and labels are both taken in strip order, so the same index in each means the same page.
// With no page selected the first one is passed; if several were marked, the last would count.
void MFPSaveFilesDlog::mAct_OpenExifSetting()
{
    const auto& pages = previewController()->dataArray();
    std::int32_t selected = 0;
    for (int position = 0; position < pages.size(); ++position) {
        if (pages.at(position).selected)
            selected = position;
    }
    ExifSettingDlogController& exif = ExifSettingDlogController::sharedExifSettingDlogController();
    exif.setFileList(pageOrder());
    exif.open(preview().getFileNames(), selected);
}

// A return before rotateImage leaves the page files alone, which is why the checks and the AddPdf
// confirmation all come first. The results are meaningful only once done(1) is reached, as some
// members are already set when a later step returns.
void MFPSaveFilesDlog::ok()
{
    // The engine saves in the strip's order whatever becomes of this OK.
    if (OneClickJobAccess* job = OneClickJobAccess::running())
        job->setFileList(pageOrder());
    if (mFileKind == SaveFileKind::AddPdf) {
        if (mFileName->text().isEmpty()) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_9"), QString(), this, nullptr);
            return;
        }
        if (previewController()->sourcePDFPath().isNull()) {
            previewController()->invalidPDF();
            return;
        }
    }
    if (!mfp_Util_CheckFilePath(mDestDir, true, this))
        return;
    // The sub-folder is checked after its parent, and only when the box is ticked, because
    // otherwise nothing goes into it.
    if (mCreateTodayDirCB->isChecked()
        && !mfp_Util_CheckFilePath(mfp_File_MakePathTodaySubDir(0, mDestDir), false, this))
        return;
    const int item = mFileKindPop->currentIndex();
    if (item < 0)
        return;
    // The kind is taken again from the visible item, since mInitDlog can preselect an item other
    // than that of the fileKind it was given.
    mFileKind = mPopToKindTable[std::size_t(item)];
    if (SaveDialogParts::kindItemKey(mFileKind) == nullptr)
        return;
    const QString name = mFileName->text();
    if (!SaveDialogParts::acceptName(this, mDestDir, name, mFileName))
        return;
    mNameFile = name;
    // Filled by every set-up and by the folder chooser; empty only if those failed.
    if (destPathText().isEmpty())
        return;
    mCreateTodayDir = mCreateTodayDirCB->isChecked();
    // After OK the caller finds false here, whatever launchDoc was passed to mInitDlog.
    mLaunchAppl = false;
    if (mFileKind == SaveFileKind::AddPdf) {
        const QString key = QStringLiteral("IDS_SAVEPDF_MSG_28");
        const QString pdf = QFileInfo(previewController()->sourcePDFPath()).fileName();
        if (!mfp_Alert_StdOkCancelAlert_Filled(1, key, LocalizedString(key).arg(pdf), this))
            return;
    }
    // A page that cannot be turned is not saved unturned: its write error
    // was shown and the dialog stays open.
    if (preview().rotateImage() != kNoErr)
        return;
    // This alert only informs; the dialog closes with OK after it.
    if (mHasTwiceBitImage && (mFileKind == SaveFileKind::Jpeg || mFileKind == SaveFileKind::Pict))
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_TESRX_MSG_107"), QString(), this, nullptr);
    previewController()->stopTimer();
    previewController()->ending();
    done(1);
}

// Declining the alert keeps the dialog open. Pending turns are never written on this path, but
// pages already turned by an OK that failed part-way keep their turn.
void MFPSaveFilesDlog::cancel()
{
    if (_isShowNoSaveAlert
        && !mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR2_MSG_5"), QString(), nullptr))
        return;
    previewController()->stopTimer();
    previewController()->ending();
    done(0);
}

// Hides the base's function of the same name, which has a slot of its own, so the base's must be
// called with its class name. Returning a reference lets the constructor and destructor assign to
// the slot.
MFPSaveFilesDlog*& MFPSaveFilesDlog::registered()
{
    static MFPSaveFilesDlog* slot = nullptr;
    return slot;
}
