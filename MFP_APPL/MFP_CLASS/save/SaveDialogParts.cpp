#include "SaveDialogParts.h"

#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSavePDFDlog.h"

#include "mfpAlert.h"
#include "mfpUtil.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MacTypes.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

// The longest name a user may type, in UTF-16 units.
constexpr int kMaxNameLength = 64;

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

} // namespace SaveDialogParts
