#include "PrinterPrefCodec.h"

#include "PrinterPrefFields_p.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

namespace PrinterPrefCodec {

namespace {

template <typename T>
struct UnsignedFor {
    using type = std::make_unsigned_t<T>;
};
template <>
struct UnsignedFor<float> {
    using type = std::uint32_t;
};
template <typename T>
using UnsignedOf = typename UnsignedFor<T>::type;

template <typename T>
UnsignedOf<T> bitsOf(T value)
{
    if constexpr (std::is_floating_point_v<T>) {
        static_assert(sizeof(T) == 4);
        return std::bit_cast<std::uint32_t>(value);
    } else {
        return static_cast<UnsignedOf<T>>(value);
    }
}

template <typename T>
T valueOf(UnsignedOf<T> bits)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<T>(bits);
    else
        return static_cast<T>(bits);
}

// Byte view of a string or unused area: C arrays and std::array alike.
template <typename A>
std::uint8_t* rawBytes(A& area)
{
    return reinterpret_cast<std::uint8_t*>(std::data(area));
}
template <typename A>
const std::uint8_t* rawBytes(const A& area)
{
    return reinterpret_cast<const std::uint8_t*>(std::data(area));
}
template <typename A>
constexpr std::size_t byteCount(const A& area)
{
    return sizeof(area);
}

// The stored order is little-endian: on such a host a record's bytes in
// memory are its stored bytes but for the gaps and the object slots, so
// encode() and decode() copy the record whole and their walks only handle
// the slots. A field by field walk took most of the time of both.
constexpr bool kNativeOrderIsStored = std::endian::native == std::endian::little;

QString objectKey(std::size_t offset)
{
    return QString::number(offset);
}

// What every walk over the nested records shares: the offset of the record
// it is inside.
template <typename Walk>
class NestedWalk {
public:
    template <typename R>
    void record(const PrinterPrefFields::RecordName&, std::size_t offset, R& field)
    {
        base += offset;
        PrinterPrefFields::visitFields(static_cast<Walk&>(*this), field);
        base -= offset;
    }

protected:
    std::size_t base = 0;
};

// Writes each field at its offset, least significant byte first.
class Writer : public NestedWalk<Writer> {
public:
    // `out` is sized already; its bytes are reached through one pointer, not
    // a detach check for every byte.
    Writer(QByteArray& out, QVariantMap& objects) : out(out.data()), objects(objects) {}

    template <typename T>
    void value(const char*, std::size_t offset, const T& field)
    {
        if constexpr (kNativeOrderIsStored)
            return;
        auto bits = bitsOf(field);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out[base + offset + i] = static_cast<char>(bits & 0xFF);
            if constexpr (sizeof(T) > 1)
                bits = static_cast<decltype(bits)>(bits >> 8);
        }
    }

    template <typename A>
    void bytes(const char*, std::size_t offset, const A& area)
    {
        if constexpr (!kNativeOrderIsStored)
            std::memcpy(out + base + offset, rawBytes(area), byteCount(area));
    }

    void slot(const char*, std::size_t offset, const ObjectSlot& field)
    {
        // The slot's bytes are zero: an id means nothing to another process.
        std::memset(out + base + offset, 0, sizeof(ObjectSlot));
        if (field.isEmpty())
            return;
        const QVariant value = ObjectTable::shared().value(field);
        const QUrl url = value.toUrl();
        if (url.isValid() && !url.isEmpty())
            objects.insert(objectKey(base + offset), url.toString(QUrl::FullyEncoded));
    }

private:
    char* out;
    QVariantMap& objects;
};

// Reads each field from its offset; the first problem is kept with the
// field's path.
class Reader {
public:
    Reader(const QByteArray& in, const QVariantMap& objects) : in(in), objects(objects) {}

