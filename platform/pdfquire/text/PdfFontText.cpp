/*
 * Decodes the bytes a font shows by cutting them into codes and looking each one up. forFont reads
 * the font dictionary once into code lengths, a Unicode map and a 256-entry encoding, and returns
 * null when nothing there could give text. append then works on that result alone: it asks
 * codeLength where a code ends, tries the map, and falls back to the encoding. Parsing draws on
 * the caller's budget for stream reads and time, while decoding needs no budget and changes no
 * state.
 */
#include "PdfFontText_p.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>

namespace {

// A map with more single codes than this keeps its further ranges as ranges.
constexpr size_t kMaxSingleCodes = size_t(1) << 20;
// Ranges spanning fewer codes than this are unfolded into single entries, which are found by hash
// instead of by a walk through the ranges.
constexpr std::uint32_t kExpandRange = 256;

// Reads the bytes as one big-endian number: 01 41 gives 0x0141. Four bytes are the most that fit,
// so callers keep codes to that length.
std::uint32_t codeOf(std::string_view bytes)
{
    std::uint32_t code = 0;
    for (unsigned char byte : bytes)
        code = code << 8 | byte;
    return code;
}

QString fromUtf16BigEndian(const std::string& bytes)
{
    // A lone byte is taken as the character of that value, though the format calls for two.
    if (bytes.size() == 1)
        return QString(QChar(char16_t(static_cast<unsigned char>(bytes[0]))));
    QString text;
    text.reserve(qsizetype(bytes.size() / 2));
    // Surrogate pairs need no special care, as both halves are appended in order. An odd byte at
    // the end is left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]))));
    return text;
}

// Ligatures read as their letters, so a word set with them is still found.
void appendUnit(QString& out, char16_t unit)
{
    // Indexed by distance from U+FB00, so U+FB03 is entry 3, "ffi". The last two ligatures both
    // read as "st".
    static const char* const ligatures[] = { "ff", "fi", "fl", "ffi", "ffl", "st", "st" };
    if (unit >= 0xFB00 && unit <= 0xFB06)
        out.append(QLatin1String(ligatures[unit - 0xFB00]));
    else
        out.append(QChar(unit));
}

void appendText(QString& out, const QString& text)
{
    for (QChar c : text)
        appendUnit(out, c.unicode());
}

// One operand of a map entry: a string, or the array form that a range may use for its targets.
struct CMapItem {
    std::string bytes;
    std::vector<std::string> list;
    bool isList = false;
};

} // namespace

// ---- Maps

