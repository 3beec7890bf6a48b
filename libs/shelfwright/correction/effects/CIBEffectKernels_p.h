#pragma once

#include "CIBException.h"
#include "CIBImageBase.h"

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

// A source pixel and the weight it carries in one output pixel of an area
// average.
struct AreaTap {
    int index;
    double weight;
};

// The linear pass's sample of each output pixel: source pixel p alone, or p
// and p + 1 with fraction f (negative where enlarging extrapolates).
struct LinearSample {
    int p;
    double f;
    bool single;
};

// The row loops, each with a plain and an AVX2 path chosen at load; both
// give the same bytes.
// out[i] = (sum of weights[t] x rows[t][i]) >> shift.
void weightedSum(const std::uint16_t* const* rows, const int* weights, int taps, int shift, std::uint16_t* out,
                 std::size_t count);
// sums[i] += trunc(in[i] x weight).
void addScaledRow(const std::uint16_t* in, double weight, std::int32_t* sums, std::size_t count);
// out[i] = a[i] + trunc((b[i] - a[i]) x f), clamped to 0..65280.
void interpolateRows(const std::uint16_t* a, const std::uint16_t* b, double f, std::uint16_t* out, std::size_t count);
// The area average of count R, G, B pixels from a row of width pixels:
// output i sums trunc(channel x weight) over taps first[i] to first[i + 1],
// clamped to 0..65280. wide holds 3 x width + 1 doubles of scratch.
void areaRow(const std::uint16_t* in, int width, const AreaTap* taps, const int* first, std::uint16_t* out,
             int count, double* wide);
// The linear pass over count R, G, B pixels from a row of width pixels.
void linearRow(const std::uint16_t* in, int width, const LinearSample* samples, std::uint16_t* out, int count);
// out[i] = trunc(in[i] x inShare + out[i] x outShare), for shares that add
// up to one at most.
void blendRow(const std::uint16_t* in, double inShare, double outShare, std::uint16_t* out, std::size_t count);
// The fish-eye's two radial steps: where output pixel (x, y) samples the
// source, for x = 0..count - 1 of one row.
struct FishEyeLens {
    int width, height, cx, cy;
    double sx2, sy2, a, b, c, d;
};
void fishEyeSamples(const FishEyeLens& lens, int y, double* xs, double* ys, int count);
// The source the fish-eye reads: top-down rows of width R, G, B pixels.
struct FishEyeRead {
    const unsigned char* pixels;
    std::ptrdiff_t rowBytes;
    int width, height;
    const std::uint16_t* row(int y) const
    {
        return reinterpret_cast<const std::uint16_t*>(pixels + rowBytes * y);
    }
};
// Output pixel x is the bilinear read at (xs[x], ys[x]), truncated at each
// step; a sample on the last column or row copies its pixel.
void fishEyeRow(const FishEyeRead& read, const double* xs, const double* ys, std::uint16_t* out, int count);
// Tests compare the two paths; the AVX2 one is allowed by default.
void useEffectVectorsForTest(bool allowed);

inline void weightedSum(const std::uint8_t* const* rows, const int* weights, int taps, int shift, std::uint8_t* out,
                        std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t sum = 0;
        for (int t = 0; t < taps; ++t)
            sum += weights[t] * static_cast<std::int32_t>(rows[t][i]);
        out[i] = static_cast<std::uint8_t>(sum >> shift);
    }
}

// Whether two images' pixels lie in separate memory, so that one can be
// read while the other is written.
template <typename Img>
bool separateBuffers(const Img* a, const Img* b)
{
    const auto* aBegin = static_cast<const unsigned char*>(a->GetImagePtr());
    const auto* bBegin = static_cast<const unsigned char*>(b->GetImagePtr());
    if (!aBegin || !bBegin)
        return aBegin != bBegin;
    const auto* aEnd = aBegin + static_cast<std::size_t>(a->GetImageBufSize());
    const auto* bEnd = bBegin + static_cast<std::size_t>(b->GetImageBufSize());
    return aEnd <= bBegin || bEnd <= aBegin;
}

