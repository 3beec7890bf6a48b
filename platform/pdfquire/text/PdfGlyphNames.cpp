// Glyph names and base encodings of simple fonts (ISO 32000-1, Annex D).

#include "PdfFontText_p.h"

#include <qpdf/QUtil.hh>

#include <charconv>
#include <string>

namespace {

// Printable ASCII from 0x20, then Latin-1 from 0xA1, by glyph name.
const char* const kAsciiNames[] = { "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand",
    "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one",
    "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
    "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave", "a",
    "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x",
    "y", "z", "braceleft", "bar", "braceright", "asciitilde" };
// Position gives the code, entry i standing for 0xA1 + i, so an entry added or lost would shift
// all that follow. "sfthyphen" fills the place of 0xAD because "hyphen" already belongs to the
// ASCII list.
const char* const kLatin1Names[] = { "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "sfthyphen", "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered", "cedilla",
    "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown", "Agrave",
    "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute", "Ecircumflex",
    "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex",
    "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn",
    "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla", "egrave",
    "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis", "eth", "ntilde", "ograve",
    "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash", "ugrave", "uacute", "ucircumflex", "udieresis",
    "yacute", "thorn", "ydieresis" };

// Pairs a name with its character where the position in a list cannot supply it.
struct NamedGlyph {
    const char* name;
    char32_t unicode;
};
// The rest of the standard Latin set, and names common in subset fonts.
constexpr NamedGlyph kOtherNames[] = { { "quoteright", 0x2019 }, { "quoteleft", 0x2018 }, { "Euro", 0x20AC },
    { "quotesinglbase", 0x201A }, { "florin", 0x0192 }, { "quotedblbase", 0x201E }, { "ellipsis", 0x2026 },
    { "dagger", 0x2020 }, { "daggerdbl", 0x2021 }, { "circumflex", 0x02C6 }, { "perthousand", 0x2030 },
    { "Scaron", 0x0160 }, { "guilsinglleft", 0x2039 }, { "OE", 0x0152 }, { "Zcaron", 0x017D },
    { "quotedblleft", 0x201C }, { "quotedblright", 0x201D }, { "bullet", 0x2022 }, { "endash", 0x2013 },
    { "emdash", 0x2014 }, { "tilde", 0x02DC }, { "trademark", 0x2122 }, { "scaron", 0x0161 },
    { "guilsinglright", 0x203A }, { "oe", 0x0153 }, { "zcaron", 0x017E }, { "Ydieresis", 0x0178 },
    { "Lslash", 0x0141 }, { "lslash", 0x0142 }, { "dotlessi", 0x0131 }, { "fraction", 0x2044 }, { "breve", 0x02D8 },
    { "dotaccent", 0x02D9 }, { "ring", 0x02DA }, { "hungarumlaut", 0x02DD }, { "ogonek", 0x02DB },
    { "caron", 0x02C7 }, { "minus", 0x2212 }, { "ff", 0xFB00 }, { "fi", 0xFB01 }, { "fl", 0xFB02 },
    { "ffi", 0xFB03 }, { "ffl", 0xFB04 }, { "nbspace", 0x00A0 }, { "nonbreakingspace", 0x00A0 },
    { "mu1", 0x00B5 }, { "middot", 0x00B7 } };

// StandardEncoding above ASCII (its 0x27 and 0x60 are the curly quotes).
constexpr std::pair<unsigned char, char16_t> kStandardHigh[] = { { 0x27, 0x2019 }, { 0x60, 0x2018 }, { 0xA1, 0x00A1 },
    { 0xA2, 0x00A2 }, { 0xA3, 0x00A3 }, { 0xA4, 0x2044 }, { 0xA5, 0x00A5 }, { 0xA6, 0x0192 }, { 0xA7, 0x00A7 },
    { 0xA8, 0x00A4 }, { 0xA9, 0x0027 }, { 0xAA, 0x201C }, { 0xAB, 0x00AB }, { 0xAC, 0x2039 }, { 0xAD, 0x203A },
    { 0xAE, 0xFB01 }, { 0xAF, 0xFB02 }, { 0xB1, 0x2013 }, { 0xB2, 0x2020 }, { 0xB3, 0x2021 }, { 0xB4, 0x00B7 },
    { 0xB6, 0x00B6 }, { 0xB7, 0x2022 }, { 0xB8, 0x201A }, { 0xB9, 0x201E }, { 0xBA, 0x201D }, { 0xBB, 0x00BB },
    { 0xBC, 0x2026 }, { 0xBD, 0x2030 }, { 0xBF, 0x00BF }, { 0xC1, 0x0060 }, { 0xC2, 0x00B4 }, { 0xC3, 0x02C6 },
    { 0xC4, 0x02DC }, { 0xC5, 0x00AF }, { 0xC6, 0x02D8 }, { 0xC7, 0x02D9 }, { 0xC8, 0x00A8 }, { 0xCA, 0x02DA },
    { 0xCB, 0x00B8 }, { 0xCD, 0x02DD }, { 0xCE, 0x02DB }, { 0xCF, 0x02C7 }, { 0xD0, 0x2014 }, { 0xE1, 0x00C6 },
    { 0xE3, 0x00AA }, { 0xE8, 0x0141 }, { 0xE9, 0x00D8 }, { 0xEA, 0x0152 }, { 0xEB, 0x00BA }, { 0xF1, 0x00E6 },
    { 0xF5, 0x0131 }, { 0xF8, 0x0142 }, { 0xF9, 0x00F8 }, { 0xFA, 0x0153 }, { 0xFB, 0x00DF } };

// The keys are views of string literals, which live as long as the program, so the table copies no
// names. It is built at the first call and shared by later ones.
const std::unordered_map<std::string_view, char32_t>& glyphNames()
{
    static const auto names = [] {
        std::unordered_map<std::string_view, char32_t> table;
        // The first name, "space", gets 0x20, and "A", 33 places on, gets 0x41.
        for (size_t i = 0; i < std::size(kAsciiNames); ++i)
            table.emplace(kAsciiNames[i], char32_t(0x20 + i));
        for (size_t i = 0; i < std::size(kLatin1Names); ++i)
            table.emplace(kLatin1Names[i], char32_t(0xA1 + i));
        // emplace keeps an entry that is already there, so a name repeated here would not replace
        // one from the lists above. Ligature names get their single character, which appendUnit
        // later spells out as letters.
        for (const NamedGlyph& glyph : kOtherNames)
            table.emplace(glyph.name, glyph.unicode);
        return table;
    }();
    return names;
}

// Reads a whole string as hexadecimal: "00E9" gives 0xE9. The result 0 also stands for failure,
// which matches the "unknown" answer of unicodeOfGlyphName.
char32_t hexValue(std::string_view digits)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops quietly at the first character that is no digit, so the end is compared
    // too; otherwise "00G9" would pass as 0.
    return error == std::errc() && end == digits.data() + digits.size() ? char32_t(value) : 0;
}

