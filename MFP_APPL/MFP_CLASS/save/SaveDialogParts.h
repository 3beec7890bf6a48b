#pragma once

// What the save, save-as-PDF and mail dialogs share: the folder shown with
// its links resolved, the folder chooser, the checks of a typed file name,
// and the run of the PDF-settings sheet. Main thread only.

#include <QString>

#include <cstdint>

class QLineEdit;
class QWidget;

namespace SaveDialogParts {

// The folder with its symbolic links resolved; as given when it does not exist.
QString resolvedFolder(const QString& folder);
// The name as a length-prefixed string keeps it: at most 255 bytes.
QString throughStr255(QString name);
// Runs the folder chooser from `*folder`; true, with `*folder` the chosen
// one resolved, when the user chose an existing folder.
bool chooseFolder(QWidget* dialog, QString* folder);
// Shows why `name` cannot be saved in `folder` (warning on `dialog`) and puts
// the focus in `field` where the name is at fault; true when it can.
bool acceptName(QWidget* dialog, const QString& folder, const QString& name, QLineEdit* field);

// The PDF values the PDF-settings sheet edits.
struct PdfDetail {
    std::int32_t quality = 0;
    std::int32_t correction = 0; // 2 tilt, 4 text direction
    bool qualityAvailable = false;
    bool searchable = true;
    std::int32_t regCode = 0;
};
// Runs the sheet on `dialog`; after OK `detail` holds the new values (the
// correction rebuilt from the two check boxes); true then.
bool runPdfSettingSheet(QWidget* dialog, PdfDetail& detail, bool detailAvailable);

} // namespace SaveDialogParts
