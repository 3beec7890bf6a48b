// One printer change's work on the per-printer records, as a whole process:
// the eight printers' records are written to PrinterPrefs.plist through the
// preference manager and read back, each record decoded and checked as the
// core does at start. Exit status 0 only when all eight came back.
//
//   tessaro-printer-prefs        (the file goes to $XDG_CONFIG_HOME/Tessaro)
//   tessaro-printer-prefs --start-only
//                                starts as above and ends at once: what the
//                                process costs before it touches a record

#include "PreferenceManager.h"
#include "PrinterPref.h"
#include "PrinterPrefCodec.h"
#include "ScanCodes.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kPrinters = 8;

// The printers' records differ only in their names, so one record is filled
// in turn, as the records a running program already holds.
StoredPrinterRecord storedRecord(PrinterPref* pref, int index)
{
    pref->signature = kS800;
    pref->inUse = 1;
    pref->printerName.assign(QStringLiteral("Printer %1").arg(index + 1));
    pref->modelName.assign(QStringLiteral("Model %1").arg(index % 3));
    pref->dbFileName.assign(QStringLiteral("TessaroMFPA4"));
    const PrinterPrefCodec::Stored encoded = PrinterPrefCodec::encode(*pref);
    StoredPrinterRecord stored {pref->printerName.toString(), pref->macAddress.toString(), encoded.record, {}};
    for (auto it = encoded.objects.cbegin(); it != encoded.objects.cend(); ++it)
        stored.objects.insert(it.key().toLongLong(), it.value());
    return stored;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--start-only") == 0)
        return 0;
    const auto pref = std::make_unique<PrinterPref>();
    PreferenceManager& manager = PreferenceManager::sharedManager();
    {
        // As the core's write: the encoded list lives only while it is stored.
        QList<StoredPrinterRecord> records;
        for (int i = 0; i < kPrinters; ++i)
            records.append(storedRecord(pref.get(), i));
        if (!manager.writePrinterPrefs(records)) {
            std::fprintf(stderr, "tessaro-printer-prefs: the records were not written\n");
            return 1;
        }
    }
    QList<StoredPrinterRecord> back;
    const bool intact = manager.readPrinterPrefs(&back, [](const StoredPrinterRecord& record, QString* reason) {
        QVariantMap objects;
        for (auto it = record.objects.cbegin(); it != record.objects.cend(); ++it)
            objects.insert(QString::number(it.key()), it.value());
        return PrinterPrefCodec::decode(record.record, objects, reason) != nullptr;
    });
    if (!intact || back.size() != kPrinters) {
        std::fprintf(stderr, "tessaro-printer-prefs: %lld records read back\n", static_cast<long long>(back.size()));
        return 1;
    }
    return 0;
}
