#include "PdfText.h"
#include "PdfCreatorMarker.h"

#include <QDirIterator>
#include <QLocale>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iconv.h>
#include <set>

namespace {

// One line longer than this ends the file's reading: no PDF of the form
// read here has one, and holding it would let one file take any memory.
constexpr std::uint32_t kMaxLine = 1u << 20;
constexpr std::uint32_t kChunk = 1024;

bool isBlank(char c) { return c == '\0' || c == '\t' || c == ' '; }
bool isEnd(char c) { return c == '\r' || c == '\n'; }

std::uint32_t lineSize(const char* data, std::uint32_t size)
{
    std::uint32_t i = 0;
    while (i < size && !isEnd(data[i]))
        ++i;
    return i;
}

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

// Signed integer of a token; false when it is not a number that fits.
bool toNumber(const char* text, std::int64_t& value)
{
    const char* end = text + std::strlen(text);
    const char* p = text;
    if (p < end && *p == '+')
        ++p;
    const auto [ptr, ec] = std::from_chars(p, end, value);
    return ec == std::errc() && ptr != p;
}

// Like atoi but refusing what does not fit 32 bits.
bool toInt32(const char* text, std::int64_t& value)
{
    return toNumber(text, value) && value >= INT32_MIN && value <= INT32_MAX;
}

// Reads the lines of a stream from its position, in chunks.
class LineReader {
public:
    explicit LineReader(CIOStream& stream)
        : m_stream(stream)
        , m_position(stream.Tell())
        , m_size(stream.GetSize())
    {
    }
    enum Result { kLine, kEnd, kFailed };
    // One line without its end; position is where it starts in the file.
    Result next(std::string& line, std::int64_t& position)
    {
        line.clear();
        position = m_position;
        for (;;) {
            if (m_at == m_chunk.size()) {
                if (m_position >= m_size)
                    return line.empty() && !m_pendingLine ? kEnd : finish();
                const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::int64_t>(kChunk, m_size - m_position));
                m_chunk.resize(n);
                std::uint32_t got = 0;
                if (!m_stream.Read(m_chunk.data(), n, &got) || got != n)
                    return kFailed;
                m_at = 0;
            }
            if (m_skipLF) {
                m_skipLF = false;
                if (m_chunk[m_at] == '\n') {
                    ++m_at;
                    ++m_position;
                    position = m_position;
                    continue;
                }
            }
            const char* begin = m_chunk.data() + m_at;
            const std::size_t left = m_chunk.size() - m_at;
            std::size_t i = 0;
            while (i < left && !isEnd(begin[i]))
                ++i;
            if (line.size() + i > kMaxLine)
                return kFailed;
            line.append(begin, i);
            m_at += i;
            m_position += std::int64_t(i);
            m_pendingLine = true;
            if (i < left) {
                m_skipLF = begin[i] == '\r';
                ++m_at;
                ++m_position;
                m_pendingLine = false;
                return kLine;
            }
        }
    }
    std::int64_t position() const { return m_position; }

private:
    Result finish()
    {
        m_pendingLine = false;
        return kLine;
    }
    CIOStream& m_stream;
    std::int64_t m_position;
    std::int64_t m_size;
    std::string m_chunk;
    std::size_t m_at = 0;
    bool m_skipLF = false;
    bool m_pendingLine = false;
};

} // namespace

// ---- Line and token functions

struct PDFLineCursor {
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
    if (i < c->size) {
        if (c->data[i] == '\r' && i + 1 < c->size && c->data[i + 1] == '\n')
            ++i;
        ++i;
    }
    c->at = i;
    *lineStart = c->data + start;
    return true;
}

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
    lineInfo(data, data ? size : 0, false, start, length);
}

