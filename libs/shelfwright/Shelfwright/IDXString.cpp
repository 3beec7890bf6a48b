// The string reference of the interface: one heap block holding the length
// and the NUL-terminated UTF-8 text. Strings the library hands out are freed
// by the caller through IDXStringRelease, so the library's allocator frees
// what it allocated.

#include "Shelfwright.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct IDXString {
    size_t length;
    char text[1];
};

namespace {

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
// above U+10FFFF, and no NUL, which a C text could not carry.
bool isPlainUtf8(const unsigned char* p, size_t n)
{
    size_t i = 0;
    // Paths are mostly ASCII: sixteen, then eight bytes at a time while none
    // has its high bit set and none is NUL.
#if defined(__SSE2__)
    const auto plainAscii = [](const unsigned char* at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) == 0;
    };
    for (; n - i >= 16 && plainAscii(p + i); i += 16) {
    }
    // The last sixteen bytes, overlapping what was checked, finish the text.
    if (n >= 16 && n - i < 16 && plainAscii(p + n - 16))
        return true;
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    for (; n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if ((word & kHighs) != 0 || ((word - kOnes) & ~word & kHighs) != 0)
            break;
    }
    while (i < n) {
        const unsigned char c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        unsigned int low = 0x80;
        unsigned int high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

extern "C" {

IDXStringRef IDXStringCreate(const char* bytes, size_t length)
{
    if (!bytes && length > 0)
        return nullptr;
    if (length > (static_cast<size_t>(1) << 30))
        return nullptr;
    if (length > 0 && !isPlainUtf8(reinterpret_cast<const unsigned char*>(bytes), length))
        return nullptr;
    auto* string = static_cast<IDXString*>(std::malloc(offsetof(IDXString, text) + length + 1));
    if (!string)
        return nullptr;
    string->length = length;
    if (length > 0)
        std::memcpy(string->text, bytes, length);
    string->text[length] = 0;
    return string;
}

const char* IDXStringGetUTF8(IDXStringRef string)
{
    return string ? string->text : "";
}

size_t IDXStringGetLength(IDXStringRef string)
{
    return string ? string->length : 0;
}

void IDXStringRelease(IDXStringRef string)
{
    std::free(const_cast<IDXString*>(string));
}

} // extern "C"
