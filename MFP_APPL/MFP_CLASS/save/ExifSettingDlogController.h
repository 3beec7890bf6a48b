#pragma once

// The Exif settings dialog: before a job's files are written the user looks
// at the facts of each file (maker, model, size, resolution, date) and edits
// its ten user items, each written only while its check box is on. Edits go
// to a working copy per file and reach the files' records at Apply or OK.
// The values shown when Apply or OK is pressed are remembered under the
// preference "ExifSetting"; the take-over box shows them for a file, which
// then gets them.
//
// One controller for the process, opened modally with the names of the
// listed files; the ids of their records come from setFileList (or are 0, 1,
// 2, ...). Only names whose record exists are listed: an id outside the
// list, or a name without an id, is left out. Main thread only.

#include "MFPEXIFManager.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CalendarComboBox;
class MFPExifListManager;
class MFPLimitationTextField;
class MFPLimitationTextView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class ExifSettingDlogController final : public QDialog {
public:
    static ExifSettingDlogController& sharedExifSettingDlogController();
    static void setSharedForTest(std::unique_ptr<ExifSettingDlogController> controller);

    ExifSettingDlogController();
    ~ExifSettingDlogController() override;

    // The item ids of the next opening's files; nullopt lists every record.
    void setFileList(std::optional<QList<std::int32_t>> fileList);
    // Runs the dialog over the files named (shown with ".jpg"), `selected`
    // first; returns when it closes.
    void open(const QStringList& fileNames, std::int32_t selected);

    void mAct_OK();
    void mAct_Apply();
    void mAct_Cancel();
    void mAct_FileSelectPop(std::int32_t index);
    // `checkTag` is the item's tag + 1.
    void mAct_InfoCheckBox(std::int32_t checkTag);
    void mAct_TakeOverSettingChk();
    void mAct_InfoInput() { }

    // The tables' contents: 11 rows of facts, 10 rows of user items.
    enum class Table { Basic, Extended };
    int numberOfRowsInTableView(Table table) const;
    QString objectValue(Table table, const QString& columnIdentifier, int row) const;
    QString stdExifTagInfoAtIndex(int row, bool isName) const;
    QString extExifTagInfoAtIndex(int row, bool isName) const;

    // For tests: what the dialog lists and whether OK was pressed.
    QStringList listedFileNames() const { return _fileNames; }
    QList<std::int32_t> listedItemIDs() const { return _fileList.value_or(QList<std::int32_t>()); }
    bool isSuccess() const { return _isSuccess; }

protected:
    void done(int result) override;

private:
    struct PopupItem;
    void resetPopups();
    void updateView();
    void updateExifMgr();
    void loadBackupExifInfo();
    void saveBackupExifInfo();
    void copyEditsToRecords();
    void reloadTables(bool basic, bool extended);
    QWidget* controlOfTag(std::int32_t tag) const;
    bool controlEnabled(std::int32_t tag) const;

    MFPEXIFManager* _currentExifMgr = nullptr;
    MFPEXIFManager _backupExifMgr;
    MFPExifListManager* _exifMgrList = nullptr;
    QStringList _fileNames;
    std::optional<QList<std::int32_t>> _fileList;
    std::vector<std::unique_ptr<MFPEXIFManager>> _exifMgrViewList;
    QList<bool> _isUseBackUpList;
    std::int32_t _selectFile = 0;
    bool _isSuccess = false;

    QComboBox* oFileSelectPop = nullptr;
    QLabel* oBasicInfoTitle = nullptr;
    QTableWidget* oBasicInfoTable = nullptr;
    QLabel* oExInfoTitle = nullptr;
    QTableWidget* oExInfoTable = nullptr;
    std::array<QCheckBox*, MFPEXIFManager::kExifItemCount> checkBoxes {};
    MFPLimitationTextField* oImageTitleField = nullptr;
    MFPLimitationTextField* oOwnerNameText = nullptr;
    CalendarComboBox* oTookDatePop = nullptr;
    QComboBox* oScenePop = nullptr;
    QComboBox* oExposureModePop = nullptr;
    QComboBox* oShutterSpeedPop = nullptr;
    QComboBox* oContractPop = nullptr;
    QComboBox* oFlashPop = nullptr;
    QComboBox* oFilmSensibilityPop = nullptr;
    MFPLimitationTextView* oUserComment = nullptr;
    QLabel* oISOTitle = nullptr;
    QCheckBox* oTakeOverSettingChk = nullptr;
    QPushButton* oOkButton = nullptr;
    QPushButton* oApplyButton = nullptr;
    QPushButton* oCancelButton = nullptr;
};
