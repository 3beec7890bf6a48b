#pragma once

// The paper-rejection sheet: two rows (0 and 1) for the paper-rejection
// setting of the sheet type a feeder settings dialog shows. It opens on the
// dialog without waiting and writes the chosen row into the caller's setting
// only when it ends with OK; the caller keeps the setting alive until then.
// One shared object; main thread only.

#include <QDialog>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QPushButton;

class MFPRejectionSetting final : public QDialog {
public:
    static MFPRejectionSetting& sharedDialog();
    static void setSharedForTest(std::unique_ptr<MFPRejectionSetting> sheet);
    // Deletes the shared object (the core's quit, while Qt still runs).
    static void releaseShared();

    explicit MFPRejectionSetting(QWidget* parent = nullptr);
    ~MFPRejectionSetting() override;

    // Selects the row of `*inoutSetting` and begins the sheet on `parentWindow`.
    void dialogOpen(std::int64_t* inoutSetting, QWidget* parentWindow);
    void ok();
    void cancel();
    void reject() override { cancel(); }
    // Closes the sheet; with code 1 the selected row goes into the setting.
    void sheetDidEnd(int returnCode);

    int selectedRow() const;
    void selectRow(int row);

private:
    QGroupBox* oSettingBox = nullptr;
    QButtonGroup* oRejectionMatrix = nullptr;
    QPushButton* oOkButton = nullptr;
    QPushButton* oCancelButton = nullptr;
    std::int64_t* _inoutSetting = nullptr;
};
