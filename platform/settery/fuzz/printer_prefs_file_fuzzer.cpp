// Fuzz target of the printer-record file: what is loaded is written back and
// loads again as the same records.

#include "FuzzScratch.h"
#include "PrinterPrefsFile.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::writeInput(QStringLiteral("PrinterPrefs.plist"), data, size);
    QFile::remove(path + QStringLiteral(".bad"));
    PrinterPrefsFile file(path);
    QList<StoredPrinterRecord> records;
    if (!file.read(&records, {}) || records.isEmpty())
        return 0;
    if (!file.write(records))
        __builtin_trap(); // records that passed the checks on loading must store
    QList<StoredPrinterRecord> again;
    if (!file.read(&again, {}) || again.size() != records.size())
        __builtin_trap();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (again[i].printerName != records[i].printerName || again[i].record != records[i].record)
            __builtin_trap();
    }
    return 0;
}
