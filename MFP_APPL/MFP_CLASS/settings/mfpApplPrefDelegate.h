#pragma once

// The application preferences dialog as the core runs it. Its General tab
// holds the automatic-save folder and the mail program that takes
// attachments, with the sheet that edits the list of mail programs, and
// the printer in use with its high-speed transfer. Every choice stays in the dialog until OK; OK checks
// the folder, makes the chosen printer current, stores the mail list and the
// chosen program; Cancel stores nothing. The core keeps one
// object in mfpApplPrefDelegate::registered(), runs mGetDialog() modally
// (1 = OK) and reads back the folder and the printer flag. Main thread only.

#include "Handle.h"
#include "Startwick.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class mfpSelectMailApplDlogDelegate;

class mfpApplPrefDelegate {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpApplPrefDelegate*& registered();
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
    // The sheet, once the mail programs were edited.
    mfpSelectMailApplDlogDelegate* mailSheet() const { return mMailSheet.get(); }
    // The pop-up's choice (-1: the desktop's program).
    std::int32_t mailApplKind() const { return mMailApplKind; }
    void selectMailItem(int item);
    // Stores and ends the dialog with 1; false (the dialog stays) when the
    // folder is refused.
    bool ok();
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

    struct Widgets {
        QTabWidget* tabs = nullptr;
        QComboBox* printerPop = nullptr;
        QLabel* printerText = nullptr;
        QLabel* folderLabel = nullptr;
        QPushButton* folderButton = nullptr;
        QComboBox* mailerPop = nullptr;
        QPushButton* mailListButton = nullptr;
        QCheckBox* highSpeedCheck = nullptr;
    };
    const Widgets& widgets() const { return w; }

protected:
    QString mSelectedDir;

private:
    void buildDialog();
    void fillMailPop();
    // The high-speed box of the printer in use: shown only when the printer
    // offers the mode.
    void fillHighSpeed();
    // Rebuilds the pop-up from mApplH, selecting `kind`; false when no
    // available entry has it.
    bool rebuildMailPop(std::int32_t kind);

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
};