// A single-byte table through one of the library's encoding conversions.
std::array<char16_t, 256> tableThrough(std::string (*toUtf8)(std::string const&))
{
    // Entries start at 0, which FontText reads as "no character", and codes below 0x20 keep that
    // value.
    std::array<char16_t, 256> table {};
    for (int code = 0x20; code < 256; ++code) {
        // Each code is converted alone as a one-byte string, so the result can be stored under
        // that code.
        const QString text = QString::fromUtf8(toUtf8(std::string(1, char(code))));
        // A code the library answers with the replacement character, or with anything but one
        // UTF-16 unit, stays unmapped.
        if (text.size() == 1 && text[0] != QChar(0xFFFD))
            table[size_t(code)] = text[0].unicode();
    }
    return table;
}

} // namespace

// Tries the name tables first and the numeric forms after them, so names such as "ugrave" are
// settled before their "u" could be taken for a prefix. A dot at the very start is not cut:
// ".notdef" stays whole, matches nothing and gives 0.
char32_t unicodeOfGlyphName(std::string_view name)
{
    // "a.sc", "one.oldstyle": the variant of the glyph before the dot.
    if (const size_t dot = name.find('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    const auto& names = glyphNames();
    if (const auto found = names.find(name); found != names.end())
        return found->second;
    // Exactly four digits are accepted: "uni0041" gives 0x41, while a longer name holding several
    // characters falls through to 0. This test must come before the next one, which would take the
    // same name and try to read "ni0041".
    if (name.size() == 7 && name.substr(0, 3) == "uni")
        return hexValue(name.substr(3));
    // Four to six digits after the "u", so "u1F600" gives 0x1F600. Such a value is too large for a
    // simple font's table, and forFont stores 0 for it.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u')
        return hexValue(name.substr(1));
    return 0;
}

bool baseEncoding(std::string_view name, std::array<char16_t, 256>& table)
{
    // The tables are made once, at the first call, and a match copies one into the caller's array.
    // forFont can then overwrite entries with a font's differences without touching the shared
    // table.
    static const std::array<char16_t, 256> winAnsi = tableThrough(&QUtil::win_ansi_to_utf8);
    static const std::array<char16_t, 256> macRoman = tableThrough(&QUtil::mac_roman_to_utf8);
    static const std::array<char16_t, 256> pdfDoc = tableThrough(&QUtil::pdf_doc_to_utf8);
    // This table is built by hand: printable ASCII maps to itself, then the listed exceptions are
    // laid over it.
    static const std::array<char16_t, 256> standard = [] {
        std::array<char16_t, 256> codes {};
        for (int code = 0x20; code < 0x7F; ++code)
            codes[size_t(code)] = char16_t(code);
        // Must run after the ASCII loop, since two entries replace what it wrote: 0x27 turns from
        // a straight quote into U+2019, and 0x60 into U+2018.
        for (const auto& [code, unicode] : kStandardHigh)
            codes[code] = unicode;
        return codes;
    }();
    // Names are compared without their slash, which forFont strips beforehand. On an unknown name
    // the caller's table is left as it was, and forFont can still fall back to StandardEncoding
    // when the font lists differences.
    if (name == "WinAnsiEncoding")
        table = winAnsi;
    else if (name == "MacRomanEncoding")
        table = macRoman;
    else if (name == "StandardEncoding")
        table = standard;
    else if (name == "PDFDocEncoding")
        table = pdfDoc;
    else
        return false;
    return true;
}
