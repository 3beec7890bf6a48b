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

// On wherever the processor has AVX2: counted in the process's own cycles,
// which other load on the machine does not skew, it takes about 0.55 of the
// plain path's (zelt_lut_bench under perf). Wall times on a loaded machine
// once pointed the other way.
std::atomic<bool> vectorAllowed{true};

bool processorHasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

constexpr int kLanes = 8;

__attribute__((target("avx2"))) inline __m256i load(const std::int32_t* lanes)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// Sixteen-bit table entries at the lane indexes; every table has a spare
// entry after its last, so the 32-bit reads stay inside it.
__attribute__((target("avx2"))) inline __m256i gatherTable(const std::uint16_t* table, __m256i index)
{
    const __m256i raw = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 2);
    return _mm256_and_si256(raw, _mm256_set1_epi32(0xFFFF));
}

// A 16-bit lookup-table value at element offsets. A 32-bit read ends at the
// wanted element (or starts at the table's first), so nothing past the
// table's last element is read.
__attribute__((target("avx2"))) inline __m256i gatherValues(const std::uint16_t* table, __m256i offset)
{
    const __m256i back = _mm256_min_epi32(offset, _mm256_set1_epi32(1));
    const __m256i raw = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table),
                                               _mm256_sub_epi32(offset, back), 2);
    return _mm256_and_si256(_mm256_srlv_epi32(raw, _mm256_slli_epi32(back, 4)), _mm256_set1_epi32(0xFFFF));
}

// The three components of a node at element offsets, 8-bit: one 32-bit read
// per lane that ends at the node's last component (or starts at the table's
// first byte), so nothing past the node is read.
__attribute__((target("avx2"))) inline void gatherNode(const std::uint8_t* table, __m256i offset, __m256i out[3])
{
    const __m256i back = _mm256_min_epi32(offset, _mm256_set1_epi32(1));
    const __m256i raw = _mm256_srlv_epi32(
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), _mm256_sub_epi32(offset, back), 1),
        _mm256_slli_epi32(back, 3));
    const __m256i byte = _mm256_set1_epi32(0xFF);
    out[0] = _mm256_and_si256(raw, byte);
    out[1] = _mm256_and_si256(_mm256_srli_epi32(raw, 8), byte);
    out[2] = _mm256_and_si256(_mm256_srli_epi32(raw, 16), byte);
}

// 16-bit: the first two components in one read, the third in another.
__attribute__((target("avx2"))) inline void gatherNode(const std::uint16_t* table, __m256i offset, __m256i out[3])
{
    const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), offset, 2);
    out[0] = _mm256_and_si256(pair, _mm256_set1_epi32(0xFFFF));
    out[1] = _mm256_srli_epi32(pair, 16);
    out[2] = gatherValues(table, _mm256_add_epi32(offset, _mm256_set1_epi32(2)));
}

// a >= b per lane, as an all-ones mask.
__attribute__((target("avx2"))) inline __m256i atLeast(__m256i a, __m256i b)
{
    return _mm256_cmpeq_epi32(_mm256_max_epi32(a, b), a);
}

template <class In, class Value>
__attribute__((target("avx2"))) void tetraRun(const AxisTables& axes, const In* source, Value* destination,
                                              const Value* table, std::uint64_t count, std::int16_t sourceStep,
                                              std::int16_t destinationStep)
{
    const __m256i s0 = _mm256_set1_epi32(std::int32_t(axes.stride0 * 3));
    const __m256i s1 = _mm256_set1_epi32(std::int32_t(axes.stride1 * 3));
    const __m256i s2 = _mm256_set1_epi32(3);
    const __m256i sAll = _mm256_add_epi32(_mm256_add_epi32(s0, s1), s2);
    const __m256i full = _mm256_set1_epi32(1024);
    alignas(32) std::int32_t input[3][kLanes];
    alignas(32) std::int32_t output[3][kLanes];
    // With axes of at most 256 entries and a table under 2^21 elements, each
    // axis's weight (11 bits) and its part of the node offset share one
    // 32-bit entry, which halves the axis gathers.
    const std::uint64_t strides[3] = {axes.stride0, axes.stride1, 1};
    alignas(32) std::uint32_t packed[3][256];
    bool packs = axes.maximum[0] <= 255 && axes.maximum[1] <= 255 && axes.maximum[2] <= 255
                 && axes.nodes0 * axes.stride0 * 3 < (std::uint64_t(1) << 21);
    for (int axis = 0; packs && axis < 3; ++axis)
        for (std::uint32_t v = 0; v <= axes.maximum[axis]; ++v) {
            packs = packs && axes.weight[axis][v] <= 0x7FF;
            packed[axis][v] = std::uint32_t(axes.cell[axis][v] * strides[axis] * 3) << 11 | axes.weight[axis][v];
        }
    std::uint64_t done = 0;
    for (; done + kLanes <= count; done += kLanes) {
        const In* pixel = source;
        for (int lane = 0; lane < kLanes; ++lane, pixel += sourceStep)
            for (int axis = 0; axis < 3; ++axis)
                input[axis][lane] = std::min<std::int32_t>(pixel[axis], std::int32_t(axes.maximum[axis]));
        __m256i w[3], base = _mm256_setzero_si256();
        if (packs) {
            for (int axis = 0; axis < 3; ++axis) {
                const __m256i entry = _mm256_i32gather_epi32(reinterpret_cast<const int*>(packed[axis]),
                                                             load(input[axis]), 4);
                w[axis] = _mm256_and_si256(entry, _mm256_set1_epi32(0x7FF));
                base = _mm256_add_epi32(base, _mm256_srli_epi32(entry, 11));
            }
        } else {
            const __m256i nodeStride[3] = {_mm256_set1_epi32(std::int32_t(axes.stride0)),
                                           _mm256_set1_epi32(std::int32_t(axes.stride1)), _mm256_set1_epi32(1)};
            __m256i node = _mm256_setzero_si256();
            for (int axis = 0; axis < 3; ++axis) {
                const __m256i value = load(input[axis]);
                w[axis] = gatherTable(axes.weight[axis], value);
                const __m256i cell = gatherTable(axes.cell[axis], value);
                node = _mm256_add_epi32(node, _mm256_mullo_epi32(cell, nodeStride[axis]));
            }
            base = _mm256_add_epi32(node, _mm256_add_epi32(node, node));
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
        gatherNode(table, corner3, v3);
        for (int c = 0; c < 3; ++c) {
            __m256i sum = _mm256_mullo_epi32(v0[c], weight0);
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v1[c], weight1));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v2[c], weight2));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v3[c], lo));
            _mm256_store_si256(reinterpret_cast<__m256i*>(output[c]), _mm256_srli_epi32(sum, 10));
        }
        for (int lane = 0; lane < kLanes; ++lane, destination += destinationStep)
            for (int c = 0; c < 3; ++c)
                destination[c] = static_cast<Value>(output[c][lane]);
        source = pixel;
    }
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
