/*
 * Turns a size-code property list into a map from code to width and height. read() finds the
 * entries, either a list whose items carry their own code or a dictionary keyed by code, and
 * passes them to take(), which stores only complete ones. A file that cannot be read is logged and
 * gives an empty map.
 */
#include "SizeCodeTable_p.h"

#include "PropertyList.h"
#include "SetteryLog_p.h"

#include <QVariantMap>

namespace {

// Inclusive: codes 0 to 25 are kept, 26 is dropped.
constexpr int kMaxSizeCode = 25;

// The first number under a key whose name contains `part` (any case).
double dimension(const QVariantMap& entry, const QString& part)
{
    // A QVariantMap iterates in key order, so of several matching numeric keys the alphabetically
    // first wins. A match holding text is passed over, and the search goes on.
    for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
        if (!it.key().contains(part, Qt::CaseInsensitive))
            continue;
        const int type = it.value().typeId();
        if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
            return it.value().toDouble();
    }
    // 0 means not found; take() rejects it because it wants sizes above 0.
    return 0;
}

void take(int code, const QVariant& value, QMap<int, QSizeF>* table)
{
    const QVariantMap entry = value.toMap();
    const double width = dimension(entry, QStringLiteral("width"));
    const double height = dimension(entry, QStringLiteral("height"));
    // A code met twice keeps its last valid size, since insert() replaces.
    if (code >= 0 && code <= kMaxSizeCode && width > 0 && height > 0)
        table->insert(code, QSizeF(width, height));
}

} // namespace

QMap<int, QSizeF> SizeCodeTable::read(const QString& path)
{
    QMap<int, QSizeF> table;
    QString error;
    const auto value = PropertyList::readFile(path, &error);
    if (!value) {
        qCInfo(lcSettery).noquote() << "no size-code table:" << error;
        return table;
    }
    QVariant entries = *value;
    // The table may sit under one key of the top dictionary.
    if (entries.typeId() == QMetaType::QVariantMap) {
        const QVariantMap top = entries.toMap();
        // With both keys present "Sizes" wins, being tried last; with neither, the top dictionary
        // itself is taken as the table.
        for (const char* key : {"SizeCodes", "Sizes"}) {
            if (top.contains(QLatin1String(key)))
                entries = top.value(QLatin1String(key));
        }
    }
    if (entries.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : entries.toList()) {
            const QVariant code = entry.toMap().value(QStringLiteral("Code"));
            if (code.typeId() == QMetaType::LongLong || code.typeId() == QMetaType::Int)
                take(code.toInt(), entry, &table);
        }
    } else {
        const QVariantMap map = entries.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            bool ok = false;
            const int code = it.key().toInt(&ok);
            // Keys that are not whole numbers are skipped, so other entries may sit beside the
            // codes.
            if (ok)
                take(code, it.value(), &table);
        }
    }
    return table;
}