void GetLineInfo_WithComment(const char* data, std::uint32_t size, std::uint32_t* start, std::uint32_t* length)
{
    lineInfo(data, data ? size : 0, true, start, length);
}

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
    if (!out) {
        std::uint64_t digits = 0;
        for (std::size_t i = 1; i + 1 < n; ++i)
            digits += hexValue(token[i]) >= 0;
        *size = static_cast<std::uint32_t>(std::min<std::uint64_t>((digits + 1) / 2 + 1, UINT32_MAX));
        return true;
    }
    std::memset(out, 0, *size);
    std::uint32_t stored = 0;
    int high = -1;
    for (std::size_t i = 1; i + 1 < n && stored < *size; ++i) {
        const int v = hexValue(token[i]);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out[stored++] = static_cast<char>(high << 4 | v);
            high = -1;
        }
    }
    if (high >= 0 && stored < *size)
        out[stored] = static_cast<char>(high << 4);
    return true;
}

// ---- CParamArray

bool CParamArray::Tokenize(const char* data, std::uint32_t start, std::uint32_t length)
{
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
    const char* token = GetParam(index);
    return token && text && std::strcmp(token, text) == 0;
}

const char* CParamArray::GetParam(std::int32_t index) const
{
    return index >= 0 && index < GetCount() ? static_cast<const char*>(m_items[index]) : nullptr;
}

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

// ---- CObjectList

const tagOBJECTRECORD* CObjectList::GetObject(std::int32_t index) const
{
    return index >= 0 && index < GetCount() ? &m_items[index] : nullptr;
}

bool CObjectList::Parse(const CParamArray& tokens)
{
    if (tokens.GetCount() < 3)
        return false;
    std::int32_t first = 0;
    std::int32_t end = tokens.GetCount();
    if (tokens.Compare(0, "["))
        ++first;
    if (tokens.Compare(end - 1, "]"))
        --end;
    for (std::int32_t i = first; i + 3 <= end; i += 3) {
        std::int64_t number = 0, generation = 0;
        if (!toInt32(tokens.GetParam(i), number))
            number = 0;
        if (!toInt32(tokens.GetParam(i + 1), generation))
            generation = 0;
        tagOBJECTRECORD record;
        record.number = static_cast<std::int32_t>(number);
        record.generation = static_cast<std::uint16_t>(generation);
        record.kind = tokens.GetParam(i + 2)[0];
        m_items.push_back(record);
    }
    return true;
}

// ---- Sections

CPDFSection::~CPDFSection() = default;

bool CPDFSection::Parse(CIOStream& stream)
{
    ReleaseParse();
    m_runsToEnd = false;
    CParamArray queue;
    CParamArray line;
    LineReader reader(stream);
    std::string text;
    std::int64_t position = 0;
    bool cont = true;
    bool result = true;
    for (;;) {
        const auto got = reader.next(text, position);
        if (got == LineReader::kFailed)
            return false;
        if (got == LineReader::kEnd)
            break;
        const auto size = static_cast<std::uint32_t>(text.size());
        SeeLine(position, text.data(), size);
        if (KeepsComments())
            line.Parse_WithComment(text.data(), size);
        else
            line.Parse(text.data(), size);
        if (line.GetCount() == 0)
            continue;
        queue.AddParam(line);
        result = ParseLine(queue, cont);
        if (m_runsToEnd) {
            // The table can no longer end: the rest of the file would only
            // be queued. Stand where reading it would have left the stream.
            stream.Seek(0, CIOStream::kFromEnd);
            return result;
        }
        if (!result || !cont) {
            stream.Seek(reader.position(), CIOStream::kFromStart);
            return result;
        }
    }
    stream.Seek(reader.position(), CIOStream::kFromStart);
    return result;
}

