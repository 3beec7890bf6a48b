/*
 * Supplies the widget groups and the checks from which several dialogs are assembled. The make
 * functions create widgets that belong to their Qt parent and return structs of plain pointers to
 * them, so a struct must not be used after its dialog is gone. The accept functions tell the user
 * about a failure themselves and return false, which leaves the caller nothing to do but stay
 * open. The setting sheets are shared objects that are loaded with values, run, and read back
 * after an OK. The mail pop-up is filled and read by two functions that depend on the same order
 * of entries.
 */
#include "SaveDialogParts.h"

#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSavePDFDlog.h"
#include "mfpSaveValidation.h"

#include "mfpAlert.h"
#include "mfpUtil.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "MacTypes.h"
#include "MFPGlobalRecord.h"
#include "Startwick.h"
#include "mfpFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The longest name a user may type, in UTF-16 units.
constexpr int kMaxNameLength = 64;

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

} // namespace

namespace SaveDialogParts {

QString resolvedFolder(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    // The canonical path of a folder that does not exist is empty; the absolute path is returned
    // then, with its links unresolved.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

QString throughStr255(QString name)
{
    Str255 bytes;
    // Takes one UTF-16 unit off the end per turn until the bytes fit. The test for an empty name
    // ends the loop even if the assignment still fails. Reading the name back from the bytes shows
    // the caller exactly what the stored form holds.
    while (!bytes.assign(name) && !name.isEmpty())
        name.chop(1);
    return bytes.toString();
}

const char* kindItemKey(SaveFileKind kind)
{
    switch (kind) {
    case SaveFileKind::Jpeg: return "IDS_DLG6_MSG_2";
    case SaveFileKind::Tiff: return "IDS_KEEP1_MSG_10";
    case SaveFileKind::Pdf: return "IDS_KEEP1_MSG_11";
    case SaveFileKind::MultiPdf: return "IDS_KEEP1_MSG_12";
    case SaveFileKind::AddPdf: return "IDS_KEEP1_MSG_110";
    case SaveFileKind::Pict: return "IDS_KEEP1_MSG_14";
    // KeepSource is one of the kinds that end here, so the result has to be tested before it is
    // used as a key.
    default: return nullptr;
    }
}

QString scanNameBase(QString name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is no extension: ".jpg" stays whole, while "Scan_0003.jpg" becomes
    // "Scan_0003".
    if (dot > 0)
        name.truncate(dot);
    // Anchored at the end, so one number group goes at most: "A_1_2" gives "A_1". A name that is
    // nothing but such a group, like "_12", gives an empty string.
    static const QRegularExpression number(QStringLiteral("_\\d+$"));
    name.remove(number);
    return name;
}

bool chooseFolder(QWidget* dialog, QString* folder)
{
    FileChooserRequest request;
    request.startFolder = *folder;
    request.parent = dialog;
    const QString chosen = DialogService::shared().chooseFolder(request);
    // Both an empty choice and a folder that fails the check leave `*folder` as it was, so the
    // caller can go on showing the old one.
    if (chosen.isEmpty() || !mfp_Util_CheckFilePath(chosen, true, dialog))
        return false;
    *folder = resolvedFolder(chosen);
    return true;
}

bool acceptName(QWidget* dialog, const QString& folder, const QString& name, QLineEdit* field)
{
    // The problem is a text key, empty when the name can be used. The same key selects the alert,
    // supplies its text and decides whether the focus moves.
    const QString problem = mfpSavePDFDlog::nameProblem(folder, name);
    if (problem.isEmpty())
        return true;
    // This text has a place for the length limit, so it is filled in here; the other keys are
    // passed on for the alert to look up.
    if (problem == QLatin1String("IDS_ERROR9_MSG_8"))
        mfp_Alert_StdOkAlert_Filled(2, problem, LocalizedString(problem).arg(kMaxNameLength), dialog);
    else
        mfp_Alert_StdOkAlert_ResStr(2, problem, QString(), dialog, nullptr);
    // A path too long is the folder's fault as much as the name's.
    if (field && problem != QLatin1String("IDS_ERROR13_MSG_1"))
        field->setFocus();
    return false;
}

bool runPdfSettingSheet(QWidget* dialog, PdfDetail& detail, bool detailAvailable)
{
    mfpPDFSettingDlogDelegate& sheet = mfpPDFSettingDlogDelegate::shared();
    // The sheet is shared between runs, so the quality and correction are loaded before it starts;
    // otherwise it could show those of an earlier run.
    sheet.mSetNewOption(detail.quality, detail.correction, detail.qualityAvailable);
    // A result other than 1 leaves `detail` entirely unchanged, since the values are copied out
    // below this point.
    if (sheet.mStartDlog(dialog, detail.searchable, detail.regCode, detailAvailable) != 1)
        return false;
    detail.searchable = sheet.mGetSearchable();
    detail.regCode = sheet.mGetPDFRegCode();
    detail.quality = sheet.mGetCompressType();
    // Tilt alone gives 2, rotation alone 4 and both 6. The sum replaces the old value, so other
    // bits it may have held are lost.
    detail.correction = (sheet.mGetTiltCorrect() ? 2 : 0) + (sheet.mGetRotate() ? 4 : 0);
    return true;
}

bool runJpegSettingSheet(QWidget* dialog, std::int32_t& quality)
{
    mfpJPEGSettingDlogDelegate& sheet = mfpJPEGSettingDlogDelegate::shared();
    // As with the PDF sheet, a result other than 1 leaves the caller's value alone.
    if (sheet.mStartDlog(dialog, quality) != 1)
        return false;
    quality = sheet.mGetQuality();
    return true;
}

// AddPdf does not count as a PDF kind here. For it DetailButtons::showFor therefore shows the JPEG
// button, and acceptDestination leaves out the picture size check.
bool isPdfKind(SaveFileKind kind)
{
    return kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf;
}

DetailButtons DetailButtons::make(QWidget* dialog, const char* jpegKey, const char* pdfKey)
{
    DetailButtons buttons;
    buttons.place = new QWidget(dialog);
    // A stacked layout shows one of its widgets at a time and asks for room for the largest, so
    // switching between the buttons does not shift the rest of the dialog.
    auto* stack = new QStackedLayout(buttons.place);
    buttons.jpeg = new QPushButton(text(jpegKey), buttons.place);
    buttons.jpeg->setObjectName(QStringLiteral("mJPEGSettingButton"));
    buttons.pdf = new QPushButton(text(pdfKey), buttons.place);
    buttons.pdf->setObjectName(QStringLiteral("mPDFSettingButton"));
    stack->addWidget(buttons.jpeg);
    stack->addWidget(buttons.pdf);
    return buttons;
}

void DetailButtons::showFor(SaveFileKind kind, bool jpegEnabled)
{
    const bool pdfKind = isPdfKind(kind);
    // The cast relies on `place` carrying the stacked layout that make installed, so showFor must
    // not be called on a default-constructed struct.
    static_cast<QStackedLayout*>(place->layout())->setCurrentWidget(pdfKind ? pdf : jpeg);
    pdf->setEnabled(pdfKind);
    // For a kind such as Tiff the JPEG button is still the visible one, and `jpegEnabled` set to
    // false greys it out.
    jpeg->setEnabled(!pdfKind && jpegEnabled);
}

MailParts MailParts::make(QDialog* dialog, QVBoxLayout* layout, QGridLayout* grid)
{
    // The size and mail-program pointers stay null until makeSize and finish have run. Qt tabs
    // through widgets in the order of their creation, so moving a constructor call changes the tab
    // order.
    MailParts parts;
    dialog->setWindowTitle(text("IDS_MAIL1_MSG_1"));
    parts.explanation = new QLabel(text("IDS_MAIL1_MSG_2"), dialog);
    parts.explanation->setWordWrap(true);
    layout->addWidget(parts.explanation);

    parts.destPath = new QLineEdit(dialog);
    parts.destPath->setReadOnly(true);
    parts.selectDir = new QPushButton(text("IDS_MAIL1_MSG_18"), dialog);
    parts.selectDir->setToolTip(text("IDS_MAIL2_MSG_3"));
    grid->addWidget(new QLabel(text("IDS_KEEP1_MSG_6"), dialog), 0, 0);
    grid->addWidget(parts.destPath, 0, 1);
    grid->addWidget(parts.selectDir, 0, 2);
    parts.name = new QLineEdit(dialog);
    parts.name->setToolTip(text("IDS_MAIL2_MSG_1"));
    grid->addWidget(new QLabel(text("IDS_MAIL1_MSG_5"), dialog), 1, 0);
    grid->addWidget(parts.name, 1, 1, 1, 2);
    return parts;
}

void MailParts::makeSize(QDialog* dialog)
{
    changeFileSize = new QCheckBox(text("IDS_MAIL1_MSG_13"), dialog);
    changeFileSize->setToolTip(text("IDS_MAIL2_MSG_5"));
    fileSizeTitle = new QLabel(text("IDS_MAIL1_MSG_14"), dialog);
    fileSize = new QComboBox(dialog);
    fileSize->setToolTip(text("IDS_MAIL2_MSG_6"));
    for (const char* key : {"IDS_MAIL1_MSG_15", "IDS_MAIL1_MSG_16", "IDS_MAIL1_MSG_17"})
        fileSize->addItem(text(key));
}

void MailParts::finish(QDialog* dialog, QVBoxLayout* layout, QGridLayout* grid, int row, std::function<void()> ok,
                       std::function<void()> cancel, QPushButton** okButton, QPushButton** cancelButton)
{
    mailPop = new QComboBox(dialog);
    mailPop->setToolTip(text("IDS_SET2_MSG_3"));
    grid->addWidget(new QLabel(text("IDS_MAIL1_MSG_3"), dialog), row, 0);
    grid->addWidget(mailPop, row, 1, 1, 2);
    // Extra width goes to the field column, while the titles and the chooser button keep their
    // natural width.
    grid->setColumnStretch(1, 1);
    // The grid joins the layout at this point so that it lies below the explanation added by make
    // and above the button row.
    layout->addLayout(grid);
    addDialogButtonRow(dialog, layout, text("IDS_MAIL1_MSG_19"), text("IDS_MAIL1_MSG_20"), std::move(ok),
                       std::move(cancel), okButton, cancelButton);
}

void showPath(QLineEdit* field, const QString& path)
{
    field->setText(path);
    // The tool tip lets a path that is wider than the field be read in full.
    field->setToolTip(path);
}

FolderHead FolderHead::make(QDialog* dialog, const QString& objectName, const char* titleKey,
                            const std::function<void()>& chooseFolder, const std::function<void()>& todayDirSwitched)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(text(titleKey));
    FolderHead head;
    head.layout = new QVBoxLayout(dialog);
    head.grid = new QGridLayout;
    QGridLayout* grid = head.grid;
    head.info = new QLabel(text("IDS_KEEP1_MSG_4"), dialog);
    head.info->setWordWrap(true);
    head.layout->addWidget(head.info);

    head.destTitle = new QLabel(text("IDS_KEEP1_MSG_6"), dialog);
    head.destPath = new QLineEdit(dialog);
    head.destPath->setObjectName(QStringLiteral("mDestPath"));
    head.destPath->setReadOnly(true);
    head.selectDir = new QPushButton(text("IDS_KEEP1_MSG_18"), dialog);
    head.selectDir->setToolTip(text("IDS_KEEP2_MSG_3"));
    grid->addWidget(head.destTitle, 0, 0);
    grid->addWidget(head.destPath, 0, 1);
    grid->addWidget(head.selectDir, 0, 2);
    head.todayDir = new QCheckBox(text("IDS_KEEP1_MSG_16"), dialog);
    head.todayDir->setObjectName(QStringLiteral("mCreateTodayDirCB"));
    head.todayDir->setToolTip(text("IDS_KEEP2_MSG_4"));
    grid->addWidget(head.todayDir, 1, 1, 1, 2);
    QObject::connect(head.selectDir, &QPushButton::clicked, dialog, chooseFolder);
    // The clicked signal comes from the user's click and not from setChecked, so presetting the
    // switch does not run the callback. With the dialog as context, both connections end when it
    // is destroyed.
    QObject::connect(head.todayDir, &QCheckBox::clicked, dialog, todayDirSwitched);
    return head;
}

QCheckBox* makeLaunchSwitch(QWidget* dialog)
{
    auto* launch = new QCheckBox(text("IDS_KEEP1_MSG_17"), dialog);
    launch->setObjectName(QStringLiteral("mLaunchApplCB"));
    return launch;
}

// The checks run in a fixed order and the first failure ends them, so the user sees one problem at
// a time.
bool acceptDestination(QWidget* dialog, const QString& folder, const QString& shownPath, SaveFileKind kind,
                       Rosterkeep* view, MediaMode mediaMode)
{
    if (!mfp_Util_CheckFilePath(folder, true, dialog))
        return false;
    // Checked whatever the today's-folder switch says, because that setting is not passed in.
    if (!mfp_Util_CheckFilePath(mfp_File_MakePathTodaySubDir(1, folder), false, dialog))
        return false;
    // Without a view there are no pictures to measure, and the size check is skipped.
    if (isPdfKind(kind) && view) {
        // The validator needs an address for this flag, but its value is not read afterwards; the
        // returned verdict alone counts.
        bool highCompression = true;
        if (!mfpSaveValidation::mValidateImageSize(view, mediaMode, kind, dialog, &highCompression, nullptr, nullptr))
            return false;
    }
    // Tested last, so an unusable folder or unfit pictures are reported before a missing shown
    // path.
    if (shownPath.isEmpty()) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("ERR_MSG_PC_SAVE_NO_DEST_FOLDER"), QString(), dialog, nullptr);
        return false;
    }
    return true;
}

