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

bool vectorKernels()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && vectorKernelsAllowed.load(std::memory_order_relaxed);
}

// The table entry of a corner, as four 32-bit lanes (the fourth unused).
__attribute__((target("avx2"))) inline __m128i corner(const unsigned short* at)
{
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2"))) inline __m128i corner(const short* at)
{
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
        if constexpr (Points == 17)
            sums = _mm_srai_epi32(sums, 10);
        else
            sums = _mm_and_si128(_mm_srli_epi32(sums, 8), _mm_set1_epi32(0xFFFC));
        // Every lane now holds 0..65535; the three colour lanes are stored.
        const __m128i packed = _mm_packus_epi32(sums, sums);
        const std::uint32_t redGreen = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        out[0] = static_cast<std::uint16_t>(redGreen);
        out[1] = static_cast<std::uint16_t>(redGreen >> 16);
        out[2] = static_cast<std::uint16_t>(_mm_extract_epi16(packed, 2));
    }
}

} // namespace

void useVectorKernelsForTest(bool allowed)
{
    vectorKernelsAllowed.store(allowed, std::memory_order_relaxed);
}

void workingRow17(const std::uint16_t* in, std::uint16_t* out, int count, const unsigned short* values,
                  const Walk& walk)
{
    if (vectorKernels())
        vectorRow<CIB3DRGB>(in, out, count, values, walk);
    else
        interpolateRow<CIBImageRAW8_8, CIBImageRAW8_8, CIB3DRGB>(in, out, count, values, walk);
}

void workingRow33(const std::uint16_t* in, std::uint16_t* out, int count, const short* values, const Walk& walk)
{
    if (vectorKernels())
        vectorRow<CIB3DexsRGB>(in, out, count, values, walk);
    else
        interpolateRow<CIBImageRAW8_8, CIBImageRAW8_8, CIB3DexsRGB>(in, out, count, values, walk);
}

} // namespace CIBLutApply