std::int64_t CPDFSection::FindKeyWordRev(CIOStream& stream, std::int64_t length, const char* keyword)
{
    if (!keyword || !*keyword || length <= 0)
        return -1;
    const std::int64_t rangeStart = stream.Tell();
    std::int64_t end = rangeStart + length;
    const std::int64_t kwLength = static_cast<std::int64_t>(std::strlen(keyword));
    std::int64_t block = std::max<std::int64_t>(kChunk * 64, kwLength + 1);
    std::string data;
    while (end > rangeStart) {
        const std::int64_t start = std::max(rangeStart, end - block);
        data.resize(static_cast<std::size_t>(end - start));
        std::uint32_t got = 0;
        if (!stream.Seek(start, CIOStream::kFromStart) || !stream.Read(data.data(), static_cast<std::uint32_t>(data.size()), &got) || got != data.size())
            return -1;
        // The first piece of the block may be the tail of a longer line:
        // it is read again as part of the next block.
        std::size_t firstBreak = 0;
        if (start > rangeStart) {
            while (firstBreak < data.size() && !isEnd(data[firstBreak]))
                ++firstBreak;
            if (firstBreak == data.size()) {
                if (block > kMaxLine) {
                    end = start;   // one line longer than any trailer line: skip it
                    continue;
                }
                block *= 2;
                continue;
            }
        }
        const std::size_t from = start > rangeStart ? firstBreak + 1 : 0;
        const std::int64_t hit = ::FindKeyWordRev(data.data() + from, static_cast<std::uint32_t>(data.size() - from), keyword);
        if (hit >= 0)
            return start + std::int64_t(from) + hit;
        end = start + std::int64_t(from);
        if (start == rangeStart)
            break;
    }
    return -1;
}

// ---- CPDFTrailer

void CPDFTrailer::ReleaseParse()
{
    CPDFSection::ReleaseParse();
    m_seen = m_hasSize = m_hasRoot = false;
    m_size = 0;
    m_root = {};
    m_xrefOffset = 0;
}

bool CPDFTrailer::ParseLine(CParamArray& queue, bool& cont)
{
    while (queue.GetCount() > 0) {
        if (!m_seen) {
            m_seen = queue.Compare(0, "trailer");
            queue.DeleteParam(0, 1);
            continue;
        }
        if (queue.Compare(0, "/Size")) {
            if (queue.GetCount() < 2)
                return true;
            std::int64_t size = 0;
            m_hasSize = toInt32(queue.GetParam(1), size) && size > 0;
            m_size = size;
            queue.DeleteParam(0, 2);
        } else if (queue.Compare(0, "/Root")) {
            if (queue.GetCount() < 4)
                return true;
            std::int64_t number = 0, generation = 0;
            toInt32(queue.GetParam(1), number);
            toInt32(queue.GetParam(2), generation);
            m_root.number = static_cast<std::int32_t>(number);
            m_root.generation = static_cast<std::uint16_t>(generation);
            m_root.kind = queue.GetParam(3)[0];
            m_hasRoot = true;
            queue.DeleteParam(0, 4);
        } else if (queue.Compare(0, "startxref")) {
            if (queue.GetCount() < 2)
                return true;
            std::int64_t offset = 0;
            if (!toNumber(queue.GetParam(1), offset) || offset < 0)
                offset = -1;   // refused below
            m_xrefOffset = offset;
            queue.DeleteParam(0, 2);
            cont = false;
            return true;
        } else {
            queue.DeleteParam(0, 1);
        }
    }
    return true;
}

bool CPDFTrailer::Move1stTrailer(CIOStream& stream)
{
    if (!stream.Seek(0, CIOStream::kFromStart))
        return false;
    const std::int64_t hit = CPDFSection::FindKeyWordRev(stream, stream.GetSize(), "trailer");
    return hit >= 0 && stream.Seek(hit, CIOStream::kFromStart);
}

