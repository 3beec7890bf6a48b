#pragma once

// The PDF page-text reader of the search: not a general PDF reader. It reads
// the file as lines of blank-separated tokens and understands one narrow form:
// a classic cross-reference table, a catalog, one level of page tree, and
// uncompressed content streams that open with a text object whose text is
// shown as hexadecimal strings with "Tj".

#include "SeekKit.h"

#include <QString>

#include <cstdint>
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

struct tagOBJECTRECORD {
    std::int32_t number = 0;
    std::uint16_t generation = 0;
    char kind = 0;
};

class CObjectList {
public:
    void AddObject(const tagOBJECTRECORD& object) { m_items.push_back(object); }
    const tagOBJECTRECORD* GetObject(std::int32_t index) const;
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_items.size()); }
    void Release() { m_items.clear(); }
    // At least three tokens; a leading "[" and trailing "]" dropped; whole
    // triples read.
    bool Parse(const CParamArray& tokens);

private:
    std::vector<tagOBJECTRECORD> m_items;
};

// ---- Sections

class CPDFSection {
public:
    virtual ~CPDFSection();
    virtual bool ParseLine(CParamArray& queue, bool& cont) = 0;
    virtual bool Parse(CIOStream& stream);
    virtual void Release() { ReleaseParse(); }
    virtual void ReleaseParse() { m_inObject = false; }
    // Position of the last line from the stream's position over length bytes
    // whose first token is keyword, or -1.
    static std::int64_t FindKeyWordRev(CIOStream& stream, std::int64_t length, const char* keyword);

protected:
    virtual bool KeepsComments() const { return false; }
    virtual void SeeLine(std::int64_t, const char*, std::uint32_t) { }
    // Set by a rule that can no longer end: the reader then stops at the end.
    bool m_runsToEnd = false;
    bool m_inObject = false;
};

class CPDFTrailer : public CPDFSection {
public:
    bool ParseLine(CParamArray& queue, bool& cont) override;
    void ReleaseParse() override;
    static bool Move1stTrailer(CIOStream& stream);
    static bool MoveNextTrailer(CIOStream& stream);
    bool HasSize() const { return m_hasSize; }
    std::int64_t GetXRefKeySize() const { return m_size; }
    void SetXRefKeySize(std::int64_t size) { m_size = size; m_hasSize = true; }
    bool HasRoot() const { return m_hasRoot; }
    tagOBJECTRECORD GetRootInfo() const { return m_root; }
    void SetRootInfo(const tagOBJECTRECORD& root) { m_root = root; m_hasRoot = true; }
    std::int64_t GetXRefOffset() const { return m_xrefOffset; }

private:
    bool m_seen = false;
    bool m_hasSize = false;
    std::int64_t m_size = 0;
    bool m_hasRoot = false;
    tagOBJECTRECORD m_root;
    std::int64_t m_xrefOffset = 0;
};

class CPDFXRefTable : public CPDFSection {
public:
    struct Entry {
        std::uint32_t offset = 0;
        std::uint16_t generation = 0;
        char kind = 0;
    };
    bool ParseLine(CParamArray& queue, bool& cont) override;
    bool Parse(CIOStream& stream) override;
    void ReleaseParse() override;
    void Release() override;
    void SetTableSize(std::int64_t count);
    bool SetRefTable(std::int64_t number, std::uint32_t offset, std::uint16_t generation, char kind);
    std::uint32_t GetOffset(const tagOBJECTRECORD& reference) const;
    std::int64_t GetCount() const { return static_cast<std::int64_t>(m_entries.size()); }
    // Object numbers above this answer NO (each entry takes 20 bytes of file).
    void SetNumberLimit(std::int64_t limit) { m_numberLimit = limit; }

protected:
    void SeeLine(std::int64_t position, const char* data, std::uint32_t size) override;

private:
    std::vector<Entry> m_entries;
    std::int64_t m_numberLimit = INT32_MAX;
    bool m_seenXref = false;
    bool m_expectHeader = true;
    std::int64_t m_current = 0;
    std::int64_t m_remaining = 0;
    std::int64_t m_trailerLine = -1;
    bool m_endedByRule = false;
};

class CPDFCatalog : public CPDFSection {
public:
    bool ParseLine(CParamArray& queue, bool& cont) override;
    void ReleaseParse() override;
    tagOBJECTRECORD GetPagesInfo() const { return m_pages; }

private:
    tagOBJECTRECORD m_pages;
};

class CPDFPages : public CPDFSection {
public:
    bool ParseLine(CParamArray& queue, bool& cont) override;
    void ReleaseParse() override;
    std::int64_t GetKidsCount() const { return m_count; }
    const tagOBJECTRECORD* GetKidsInfo(std::int64_t index) const;
    std::int32_t GetListedKids() const { return m_kids.GetCount(); }

private:
    std::int64_t m_count = 0;
    CObjectList m_kids;
};

class CPDFKids : public CPDFSection {
public:
    bool ParseLine(CParamArray& queue, bool& cont) override;
    void ReleaseParse() override;
    std::int32_t GeContentsCount() const { return m_contents.GetCount(); }
    const tagOBJECTRECORD* GetContentsInfo(std::int32_t index) const { return m_contents.GetObject(index); }

private:
    CObjectList m_contents;
};

class CPDFContents : public CPDFSection {
public:
    bool ParseLine(CParamArray& queue, bool& cont) override;
    void ReleaseParse() override;
    std::uint32_t GetTextLength() const;
    std::uint32_t GetTextString(char* buffer, std::uint32_t size) const;

private:
    bool m_inStream = false;
    bool m_inText = false;
    std::vector<std::string> m_texts;
};

class CPDFStrmObjMorix : public CPDFSection {
public:
    bool ParseLine(CParamArray& queue, bool& cont) override;
    void ReleaseParse() override;
    bool IsMorix() const { return m_isMorix; }

protected:
    bool KeepsComments() const override { return true; }

private:
    bool m_inStream = false;
    bool m_isMorix = false;
};

class CPDFFile {
public:
    CPDFFile();
    ~CPDFFile();
    CPDFFile(const CPDFFile&) = delete;
    CPDFFile& operator=(const CPDFFile&) = delete;

    bool Open(const char* path);
    bool FindText(const QString& keyword, int caseSensitive, std::uint32_t encoding);
    bool IsMorixPDF();
    bool Close();
    void Release();

private:
    bool OpenStructure();
    bool SeekTo(const tagOBJECTRECORD& reference);
    CFileStream m_stream;
    bool m_open = false;
    std::int64_t m_fileSize = 0;
    CPDFXRefTable m_table;
    CPDFPages m_pages;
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
