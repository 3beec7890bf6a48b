/*
 * Scans, decodes and writes a property list of data values in one fixed textual form. Reading
 * walks a cursor over the bytes in one checking pass that yields keys, views of the base64 lines
 * and byte counts; a second pass decodes without checks and relies on the first. The writer
 * collects tags and encoded lines in one reused piece and hands it to the output callback when the
 * next part does not fit. Both directions share the header, footer, alphabet and line length, so
 * these have to change together. StoreXml puts the writer behind a precomputed size, and gives
 * maps with other value types to the general writer.
 */
#include "IndexStoreXml_p.h"

#include "PropertyList.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace IndexStore {

namespace {

// Compared byte for byte when scanning and written as it stands by Begin. A change here makes
// stores already on disk miss the direct path.
constexpr std::string_view kHeader
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
constexpr std::string_view kFooter = "</plist>\n";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Base64 characters per line, and the bytes they carry.
constexpr qsizetype kLineChars = 68;
constexpr qsizetype kLineBytes = kLineChars / 4 * 3;
// What the writer hands over at once: large enough that writing costs few
// calls, small enough to stay in the cache.
constexpr qsizetype kPieceBytes = 64 * 1024;
constexpr std::string_view kDictOpen = "<dict>\n";
constexpr std::string_view kDictClose = "</dict>\n";
constexpr std::string_view kEmptyDict = "<dict/>\n";
constexpr std::string_view kKeyOpen = "\t<key>";
constexpr std::string_view kKeyClose = "</key>\n\t<data>\n";
constexpr std::string_view kDataClose = "\t</data>\n";

// Inverts kAlphabet at compile time. Characters outside it, '=' included, map to -1, so padding
// has to be looked at before the table is asked.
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

// A read position in text it does not own. A failed take or takeUntil leaves the position where it
// was, which lets the scan try one alternative after another. The position moves only over text
// that was found, so it never passes the end.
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
    std::size_t position() const { return at; }
    std::string_view slice(std::size_t from, std::size_t to) const { return text.substr(from, to - from); }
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
// zero: exactly what the writer makes. Checks the lines up to the data's end
// tag, which is taken too, and counts the bytes they carry.
bool scanLines(Cursor& cursor, std::string_view* lines, qsizetype* count)
{
    // Lines "\t" + up to 68 characters + "\n", all but the last full.
    const std::size_t begin = cursor.position();
    std::size_t end = begin;
    std::string_view line;
    bool lastLine = false;
    qsizetype bytes = 0;
    for (;;) {
        // Noted before the end tag is tried, so that the slice returned stops in front of the tag.
        end = cursor.position();
        if (cursor.take("\t</data>\n"))
            break;
        if (lastLine || !cursor.take("\t") || !cursor.takeUntil("\n", &line))
            return false;
        // A multiple of four keeps line[i + 3] below inside the line.
        if (line.empty() || qsizetype(line.size()) > kLineChars || line.size() % 4 != 0)
            return false;
        // After a short line only the end tag may follow. A full line leaves both open: another
        // line or the end.
        lastLine = qsizetype(line.size()) < kLineChars;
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
                // Length alone does not show the last line: 49 or 50 bytes also fill 68
                // characters, with padding. Padding therefore ends the data as well.
                lastLine = true;
            }
            // A '=' in the third place without one in the fourth leaves pad at 0 and is refused
            // here through its -1.
            const auto c2 = pad == 2 ? 0 : kDecode[static_cast<unsigned char>(line[i + 2])];
            const auto c3 = pad >= 1 ? 0 : kDecode[static_cast<unsigned char>(line[i + 3])];
            if (c2 < 0 || c3 < 0)
                return false;
            const std::uint32_t group = std::uint32_t(c0) << 18 | std::uint32_t(c1) << 12 | std::uint32_t(c2) << 6
                | std::uint32_t(c3);
            // With one pad the low 8 of the 24 bits carry no data, with two the low 16. "QQ=="
            // gives 0x410000 and passes as the byte 0x41; "QR==" gives 0x411000 and is refused, as
            // it would decode to the same byte.
            if ((pad == 1 && (group & 0xFF)) || (pad == 2 && (group & 0xFFFF)))
                return false;
            bytes += 3 - pad;
        }
    }
    *lines = cursor.slice(begin, end);
    *count = bytes;
    return true;
}

} // namespace

// The entries' lines point into `xml`, which has to outlive them. Repeated keys are all returned,
// in file order, and the order of keys is not checked.
std::optional<std::vector<WrittenEntry>> ScanWrittenForm(const char* xml, qsizetype size)
{
    Cursor cursor(xml, size);
    if (!cursor.take(kHeader))
        return std::nullopt;
    std::vector<WrittenEntry> entries;
    if (!cursor.take("<dict/>\n")) {
        if (!cursor.take("<dict>\n"))
            return std::nullopt;
        for (;;) {
            if (cursor.take("</dict>\n"))
                break;
            std::string_view key;
            WrittenEntry entry;
            if (!cursor.take("\t<key>") || !cursor.takeUntil("</key>\n", &key) || !plainKey(key)
                || !cursor.take("\t<data>\n") || !scanLines(cursor, &entry.lines, &entry.bytes))
                return std::nullopt;
            entry.key = QString::fromLatin1(key.data(), qsizetype(key.size()));
            entries.push_back(std::move(entry));
        }
    }
    // Anything after the footer refuses the input, a NUL too, so callers cut that off first.
    if (!cursor.take(kFooter) || !cursor.atEnd())
        return std::nullopt;
    return entries;
}

