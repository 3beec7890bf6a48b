#pragma once

// Picks a new resolution for a settings dialog after a PICT check refused
// its size: the dialog's 150-dpi choice where large pages are likely, else
// its standard default. Main thread.

#include <cstdint>

// What the check reads from a settings dialog and asks of it.
class PictCheckDialog {
public:
    virtual ~PictCheckDialog() = default;

    virtual std::int32_t getSheetTypeForResetRes() = 0;
    // The size code of the size item selected now.
    virtual std::int32_t getSheetSizeForResetRes() = 0;
    virtual std::int32_t getFeederTypeForResetRes() = 0;
    // 1 while the text-direction box is on.
    virtual std::int32_t getDetectFlagForResetRes() = 0;
    virtual bool isOneClickEvent() const = 0;
    // Selects the 150-dpi item when asked and present, else the default
    // resolution's item, and stores that resolution.
    virtual void selectNewResolution(bool preferLarge) = 0;
};

class MFP_PictCheck {
public:
    static void resetDefaultResolution(PictCheckDialog& dialog);
};
