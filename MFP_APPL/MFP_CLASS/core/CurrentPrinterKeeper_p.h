#pragma once

// Keeps the model database's current printer for a scope: filling or
// adjusting another printer's record selects that printer meanwhile, and the
// queries afterwards must answer for the printer in use again.

#include "ModelDescription.h"

class CurrentPrinterKeeper {
public:
    explicit CurrentPrinterKeeper(ModelDescription* database) : database(database)
    {
        if (database)
            hadPrinter = database->getCurrentPrinterName(&printerName) == kNoErr;
    }
    ~CurrentPrinterKeeper()
    {
        if (database && hadPrinter)
            database->setDatabaseByPrinterName(printerName, Str255 {});
    }
    CurrentPrinterKeeper(const CurrentPrinterKeeper&) = delete;
    CurrentPrinterKeeper& operator=(const CurrentPrinterKeeper&) = delete;

private:
    ModelDescription* database;
    Str255 printerName;
    bool hadPrinter = false;
};
