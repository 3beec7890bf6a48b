#include "CIBBoxMean_p.h"

#include "CIBRetouchKernels_p.h"

#include <immintrin.h>

#include <algorithm>

namespace CIBRetouch {

namespace {

void plainAdd(std::uint32_t* sums, const std::uint16_t* row, int count, bool subtract)
{
    if (subtract)
        for (int i = 0; i < count; ++i)
            sums[i] -= row[i];
    else
        for (int i = 0; i < count; ++i)
            sums[i] += row[i];
}

__attribute__((target("avx2"))) void vectorAdd(std::uint32_t* sums, const std::uint16_t* row, int count,
    bool subtract)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i values = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
        __m256i* at = reinterpret_cast<__m256i*>(sums + i);
        const __m256i old = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, subtract ? _mm256_sub_epi32(old, values) : _mm256_add_epi32(old, values));
    }
    plainAdd(sums + i, row + i, count - i, subtract);
}

// 2 x value - mean, held within 0..65280.
inline std::uint16_t sharpened(std::uint16_t value, std::uint32_t mean)
{
    return static_cast<std::uint16_t>(clampWhite(2 * std::int64_t(value) - std::int64_t(mean)));
}

// The quotients (upper[i] - lower[i]) / divisor for samples whose window is
// whole: as they are, or sharpening in.
template <bool sharpen>
void plainDivide(const std::uint32_t* upper, const std::uint32_t* lower, const std::uint16_t* in,
    std::uint16_t* out, int count, std::uint32_t divisor)
{
    const double inverse = 1.0 / divisor;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t mean = quotient(upper[i] - lower[i], divisor, inverse);
        out[i] = sharpen ? sharpened(in[i], mean) : static_cast<std::uint16_t>(mean);
    }
}

template <bool sharpen>
__attribute__((target("avx2"))) void vectorDivide(const std::uint32_t* upper, const std::uint32_t* lower,
    const std::uint16_t* in, std::uint16_t* out, int count, std::uint32_t divisor)
{
    // In single precision the estimate is within one unit of the quotient
    // (sums below 2^31, quotients below 2^16); the products below correct it.
    const __m256 inverse = _mm256_set1_ps(1.0f / static_cast<float>(divisor));
    const __m256i d = _mm256_set1_epi32(static_cast<int>(divisor));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i allSet = _mm256_set1_epi32(-1);
    const __m256i white = _mm256_set1_epi32(kWhite);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Window sums stay below 2^31, so they read as signed 32-bit values.
        const __m256i sums = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i)));
        __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sums), inverse));
        // q x divisor <= sum < (q + 1) x divisor.
        q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_mullo_epi32(q, d), sums));
        const __m256i next = _mm256_mullo_epi32(_mm256_add_epi32(q, one), d);
        q = _mm256_sub_epi32(q, _mm256_xor_si256(_mm256_cmpgt_epi32(next, sums), allSet));
        if constexpr (sharpen) {
            const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
            q = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(_mm256_add_epi32(v, v), q), zero), white);
        }
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    plainDivide<sharpen>(upper + i, lower + i, sharpen ? in + i : in, out + i, count - i, divisor);
}

// Sample k of the entering row added to its column sum and that of the
// leaving row taken off (either row may be absent); answers the new sum.
template <bool adds, bool removes>
inline std::uint32_t slideColumn(std::uint32_t* columns, const std::uint16_t* added, const std::uint16_t* removed,
    std::size_t k)
{
    std::uint32_t value = columns[k];
    if constexpr (adds)
        value += added[k];
    if constexpr (removes)
        value -= removed[k];
    columns[k] = value;
    return value;
}

// One row entering the column sums and one leaving them, and the running
// sums of the result, in one sweep.
template <bool adds, bool removes>
void plainSlide(std::uint32_t* columns, const std::uint16_t* added, const std::uint16_t* removed,
    std::uint32_t* prefix, std::size_t count)
{
    std::uint32_t run[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            const std::size_t k = i * 3 + c;
            run[c] += slideColumn<adds, removes>(columns, added, removed, k);
            prefix[k + 3] = run[c];
        }
}

