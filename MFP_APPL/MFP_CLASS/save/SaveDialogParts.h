#pragma once

// What the save, save-as-PDF and mail dialogs share: the folder shown with
// its links resolved, the folder chooser, the checks of a typed file name
// and of the destination at OK, the detail values with the runs of their
// sheets, and the two detail buttons in one place.
// Main thread only.

#include "mfpSaveFileParam.h"

#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QPushButton;
class QWidget;
class Rosterkeep;
enum class MediaMode : std::int32_t;

namespace SaveDialogParts {

// The folder with its symbolic links resolved; as given when it does not exist.
QString resolvedFolder(const QString& folder);
// The name as a length-prefixed string keeps it: at most 255 bytes.
QString throughStr255(QString name);
// The first part of a scan name: "Scan_0003.jpg" gives "Scan".
QString scanNameBase(QString name);
// The text key of a kind's item in a kind pop-up; null for kinds without one.
const char* kindItemKey(SaveFileKind kind);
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

    // What a caller presets before a run; the searchable switch and the
    // language come with the dialog's own set-up.
    void preset(std::int32_t pdfQuality, std::int32_t pdfCorrection, bool pdfQualityAvailable)
    {
        quality = pdfQuality;
        correction = pdfCorrection;
        qualityAvailable = pdfQualityAvailable;
    }
};
// Runs the sheet on `dialog`; after OK `detail` holds the new values (the
// correction rebuilt from the two check boxes); true then.
bool runPdfSettingSheet(QWidget* dialog, PdfDetail& detail, bool detailAvailable);
// Runs the JPEG-quality sheet on `dialog`; after OK `quality` holds the new one.
bool runJpegSettingSheet(QWidget* dialog, std::int32_t& quality);

bool isPdfKind(SaveFileKind kind);

// The JPEG and PDF detail buttons share one place: only the one of the
// chosen kind shows, and only it may be enabled.
struct DetailButtons {
    QWidget* place = nullptr;
    QPushButton* jpeg = nullptr;
    QPushButton* pdf = nullptr;

    static DetailButtons make(QWidget* dialog, const char* jpegKey, const char* pdfKey);
    // Shows the button of `kind`; the JPEG one enabled as `jpegEnabled` says.
    void showFor(SaveFileKind kind, bool jpegEnabled);
};

// The checks at OK of a dialog that writes into `folder` (always today's
// sub-folder of it may be made): the folder and the sub-folder usable, the
// checked pictures of `view` fit for a PDF kind, a folder shown. Each
// failure is told on `dialog`; true when all pass.
bool acceptDestination(QWidget* dialog, const QString& folder, const QString& shownPath, SaveFileKind kind,
                       Rosterkeep* view, MediaMode mediaMode);

// The path shown in `field`, also as its tool tip.
void showPath(QLineEdit* field, const QString& path);

// The head both save-to-folder dialogs open with: the explanation into
// `layout`, the folder row with its chooser in row 0 of `grid` and the
// today's-folder switch in row 1.
struct FolderHead {
    QLabel* info = nullptr;
    QLabel* destTitle = nullptr;
    QLineEdit* destPath = nullptr;
    QPushButton* selectDir = nullptr;
    QCheckBox* todayDir = nullptr;

    static FolderHead make(QWidget* dialog, QVBoxLayout* layout, QGridLayout* grid);
};
// The switch that opens the saved files afterwards.
QCheckBox* makeLaunchSwitch(QWidget* dialog);

// What both mail dialogs are built of, made in the order they are tabbed
// through. `make` titles the dialog, puts the explanation into `layout` and
// the folder row with its chooser and the base-name row into rows 0 and 1
// of `grid`; `makeSize` makes the size switch and the size pop-up with its
// title for the caller to place; `finish` adds the mail-program row.
struct MailParts {
    QLabel* explanation = nullptr;
    QLineEdit* destPath = nullptr;
    QPushButton* selectDir = nullptr;
    QLineEdit* name = nullptr;
    QCheckBox* changeFileSize = nullptr;
    QLabel* fileSizeTitle = nullptr;
    QComboBox* fileSize = nullptr;
    QComboBox* mailPop = nullptr;

    static MailParts make(QDialog* dialog, QVBoxLayout* layout, QGridLayout* grid);
    void makeSize(QDialog* dialog);
    // The mail-program row at `row` of `grid`, the grid into `layout` and the
    // OK and Cancel row below it, calling `ok` and `cancel`.
    void finish(QDialog* dialog, QVBoxLayout* layout, QGridLayout* grid, int row, std::function<void()> ok,
                std::function<void()> cancel, QPushButton** okButton, QPushButton** cancelButton);
    void showPath(const QString& path) { SaveDialogParts::showPath(destPath, path); }
};

// Fills `pop` with the mail programs of Startwick's list and the closing
// "none" item; the later enabled entry of id `wanted` is selected. The id
// selected, -1 for none.
std::int32_t fillMailPop(QComboBox* pop, std::int32_t wanted);
// The id of the mail program selected in `pop`; -1 for the "none" item.
std::int32_t chosenMailer(const QComboBox* pop);

} // namespace SaveDialogParts
