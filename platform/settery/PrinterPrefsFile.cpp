#include "PrinterPrefsFile.h"

#include "PropertyList.h"
#include "SetteryLog_p.h"
#include "StoredPlist_p.h"

#include <algorithm>

namespace {

constexpr qint64 kFormatVersion = 1;
constexpr qint64 kSlotBytes = 8;
constexpr int kMaxNameBytes = 255;

const QString kFormatVersionKey = QStringLiteral("FormatVersion");
const QString kPrintersKey = QStringLiteral("Printers");
const QString kPrinterNameKey = QStringLiteral("PrinterName");
const QString kMACAddressKey = QStringLiteral("MACAddress");
const QString kRecordKey = QStringLiteral("Record");
const QString kObjectsKey = QStringLiteral("Objects");

QString checkRoot(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return QStringLiteral("top value is not a dictionary");
    const QVariantMap root = value.toMap();
    if (root.value(kFormatVersionKey).toLongLong() != kFormatVersion)
        return QStringLiteral("missing or unknown FormatVersion");
    if (root.value(kPrintersKey).typeId() != QMetaType::QVariantList)
        return QStringLiteral("\"Printers\" is not an array");
    // The model database's printer list has the same two top keys: a list
    // none of whose entries carries record bytes is a file of another kind,
    // not one whose records are all damaged.
    const QVariantList entries = root.value(kPrintersKey).toList();
    const bool anyRecord = std::any_of(entries.cbegin(), entries.cend(), [](const QVariant& entry) {
        return entry.toMap().value(kRecordKey).typeId() == QMetaType::QByteArray;
    });
    if (!entries.isEmpty() && !anyRecord)
        return QStringLiteral("no entry holds a printer record: a property list of another kind");
    return {};
}

// The layer's own checks; an empty text when the record passes.
QString checkRecord(const StoredPrinterRecord& record)
{
    if (record.printerName.isEmpty() || record.printerName.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("printer name empty or longer than 255 bytes");
    if (record.macAddress.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("MAC address longer than 255 bytes");
    if (record.record.isEmpty())
        return QStringLiteral("no record bytes");
    for (auto it = record.objects.cbegin(); it != record.objects.cend(); ++it) {
        if (it.key() < 0 || it.key() + kSlotBytes > record.record.size())
            return QStringLiteral("object slot at %1 lies outside the record").arg(it.key());
        if (!it.value().isValid())
            return QStringLiteral("object slot at %1 has no value").arg(it.key());
    }
    return {};
}

// An entry of the file as a record; false when its fields have the wrong types.
bool recordFromEntry(const QVariant& entry, StoredPrinterRecord* record, QString* reason)
{
    if (entry.typeId() != QMetaType::QVariantMap) {
        *reason = QStringLiteral("entry is not a dictionary");
        return false;
    }
    const QVariantMap map = entry.toMap();
    const QVariant name = map.value(kPrinterNameKey);
    const QVariant mac = map.value(kMACAddressKey);
    const QVariant bytes = map.value(kRecordKey);
    const QVariant objects = map.value(kObjectsKey, QVariantMap());
    if (name.typeId() != QMetaType::QString || mac.typeId() != QMetaType::QString
        || bytes.typeId() != QMetaType::QByteArray || objects.typeId() != QMetaType::QVariantMap) {
        *reason = QStringLiteral("a field is missing or has the wrong type");
        return false;
    }
    record->printerName = name.toString();
    record->macAddress = mac.toString();
    record->record = bytes.toByteArray();
    const QVariantMap slotValues = objects.toMap();
    for (auto it = slotValues.cbegin(); it != slotValues.cend(); ++it) {
        bool ok = false;
        const qint64 offset = it.key().toLongLong(&ok);
        if (!ok || it.key() != QString::number(offset)) {
            *reason = QStringLiteral("object key \"%1\" is not an offset").arg(it.key());
            return false;
        }
        record->objects.insert(offset, it.value());
    }
    return true;
}

} // namespace

PrinterPrefsFile::PrinterPrefsFile(const QString& path) : file(std::make_unique<StoredPlist>(path, checkRoot)) {}

PrinterPrefsFile::~PrinterPrefsFile() = default;

bool PrinterPrefsFile::read(QList<StoredPrinterRecord>* records, const PrinterRecordValidator& validate)
{
    records->clear();
    QVariant value;
    const auto result = file->read(&value);
    if (file->takeRefusal())
        return false;
    if (result != StoredPlist::ReadResult::Loaded)
        return true;
    const QVariantList entries = value.toMap().value(kPrintersKey).toList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        StoredPrinterRecord record;
        QString reason;
        if (recordFromEntry(entries[i], &record, &reason) && (reason = checkRecord(record)).isEmpty()
            && (!validate || validate(record, &reason))) {
            records->append(std::move(record));
            continue;
        }
        qCWarning(lcSettery).noquote() << file->path() << "printer record" << i << "dropped:" << reason;
    }
    return true;
}

bool PrinterPrefsFile::write(const QList<StoredPrinterRecord>& records)
{
    QVariantList entries;
    for (const StoredPrinterRecord& record : records) {
        const QString reason = checkRecord(record);
        if (!reason.isEmpty()) {
            qCWarning(lcSettery).noquote() << "printer records not stored:" << record.printerName << reason;
            return false;
        }
        QVariantMap slotValues;
        for (auto it = record.objects.cbegin(); it != record.objects.cend(); ++it)
            slotValues.insert(QString::number(it.key()), it.value());
        entries.append(QVariantMap{{kPrinterNameKey, record.printerName},
                                   {kMACAddressKey, record.macAddress},
                                   {kRecordKey, record.record},
                                   {kObjectsKey, slotValues}});
    }
    const QVariantMap root{{kFormatVersionKey, kFormatVersion}, {kPrintersKey, entries}};
    QString error;
    if (!PropertyList::toXml(root, &error)) {
        qCWarning(lcSettery).noquote() << "printer records not stored:" << error;
        return false;
    }
    return file->update([&](QVariant& value) {
        value = root;
        return true;
    });
}
