#include "CIBRetouchKernels_p.h"

#include "IBMemory.h"

#include <immintrin.h>

#include <atomic>

namespace CIBRetouch {

namespace {

std::atomic<bool> vectorAllowed{true};

void plainRow(const std::uint16_t* in, std::uint16_t* out, int count, const std::uint16_t* tables)
{
    const std::uint16_t* green = tables + kTableEntries;
    const std::uint16_t* blue = green + kTableEntries;
    for (int x = 0; x < count; ++x, in += 3, out += 3) {
        const std::uint16_t r = tables[in[0]];
        const std::uint16_t g = green[in[1]];
        const std::uint16_t b = blue[in[2]];
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
}

// Eight samples per gather. Sample k of a row belongs to channel k % 3, so a
// step starting at sample s adds the channel offsets of phase s % 3. Each
// lane reads a 32-bit word at its entry and keeps the low half.
__attribute__((target("avx2"))) void vectorRow(const std::uint16_t* in, std::uint16_t* out, int count,
    const std::uint16_t* tables)
{
    const __m256i offsets[3] = {
        _mm256_setr_epi32(0, 1, 2, 0, 1, 2, 0, 1),
        _mm256_setr_epi32(1, 2, 0, 1, 2, 0, 1, 2),
        _mm256_setr_epi32(2, 0, 1, 2, 0, 1, 2, 0),
    };
    const int samples = count * 3;
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    int i = 0;
    for (; i + 8 <= samples; i += 8) {
        const __m256i values = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        const __m256i indexes = _mm256_add_epi32(values, _mm256_slli_epi32(offsets[i % 3], 16));
        const __m256i entries =
            _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(tables), indexes, 2), low);
        const __m128i packed =
            _mm_packus_epi32(_mm256_castsi256_si128(entries), _mm256_extracti128_si256(entries, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    for (; i < samples; ++i)
        out[i] = tables[(i % 3) * kTableEntries + in[i]];
}

} // namespace

bool vectorKernels()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && vectorAllowed.load(std::memory_order_relaxed);
}

void useVectorKernelsForTest(bool allowed)
{
    vectorAllowed.store(allowed, std::memory_order_relaxed);
}

void checkPair(CIBImageRAW8_8* source, CIBImageRAW8_8* destination)
{
    if (!source || !destination || source->GetWidth() <= 0 || source->GetHeight() <= 0 || !source->GetImagePtr()
        || destination->GetWidth() != source->GetWidth() || destination->GetHeight() != source->GetHeight()
        || !destination->GetImagePtr())
        throw CIBException(CIBException::kArgument);
}

ChannelTables::ChannelTables()
    // Two spare entries: the gather reads 4 bytes at the last one.
    : entries(static_cast<std::uint16_t*>(IBAlloc(sizeof(std::uint16_t) * (3 * kTableEntries + 2))))
{
    // Only the spare entries: every maker fills all three tables, and a tool
    // streaming strips makes a set per strip, where clearing 384 KB first
    // took a tenth of the run.
    entries[3 * kTableEntries] = 0;
    entries[3 * kTableEntries + 1] = 0;
}

ChannelTables::~ChannelTables()
{
    IBFree(entries);
}

void ChannelTables::extendAboveWhite()
{
    for (int c = 0; c < 3; ++c) {
        std::uint16_t* table = channel(c);
        for (int v = kWhite + 1; v < kTableEntries; ++v)
            table[v] = table[kWhite];
    }
}

void applyTables(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const ChannelTables& tables)
{
    const int width = source->GetWidth();
    const bool vector = vectorKernels();
    for (int y = 0; y < source->GetHeight(); ++y) {
        const std::uint16_t* in = source->PictureRow(y);
        std::uint16_t* out = destination->PictureRow(y);
        if (vector)
            vectorRow(in, out, width, tables.data());
        else
            plainRow(in, out, width, tables.data());
    }
}

} // namespace CIBRetouch
