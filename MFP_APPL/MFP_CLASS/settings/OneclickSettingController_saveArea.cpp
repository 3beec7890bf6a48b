// The one-click settings' save box: automatic saving, the recent file names,
// the file kinds a kind may save as, the folder or the PDF pages are added
// to, and the format settings sheets behind the settings button.

#include "OneclickSettingController.h"
#include "OneclickSettingController_p.h"

#include "CoreAccess.h"
#include "CPDFImport.h"
#include "DialogService.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "MailerSelectDlogDelegate.h"
#include "mfpAlert.h"
#include "MFPAutoSaveCaution.h"
#include "MFPAutoSaveSettingDlog.h"
#include "MFPCustomTabViewItem.h"
#include "mfpFile.h"
#include "MFPGlobalRecord.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "MFPPCInfoManager.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSaveJob.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanUtil.h"
#include "mfpUtil.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "OneClickDDTextField.h"
#include "OneClickJobAccess.h"
#include "OneClickSettingRules.h"
#include "OneClickWindow.h"
#include "OneClickZoomPop.h"
#include "PreferenceManager.h"
#include "PrinterPrefCodec.h"
#include "SaveFolders.h"
#include "ScanSettingsRules.h"
#include "SFSTipsDialog.h"
#include "Startwick.h"
#include "Wiring.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSize>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

using namespace OneClickSettingsPrivate;

namespace {

// Keeps the save box and the kind's ScanActionInfo record in step. fillSaveArea loads the controls
// from the record, the setters write a user's choice back, and refreshFolderField redraws the
// folder row and the settings button from the result. Three things must agree: the items of
// w.fileKindPop, mFileKindRecordIndex, which turns an item's position into an index into the
// record's supportFileTypes, and info.curSpportFileID, which holds the chosen index.
// fillFileKindPop rebuilds them together, so it has to run again after a change of colour or
// driver choice, because both decide what is offered.
struct KeyOfCode {
    std::int64_t code;
    const char* key;
};

// Code 6 has no row here. A kind without a row gets a null key from keyOf, and fillFileKindPop
// then shows the title of code 0.
constexpr KeyOfCode kFileKindTitles[] = {
    {0, "IDS_DLG6_MSG_2"}, {1, "IDS_KEEP1_MSG_10"}, {2, "IDS_KEEP1_MSG_11"}, {3, "IDS_KEEP1_MSG_12"},
    {4, "IDS_KEEP1_MSG_110"}, {5, "IDS_KEEP1_MSG_23"}, {7, "IDS_KEEP1_MSG_14"},
};

const char* keyOf(std::span<const KeyOfCode> table, std::int64_t code)
{
    for (const KeyOfCode& row : table) {
        if (row.code == code)
            return row.key;
    }
    return nullptr;
}

} // namespace

// The folder is repaired before anything displays it, and setAutoSave comes last because it
// decides which of the filled controls are enabled. Signals are blocked control by control, since
// a toggled handler would otherwise treat the filling as a user's choice and write to the record.
void OneclickSettingController::fillSaveArea()
{
    ScanActionInfo& info = record(mKind);
    const bool mail = mKind == OneClickKind::Mail;
    // Mail has its own pair of captions. The PDF kinds and the remaining kinds share the caption
    // of the first button but differ in that of the second.
    w.autoSaveOn->setText(text(isPDF() ? "IDS_ONECLICK_MSG_22" : (mail ? "IDS_ONECLICK_MSG_29" : "IDS_ONECLICK_MSG_22")));
    w.autoSaveOff->setText(text(isPDF() ? "IDS_ONECLICK_MSG_23" : (mail ? "IDS_ONECLICK_MSG_30" : "IDS_ONECLICK_DLG_MSG_27")));
    {
        const QSignalBlocker block(w.fileNameCombo);
        w.fileNameCombo->clear();
        w.fileNameCombo->addItems(getFileNames());
        w.fileNameCombo->setCurrentIndex(0);
        // The popup asks for room for every recent name; the lower bound of 1 covers an empty
        // list.
        w.fileNameCombo->setMaxVisibleItems(std::max(1, int(getFileNames().size())));
    }
    {
        const QSignalBlocker block(w.todayFolderCheck);
        w.todayFolderCheck->setChecked(info.makeTodayDir != 0);
    }
    if (slotPath(info.folderURL).isEmpty() || !QFileInfo(slotPath(info.folderURL)).isDir()) {
        // An unset or vanished folder falls back to the application's save folder.
        const QString fallback = SaveFolders::resolveSaveDirPath(slotPath(info.folderURL));
        // With no fallback either, the record keeps the path it had.
        if (!fallback.isEmpty())
            storePath(info.folderURL, info.folderCStr, fallback);
    }
    refreshFolderField();
    fillFileKindPop();
    w.mailSizeTitle->setVisible(mail);
    w.mailSizePop->setVisible(mail);
    {
        const QSignalBlocker block(w.mailSizePop);
        w.mailSizePop->setCurrentIndex(itemForMailLimit(info));
    }
    {
        // Checking one button unchecks the other through their group, so both are blocked. A
        // button already in the wanted state would emit nothing anyway, which is why setAutoSave
        // is called directly below.
        const QSignalBlocker blockOn(w.autoSaveOn);
        const QSignalBlocker blockOff(w.autoSaveOff);
        (info.autoSave ? w.autoSaveOn : w.autoSaveOff)->setChecked(true);
    }
    setAutoSave(info.autoSave != 0);
}

