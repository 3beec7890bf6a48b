// Fuzz target of the stored printer record. The record is 596,616 bytes, so an
// input describes one as changes to a valid record:
//   byte 0         the record to start from: even a blank one, odd a filled one
//                  with file URLs in its object slots
//   bytes 1-2      length L (little-endian) of a property list that follows
//   L bytes        a dictionary whose keys replace those of the stored entry
//                  ("FormatVersion", "PrinterName", "MACAddress", "Objects",
//                  and "Record" to replace the record bytes whole)
//   the rest       patches: a 4-byte offset (little-endian, taken modulo the
//                  record's size), a length byte, and that many bytes
// The entry is read as the preference file's loader reads it. Whatever is
// accepted must pass validation and store again as the same record.

#include "FixedRecord.h"
#include "PrinterPrefCodec.h"
#include "PropertyList.h"
#include "ScanCodes.h"

#include <QUrl>

#include <cstring>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::uint32_t littleEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

QVariantMap blankEntry()
{
    PrinterPref pref {};
    pref.signature = kS800;
    return PrinterPrefCodec::toPropertyList(pref);
}

QVariantMap filledEntry()
{
    auto pref = std::make_unique<PrinterPref>();
    pref->signature = kS800;
    pref->inUse = 1;
    pref->printerName.assign(QStringLiteral("Virtual MFP A4"));
    pref->modelName.assign(QStringLiteral("MFP A4"));
    pref->dbFileName.assign(QStringLiteral("VirtualMFP"));
    pref->dsName.assign(QStringLiteral("tessaro:mfp-a4"));
    pref->macAddress.assign(QStringLiteral("0123456789AB"));
    ScanPref& platen = pref->scanPref[0];
    platen.enable = 1;
    platen.numTypes = 2;
    platen.typeInfo[0].enable = 1;
    platen.typeInfo[0].numSizes = 3;
    platen.typeInfo[0].resolution = 300;
    ScanActionInfo& action = pref->oneClickPref[static_cast<int>(OneClickKind::Pdf)];
    action.enable = 1;
    action.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(QStringLiteral("/home/user/Scans")));
    std::strcpy(action.folderCStr, "/home/user/Scans");
    action.supportFileTypes[0] = fourcc("PDFM");
    action.curSpportFileID = 0;
    action.curAutoSaveID_Text = static_cast<std::int16_t>(SaveFileKind::Pdf);
    pref->launchAppURL = ObjectTable::shared().intern(QUrl::fromLocalFile(QStringLiteral("/usr/bin/viewer")));
    check(PrinterPrefCodec::validate(*pref).isEmpty());
    return PrinterPrefCodec::toPropertyList(*pref);
}

QVariantMap entryOf(const std::uint8_t* data, std::size_t size)
{
    static const QVariantMap bases[] = { blankEntry(), filledEntry() };
    if (size < 3)
        return bases[0];
    QVariantMap entry = bases[data[0] & 1];
    const std::size_t listBytes = std::min<std::size_t>(littleEndian(data + 1, 2), size - 3);
    const auto changes = PropertyList::fromXml(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 3), qsizetype(listBytes)));
    if (changes && changes->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = changes->toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entry.insert(it.key(), it.value());
    }
    const QVariant stored = entry.value(QLatin1String(PrinterPrefCodec::kRecordKey));
    if (stored.typeId() != QMetaType::QByteArray)
        return entry;
    QByteArray record = stored.toByteArray();
    if (record.isEmpty())
        return entry;
    for (std::size_t at = 3 + listBytes; at + 5 <= size;) {
        const std::size_t offset = littleEndian(data + at, 4) % std::size_t(record.size());
        const std::size_t count = std::min<std::size_t>({ data[at + 4], size - at - 5, record.size() - offset });
        std::memcpy(record.data() + offset, data + at + 5, count);
        at += 5 + count;
    }
    entry.insert(QLatin1String(PrinterPrefCodec::kRecordKey), record);
    return entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QVariantMap entry = entryOf(data, size);
    QString error;
    const auto pref = PrinterPrefCodec::fromPropertyList(entry, &error);
    if (!pref) {
        check(!error.isEmpty()); // a refusal says why
        return 0;
    }
    const auto again = PrinterPrefCodec::fromPropertyList(PrinterPrefCodec::toPropertyList(*pref), &error);
    check(again && sameRecord(*again, *pref));
    return 0;
}
