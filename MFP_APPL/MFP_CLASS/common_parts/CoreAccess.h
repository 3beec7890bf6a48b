#pragma once

// What the areas below the core ask of it: copies of the current printer's
// records and storing them back, the main menu and the main window, what the
// browser asks of the core (source panel modes, the main-menu window, the
// driver-window scan, the manual and the preferences), what the widget kit
// asks (the main menu's one-click buttons, the printer's scan sources, the
// search panel, a running one-click job), whether the running application
// agrees to end, and what the scan-settings dialogs need of the windows above
// them (the caution dialog's flag, the preferences panel, the
// paper-rejection sheet). The core
// sits at the top of the stack, so these calls cannot name it; it registers
// itself here when it is made. Until then every question is answered "no" and every request does
// nothing, so the lower areas also work on their own (tests install their
// own object). Main thread only.

#include "MacTypes.h"
#include "PrinterPref.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <optional>

class QObject;
class QWidget;

class CoreAccess {
public:
    virtual ~CoreAccess();

    // The registered object, or an inert one.
    static CoreAccess& current();
    // Registers `core` (not owned); nullptr restores the inert one.
    static void setCurrent(CoreAccess* core);

    // Per-printer records, copied out; false (nullopt) when no record fits.
    virtual bool mGetOneClickPref(OneClickRecords* records, QUrl* launchAppURL, const Str255& printerName);
    virtual bool mGetPushScanPrefByDSName(PushScanPref* pushScanPref, const Str255& dsName);
    virtual std::optional<QVariantMap> mGetJHSTInfoByDSName(const Str255& dsName);
    // The current printer's scan settings of a scan source, and storing them back.
    virtual bool mGetCurrentScanPref(std::int32_t source, ScanPref* scanPref);
    virtual bool mSetCurrentScanPref(std::int32_t source, const ScanPref& scanPref);
    // High-speed transfer is on for the current printer.
    virtual bool mGetCurrentJHST();
    // The current printer's simple-OCR settings: the region code of the
    // language and whether all pages go into one document.
    virtual std::int32_t mGetCurrentSimpleOCRRegion();
    virtual bool mGetCurrentSimpleOCRCombine();

    // The main window; nullptr while there is none.
    virtual QWidget* mainWindow();
    // Blocks (false) or allows the pointer and keys in the current main-menu window.
    virtual void setMainMenuAcceptsLeftMouseEvent(bool accepts);

    // For the browser. Ends the current source panel's mode; false when it refuses.
    virtual bool returnMain();
    // Shows the source panel of a media mode and scan type; false when refused.
    virtual bool changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode);
    // Brings the current main-menu window to front.
    virtual void bringMainMenuToFront();
    // The current main-menu window is visible or minimised.
    virtual bool mainMenuShown();
    // The core lets the application quit now.
    virtual bool applicationCanQuit();
    // Scans through the scanner driver's own window; `sender` is the control
    // or controller that asked.
    virtual void vexlorUIAction(QObject* sender);
    // Enables or disables every top-level item of the application's menu bar.
    virtual void setMainMenuItemsEnabled(bool enabled);
    // The title bar's buttons: the manual at the screen in front, and the
    // preferences dialog.
    virtual void openGuidance();
    virtual void openPreferences();

    // For the widget kit. The number of one-click buttons of the main-menu window.
    virtual std::int32_t numOnclickMenuButtons();
    // Prepares the search panel before its pane is shown.
    virtual void setupSearchView();
    // Whether a one-click job runs now (the application drop field takes
    // no drop meanwhile).
    virtual bool isOneClickJobRunning();
    // The scan sources the printer offers (button ids, 11 platen ... 16
    // auto scan), in the printer's order; none by default.
    virtual QList<std::int32_t> scanSourceIds();

    // The running application's should-terminate step, asked by
    // terminateApplication(); true while no application runs.
    virtual bool shouldTerminateApplication();


    // For the one-click settings window.
    // Stores the current printer's thirteen one-click records and the
    // launch-application URL; false when nothing was stored.
    virtual bool mSetCurrentOneClickPref(const OneClickRecords& records, const QUrl& launchAppURL,
                                         const Str255& printerName);
    // Starts the one-click job of `kind` (an OneClickKind); false when none started.
    virtual bool oneClickAction(std::int32_t kind);
    // The saving progress sheet is on screen: no window may start new work.
    virtual bool progressSheetDisplaying();
    // The main window's immediate-scan switch: a one-click button scans at once.
    virtual bool immediateScan();
    virtual void setImmediateScan(bool immediate);
    // The scanner-button event waiting for the one-click window; 0 none.
    virtual std::int32_t pendingScannerButtonEvent();
    virtual void resetScannerButtonEvent();

    // For the preferences dialog: makes the printer of the model database's
    // `databaseName` current, with its scanner, co-applications and memory
    // cards, and remembers it for the next start. False when the database
    // does not know it; the printer in use then stays.
    virtual bool mChangePrinter(const Str255& printerName, const Str255& databaseName);
    // A printer's high-speed transfer {"curItem", "numItems", "printerName"};
    // nullopt when there is no record of it. Setting it adjusts the
    // printer's scan settings to it.
    virtual std::optional<QVariantMap> mGetJHSTInfoByPrinterName(const QString& printerName);
    virtual void mSetJHSTInfo(std::int32_t value, const QString& printerName);
    // Writes the preferences and every printer's records to their files.
    virtual void mWritePreferences();
    // Reads both preference files into the global record again; false when
    // one of them was damaged (defaults took its place).
    virtual bool mReadPreferences();
    // A printer's push-scan record by its name; false when it has none.
    virtual bool mGetCurrentPushScanPref(PushScanPref* pushScanPref, const Str255& printerName);
    virtual bool mSetCurrentPushScanPref(const PushScanPref& pushScanPref, const Str255& printerName);
    // A printer's simple OCR {"curRegion", "isCombine", "printerName"};
    // nullopt when there is no record of it.
    virtual std::optional<QVariantMap> mGetSimpleOCRRegInfoByPrinterName(const QString& printerName);
    virtual void mSetSimpleOCRParam(std::int32_t region, bool isCombine, const QString& printerName);

    // For the scanner-button link tab: a printer's link values
    // {"linkButtonCopy", "linkButtonMail", "linkButtonPhoto", "linkButtonPdf"}
    // (nullopt when there is no record of it); storing sets only the keys given.
    virtual std::optional<QVariantMap> mGetLinkButtonInfoByPrinterName(const QString& printerName);
    virtual void mSetLinkButtonInfoInfo(const QVariantMap& links, const QString& printerName);
    // Links the main window's scanner-button slots anew: task k + 1 (copy,
    // mail, photo, PDF) to the button of link value `links[k]` (8: none).
    virtual void mSetLinkButtonSlots(const std::array<std::int32_t, 4>& links);
};
