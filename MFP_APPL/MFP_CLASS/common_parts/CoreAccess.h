#pragma once

// What the areas below the core must ask of it and get an answer to: copies
// of the current printer's records (and storing the scan settings back), the
// main window, what the browser asks (source panel modes, whether the
// main-menu window is shown), what the widget kit asks (the main menu's
// one-click buttons, the printer's scan sources), whether the running application agrees to end, and what the
// one-click settings window and the preferences dialog read. Requests that
// need no answer are signals of the lower object, connected by the
// application delegate. The core sits at the top of the stack, so these calls
// cannot name it; it registers itself here when it is made. Until then every
// question is answered "no", so the lower areas also work on their own (tests
// install their own object). Main thread only.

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

    // For the browser. Ends the current source panel's mode; false when it refuses.
    virtual bool returnMain();
    // Shows the source panel of a media mode and scan type; false when refused.
    virtual bool changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode);
    // The current main-menu window is visible or minimised.
    virtual bool mainMenuShown();

    // For the widget kit. The number of one-click buttons of the main-menu window.
    virtual std::int32_t numOnclickMenuButtons();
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
    // The main window's immediate-scan switch: a one-click button scans at once.
    virtual bool immediateScan();
    // The scanner-button event waiting for the one-click window; 0 none.
    virtual std::int32_t pendingScannerButtonEvent();

    // For the preferences dialog: makes the printer of the model database's
    // `databaseName` current, with its scanner, co-applications and memory
    // cards, and remembers it for the next start. False when the database
    // does not know it; the printer in use then stays.
    virtual bool mChangePrinter(const Str255& printerName, const Str255& databaseName);
    // A printer's high-speed transfer {"curItem", "numItems", "printerName"};
    // nullopt when there is no record of it.
    virtual std::optional<QVariantMap> mGetJHSTInfoByPrinterName(const QString& printerName);
    // A printer's push-scan record by its name; false when it has none.
    virtual bool mGetCurrentPushScanPref(PushScanPref* pushScanPref, const Str255& printerName);
    // A printer's simple OCR {"curRegion", "isCombine", "printerName"};
    // nullopt when there is no record of it.
    virtual std::optional<QVariantMap> mGetSimpleOCRRegInfoByPrinterName(const QString& printerName);

    // For the scanner-button link tab: a printer's link values
    // {"linkButtonCopy", "linkButtonMail", "linkButtonPhoto", "linkButtonPdf"}
    // (nullopt when there is no record of it).
    virtual std::optional<QVariantMap> mGetLinkButtonInfoByPrinterName(const QString& printerName);
};
