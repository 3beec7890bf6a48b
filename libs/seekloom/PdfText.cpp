/*
 * Offers line and token tools for PDF source, a keyword search through one PDF, and the choice of
 * a legacy text encoding. The line functions hand out offsets or pointers into the caller's
 * buffer, and CParamArray splits a line into tokens of its own. CPDFFile holds a reader from a
 * successful Open until Close, and FindText and IsMorixPDF return false without one. The locale
 * functions lead from the user's languages to an ID and from the ID to an encoding, which FindText
 * takes for bytes that need a code page. Test overrides of limits and locales are guarded by
 * mutexes.
 */
#include "PdfText.h"

#include "Clock.h"
#include "PdfCreatorMarker.h"
#include "TextDecoding.h"

#include <QDirIterator>
#include <QLocale>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// NUL counts as a blank here, so a zero byte separates tokens just as a space does.
bool isBlank(char c) { return c == '\0' || c == '\t' || c == ' '; }
bool isEnd(char c) { return c == '\r' || c == '\n'; }

std::uint32_t lineSize(const char* data, std::uint32_t size)
{
    std::uint32_t i = 0;
    while (i < size && !isEnd(data[i]))
        ++i;
    return i;
}

// Finds the part of the first line that is left without outer blanks and, unless comments is set,
// without a comment. A doubled percent sign is text and does not start a comment: "a %% b % c" is
// cut at offset 7 and trimmed to start 0, length 6. Either output may be null. For a blank line
// the length is 0 and start is where the scan stopped.
void lineInfo(const char* data, std::uint32_t size, bool comments, std::uint32_t* start, std::uint32_t* length)
{
    std::uint32_t end = lineSize(data, size);
    if (!comments) {
        for (std::uint32_t i = 0; i < end; ++i) {
            if (data[i] != '%')
                continue;
            if (i + 1 == end)
                break;
            if (data[i + 1] == '%') {
                ++i;
                continue;
            }
            end = i;
            break;
        }
    }
    std::uint32_t first = 0;
    while (first < end && isBlank(data[first]))
        ++first;
    while (end > first && isBlank(data[end - 1]))
        --end;
    if (start)
        *start = first;
    if (length)
        *length = end - first;
}

} // namespace

// ---- Line and token functions

struct PDFLineCursor {
    // The cursor keeps only this pointer, so the caller's buffer must outlive it and every line
    // start it returns.
    const char* data;
    std::uint32_t size;
    std::int64_t at;   // next line start (forward) or end of the current line (backward)
    bool reverse;
};

namespace {

bool forwardLine(PDFLineCursor* c, const char** lineStart)
{
    if (c->at >= c->size)
        return false;
    const std::uint32_t start = static_cast<std::uint32_t>(c->at);
    std::uint32_t i = start + lineSize(c->data + start, c->size - start);
    // CR, LF and CR LF each close one line. Stepping over the pair together keeps CR LF from
    // yielding an empty line in between.
    if (i < c->size) {
        if (c->data[i] == '\r' && i + 1 < c->size && c->data[i + 1] == '\n')
            ++i;
        ++i;
    }
    c->at = i;
    *lineStart = c->data + start;
    return true;
}

// Walks towards the start of the buffer. For "a", CR LF, "b" the first call starts at 4, stops at
// the LF at 2, returns offset 3 and sets at to 1, the CR. The second call returns offset 0 and
// sets at to -1, which makes the next call return false.
bool backwardLine(PDFLineCursor* c, const char** lineStart)
{
    if (c->at < 0)
        return false;
    std::int64_t end = c->at;   // the line's content ends before `end`
    std::int64_t i = end - 1;
    while (i >= 0 && !isEnd(c->data[i]))
        --i;
    *lineStart = c->data + (i + 1);
    if (i < 0) {
        c->at = -1;
        return true;
    }
    // Step over the line end before this line (CR LF counts once).
    if (c->data[i] == '\n' && i > 0 && c->data[i - 1] == '\r')
        --i;
    c->at = i;
    return true;
}

} // namespace

