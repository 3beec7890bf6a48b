#pragma once

// PrinterPrefs.plist: the per-printer records, stored as
//   "FormatVersion"  3
//   "Printers"       [ { "PrinterName": string, "MACAddress": string (empty
//                        for USB devices), "Record": data (the record's
//                        bytes, object slots written as 0, packed: only its
//                        stretches of non-zero words, each with its
//                        place, and a CRC-32),
//                        "Objects": { "<slot offset>": value } } ]
// Files of version 1, whose "Record" holds the bytes as they are, and of
// version 2, whose "Record" holds their count as 4 bytes big-endian and then
// a zlib stream, are read too. A record is mostly empty path buffers:
// packed, the file holds hundreds of printers before it reaches the
// property-list limit, where unpacked it held about 20. A list whose file
// would exceed that limit is not written at all (logged); the old file
// stays. A packed record unpacks to at most 4 MiB, all of a file's records
// to at most 128 MiB; beyond that, or when it does not unpack, the record is
// dropped.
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
