/*
 * Converts between Qt strings and the classic types: four-character codes pass through Latin-1,
 * one byte per character, and length-prefixed strings through UTF-8.
 */
#include "MacTypes.h"

#include <algorithm>

QString fourccText(FourCharCode code)
{
    char text[4];
    // The highest byte comes first: 0x50444620 gives "PDF ".
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (8 * (3 - i))) & 0xFF);
    return QString::fromLatin1(text, 4);
}

bool fourccFromText(const QString& text, FourCharCode* code)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text) {
        // toLatin1() cannot represent such a character, so the text is refused while *code is
        // still untouched.
        if (c.unicode() > 0xFF)
            return false;
    }
    const QByteArray bytes = text.toLatin1();
    *code = fourcc(std::string_view(bytes.constData(), 4));
    return true;
}

bool Str255::assign(const QString& text)
{
    return assign(text.toUtf8());
}

bool Str255::assign(const QByteArray& utf8)
{
    // Bytes count, not characters: 128 two-byte letters make 256 and are refused.
    if (utf8.size() > 255)
        return false;
    bytes[0] = static_cast<std::uint8_t>(utf8.size());
    std::copy(utf8.begin(), utf8.end(), bytes.begin() + 1);
    return true;
}

QByteArray Str255::toUtf8() const
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data() + 1), static_cast<int>(length()));
}

QString Str255::toString() const
{
    return QString::fromUtf8(toUtf8());
}