// Rebuilds the offered kinds from the record, the colour and the driver flag. It also writes to
// the record: curSpportFileID ends on an item that is really offered, so a recorded kind that has
// dropped out of the list is replaced by the one the rules select.
void OneclickSettingController::fillFileKindPop()
{
    ScanActionInfo& info = record(mKind);
    const FileKindItems items = fileKindItems(info, currentType().color, currentType().uiscan != 0);
    const QSignalBlocker block(w.fileKindPop);
    w.fileKindPop->clear();
    mFileKindRecordIndex.clear();
    for (const FileKindItem& item : items.items) {
        const char* key = keyOf(kFileKindTitles, std::int64_t(item.kind));
        // The item carries the kind's code as its data; the folder row and the settings button
        // decide by that code, not by the position.
        w.fileKindPop->addItem(text(key ? key : "IDS_DLG6_MSG_2"), int(item.kind));
        // One push for each combo item, in the same order, keeps position i of the combo and entry
        // i of this vector on the same record index.
        mFileKindRecordIndex.push_back(item.recordIndex);
    }
    // With nothing to offer, the combo has no current item, the settings button goes off and the
    // record keeps its index.
    if (!items.items.empty()) {
        w.fileKindPop->setCurrentIndex(items.selected);
        info.curSpportFileID = mFileKindRecordIndex[std::size_t(items.selected)];
    }
    refreshFolderField();
}

// The row shows either the PDF that receives the pages or the save folder, depending on the kind
// chosen in the combo. It reads the combo and not curSpportFileID, so the combo must already show
// the new kind when this runs.
void OneclickSettingController::refreshFolderField()
{
    const ScanActionInfo& info = record(mKind);
    const bool addToPdf = w.fileKindPop->currentData().toInt() == int(SaveFileKind::AddPdf);
    QString path = addToPdf ? slotPath(info.addSrcFileURL) : slotPath(info.folderURL);
    // The dated subfolder is added only to the displayed text; folderURL stays the base folder.
    if (!addToPdf && info.makeTodayDir && !path.isEmpty())
        path = mfp_File_MakePathTodaySubDir(0, path);
    w.folderTitle->setText(text(addToPdf ? "IDS_SAVEPDF_MSG_11" : "IDS_KEEP1_MSG_6"));
    w.folderField->setText(path);
    w.folderField->setToolTip(path);
    w.todayFolderCheck->setEnabled(!addToPdf && info.autoSave);
    setSettingButtonEnable();
}

// Kinds that have no sheet in settingButton must be switched off here. A kind missing from this
// switch leaves the button enabled, so the two switches have to be changed together.
void OneclickSettingController::setSettingButtonEnable()
{
    bool enable = record(mKind).autoSave != 0 && w.fileKindPop->currentIndex() >= 0;
    if (enable) {
        switch (SaveFileKind(w.fileKindPop->currentData().toInt())) {
        case SaveFileKind::Jpeg:
            // The JPEG sheet is unavailable while mGetCurrentJHST() answers true.
            enable = !CoreAccess::current().mGetCurrentJHST();
            break;
        case SaveFileKind::Tiff:
        case SaveFileKind::Pict:
            enable = false;
            break;
        default:
            break;
        }
    }
    w.saveSettingButton->setEnabled(enable);
}