// Writes exactly entry.bytes bytes, the count made by the scan. Hand-made entries would break
// this: a missing newline or a character outside the alphabet is not noticed here.
void DecodeWrittenEntry(const WrittenEntry& entry, char* out)
{
    // Checked already: whole lines "\t" + groups of four + "\n".
    const std::string_view lines = entry.lines;
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::size_t lineEnd = lines.find('\n', at + 1);
        // Each char() keeps the low 8 bits, which drops what the previous byte already took.
        // "QUJD" has the values 16, 20, 9, 3: 16 << 2 | 20 >> 4 is 0x41, 20 << 4 | 9 >> 2 is 0x142
        // and becomes 0x42, 9 << 6 | 3 is 0x243 and becomes 0x43.
        for (std::size_t i = at + 1; i < lineEnd; i += 4) {
            const std::uint32_t c0 = std::uint32_t(kDecode[static_cast<unsigned char>(lines[i])]);
            const std::uint32_t c1 = std::uint32_t(kDecode[static_cast<unsigned char>(lines[i + 1])]);
            *out++ = char(c0 << 2 | c1 >> 4);
            if (lines[i + 2] == '=')
                break;
            const std::uint32_t c2 = std::uint32_t(kDecode[static_cast<unsigned char>(lines[i + 2])]);
            *out++ = char(c1 << 4 | c2 >> 2);
            if (lines[i + 3] == '=')
                break;
            *out++ = char(c2 << 6 | std::uint32_t(kDecode[static_cast<unsigned char>(lines[i + 3])]));
        }
        at = lineEnd + 1;
    }
}

namespace {

// EntryBytes measures this same result, so the size told beforehand counts the escapes and the
// UTF-8 length, not the key's characters.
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
    const std::optional<std::vector<WrittenEntry>> entries = ScanWrittenForm(xml, size);
    if (!entries)
        return std::nullopt;
    QVariantMap store;
    for (const WrittenEntry& entry : *entries) {
        QByteArray value(entry.bytes, Qt::Uninitialized);
        DecodeWrittenEntry(entry, value.data());
        // A later entry with the same key replaces the earlier one.
        store.insert(entry.key, QVariant(value));
    }
    return store;
}

// The header sizes `pending` with its own 51, while Data fills it up to kLineBytes. If the two
// differed, the copy could run past the array.
static_assert(kLineBytes == 51, "StoreXmlWriter keeps the start of one line");

StoreXmlWriter::StoreXmlWriter(Output output) : output(std::move(output))
{
    // The size stays at the piece's capacity; `used` tells how much of it is filled.
    piece.resize(kPieceBytes);
}

qint64 StoreXmlWriter::FrameBytes(bool empty)
{
    return qint64(kHeader.size() + kFooter.size()) + (empty ? qint64(kEmptyDict.size()) : qint64(kDictOpen.size() + kDictClose.size()));
}

qint64 StoreXmlWriter::EntryBytes(const QString& key, qint64 dataBytes)
{
    // Both divisions round up. 100 bytes make 2 lines and 34 groups, so 136 characters, plus a tab
    // and a newline per line: 140. An empty value adds no line.
    const qint64 lines = (dataBytes + kLineBytes - 1) / kLineBytes;
    const qint64 chars = (dataBytes + 2) / 3 * 4;
    return qint64(kKeyOpen.size() + kKeyClose.size() + kDataClose.size()) + escapedKey(key).size() + chars + 2 * lines;
}

// Has to come before piece.data() is taken, since growing may move the buffer. A failure sticks:
// later calls stop at the first test and the output is not called again.
bool StoreXmlWriter::Room(qsizetype bytes)
{
    if (failed)
        return false;
    if (used + bytes <= piece.size())
        return true;
    if (!output(piece.constData(), used)) {
        failed = true;
        return false;
    }
    used = 0;
    // Only a part larger than the whole piece, such as a very long key, gets here. The old content
    // is already handed over.
    if (bytes > piece.size())
        piece.resize(bytes);
    return true;
}

bool StoreXmlWriter::Literal(std::string_view text)
{
    if (!Room(qsizetype(text.size())))
        return false;
    std::memcpy(piece.data() + used, text.data(), text.size());
    used += qsizetype(text.size());
    return true;
}

