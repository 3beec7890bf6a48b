#pragma once

// The index's byte string: UTF-8 text in a heap block that always ends in a
// NUL, with the searches and replacements the index database uses, its hash
// key, and the conversion between an index code and its "/" path. Multi-byte
// characters are never interpreted.
//
// Allocation failures never throw: the operations answer -1 or 0 and keep
// the old text. One thread at a time uses an object.

#include "Shelfwright.h"

#include <cstdint>

class CIDXString {
public:
    // Buckets of the index database's hash tables.
    static constexpr std::int32_t kHashBuckets = 1987;

    CIDXString() = default;
    // A block of `size` bytes at once, length 0.
    explicit CIDXString(std::int32_t size);
    ~CIDXString();
    CIDXString(const CIDXString&) = delete;
    CIDXString& operator=(const CIDXString&) = delete;

    // The block, grown to exactly `size` bytes when the capacity does not
    // already exceed it (its last byte set to NUL). 0 or less releases the
    // block. nullptr when the allocation fails; the old block stays.
    char* AllocBuffer(std::int32_t size);
    // Exchanges the blocks: hands a text over without copying it.
    void Swap(CIDXString& other) noexcept;
    std::int32_t FreeBuffer();
    void ClearString();

    // Byte i when 0 <= i < length, otherwise the terminating NUL.
    const char* operator[](std::int32_t i) const;
    char* operator[](std::int32_t i);
    bool operator==(const char* other) const;
    bool operator==(const CIDXString& other) const;
    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator!=(const CIDXString& other) const { return !(*this == other); }

    // The first n bytes of `text` (-1: all of it). 0 without a text, the new
    // length, or -1 when the block cannot be had.
    std::int32_t CopyString(const char* text, std::int32_t n = -1);
    // The text of the string a slot refers to; 0 when the slot or its string
    // is missing or memory runs out.
    std::int32_t CopyString(const IDXStringRef* slot);
    // A new string of the text into *slot (the caller releases it): the
    // length, or -1 when it cannot be made (the slot then holds nullptr).
    std::int32_t GetStringRef(IDXStringRef* slot) const;
    std::int32_t CatString(const char* text);

    // Removes bytes first..last inclusive: the new length, or 0 when the
    // indexes are out of range (nothing changes).
    std::int32_t TrimMid(std::int32_t first, std::int32_t last);
    // Removes one trailing `c`; the length.
    std::int32_t TrimRight(char c);
    std::int32_t Count(char c) const;
    // -1 when both texts are shorter than n bytes, else strncmp of n bytes.
    std::int32_t CompareString(const char* other, std::int32_t n) const;
    std::int32_t CompareString(const CIDXString& other, std::int32_t n) const;

    // Index of the first `c` at or after `from` (-1: from 0); the length when none.
    std::int32_t Search(char c, std::int32_t from) const;
    // Index of the last `c` at or before `from` (-1: from the end); -1 when none.
    std::int32_t SearchReverse(char c, std::int32_t from) const;
    // Offset of `pattern`, -1 when it does not occur.
    std::int32_t Search(const char* pattern) const;
    // Puts d where Search / SearchReverse find c: the index, or -1.
    std::int32_t Replace(char c, char d, std::int32_t from);
    std::int32_t ReplaceReverse(char c, char d, std::int32_t from);
    // Writes `text` over the string from `at` on; the new length, or -1.
    std::int32_t Replace(const char* text, std::int32_t at);

    // The database's hash of the text, 0..1986.
    std::int32_t GetHashKey() const;
    static std::int32_t GetHashKey(const char* text);
    // `value` as a path of digit groups of `width` digits joined by `sep`.
    std::int32_t SetIntValue(std::int32_t value, std::int32_t width, char sep);
    // The path read back as a number of `levels` groups; -1 for an empty
    // text. Saturates at the int32 range instead of overflowing.
    std::int32_t GetIntValue(std::int32_t levels, std::int32_t width, char sep) const;
    // The number behind the last `sep`; 0 without one.
    std::int32_t GetLastIntTag(char sep) const;
    // ASCII capitals to small letters; the length.
    std::int32_t StringLower();

    const char* Text() const { return text ? text : ""; }
    bool HasText() const { return text != nullptr; }
    std::int32_t Length() const { return length; }
    std::int32_t Capacity() const { return capacity; }

private:
    char* text = nullptr;
    std::int32_t capacity = 0;
    std::int32_t length = 0;
};
