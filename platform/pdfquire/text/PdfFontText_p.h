#pragma once

// How the bytes a font shows become text (ISO 32000-1, 9.10.2): the font's
// ToUnicode map first, then a simple font's encoding (a named base encoding
// and its /Differences). A font with neither gives no FontText: its bytes go
// to the caller's decoding.

#include "PdfTextBudget_p.h"

#include <QString>

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class FontText {
public:
    // Null for a font without a map or encoding.
    static std::shared_ptr<const FontText> forFont(QPDFObjectHandle font, PdfTextBudget& budget);

    void append(std::string_view bytes, QString& out) const;

    // A ToUnicode map (or the code lengths of an encoding CMap), parsed from
    // its decoded stream.
    struct CodeRange {
        int length;
        std::uint32_t low;
        std::uint32_t high;
    };
    struct MapRange {
        int length;
        std::uint32_t low;
        std::uint32_t high;
        QString first;                 // text of `low`; later codes add to its last unit
        std::vector<QString> listed;   // or one text per code
        static bool textOf(const MapRange& range, std::uint32_t code, QString& text);
    };
    struct CMap {
        std::vector<CodeRange> codeSpace;
        std::unordered_map<std::uint64_t, QString> single;   // key: length << 32 | code
        std::vector<MapRange> ranges;
        void parse(const std::string& data, PdfTextBudget& budget);
        bool find(int length, std::uint32_t code, QString& text) const;
    };

private:
    int codeLength(std::string_view bytes, size_t at) const;

    int defaultLength = 1;
    std::shared_ptr<CMap> toUnicode;
    std::vector<CodeRange> codeSpace;   // of an embedded encoding CMap
    bool hasEncoding = false;
    std::array<char16_t, 256> encoding {};
};

// Unicode of a glyph name (the standard Latin set, "uniXXXX", "uXXXX[XX]");
// 0 for a name it does not know.
char32_t unicodeOfGlyphName(std::string_view name);
// The code-to-Unicode table of a base encoding by its name; false for a name
// it does not know.
bool baseEncoding(std::string_view name, std::array<char16_t, 256>& table);