// The same eight samples at a time, each vector's running sums taken while
// its column sums are in registers. Sample k adds the one three before it:
// within a vector by two shifted additions (by three lanes, then six), and
// the totals of the vectors before it are carried per channel (lane k of
// carried holds channel k % 3). The three vectors of a group of eight
// pixels begin with channels 0, 2 and 1. The row entering next (null if
// none) is fetched a row ahead: it comes from memory, and the processor's
// own prefetch stops at page boundaries.
template <bool adds, bool removes>
__attribute__((target("avx2"))) void vectorSlide(std::uint32_t* columns, const std::uint16_t* added,
    const std::uint16_t* removed, const std::uint16_t* next, std::uint32_t* prefix, std::size_t count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i byThree = _mm256_setr_epi32(0, 0, 0, 0, 1, 2, 3, 4);
    const __m256i bySix = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 1);
    // Lane k of a vector beginning with channel p is channel (p + k) % 3.
    const __m256i carries[3] = {
        _mm256_setr_epi32(0, 1, 2, 0, 1, 2, 0, 1),
        _mm256_setr_epi32(2, 0, 1, 2, 0, 1, 2, 0),
        _mm256_setr_epi32(1, 2, 0, 1, 2, 0, 1, 2),
    };
    // A vector's totals are its last three lanes, brought to channel order.
    const __m256i totals[3] = {
        _mm256_setr_epi32(6, 7, 5, 6, 7, 5, 6, 7),
        _mm256_setr_epi32(7, 5, 6, 7, 5, 6, 7, 5),
        _mm256_setr_epi32(5, 6, 7, 5, 6, 7, 5, 6),
    };
    __m256i carried = zero;
    const std::size_t samples = count * 3;
    std::size_t k = 0;
    for (; k + 24 <= samples; k += 24) {
        if (next)
            _mm_prefetch(reinterpret_cast<const char*>(next + k), _MM_HINT_T0);
        for (int j = 0; j < 3; ++j) {
            const std::size_t at = k + static_cast<std::size_t>(j) * 8;
            __m256i* column = reinterpret_cast<__m256i*>(columns + at);
            __m256i value = _mm256_loadu_si256(column);
            if constexpr (adds)
                value = _mm256_add_epi32(value,
                    _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(added + at))));
            if constexpr (removes)
                value = _mm256_sub_epi32(value,
                    _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(removed + at))));
            _mm256_storeu_si256(column, value);
            value = _mm256_add_epi32(
                value, _mm256_blend_epi32(zero, _mm256_permutevar8x32_epi32(value, byThree), 0xF8));
            value = _mm256_add_epi32(
                value, _mm256_blend_epi32(zero, _mm256_permutevar8x32_epi32(value, bySix), 0xC0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(prefix + 3 + at),
                _mm256_add_epi32(value, _mm256_permutevar8x32_epi32(carried, carries[j])));
            carried = _mm256_add_epi32(carried, _mm256_permutevar8x32_epi32(value, totals[j]));
        }
    }
    const __m128i low = _mm256_castsi256_si128(carried);
    std::uint32_t run[3] = {static_cast<std::uint32_t>(_mm_cvtsi128_si32(low)),
        static_cast<std::uint32_t>(_mm_extract_epi32(low, 1)), static_cast<std::uint32_t>(_mm_extract_epi32(low, 2))};
    for (; k < samples; ++k) {
        run[k % 3] += slideColumn<adds, removes>(columns, added, removed, k);
        prefix[k + 3] = run[k % 3];
    }
}

template <bool adds, bool removes>
void slide(std::uint32_t* columns, const std::uint16_t* added, const std::uint16_t* removed,
    const std::uint16_t* next, std::uint32_t* prefix, std::size_t count)
{
    if (vectorKernels())
        vectorSlide<adds, removes>(columns, added, removed, next, prefix, count);
    else
        plainSlide<adds, removes>(columns, added, removed, prefix, count);
}

