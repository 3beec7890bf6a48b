/*
 * Keeps a growing block of bytes that can be appended to, filled from a file or by the caller, and
 * cut into tokens in place. The storing methods go through AllocBuffer, which may move the block
 * and then sets the write position anew and drops the token position. Appending therefore has to
 * be finished before StartToken, and pointers into the storage do not outlast a growth.
 */
#include "CIDXBuffer_p.h"

#include "LargeBlock.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Sizes stay within a signed 32-bit count, which StoreBuffer's `count` relies on.
constexpr std::uint64_t kMaxBlock = std::numeric_limits<std::int32_t>::max();

} // namespace

CIDXBuffer::~CIDXBuffer()
{
    std::free(storage);
}

char* CIDXBuffer::AllocBuffer(std::uint64_t size)
{
    if (size == 0) {
        FreeBuffer();
        return nullptr;
    }
    // `reserved` is the size last asked for, not the block's length, and an equal size already
    // counts as too small.
    if (reserved > size)
        return storage;
    const auto stepSize = static_cast<std::uint64_t>(step);
    // Whole steps are added to `reserved`, and the result is always larger than `size`. With a
    // step of 256 a first request for 300 gives 512; a following one for 400 gives 300 + 256 =
    // 556.
    const std::uint64_t block = reserved + stepSize * ((size - reserved) / stepSize + 1);
    if (size >= kMaxBlock || block > kMaxBlock)
        return nullptr;
    // A first block of megabytes (a store's text) is taken as a large block:
    // fresh pages one by one cost more than filling them.
    char* grown = static_cast<char*>(storage ? std::realloc(storage, block) : allocateLargeBlock(block));
    // On failure realloc leaves the old block valid, so `storage` is replaced only after this
    // test.
    if (!grown)
        return nullptr;
    storage = grown;
    blockSize = block;
    reserved = size;
    // The block may have moved, so the write position is worked out again from `used`. A token run
    // in progress ends: GetToken answers nullptr until StartToken.
    writePosition = storage + used;
    tokenPosition = nullptr;
    return storage;
}

std::int32_t CIDXBuffer::FreeBuffer()
{
    std::free(storage);
    storage = nullptr;
    writePosition = nullptr;
    tokenPosition = nullptr;
    used = 0;
    reserved = 0;
    blockSize = 0;
    return 0;
}

// `data` must not point into this buffer, since growth may move the storage before the copy.
// Storing nothing in an empty buffer answers 0, as a failure does.
std::uint64_t CIDXBuffer::StoreBuffer(const void* data, std::int32_t count, std::int32_t width)
{
    if (count < 0 || width <= 0 || (count > 0 && !data))
        return 0;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(width);
    // The zeros are asked for but not counted: three bytes of width 1 need used + 4 and raise
    // `used` by 3, so the next call writes over the zero.
    if (!AllocBuffer(used + bytes + static_cast<std::uint64_t>(width)))
        return 0;
    if (bytes > 0)
        std::memcpy(writePosition, data, bytes);
    std::memset(writePosition + bytes, 0, static_cast<std::size_t>(width));
    used += bytes;
    writePosition += bytes;
    return used;
}

std::uint64_t CIDXBuffer::StoreBuffer(const char* text)
{
    if (!text)
        return 0;
    const std::size_t length = std::strlen(text);
    if (length > kMaxBlock)
        return 0;
    return StoreBuffer(text, static_cast<std::int32_t>(length), 1);
}

std::uint64_t CIDXBuffer::StoreBuffer(std::uint8_t value)
{
    char digits[4];
    int n = 0;
    if (value >= 100)
        digits[n++] = static_cast<char>('0' + value / 100);
    // Tests the value, not the digit, so an inner zero is kept: 205 gives 2, 0 and 5.
    if (value >= 10)
        digits[n++] = static_cast<char>('0' + (value / 10) % 10);
    digits[n++] = static_cast<char>('0' + value % 10);
    return StoreBuffer(digits, n, 1);
}

std::uint64_t CIDXBuffer::StoreBuffer(std::FILE* file, std::uint64_t size)
{
    if (!file)
        return 0;
    // The old content is given up before the allocation, so it no longer counts even when that
    // fails.
    used = 0;
    writePosition = storage;
    if (!AllocBuffer(size + 1))
        return 0;
    // Clears the whole block, so neither a short read nor the end of longer old content shows
    // through.
    std::memset(storage, 0, blockSize);
    const std::size_t got = std::fread(storage, 1, size, file);
    (void)got;   // a short read leaves zeros
    used = size;
    writePosition = storage + used;
    return size;
}

char* CIDXBuffer::StartToken(const char* delimiters)
{
    // Cutting writes zeros into the text, so starting again over the same content finds only its
    // first token.
    tokenPosition = storage;
    return GetToken(delimiters);
}

// With "," as delimiter, "a,,b" gives "a", then "b", then nullptr. The first zero byte ends the
// run, even if stored bytes follow it.
char* CIDXBuffer::GetToken(const char* delimiters)
{
    if (!tokenPosition || !delimiters)
        return nullptr;
    // The C library's spans: a store's text is megabytes of short fields,
    // which a look-up per character made slow.
    char* p = tokenPosition + std::strspn(tokenPosition, delimiters);
    if (*p == 0) {
        tokenPosition = p;
        return nullptr;
    }
    char* token = p;
    p += std::strcspn(p, delimiters);
    if (*p != 0) {
        *p = 0;
        tokenPosition = p + 1;
    } else {
        tokenPosition = p;
    }
    return token;
}

char* CIDXBuffer::MakeBuffer(std::uint64_t size)
{
    FreeBuffer();
    if (!AllocBuffer(size))
        return nullptr;
    // Inside the block, because AllocBuffer makes it larger than `size`: 256 bytes get a block of
    // 512. A size of 0 has already returned nullptr above.
    storage[size] = 0;
    used = size;
    writePosition = storage + used;
    return storage;
}