void FontText::CMap::parse(const std::string& data, PdfTextBudget& budget)
{
    // Operands collect in `items` until an entry is complete, two for code spaces and single
    // characters and three for ranges. The entry is then stored and the list emptied for the next.
    enum class Section { None, CodeSpace, Chars, Ranges } section = Section::None;
    auto input = std::make_shared<BufferInputSource>("font map", data);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    std::vector<CMapItem> items;
    std::vector<std::string> array;
    bool inArray = false;
    for (unsigned count = 1;; ++count) {
        if (count % 4096 == 0)
            budget.checkTime();
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "font map", true);
        const auto type = token.getType();
        if (type == QPDFTokenizer::tt_eof)
            break;
        if (type == QPDFTokenizer::tt_string) {
            if (inArray)
                array.push_back(token.getValue());
            else
                items.push_back({ token.getValue(), {}, false });
        } else if (type == QPDFTokenizer::tt_array_open) {
            inArray = true;
            array.clear();
        } else if (type == QPDFTokenizer::tt_array_close) {
            if (inArray)
                items.push_back({ {}, std::move(array), true });
            inArray = false;
            array.clear();
        } else if (type == QPDFTokenizer::tt_word) {
            const std::string& word = token.getValue();
            // Any other word, the matching "end" word included, closes the section and discards a
            // half-read entry.
            section = word == "begincodespacerange" ? Section::CodeSpace
                : word == "beginbfchar"             ? Section::Chars
                : word == "beginbfrange"            ? Section::Ranges
                                                    : Section::None;
            items.clear();
            continue;
        } else if (type != QPDFTokenizer::tt_name) {
            continue;
        } else {
            // A name gives no text, but its empty item holds the place so that the entries after
            // it are not shifted.
            items.push_back({});
        }
        const size_t wanted = section == Section::Ranges ? 3 : 2;
        if (section == Section::None || items.size() < wanted)
            continue;
        const std::string& low = items[0].bytes;
        const std::string& high = section == Section::Chars ? low : items[1].bytes;
        const int length = int(low.size());
        // Codes must have one to four bytes, and both ends of a range the same length in rising
        // order. A bad entry is skipped, yet its operands are still cleared below.
        if (length >= 1 && length <= 4 && high.size() == low.size() && codeOf(low) <= codeOf(high)) {
            const std::uint32_t first = codeOf(low), last = codeOf(high);
            if (section == Section::CodeSpace) {
                codeSpace.push_back({ length, first, last });
            } else if (section == Section::Chars) {
                // The length is part of the key because <41> and <0041> are different codes with
                // the same value.
                if (!items[1].isList && single.size() < kMaxSingleCodes)
                    single[std::uint64_t(length) << 32 | first] = fromUtf16BigEndian(items[1].bytes);
            } else {
                MapRange range { length, first, last, {}, {} };
                if (items[2].isList) {
                    for (const std::string& each : items[2].list)
                        range.listed.push_back(fromUtf16BigEndian(each));
                } else {
                    range.first = fromUtf16BigEndian(items[2].bytes);
                }
                // <0020> to <007E> becomes 95 single entries, while <0000> to <FFFF> stays one
                // range, so a short map cannot claim a large table.
                if (last - first < kExpandRange && single.size() < kMaxSingleCodes) {
                    for (std::uint32_t code = first; code <= last; ++code) {
                        QString text;
                        // A list shorter than its range leaves the remaining codes without an
                        // entry.
                        if (MapRange::textOf(range, code, text))
                            single[std::uint64_t(length) << 32 | code] = text;
                    }
                } else {
                    ranges.push_back(std::move(range));
                }
            }
        }
        items.clear();
    }
    // codeLength depends on this order: it tries short codes first and stops at the first length
    // that no longer fits.
    std::sort(codeSpace.begin(), codeSpace.end(), [](const CodeRange& a, const CodeRange& b) { return a.length < b.length; });
}

bool FontText::MapRange::textOf(const MapRange& range, std::uint32_t code, QString& text)
{
    // The caller must pass a code not below `low`, or this subtraction wraps around.
    const std::uint32_t offset = code - range.low;
    if (!range.listed.empty()) {
        if (offset >= range.listed.size())
            return false;
        text = range.listed[offset];
        return true;
    }
    if (range.first.isEmpty())
        return false;
    text = range.first;
    // Only the last unit moves: with `low` 0x20 mapped to "A", code 0x23 gives "D". Units before
    // it stay as they are.
    text.back() = QChar(char16_t(text.back().unicode() + offset));
    return true;
}

bool FontText::CMap::find(int length, std::uint32_t code, QString& text) const
{
    // Single entries win over ranges. Among ranges, the first that holds the code decides, even
    // when its list has no text for it.
    const auto found = single.find(std::uint64_t(length) << 32 | code);
    if (found != single.end()) {
        text = found->second;
        return true;
    }
    for (const MapRange& range : ranges) {
        if (range.length == length && code >= range.low && code <= range.high)
            return MapRange::textOf(range, code, text);
    }
    return false;
}

// ---- Fonts