// The caller has made room for 70 characters: tab, 68 of base64, newline. `size` is at most 51,
// and anything but a multiple of three ends the value.
void StoreXmlWriter::EncodeLine(const unsigned char* from, qsizetype size)
{
    char* to = piece.data() + used;
    *to++ = '\t';
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t group = std::uint32_t(from[i]) << 16 | std::uint32_t(from[i + 1]) << 8 | from[i + 2];
        *to++ = kAlphabet[group >> 18];
        *to++ = kAlphabet[(group >> 12) & 63];
        *to++ = kAlphabet[(group >> 6) & 63];
        *to++ = kAlphabet[group & 63];
    }
    // One or two bytes are left over. The single byte 0x41 becomes "QQ=="; 0x41 0x42 becomes
    // "QUI=".
    if (i < size) {
        const bool two = i + 1 < size;
        const std::uint32_t group = std::uint32_t(from[i]) << 16 | (two ? std::uint32_t(from[i + 1]) << 8 : 0);
        *to++ = kAlphabet[group >> 18];
        *to++ = kAlphabet[(group >> 12) & 63];
        *to++ = two ? kAlphabet[(group >> 6) & 63] : '=';
        *to++ = '=';
    }
    *to++ = '\n';
    used = to - piece.constData();
}

bool StoreXmlWriter::Begin(bool emptyDict)
{
    // Kept for End, which must not close a dictionary that "<dict/>" has already closed.
    empty = emptyDict;
    return Literal(kHeader) && Literal(empty ? kEmptyDict : kDictOpen);
}

bool StoreXmlWriter::BeginData(const QString& key)
{
    pendingBytes = 0;
    const QByteArray escaped = escapedKey(key);
    return Literal(kKeyOpen) && Literal(std::string_view(escaped.constData(), std::size_t(escaped.size())))
        && Literal(kKeyClose);
}

bool StoreXmlWriter::Data(const char* bytes, qsizetype size)
{
    // Small amounts only go to `pending` and never reach Room, so an earlier failure has to be
    // answered here.
    if (failed)
        return false;
    const auto* from = reinterpret_cast<const unsigned char*>(bytes);
    // A line begun earlier is completed first; then whole lines straight
    // from the caller's bytes, and the rest is kept for the next call.
    if (pendingBytes > 0) {
        // How the value is split over calls does not show in the output. With 30 bytes pending and
        // 100 arriving, 21 complete the line, 51 are encoded directly and 28 stay pending.
        const qsizetype take = std::min(size, kLineBytes - pendingBytes);
        std::memcpy(pending.data() + pendingBytes, from, std::size_t(take));
        pendingBytes += take;
        from += take;
        size -= take;
        // Going on would set pendingBytes to the 0 bytes left and lose the line begun.
        if (pendingBytes < kLineBytes)
            return true;
        if (!Room(kLineChars + 2))
            return false;
        EncodeLine(pending.data(), kLineBytes);
        pendingBytes = 0;
    }
    for (; size >= kLineBytes; from += kLineBytes, size -= kLineBytes) {
        if (!Room(kLineChars + 2))
            return false;
        EncodeLine(from, kLineBytes);
    }
    std::memcpy(pending.data(), from, std::size_t(size));
    pendingBytes = size;
    return true;
}

// Writes the value's short last line, if any. Without this call up to 50 bytes would be missing,
// as Data encodes only full lines.
bool StoreXmlWriter::EndData()
{
    if (pendingBytes > 0) {
        if (!Room(kLineChars + 2))
            return false;
        EncodeLine(pending.data(), pendingBytes);
        pendingBytes = 0;
    }
    return Literal(kDataClose);
}

bool StoreXmlWriter::End()
{
    if (!(empty || Literal(kDictClose)) || !Literal(kFooter))
        return false;
    // The last piece is handed over only here; until then the end of the document sits in `piece`.
    if (used > 0 && !output(piece.constData(), used)) {
        failed = true;
        return false;
    }
    used = 0;
    return true;
}

std::optional<QByteArray> StoreXml(const QVariantMap& store, QString* error)
{
    qint64 size = StoreXmlWriter::FrameBytes(store.isEmpty());
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        // One value of another type sends the whole map to the general writer, before anything has
        // been written.
        if (it.value().typeId() != QMetaType::QByteArray)
            return PropertyList::toXml(store, error);
        size += StoreXmlWriter::EntryBytes(it.key(), it.value().toByteArray().size());
    }
    // What the reader would refuse is never produced.
    if (size > PropertyList::kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("larger than %1 bytes").arg(PropertyList::kMaxFileBytes);
        return std::nullopt;
    }
    QByteArray out;
    // Room for the NUL the store puts behind the XML.
    out.reserve(qsizetype(size) + 1);
    StoreXmlWriter writer([&out](const char* bytes, qsizetype n) {
        out.append(bytes, n);
        return true;
    });
    // The results can be ignored because this output never refuses a piece. The map iterates in
    // key order, as the writer's callers must.
    writer.Begin(store.isEmpty());
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        const QByteArray value = it.value().toByteArray();
        writer.BeginData(it.key());
        writer.Data(value.constData(), value.size());
        writer.EndData();
    }
    writer.End();
    return out;
}

} // namespace IndexStore