bool CPDFTrailer::MoveNextTrailer(CIOStream& stream)
{
    LineReader reader(stream);
    std::string text;
    std::int64_t position = 0;
    CParamArray line;
    for (;;) {
        const auto got = reader.next(text, position);
        if (got == LineReader::kFailed)
            return false;
        if (got == LineReader::kEnd)
            return stream.Seek(0, CIOStream::kFromEnd);
        std::uint32_t start = 0, length = 0;
        lineInfo(text.data(), static_cast<std::uint32_t>(text.size()), false, &start, &length);
        if (length >= 7 && std::memcmp(text.data() + start, "trailer", 7) == 0
            && (length == 7 || isBlank(text[start + 7])))
            return stream.Seek(position + start, CIOStream::kFromStart);
    }
}

// ---- CPDFXRefTable

void CPDFXRefTable::ReleaseParse()
{
    CPDFSection::ReleaseParse();
    m_seenXref = false;
    m_expectHeader = true;
    m_current = m_remaining = 0;
    m_trailerLine = -1;
    m_endedByRule = false;
}

void CPDFXRefTable::Release()
{
    ReleaseParse();
    m_entries.clear();
    m_entries.shrink_to_fit();
}

void CPDFXRefTable::SetTableSize(std::int64_t count)
{
    m_entries.clear();
    if (count > 0 && count <= m_numberLimit)
        m_entries.resize(static_cast<std::size_t>(count));
}

bool CPDFXRefTable::SetRefTable(std::int64_t number, std::uint32_t offset, std::uint16_t generation, char kind)
{
    if (number < 0 || number > m_numberLimit)
        return false;
    if (number >= GetCount())
        m_entries.resize(static_cast<std::size_t>(number) + 1);
    m_entries[static_cast<std::size_t>(number)] = Entry { offset, generation, kind };
    return true;
}

std::uint32_t CPDFXRefTable::GetOffset(const tagOBJECTRECORD& reference) const
{
    if (reference.number < 0 || reference.number >= GetCount())
        return 0;
    const Entry& entry = m_entries[static_cast<std::size_t>(reference.number)];
    return entry.generation == reference.generation ? entry.offset : 0;
}

void CPDFXRefTable::SeeLine(std::int64_t position, const char* data, std::uint32_t size)
{
    if (m_trailerLine >= 0)
        return;
    std::uint32_t start = 0, length = 0;
    lineInfo(data, size, false, &start, &length);
    if (length >= 7 && std::memcmp(data + start, "trailer", 7) == 0)
        m_trailerLine = position + start;
}

bool CPDFXRefTable::Parse(CIOStream& stream)
{
    const bool result = CPDFSection::Parse(stream);
    if (result && !m_runsToEnd && m_trailerLine >= 0 && m_endedByRule)
        stream.Seek(m_trailerLine, CIOStream::kFromStart);
    return result;
}

bool CPDFXRefTable::ParseLine(CParamArray& queue, bool& cont)
{
    while (queue.GetCount() > 0) {
        if (!m_seenXref) {
            m_seenXref = queue.Compare(0, "xref");
            queue.DeleteParam(0, 1);
            continue;
        }
        if (m_expectHeader) {
            if (queue.GetCount() > 2) {
                // Only a line of exactly two tokens ends the waiting; more
                // never will.
                m_runsToEnd = true;
                return true;
            }
            if (queue.GetCount() < 2)
                return true;
            std::int64_t first = 0, count = 0;
            toInt32(queue.GetParam(0), first);
            toInt32(queue.GetParam(1), count);
            if (count <= 0 || first < 0 || first >= GetCount()) {
                queue.Reset();
                m_endedByRule = true;
                cont = false;
                return true;
            }
            m_current = first;
            m_remaining = count;
            m_expectHeader = false;
            queue.DeleteParam(0, 2);
            continue;
        }
        if (queue.GetCount() < 3)
            return true;
        std::int64_t offset = 0, generation = 0;
        if (!toNumber(queue.GetParam(0), offset) || offset < 0 || offset > UINT32_MAX)
            offset = 0;
        toInt32(queue.GetParam(1), generation);
        if (!SetRefTable(m_current, static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(generation), queue.GetParam(2)[0]))
            return false;
        queue.DeleteParam(0, 3);
        ++m_current;
        if (--m_remaining == 0)
            m_expectHeader = true;
    }
    return true;
}

