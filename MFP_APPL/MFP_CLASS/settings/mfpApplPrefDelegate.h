#pragma once

// The application preferences dialog as the core runs it. Its General tab
// holds the automatic-save and temporary folders, the printer's
// applications, the mail program that takes attachments (with the sheet
// that edits the list of mail programs) and the high-speed transfer; the
// push-scan tab edits what a scan started on the printer does. The dialog
// works on copies: a printer change inside it stores the push-scan record
// of the printer it leaves, so opening takes a snapshot of every printer's
// push-scan record and Cancel puts it back and makes the first printer
// current again. OK checks, then writes everything in one order. The core
// keeps one object in mfpApplPrefDelegate::registered(), runs mGetDialog()
// modally (1 = OK) and reads back the folder and the printer flag. Main
// thread only.

#include "Handle.h"
#include "MFP_PictCheck.h"
#include "PushScanPref.h"
#include "Startwick.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class mfpSelectMailApplDlogDelegate;

class mfpApplPrefDelegate : public QObject, public PictCheckDialog {
    Q_OBJECT

public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpApplPrefDelegate*& registered();
    // Runs on each dialog object as it is made: the application connects
    // its signals there (tests install nothing).
    static void setWiring(std::function<void(mfpApplPrefDelegate&)> wiring);
    mfpApplPrefDelegate();
    virtual ~mfpApplPrefDelegate();
    mfpApplPrefDelegate(const mfpApplPrefDelegate&) = delete;
    mfpApplPrefDelegate& operator=(const mfpApplPrefDelegate&) = delete;

    // Prepares the dialog on the automatic-save folder now in use; false
    // when it cannot be shown.
    virtual bool mInitDialog(const QString& autoSaveFolder);
    virtual QDialog* mGetDialog();
    // The automatic-save folder the user left in the dialog.
    virtual QString mGetSelectedDir() const { return mSelectedDir; }

    // Set to 1 by the dialog when the user chose another printer; the core
    // reads it after the dialog.
    static int changePrinter;

    // ---- General tab ---------------------------------------------------------
    // Runs the mail-program sheet; after OK the pop-up shows its list.
    void mAct_SelectMailAppl();
    // Chooses the save folder; one that cannot be written is not taken.
    void mAct_SelectFolder();
    void mAct_SelectTempFolder();
    QString tempDir() const { return mNewTempDir; }
    // Runs the OCR-language dialog for the printer in use; OK stores it.
    void mAct_SelectLanguage();
    // Opens the model's scanner selector; alerts when there is none.
    void mAct_LaunchScannerSelector();
    // The sheet, once the mail programs were edited.
    mfpSelectMailApplDlogDelegate* mailSheet() const { return mMailSheet.get(); }
    // The pop-up's choice (-1: the desktop's program).
    std::int32_t mailApplKind() const { return mMailApplKind; }
    void selectMailItem(int item);
    // Stores and ends the dialog with 1; false (the dialog stays) when a
    // folder or the push-scan save name is refused.
    bool ok();
    // Puts every push-scan record back as it was at opening, makes the first
    // printer current again when it changed, and ends the dialog with 0.
    void cancel();

    // ---- Printer ---------------------------------------------------------------
    struct PrinterItem {
        Str255 printerName;
        Str255 databaseName;
        QString modelName;   // what the pop-up shows
    };
    // The printers the model database offers, in its order.
    static std::vector<PrinterItem> availablePrinters();
    // Titles of the pop-up: a model met again gets a run of spaces one
    // longer than the run before (1, 3, 6, ... spaces in all), so each
    // printer has an item of its own.
    static QStringList printerPopTitles(const QStringList& modelNames);
    // Fills the printer choice, selecting the printer in use; one printer
    // shows as a text, none as " ".
    void fillPrinterPop(const std::vector<PrinterItem>& printers);
    // The printer pop-up's action: stores the working copy for the printer
    // it leaves and takes the chosen one. A printer whose applications
    // cannot be read, a refused save name or a missing snapshot return the
    // pop-up to the printer it showed; false then.
    bool mAct_PrinterPop(int item);

    // ---- Snapshot of every printer's push-scan record ------------------------
    void mSetTemporaryScanPref();
    void mRestorePushScanPref();
    bool hasSnapshot() const { return mHasSnapshot; }

    // ---- Tabs ------------------------------------------------------------------
    struct TabEntry {
        QWidget* page;
        bool present;
    };
    // The tabs after General, in their order, each with whether the current
    // printer has it.
    std::vector<TabEntry> tabSet() const;
    // Adds and removes the tabs of tabSet() where they differ.
    void mInitTabView();
    static void mHideObject(QWidget* widget);
    static void mShowObject(QWidget* widget);
    static bool isObjectShown(const QWidget* widget);

