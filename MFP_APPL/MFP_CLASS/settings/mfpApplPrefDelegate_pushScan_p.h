/*
 * Turns the push-scan tab's numeric codes into localized captions and looks up the installed name
 * of the application tied to the JPEG-only creator. The functions are inline so that several
 * source files can include them, and they hold no state of their own.
 */
#pragma once

// What the preferences dialog's push-scan tab files share: their log
// category, texts and titles, and the greying of a caption.

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "PushScanTabRules.h"
#include "Startwick.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(lcPushTab)

namespace PushScanTabPrivate {

inline QString pushText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

inline const char* operationTitleKey(int id)
{
    // Ids 4 to 7 take the odd keys 461 to 467 and ids 8 to 11 the even keys 462 to 468, so the
    // order matters. The array is indexed directly: id must lie between 0 and 12.
    static const char* const keys[] = {"IDS_SET1_MSG_42",  "IDS_SET1_MSG_43",  "IDS_SET1_MSG_44",  "IDS_SET1_MSG_45",
                                       "IDS_SET1_MSG_461", "IDS_SET1_MSG_463", "IDS_SET1_MSG_465", "IDS_SET1_MSG_467",
                                       "IDS_SET1_MSG_462", "IDS_SET1_MSG_464", "IDS_SET1_MSG_466", "IDS_SET1_MSG_468",
                                       "IDS_SET1_MSG_46"};
    return keys[id];
}

inline QString formatTitle(int kind, std::int64_t sheetType)
{
    switch (kind) {
    case 0: return pushText("IDS_DLG6_MSG_2");
    case 1: return pushText("IDS_KEEP1_MSG_10");
    case 2: return pushText("IDS_KEEP1_MSG_11");
    case 3: return pushText("IDS_KEEP1_MSG_12");
    case 4: return pushText("IDS_KEEP1_MSG_110");
    case 5: return pushText("IDS_KEEP1_MSG_23");
    // Kind 6 shares the title of kind 5 on sheet type 7 and has its own on other sheets.
    case 6: return sheetType == 7 ? pushText("IDS_KEEP1_MSG_23") : pushText("IDS_KEEP6_MSG_1");
    case 7: return pushText("IDS_KEEP1_MSG_14");
    default: return {};
    }
}

inline bool isFilmSheet(std::int64_t sheetType)
{
    return sheetType >= 2 && sheetType <= 4;
}

inline QString jpegOnlyApplicationName()
{
    Startwick* launcher = gMFPGlobal.coApplLauncher;
    if (!launcher)
        return {};
    const std::int32_t purpose = launcher->getPurposeIDFromCreator(PushScanTabRules::kJpegOnlyCreator);
    // A purpose ID of zero or less counts as no such application and gives an empty name.
    return purpose > 0 ? launcher->getLaunchAppl_Code2InstallName(purpose) : QString();
}

inline void setGrey(QLabel* label, bool grey)
{
    if (label)
        label->setEnabled(!grey);
}

} // namespace PushScanTabPrivate
