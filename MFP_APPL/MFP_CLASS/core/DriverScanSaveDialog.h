#pragma once

// The save dialog of a scan through the driver's window: the file kind (from
// the kinds the pages may be saved as), the base name, the folder, whether
// the files go into today's folder inside it, whether the folder opens after
// the save, and the PDF settings of the PDF kinds. OK asks
// the core's check for the chosen kind first and refuses an empty name or a
// folder that does not exist. Run through DialogService; main thread only.

#include <QDialog>
#include <QList>
#include <QString>

#include "SaveDialogParts.h"
#include "ScanCodes.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class DriverScanSaveDialog final : public QDialog {
public:
    // `check` answers whether every page may be saved as a kind (it says why
    // when not).
    DriverScanSaveDialog(const QList<SaveFileKind>& kinds, const QString& baseName, const QString& folder,
                         bool todaysFolder, std::function<bool(SaveFileKind kind, QWidget* dialog)> check,
                         QWidget* parent = nullptr);

    QList<SaveFileKind> offeredKinds() const;
    SaveFileKind kind() const;
    QString baseName() const;
    QString folder() const;
    bool todaysFolder() const;

    // Preset before the run; after OK what the user chose.
    void setOpenFolder(bool open);
    bool openFolder() const;
    void setPdfDetail(const SaveDialogParts::PdfDetail& detail) { mPdf = detail; }
    const SaveDialogParts::PdfDetail& pdfDetail() const { return mPdf; }

    void accept() override;

private:
    void chooseFolder();
    void kindChanged();

    QComboBox* mFileKindPop = nullptr;
    QLineEdit* mFileName = nullptr;
    QLineEdit* mFolder = nullptr;
    QCheckBox* mTodaysFolderCB = nullptr;
    QCheckBox* mOpenFolderCB = nullptr;
    QPushButton* mPdfSettings = nullptr;
    SaveDialogParts::PdfDetail mPdf;
    std::function<bool(SaveFileKind, QWidget*)> mCheck;
};
