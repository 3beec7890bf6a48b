// Fuzz target of the preference file: loading it, every getter, and one
// change written back over what was loaded.

#include "FuzzScratch.h"
#include "PlatformPaths.h"
#include "PreferenceManager.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzScratch::folder();
    QDir(PlatformPaths::configDir()).removeRecursively();
    FuzzScratch::writeFile(PlatformPaths::configDir() + QStringLiteral("/Preferences.plist"), data, size);
    PreferenceManager preferences;
    QVariantMap global;
    preferences.readPref(&global);
    GeneralPref general {};
    preferences.getPref(&general);
    preferences.winPos();
    preferences.subWinSize();
    preferences.lastSelectedPrinter();
    preferences.lastSelectedDatabase();
    preferences.saveSigName_VEXLOR();
    preferences.pdfRegCode_ForPC();
    preferences.separateMode_History();
    preferences.prefObjectForKey(QStringLiteral("BrowserViewMode"));
    if (!preferences.setSortKind_Scan(1) || preferences.sortKind_Scan() != 1)
        __builtin_trap(); // a change must be stored whatever the file held
    return 0;
}
