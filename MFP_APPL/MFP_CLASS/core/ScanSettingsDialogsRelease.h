#pragma once

// Deletes the shared scan-settings dialogs and sheets: they hold windows, so
// they go in the quit sequence, while Qt still runs. Main thread only.
void releaseScanSettingsDialogs();
