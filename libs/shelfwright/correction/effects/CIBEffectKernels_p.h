#pragma once

#include "CIBException.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Pixel loops the effects share. The binomial weights are k / 4, k / 16 and
// k / 64, so an integer sum shifted right gives the truncated double sum bit
// for bit; the passes work on integers for that reason.
namespace CIBEffectKernels {

constexpr int kFull16 = 65280;

struct Binomial {
    const int* weights = nullptr;
    int taps = 0;
    int shift = 0;
};

// Radius 1..3; taps 0 for any other radius.
inline Binomial binomialOf(int radius)
{
    static const int w3[3] = {1, 2, 1};
    static const int w5[5] = {1, 4, 6, 4, 1};
    static const int w7[7] = {1, 6, 15, 20, 15, 6, 1};
    switch (radius) {
    case 1: return {w3, 3, 2};
    case 2: return {w5, 5, 4};
    case 3: return {w7, 7, 6};
    default: return {};
    }
}

template <typename Img>
bool hasPixels(const Img* img)
{
    return img && img->GetImagePtr() && img->GetWidth() > 0 && img->GetHeight() > 0;
}

// One horizontal binomial pass in place; each row is read from a copy padded
// with its edge pixels, which is the clamp of the column index.
template <typename Img>
void binomialRows(Img* img, int radius)
{
    const Binomial k = binomialOf(radius);
    if (!k.taps || !hasPixels(img))
        return;
    using T = typename Img::Element;
    constexpr int C = Img::kChannels;
    const int width = img->GetWidth();
    std::vector<T> padded(static_cast<std::size_t>(width + 2 * radius) * C);
    for (int y = 0; y < img->GetHeight(); ++y) {
        T* row = img->PictureRow(y);
        for (int x = -radius; x < width + radius; ++x) {
            const int from = std::clamp(x, 0, width - 1);
            for (int c = 0; c < C; ++c)
                padded[static_cast<std::size_t>(x + radius) * C + c] = row[static_cast<std::size_t>(from) * C + c];
        }
        for (int x = 0; x < width; ++x) {
            const T* window = padded.data() + static_cast<std::size_t>(x) * C;
            for (int c = 0; c < C; ++c) {
                std::int64_t sum = 0;
                for (int t = 0; t < k.taps; ++t)
                    sum += static_cast<std::int64_t>(k.weights[t]) * window[t * C + c];
                row[static_cast<std::size_t>(x) * C + c] = static_cast<T>(sum >> k.shift);
            }
        }
    }
}

// One vertical binomial pass in place. Rows above the current one have been
// written already, so their originals are kept in a ring of radius + 1 rows;
// rows below are still untouched in the image.
template <typename Img>
void binomialColumns(Img* img, int radius)
{
    const Binomial k = binomialOf(radius);
    if (!k.taps || !hasPixels(img))
        return;
    using T = typename Img::Element;
    constexpr int C = Img::kChannels;
    const int width = img->GetWidth();
    const int height = img->GetHeight();
    const std::size_t rowLength = static_cast<std::size_t>(width) * C;
    const int ringRows = radius + 1;
    std::vector<T> ring(rowLength * static_cast<std::size_t>(ringRows));
    std::vector<const T*> sources(static_cast<std::size_t>(k.taps));
    std::vector<std::int64_t> sums(rowLength);
    for (int y = 0; y < height; ++y) {
        T* row = img->PictureRow(y);
        T* saved = ring.data() + rowLength * static_cast<std::size_t>(y % ringRows);
        std::memcpy(saved, row, rowLength * sizeof(T));
        for (int t = 0; t < k.taps; ++t) {
            const int from = std::clamp(y - radius + t, 0, height - 1);
            sources[static_cast<std::size_t>(t)] = from <= y
                ? ring.data() + rowLength * static_cast<std::size_t>(from % ringRows)
                : img->PictureRow(from);
        }
        std::fill(sums.begin(), sums.end(), 0);
        for (int t = 0; t < k.taps; ++t) {
            const T* source = sources[static_cast<std::size_t>(t)];
            const std::int64_t weight = k.weights[t];
            for (std::size_t i = 0; i < rowLength; ++i)
                sums[i] += weight * source[i];
        }
        for (std::size_t i = 0; i < rowLength; ++i)
            row[i] = static_cast<T>(sums[i] >> k.shift);
    }
}

// Runs an effect's work after its checks: a recoverable failure leaves the
// source's pixels in the destination, anything that is not a library
// exception becomes kind 11.
template <typename Img, typename Work>
void recovering(Img* src, Img* dst, Work work)
{
    try {
        work();
    } catch (const CIBException& exception) {
        if (!exception.canRecoveryException())
            throw;
        src->CopyTo(dst);
    } catch (...) {
        throw CIBException(CIBException::kUnexpected);
    }
}

template <typename Img>
void checkEffectImages(const Img* src, const Img* dst)
{
    if (!hasPixels(src) || !dst || !dst->GetImagePtr() || dst->GetWidth() <= 0 || dst->GetHeight() <= 0)
        throw CIBException(CIBException::kArgument);
}

} // namespace CIBEffectKernels
