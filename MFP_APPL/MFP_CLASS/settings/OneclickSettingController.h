#pragma once

// The one-click settings window: one window, opened for one of the thirteen
// one-click kinds of the current printer, that shows the kind's scan
// settings, its save settings and the application that takes the result,
// stores them for the printer (Apply, Scan) and starts the kind's job (Scan).
// It edits a working copy of the printer's records that reaches the core
// only when it stores; Cancel and closing store nothing. While it is open
// the main window takes no clicks and the menu bar is disabled. One shared
// object, made on first use; main thread only.

#include "OneClickStoredSettings.h"
#include "PrinterPref.h"
#include "ScanCodes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OneClickWindow;
class OneClickDDTextField;
class OneClickZoomPop;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class MFPCustomTabBar;
class QWidget;

class OneclickSettingController : public QObject {
    Q_OBJECT

public:
    static OneclickSettingController& sharedOneClickController();
    // The shared object when it exists, else nullptr.
    static OneclickSettingController* registered();
    // Deletes the shared object (the core's quit, tests).
    static void releaseShared();
    // Runs on each controller as it is made: the application connects its
    // signals there (tests install nothing).
    static void setWiring(std::function<void(OneclickSettingController&)> wiring);

    OneclickSettingController();
    ~OneclickSettingController() override;

    // Opens the window for a main-menu dialog code (31-36, 41-45). False for
    // other codes, while the saving progress sheet is up, and when the core
    // holds no record for the current printer (after an alert). A PDF job
    // of a scanner button whose type has no driver window answers true
    // without showing the window: the caller then starts the job.
    bool initDialog(std::int32_t code);
    // The Scan button; `withSender` false for a start without a click
    // (immediate scan, scanner button). True when the window asked for the
    // job (oneClickJobRequested); a job that cannot start says so itself.
    bool scanButton(bool withSender = true);
    // Stores without scanning; false when a check refused.
    bool apply();
    // Closes without storing.
    void cancel(bool withSender = true);
    // The kind's factory values, into the window (stored at the next store).
    void setDefault();
    // Takes the window's values into the working copy and, with `persist`,
    // stores them; false when the name or the folder was refused.
    bool setCurrentSetting(bool persist = true);

    // ---- Queries ----------------------------------------------------------
    OneClickKind getKindID() const { return mKind; }
    std::int32_t currentDialogMode() const { return mDialogMode; }
    std::int32_t pushScanButtonNum() const { return mButtonNum; }
    bool isPDF() const;
    bool isEZButton() const;
    QStringList getFileNames() const;
    std::int64_t getCurrentColor() const;
    bool isUsePDFHighCompression() const;
    OneClickWindow* window() const;
    bool isOpen() const { return mDialogMode != 0; }
    // The working copy of a kind's record and the launch-application URL.
    const ScanActionInfo& record(OneClickKind kind) const;
    ScanActionInfo& record(OneClickKind kind);
    const QList<OneClickStoredSettings::Mailer>& mailers() const { return mMailers; }

    // ---- Set by others ----------------------------------------------------
    void setPDFTabSelection(std::int32_t scannerButtonCode);
    void setImmediateScanChk(bool on);
    void setHideOneClickCheckBoxToScan(bool hide);

    // ---- Scan settings (current type of the kind on show) ----------------
    void setSheetType(std::int64_t type);
    void setColorMode(std::int64_t color);
    void setSheetSize(std::int64_t size);
    void setRezType(std::int64_t resolution);
    void setUIScan(bool on);
    // Brightness position 0-6 of the copy and print kinds.
    void setBrightnessPosition(int position);
    int brightnessPosition() const;

    // ---- Save settings ----------------------------------------------------
    void setAutoSave(bool on);
    void setMakeTodaydir(bool on);
    // The pop-up item of the file kind.
    void setSaveKindItem(int item);
    void setMailLimitItem(int item);
    void setSaveFolder(const QString& path);
    QString saveFolder() const;
    void setFileNameText(const QString& name);
    // Runs the folder chooser; a folder that cannot be used is not taken.
    void selectSavePath();
    // The options of the selected file kind: the JPEG or PDF sheet, or the
    // automatic-save dialog.
    void settingButton();
    // Runs the chooser of the PDF the pictures are added to; true when one
    // that pages can be added to was taken.
    bool selectPdfAddFile();

    // ---- Application area -------------------------------------------------
    void resetApplication(bool fromController = false);
    // The chooser of applications (desktop entries and programs); false when
    // cancelled.
    bool selectApplication();
    void mailerPopup(int item);
    // From the mailer selection dialog: the new list (its last element is
    // dropped, as the dialog sends it) and the chosen item.
    void setMailerSetting(const std::optional<QList<OneClickStoredSettings::Mailer>>& list, int selectNum);

