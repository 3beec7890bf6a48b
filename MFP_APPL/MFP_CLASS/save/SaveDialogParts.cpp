#include "SaveDialogParts.h"

#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSavePDFDlog.h"
#include "mfpSaveValidation.h"

#include "mfpAlert.h"
#include "mfpUtil.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MacTypes.h"
#include "MFPGlobalRecord.h"
#include "Startwick.h"
#include "mfpFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>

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
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

QString throughStr255(QString name)
{
    Str255 bytes;
    while (!bytes.assign(name) && !name.isEmpty())
        name.chop(1);
    return bytes.toString();
}

const char* kindItemKey(SaveFileKind kind)
{
    switch (kind) {
    case kSaveKindJPEG: return "IDS_DLG6_MSG_2";
    case kSaveKindTIFF: return "IDS_KEEP1_MSG_10";
    case kSaveKindPDF: return "IDS_KEEP1_MSG_11";
    case kSaveKindMultiPDF: return "IDS_KEEP1_MSG_12";
    case kSaveKindAddPDF: return "IDS_KEEP1_MSG_110";
    case kSaveKindPICT: return "IDS_KEEP1_MSG_14";
    default: return nullptr;
    }
}

QString scanNameBase(QString name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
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
    if (chosen.isEmpty() || !mfp_Util_CheckFilePath(chosen, true, dialog))
        return false;
    *folder = resolvedFolder(chosen);
    return true;
}

bool acceptName(QWidget* dialog, const QString& folder, const QString& name, QLineEdit* field)
{
    const QString problem = mfpSavePDFDlog::nameProblem(folder, name);
    if (problem.isEmpty())
        return true;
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
    sheet.mSetNewOption(detail.quality, detail.correction, detail.qualityAvailable);
    if (sheet.mStartDlog(dialog, detail.searchable, detail.regCode, detailAvailable) != 1)
        return false;
    detail.searchable = sheet.mGetSearchable();
    detail.regCode = sheet.mGetPDFRegCode();
    detail.quality = sheet.mGetCompressType();
    detail.correction = (sheet.mGetTiltCorrect() ? 2 : 0) + (sheet.mGetRotate() ? 4 : 0);
    return true;
}

bool runJpegSettingSheet(QWidget* dialog, std::int32_t& quality)
{
    mfpJPEGSettingDlogDelegate& sheet = mfpJPEGSettingDlogDelegate::shared();
    if (sheet.mStartDlog(dialog, quality) != 1)
        return false;
    quality = sheet.mGetQuality();
    return true;
}

bool isPdfKind(SaveFileKind kind)
{
    return kind == kSaveKindPDF || kind == kSaveKindMultiPDF;
}

DetailButtons DetailButtons::make(QWidget* dialog, const char* jpegKey, const char* pdfKey)
{
    DetailButtons buttons;
    buttons.place = new QWidget(dialog);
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
    static_cast<QStackedLayout*>(place->layout())->setCurrentWidget(pdfKind ? pdf : jpeg);
    pdf->setEnabled(pdfKind);
    jpeg->setEnabled(!pdfKind && jpegEnabled);
}

bool acceptDestination(QWidget* dialog, const QString& folder, const QString& shownPath, SaveFileKind kind,
                       Rosterkeep* view, MediaMode mediaMode)
{
    if (!mfp_Util_CheckFilePath(folder, true, dialog))
        return false;
    if (!mfp_Util_CheckFilePath(mfp_File_MakePathTodaySubDir(1, folder), false, dialog))
        return false;
    if (isPdfKind(kind) && view) {
        bool highCompression = true;
        if (!mfpSaveValidation::mValidateImageSize(view, mediaMode, kind, dialog, &highCompression, nullptr, nullptr))
            return false;
    }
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
        HandleLock entries(*launcher->mailApplH());
        for (const MailApplEntry& entry : entries.records()) {
            const QString file = ObjectTable::shared().string(entry.url);
            pop->addItem(QFileInfo(file).completeBaseName());
            // A later match replaces an earlier one.
            if (entry.inUse && entry.available && entry.kind == wanted) {
                selected = pop->count() - 1;
                mailer = entry.kind;
            }
        }
    }
    pop->addItem(LocalizedString(QStringLiteral("IDS_CUSTOM1_MSG_9")));
    pop->setCurrentIndex(selected >= 0 ? selected : pop->count() - 1);
    return mailer;
}

std::int32_t chosenMailer(const QComboBox* pop)
{
    Startwick* launcher = gMFPGlobal.coApplLauncher;
    if (!launcher)
        return -1;
    const std::vector<MailApplEntry>& entries = launcher->mailApplH()->values();
    const int item = pop->currentIndex();
    return item >= 0 && item < int(entries.size()) ? entries[std::size_t(item)].kind : -1;
}

} // namespace SaveDialogParts
