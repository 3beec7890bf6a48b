/*
 * Implements a growable, NUL-terminated byte text with its searches, edits, hash key and number
 * conversions. Operations that may need room go through AllocBuffer first, then write the bytes,
 * the closing NUL and the new length themselves. The single-character replacements build on the
 * searches, whose "not found" answers differ by direction and must be checked before writing.
 * SetIntValue and GetIntValue are a pair that turns a number into a path of digit groups and back.
 * The hash has an SSE2 step and scalar loops that must agree on the key for the same text.
 */
#include "CIDXString_p.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Both operator[] return this when there is no block, so the result can still be read as a NUL. It
// is shared by all objects and must stay zero.
char emptyText[1] = {0};

// Held in 64 bits so that sums can be compared with the limit before they are narrowed.
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Leading decimal digits of [begin, end), 0 when there are none; saturates
// instead of overflowing, since the text may come from an index file.
std::int64_t leadingNumber(const char* begin, const char* end)
{
    // Capped after each digit, so the next multiplication by ten cannot overflow 64 bits:
    // "2147483648" reaches 214748364, then stops at 2147483647.
    std::int64_t value = 0;
    for (const char* p = begin; p < end && *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), kIntMax);
    return value;
}

constexpr std::uint32_t kHashFactor = 137u;

#if defined(__SSE2__)
// The bucket key of sixteen bytes at once: sum of byte j x 137^(15 - j)
// modulo 2^32. Each power is split into 16-bit halves so that pmaddwd
// multiplies exactly: p = low + 2^16 high, the low half taken as signed
// (-2^16 and one more high when it is 32,768 or above) and the high half
// only needed modulo 2^16.
struct HashBlockFactors {
    alignas(16) std::int16_t low[16];
    alignas(16) std::int16_t high[16];
};

// Fills the table from the last byte backwards, since byte 15 has factor 1 and byte 14 has 137. At
// j = 9 the power is 1901582065, whose halves are 29015 and 55025; the low half is stored as
// -10511 and the high one as 29016, and 29016 * 65536 - 10511 gives the power back.
constexpr HashBlockFactors makeHashBlockFactors()
{
    HashBlockFactors factors {};
    std::uint32_t power = 1;
    for (int j = 15; j >= 0; --j) {
        const std::uint32_t low = power & 0xffffu;
        const std::uint32_t high = (power >> 16) + (low >= 0x8000u ? 1u : 0u);
        factors.low[j] = static_cast<std::int16_t>(low >= 0x8000u ? static_cast<std::int32_t>(low) - 0x10000
                                                                   : static_cast<std::int32_t>(low));
        // The carry from the low half can push the high half to 65536, so it is cut to 16 bits
        // before it is made signed.
        const std::uint32_t high16 = high & 0xffffu;
        factors.high[j] = static_cast<std::int16_t>(high16 >= 0x8000u ? static_cast<std::int32_t>(high16) - 0x10000
                                                                      : static_cast<std::int32_t>(high16));
        power *= kHashFactor;
    }
    return factors;
}

constexpr HashBlockFactors kHashBlockFactors = makeHashBlockFactors();

// The weight that moves an earlier hash past n further bytes, modulo 2^32.
constexpr std::uint32_t hashFactorPower(int n)
{
    std::uint32_t power = 1;
    for (int i = 0; i < n; ++i)
        power *= kHashFactor;
    return power;
}

