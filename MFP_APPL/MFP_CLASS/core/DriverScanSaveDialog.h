#pragma once

// The save dialog of a scan through the driver's window: the file kind (from
// the kinds the pages may be saved as), the base name, the folder and whether
// the files go into today's folder inside it. OK asks
// the core's check for the chosen kind first and refuses an empty name or a
// folder that does not exist. Run through DialogService; main thread only.

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

class DriverScanSaveDialog final : public QDialog {
public:
    // `check` answers whether every page may be saved as a kind (it says why
    // when not).
    DriverScanSaveDialog(const QList<std::int32_t>& kinds, const QString& baseName, const QString& folder,
                         bool todaysFolder, std::function<bool(std::int32_t kind, QWidget* dialog)> check,
                         QWidget* parent = nullptr);

    QList<std::int32_t> offeredKinds() const;
    std::int32_t kind() const;
    QString baseName() const;
    QString folder() const;
    bool todaysFolder() const;

    void accept() override;

private:
    void chooseFolder();

    QComboBox* mFileKindPop = nullptr;
    QLineEdit* mFileName = nullptr;
    QLineEdit* mFolder = nullptr;
    QCheckBox* mTodaysFolderCB = nullptr;
    std::function<bool(std::int32_t, QWidget*)> mCheck;
};
