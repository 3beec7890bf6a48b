/*
 * Makes a named printer current and passes preference reads and writes on to the delegate's own
 * routines. The model database must accept the printer first; a refusal leaves the global record
 * as it was. After that the names and memory cards are copied to the global record, the printer's
 * searches are restarted and the preferences saved.
 */
#include "mfpAppDelegate.h"

#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "ModelDescription.h"

bool mfpAppDelegate::mChangePrinter(const Str255& printerName, const Str255& databaseName)
{
    MFPGlobalRecord& g = gMFPGlobal;
    ModelDescription* database = mModelDescription.get();
    if (!database || database->setDatabaseByPrinterName(printerName, databaseName) != kNoErr) {
        qCWarning(lcCore) << "the printer" << printerName.toString() << "could not be made current";
        return false;
    }
    g.printerName = printerName.toString();
    g.databaseName = databaseName.toString();
    Str255 modelName;
    database->getModelName(&modelName);
    g.modelName = modelName.toString();
    g.numMemCards = database->getMemCardProductIDList(&g.memCardProductIDs);
    // The co-applications and the scanner belong to the printer.
    mApplEnd_CoApplicationSearch();
    // Started only after the global record describes the new printer.
    mApplInit_CoApplicationSearch();
    mApplEnd_ScanObj();
    mApplInit_ScanObj();
    writePreferences();
    return true;
}

void mfpAppDelegate::mWritePreferences()
{
    writePreferences();
}

bool mfpAppDelegate::mReadPreferences()
{
    return readPreferences();
}