// Reads sixteen bytes from p, which needs no alignment, so the caller must have checked that many
// remain. The result is the hash of the block alone; the caller adds the weighted hash of what
// came before.
std::uint32_t hashBlock(const char* p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bytes to signed 16-bit lanes: each byte doubled, then shifted down.
    const __m128i first = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
    // The arithmetic shift keeps the sign, matching the signed bytes of the scalar loops in
    // GetHashKey.
    const __m128i second = _mm_srai_epi16(_mm_unpackhi_epi8(bytes, bytes), 8);
    const auto* low = reinterpret_cast<const __m128i*>(kHashBlockFactors.low);
    const auto* high = reinterpret_cast<const __m128i*>(kHashBlockFactors.high);
    const __m128i lows = _mm_add_epi32(_mm_madd_epi16(first, low[0]), _mm_madd_epi16(second, low[1]));
    const __m128i highs = _mm_add_epi32(_mm_madd_epi16(first, high[0]), _mm_madd_epi16(second, high[1]));
    // The high products count 2^16 times; bits shifted out of the lane are multiples of 2^32 and
    // do not matter.
    __m128i sum = _mm_add_epi32(lows, _mm_slli_epi32(highs, 16));
    // Adds the upper two lanes to the lower two, then the neighbours, so that lane 0 ends up with
    // the sum of all four.
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
}
#endif

} // namespace

CIDXString::CIDXString(std::int32_t size)
{
    // A size of 0 or less, or a failed allocation, leaves no block, so text is tested before its
    // first byte is cleared.
    AllocBuffer(size);
    if (text)
        text[0] = 0;
}

CIDXString::~CIDXString()
{
    std::free(text);
}

char* CIDXString::AllocBuffer(std::int32_t size)
{
    if (size <= 0) {
        ClearString();
        return nullptr;
    }
    // A capacity equal to the size still goes on to realloc. When the block is kept, its last
    // requested byte is not set to NUL, so callers write their own terminator.
    if (capacity > size)
        return text;
    // A first block is a plain allocation: realloc of nothing costs more.
    char* grown = static_cast<char*>(text ? std::realloc(text, static_cast<std::size_t>(size))
                                          : std::malloc(static_cast<std::size_t>(size)));
    if (!grown)
        return nullptr;
    // A successful realloc may have moved the block, so pointers taken into the old text are no
    // longer valid. The length is left for the caller to set.
    text = grown;
    text[size - 1] = 0;
    capacity = size;
    return text;
}

void CIDXString::Swap(CIDXString& other) noexcept
{
    std::swap(text, other.text);
    std::swap(capacity, other.capacity);
    std::swap(length, other.length);
}

std::int32_t CIDXString::FreeBuffer()
{
    ClearString();
    return 0;
}

void CIDXString::ClearString()
{
    std::free(text);
    text = nullptr;
    capacity = 0;
    length = 0;
}

const char* CIDXString::operator[](std::int32_t i) const
{
    if (!text)
        return emptyText;
    return (i >= 0 && i < length) ? text + i : text + length;
}

char* CIDXString::operator[](std::int32_t i)
{
    if (!text)
        return emptyText;
    return (i >= 0 && i < length) ? text + i : text + length;
}

bool CIDXString::operator==(const char* other) const
{
    return std::strcmp(Text(), other ? other : "") == 0;
}

bool CIDXString::operator==(const CIDXString& other) const
{
    return std::strcmp(Text(), other.Text()) == 0;
}

std::int32_t CIDXString::CopyString(const char* source, std::int32_t n)
{
    if (!source)
        return 0;
    const std::size_t available = std::strlen(source);
    // A negative n and one past the end both mean the whole text: n = 10 on "abc" copies 3 bytes.
    if (n < 0 || static_cast<std::size_t>(n) > available) {
        if (available > static_cast<std::size_t>(kIntMax - 1))
            return -1;
        n = static_cast<std::int32_t>(available);
    }
    // The source may lie in our own block: keep it readable until copied.
    if (text && source >= text && source < text + capacity) {
        // No growth is needed here, as the text from source to its NUL already fits in the block.
        // With "abc/def" and a source at offset 4, "def" moves to the front and the length becomes
        // 3. Going through AllocBuffer could free the bytes being copied.
        std::memmove(text, source, static_cast<std::size_t>(n));
        text[n] = 0;
        length = n;
        return n;
    }
    if (!AllocBuffer(n + 1))
        return -1;
    std::memcpy(text, source, static_cast<std::size_t>(n));
    text[n] = 0;
    length = n;
    return n;
}