// Opens the sheet that belongs to the chosen kind, starting from the record's values. The JPEG and
// PDF sheets are copied back only when they answer 1, so any other answer leaves the record
// untouched.
void OneclickSettingController::settingButton()
{
    if (w.fileKindPop->currentIndex() < 0)
        return;
    ScanActionInfo& info = record(mKind);
    switch (SaveFileKind(w.fileKindPop->currentData().toInt())) {
    case SaveFileKind::Jpeg: {
        mfpJPEGSettingDlogDelegate& sheet = mfpJPEGSettingDlogDelegate::shared();
        if (sheet.mStartDlog(mWindow, info.jpegQuality) == 1)
            info.jpegQuality = std::int16_t(sheet.mGetQuality());
        break;
    }
    case SaveFileKind::Pdf:
    case SaveFileKind::MultiPdf:
    case SaveFileKind::AddPdf: {
        mfpPDFSettingDlogDelegate& sheet = mfpPDFSettingDlogDelegate::shared();
        const bool highCompression = isUsePDFHighCompression();
        // High compression needs both the general permission and a colour code other than 2; the
        // searchable option below is passed on only with the permission.
        sheet.mSetNewOption(info.pdfQuality, info.pdfCorrection, highCompression && currentType().color != 2);
        if (sheet.mStartDlog(mWindow, highCompression && info.pdfSearchable, info.pdfRegCode, highCompression) == 1) {
            info.pdfRegCode = std::int16_t(sheet.mGetPDFRegCode());
            info.pdfQuality = std::int16_t(sheet.mGetCompressType());
            info.pdfSearchable = sheet.mGetSearchable() ? 1 : 0;
            // Two switches share one number: 2 for tilt correction and 4 for rotation. Both on
            // gives 6, both off gives 0.
            info.pdfCorrection = std::int16_t((sheet.mGetTiltCorrect() ? 2 : 0) + (sheet.mGetRotate() ? 4 : 0));
        }
        break;
    }
    case SaveFileKind::Auto: {
        MFPAutoSaveSettingDlog& dialog = MFPAutoSaveSettingDlog::shared();
        // This dialog receives a pointer to the record itself, so nothing is copied back here
        // afterwards.
        dialog.initDialog(&info, CoreAccess::current().mGetCurrentJHST());
        dialog.mStartDlog(mWindow);
        break;
    }
    default:
        break;
    }
    if (mWindow)
        mWindow->raise();
}

// First switches the whole group on or off, then lets refreshFolderField narrow it. With TIFF
// chosen, for example, the loop enables the settings button and the refresh disables it again, so
// the refresh must stay after the loop.
void OneclickSettingController::setAutoSave(bool on)
{
    ScanActionInfo& info = record(mKind);
    info.autoSave = on ? 1 : 0;
    for (QWidget* control : {static_cast<QWidget*>(w.fileNameCombo), static_cast<QWidget*>(w.fileKindPop),
                             static_cast<QWidget*>(w.folderField), static_cast<QWidget*>(w.folderButton),
                             static_cast<QWidget*>(w.todayFolderCheck), static_cast<QWidget*>(w.saveSettingButton)})
        control->setEnabled(on);
    // Enabling the field must not make it editable: the path changes only through the choosers.
    w.folderField->setReadOnly(true);
    if (mKind == OneClickKind::Mail)
        w.mailSizePop->setEnabled(on);
    if (on)
        refreshFolderField();
}

void OneclickSettingController::setMakeTodaydir(bool on)
{
    record(mKind).makeTodayDir = on ? 1 : 0;
    refreshFolderField();
}

// When a user picks an item the combo has already moved, but the record still holds the previous
// choice. Comparing the two tells whether the add-to-PDF kind is being entered or left. The record
// is written only once the new choice stands.
void OneclickSettingController::setSaveKindItem(int item)
{
    if (item < 0 || std::size_t(item) >= mFileKindRecordIndex.size())
        return;
    {
        const QSignalBlocker block(w.fileKindPop);
        // The item must be current before selectPdfAddFile runs, because that method refreshes the
        // folder row from the combo.
        w.fileKindPop->setCurrentIndex(item);
    }
    ScanActionInfo& info = record(mKind);
    // An index outside supportFileTypes gives no kind, which compares unequal to AddPdf, so a bad
    // recorded index counts as some other kind.
    const auto kindOf = [&](std::int64_t recordIndex) {
        return recordIndex >= 0 && recordIndex < kNumSupportFileTypes
                   ? saveFileKindFromCode(info.supportFileTypes[recordIndex])
                   : std::nullopt;
    };
    const bool wasAddPdf = kindOf(info.curSpportFileID) == SaveFileKind::AddPdf;
    const bool addPdf = kindOf(mFileKindRecordIndex[std::size_t(item)]) == SaveFileKind::AddPdf;
    if (addPdf && !wasAddPdf) {
        // Adding pages needs a PDF to add them to: without one the choice is undone.
        const bool choose = mfp_Alert_CustomOkCabcelAlert_ResStr(2, QStringLiteral("IDS_SAVEPDF_MSG_23"), {},
                                                                  text("IDS_SAVEPDF_MSG_24"), text("IDS_SAVEPDF_MSG_25"));
        if (!choose || !selectPdfAddFile()) {
            // curSpportFileID has not been changed yet, so rebuilding the list from the record
            // undoes the choice.
            fillFileKindPop();
            return;
        }
    } else if (!addPdf && wasAddPdf && !mNameBeforePdf.isEmpty()) {
        w.fileNameCombo->setEditText(mNameBeforePdf);
        mNameBeforePdf.clear();
    }
    info.curSpportFileID = mFileKindRecordIndex[std::size_t(item)];
    refreshFolderField();
}

