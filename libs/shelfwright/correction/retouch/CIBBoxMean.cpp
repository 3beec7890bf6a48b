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

} // namespace

BoxSums::BoxSums(const CIBImageRAW8_8& image, int radius, int firstColumn, int endColumn)
    : image(image)
    , radius(radius)
    , firstColumn(firstColumn)
    , endColumn(endColumn)
    , sumFirst(std::max(0, firstColumn - radius))
    , sumEnd(std::min(image.GetWidth(), endColumn + radius))
    , columnSums(static_cast<std::size_t>(std::max(0, sumEnd - sumFirst)) * 3)
    , rowSums(static_cast<std::size_t>(std::max(0, endColumn - firstColumn)) * 3)
    , rowCounts(static_cast<std::size_t>(std::max(0, endColumn - firstColumn)))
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

void BoxSums::sumsOfRow(int y, std::uint32_t* sums, std::uint32_t* counts)
{
    const int newTop = std::max(0, y - radius);
    const int newBottom = std::min(image.GetHeight() - 1, y + radius);
    if (bottom < top || newTop > bottom || newTop < top) {
        std::fill(columnSums.begin(), columnSums.end(), 0u);
        for (int row = newTop; row <= newBottom; ++row)
            addRow(row, false);
    } else {
        for (int row = bottom + 1; row <= newBottom; ++row)
            addRow(row, false);
        for (int row = top; row < newTop; ++row)
            addRow(row, true);
    }
    top = newTop;
    bottom = newBottom;
    const std::uint32_t rows = static_cast<std::uint32_t>(newBottom - newTop + 1);

    const int width = image.GetWidth();
    // Column sums by picture column.
    auto column = [this](int x, int c) { return columnSums[static_cast<std::size_t>(x - sumFirst) * 3 + c]; };
    std::uint32_t window[3] = {0, 0, 0};
    int left = std::max(0, firstColumn - radius);
    int right = std::min(width - 1, firstColumn + radius);
    for (int x = left; x <= right; ++x)
        for (int c = 0; c < 3; ++c)
            window[c] += column(x, c);
    for (int x = firstColumn; x < endColumn; ++x) {
        if (x > firstColumn) {
            if (x + radius <= width - 1) {
                right = x + radius;
                for (int c = 0; c < 3; ++c)
                    window[c] += column(right, c);
            }
            if (x - radius - 1 >= 0) {
                left = x - radius;
                for (int c = 0; c < 3; ++c)
                    window[c] -= column(x - radius - 1, c);
            }
        }
        const int i = x - firstColumn;
        for (int c = 0; c < 3; ++c)
            sums[i * 3 + c] = window[c];
        counts[i] = rows * static_cast<std::uint32_t>(right - left + 1);
    }
}

void BoxSums::meansOfRow(int y, std::uint16_t* means)
{
    sumsOfRow(y, rowSums.data(), rowCounts.data());
    std::uint32_t lastCount = 0;
    double inverse = 0;
    for (int i = 0; i < endColumn - firstColumn; ++i) {
        if (rowCounts[i] != lastCount) {
            lastCount = rowCounts[i];
            inverse = 1.0 / lastCount;
        }
        for (int c = 0; c < 3; ++c)
            means[i * 3 + c] = static_cast<std::uint16_t>(quotient(rowSums[i * 3 + c], lastCount, inverse));
    }
}

} // namespace CIBRetouch