// A destination made by an operation takes the source's colour space when
// it has none, so the image model's own copies and resizes accept it.
template <typename Img>
void adoptSpace(const Img* src, Img* dst)
{
    if (dst->GetColorSpace() == CIBImageBase::kSpaceUnset)
        dst->SetColorSpace(src->GetColorSpace());
}

// Whether a copy from src to dst would move the pixels unchanged rather
// than convert them to dst's colour space.
template <typename Img>
bool sameOrUnsetSpace(const Img* src, const Img* dst)
{
    return dst->GetColorSpace() == CIBImageBase::kSpaceUnset || dst->GetColorSpace() == src->GetColorSpace();
}

// The horizontal binomial pass of one row, the column index clamped at the
// row's ends. The inner elements read the row through the vector loop, the
// few at each end take the clamp one by one; a row filtered onto itself is
// read from a copy.
template <typename T, int C>
class BinomialAlongRow {
public:
    BinomialAlongRow(const Binomial& kernel, int width)
        : k(kernel), radius(kernel.taps / 2), width(width), copy(static_cast<std::size_t>(width) * C)
    {
    }

    void operator()(const T* in, T* out)
    {
        const std::size_t rowLength = static_cast<std::size_t>(width) * C;
        if (in == out) {
            std::memcpy(copy.data(), in, rowLength * sizeof(T));
            in = copy.data();
        }
        const int inner = width - 2 * radius;
        if (inner > 0) {
            const T* sources[7];
            for (int t = 0; t < k.taps; ++t)
                sources[t] = in + static_cast<std::size_t>(t) * C;
            weightedSum(sources, k.weights, k.taps, k.shift, out + static_cast<std::size_t>(radius) * C,
                        static_cast<std::size_t>(inner) * C);
        }
        for (int x = 0; x < width; ++x) {
            if (x == radius && inner > 0)
                x = width - radius;
            for (int c = 0; c < C; ++c) {
                std::int32_t sum = 0;
                for (int t = 0; t < k.taps; ++t) {
                    const int from = std::clamp(x - radius + t, 0, width - 1);
                    sum += k.weights[t] * static_cast<std::int32_t>(in[static_cast<std::size_t>(from) * C + c]);
                }
                out[static_cast<std::size_t>(x) * C + c] = static_cast<T>(sum >> k.shift);
            }
        }
    }

private:
    Binomial k;
    int radius;
    int width;
    std::vector<T> copy;
};

// One horizontal binomial pass in place.
template <typename Img>
void binomialRows(Img* img, int radius)
{
    const Binomial k = binomialOf(radius);
    if (!k.taps || !hasPixels(img))
        return;
    BinomialAlongRow<typename Img::Element, Img::kChannels> alongRow(k, img->GetWidth());
    for (int y = 0; y < img->GetHeight(); ++y)
        alongRow(img->PictureRow(y), img->PictureRow(y));
}

// The vertical binomial pass from src into dst, which has src's size and
// may be src itself. In place, rows above the current one have been written
// already, so their originals are kept in a ring of radius + 1 rows; rows
// below are still untouched. With thenRows each finished row also takes the
// horizontal pass at once, which gives the bytes of the two passes one
// after the other while the picture is swept once.
template <typename Img>
void binomialColumns(const Img* src, Img* dst, int radius, bool thenRows = false)
{
    const Binomial k = binomialOf(radius);
    if (!k.taps || !hasPixels(src))
        return;
    using T = typename Img::Element;
    constexpr int C = Img::kChannels;
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    const std::size_t rowLength = static_cast<std::size_t>(width) * C;
    const bool inPlace = !separateBuffers(src, dst);
    const int ringRows = radius + 1;
    std::vector<T> ring(inPlace ? rowLength * static_cast<std::size_t>(ringRows) : 0);
    std::vector<T> down(thenRows ? rowLength : 0);
    BinomialAlongRow<T, C> alongRow(k, thenRows ? width : 0);
    const T* sources[7];
    for (int y = 0; y < height; ++y) {
        T* row = dst->PictureRow(y);
        if (inPlace)
            std::memcpy(ring.data() + rowLength * static_cast<std::size_t>(y % ringRows), row, rowLength * sizeof(T));
        for (int t = 0; t < k.taps; ++t) {
            const int from = std::clamp(y - radius + t, 0, height - 1);
            sources[t] = inPlace && from <= y ? ring.data() + rowLength * static_cast<std::size_t>(from % ringRows)
                                              : src->PictureRow(from);
        }
        weightedSum(sources, k.weights, k.taps, k.shift, thenRows ? down.data() : row, rowLength);
        if (thenRows)
            alongRow(down.data(), row);
    }
}

