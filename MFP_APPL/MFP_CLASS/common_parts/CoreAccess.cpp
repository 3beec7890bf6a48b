/*
 * Hands questions from lower areas to whichever object is registered, through one global pointer
 * that does not own it. The methods here are the base class's own answers, given by the inert
 * object while nothing is registered and by a registered object for whatever it does not override.
 */
#include "CoreAccess.h"

namespace {

CoreAccess* gRegistered = nullptr;

} // namespace

CoreAccess::~CoreAccess() = default;

CoreAccess& CoreAccess::current()
{
    static CoreAccess inert;
    return gRegistered ? *gRegistered : inert;
}

void CoreAccess::setCurrent(CoreAccess* core)
{
    // The caller must unregister with nullptr before its object dies, and a reference taken from
    // current() earlier keeps naming the previous object.
    gRegistered = core;
}

// The output arguments stay untouched on false, so callers must test the result before reading
// them.
bool CoreAccess::mGetOneClickPref(OneClickRecords*, QUrl*, const Str255&) { return false; }
bool CoreAccess::mGetPushScanPrefByDSName(PushScanPref*, const Str255&) { return false; }
std::optional<QVariantMap> CoreAccess::mGetJHSTInfoByDSName(const Str255&) { return std::nullopt; }
bool CoreAccess::mGetCurrentJHST() { return false; }
QWidget* CoreAccess::mainWindow() { return nullptr; }

bool CoreAccess::returnMain() { return false; }
bool CoreAccess::changeMediaMode(std::int32_t, std::int32_t) { return false; }
bool CoreAccess::mainMenuShown() { return false; }

std::int32_t CoreAccess::numOnclickMenuButtons() { return 0; }
QList<std::int32_t> CoreAccess::scanSourceIds() { return {}; }

// The one yes among these defaults: a no would mean refusing to quit.
bool CoreAccess::shouldTerminateApplication() { return true; }

std::int32_t CoreAccess::mGetCurrentSimpleOCRRegion()
{
    return 0;
}

bool CoreAccess::mGetCurrentSimpleOCRCombine()
{
    return false;
}

bool CoreAccess::mGetCurrentScanPref(std::int32_t, ScanPref*) { return false; }
bool CoreAccess::mSetCurrentScanPref(std::int32_t, const ScanPref&) { return false; }

bool CoreAccess::mSetCurrentOneClickPref(const OneClickRecords&, const QUrl&, const Str255&) { return false; }
bool CoreAccess::immediateScan() { return false; }
std::int32_t CoreAccess::pendingScannerButtonEvent() { return 0; }


bool CoreAccess::mChangePrinter(const Str255&, const Str255&) { return false; }
std::optional<QVariantMap> CoreAccess::mGetJHSTInfoByPrinterName(const QString&) { return std::nullopt; }
bool CoreAccess::mGetCurrentPushScanPref(PushScanPref*, const Str255&) { return false; }
std::optional<QVariantMap> CoreAccess::mGetSimpleOCRRegInfoByPrinterName(const QString&) { return std::nullopt; }
std::optional<QVariantMap> CoreAccess::mGetLinkButtonInfoByPrinterName(const QString&) { return std::nullopt; }