std::shared_ptr<const FontText> FontText::forFont(QPDFObjectHandle font, PdfTextBudget& budget)
{
    if (!font.isDictionary())
        return nullptr;
    auto text = std::make_shared<FontText>();
    const bool composite = font.getKey("/Subtype").isNameAndEquals("/Type0");
    text->defaultLength = composite ? 2 : 1;
    QPDFObjectHandle toUnicode = font.getKey("/ToUnicode");
    std::string data;
    if (toUnicode.isStream() && budget.readStream(toUnicode, data)) {
        auto map = std::make_shared<CMap>();
        map->parse(data, budget);
        // A map that yielded no entries counts as absent, so the encoding or the caller's own
        // decoding still gets its turn.
        if (!map->single.empty() || !map->ranges.empty())
            text->toUnicode = std::move(map);
    }
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (composite) {
        if (encoding.isStream()) {
            data.clear();
            if (budget.readStream(encoding, data)) {
                CMap codes;
                codes.parse(data, budget);
                // Only the code lengths are taken from an encoding CMap; it selects glyphs and
                // says nothing about Unicode.
                text->codeSpace = std::move(codes.codeSpace);
            }
        } else if (encoding.isName() && encoding.getName().rfind("/Identity-", 0) == 0) {
            // The Identity encodings use two bytes for every code.
            text->codeSpace.push_back({ 2, 0, 0xFFFF });
        }
        return text->toUnicode ? text : nullptr;
    }
    QPDFObjectHandle differences;
    std::string base;
    if (encoding.isName()) {
        base = encoding.getName().substr(1);
    } else if (encoding.isDictionary()) {
        if (encoding.getKey("/BaseEncoding").isName())
            base = encoding.getKey("/BaseEncoding").getName().substr(1);
        differences = encoding.getKey("/Differences");
    }
    text->hasEncoding = !base.empty() && baseEncoding(base, text->encoding);
    if (differences.isArray()) {
        // Codes the differences leave alone keep the font's own encoding,
        // taken as the standard one.
        if (!text->hasEncoding)
            text->hasEncoding = baseEncoding("StandardEncoding", text->encoding);
        // Names before the first number have no code and are ignored. [39 /quotesingle 96 /grave
        // /a] sets 39, 96 and then 97.
        int code = -1;
        for (QPDFObjectHandle item : differences.aitems()) {
            if (item.isInteger()) {
                code = item.getIntValueAsInt();
            } else if (item.isName() && code >= 0 && code < 256) {
                const char32_t unicode = unicodeOfGlyphName(std::string_view(item.getName()).substr(1));
                // The table holds 16-bit units and 0 means no character. An unknown name therefore
                // clears the base encoding's entry instead of leaving a wrong letter.
                text->encoding[size_t(code)] = unicode <= 0xFFFF ? char16_t(unicode) : 0;
                ++code;
            }
        }
    }
    return text->toUnicode || text->hasEncoding ? text : nullptr;
}

int FontText::codeLength(std::string_view bytes, size_t at) const
{
    // The embedded encoding's code space comes first, then the one in the Unicode map. With
    // neither, the list is empty and defaultLength applies.
    const std::vector<CodeRange>& space = !codeSpace.empty() || !toUnicode ? codeSpace : toUnicode->codeSpace;
    for (const CodeRange& range : space) {
        if (at + size_t(range.length) > bytes.size())
            break;
        // With one-byte codes 00 to 80 and two-byte codes 8140 to FEFE, the byte 41 stands alone
        // while 82 A0 is read as a pair.
        const std::uint32_t code = codeOf(bytes.substr(at, size_t(range.length)));
        if (code >= range.low && code <= range.high)
            return range.length;
    }
    return defaultLength;
}

void FontText::append(std::string_view bytes, QString& out) const
{
    QString mapped;
    for (size_t at = 0; at < bytes.size();) {
        const int length = codeLength(bytes, at);
        // A code cut off by the end of the string is dropped.
        if (at + size_t(length) > bytes.size())
            break;
        const std::uint32_t code = codeOf(bytes.substr(at, size_t(length)));
        at += size_t(length);
        // The encoding is asked only for one-byte codes, which keeps the index under 256. A code
        // found in neither adds nothing, and reading goes on after it.
        if (toUnicode && toUnicode->find(length, code, mapped))
            appendText(out, mapped);
        else if (hasEncoding && length == 1 && encoding[code] != 0)
            appendUnit(out, encoding[code]);
    }
}