template <typename Img>
void binomialColumns(Img* img, int radius, bool thenRows = false)
{
    binomialColumns(img, img, radius, thenRows);
}

// The horizontal pass and then the vertical one from src into dst, which
// has src's size and may be src itself, in one sweep: the rows are filtered
// into a ring of 2 x radius + 1 rows as the vertical taps first need them,
// so the picture is read and written once. Row s is filtered before row s
// is written, and the bytes are those of the two passes one after the other.
template <typename Img>
void binomialRowsThenColumns(const Img* src, Img* dst, int radius)
{
    const Binomial k = binomialOf(radius);
    if (!k.taps || !hasPixels(src))
        return;
    using T = typename Img::Element;
    constexpr int C = Img::kChannels;
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    const std::size_t rowLength = static_cast<std::size_t>(width) * C;
    BinomialAlongRow<T, C> alongRow(k, width);
    std::vector<T> ring(rowLength * static_cast<std::size_t>(k.taps));
    auto slot = [&](int s) { return ring.data() + rowLength * static_cast<std::size_t>(s % k.taps); };
    int filtered = 0;   // rows 0 .. filtered - 1 are in the ring or gone past
    const T* down[7];
    for (int y = 0; y < height; ++y) {
        for (; filtered <= std::min(height - 1, y + radius); ++filtered)
            alongRow(src->PictureRow(filtered), slot(filtered));
        for (int t = 0; t < k.taps; ++t)
            down[t] = slot(std::clamp(y - radius + t, 0, height - 1));
        weightedSum(down, k.weights, k.taps, k.shift, dst->PictureRow(y), rowLength);
    }
}

// A binomial filter from src into dst: straight from the source where a
// copy would move the pixels unchanged into a buffer of their own, so the
// copy is never written and read back; otherwise through the copy, which
// converts to dst's colour space, and then in place. sweep(from, to) is one
// of the filters above.
template <typename Img, typename Sweep>
void binomialInto(Img* src, Img* dst, int radius, Sweep sweep)
{
    if (binomialOf(radius).taps && hasPixels(src) && separateBuffers(src, dst) && sameOrUnsetSpace(src, dst)) {
        adoptSpace(src, dst);
        dst->CreateToOverwrite(src->GetWidth(), src->GetHeight());
        sweep(src, dst);
        return;
    }
    src->CopyTo(dst);
    sweep(dst, dst);
}

// Runs an effect's work after its checks: a recoverable failure leaves the
// source's pixels in the destination, anything that is not a library
// exception becomes kind 11.
template <typename Img, typename Work>
void recovering(Img* src, Img* dst, Work work)
{
    withRecovery([&] {
        work();
    }, [&] {
        src->CopyTo(dst);
    });
}

template <typename Img>
void checkEffectImages(const Img* src, const Img* dst)
{
    if (!hasPixels(src) || !dst || !dst->GetImagePtr() || dst->GetWidth() <= 0 || dst->GetHeight() <= 0)
        throw CIBException(CIBException::kArgument);
}

} // namespace CIBEffectKernels
