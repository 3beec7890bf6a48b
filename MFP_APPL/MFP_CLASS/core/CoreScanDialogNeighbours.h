#pragma once

// The core's answers to what the scan-settings dialogs ask of the areas
// above them: the current printer's records through the core controller,
// and the paper-rejection sheet of the settings area. The core controller
// registers itself while it exists. Main thread only.

class mfpAppDelegate;

// Makes `core` answer the scan-settings dialogs.
void registerScanDialogNeighbours(mfpAppDelegate* core);
// Takes the answers back, when `core` is the one registered.
void unregisterScanDialogNeighbours(mfpAppDelegate* core);
// Deletes the shared scan-settings dialogs and sheets: they hold windows, so
// they go in the quit sequence, while Qt still runs.
void releaseScanSettingsDialogs();
