#include "ZeltInterpolation_p.h"
#include "ZeltTestHooks_p.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <limits>

// Tetrahedral interpolation eight pixels at a time with AVX2. The case table
// reduces to sorting the three weights: the corner weights are 1024 - max,
// max - mid, mid - min and min, and where two weights tie the corner between
// them has weight 0, so how ties are broken does not change the sum.
namespace ZeltInterpolation {

namespace {

// On wherever the processor has AVX2: on a 12 MP photo it takes about a
// quarter of the plain path's time (zelt_lut_bench).
std::atomic<bool> vectorAllowed{true};

bool processorHasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

constexpr int kLanes = 8;

// The three components of a node at element offsets, 8-bit, in one 32-bit
// read per lane. Any node but the far corner has another node after it, so
// the read may start at the node; the far corner may be the table's last
// node, so its read ends at its last component instead.
__attribute__((target("avx2"))) inline void splitBytes(__m256i raw, __m256i out[3])
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    out[0] = _mm256_and_si256(raw, byte);
    out[1] = _mm256_and_si256(_mm256_srli_epi32(raw, 8), byte);
    out[2] = _mm256_and_si256(_mm256_srli_epi32(raw, 16), byte);
}

__attribute__((target("avx2"))) inline void gatherNode(const std::uint8_t* table, __m256i offset, __m256i out[3])
{
    splitBytes(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), offset, 1), out);
}

__attribute__((target("avx2"))) inline void gatherFarNode(const std::uint8_t* table, __m256i offset, __m256i out[3])
{
    const __m256i raw = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table),
                                               _mm256_sub_epi32(offset, _mm256_set1_epi32(1)), 1);
    splitBytes(_mm256_srli_epi32(raw, 8), out);
}

// 16-bit: the first two components in one read, the second and third in
// another, so nothing outside the node is read.
__attribute__((target("avx2"))) inline void gatherNode(const std::uint16_t* table, __m256i offset, __m256i out[3])
{
    const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), offset, 2);
    const __m256i next = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table),
                                                _mm256_add_epi32(offset, _mm256_set1_epi32(1)), 2);
    out[0] = _mm256_and_si256(pair, _mm256_set1_epi32(0xFFFF));
    out[1] = _mm256_srli_epi32(pair, 16);
    out[2] = _mm256_srli_epi32(next, 16);
}

__attribute__((target("avx2"))) inline void gatherFarNode(const std::uint16_t* table, __m256i offset, __m256i out[3])
{
    gatherNode(table, offset, out);
}

// a >= b per lane, as an all-ones mask.
__attribute__((target("avx2"))) inline __m256i atLeast(__m256i a, __m256i b)
{
    return _mm256_cmpeq_epi32(_mm256_max_epi32(a, b), a);
}

// Eight results of at most 8 bits into packed three-byte pixels: exactly
// their 24 bytes are written.
__attribute__((target("avx2"))) inline void storePacked(std::uint8_t* p, const __m256i value[3])
{
    const __m256i joined = _mm256_or_si256(
        value[0], _mm256_or_si256(_mm256_slli_epi32(value[1], 8), _mm256_slli_epi32(value[2], 16)));
    const __m256i squeezed = _mm256_shuffle_epi8(
        joined, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9,
                                 10, 12, 13, 14, -1, -1, -1, -1));
    const __m256i together = _mm256_permutevar8x32_epi32(squeezed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(together));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(together, 1));
}

// Eight 16-bit results into packed six-byte pixels: exactly 48 bytes.
__attribute__((target("avx2"))) inline void storePacked(std::uint16_t* p, const __m256i value[3])
{
    // Per pixel: first and second component in one lane, the third alone.
    const __m256i pair = _mm256_or_si256(value[0], _mm256_slli_epi32(value[1], 16));
    // Four pixels of a 128-bit half are 24 bytes: the first 16 and the last 8.
    const __m256i front = _mm256_or_si256(
        _mm256_shuffle_epi8(pair, _mm256_setr_epi8(0, 1, 2, 3, -1, -1, 4, 5, 6, 7, -1, -1, 8, 9, 10, 11, 0, 1, 2,
                                                   3, -1, -1, 4, 5, 6, 7, -1, -1, 8, 9, 10, 11)),
        _mm256_shuffle_epi8(value[2], _mm256_setr_epi8(-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, 4, 5, -1, -1, -1, -1,
                                                       -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, 4, 5, -1, -1, -1, -1)));
    const __m256i back = _mm256_or_si256(
        _mm256_shuffle_epi8(pair, _mm256_setr_epi8(-1, -1, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                   -1, -1, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        _mm256_shuffle_epi8(value[2], _mm256_setr_epi8(8, 9, -1, -1, -1, -1, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1,
                                                       8, 9, -1, -1, -1, -1, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
    auto* bytes = reinterpret_cast<std::uint8_t*>(p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm256_castsi256_si128(front));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + 16), _mm256_castsi256_si128(back));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 24), _mm256_extracti128_si256(front, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + 40), _mm256_extracti128_si256(back, 1));
}

// Any other destination step: one element at a time, the elements between
// pixels untouched.
template <class Value>
__attribute__((target("avx2"))) inline void storeSpread(Value* p, std::ptrdiff_t step, const __m256i value[3])
{
    alignas(32) std::int32_t lanes[3][kLanes];
    for (int c = 0; c < 3; ++c)
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[c]), value[c]);
    for (int lane = 0; lane < kLanes; ++lane, p += step)
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<Value>(lanes[c][lane]);
}