    template <typename T>
    void value(const char*, std::size_t offset, T& field)
    {
        if constexpr (kNativeOrderIsStored)
            return;
        UnsignedOf<T> bits = 0;
        for (std::size_t i = sizeof(T); i-- > 0;) {
            if constexpr (sizeof(T) > 1)
                bits = static_cast<UnsignedOf<T>>(bits << 8);
            bits = static_cast<UnsignedOf<T>>(bits | static_cast<std::uint8_t>(in[static_cast<qsizetype>(base + offset + i)]));
        }
        field = valueOf<T>(bits);
    }

    template <typename A>
    void bytes(const char*, std::size_t offset, A& area)
    {
        if constexpr (!kNativeOrderIsStored)
            std::memcpy(rawBytes(area), in.constData() + base + offset, byteCount(area));
    }

    void slot(const char* name, std::size_t offset, ObjectSlot& field)
    {
        field = ObjectSlot {};
        const std::size_t at = base + offset;
        for (std::size_t i = 0; i < sizeof(ObjectSlot); ++i) {
            if (in[static_cast<qsizetype>(at + i)] != 0)
                return fail(name, QStringLiteral("object slot bytes are not zero"));
        }
        const QString key = objectKey(at);
        const auto it = objects.constFind(key);
        if (it == objects.cend())
            return;
        usedKeys.insert(key);
        if (it.value().typeId() != QMetaType::QString)
            return fail(name, QStringLiteral("object is not a URL text"));
        const QUrl url(it.value().toString(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return fail(name, QStringLiteral("object is not a file URL"));
        field = ObjectTable::shared().intern(url);
    }

    template <typename R>
    void record(const PrinterPrefFields::RecordName& name, std::size_t offset, R& field)
    {
        outer.push_back(name);
        base += offset;
        PrinterPrefFields::visitFields(*this, field);
        base -= offset;
        outer.pop_back();
    }

    QString finish()
    {
        if (error.isEmpty()) {
            for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
                if (!usedKeys.contains(it.key()))
                    return QStringLiteral("Objects: no object slot at offset \"%1\"").arg(it.key());
            }
        }
        return error;
    }

private:
    void fail(const char* name, const QString& why)
    {
        if (error.isEmpty()) {
            for (const PrinterPrefFields::RecordName& record : outer)
                error += record.text() + QLatin1Char('.');
            error += QLatin1String(name) + QStringLiteral(": ") + why;
        }
    }

    const QByteArray& in;
    const QVariantMap& objects;
    QSet<QString> usedKeys;
    std::vector<PrinterPrefFields::RecordName> outer;   // the records the walk is inside
    QString error;
    std::size_t base = 0;
};

// The byte ranges of a PrinterPref that no field covers (padding inside the
// nested records). The codec's buffers are not cleared first: every field is
// written, and these ranges are zeroed on their own.
class Gaps : public NestedWalk<Gaps> {
public:
    explicit Gaps(const PrinterPref& pref)
    {
        PrinterPrefFields::visitFields(*this, pref);
        // The field lists go in offset order: sorting them, once a process
        // though it is, took as long as encoding a record.
        if (!std::is_sorted(covered.begin(), covered.end()))
            std::sort(covered.begin(), covered.end());
        std::size_t end = 0;
        for (const Range& range : covered) {
            if (range.offset > end)
                gaps.push_back({end, range.offset - end});
            end = std::max(end, range.offset + range.size);
        }
        if (end < sizeof(PrinterPref))
            gaps.push_back({end, sizeof(PrinterPref) - end});
        covered = {};
    }

    void clear(void* record) const
    {
        auto* bytes = static_cast<std::uint8_t*>(record);
        for (const Range& gap : gaps)
            std::memset(bytes + gap.offset, 0, gap.size);
    }

    template <typename T>
    void value(const char*, std::size_t offset, const T&)
    {
        add(offset, sizeof(T));
    }

    template <typename A>
    void bytes(const char*, std::size_t offset, const A& area)
    {
        add(offset, byteCount(area));
    }

    void slot(const char*, std::size_t offset, const ObjectSlot&) { add(offset, sizeof(ObjectSlot)); }

private:
    struct Range {
        std::size_t offset;
        std::size_t size;
        bool operator<(const Range& other) const { return offset < other.offset; }
    };

