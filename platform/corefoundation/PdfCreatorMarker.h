#pragma once

// The mark by which our own PDF writers sign the files they make: the content
// stream of the first page begins with this comment line. The importer's
// "is this one of ours" query, the PDF builder and the search library's PDF
// reader all use this one definition, so a file written by one is recognised
// by the others.
//
// Writers put the text, then an end of line, as the very first bytes of the
// first page's (first) content stream. A comment is ignored by every PDF
// consumer (ISO 32000-1, 7.2.3), so the page renders unchanged.

#include <QByteArrayView>

inline constexpr char kMORIX_PFINF_TYPE[] = "%MORIX_PFINF_TYPE";

// True when decoded content-stream bytes begin with the mark. White space
// before it and between "%" and the word is tolerated, as a token-based
// reader sees "%" and the word as one comment either way.
inline bool beginsWithPdfCreatorMarker(QByteArrayView content)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; };
    qsizetype i = 0;
    while (i < content.size() && isSpace(content[i]))
        ++i;
    if (i >= content.size() || content[i] != '%')
        return false;
    ++i;
    while (i < content.size() && (content[i] == ' ' || content[i] == '\t'))
        ++i;
    const QByteArrayView word = QByteArrayView(kMORIX_PFINF_TYPE).sliced(1);
    return content.sliced(i).startsWith(word);
}