// Eight table entries at the lanes' indexes, read one at a time: on the
// processors measured, plain reads that build the lanes beat gathers here.
template <class Entry>
__attribute__((target("avx2"))) inline __m256i laneEntries(const Entry* table, const std::uint32_t* at)
{
    return _mm256_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]], table[at[5]],
                             table[at[6]], table[at[7]]);
}

// The packed entries of eight 8-bit elements a step apart, indexed by the
// elements themselves.
template <class In>
__attribute__((target("avx2"))) inline __m256i pixelEntries(const std::uint32_t* entries, const In* q,
                                                            std::ptrdiff_t step)
{
    return _mm256_setr_epi32(entries[q[0]], entries[q[step]], entries[q[2 * step]], entries[q[3 * step]],
                             entries[q[4 * step]], entries[q[5 * step]], entries[q[6 * step]], entries[q[7 * step]]);
}

// The step a run reads (3, 4 or the caller's) and how it writes, fixed
// before its loop.
enum class Layout { Spread, Packed, Padded };

template <Layout From, Layout To, class In, class Value>
__attribute__((target("avx2"))) std::uint64_t tetraLoop(const AxisTables& axes, const In* source,
                                                        Value* destination, const Value* table, std::uint64_t count,
                                                        std::ptrdiff_t sourceStep, std::ptrdiff_t destinationStep,
                                                        const std::uint32_t (*packed)[256])
{
    const __m256i s0 = _mm256_set1_epi32(std::int32_t(axes.stride0 * 3));
    const __m256i s1 = _mm256_set1_epi32(std::int32_t(axes.stride1 * 3));
    const __m256i s2 = _mm256_set1_epi32(3);
    const __m256i sAll = _mm256_add_epi32(_mm256_add_epi32(s0, s1), s2);
    const __m256i full = _mm256_set1_epi32(1024);
    const __m256i nodeStride[3] = {_mm256_set1_epi32(std::int32_t(axes.stride0)),
                                   _mm256_set1_epi32(std::int32_t(axes.stride1)), _mm256_set1_epi32(1)};
    // Packed and padded pixels walk a step fixed when compiled.
    const std::ptrdiff_t inStep = From == Layout::Packed ? 3 : From == Layout::Padded ? 4 : sourceStep;
    std::uint64_t done = 0;
    for (; done + kLanes <= count; done += kLanes, source += kLanes * inStep,
                                   destination += kLanes * destinationStep) {
        __m256i w[3], base = _mm256_setzero_si256();
        if (sizeof(In) == 1 && packed) {
            // 8-bit elements never pass a packed axis of 256 entries.
            for (int axis = 0; axis < 3; ++axis) {
                const __m256i entry = pixelEntries(packed[axis], source + axis, inStep);
                w[axis] = _mm256_and_si256(entry, _mm256_set1_epi32(0x7FF));
                base = _mm256_add_epi32(base, _mm256_srli_epi32(entry, 11));
            }
        } else {
            std::uint32_t value[3][kLanes];
            for (int axis = 0; axis < 3; ++axis)
                for (int lane = 0; lane < kLanes; ++lane)
                    value[axis][lane] = std::min<std::uint32_t>(source[lane * inStep + axis], axes.maximum[axis]);
            if (packed) {
                for (int axis = 0; axis < 3; ++axis) {
                    const __m256i entry = laneEntries(packed[axis], value[axis]);
                    w[axis] = _mm256_and_si256(entry, _mm256_set1_epi32(0x7FF));
                    base = _mm256_add_epi32(base, _mm256_srli_epi32(entry, 11));
                }
            } else {
                __m256i node = _mm256_setzero_si256();
                for (int axis = 0; axis < 3; ++axis) {
                    w[axis] = laneEntries(axes.weight[axis], value[axis]);
                    const __m256i cell = laneEntries(axes.cell[axis], value[axis]);
                    node = _mm256_add_epi32(node, _mm256_mullo_epi32(cell, nodeStride[axis]));
                }
                base = _mm256_add_epi32(node, _mm256_add_epi32(node, node));
            }
        }
        const __m256i hi = _mm256_max_epi32(w[0], _mm256_max_epi32(w[1], w[2]));
        const __m256i lo = _mm256_min_epi32(w[0], _mm256_min_epi32(w[1], w[2]));
        const __m256i mid = _mm256_sub_epi32(_mm256_add_epi32(w[0], _mm256_add_epi32(w[1], w[2])),
                                             _mm256_add_epi32(hi, lo));
        // The axis holding the largest weight, and the one holding the smallest.
        const __m256i xTop = _mm256_and_si256(atLeast(w[0], w[1]), atLeast(w[0], w[2]));
        const __m256i yTop = atLeast(w[1], w[2]);
        const __m256i topStride = _mm256_blendv_epi8(_mm256_blendv_epi8(s2, s1, yTop), s0, xTop);
        const __m256i xLow = _mm256_and_si256(atLeast(w[1], w[0]), atLeast(w[2], w[0]));
        const __m256i yLow = atLeast(w[2], w[1]);
        const __m256i lowStride = _mm256_blendv_epi8(_mm256_blendv_epi8(s2, s1, yLow), s0, xLow);
        const __m256i corner1 = _mm256_add_epi32(base, topStride);
        const __m256i corner2 = _mm256_add_epi32(base, _mm256_sub_epi32(sAll, lowStride));
        const __m256i corner3 = _mm256_add_epi32(base, sAll);
        const __m256i weight0 = _mm256_sub_epi32(full, hi);
        const __m256i weight1 = _mm256_sub_epi32(hi, mid);
        const __m256i weight2 = _mm256_sub_epi32(mid, lo);
        __m256i v0[3], v1[3], v2[3], v3[3];
        gatherNode(table, base, v0);
        gatherNode(table, corner1, v1);
        gatherNode(table, corner2, v2);
        gatherFarNode(table, corner3, v3);
        __m256i result[3];
        for (int c = 0; c < 3; ++c) {
            __m256i sum = _mm256_mullo_epi32(v0[c], weight0);
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v1[c], weight1));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v2[c], weight2));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v3[c], lo));
            result[c] = _mm256_srli_epi32(sum, 10);
        }
        if constexpr (To == Layout::Packed)
            storePacked(destination, result);
        else
            storeSpread(destination, destinationStep, result);
    }
    return done;
}