// ---- Objects with references

namespace {

// "/Key" with a reference list after it: a bracketed array of five tokens or
// more, else the three tokens after the key. False when the list does not
// parse; `wait` when its tokens are not all queued yet.
bool takeReferenceList(CParamArray& queue, CObjectList& list, bool& wait)
{
    wait = false;
    const std::int32_t arrayLength = GetArrayLength(queue, 1);
    std::int32_t take = 0;
    if (arrayLength >= 5) {
        take = arrayLength;
    } else if (queue.GetCount() >= 4) {
        take = 3;
    } else {
        wait = true;
        return true;
    }
    CParamArray tokens;
    tokens.CopyParam(queue, 1, take);
    list.Release();
    const bool ok = list.Parse(tokens);
    queue.DeleteParam(0, take + 1);
    return ok;
}

// Common object rules: false when the token was not an object-frame token.
bool objectFrame(CParamArray& queue, bool& inObject, bool& cont, bool& handled)
{
    handled = true;
    if (!inObject) {
        inObject = queue.Compare(0, "obj");
        queue.DeleteParam(0, 1);
        return true;
    }
    if (queue.Compare(0, "endobj")) {
        inObject = false;
        cont = false;
        queue.DeleteParam(0, 1);
        return true;
    }
    handled = false;
    return true;
}

bool readReference(CParamArray& queue, tagOBJECTRECORD& record)
{
    std::int64_t number = 0, generation = 0;
    toInt32(queue.GetParam(1), number);
    toInt32(queue.GetParam(2), generation);
    record.number = static_cast<std::int32_t>(number);
    record.generation = static_cast<std::uint16_t>(generation);
    record.kind = queue.GetParam(3)[0];
    queue.DeleteParam(0, 4);
    return true;
}

} // namespace

void CPDFCatalog::ReleaseParse()
{
    CPDFSection::ReleaseParse();
    m_pages = {};
}

bool CPDFCatalog::ParseLine(CParamArray& queue, bool& cont)
{
    while (queue.GetCount() > 0 && cont) {
        bool handled = false;
        objectFrame(queue, m_inObject, cont, handled);
        if (handled)
            continue;
        if (queue.Compare(0, "/Pages")) {
            if (queue.GetCount() < 4)
                return true;
            readReference(queue, m_pages);
        } else {
            queue.DeleteParam(0, 1);
        }
    }
    return true;
}

void CPDFPages::ReleaseParse()
{
    CPDFSection::ReleaseParse();
    m_count = 0;
    m_kids.Release();
}

const tagOBJECTRECORD* CPDFPages::GetKidsInfo(std::int64_t index) const
{
    return index >= 0 && index < m_kids.GetCount() ? m_kids.GetObject(static_cast<std::int32_t>(index)) : nullptr;
}

bool CPDFPages::ParseLine(CParamArray& queue, bool& cont)
{
    while (queue.GetCount() > 0 && cont) {
        bool handled = false;
        objectFrame(queue, m_inObject, cont, handled);
        if (handled)
            continue;
        if (queue.Compare(0, "/Count")) {
            if (queue.GetCount() < 2)
                return true;
            std::int64_t count = 0;
            if (!toInt32(queue.GetParam(1), count))
                return false;
            m_count = count;
            queue.DeleteParam(0, 2);
        } else if (queue.Compare(0, "/Kids")) {
            bool wait = false;
            if (!takeReferenceList(queue, m_kids, wait))
                return false;
            if (wait)
                return true;
        } else {
            queue.DeleteParam(0, 1);
        }
    }
    return true;
}

void CPDFKids::ReleaseParse()
{
    CPDFSection::ReleaseParse();
    m_contents.Release();
}

