/*
 * Chooses between the dialog's large-page and default resolution. Film comes first and ends the
 * choice, so a film sheet gets the default whatever its size code; other sheets go by size.
 */
#include "MFP_PictCheck.h"

namespace {

constexpr std::int32_t kFilmSheetType = 2;
constexpr std::int32_t kLegalSize = 16;

bool isFilmType(std::int32_t sheetType, bool oneClick)
{
    // Actions keep the film types 2 to 4 (negative, positive, black and white).
    return oneClick ? sheetType >= 2 && sheetType <= 4 : sheetType == kFilmSheetType;
}

} // namespace

void MFP_PictCheck::resetDefaultResolution(PictCheckDialog& dialog)
{
    if (isFilmType(dialog.getSheetTypeForResetRes(), dialog.isOneClickEvent())) {
        dialog.selectNewResolution(false);
        return;
    }
    const std::int32_t size = dialog.getSheetSizeForResetRes();
    const bool merge = size >= 20 && size <= 23;
    // Size 16 counts as large only with feeder type 1 and the detect flag at 0.
    const bool legalAlongTheFeeder
        = size == kLegalSize && dialog.getFeederTypeForResetRes() == 1 && dialog.getDetectFlagForResetRes() == 0;
    dialog.selectNewResolution(merge || legalAlongTheFeeder);
}