// Running sums of red, green and blue at once: one four-lane addition per
// column, the fourth lane spare (its store is overwritten by the next one,
// and both buffers carry one spare value at the end).
__attribute__((target("avx2"))) void vectorPrefix(const std::uint32_t* columns, std::uint32_t* prefix,
    std::size_t count)
{
    __m128i run = _mm_setzero_si128();
    for (std::size_t i = 0; i < count; ++i) {
        run = _mm_add_epi32(run, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i * 3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + (i + 1) * 3), run);
    }
}

} // namespace

BoxSums::BoxSums(const CIBImageRAW8_8& image, int radius, int firstColumn, int endColumn)
    : image(image)
    , radius(radius)
    , firstColumn(firstColumn)
    , endColumn(endColumn)
    , sumFirst(std::max(0, firstColumn - radius))
    , sumEnd(std::min(image.GetWidth(), endColumn + radius))
    // One spare value each for the four-lane running sums.
    , columnSums(static_cast<std::size_t>(std::max(0, sumEnd - sumFirst)) * 3 + 1)
    , prefix((static_cast<std::size_t>(std::max(0, sumEnd - sumFirst)) + 1) * 3 + 1)
{
}

void BoxSums::addRow(int y, bool subtract)
{
    const int count = (sumEnd - sumFirst) * 3;
    const std::uint16_t* row = image.PictureRow(y) + sumFirst * 3;
    if (vectorKernels())
        vectorAdd(columnSums.data(), row, count, subtract);
    else
        plainAdd(columnSums.data(), row, count, subtract);
}

std::uint32_t BoxSums::prepareRow(int y)
{
    const int newTop = std::max(0, y - radius);
    const int newBottom = std::min(image.GetHeight() - 1, y + radius);
    const bool fresh = bottom < top || newTop > bottom || newTop < top;
    const int adds = fresh ? 0 : std::max(0, newBottom - bottom);
    const int removes = fresh ? 0 : newTop - top;
    if (!fresh && adds <= 1 && removes <= 1) {
        // The next row of a sweep: at most one row in and one out.
        const std::size_t columns = static_cast<std::size_t>(sumEnd - sumFirst);
        const std::uint16_t* added = adds ? image.PictureRow(newBottom) + sumFirst * 3 : nullptr;
        const std::uint16_t* removed = removes ? image.PictureRow(top) + sumFirst * 3 : nullptr;
        const std::uint16_t* next =
            newBottom + 1 < image.GetHeight() ? image.PictureRow(newBottom + 1) + sumFirst * 3 : nullptr;
        prefix[0] = prefix[1] = prefix[2] = 0;
        if (added && removed)
            slide<true, true>(columnSums.data(), added, removed, next, prefix.data(), columns);
        else if (added)
            slide<true, false>(columnSums.data(), added, removed, next, prefix.data(), columns);
        else if (removed)
            slide<false, true>(columnSums.data(), added, removed, next, prefix.data(), columns);
        else
            slide<false, false>(columnSums.data(), added, removed, next, prefix.data(), columns);
    } else {
        if (fresh) {
            std::fill(columnSums.begin(), columnSums.end(), 0u);
            for (int row = newTop; row <= newBottom; ++row)
                addRow(row, false);
        } else {
            for (int row = bottom + 1; row <= newBottom; ++row)
                addRow(row, false);
            for (int row = top; row < newTop; ++row)
                addRow(row, true);
        }
        buildPrefix();
    }
    top = newTop;
    bottom = newBottom;
    return static_cast<std::uint32_t>(newBottom - newTop + 1);
}