std::int32_t CIDXString::CopyString(const IDXStringRef* slot)
{
    // Unlike the overload for plain text, a failure here empties the string, though it keeps the
    // block. The answer 0 is also that of an empty source string.
    const auto fail = [this] {
        length = 0;
        if (text)
            text[0] = 0;
        return 0;
    };
    if (!slot || !*slot)
        return fail();
    const std::size_t size = IDXStringGetLength(*slot);
    if (size > static_cast<std::size_t>(kIntMax - 1))
        return fail();
    const auto n = static_cast<std::int32_t>(size);
    if (!AllocBuffer(n + 1))
        return fail();
    std::memcpy(text, IDXStringGetUTF8(*slot), size);
    text[n] = 0;
    length = n;
    return n;
}

std::int32_t CIDXString::GetStringRef(IDXStringRef* slot) const
{
    if (!slot)
        return -1;
    *slot = IDXStringCreate(Text(), static_cast<std::size_t>(length));
    return *slot ? length : -1;
}

std::int32_t CIDXString::CatString(const char* more)
{
    if (!more)
        return length;
    const std::size_t add = std::strlen(more);
    // Leaves room for the NUL, so total + 1 stays within int32.
    if (add > static_cast<std::size_t>(kIntMax - 1 - length))
        return -1;
    const auto total = static_cast<std::int32_t>(length + add);
    // Growing can move the block, so the added text must not lie inside it. Without a block the
    // length is 0 and the copy starts at the front.
    if (!AllocBuffer(total + 1))
        return -1;
    std::memcpy(text + length, more, add);
    text[total] = 0;
    length = total;
    return length;
}

std::int32_t CIDXString::TrimMid(std::int32_t first, std::int32_t last)
{
    if (!text)
        return length;
    // Removing the whole text also answers 0, so the result alone does not tell that from a
    // refused range.
    if (first < 0 || last < 0 || first >= length || last >= length || first > last)
        return 0;
    // The count includes the NUL: cutting 1..2 from "abcdef" moves the four bytes "def" and NUL,
    // leaving "adef" with length 4.
    std::memmove(text + first, text + last + 1, static_cast<std::size_t>(length - last));
    length -= last - first + 1;
    return length;
}

std::int32_t CIDXString::TrimRight(char c)
{
    // Takes off one character per call: "a//" becomes "a/".
    if (text && length > 0 && text[length - 1] == c)
        text[--length] = 0;
    return length;
}

std::int32_t CIDXString::Count(char c) const
{
    if (!text)
        return 0;
    return static_cast<std::int32_t>(std::count(text, text + length, c));
}

std::int32_t CIDXString::CompareString(const char* other, std::int32_t n) const
{
    const char* mine = Text();
    const char* theirs = other ? other : "";
    // Only when both texts are shorter than n is the answer -1, so it does not always mean
    // "smaller": "abc" against "abc" with n = 4 gives -1. An n of 0 or less compares nothing and
    // gives 0.
    const std::size_t longer = std::max(std::strlen(mine), std::strlen(theirs));
    if (n > 0 && longer < static_cast<std::size_t>(n))
        return -1;
    return std::strncmp(mine, theirs, static_cast<std::size_t>(std::max(n, 0)));
}

std::int32_t CIDXString::CompareString(const CIDXString& other, std::int32_t n) const
{
    return CompareString(other.Text(), n);
}

std::int32_t CIDXString::Search(char c, std::int32_t from) const
{
    if (!text)
        return length;
    // Only -1 stands for the start; a lower value is handed back unchanged, so callers must test
    // for negative results as well as for the length.
    if (from == -1)
        from = 0;
    else if (from < 0)
        return from;
    if (from >= length)
        return length;
    // Every registered path is searched for a line feed: memchr, not a byte loop.
    const void* found = std::memchr(text + from, c, static_cast<std::size_t>(length - from));
    return found ? static_cast<std::int32_t>(static_cast<const char*>(found) - text) : length;
}

