#pragma once

// PrinterPrefs.plist: the per-printer records, stored as
//   "FormatVersion"  1
//   "Printers"       [ { "PrinterName": string, "MACAddress": string (empty
//                        for USB devices), "Record": data (the record's
//                        bytes, object slots written as 0), "Objects": {
//                        "<slot offset>": value } } ]
// The layer does not know the record's layout. On load it checks what it can
// (names at most 255 bytes, a non-empty record, every slot offset a whole
// 8-byte slot inside it) and then asks the caller's validator; a record that
// fails either is dropped whole and logged. A file that cannot be read, or
// that is a property list of another kind (printers of which not one carries
// record bytes), is kept as "PrinterPrefs.plist.bad" and never overwritten
// (StoredPlist).
// Main thread only.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class StoredPlist;

struct StoredPrinterRecord {
    QString printerName;
    QString macAddress;
    QByteArray record;
    QMap<qint64, QVariant> objects;   // slot offset -> the object's value
};

// Answers false, with a reason for the log, for a record that must be dropped.
using PrinterRecordValidator = std::function<bool(const StoredPrinterRecord& record, QString* reason)>;

class PrinterPrefsFile {
public:
    explicit PrinterPrefsFile(const QString& path);
    ~PrinterPrefsFile();

    // False when the stored file was found damaged and set aside since the
    // last read; `records` is then empty. A missing file gives no records and true.
    bool read(QList<StoredPrinterRecord>* records, const PrinterRecordValidator& validate);
    // Replaces the stored records. Refuses the whole list (false) when one
    // record breaks the layer's own checks.
    bool write(const QList<StoredPrinterRecord>& records);

private:
    std::unique_ptr<StoredPlist> file;
};
