#include "IndexStoreXml_p.h"

#include "PropertyList.h"

#include <array>
#include <cstring>
#include <string_view>

namespace IndexStore {

namespace {

constexpr std::string_view kHeader
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
constexpr std::string_view kFooter = "</plist>\n";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Base64 characters per line, and the bytes they carry.
constexpr qsizetype kLineChars = 68;
constexpr qsizetype kLineBytes = kLineChars / 4 * 3;

constexpr std::array<std::int8_t, 256> decodeTable()
{
    std::array<std::int8_t, 256> table {};
    for (auto& value : table)
        value = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr std::array<std::int8_t, 256> kDecode = decodeTable();

// A key the general reader gives back as it stands: no entity, nothing
// outside plain ASCII.
bool plainKey(std::string_view key)
{
    if (key.empty())
        return false;
    for (const char c : key) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '.' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

class Cursor {
public:
    Cursor(const char* data, qsizetype size) : text(data, std::size_t(size)) {}

    bool take(std::string_view expected)
    {
        if (text.substr(at, expected.size()) != expected)
            return false;
        at += expected.size();
        return true;
    }
    // The text up to `end`, which is taken too.
    bool takeUntil(std::string_view end, std::string_view* before)
    {
        const std::size_t found = text.find(end, at);
        if (found == std::string_view::npos)
            return false;
        *before = text.substr(at, found - at);
        at = found + end.size();
        return true;
    }
    bool atEnd() const { return at == text.size(); }
    // How far ahead `what` starts; the rest of the text when it does not.
    std::size_t distanceTo(std::string_view what) const
    {
        const std::size_t found = text.find(what, at);
        return (found == std::string_view::npos ? text.size() : found) - at;
    }

private:
    std::string_view text;
    std::size_t at = 0;
};

// Strict base64 of whole groups, padding only in the last one, unused bits
// zero: exactly what the writer makes.
bool decodeLines(Cursor& cursor, QByteArray* out)
{
    // Lines "\t" + up to 68 characters + "\n", all but the last full.
    std::string_view line;
    bool lastLine = false;
    QByteArray bytes;
    bytes.reserve(qsizetype(cursor.distanceTo("\t</data>\n") / 69 * 51 + 51));
    for (;;) {
        if (cursor.take("\t</data>\n"))
            break;
        if (lastLine || !cursor.take("\t") || !cursor.takeUntil("\n", &line))
            return false;
        if (line.empty() || qsizetype(line.size()) > kLineChars || line.size() % 4 != 0)
            return false;
        lastLine = qsizetype(line.size()) < kLineChars;
        const std::size_t before = std::size_t(bytes.size());
        bytes.resize(qsizetype(before + line.size() / 4 * 3));
        char* to = bytes.data() + before;
        for (std::size_t i = 0; i < line.size(); i += 4) {
            const auto c0 = kDecode[static_cast<unsigned char>(line[i])];
            const auto c1 = kDecode[static_cast<unsigned char>(line[i + 1])];
            if (c0 < 0 || c1 < 0)
                return false;
            const bool final = i + 4 == line.size();
            int pad = 0;
            if (line[i + 3] == '=') {
                pad = line[i + 2] == '=' ? 2 : 1;
                if (!final)
                    return false;
                lastLine = true;
            }
            const auto c2 = pad == 2 ? 0 : kDecode[static_cast<unsigned char>(line[i + 2])];
            const auto c3 = pad >= 1 ? 0 : kDecode[static_cast<unsigned char>(line[i + 3])];
            if (c2 < 0 || c3 < 0)
                return false;
            const std::uint32_t group = std::uint32_t(c0) << 18 | std::uint32_t(c1) << 12 | std::uint32_t(c2) << 6
                | std::uint32_t(c3);
            if ((pad == 1 && (group & 0xFF)) || (pad == 2 && (group & 0xFFFF)))
                return false;
            *to++ = char(group >> 16);
            if (pad < 2)
                *to++ = char(group >> 8);
            if (pad < 1)
                *to++ = char(group);
            if (pad > 0)
                bytes.resize(to - bytes.constData());
        }
    }
    *out = std::move(bytes);
    return true;
}

void appendBase64Lines(QByteArray& out, const QByteArray& data)
{
    const auto* from = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype size = data.size();
    for (qsizetype start = 0; start < size; start += kLineBytes) {
        const qsizetype end = std::min(size, start + kLineBytes);
        out += '\t';
        const qsizetype chars = (end - start + 2) / 3 * 4;
        const qsizetype at = out.size();
        out.resize(at + chars);
        char* to = out.data() + at;
        qsizetype i = start;
        for (; i + 3 <= end; i += 3) {
            const std::uint32_t group = std::uint32_t(from[i]) << 16 | std::uint32_t(from[i + 1]) << 8 | from[i + 2];
            *to++ = kAlphabet[group >> 18];
            *to++ = kAlphabet[(group >> 12) & 63];
            *to++ = kAlphabet[(group >> 6) & 63];
            *to++ = kAlphabet[group & 63];
        }
        if (i < end) {
            const bool two = i + 1 < end;
            const std::uint32_t group = std::uint32_t(from[i]) << 16 | (two ? std::uint32_t(from[i + 1]) << 8 : 0);
            *to++ = kAlphabet[group >> 18];
            *to++ = kAlphabet[(group >> 12) & 63];
            *to++ = two ? kAlphabet[(group >> 6) & 63] : '=';
            *to++ = '=';
        }
        out += '\n';
    }
}

QByteArray escapedKey(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out.toUtf8();
}

} // namespace

std::optional<QVariantMap> ParseWrittenForm(const char* xml, qsizetype size)
{
    Cursor cursor(xml, size);
    if (!cursor.take(kHeader))
        return std::nullopt;
    QVariantMap store;
    if (!cursor.take("<dict/>\n")) {
        if (!cursor.take("<dict>\n"))
            return std::nullopt;
        for (;;) {
            if (cursor.take("</dict>\n"))
                break;
            std::string_view key;
            QByteArray value;
            if (!cursor.take("\t<key>") || !cursor.takeUntil("</key>\n", &key) || !plainKey(key)
                || !cursor.take("\t<data>\n") || !decodeLines(cursor, &value))
                return std::nullopt;
            store.insert(QString::fromLatin1(key.data(), qsizetype(key.size())), QVariant(value));
        }
    }
    if (!cursor.take(kFooter) || !cursor.atEnd())
        return std::nullopt;
    return store;
}

std::optional<QByteArray> StoreXml(const QVariantMap& store, QString* error)
{
    qsizetype reserve = qsizetype(kHeader.size() + kFooter.size()) + 16;
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QByteArray)
            return PropertyList::toXml(store, error);
        const qsizetype chars = (it.value().toByteArray().size() + 2) / 3 * 4;
        reserve += 32 + it.key().size() * 5 + chars + (chars / kLineChars + 1) * 2;
    }
    QByteArray out;
    out.reserve(reserve);
    out.append(kHeader.data(), qsizetype(kHeader.size()));
    if (store.isEmpty()) {
        out += "<dict/>\n";
    } else {
        out += "<dict>\n";
        for (auto it = store.cbegin(); it != store.cend(); ++it) {
            out += "\t<key>";
            out += escapedKey(it.key());
            out += "</key>\n\t<data>\n";
            appendBase64Lines(out, it.value().toByteArray());
            out += "\t</data>\n";
        }
        out += "</dict>\n";
    }
    out.append(kFooter.data(), qsizetype(kFooter.size()));
    // What the reader would refuse is never produced.
    if (out.size() > PropertyList::kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("larger than %1 bytes").arg(PropertyList::kMaxFileBytes);
        return std::nullopt;
    }
    return out;
}

} // namespace IndexStore