    void add(std::size_t offset, std::size_t size)
    {
        // Contiguous fields (the arrays) join the range before them.
        if (!covered.empty() && covered.back().offset + covered.back().size == base + offset)
            covered.back().size += size;
        else
            covered.push_back({base + offset, size});
    }

    std::vector<Range> covered;
    std::vector<Range> gaps;
};

// The walk reads only the layout, never the values of the record it is given.
const Gaps& gapsOf(const PrinterPref& pref)
{
    static const Gaps gaps(pref);
    return gaps;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

Stored encode(const PrinterPref& pref)
{
    Stored stored;
    stored.record = QByteArray(static_cast<qsizetype>(sizeof(PrinterPref)), Qt::Uninitialized);
    if constexpr (kNativeOrderIsStored)
        std::memcpy(stored.record.data(), &pref, sizeof(PrinterPref));
    Writer writer(stored.record, stored.objects);
    PrinterPrefFields::visitFields(writer, pref);
    gapsOf(pref).clear(stored.record.data());
    return stored;
}

std::unique_ptr<PrinterPref> decode(const QByteArray& record, const QVariantMap& objects, QString* error)
{
    if (record.size() != static_cast<qsizetype>(sizeof(PrinterPref))) {
        setError(error, QStringLiteral("Record: %1 bytes instead of %2").arg(record.size()).arg(sizeof(PrinterPref)));
        return nullptr;
    }
    // Every field is read in and the gaps are zeroed, so the record is not cleared first.
    auto pref = std::make_unique_for_overwrite<PrinterPref>();
    if constexpr (kNativeOrderIsStored)
        std::memcpy(static_cast<void*>(pref.get()), record.constData(), sizeof(PrinterPref));
    Reader reader(record, objects);
    PrinterPrefFields::visitFields(reader, *pref);
    gapsOf(*pref).clear(pref.get());
    QString problem = reader.finish();
    if (problem.isEmpty())
        problem = validate(*pref);
    if (!problem.isEmpty()) {
        setError(error, problem);
        return nullptr;
    }
    return pref;
}

QVariantMap toPropertyList(const PrinterPref& pref)
{
    const Stored stored = encode(pref);
    return {
        {QLatin1String(kFormatVersionKey), qint64(kFormatVersion)},
        {QLatin1String(kPrinterNameKey), pref.printerName.toString()},
        {QLatin1String(kMACAddressKey), pref.macAddress.toString()},
        {QLatin1String(kRecordKey), stored.record},
        {QLatin1String(kObjectsKey), stored.objects},
    };
}

std::unique_ptr<PrinterPref> fromPropertyList(const QVariantMap& entry, QString* error)
{
    const QVariant version = entry.value(QLatin1String(kFormatVersionKey));
    if (version.typeId() != QMetaType::LongLong || version.toLongLong() != kFormatVersion) {
        setError(error, QStringLiteral("FormatVersion: not %1").arg(kFormatVersion));
        return nullptr;
    }
    const QVariant record = entry.value(QLatin1String(kRecordKey));
    if (record.typeId() != QMetaType::QByteArray) {
        setError(error, QStringLiteral("Record: missing or not data"));
        return nullptr;
    }
    const QVariant objects = entry.value(QLatin1String(kObjectsKey), QVariantMap());
    if (objects.typeId() != QMetaType::QVariantMap) {
        setError(error, QStringLiteral("Objects: not a dictionary"));
        return nullptr;
    }
    auto pref = decode(record.toByteArray(), objects.toMap(), error);
    if (!pref)
        return nullptr;
    // The names beside the record are look-up keys: they must say what the
    // record says, or a look-up would find the wrong printer.
    if (entry.value(QLatin1String(kPrinterNameKey)).toString() != pref->printerName.toString()
        || entry.value(QLatin1String(kMACAddressKey)).toString() != pref->macAddress.toString()) {
        setError(error, QStringLiteral("PrinterName or MACAddress differs from the record"));
        return nullptr;
    }
    return pref;
}

} // namespace PrinterPrefCodec
