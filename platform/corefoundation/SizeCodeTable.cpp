/*
 * Loads the numbered size codes from a property list and looks them up by code. load() has
 * parseEntry() check each entry by itself, then checks the table as a whole: no code twice, none
 * missing, and merge entries referring to fixed sizes. shared() does this once for the main
 * bundle's resource and falls back to an empty table, so callers of find() must be ready for null.
 */
#include "SizeCodeTable.h"

#include "Bundle.h"
#include "PropertyList.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcSizeCodes, "tessaro.sizecodes")

namespace {
// Both the limit for a code, which runs from 0 to 25, and the number of entries load() insists on.
constexpr int kCodeCount = 26;

struct AreaName {
    const char* text;
    SizeCode::Area area;
};
constexpr AreaName kAreaNames[] = {
    {"fixed", SizeCode::Area::Fixed},
    {"full", SizeCode::Area::Full},
    {"custom", SizeCode::Area::Custom},
    {"merge", SizeCode::Area::Merge},
};

std::optional<SizeCode::Area> areaFromText(const QString& text)
{
    for (const AreaName& row : kAreaNames) {
        if (text == QLatin1String(row.text))
            return row.area;
    }
    return std::nullopt;
}

// Returns false so that parseEntry() can report and leave in one statement.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Fills out step by step, so after a failure it is only partly set and must be discarded, as
// load() does.
bool parseEntry(const QVariant& item, SizeCode* out, QString* error)
{
    if (item.typeId() != QMetaType::QVariantMap)
        return fail(error, QStringLiteral("an entry is not a dictionary"));
    const QVariantMap map = item.toMap();
    const QVariant code = map.value(QStringLiteral("Code"));
    // PropertyList reads integers as qint64, so the type test turns away a string "5", which
    // toLongLong() would convert. An absent key gives an invalid variant and fails the same test.
    // The range is checked before narrowing to int.
    if (code.typeId() != QMetaType::LongLong || code.toLongLong() < 0 || code.toLongLong() >= kCodeCount)
        return fail(error, QStringLiteral("Code missing or outside 0..25"));
    out->code = static_cast<int>(code.toLongLong());
    const QString where = QStringLiteral("code %1: ").arg(out->code);
    out->nameKey = map.value(QStringLiteral("NameKey")).toString();
    const auto area = areaFromText(map.value(QStringLiteral("Area")).toString());
    if (!area)
        return fail(error, where + QStringLiteral("unknown Area"));
    out->area = *area;
    bool widthOk = false;
    bool heightOk = false;
    out->widthMM = map.value(QStringLiteral("Width")).toDouble(&widthOk);
    out->heightMM = map.value(QStringLiteral("Height")).toDouble(&heightOk);
    const bool sized = out->area != SizeCode::Area::Custom;
    // Only a custom size may have a zero side: 0 by 0 passes there and fails for a fixed one.
    // Negative sides and sides above 2000 are refused for every area.
    if (!widthOk || !heightOk || (sized && (out->widthMM <= 0 || out->heightMM <= 0)) || out->widthMM < 0
        || out->heightMM < 0 || out->widthMM > 2000 || out->heightMM > 2000)
        return fail(error, where + QStringLiteral("Width or Height missing or out of range"));
    // Only the number's range is checked here; the entry it refers to may come later in the file.
    if (out->area == SizeCode::Area::Merge) {
        const QVariant part = map.value(QStringLiteral("MergePart"));
        if (part.typeId() != QMetaType::LongLong || part.toLongLong() < 0 || part.toLongLong() >= kCodeCount)
            return fail(error, where + QStringLiteral("MergePart missing"));
        out->mergePart = static_cast<int>(part.toLongLong());
    }
    return true;
}
} // namespace

std::optional<SizeCodeTable> SizeCodeTable::load(const QString& path, QString* error)
{
    const auto root = PropertyList::readFile(path, error);
    if (!root)
        return std::nullopt;
    // A root of another type or without this array gives an empty list, which the count check
    // below refuses.
    const QVariantList items = root->toMap().value(QStringLiteral("SizeCodes")).toList();
    SizeCodeTable table;
    QSet<int> seen;
    for (const QVariant& item : items) {
        SizeCode entry;
        if (!parseEntry(item, &entry, error))
            return std::nullopt;
        if (seen.contains(entry.code)) {
            fail(error, QStringLiteral("code %1 listed twice").arg(entry.code));
            return std::nullopt;
        }
        seen.insert(entry.code);
        table.entries.append(entry);
    }
    // The codes are distinct and within 0..25 at this point, so 26 of them means that none is
    // missing.
    if (seen.size() != kCodeCount) {
        fail(error, QStringLiteral("%1 codes instead of %2").arg(seen.size()).arg(kCodeCount));
        return std::nullopt;
    }
    for (const SizeCode& entry : table.entries) {
        if (entry.area == SizeCode::Area::Merge) {
            const SizeCode* part = table.find(entry.mergePart);
            // Asking for a fixed size also rules out a merge entry that refers to itself or to
            // another merge entry.
            if (!part || part->area != SizeCode::Area::Fixed) {
                fail(error, QStringLiteral("code %1: MergePart is not a paper size").arg(entry.code));
                return std::nullopt;
            }
        }
    }
    return table;
}

const SizeCodeTable& SizeCodeTable::shared()
{
    // Runs at the first call and is not repeated, so a failed load leaves the table empty for
    // good. A test program has to set its bundle path before that call.
    static const SizeCodeTable table = [] {
        const QString path = Bundle::mainBundle().pathForResource(QStringLiteral("models/SizeCodes"), QStringLiteral("plist"));
        QString error;
        auto loaded = path.isEmpty() ? std::nullopt : load(path, &error);
        if (!loaded) {
            qCWarning(lcSizeCodes) << "size-code table unusable:" << (path.isEmpty() ? QStringLiteral("missing") : error);
            return SizeCodeTable();
        }
        return *loaded;
    }();
    return table;
}

// Searches because entries keep the order of the file, which need not follow the codes. The
// pointer leads into the table and must not outlive it.
const SizeCode* SizeCodeTable::find(int code) const
{
    for (const SizeCode& entry : entries) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}