template <class In, class Value>
__attribute__((target("avx2"))) void tetraRun(const AxisTables& axes, const In* source, Value* destination,
                                              const Value* table, std::uint64_t count, std::int16_t sourceStep,
                                              std::int16_t destinationStep)
{
    // With axes of at most 256 entries and a table under 2^21 elements, each
    // axis's weight (11 bits) and its part of the node offset share one
    // 32-bit entry: one read per axis instead of two.
    const std::uint64_t strides[3] = {axes.stride0, axes.stride1, 1};
    alignas(32) std::uint32_t packed[3][256];
    bool packs = count >= kLanes && axes.maximum[0] <= 255 && axes.maximum[1] <= 255 && axes.maximum[2] <= 255
                 && axes.nodes0 * axes.stride0 * 3 < (std::uint64_t(1) << 21);
    for (int axis = 0; packs && axis < 3; ++axis)
        for (std::uint32_t v = 0; v < 256; ++v) {
            // Entries past the maximum are never read; they repeat it.
            const std::uint32_t at = std::min(v, axes.maximum[axis]);
            packs = packs && axes.weight[axis][at] <= 0x7FF;
            packed[axis][v] = std::uint32_t(axes.cell[axis][at] * strides[axis] * 3) << 11 | axes.weight[axis][at];
        }
    const std::uint32_t (*entries)[256] = packs ? packed : nullptr;
    // Packed and padded pixels walk a step fixed when compiled; packed
    // results are written with whole-vector moves.
    const bool packedIn = sourceStep == 3, paddedIn = sourceStep == 4;
    const bool packedOut = destinationStep == 3;
    std::uint64_t done;
    if (packedIn && packedOut)
        done = tetraLoop<Layout::Packed, Layout::Packed>(axes, source, destination, table, count, 3, 3, entries);
    else if (packedIn)
        done = tetraLoop<Layout::Packed, Layout::Spread>(axes, source, destination, table, count, 3,
                                                         destinationStep, entries);
    else if (paddedIn && packedOut)
        done = tetraLoop<Layout::Padded, Layout::Packed>(axes, source, destination, table, count, 4, 3, entries);
    else if (paddedIn)
        done = tetraLoop<Layout::Padded, Layout::Spread>(axes, source, destination, table, count, 4,
                                                         destinationStep, entries);
    else
        done = tetraLoop<Layout::Spread, Layout::Spread>(axes, source, destination, table, count, sourceStep,
                                                         destinationStep, entries);
    source += std::ptrdiff_t(done) * sourceStep;
    destination += std::ptrdiff_t(done) * destinationStep;
    // The last few pixels one at a time, with the same arithmetic.
    for (; done < count; ++done, source += sourceStep, destination += destinationStep) {
        std::uint32_t wt[3];
        std::uint64_t node = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const std::uint32_t value = std::min<std::uint32_t>(source[axis], axes.maximum[axis]);
            wt[axis] = axes.weight[axis][value];
            node += axes.cell[axis][value] * strides[axis];
        }
        const std::uint32_t high = std::max({wt[0], wt[1], wt[2]}), low = std::min({wt[0], wt[1], wt[2]});
        const std::uint32_t middle = wt[0] + wt[1] + wt[2] - high - low;
        const int top = wt[0] >= wt[1] && wt[0] >= wt[2] ? 0 : wt[1] >= wt[2] ? 1 : 2;
        const int bottom = wt[1] >= wt[0] && wt[2] >= wt[0] ? 0 : wt[2] >= wt[1] ? 1 : 2;
        const std::uint64_t all = (strides[0] + strides[1] + 1) * 3;
        const Value* p0 = table + node * 3;
        const Value* p1 = p0 + strides[top] * 3;
        const Value* p2 = p0 + all - strides[bottom] * 3;
        const Value* p3 = p0 + all;
        for (int c = 0; c < 3; ++c)
            destination[c] = static_cast<Value>(((1024 - high) * p0[c] + (high - middle) * p1[c] +
                                                 (middle - low) * p2[c] + low * p3[c]) >> 10);
    }
}

} // namespace

