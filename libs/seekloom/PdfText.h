#pragma once

// The PDF page-text test of the search: does the text a PDF's pages show
// hold a keyword? The text comes from the PDF text reader below the search
// (every page, every form it draws, any filter, font maps and encodings);
// bytes of a font that maps them to no text are decoded with a code page
// chosen from the user's language, as the search always did. A file the
// reader gives up (damaged, hostile, locked) has no text; the reader logs it.
//
// The line and token functions below are the library's exported kit for
// reading PDF lines.

#include "SeekKit.h"

#include "PdfTextReader.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- Line and token functions (exported)

struct PDFLineCursor;
// A cursor over the lines of data[0, size): FindLine walks forward, RevFindLine
// from the last line backwards. Each call gives the start of one line; null
// when there are no lines. Lines end at CR, LF or CR LF.
SEEKLOOM_EXPORT PDFLineCursor* FindLine(const char* data, std::uint32_t size, const char** lineStart);
SEEKLOOM_EXPORT PDFLineCursor* RevFindLine(const char* data, std::uint32_t size, const char** lineStart);
SEEKLOOM_EXPORT bool FindNextLine(PDFLineCursor* cursor, const char** lineStart);
SEEKLOOM_EXPORT void FindLineClose(PDFLineCursor* cursor);
// Bytes before the first CR or LF.
SEEKLOOM_EXPORT std::uint32_t GetLineSize(const char* data, std::uint32_t size);
// Start and length of a line's content: comments cut ("%%" and a trailing
// "%" stay), blanks (NUL, tab, space) trimmed. The second keeps comments.
SEEKLOOM_EXPORT void GetLineInfo(const char* data, std::uint32_t size, std::uint32_t* start, std::uint32_t* length);
SEEKLOOM_EXPORT void GetLineInfo_WithComment(const char* data, std::uint32_t size, std::uint32_t* start, std::uint32_t* length);
// Offset of the last line in data whose first token is keyword, or -1.
SEEKLOOM_EXPORT std::int64_t FindKeyWordRev(const char* data, std::uint32_t size, const char* keyword);
// Decodes a "<hex>" token: with out null, *size gets the bytes needed;
// otherwise out (of *size bytes) is zeroed and filled. False for a token
// that is not a hexadecimal string.
SEEKLOOM_EXPORT bool ConvertStringObjectToString(const char* token, char* out, std::uint32_t* size);

// ---- Tokens

class SEEKLOOM_EXPORT CParamArray {
public:
    // Tokens of the first line of data, comments removed (or kept).
    bool Parse(const char* data, std::uint32_t size);
    bool Parse_WithComment(const char* data, std::uint32_t size);
    void AddParam(const char* text) { m_items.emplace_back(text); }
    void AddParam(const CParamArray& other);
    void InsertParam(std::int32_t index, const char* text);
    void SetParam(std::int32_t index, const char* text);
    void CopyParam(const CParamArray& other, std::int32_t start, std::int32_t count);
    void DeleteParam(std::int32_t index, std::int32_t count);
    // First index from start whose token equals text, or -1.
    std::int32_t FindParam(const char* text, std::int32_t start = 0) const;
    bool Compare(std::int32_t index, const char* text) const;
    const char* GetParam(std::int32_t index) const;
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_items.size()); }
    void Reset() { m_items.clear(); }
    void Release() { m_items.clear(); m_items.shrink_to_fit(); }

private:
    bool Tokenize(const char* data, std::uint32_t start, std::uint32_t length);
    std::vector<CStringBuffer> m_items;
};

// Tokens from index of a bracketed array "[" ... matching "]", or 0 when the
// token there is no "[" or the array is not closed in the list.
SEEKLOOM_EXPORT std::int32_t GetArrayLength(const CParamArray& params, std::int32_t index);

class CPDFFile {
public:
    CPDFFile();
    ~CPDFFile();
    CPDFFile(const CPDFFile&) = delete;
    CPDFFile& operator=(const CPDFFile&) = delete;

    // `path` as the file system names it (any bytes).
    bool Open(const char* path);
    bool FindText(const QString& keyword, int caseSensitive, std::uint32_t encoding);
    // True when the first page's content opens with our writers' mark.
    bool IsMorixPDF();
    bool Close();
    void Release();
    // Why the last Open or FindText gave the file up (Read when it did not).
    PdfTextStatus status() const { return m_status; }
    // Test hook: the limits every file gets (null restores the product's).
    static void setLimitsForTest(const PdfTextLimits* limits);

private:
    std::unique_ptr<PdfTextReader> m_reader;
    PdfTextStatus m_status = PdfTextStatus::Read;
};

// Text encodings (platform numbers) and their decoding.
namespace PdfEncoding {
inline constexpr std::uint32_t kMacRoman = 0;
inline constexpr std::uint32_t kMacJapanese = 1;
inline constexpr std::uint32_t kLatin1 = 0x0201;
inline constexpr std::uint32_t kDosChineseSimplified = 0x0421;
inline constexpr std::uint32_t kShiftJISX0213 = 0x0628;
inline constexpr std::uint32_t kEUC_CN = 0x0930;
// Null string when the bytes do not decode.
QString decode(const char* bytes, std::size_t size, std::uint32_t encoding);
} // namespace PdfEncoding

// The user's language among the application's string tables: 0 Japanese,
// 1 Britain, 2 English, 3 German, 4 French, 5 Italian, 6 Spanish, 7 Dutch,
// 8 Simplified Chinese; 0 when none matches.
SEEKLOOM_EXPORT std::int32_t GetCurrentLocaleID();
// Test hook: the preferred languages and the tables present (empty lists
// restore the user's and the application's).
void setLocalesForTest(const QStringList& preferred, const QStringList& tables);
std::uint32_t encodingForLocaleID(std::int32_t id);