    // ---- Application rows ---------------------------------------------------
    // One row of the General tab's application area; a row whose
    // application the printer lacks is hidden and the rows below move up.
    struct ApplRow {
        bool present = false;
        QString value;
        bool ocrLanguage = false;   // the row shows the OCR language button
    };
    // Rows by launcher code 1 (photo print, album), 2, 3, 4 (OCR).
    void layOutApplRows(const std::array<ApplRow, 5>& rows);
    // Height one missing row gives to the rows below.
    static constexpr int kApplRowShift = 23;

    // ---- Push-scan tab (type 0) ---------------------------------------------
    PushScanPref& pushScanPref() { return *mPushScanPref; }
    // Fills the operation pop-up and shows the first operation.
    bool mInitPushButtonSettingTab();
    // The operations the pop-up lists, by id.
    const std::vector<int>& listedOperations() const { return mPushScanPopToBtnEvent; }
    int currentOperation() const { return mPushScanPref->curPushScanOperationID[0]; }
    // The operation pop-up's action; false when the save name is refused.
    bool mAct_SelectBtnEventPop(int item);
    void mInitOperationSetting(int operationID);
    void mAct_OPChangeRadioBtn(bool autoSave);
    void mSetManualSaveMode(bool manual);
    void mAct_ReferButton();
    void mAct_SaveTodayFolderChk(bool checked);
    // Alerts and answers false when the name in the combo is not one a file
    // may take.
    bool mCheckSavePath();
    void mLoadFileNames();
    // With `keepList` false the typed name joins the front of the current
    // operation's list first; the lists are stored and the first name
    // becomes the record's file name.
    void mSaveFileNames(bool keepList);
    const QList<QStringList>& fileNameLists() const { return mFileNameArray; }
    void mGetSupportTypes();
    void afterSaveTypeSelected();
    // The four pop-ups of the tab, told apart by tag (1 size, 2 resolution,
    // 3 format, 4 mail limit).
    void mAct_SettingPopup(int tag, int item);
    void mAct_OPAppPop(int item);
    // False, with its alert, when the operation saves PICT files by itself
    // and the size or resolution is beyond what a PICT file holds.
    bool mCheckPictLimit(std::int64_t size, std::int64_t resolution, int formatItem) const;
    void mAct_SCTypePop(int item);
    void mSetSizePop(std::int64_t sheetType);
    void mSetResPop(std::int64_t sheetType);
    void mInitScanSetting(int operationID);
    // Opens the scan-settings dialog of the record's sheet type.
    void mAct_SCChangeSetting();
    // Opens the options of the chosen format.
    void mAct_OPChangeSetting();
    // Cautions when the current operation saves by itself with automatic
    // colour correction on in a format that may not keep it; afterwards
    // mode 4 switches the correction off, mode 3 goes back to the automatic
    // format (resetSaveType).
    void checkAutoCorrectSetting(int mode);
    void resetSaveType();
    // The custom-area sheet for the selected size item; false (the previous
    // size item selected again) when the user cancels.
    bool customSizeWindow();
    // What the shared resolution reset reads and sets: the current
    // operation's sheet type.
    std::int32_t getSheetTypeForResetRes() override;
    std::int32_t getSheetSizeForResetRes() override;
    std::int32_t getFeederTypeForResetRes() override;
    std::int32_t getDetectFlagForResetRes() override;
    bool isOneClickEvent() const override { return false; }
    // Film types take 1,200 dpi, others 150 dpi when `preferLarge`, else
    // 300 dpi; the resolution pop-up follows.
    void selectNewResolution(bool preferLarge) override;
    // The high-speed box's action.
    void mAct_HiSpeedNetworkChk(bool on);
    bool highSpeedOn() const;