std::int32_t fillMailPop(QComboBox* pop, std::int32_t wanted)
{
    std::int32_t mailer = -1;
    pop->clear();
    int selected = -1;
    if (Startwick* launcher = gMFPGlobal.coApplLauncher) {
        launcher->updateMailApplInfo(nullptr);
        // The lock lasts until the end of this block and so covers the whole walk over the
        // entries.
        HandleLock entries(*launcher->mailApplH());
        for (const MailApplEntry& entry : entries.records()) {
            const QString file = ObjectTable::shared().string(entry.url);
            // Unused and unavailable entries get an item too, which keeps item n equal to entry n.
            // chosenMailer indexes the list with the item number, so leaving one out here would
            // make it return the wrong program.
            pop->addItem(QFileInfo(file).completeBaseName());
            // A later match replaces an earlier one.
            if (entry.inUse && entry.available && entry.kind == wanted) {
                selected = pop->count() - 1;
                mailer = entry.kind;
            }
        }
    }
    // This item lies one past the entries: with 3 programs it has index 3, which chosenMailer
    // turns into -1. It is also the one selected when no entry matched, or when there is no
    // launcher and the pop-up holds nothing else.
    pop->addItem(LocalizedString(QStringLiteral("IDS_CUSTOM1_MSG_9")));
    pop->setCurrentIndex(selected >= 0 ? selected : pop->count() - 1);
    return mailer;
}

std::int32_t chosenMailer(const QComboBox* pop)
{
    Startwick* launcher = gMFPGlobal.coApplLauncher;
    if (!launcher)
        return -1;
    // The item number is applied to the list as it stands now, so the list must keep the order it
    // had when fillMailPop ran.
    const std::vector<MailApplEntry>& entries = launcher->mailApplH()->values();
    const int item = pop->currentIndex();
    // Covers an empty selection, whose index is -1, as well as the closing item.
    return item >= 0 && item < int(entries.size()) ? entries[std::size_t(item)].kind : -1;
}

} // namespace SaveDialogParts