PDFLineCursor* FindLine(const char* data, std::uint32_t size, const char** lineStart)
{
    if (!data || !lineStart || size == 0)
        return nullptr;
    // The caller owns this cursor and gives it back through FindLineClose. A null result leaves
    // nothing to close.
    auto* c = new PDFLineCursor { data, size, 0, false };
    if (!forwardLine(c, lineStart)) {
        delete c;
        return nullptr;
    }
    return c;
}

PDFLineCursor* RevFindLine(const char* data, std::uint32_t size, const char** lineStart)
{
    if (!data || !lineStart || size == 0)
        return nullptr;
    auto* c = new PDFLineCursor { data, size, size, true };
    // A final line end closes the last line; it does not open an empty one.
    if (isEnd(data[size - 1])) {
        // For "a", CR LF the size is 3 and at becomes 1, so the first line returned is "a" and not
        // an empty one.
        c->at = size - 1;
        if (data[size - 1] == '\n' && size > 1 && data[size - 2] == '\r')
            c->at = size - 2;
    }
    if (!backwardLine(c, lineStart)) {
        delete c;
        return nullptr;
    }
    return c;
}

bool FindNextLine(PDFLineCursor* cursor, const char** lineStart)
{
    if (!cursor || !lineStart)
        return false;
    return cursor->reverse ? backwardLine(cursor, lineStart) : forwardLine(cursor, lineStart);
}

void FindLineClose(PDFLineCursor* cursor)
{
    delete cursor;
}

std::uint32_t GetLineSize(const char* data, std::uint32_t size)
{
    return data ? lineSize(data, size) : 0;
}

void GetLineInfo(const char* data, std::uint32_t size, std::uint32_t* start, std::uint32_t* length)
{
    // Null data is treated as size 0, so both outputs become 0.
    lineInfo(data, data ? size : 0, false, start, length);
}

void GetLineInfo_WithComment(const char* data, std::uint32_t size, std::uint32_t* start, std::uint32_t* length)
{
    lineInfo(data, data ? size : 0, true, start, length);
}

// Returns the offset of the last line whose first token equals the keyword, or -1. The whole token
// has to match: with lines "xref" and "startxref", a search for "xref" passes over the later line,
// because 9 letters are not 4, and returns the offset of the first. Words further along a line are
// not looked at.
std::int64_t FindKeyWordRev(const char* data, std::uint32_t size, const char* keyword)
{
    if (!data || !keyword || !*keyword || size == 0)
        return -1;
    const std::size_t kwLength = std::strlen(keyword);
    const char* line = nullptr;
    PDFLineCursor* cursor = RevFindLine(data, size, &line);
    std::int64_t hit = -1;
    for (bool more = cursor != nullptr; more; more = FindNextLine(cursor, &line)) {
        const std::uint32_t offset = static_cast<std::uint32_t>(line - data);
        const std::uint32_t n = lineSize(line, size - offset);
        std::uint32_t i = 0;
        while (i < n && (isBlank(line[i]) || line[i] == '\f'))
            ++i;
        std::uint32_t j = i;
        while (j < n && !isBlank(line[j]) && line[j] != '\f') {
            // A single percent sign ends the token, but a doubled one belongs to it with both
            // characters. A keyword such as "%%EOF" can therefore be matched as a token of 5.
            if (line[j] == '%') {
                if (j + 1 < n && line[j + 1] == '%') {
                    ++j;
                } else {
                    break;
                }
            }
            ++j;
        }
        if (j - i == kwLength && std::memcmp(line + i, keyword, kwLength) == 0) {
            hit = offset + i;
            break;
        }
    }
    FindLineClose(cursor);
    return hit;
}