    struct Widgets {
        QTabWidget* tabs = nullptr;
        QComboBox* printerPop = nullptr;
        QLabel* printerText = nullptr;
        QLabel* folderLabel = nullptr;
        QPushButton* folderButton = nullptr;
        QComboBox* mailerPop = nullptr;
        QPushButton* mailListButton = nullptr;
        QCheckBox* highSpeedCheck = nullptr;
        QLabel* tempFolderLabel = nullptr;
        QPushButton* tempFolderButton = nullptr;
        QPushButton* scannerSelectorButton = nullptr;
        QWidget* applFrame = nullptr;
        std::array<QLabel*, 7> applTitles {};   // photo print, album, disc label, editing, OCR, mail, PDF
        std::array<QLabel*, 7> applValues {};
        QPushButton* ocrLanguageButton = nullptr;
        // Push-scan tab.
        QWidget* pushTab = nullptr;
        QComboBox* operationPop = nullptr;
        QWidget* saveBox = nullptr;   // empty for operations that only scan
        QLabel* operationCaption = nullptr;
        QRadioButton* autoSaveRadio = nullptr;
        QRadioButton* dialogSaveRadio = nullptr;
        std::array<QLabel*, 5> saveLabels {};   // operation, folder, name, format, mail limit
        QLabel* pushFolderField = nullptr;
        QPushButton* pushFolderButton = nullptr;
        QCheckBox* todayCheck = nullptr;
        QComboBox* nameCombo = nullptr;
        QComboBox* formatPop = nullptr;
        QPushButton* formatOptionsButton = nullptr;
        QLabel* appCaption = nullptr;
        QComboBox* appPop = nullptr;
        QComboBox* mailLimitPop = nullptr;
        QLabel* scanTypeCaption = nullptr;
        QComboBox* scanTypePop = nullptr;
        QLabel* resCaption = nullptr;
        QLabel* sizeCaption = nullptr;
        QComboBox* sizePop = nullptr;
        QComboBox* resPop = nullptr;
        QPushButton* scanSettingsButton = nullptr;
    };
    const Widgets& widgets() const { return w; }

signals:
    // OK stored a printer's settings: the help items are checked again.
    void helpCheckRequested();
    // What OK, a printer change and Cancel store: a printer's push-scan
    // record, its high-speed transfer (0 off, 1 on) and simple-OCR
    // settings, the preferences and every printer's records written to
    // their files, and both files read again after a printer change.
    void storePushScanPrefRequested(const PushScanPref& pushScanPref, const Str255& printerName);
    void storeHighSpeedTransferRequested(std::int32_t value, const QString& printerName);
    void storeSimpleOcrRequested(std::int32_t region, bool isCombine, const QString& printerName);
    void writePreferencesRequested();
    void readPreferencesRequested();

protected:
    QString mSelectedDir;

private:
    void buildDialog();
    QWidget* buildGeneralTab();
    QWidget* buildPushScanTab();
    void fillApplRows();
    void fillTempFolder();
    // The high-speed dictionary of `printerName` in the list, fetched from
    // the core and added when missing; -1 when the core has none.
    int highSpeedEntry(const QString& printerName);
    void keepHighSpeedState();
    bool currentOperationIndexValid() const;
    // The current operation saves under a name the tab keeps (ids 0 to 3).
    bool namedOperation() const;
    ScanActionInfo& currentAction();
    std::int64_t currentSheetType() const;
    void showPushFolder();
    void fillAppPop(int operationID);
    bool chkLinkJpeg(int applicationIndex, int kind) const;
    bool chkAppLink(int applicationIndex, std::int64_t size) const;
    void resetScanTypes();
    static bool numShadowsAbove1(const ScanTypeInfo& info);
    void revalidateForHighSpeed();
    void fillMailPop();
    // The high-speed box of the printer in use: shown only when the printer
    // offers the mode.
    void fillHighSpeed();
    // Rebuilds the pop-up from mApplH, selecting `kind`; false when no
    // available entry has it.
    bool rebuildMailPop(std::int32_t kind);
    // The film checks after the film record's sheet type changed: a PICT
    // file holds at most 4,799 dpi.
    void checkFilmPictLimit();
    // Counts the tab the user selected.
    void countTab(int index) const;

    QPointer<QDialog> mDialog;
    std::unique_ptr<mfpSelectMailApplDlogDelegate> mMailSheet;
    Widgets w;
    std::unique_ptr<Handle<MailApplEntry>> mApplH;
    std::int64_t mApplEntry = 0;
    std::int32_t mMailApplKind = -1;
    std::vector<PrinterItem> mPrinters;
    Str255 mFirstPrinterName;
    Str255 mFirstDatabaseName;
    QString mHighSpeedPrinter;   // whose high-speed mode the box shows; empty: none
    QString mNewTempDir;
    QString mPdfApplName;   // the desktop's program for PDF files
    bool mPrinterChangedHere = false;   // a printer change stored records since opening
    QVariant mStoredNamesAtOpening;
    QList<QVariantMap> mSimpleOCRLanguageList;
    int mCurPrinterItem = -1;
    std::unique_ptr<PushScanPref> mPushScanPref;
    struct SnapshotEntry {
        Str255 printerName;
        Str255 macAddress;
        std::unique_ptr<PushScanPref> pushScanPref;
    };
    std::vector<SnapshotEntry> mSavedPushScanPref;
    bool mHasSnapshot = false;
    QList<QVariantMap> mHighSpeedTransferInfoList;
    int mCurHighSpeed = -1;
    QList<QStringList> mFileNameArray;
    std::vector<int> mPushScanPopToBtnEvent;
    std::vector<int> mKindPopIndex2ScanType;
    int mCurrentSCPopIndex = -1;
    std::vector<int> mAppPopIndex;          // application item -> list index (-1 none)
    int mCurrentOPAppPopIndex = -1;
    std::vector<int> mExtPopList;           // format item -> SaveFileKind
    std::vector<int> mExtPopCode;           // format item -> index of its code
    std::vector<int> mSizePopList;
    std::vector<int> mRezPopList;
    int mScanSizePopCurrent = -1;
    int mScanResPopCurrent = -1;
    bool mCountTabs = false;   // off while the dialog selects tabs itself
};
