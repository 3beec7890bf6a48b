#pragma once

// What the scan-settings dialogs ask of the areas above them: storing a
// record for the current printer, the caution dialog's "show again" flag,
// the application preferences panel and the paper-rejection sheet (the
// core's high-speed transfer setting comes through CoreAccess). Those areas
// sit higher in the stack, so the dialogs cannot name them; the core
// registers an object here when it is made. Until then every question is answered "no" and every request does
// nothing, so the dialogs also run on their own (tests install their own
// object). Main thread only.

#include "ScanPref.h"

#include <cstdint>

class QWidget;

class ScanDialogNeighbours {
public:
    virtual ~ScanDialogNeighbours();

    // The registered object, or an inert one.
    static ScanDialogNeighbours& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(ScanDialogNeighbours* neighbours);

    // Copies the record into the current printer's block of `source`; false
    // when the printer has no such block in use.
    virtual bool mSetCurrentScanPref(std::int32_t source, const ScanPref& scanPref);
    // Clears the caution dialog's "do not show again" choice for `flag`.
    virtual void resetCautionDialogOpenFlag(std::int32_t flag);
    // The application preferences dialog's panel; nullptr while it is closed.
    virtual QWidget* applPrefDialog();
    // Opens the paper-rejection sheet on `parent` without waiting; on OK it
    // writes the chosen row (0 or 1) into `setting`, which must stay alive
    // until the sheet ends.
    virtual void openRejectionSheet(std::int64_t* setting, QWidget* parent);
};