bool ConvertStringObjectToString(const char* token, char* out, std::uint32_t* size)
{
    if (!token || !size)
        return false;
    const std::size_t n = std::strlen(token);
    if (n < 2 || token[0] != '<' || token[n - 1] != '>')
        return false;
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Without a buffer only the needed size is reported, rounded up for an odd digit and with one
    // byte more for a NUL. "<48656C>" has 6 digits and needs 3 + 1 = 4 bytes; "<4>" needs 2.
    if (!out) {
        std::uint64_t digits = 0;
        for (std::size_t i = 1; i + 1 < n; ++i)
            digits += hexValue(token[i]) >= 0;
        *size = static_cast<std::uint32_t>(std::min<std::uint64_t>((digits + 1) / 2 + 1, UINT32_MAX));
        return true;
    }
    // Clearing the whole buffer supplies the closing NUL, provided the buffer is larger than the
    // decoded bytes. Output stops at *size, and *size itself is left as the caller set it.
    std::memset(out, 0, *size);
    std::uint32_t stored = 0;
    int high = -1;
    for (std::size_t i = 1; i + 1 < n && stored < *size; ++i) {
        const int v = hexValue(token[i]);
        // Characters that are not hex digits are skipped, and a half-read pair waits in high
        // across them.
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out[stored++] = static_cast<char>(high << 4 | v);
            high = -1;
        }
    }
    // An unpaired last digit counts as the high half with 0 behind it, so "<4>" gives 0x40.
    if (high >= 0 && stored < *size)
        out[stored] = static_cast<char>(high << 4);
    return true;
}

// ---- CParamArray

bool CParamArray::Tokenize(const char* data, std::uint32_t start, std::uint32_t length)
{
    // Adds to the tokens already held, so both parse functions call Reset first. A blank line adds
    // none and still returns true. Only blanks separate tokens: "[1" stays one token, while "[ 1"
    // becomes two.
    std::uint32_t i = start;
    const std::uint32_t end = start + length;
    while (i < end) {
        while (i < end && isBlank(data[i]))
            ++i;
        const std::uint32_t first = i;
        while (i < end && !isBlank(data[i]))
            ++i;
        if (i > first) {
            m_items.emplace_back();
            m_items.back().SetString(data + first, static_cast<std::int32_t>(i - first));
        }
    }
    return true;
}

bool CParamArray::Parse(const char* data, std::uint32_t size)
{
    Reset();
    if (!data)
        return false;
    std::uint32_t start = 0, length = 0;
    lineInfo(data, size, false, &start, &length);
    return Tokenize(data, start, length);
}

bool CParamArray::Parse_WithComment(const char* data, std::uint32_t size)
{
    Reset();
    if (!data)
        return false;
    std::uint32_t start = 0, length = 0;
    lineInfo(data, size, true, &start, &length);
    return Tokenize(data, start, length);
}

void CParamArray::AddParam(const CParamArray& other)
{
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
}

void CParamArray::InsertParam(std::int32_t index, const char* text)
{
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetCount())
        return;
    m_items.insert(m_items.begin() + index, CStringBuffer(text));
}

void CParamArray::SetParam(std::int32_t index, const char* text)
{
    if (index >= 0 && index < GetCount())
        m_items[index] = text;
}

void CParamArray::CopyParam(const CParamArray& other, std::int32_t start, std::int32_t count)
{
    if (start < 0 || start >= other.GetCount())
        return;
    // A negative count means up to the end, and a larger one is cut: from 5 items, start 3 and
    // count 10 copy items 3 and 4. Comparing with the remaining number avoids adding start to a
    // huge count.
    const std::int32_t end = count < 0 || count > other.GetCount() - start ? other.GetCount() : start + count;
    for (std::int32_t i = start; i < end; ++i)
        m_items.push_back(other.m_items[i]);
}

void CParamArray::DeleteParam(std::int32_t index, std::int32_t count)
{
    if (index < 0 || index >= GetCount() || count <= 0)
        return;
    const std::int32_t end = std::min(GetCount(), index + count);
    m_items.erase(m_items.begin() + index, m_items.begin() + end);
}

std::int32_t CParamArray::FindParam(const char* text, std::int32_t start) const
{
    for (std::int32_t i = std::max(start, 0); i < GetCount(); ++i) {
        if (Compare(i, text))
            return i;
    }
    return -1;
}

bool CParamArray::Compare(std::int32_t index, const char* text) const
{
    // GetParam gives null outside the list, so a bad index compares unequal instead of reading
    // past the items.
    const char* token = GetParam(index);
    return token && text && std::strcmp(token, text) == 0;
}

const char* CParamArray::GetParam(std::int32_t index) const
{
    return index >= 0 && index < GetCount() ? static_cast<const char*>(m_items[index]) : nullptr;
}