void BoxSums::buildPrefix()
{
    const std::size_t columns = static_cast<std::size_t>(sumEnd - sumFirst);
    prefix[0] = prefix[1] = prefix[2] = 0;
    if (vectorKernels()) {
        vectorPrefix(columnSums.data(), prefix.data(), columns);
        return;
    }
    std::uint32_t run[3] = {0, 0, 0};
    for (std::size_t i = 0; i < columns; ++i)
        for (int c = 0; c < 3; ++c) {
            run[c] += columnSums[i * 3 + c];
            prefix[(i + 1) * 3 + c] = run[c];
        }
}

void BoxSums::sumsOfRow(int y, std::uint32_t* sums, std::uint32_t* counts)
{
    const std::uint32_t rows = prepareRow(y);
    const int width = image.GetWidth();
    for (int x = firstColumn; x < endColumn; ++x) {
        const int left = std::max(0, x - radius);
        const int right = std::min(width - 1, x + radius);
        const std::size_t upper = static_cast<std::size_t>(right + 1 - sumFirst) * 3;
        const std::size_t lower = static_cast<std::size_t>(left - sumFirst) * 3;
        const int i = x - firstColumn;
        for (int c = 0; c < 3; ++c)
            sums[i * 3 + c] = prefix[upper + c] - prefix[lower + c];
        counts[i] = rows * static_cast<std::uint32_t>(right - left + 1);
    }
}

template <bool sharpen>
void BoxSums::finishRow(int y, const std::uint16_t* in, std::uint16_t* out)
{
    const std::uint32_t rows = prepareRow(y);
    const int width = image.GetWidth();
    // Columns whose window lies inside the picture share one divisor and
    // are divided eight samples at a time; the others one by one.
    const int wholeFirst = std::clamp(radius, firstColumn, endColumn);
    const int wholeEnd = std::clamp(width - radius, wholeFirst, endColumn);
    auto single = [&](int x) {
        const int left = std::max(0, x - radius);
        const int right = std::min(width - 1, x + radius);
        const std::uint32_t count = rows * static_cast<std::uint32_t>(right - left + 1);
        const double inverse = 1.0 / count;
        const std::size_t upper = static_cast<std::size_t>(right + 1 - sumFirst) * 3;
        const std::size_t lower = static_cast<std::size_t>(left - sumFirst) * 3;
        for (int c = 0; c < 3; ++c) {
            const std::size_t at = static_cast<std::size_t>(x - firstColumn) * 3 + c;
            const std::uint32_t mean = quotient(prefix[upper + c] - prefix[lower + c], count, inverse);
            out[at] = sharpen ? sharpened(in[at], mean) : static_cast<std::uint16_t>(mean);
        }
    };
    for (int x = firstColumn; x < wholeFirst; ++x)
        single(x);
    if (wholeEnd > wholeFirst) {
        const std::uint32_t count = rows * static_cast<std::uint32_t>(2 * radius + 1);
        const std::uint32_t* upper = prefix.data() + static_cast<std::size_t>(wholeFirst + radius + 1 - sumFirst) * 3;
        const std::uint32_t* lower = prefix.data() + static_cast<std::size_t>(wholeFirst - radius - sumFirst) * 3;
        const std::size_t offset = static_cast<std::size_t>(wholeFirst - firstColumn) * 3;
        const std::uint16_t* wholeIn = sharpen ? in + offset : in;
        const int samples = (wholeEnd - wholeFirst) * 3;
        if (vectorKernels())
            vectorDivide<sharpen>(upper, lower, wholeIn, out + offset, samples, count);
        else
            plainDivide<sharpen>(upper, lower, wholeIn, out + offset, samples, count);
    }
    for (int x = wholeEnd; x < endColumn; ++x)
        single(x);
}

void BoxSums::meansOfRow(int y, std::uint16_t* means)
{
    finishRow<false>(y, nullptr, means);
}

void BoxSums::sharpenedRow(int y, const std::uint16_t* in, std::uint16_t* out)
{
    finishRow<true>(y, in, out);
}

} // namespace CIBRetouch