std::int32_t CIDXString::SearchReverse(char c, std::int32_t from) const
{
    if (!text)
        return length;
    // On an empty text this gives -1 again, which the check below answers as not found. A start at
    // or past the end is returned as it is, not searched.
    if (from == -1)
        from = length - 1;
    else if (from >= length)
        return from;
    if (from < 0)
        return -1;
    // The extra one includes the byte at from itself: in "a/b/c" a search from 3 finds index 3,
    // and from 2 finds index 1.
    const void* found = ::memrchr(text, c, static_cast<std::size_t>(from) + 1);
    return found ? static_cast<std::int32_t>(static_cast<const char*>(found) - text) : -1;
}

std::int32_t CIDXString::Search(const char* pattern) const
{
    if (!text || !pattern)
        return -1;
    const char* found = std::strstr(text, pattern);
    return found ? static_cast<std::int32_t>(found - text) : -1;
}

std::int32_t CIDXString::Replace(char c, char d, std::int32_t from)
{
    const std::int32_t at = Search(c, from);
    // Search reports a miss as the length, where the terminating NUL lies, so writing there would
    // end the termination.
    if (at < 0 || at >= length)
        return -1;
    text[at] = d;
    return at;
}

std::int32_t CIDXString::ReplaceReverse(char c, char d, std::int32_t from)
{
    const std::int32_t at = SearchReverse(c, from);
    // Without a block SearchReverse answers the length, and a start past the end comes back
    // unchanged; neither is a place to write.
    if (!text || at < 0 || at >= length)
        return -1;
    text[at] = d;
    return at;
}

std::int32_t CIDXString::Replace(const char* over, std::int32_t at)
{
    // at may equal the length, which appends; anything beyond would leave a gap of unset bytes.
    if (!over || at < 0 || at > length)
        return -1;
    const std::size_t add = std::strlen(over);
    if (add > static_cast<std::size_t>(kIntMax - 1 - at))
        return -1;
    const auto end = static_cast<std::int32_t>(at + add);
    // Room is needed only when the new bytes reach the old end. "XY" at 2 in "abcdef" gives
    // "abXYef" in place, while "XYZ" at 2 in "abc" needs six bytes for "abXYZ".
    if (end >= length || !text) {
        if (!AllocBuffer(end + 1))
            return -1;
        text[end] = 0;
    }
    std::memcpy(text + at, over, add);
    if (end > length)
        text[end] = 0;
    // Measured again rather than computed, because the old tail may remain behind the written
    // part.
    length = static_cast<std::int32_t>(std::strlen(text));
    return length;
}

std::int32_t CIDXString::GetHashKey() const
{
    return GetHashKey(text);
}

std::int32_t CIDXString::GetHashKey(const char* text)
{
    if (!text)
        return 0;
    // h = h * 137 + c over every byte (signed), four bytes a step: modulo
    // 2^32 the sum is the same, and the chain of dependent multiplications,
    // which bounded the speed of registering a picture, is a quarter as long.
    const auto c = [](const char* p) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    };
    constexpr std::uint32_t k1 = kHashFactor;
    constexpr std::uint32_t k2 = k1 * k1;
    constexpr std::uint32_t k3 = k2 * k1;
    // Moves the running hash past four bytes, as the three smaller powers weight the bytes within
    // the step.
    constexpr std::uint32_t k4 = k3 * k1;
    const std::size_t n = std::strlen(text);
    std::uint32_t h = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Every registered picture's path is keyed: sixteen bytes a step.
    for (; i + 16 <= n; i += 16)
        h = h * hashFactorPower(16) + hashBlock(text + i);
#endif
    for (; i + 4 <= n; i += 4)
        h = h * k4 + c(text + i) * k3 + c(text + i + 1) * k2 + c(text + i + 2) * k1 + c(text + i + 3);
    // At most three bytes are left here, since i carries on from the steps above.
    for (; i < n; ++i)
        h = h * k1 + c(text + i);
    // The remainder is taken unsigned, so the key is never negative: "ab" gives 97 * 137 + 98 =
    // 13387, which leaves 1465.
    return static_cast<std::int32_t>(h % static_cast<std::uint32_t>(kHashBuckets));
}