bool vectorPathUsable(const AxisTables& axes)
{
    if (!processorHasAvx2() || !vectorAllowed.load(std::memory_order_relaxed))
        return false;
    const std::uint64_t elements = axes.nodes0 * axes.stride0 * 3;
    return axes.stride0 != 0 && elements / axes.stride0 / 3 == axes.nodes0 &&
           elements <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
}

void tetraVector8to8(const AxisTables& axes, const std::uint8_t* source, std::uint8_t* destination,
                     const std::uint8_t* table, std::uint64_t count, std::int16_t sourceStep,
                     std::int16_t destinationStep)
{
    tetraRun(axes, source, destination, table, count, sourceStep, destinationStep);
}

void tetraVector8to16(const AxisTables& axes, const std::uint8_t* source, std::uint16_t* destination,
                      const std::uint16_t* table, std::uint64_t count, std::int16_t sourceStep,
                      std::int16_t destinationStep)
{
    tetraRun(axes, source, destination, table, count, sourceStep, destinationStep);
}

void tetraVector16to8(const AxisTables& axes, const std::uint16_t* source, std::uint8_t* destination,
                      const std::uint8_t* table, std::uint64_t count, std::int16_t sourceStep,
                      std::int16_t destinationStep)
{
    tetraRun(axes, source, destination, table, count, sourceStep, destinationStep);
}

void tetraVector16to16(const AxisTables& axes, const std::uint16_t* source, std::uint16_t* destination,
                       const std::uint16_t* table, std::uint64_t count, std::int16_t sourceStep,
                       std::int16_t destinationStep)
{
    tetraRun(axes, source, destination, table, count, sourceStep, destinationStep);
}

} // namespace ZeltInterpolation

namespace ZeltTest {

void useVectorInterpolation(bool allowed)
{
    ZeltInterpolation::vectorAllowed.store(allowed, std::memory_order_relaxed);
}

bool vectorInterpolationAvailable()
{
    return ZeltInterpolation::processorHasAvx2();
}

} // namespace ZeltTest