bool CPDFKids::ParseLine(CParamArray& queue, bool& cont)
{
    while (queue.GetCount() > 0 && cont) {
        bool handled = false;
        objectFrame(queue, m_inObject, cont, handled);
        if (handled)
            continue;
        if (queue.Compare(0, "/Contents")) {
            bool wait = false;
            if (!takeReferenceList(queue, m_contents, wait))
                return false;
            if (wait)
                return true;
        } else {
            queue.DeleteParam(0, 1);
        }
    }
    return true;
}

// ---- CPDFContents

void CPDFContents::ReleaseParse()
{
    CPDFSection::ReleaseParse();
    m_inStream = m_inText = false;
    m_texts.clear();
}

bool CPDFContents::ParseLine(CParamArray& queue, bool& cont)
{
    static const char* const kTextOperators[] = { "Tc", "Tw", "Tz", "TL", "Tf", "Tr", "Ts", "Tm", "Tj", "TJ" };
    while (queue.GetCount() > 0 && cont) {
        if (!m_inObject) {
            m_inObject = queue.Compare(0, "obj");
            queue.DeleteParam(0, 1);
            continue;
        }
        if (!m_inStream) {
            if (queue.Compare(0, "endobj")) {
                m_inObject = false;
                cont = false;
            } else if (queue.Compare(0, "stream")) {
                m_inStream = true;
            }
            queue.DeleteParam(0, 1);
            continue;
        }
        if (!m_inText) {
            if (queue.Compare(0, "endstream")) {
                m_inStream = false;
            } else if (queue.Compare(0, "BT")) {
                m_inText = true;
            } else {
                // Not a text object: a compressed or graphics stream gives
                // no text, nor does text after a graphics operator.
                cont = false;
            }
            queue.DeleteParam(0, 1);
            continue;
        }
        if (queue.Compare(0, "ET")) {
            m_inText = false;
            queue.DeleteParam(0, 1);
            continue;
        }
        std::int32_t at = -1;
        for (std::int32_t i = 0; i < queue.GetCount() && at < 0; ++i) {
            for (const char* op : kTextOperators) {
                if (queue.Compare(i, op)) {
                    at = i;
                    break;
                }
            }
        }
        if (at < 0) {
            queue.DeleteParam(0, 1);
        } else if (at == 0) {
            queue.DeleteParam(0, 1);
        } else if (at == 1 && queue.Compare(1, "Tj")) {
            std::uint32_t size = 0;
            if (!ConvertStringObjectToString(queue.GetParam(0), nullptr, &size))
                return false;
            std::string bytes(size, '\0');
            ConvertStringObjectToString(queue.GetParam(0), bytes.data(), &size);
            bytes.resize(std::strlen(bytes.c_str()));
            m_texts.push_back(std::move(bytes));
            queue.DeleteParam(0, 2);
        } else {
            queue.DeleteParam(0, at + 1);
        }
    }
    return true;
}

std::uint32_t CPDFContents::GetTextLength() const
{
    if (m_texts.empty())
        return 0;
    std::uint64_t length = 1;
    for (const auto& text : m_texts)
        length += text.size();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(length, UINT32_MAX));
}

std::uint32_t CPDFContents::GetTextString(char* buffer, std::uint32_t size) const
{
    if (!buffer || size == 0)
        return 0;
    std::memset(buffer, 0, size);
    std::uint32_t copied = 0;
    for (const auto& text : m_texts) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), size - 1 - copied));
        std::memcpy(buffer + copied, text.data(), n);
        copied += n;
    }
    return copied;
}

// ---- CPDFStrmObjMorix

void CPDFStrmObjMorix::ReleaseParse()
{
    CPDFSection::ReleaseParse();
    m_inStream = m_isMorix = false;
}