    // ---- Widgets (tests and the window's own layout) ----------------------
    struct Widgets {
        QLabel* headerPicture = nullptr;
        QLabel* headerText = nullptr;
        MFPCustomTabBar* pdfTabs = nullptr;
        QGroupBox* scanBox = nullptr;
        QComboBox* typePop = nullptr;
        QComboBox* colorPop = nullptr;
        QComboBox* sizePop = nullptr;
        QComboBox* resolutionPop = nullptr;
        QLabel* brightnessTitle = nullptr;
        QSlider* brightness = nullptr;
        QLabel* zoomTitle = nullptr;
        OneClickZoomPop* zoomPop = nullptr;
        QCheckBox* driverCheck = nullptr;
        QLabel* driverNote = nullptr;       // what the box means for the PDF kinds
        QPushButton* detailsButton = nullptr;
        QGroupBox* fullAutoBox = nullptr;   // the full-auto kind's instead of the scan box
        QCheckBox* autoCorrectCheck = nullptr;
        QCheckBox* autoDuplexCheck = nullptr;
        QGroupBox* saveBox = nullptr;
        QRadioButton* autoSaveOn = nullptr;
        QRadioButton* autoSaveOff = nullptr;
        QComboBox* fileNameCombo = nullptr;
        QComboBox* fileKindPop = nullptr;
        QPushButton* saveSettingButton = nullptr;
        QLabel* folderTitle = nullptr;
        QLineEdit* folderField = nullptr;
        QPushButton* folderButton = nullptr;
        QCheckBox* todayFolderCheck = nullptr;
        QLabel* mailSizeTitle = nullptr;
        QComboBox* mailSizePop = nullptr;
        QGroupBox* applicationBox = nullptr;
        QLabel* applicationCaption = nullptr;
        OneClickDDTextField* applicationField = nullptr;
        QPushButton* applicationBrowse = nullptr;
        QPushButton* applicationReset = nullptr;
        QComboBox* mailerPop = nullptr;
        QCheckBox* immediateScanCheck = nullptr;
        QPushButton* defaultButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* applyButton = nullptr;
        QPushButton* scanButton = nullptr;
    };
    const Widgets& widgets() const { return w; }

signals:
    // The main menu's menus off (false) while the window is open, and on
    // again (true) when it closes.
    void mainMenuEnableRequested(bool enable);
    // The window closed: the help items are checked again.
    void helpCheckRequested();
    // Clicks into the main-menu window blocked (false) while the window is
    // open, and taken again (true) after.
    void mainMenuAcceptsClicksRequested(bool accepts);
    // The immediate-scan switch was set in the window.
    void immediateScanChanged(bool immediate);
    // The window closed: the waiting scanner-button event is done with.
    void scannerButtonEventHandled();
    // The Scan button passed its checks: the one-click job of `kind` runs.
    void oneClickJobRequested(OneClickKind kind);

private:
    void buildWindow();
    void buildScanBox(QVBoxLayout* layout);
    void buildSaveBox(QVBoxLayout* layout);
    void buildApplicationBox(QVBoxLayout* layout);
    void buildButtonRow(QVBoxLayout* layout);
    bool loadWorkingCopy();
    void showKind();
    void fillScanArea();
    void fillSizeAndResolution();
    void buildFullAutoBox(QVBoxLayout* layout);
    void fillFullAutoBox();
    void fillSaveArea();
    void fillFileKindPop();
    void refreshFolderField();
    void setSettingButtonEnable();
    void openAppSettingAtKindID();
    // With `reread`, the list is the stored one merged with the kind's own
    // programs; without, the one in hand.
    void fillMailerPop(bool reread = true);
    void setScanButtonText();
    void selectPdfTab(int tab);
    void closeWindow();
    void windowClosed();
    ScanTypeInfo& currentType();
    const ScanTypeInfo& currentType() const;
    std::int32_t scanMode() const;

    Widgets w;
    QPointer<OneClickWindow> mWindow;
    std::unique_ptr<OneClickRecords> mRecords;
    QUrl mLaunchAppURL;
    QUrl mDroppedApplication;    // what the name field's drop writes
    QString mNameBeforePdf;      // the name a chosen PDF replaced
    OneClickKind mKind = OneClickKind::Save;
    std::int32_t mDialogMode = 0;
    std::int32_t mButtonNum = 2;
    int mPushedEzButton = 0;
    int mPdfTab = 0;
    bool mFoundOCR = false;
    bool mResetTips = false;
    bool mResetFavouriteTips = false;
    bool mFilling = false;
    QList<QStringList> mFileNames;
    QList<OneClickStoredSettings::Mailer> mMailers;
    std::vector<std::int16_t> mFileKindRecordIndex;   // supportFileTypes index per pop-up item
};