// Counts the tokens of an array from its opening bracket through the matching closing one. "[ 1 [
// 2 ] ]" has depth 2 at the inner bracket and reaches 0 at token 5, which gives 6. Zero means that
// index is not at a bracket or that the array is not closed.
std::int32_t GetArrayLength(const CParamArray& params, std::int32_t index)
{
    if (!params.Compare(index, "["))
        return 0;
    std::int32_t depth = 0;
    for (std::int32_t i = index; i < params.GetCount(); ++i) {
        if (params.Compare(i, "["))
            ++depth;
        else if (params.Compare(i, "]") && --depth == 0)
            return i - index + 1;
    }
    return 0;
}

// ---- CPDFFile

namespace {

// A file that takes longer than this is given up: a search goes on through
// thousands of files, and one hostile file must not hold it.
constexpr qint64 kFileTimeLimitMs = 10000;

QMutex gLimitsMutex;
std::optional<PdfTextLimits> gLimitsForTest;

PdfTextLimits fileLimits()
{
    {
        // The override is copied out under the lock, so setLimitsForTest may change it while a
        // file is being opened.
        QMutexLocker lock(&gLimitsMutex);
        if (gLimitsForTest)
            return *gLimitsForTest;
    }
    PdfTextLimits limits;
    // The deadline is fixed when the limits are made, which Open does for each file. It is
    // captured by value because the function outlives this call.
    const qint64 deadline = Clock::current().monotonicMs() + kFileTimeLimitMs;
    limits.outOfTime = [deadline] { return Clock::current().monotonicMs() > deadline; };
    return limits;
}

} // namespace

void CPDFFile::setLimitsForTest(const PdfTextLimits* limits)
{
    QMutexLocker lock(&gLimitsMutex);
    gLimitsForTest = limits ? std::optional<PdfTextLimits>(*limits) : std::nullopt;
}

CPDFFile::CPDFFile() = default;

CPDFFile::~CPDFFile()
{
    Release();
}

bool CPDFFile::Close()
{
    // m_status is left alone, so the outcome of the last Open or FindText can outlast the reader.
    // Release is the one that resets it.
    m_reader.reset();
    return true;
}

void CPDFFile::Release()
{
    Close();
    m_status = PdfTextStatus::Read;
}

bool CPDFFile::Open(const char* path)
{
    Release();
    if (!path || !*path)
        return false;
    m_reader = std::make_unique<PdfTextReader>();
    // On failure the reader is dropped but m_status keeps the reason. Release ran first, so
    // nothing of the previous file remains even when the path is empty.
    m_status = m_reader->open(QByteArray(path), fileLimits());
    if (m_status != PdfTextStatus::Read)
        m_reader.reset();
    return m_reader != nullptr;
}