bool CPDFStrmObjMorix::ParseLine(CParamArray& queue, bool& cont)
{
    while (queue.GetCount() > 0 && cont) {
        if (!m_inObject) {
            m_inObject = queue.Compare(0, "obj");
            queue.DeleteParam(0, 1);
            continue;
        }
        if (!m_inStream) {
            if (queue.Compare(0, "endobj")) {
                m_inObject = false;
                cont = false;
            } else if (queue.Compare(0, "stream")) {
                m_inStream = true;
            }
            queue.DeleteParam(0, 1);
            continue;
        }
        if (queue.Compare(0, "endstream")) {
            m_inStream = false;
            queue.DeleteParam(0, 1);
            continue;
        }
        // The first token of the stream decides. Our writers' one token
        // "%MORIX_PFINF_TYPE" and the form "%" then the word are the same mark.
        const char* first = queue.GetParam(0);
        std::string text = first;
        if (text == "%")
            text = queue.GetCount() == 2 ? text + queue.GetParam(1) : std::string();
        m_isMorix = beginsWithPdfCreatorMarker(QByteArrayView(text.data(), qsizetype(text.size())));
        cont = false;
        return true;
    }
    return true;
}

// ---- CPDFFile

CPDFFile::CPDFFile() = default;

CPDFFile::~CPDFFile()
{
    Release();
}

bool CPDFFile::Close()
{
    if (!m_open)
        return true;
    m_open = false;
    return m_stream.Close();
}

void CPDFFile::Release()
{
    Close();
    m_stream.Release();
    m_table.Release();
    m_pages.Release();
    m_fileSize = 0;
}

bool CPDFFile::Open(const char* path)
{
    Release();
    if (!path || !m_stream.CreateFileStream(path) || !m_stream.Open(CIOStream::kRead)) {
        Release();
        return false;
    }
    m_open = true;
    if (!OpenStructure()) {
        Release();
        return false;
    }
    return true;
}

bool CPDFFile::SeekTo(const tagOBJECTRECORD& reference)
{
    const std::uint32_t offset = m_table.GetOffset(reference);
    return offset <= m_fileSize && m_stream.Seek(offset, CIOStream::kFromStart);
}

bool CPDFFile::OpenStructure()
{
    m_fileSize = m_stream.GetSize();
    char head[5] = {};
    std::uint32_t got = 0;
    if (!m_stream.Read(head, 5, &got) || std::memcmp(head, "%PDF-", 5) != 0)
        return false;
    // Every cross-reference entry takes 20 bytes of the file: a table size or
    // object number beyond that is not a table of this file.
    const std::int64_t numberLimit = m_fileSize / 20;
    m_table.SetNumberLimit(numberLimit);

    if (!CPDFTrailer::Move1stTrailer(m_stream))
        return false;
    const std::int64_t lastTrailer = m_stream.Tell();
    CPDFTrailer mainTrailer;
    if (!mainTrailer.Parse(m_stream))
        return false;
    const std::int64_t firstOffset = mainTrailer.GetXRefOffset();
    if (firstOffset < 0 || firstOffset > m_fileSize)
        return false;
    if (!m_stream.Seek(firstOffset, CIOStream::kFromStart) || !CPDFTrailer::MoveNextTrailer(m_stream))
        return false;
    if (m_stream.Tell() != lastTrailer) {
        CPDFTrailer second;
        if (!second.Parse(m_stream))
            return false;
        if (second.HasSize() && (!mainTrailer.HasSize() || mainTrailer.GetXRefKeySize() < second.GetXRefKeySize()))
            mainTrailer.SetXRefKeySize(second.GetXRefKeySize());
        if (!mainTrailer.HasRoot() && second.HasRoot())
            mainTrailer.SetRootInfo(second.GetRootInfo());
    }
    if (!mainTrailer.HasSize() || mainTrailer.GetXRefKeySize() > numberLimit)
        return false;
    m_table.SetTableSize(mainTrailer.GetXRefKeySize());

    std::set<std::int64_t> visited;
    for (std::int64_t offset = mainTrailer.GetXRefOffset(); offset != 0;) {
        // A chain that comes back to a table already read would never end.
        if (offset < 0 || offset > m_fileSize || !visited.insert(offset).second)
            break;
        if (!m_stream.Seek(offset, CIOStream::kFromStart) || !m_table.Parse(m_stream))
            return false;
        if (m_stream.Tell() == lastTrailer)
            break;
        CPDFTrailer second;
        if (!second.Parse(m_stream))
            return false;
        if (!mainTrailer.HasRoot() && second.HasRoot())
            mainTrailer.SetRootInfo(second.GetRootInfo());
        offset = second.GetXRefOffset();
    }
    if (!mainTrailer.HasRoot() || !SeekTo(mainTrailer.GetRootInfo()))
        return false;
    CPDFCatalog catalog;
    if (!catalog.Parse(m_stream) || !SeekTo(catalog.GetPagesInfo()))
        return false;
    return m_pages.Parse(m_stream);
}

