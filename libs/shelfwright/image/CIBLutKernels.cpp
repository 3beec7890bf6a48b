/*
 * Runs a row of three-channel 16-bit samples through a colour table by tetrahedral interpolation:
 * each pixel becomes the weighted sum of four table entries, scaled back to 16 bits. workingRow17
 * and workingRow33 ask vectorKernels first, and the AVX2 code is reached only behind that answer;
 * otherwise interpolateRow does the row. For the 17-point table eightWideRow17 takes blocks of
 * eight pixels and vectorRow finishes the rest, while the 33-point table uses vectorRow
 * throughout. The caller's Walk supplies the corner offsets, so it must belong to the table passed
 * with it.
 */
#include "CIB3DRGB.h"
#include "CIB3DexsRGB.h"
#include "CIBImageRAW8_8.h"
#include "CIBLutApply_p.h"

#include <immintrin.h>

#include <atomic>

// The working image's rows through the 17- and 33-point tables. Processors
// with AVX2 take the three channels of a corner in one vector; the plain
// path is the same arithmetic one channel at a time.
namespace CIBLutApply {

namespace {

std::atomic<bool> vectorKernelsAllowed{true};

// The processor is asked once and the answer kept, while the switch is read on each call, so a
// change takes effect from the next row. Relaxed order is enough because the flag guards no other
// data.
bool vectorKernels()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && vectorKernelsAllowed.load(std::memory_order_relaxed);
}

// The table entry of a corner, as four 32-bit lanes (the fourth unused).
__attribute__((target("avx2"))) inline __m128i corner(const unsigned short* at)
{
    // Loads four 16-bit values though an entry has three, so the value after the entry must be
    // readable too.
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2"))) inline __m128i corner(const short* at)
{
    // Sign-extends, where the unsigned overload zero-extends; the table's Value type picks between
    // them.
    return _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

template <class Table>
__attribute__((target("avx2"))) void vectorRow(const std::uint16_t* in, std::uint16_t* out, int count,
                                               const typename Table::Value* values, const Walk& walk)
{
    using T = typename Table::Value;
    constexpr int Points = Table::kPoints;
    for (int x = 0; x < count; ++x, in += 3, out += 3) {
        int indexes[3];
        for (int c = 0; c < 3; ++c)
            indexes[c] = inputIndex<CIBImageRAW8_8, Points>(in[c]);
        const Tetrahedron tetrahedron = tetrahedronOf<Table>(walk, indexes[0], indexes[1], indexes[2]);
        const T* first = values + tetrahedron.first;
        __m128i sums = _mm_mullo_epi32(corner(first), _mm_set1_epi32(tetrahedron.weights[0]));
        sums = _mm_add_epi32(sums, _mm_mullo_epi32(corner(first + tetrahedron.corners[0]),
                                                   _mm_set1_epi32(tetrahedron.weights[1])));
        sums = _mm_add_epi32(sums, _mm_mullo_epi32(corner(first + tetrahedron.corners[1]),
                                                   _mm_set1_epi32(tetrahedron.weights[2])));
        sums = _mm_add_epi32(sums, _mm_mullo_epi32(corner(first + walk.farOffset),
                                                   _mm_set1_epi32(tetrahedron.weights[3])));
        // The 17-point weights add up to 1024, so a shift by 10 restores the scale; 65535 * 1024
        // still fits 32 bits. The other branch keeps bits 10 to 23 of the sum, a multiple of 4 up
        // to 65532. Its mask also drops the higher bits, which the saturating pack would otherwise
        // turn into 65535.
        if constexpr (Points == 17)
            sums = _mm_srai_epi32(sums, 10);
        else
            sums = _mm_and_si128(_mm_srli_epi32(sums, 8), _mm_set1_epi32(0xFFFC));
        // Every lane now holds 0..65535; the three colour lanes are stored.
        const __m128i packed = _mm_packus_epi32(sums, sums);
        const std::uint32_t redGreen = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        // Storing channel by channel ends at blue; a 64-bit store would also overwrite the next
        // pixel's first sample or run past the row.
        out[0] = static_cast<std::uint16_t>(redGreen);
        out[1] = static_cast<std::uint16_t>(redGreen >> 16);
        out[2] = static_cast<std::uint16_t>(_mm_extract_epi16(packed, 2));
    }
}

// floor(x / 15) as (x * 34953) >> 19, exact for every x the last cell of
// the 17-point table gives (its fraction is (u - 61440) * 4 / 15).
constexpr bool divisionBy15Holds()
{
    // The largest x, 15360, gives a product of 536,878,080, which fits a signed 32-bit lane, and
    // 1024 after the shift.
    for (int x = 0; x <= 3840 * 4; ++x)
        if ((x * 34953) >> 19 != x / 15)
            return false;
    return true;
}
static_assert(divisionBy15Holds());

// The cell and the fraction of eight samples of one channel in the 17-point
// table, as its indexEntry gives them.
__attribute__((target("avx2"))) inline void entries17(__m256i sample, __m256i& cell, __m256i& fraction)
{
    const __m256i lastCellStart = _mm256_set1_epi32(61440);
    const __m256i u = _mm256_min_epu32(sample, _mm256_set1_epi32(65280));
    const __m256i inLast = _mm256_cmpgt_epi32(u, _mm256_set1_epi32(61439));
    // The last cell is only 3840 wide, so its offset is scaled by 4/15 to reach the full 1024 at
    // index 65280. Lanes below 61440 get a meaningless value here, which the blend discards.
    const __m256i lastFraction = _mm256_srli_epi32(
        _mm256_mullo_epi32(_mm256_slli_epi32(_mm256_sub_epi32(u, lastCellStart), 2), _mm256_set1_epi32(34953)), 19);
    cell = _mm256_blendv_epi8(_mm256_srli_epi32(u, 12), _mm256_set1_epi32(15), inLast);
    // Sample 10000, for example, lies in cell 2 with fraction (10000 - 8192) / 4 = 452.
    fraction = _mm256_blendv_epi8(_mm256_srli_epi32(_mm256_and_si256(u, _mm256_set1_epi32(4095)), 2), lastFraction,
                                  inLast);
}

// The 17-point table on eight pixels at a time: their cells, fractions,
// tetrahedra and weights side by side in vectors, then each pixel's four
// corners weighted as vectorRow does (loads of the corners rather than
// gathers, which are slow on some processors). The same sums as vectorRow.
// Returns how many pixels it did, a multiple of eight.
__attribute__((target("avx2"))) int eightWideRow17(const std::uint16_t* in, std::uint16_t* out, int count,
                                                   const unsigned short* values, const Walk& walk)
{
    // entries17 has these numbers written into it, so a change to the table's index rule must stop
    // the build here.
    static_assert(CIB3DRGB::kPoints == 17 && CIB3DRGB::kLastIndex == 65280);
    // Cells of 4096 indexes but the last, which runs from 61440 to 65280.
    static_assert(CIB3DRGB::indexEntry(4095) == (0u << 16 | 1023u) && CIB3DRGB::indexEntry(61439) == (14u << 16 | 1023u));
    // The last index stays in cell 15 with fraction 1024 instead of opening cell 16, which keeps
    // the far corner inside the table.
    static_assert(CIB3DRGB::indexEntry(61440) == 15u << 16 && CIB3DRGB::indexEntry(65280) == (15u << 16 | 1024u));
    static_assert(CIB3DRGB::indexEntry(65279) == (15u << 16 | (3839u * 4u / 15u)));
    // Laid out by code, so that one permute looks up the offsets of eight pixels at once.
    int second[8], third[8];
    for (int code = 0; code < 8; ++code) {
        second[code] = walk.corners[code][0];
        third[code] = walk.corners[code][1];
    }
    const __m256i secondOf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
    const __m256i thirdOf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(third));
    const __m256i full = _mm256_set1_epi32(1024);

    int x = 0;
    for (; x + 8 <= count; x += 8, in += 24, out += 24) {
        // The aligned loads below fault without this alignment.
        alignas(32) std::int32_t samples[3][8];
        for (int i = 0; i < 8; ++i) {
            samples[0][i] = in[3 * i];
            samples[1][i] = in[3 * i + 1];
            samples[2][i] = in[3 * i + 2];
        }
        __m256i cellR, cellG, cellB, fR, fG, fB;
        entries17(_mm256_load_si256(reinterpret_cast<const __m256i*>(samples[0])), cellR, fR);
        entries17(_mm256_load_si256(reinterpret_cast<const __m256i*>(samples[1])), cellG, fG);
        entries17(_mm256_load_si256(reinterpret_cast<const __m256i*>(samples[2])), cellB, fB);

        const __m256i largest = _mm256_max_epi32(fR, _mm256_max_epi32(fG, fB));
        const __m256i smallest = _mm256_min_epi32(fR, _mm256_min_epi32(fG, fB));
        const __m256i middle = _mm256_sub_epi32(_mm256_add_epi32(fR, _mm256_add_epi32(fG, fB)),
                                                _mm256_add_epi32(largest, smallest));
        // The bits must follow the order in which walk.corners is indexed. Fractions 800, 300, 500
        // set only B > G, so the code is 2. On a tie the weight between the equal fractions is 0,
        // so the choice of corner does not matter.
        const __m256i code = _mm256_or_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(fG, fR), _mm256_set1_epi32(4)),
            _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(fB, fG), _mm256_set1_epi32(2)),
                            _mm256_and_si256(_mm256_cmpgt_epi32(fB, fR), _mm256_set1_epi32(1))));
        // ((cellR * 17 + cellG) * 17 + cellB) * 3
        __m256i first = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(cellR, 4), cellR), cellG);
        first = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(first, 4), first), cellB);
        first = _mm256_add_epi32(_mm256_slli_epi32(first, 1), first);

        alignas(32) std::int32_t corners[3][8], weights[4][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[0]), first);
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[1]), _mm256_permutevar8x32_epi32(secondOf, code));
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[2]), _mm256_permutevar8x32_epi32(thirdOf, code));
        // Differences of the sorted fractions, so they add up to 1024: 800, 500, 300 give 224,
        // 300, 200 and 300.
        _mm256_store_si256(reinterpret_cast<__m256i*>(weights[0]), _mm256_sub_epi32(full, largest));
        _mm256_store_si256(reinterpret_cast<__m256i*>(weights[1]), _mm256_sub_epi32(largest, middle));
        _mm256_store_si256(reinterpret_cast<__m256i*>(weights[2]), _mm256_sub_epi32(middle, smallest));
        _mm256_store_si256(reinterpret_cast<__m256i*>(weights[3]), smallest);
        for (int i = 0; i < 8; ++i) {
            const unsigned short* at = values + corners[0][i];
            __m128i sums = _mm_mullo_epi32(corner(at), _mm_set1_epi32(weights[0][i]));
            sums = _mm_add_epi32(sums, _mm_mullo_epi32(corner(at + corners[1][i]), _mm_set1_epi32(weights[1][i])));
            sums = _mm_add_epi32(sums, _mm_mullo_epi32(corner(at + corners[2][i]), _mm_set1_epi32(weights[2][i])));
            sums = _mm_add_epi32(sums, _mm_mullo_epi32(corner(at + walk.farOffset), _mm_set1_epi32(weights[3][i])));
            // The unshifted sums only fill the upper half, which is not read.
            const __m128i packed = _mm_packus_epi32(_mm_srai_epi32(sums, 10), sums);
            const std::uint32_t redGreen = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
            out[3 * i] = static_cast<std::uint16_t>(redGreen);
            out[3 * i + 1] = static_cast<std::uint16_t>(redGreen >> 16);
            out[3 * i + 2] = static_cast<std::uint16_t>(_mm_extract_epi16(packed, 2));
        }
    }
    // A count of 20 returns 16; a count below 8 returns 0.
    return x;
}

} // namespace

// Passing false forces the plain path; true cannot turn vectors on where the processor lacks AVX2.
void useVectorKernelsForTest(bool allowed)
{
    vectorKernelsAllowed.store(allowed, std::memory_order_relaxed);
}

void workingRow17(const std::uint16_t* in, std::uint16_t* out, int count, const unsigned short* values,
                  const Walk& walk)
{
    if (vectorKernels()) {
        const int done = eightWideRow17(in, out, count, values, walk);
        // Takes the up to seven pixels left over.
        vectorRow<CIB3DRGB>(in + 3 * done, out + 3 * done, count - done, values, walk);
    } else {
        interpolateRow<CIBImageRAW8_8, CIBImageRAW8_8, CIB3DRGB>(in, out, count, values, walk);
    }
}

void workingRow33(const std::uint16_t* in, std::uint16_t* out, int count, const short* values, const Walk& walk)
{
    if (vectorKernels())
        vectorRow<CIB3DexsRGB>(in, out, count, values, walk);
    else
        interpolateRow<CIBImageRAW8_8, CIBImageRAW8_8, CIB3DexsRGB>(in, out, count, values, walk);
}

} // namespace CIBLutApply
