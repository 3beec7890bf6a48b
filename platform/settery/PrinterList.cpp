/*
 * Turns a printer list file into entries, accepting it whole or not at all. PrinterList::read
 * checks the top level, then each entry in turn: its keys, its texts through takeText, its MAC
 * address through normalizeMACAddress, and last that its name and device are new among the entries
 * before it. The first broken rule ends the read with nullopt and a message in error, which is not
 * written on success.
 */
#include "PrinterList_p.h"

#include "PropertyList.h"

#include <QRegularExpression>
#include <QSet>
#include <QVariantMap>

namespace {

constexpr qint64 kFormatVersion = 1;
constexpr int kMaxTextBytes = 255;

// With mayBeEmpty a missing key reads as empty text; without it the default is an invalid
// QVariant, which fails the type test. The limit counts UTF-8 bytes, so 128 letters "é" make 256
// bytes and are refused.
bool takeText(const QVariantMap& entry, const char* key, QString* out, bool mayBeEmpty)
{
    const QVariant value = entry.value(QLatin1String(key), mayBeEmpty ? QVariant(QString()) : QVariant());
    if (value.typeId() != QMetaType::QString)
        return false;
    *out = value.toString();
    return (mayBeEmpty || !out->isEmpty()) && out->toUtf8().size() <= kMaxTextBytes;
}

} // namespace

// Separators are not stripped: "0a1b2c3d4e5f" gives "0A1B2C3D4E5F", while a form with colons is
// refused and leaves out untouched.
bool PrinterList::normalizeMACAddress(const QString& text, QString* out)
{
    static const QRegularExpression twelveHex(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    if (!twelveHex.match(text).hasMatch())
        return false;
    *out = text.toUpper();
    return true;
}

std::optional<QList<PrinterListEntry>> PrinterList::read(const QString& path, QString* error)
{
    QString why;
    const auto value = PropertyList::readFile(path, &why);
    if (!value) {
        *error = why;
        return std::nullopt;
    }
    const auto refuse = [&](const QString& what) {
        *error = QStringLiteral("PrinterList.plist: ") + what;
        return std::nullopt;
    };
    const QVariantMap root = value->toMap();
    if (value->typeId() != QMetaType::QVariantMap || root.value(QStringLiteral("FormatVersion")).toLongLong() != kFormatVersion)
        return refuse(QStringLiteral("not a dictionary with FormatVersion 1"));
    // FormatVersion is known to be present by now, so a size of 2 together with Printers leaves no
    // room for another key.
    if (root.size() != 2 || root.value(QStringLiteral("Printers")).typeId() != QMetaType::QVariantList)
        return refuse(QStringLiteral("\"Printers\" is not an array, or an unknown key is present"));

    // The first character must be a letter or digit and a slash is not in the set, so "../x" and
    // ".hidden" do not match.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,199}$"));
    static const QSet<QString> keys = {QStringLiteral("PrinterName"), QStringLiteral("ModelNameForPopupMenu"),
                                       QStringLiteral("DBFileName"), QStringLiteral("IsNetwork"),
                                       QStringLiteral("MACAddress"), QStringLiteral("SaneDevice")};
    QList<PrinterListEntry> entries;
    QSet<QString> names, devices;
    const QVariantList printers = root.value(QStringLiteral("Printers")).toList();
    for (qsizetype i = 0; i < printers.size(); ++i) {
        const QString where = QStringLiteral("Printers[%1]: ").arg(i);
        if (printers[i].typeId() != QMetaType::QVariantMap)
            return refuse(where + QStringLiteral("is not a dictionary"));
        const QVariantMap map = printers[i].toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!keys.contains(it.key()))
                return refuse(where + QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
        PrinterListEntry entry;
        QString mac;
        if (!takeText(map, "PrinterName", &entry.printerName, false)
            || !takeText(map, "ModelNameForPopupMenu", &entry.modelNameForPopupMenu, false)
            || !takeText(map, "DBFileName", &entry.dbFileName, false) || !takeText(map, "SaneDevice", &entry.saneDevice, false)
            || !takeText(map, "MACAddress", &mac, true))
            return refuse(where + QStringLiteral("a name is missing, empty, not a string or longer than 255 bytes"));
        // A missing key means false, but a present one must be a real boolean: the string "true"
        // is refused.
        const QVariant network = map.value(QStringLiteral("IsNetwork"), false);
        if (network.typeId() != QMetaType::Bool)
            return refuse(where + QStringLiteral("IsNetwork is not a boolean"));
        entry.isNetwork = network.toBool();
        if (!plainName.match(entry.dbFileName).hasMatch() || entry.dbFileName == QLatin1String(kGenericDBFileName))
            return refuse(where + QStringLiteral("DBFileName \"%1\" is not a plain file name of a model").arg(entry.dbFileName));
        // Runs for USB printers too: they may leave the address out, but a given one must be well
        // formed.
        if (!mac.isEmpty() && !normalizeMACAddress(mac, &entry.macAddress))
            return refuse(where + QStringLiteral("MACAddress \"%1\" is not twelve hexadecimal digits").arg(mac));
        if (entry.isNetwork && entry.macAddress.isEmpty())
            return refuse(where + QStringLiteral("a network printer needs a MAC address"));
        if (names.contains(entry.printerName) || devices.contains(entry.saneDevice))
            return refuse(where + QStringLiteral("printer name or SANE device listed twice"));
        names.insert(entry.printerName);
        devices.insert(entry.saneDevice);
        entries.append(entry);
    }
    // The file's order is kept because it carries the priority; an empty array gives an empty
    // list, not nullopt.
    return entries;
}
