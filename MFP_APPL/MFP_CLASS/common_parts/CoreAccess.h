#pragma once

// What the areas below the core ask of it: copies of the current printer's
// records and storing them back, the main menu and the main window, and what
// the scan-settings dialogs need of the windows above them (the caution
// dialog's flag, the preferences panel, the paper-rejection sheet). The core
// sits at the top of the stack, so these calls cannot name it; it registers
// itself here when it is made. Until then every question is answered "no" and every request does
// nothing, so the lower areas also work on their own (tests install their
// own object). Main thread only.

#include "MacTypes.h"
#include "PrinterPref.h"

#include <QUrl>
#include <QVariantMap>

#include <optional>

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

    // Disables (false) or enables every item of the main menu's menus.
    virtual void mSetMainMenuEnable(bool enable);
    // The main window; nullptr while there is none.
    virtual QWidget* mainWindow();
    // Blocks (false) or allows the pointer and keys in the current main-menu window.
    virtual void setMainMenuAcceptsLeftMouseEvent(bool accepts);

    // Clears the caution dialog's "do not show again" choice for `flag`.
    virtual void resetCautionDialogOpenFlag(std::int32_t flag);
    // The application preferences dialog's panel; nullptr while it is closed.
    virtual QWidget* applPrefDialog();
    // Opens the paper-rejection sheet on `parent` without waiting; on OK it
    // writes the chosen row (0 or 1) into `setting`, which must stay alive
    // until the sheet ends.
    virtual void openRejectionSheet(std::int64_t* setting, QWidget* parent);

    // For the image-fix bridge and the page editor (the picture-view
    // manager and the selected-image list answer):
    // whether the picture at `url` can be colour-corrected (no PDF, not
    // 1-bit, readable);
    virtual bool isColorCorrectAvailableByPicData(const QUrl& url);
    // the highlighted item of the selected-image list and the position of a
    // path in it (-1 none);
    virtual QString selectedImagePath();
    virtual std::int32_t indexAtPath(const QString& path);
    // unchecks the picture at `path` in the current list and takes it out of
    // the selected-image list; `prepareInsertion` receives its former
    // position there (-1 none);
    virtual void clearListViewItemAction(const QString& path, std::int32_t* prepareInsertion);
    // the selected-image list's insertion point (-1 none);
    virtual void setDropDest(std::int32_t index, bool drawIndication);
    // puts a corrected copy into the lists;
    virtual void mRefreshAfterColorCorrection(const QString& newPath);
    // Re-evaluates the help items (true when help is available).
    virtual bool mCheckScanGuidance();
};
