#pragma once

// The index's growable byte buffer: the index texts are built in it line by
// line and cut out of it into tokens. Stored bytes are always followed by at
// least one zero byte inside the block, so the content reads as a C text.
//
// The tokenizer keeps its position in the buffer itself (not in the C
// library's one process-wide state), so two buffers can be cut at the same
// time on different threads. Allocation failures never throw. One thread at
// a time uses an object.

#include <cstdint>
#include <cstdio>

class CIDXBuffer {
public:
    static constexpr std::int64_t kDefaultStep = 256;

    CIDXBuffer() = default;
    explicit CIDXBuffer(std::int64_t growthStep) : step(growthStep > 0 ? growthStep : kDefaultStep) {}
    ~CIDXBuffer();
    CIDXBuffer(const CIDXBuffer&) = delete;
    CIDXBuffer& operator=(const CIDXBuffer&) = delete;

    // The storage, grown in whole steps when `size` is not below the reserved
    // size; 0 releases it. nullptr when the allocation fails (unchanged).
    char* AllocBuffer(std::uint64_t size);
    std::int32_t FreeBuffer();

    // Appends count x width bytes and width zero bytes behind them (not
    // counted): the new used size, 0 when memory fails.
    std::uint64_t StoreBuffer(const void* data, std::int32_t count, std::int32_t width);
    std::uint64_t StoreBuffer(const char* text);
    // The byte's decimal digits.
    std::uint64_t StoreBuffer(std::uint8_t value);
    // Replaces the content with `size` bytes read from `file` (a short read
    // leaves zeros).
    std::uint64_t StoreBuffer(std::FILE* file, std::uint64_t size);

    // strtok rules over the stored text (runs of delimiters are skipped, each
    // token is ended in place), with the position kept here. nullptr when
    // the text is used up.
    char* StartToken(const char* delimiters);
    char* GetToken(const char* delimiters);

    // Discards the content and makes room for `size` bytes the caller fills,
    // with a zero byte behind them, so the filled bytes always read as a
    // terminated text however they end. nullptr when memory fails.
    char* MakeBuffer(std::uint64_t size);

    const char* Data() const { return storage; }
    char* Data() { return storage; }
    std::uint64_t Used() const { return used; }
    std::uint64_t Reserved() const { return reserved; }
    std::uint64_t BlockSize() const { return blockSize; }

private:
    char* storage = nullptr;
    char* writePosition = nullptr;
    std::uint64_t used = 0;
    std::uint64_t reserved = 0;
    std::uint64_t blockSize = 0;
    std::int64_t step = kDefaultStep;
    char* tokenPosition = nullptr;
};
