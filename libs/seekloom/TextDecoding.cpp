#include "TextDecoding.h"

#include <iconv.h>
#include <string>

QString decodeText(const char* encoding, const char* bytes, std::size_t size)
{
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == iconv_t(-1))
        return {};
    // Four bytes of UTF-8 per input byte at most, and room for a byte-order
    // mark's worth of state.
    std::string out(size * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = size;
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (converted == std::size_t(-1) || inLeft != 0)
        return {};
    QString text = QString::fromUtf8(out.data(), qsizetype(out.size() - outLeft));
    return text.isNull() ? QString(QLatin1String("")) : text;
}