std::int32_t CIDXString::SetIntValue(std::int32_t value, std::int32_t width, char sep)
{
    // Eight digits at most keep a group within int and within the groupDigits buffer.
    if (width < 1 || width > 8)
        return -1;
    // Written by hand: every registered picture converts its index code,
    // and formatted printing was a tenth of registering one.
    char digits[16];
    int n = 0;
    {
        char reversed[16];
        auto magnitude = static_cast<std::uint32_t>(value);
        // Negated as unsigned, since the smallest int32 has no positive counterpart.
        if (value < 0)
            magnitude = 0u - magnitude;
        int r = 0;
        // Runs at least once, so that 0 yields the digit "0".
        do {
            reversed[r++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            digits[n++] = '-';
        while (r)
            digits[n++] = reversed[--r];
    }
    // The first group takes the odd digits so that the later ones are full: 1005002 with width 3
    // splits into 1, 005 and 002, written "1/5/2" with '/' as sep.
    const int lead = (n % width) ? (n % width) : width;
    char path[48];
    int used = 0;
    for (int i = 0; i < lead; ++i)
        path[used++] = digits[i];
    for (int start = lead; start < n; start += width) {
        int group = 0;
        for (int i = start; i < start + width; ++i)
            group = group * 10 + (digits[i] - '0');
        // A zero group ends the path: 1005000 with width 3 becomes "1/5", and GetIntValue restores
        // the zeros from its level count.
        if (group == 0)
            break;
        path[used++] = sep;
        char groupDigits[8];
        int g = 0;
        do {
            groupDigits[g++] = char('0' + group % 10);
            group /= 10;
        } while (group);
        while (g)
            path[used++] = groupDigits[--g];
    }
    path[used] = 0;
    return CopyString(path, used);
}

std::int32_t CIDXString::GetIntValue(std::int32_t levels, std::int32_t width, char sep) const
{
    if (length < 1 || !text)
        return -1;
    std::int64_t multiplier = 1;
    // At most 10^9, so a capped value times the multiplier plus one more group still fits in 64
    // bits.
    for (std::int32_t i = 0; i < std::clamp(width, 0, 9); ++i)
        multiplier *= 10;
    std::int64_t value = 0;
    std::int32_t groups = 0;
    const char* groupStart = text;
    const char* end = text + length;
    const auto take = [&](const char* groupEnd) {
        // Only the leading digits of a group count, and an empty group adds 0 but still shifts the
        // value.
        value = std::min(value * multiplier + leadingNumber(groupStart, groupEnd), kIntMax);
        ++groups;
    };
    for (const char* p = text; p < end; ++p) {
        if (*p == sep) {
            take(p);
            groupStart = p + 1;
        }
    }
    // The last group has no separator after it, so the loop above does not take it.
    take(end);
    // Supplies the missing lower levels: "1/5" with width 3 and 3 levels goes from 1005 to
    // 1005000. Groups beyond levels are still counted in.
    for (; groups < levels; ++groups)
        value = std::min(value * multiplier, kIntMax);
    return static_cast<std::int32_t>(value);
}

std::int32_t CIDXString::GetLastIntTag(char sep) const
{
    if (!text || length < 1)
        return 0;
    const std::int32_t at = SearchReverse(sep, -1);
    // A separator at index 0 is treated like none, so "/5" gives 0 while "12/34" gives 34.
    if (at <= 0)
        return 0;
    return static_cast<std::int32_t>(leadingNumber(text + at + 1, text + length));
}

std::int32_t CIDXString::StringLower()
{
    if (!text || length <= 0)
        return 0;
    // Stops at an inner NUL even if the length goes further. Bytes of multi-byte UTF-8 characters
    // lie outside A to Z and stay as they are.
    for (std::int32_t i = 0; i < length && text[i]; ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
    return length;
}