bool CPDFFile::FindText(const QString& keyword, int caseSensitive, std::uint32_t encoding)
{
    if (!m_open || keyword.isEmpty() || m_pages.GetKidsCount() < 1)
        return false;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    CPDFKids kid;
    CPDFContents contents;
    std::string buffer;
    // Only the listed kids can be read: a /Count beyond them gives no more.
    const std::int64_t count = std::min<std::int64_t>(m_pages.GetKidsCount(), m_pages.GetListedKids());
    for (std::int64_t i = 0; i < count; ++i) {
        const tagOBJECTRECORD* reference = m_pages.GetKidsInfo(i);
        if (!reference)
            continue;
        if (!SeekTo(*reference) || !kid.Parse(m_stream))
            return false;
        for (std::int32_t c = 0; c < kid.GeContentsCount(); ++c) {
            if (!SeekTo(*kid.GetContentsInfo(c)) || !contents.Parse(m_stream))
                return false;
            const std::uint32_t length = contents.GetTextLength();
            if (length == 0)
                continue;
            if (buffer.size() < std::size_t(length) + 1)
                buffer.resize(std::size_t(length) + 1);
            const std::uint32_t n = contents.GetTextString(buffer.data(), length + 1);
            QString text = PdfEncoding::decode(buffer.data(), n, encoding);
            if (text.isNull() && encoding == PdfEncoding::kDosChineseSimplified)
                text = PdfEncoding::decode(buffer.data(), n, PdfEncoding::kEUC_CN);
            if (text.isNull() && encoding == PdfEncoding::kMacJapanese)
                text = PdfEncoding::decode(buffer.data(), n, PdfEncoding::kShiftJISX0213);
            if (text.isNull())
                continue;
            if (text.contains(keyword, cs))
                return true;
        }
    }
    return false;
}

bool CPDFFile::IsMorixPDF()
{
    if (!m_open || m_pages.GetListedKids() < 1)
        return false;
    CPDFKids kid;
    if (!SeekTo(*m_pages.GetKidsInfo(0)) || !kid.Parse(m_stream))
        return false;
    CPDFStrmObjMorix strm;
    for (std::int32_t c = 0; c < kid.GeContentsCount(); ++c) {
        if (!SeekTo(*kid.GetContentsInfo(c)) || !strm.Parse(m_stream))
            return false;
        if (strm.IsMorix())
            return true;
    }
    return false;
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
    default: return {};
    }
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == iconv_t(-1))
        return {};
    std::string out(size * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = size;
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == std::size_t(-1) || inLeft != 0)
        return {};
    QString text = QString::fromUtf8(out.data(), qsizetype(out.size() - outLeft));
    return text.isNull() ? QString(QLatin1String("")) : text;
}

namespace {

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
        for (const QString& table : tables) {
            if (tag.section(QLatin1Char('_'), 0, 0) == table)
                return idForLanguage(tag == QLatin1String("en_GB") ? tag : table);
        }
    }
    return 0;
}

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
