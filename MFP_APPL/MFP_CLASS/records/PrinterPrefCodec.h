#pragma once

// The one way a PrinterPref (with the ScanPref, ScanActionInfo and
// PushScanPref records inside it) travels to and from storage.
//
// Stored form, format version 1:
//   record   the record's bytes, written field by field in little-endian
//            order at the fixed offsets; every gap and every object slot is
//            written as zero, unused areas as they stand.
//   objects  for each non-empty object slot, its byte offset (decimal text)
//            mapped to its value: a file URL as text.
// Reading builds a record field by field from those bytes, with every gap
// zero, and interns the objects again, so a stored record reads back
// identical (sameRecord).
//
// Damaged input: nothing is salvaged. A record of another size, a slot whose
// bytes are not zero, an object at an offset that is no slot, an object that
// is not a file URL, an unknown format version, and every record that
// validate() refuses are refused whole with a reason.
//
// Any thread (the object table is thread-safe).

#include "PrinterPref.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace PrinterPrefCodec {

inline constexpr int kFormatVersion = 1;

struct Stored {
    QByteArray record;      // exactly sizeof(PrinterPref) bytes
    QVariantMap objects;    // "<offset>" -> file URL text
};

Stored encode(const PrinterPref& pref);
std::unique_ptr<PrinterPref> decode(const QByteArray& record, const QVariantMap& objects, QString* error = nullptr);

// Empty when the record is valid; otherwise the first failing field and why.
// Checks the signature 'S800', counts against the callers' list capacities
// (12 sheet types, 28 sizes, 20 resolutions, 3 colour modes, 2 per on/off
// list), the enumerations (sheet types, size codes, units, colour modes,
// flags, option bytes, file kinds and indexes) and that every path string is
// terminated inside its field.
QString validate(const PrinterPref& pref);

// The rule a save name obeys wherever it is stored: not empty, at most 64
// UTF-16 units, no "/", ":" or NUL, not beginning with ".", so the saved file
// stays inside its folder.
bool isSaveName(const QString& name);

// One property-list entry per printer, as the configuration framework keeps
// them: "FormatVersion", "PrinterName", "MACAddress" (empty for local
// printers), "Record" and "Objects". The names must match the record.
QVariantMap toPropertyList(const PrinterPref& pref);
std::unique_ptr<PrinterPref> fromPropertyList(const QVariantMap& entry, QString* error = nullptr);

inline constexpr const char* kFormatVersionKey = "FormatVersion";
inline constexpr const char* kPrinterNameKey = "PrinterName";
inline constexpr const char* kMACAddressKey = "MACAddress";
inline constexpr const char* kRecordKey = "Record";
inline constexpr const char* kObjectsKey = "Objects";

} // namespace PrinterPrefCodec