// Answers true only after a usable PDF has been stored. A cancelled chooser, a path that is not a
// file or a refused PDF leaves both the record and the file name as they were.
bool OneclickSettingController::selectPdfAddFile()
{
    ScanActionInfo& info = record(mKind);
    FileChooserRequest request;
    request.title = text("IDS_SAVEPDF_MSG_23");
    const QString current = slotPath(info.addSrcFileURL);
    request.startFolder = current.isEmpty() ? saveFolder() : QFileInfo(current).absolutePath();
    // All eight mixtures of upper and lower case are listed, for choosers that match the pattern
    // case by case.
    request.nameFilters = {QStringLiteral("PDF (*.PDF *.PDf *.PdF *.Pdf *.pDF *.pDf *.pdF *.pdf)")};
    request.parent = mWindow;
    const QStringList chosen = DialogService::shared().chooseFilesToOpen(request);
    if (chosen.isEmpty())
        return false;
    const QString path = QDir::cleanPath(chosen.first());
    if (!QFileInfo(path).isFile()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), {}, nullptr, nullptr);
        return false;
    }
    // Pages can be added only to a PDF this application wrote.
    if (!CPDFImport::PDFQueryOriginalFromURL(QUrl::fromLocalFile(path))) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_SAVEPDF_MSG_26"), {}, mWindow, nullptr);
        return false;
    }
    storePath(info.addSrcFileURL, info.addSrcFileCStr, path);
    // Only the first pick remembers the name. With "Scan" typed, picking a.pdf gives "a_NEW" and
    // then picking b.pdf gives "b_NEW"; leaving the kind still brings back "Scan".
    if (mNameBeforePdf.isEmpty())
        mNameBeforePdf = w.fileNameCombo->currentText();
    // completeBaseName drops only the last suffix, so "report.v2.pdf" becomes "report.v2_NEW".
    w.fileNameCombo->setEditText(QFileInfo(path).completeBaseName() + QStringLiteral("_NEW"));
    refreshFolderField();
    return true;
}

// The inverse of itemForMailLimit in fillSaveArea: the item's position alone stands for the pair
// of fields, so both must be written together.
void OneclickSettingController::setMailLimitItem(int item)
{
    const MailLimit limit = mailLimitForItem(item);
    ScanActionInfo& info = record(mKind);
    info.sendMailFileSize = limit.sendMailFileSize;
    info.changeSendFileSize = limit.changeSendFileSize ? 1 : 0;
}

// Does no check of its own; selectSavePath tests the folder before it calls this.
void OneclickSettingController::setSaveFolder(const QString& path)
{
    ScanActionInfo& info = record(mKind);
    storePath(info.folderURL, info.folderCStr, QDir::cleanPath(path));
    refreshFolderField();
}

QString OneclickSettingController::saveFolder() const
{
    return slotPath(record(mKind).folderURL);
}

void OneclickSettingController::setFileNameText(const QString& name)
{
    w.fileNameCombo->setEditText(name);
}

void OneclickSettingController::selectSavePath()
{
    FileChooserRequest request;
    request.title = text("IDS_KEEP1_MSG_6");
    request.startFolder = saveFolder();
    request.parent = mWindow;
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (chosen.isEmpty()) {
        refreshFolderField();
        return;
    }
    // A folder that cannot be written is never taken (the check has alerted).
    if (!mfp_Util_CheckFilePath(chosen, true, mWindow))
        return;
    setSaveFolder(chosen);
}