bool CPDFFile::FindText(const QString& keyword, int caseSensitive, std::uint32_t encoding)
{
    if (!m_reader || keyword.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    bool found = false;
    m_status = m_reader->readPages(
        [&](const QString& text) {
            // Returning false after a hit asks readPages for no more text. Each text is searched
            // by itself, so a keyword split between two of them is not found. The status of the
            // reading goes to m_status, apart from the result.
            found = text.contains(keyword, cs);
            return !found;
        },
        [encoding](const QByteArray& bytes) {
            // The user's code page, and its wider relative where the first
            // refuses the bytes.
            QString text = PdfEncoding::decode(bytes.constData(), std::size_t(bytes.size()), encoding);
            if (text.isNull() && encoding == PdfEncoding::kDosChineseSimplified)
                text = PdfEncoding::decode(bytes.constData(), std::size_t(bytes.size()), PdfEncoding::kEUC_CN);
            if (text.isNull() && encoding == PdfEncoding::kMacJapanese)
                text = PdfEncoding::decode(bytes.constData(), std::size_t(bytes.size()), PdfEncoding::kShiftJISX0213);
            return text;
        });
    return found;
}

bool CPDFFile::IsMorixPDF()
{
    if (!m_reader)
        return false;
    // Only the first 256 bytes are requested, as the marker is expected at the very beginning.
    const QByteArray head = m_reader->firstContentHead(256);
    return beginsWithPdfCreatorMarker(QByteArrayView(head));
}

// ---- Encodings

QString PdfEncoding::decode(const char* bytes, std::size_t size, std::uint32_t encoding)
{
    const char* name = nullptr;
    switch (encoding) {
    case kMacJapanese: name = "SHIFT_JIS"; break;
    case kMacRoman: name = "MACINTOSH"; break;
    case kLatin1: name = "ISO-8859-1"; break;
    case kDosChineseSimplified: name = "CP936"; break;
    case kEUC_CN: name = "EUC-CN"; break;
    case kShiftJISX0213: name = "SHIFT_JISX0213"; break;
    // An encoding outside this list gives a null string, and nothing is decoded.
    default: return {};
    }
    return decodeText(name, bytes, size);
}

namespace {

// Guards both lists below. An empty list means that no override is set and the real value is used.
QMutex gLocaleMutex;
QStringList gPreferredForTest;
QStringList gTablesForTest;

// The languages of the string tables the application carries.
QStringList applicationTables()
{
    QStringList tables;
    QDirIterator it(QStringLiteral(":/strings"), { QStringLiteral("*.lproj") }, QDir::Dirs);
    while (it.hasNext())
        tables << it.next().section(QLatin1Char('/'), -1).chopped(6);
    if (tables.isEmpty())
        tables << QStringLiteral("en");   // Localizable.plist: the English table
    return tables;
}

std::int32_t idForLanguage(const QString& language)
{
    QString tag = language;
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (tag.startsWith(QLatin1String("ja")))
        return 0;
    // This test has to come before the "en" prefix, which would otherwise take British English as
    // 2. Languages without a rule end at 0, the same ID as "ja".
    if (tag == QLatin1String("en_GB"))
        return 1;
    if (tag.startsWith(QLatin1String("en")))
        return 2;
    if (tag.startsWith(QLatin1String("de")))
        return 3;
    if (tag.startsWith(QLatin1String("fr")))
        return 4;
    if (tag.startsWith(QLatin1String("it")))
        return 5;
    if (tag.startsWith(QLatin1String("es")))
        return 6;
    if (tag.startsWith(QLatin1String("nl")))
        return 7;
    if (tag == QLatin1String("zh_CN") || tag == QLatin1String("zh_Hans") || tag == QLatin1String("zh_Hans_CN"))
        return 8;
    return 0;
}

} // namespace

void setLocalesForTest(const QStringList& preferred, const QStringList& tables)
{
    QMutexLocker lock(&gLocaleMutex);
    gPreferredForTest = preferred;
    gTablesForTest = tables;
}

std::int32_t GetCurrentLocaleID()
{
    QStringList preferred, tables;
    {
        // The lists are copied so that the lock is not held during the locale and resource lookups
        // below.
        QMutexLocker lock(&gLocaleMutex);
        preferred = gPreferredForTest;
        tables = gTablesForTest;
    }
    if (preferred.isEmpty())
        preferred = QLocale().uiLanguages();
    if (tables.isEmpty())
        tables = applicationTables();
    // The first table in the order of the user's preferences; a table for
    // the language alone serves its regional variants.
    for (const QString& wanted : preferred) {
        QString tag = wanted;
        tag.replace(QLatin1Char('-'), QLatin1Char('_'));
        for (const QString& table : tables) {
            if (tag == table)
                return idForLanguage(table);
        }
        // The second pass runs only after no table matched the full tag, so "fr_CA" prefers its
        // own table and then takes "fr", ID 4. With only an "en" table, "en_GB" is passed on as
        // the full tag, which keeps ID 1 instead of 2. Both passes finish for one preference
        // before the next is tried.
        for (const QString& table : tables) {
            if (tag.section(QLatin1Char('_'), 0, 0) == table)
                return idForLanguage(tag == QLatin1String("en_GB") ? tag : table);
        }
    }
    return 0;
}

// Takes the IDs made by idForLanguage, so the two lists must change together. IDs 0 and 8 lead to
// the encodings for which FindText has a second attempt. An unknown ID is read as Mac Roman.
std::uint32_t encodingForLocaleID(std::int32_t id)
{
    switch (id) {
    case 0: return PdfEncoding::kMacJapanese;
    case 1:
    case 2: return PdfEncoding::kMacRoman;
    case 3: case 4: case 5: case 6: case 7: return PdfEncoding::kLatin1;
    case 8: return PdfEncoding::kDosChineseSimplified;
    default: return PdfEncoding::kMacRoman;
    }
}
