#include "CIBEffectTool.h"

#include "CIBEffectKernels_p.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using namespace CIBEffectKernels;

const double CIBEffectTool::GaussianFillter3x3[3] = {0.25, 0.5, 0.25};
const double CIBEffectTool::GaussianFillter5x5[5] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
const double CIBEffectTool::GaussianFillter7x7[7] = {0.015625, 0.09375, 0.234375, 0.3125, 0.234375, 0.09375,
                                                     0.015625};

namespace {

using Tap = AreaTap;

// The area-average taps of every output pixel when length source pixels
// shrink to target: output i covers the source from W / w x i to
// W / w x (i + 1), its end pixels weighted by the part they cover.
struct AverageTaps {
    std::vector<Tap> taps;
    std::vector<int> first;   // target + 1 entries into taps

    AverageTaps(int length, int target)
    {
        const double scale = static_cast<double>(length) / target;
        const double whole = static_cast<double>(target) / length;
        first.reserve(static_cast<std::size_t>(target) + 1);
        for (int i = 0; i < target; ++i) {
            first.push_back(static_cast<int>(taps.size()));
            const double start = scale * i;
            const int p = static_cast<int>(start);
            const double f = start - p;
            const double end = scale * (i + 1);
            const int q = static_cast<int>(end);
            const double g = end - q;
            if (!CIBEffectTool::isZero(1 - f))
                taps.push_back({p, (1 - f) * whole});
            for (int k = p + 1; k < q; ++k)
                taps.push_back({k, whole});
            if (q < length && !CIBEffectTool::isZero(g))
                taps.push_back({q, g * whole});
        }
        first.push_back(static_cast<int>(taps.size()));
    }
};

using LinearStep = LinearSample;

std::vector<LinearStep> linearSteps(int length, int target, double offset)
{
    std::vector<LinearStep> steps(static_cast<std::size_t>(target));
    const double scale = static_cast<double>(length) / target;
    for (int x = 0; x < target; ++x) {
        const double s = scale * x - offset;
        const int p = static_cast<int>(s);
        const double f = s - p;
        steps[static_cast<std::size_t>(x)] = {p, f, CIBEffectTool::isZero(f) || p + 1 >= length};
    }
    return steps;
}

// trunc(from / to x i) for i = 0..to, the last entry the exclusive end.
std::vector<int> proportionalMap(int to, int from, bool endEntry)
{
    const int count = endEntry ? from + 1 : from;
    std::vector<int> map(static_cast<std::size_t>(count));
    const double scale = static_cast<double>(to) / from;
    for (int i = 0; i < count; ++i)
        map[static_cast<std::size_t>(i)] = std::min(static_cast<int>(scale * i), to);
    if (endEntry)
        map[static_cast<std::size_t>(from)] = to;
    return map;
}

int clamp16(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, kFull16));
}

std::uint16_t interpolate16(int a, int b, double f)
{
    return static_cast<std::uint16_t>(clamp16(a + static_cast<std::int64_t>((b - a) * f)));
}

// A view of an image's own pixels, so that an in-place form can hand the
// image to a two-image form as its source.
template <typename Img>
void borrow(Img& view, Img* img)
{
    view.SetBufferWithoutCopy(static_cast<typename Img::Element*>(img->GetImagePtr()), img->GetWidth(),
                              img->GetHeight(), img->GetStride());
    view.SetColorSpace(img->GetColorSpace());
}

// The covered-pixel sum of one output pixel with the background rule: when
// some covered pixel is background, the subject pixels contribute the
// colour of the heaviest background pixel (the earlier one on a tie).
template <typename Read, typename IsBackground>
void maskedAverage(const Tap* begin, const Tap* end, Read read, IsBackground isBackground, std::uint16_t* out)
{
    const Tap* heaviest = nullptr;
    for (const Tap* t = begin; t != end; ++t)
        if (isBackground(t->index) && (!heaviest || t->weight > heaviest->weight))
            heaviest = t;
    for (int c = 0; c < 3; ++c) {
        std::int64_t sum = 0;
        for (const Tap* t = begin; t != end; ++t) {
            const int index = heaviest && !isBackground(t->index) ? heaviest->index : t->index;
            sum += static_cast<std::int64_t>(read(index, c) * t->weight);
        }
        out[c] = static_cast<std::uint16_t>(clamp16(sum));
    }
}

} // namespace

// ---- binomial filters ----

void CIBEffectTool::GaussianFillerHorizon(CIBImageRAW8_8* img, int radius)
{
    binomialRows(img, radius);
}

void CIBEffectTool::GaussianFillerVertical(CIBImageRAW8_8* img, int radius)
{
    binomialColumns(img, radius);
}

void CIBEffectTool::GaussianFiller(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int radius)
{
    binomialInto(src, dst, radius, [radius](const CIBImageRAW8_8* from, CIBImageRAW8_8* to) {
        binomialRowsThenColumns(from, to, radius);
    });
}

void CIBEffectTool::GaussianFiller(CIBImageRAW8_8* img, int radius)
{
    CIBImageRAW8_8 view;
    borrow(view, img);
    GaussianFiller(&view, img, radius);
}

// ---- the mask-aware three taps ----

void CIBEffectTool::GaussianFillerHorizon3x3(CIBImageRAW8_8* img, CIBImageY8* mask)
{
    if (!hasPixels(img) || !hasPixels(mask))
        return;
    const int width = img->GetWidth();
    const int height = img->GetHeight();
    const std::vector<int> xmap = proportionalMap(mask->GetWidth(), width, true);
    const std::vector<int> ymap = proportionalMap(mask->GetHeight(), height, true);
    std::vector<char> background(static_cast<std::size_t>(width));
    std::vector<char> subject(static_cast<std::size_t>(width));
    std::vector<std::uint16_t> copy(static_cast<std::size_t>(width) * 3);
    int cellsOfRow = -1;
    for (int y = 0; y < height; ++y) {
        const int maskRow = std::min(ymap[static_cast<std::size_t>(y)], mask->GetHeight() - 1);
        if (maskRow != cellsOfRow) {
            const std::uint8_t* m = mask->PictureRow(maskRow);
            for (int x = 0; x < width; ++x) {
                bool zero = false, nonZero = false;
                for (int j = xmap[static_cast<std::size_t>(x)]; j < xmap[static_cast<std::size_t>(x) + 1]; ++j)
                    (m[j] ? nonZero : zero) = true;
                background[static_cast<std::size_t>(x)] = zero;
                subject[static_cast<std::size_t>(x)] = nonZero;
            }
            cellsOfRow = maskRow;
        }
        std::uint16_t* row = img->PictureRow(y);
        std::memcpy(copy.data(), row, copy.size() * sizeof(std::uint16_t));
        for (int x = 0; x < width; ++x) {
            const bool centreBackground = background[static_cast<std::size_t>(x)];
            int from[3];
            for (int k = 0; k < 3; ++k) {
                const int n = std::clamp(x + k - 1, 0, width - 1);
                from[k] = centreBackground && subject[static_cast<std::size_t>(n)] ? x : n;
            }
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<std::uint16_t>(
                    (copy[from[0] * 3 + c] + 2 * copy[from[1] * 3 + c] + copy[from[2] * 3 + c]) >> 2);
        }
    }
}

void CIBEffectTool::GaussianFillerVertical3x3(CIBImageRAW8_8* img, CIBImageY8* mask)
{
    if (!hasPixels(img) || !hasPixels(mask))
        return;
    const int width = img->GetWidth();
    const int height = img->GetHeight();
    const std::vector<int> xmap = proportionalMap(mask->GetWidth(), width, true);
    const std::vector<int> ymap = proportionalMap(mask->GetHeight(), height, true);
    const int maskWidth = mask->GetWidth();
    // The cells of one image row: mask column xmap[x], mask rows ymap[y] to
    // ymap[y + 1] - 1.
    auto cellsOf = [&](int y, std::vector<char>& background, std::vector<char>& subject) {
        std::vector<char> zeroAt(static_cast<std::size_t>(maskWidth)), nonZeroAt(static_cast<std::size_t>(maskWidth));
        for (int r = ymap[static_cast<std::size_t>(y)]; r < ymap[static_cast<std::size_t>(y) + 1]; ++r) {
            const std::uint8_t* m = mask->PictureRow(r);
            for (int j = 0; j < maskWidth; ++j)
                (m[j] ? nonZeroAt : zeroAt)[static_cast<std::size_t>(j)] = 1;
        }
        for (int x = 0; x < width; ++x) {
            const int j = std::min(xmap[static_cast<std::size_t>(x)], maskWidth - 1);
            background[static_cast<std::size_t>(x)] = zeroAt[static_cast<std::size_t>(j)];
            subject[static_cast<std::size_t>(x)] = nonZeroAt[static_cast<std::size_t>(j)];
        }
    };
    const std::size_t rowLength = static_cast<std::size_t>(width) * 3;
    std::vector<char> bg[3], sj[3];
    for (int i = 0; i < 3; ++i) {
        bg[i].assign(static_cast<std::size_t>(width), 0);
        sj[i].assign(static_cast<std::size_t>(width), 0);
    }
    std::vector<std::uint16_t> above(rowLength), current(rowLength);
    // Slots 0, 1, 2 hold the cells of rows y - 1, y, y + 1 (clamped).
    cellsOf(0, bg[1], sj[1]);
    bg[0] = bg[1];
    sj[0] = sj[1];
    for (int y = 0; y < height; ++y) {
        if (y + 1 < height)
            cellsOf(y + 1, bg[2], sj[2]);
        else {
            bg[2] = bg[1];
            sj[2] = sj[1];
        }
        std::uint16_t* row = img->PictureRow(y);
        std::memcpy(current.data(), row, rowLength * sizeof(std::uint16_t));
        const std::uint16_t* rows[3] = {y > 0 ? above.data() : current.data(), current.data(),
                                        y + 1 < height ? img->PictureRow(y + 1) : current.data()};
        for (int x = 0; x < width; ++x) {
            const bool centreBackground = bg[1][static_cast<std::size_t>(x)];
            const std::uint16_t* from[3];
            for (int k = 0; k < 3; ++k)
                from[k] = centreBackground && sj[k][static_cast<std::size_t>(x)] ? current.data() : rows[k];
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = static_cast<std::size_t>(x) * 3 + c;
                row[i] = static_cast<std::uint16_t>((from[0][i] + 2 * from[1][i] + from[2][i]) >> 2);
            }
        }
        std::swap(above, current);
        std::swap(bg[0], bg[1]);
        std::swap(sj[0], sj[1]);
        std::swap(bg[1], bg[2]);
        std::swap(sj[1], sj[2]);
    }
}

void CIBEffectTool::GaussianFiller3x3(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask)
{
    src->CopyTo(dst);
    GaussianFillerHorizon3x3(dst, mask);
    GaussianFillerVertical3x3(dst, mask);
}

void CIBEffectTool::GaussianFiller3x3(CIBImageRAW8_8* img, CIBImageY8* mask)
{
    CIBImageRAW8_8 view;
    borrow(view, img);
    GaussianFiller3x3(&view, img, mask);
}

// ---- 16-bit passes ----

void CIBEffectTool::ResizeAveHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    if (!hasPixels(src) || !hasPixels(dst))
        return;
    const AverageTaps taps(src->GetWidth(), dst->GetWidth());
    const int rows = std::min(src->GetHeight(), dst->GetHeight());
    std::vector<double> wide(static_cast<std::size_t>(src->GetWidth()) * 3 + 1);
    for (int y = 0; y < rows; ++y)
        areaRow(src->PictureRow(y), src->GetWidth(), taps.taps.data(), taps.first.data(), dst->PictureRow(y),
                dst->GetWidth(), wide.data());
}

// The vertical average carries each output row's end boundary, H / h x
// (i + 1), to the next row as its start: the same boundaries the horizontal
// pass computes afresh, so both passes cover and weight alike. Contributions
// are truncated one by one; their sum never passes 65280 since the weights
// of a row add up to one.
void CIBEffectTool::ResizeAveVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    if (!hasPixels(src) || !hasPixels(dst))
        return;
    const AverageTaps taps(src->GetHeight(), dst->GetHeight());
    const int width = std::min(src->GetWidth(), dst->GetWidth());
    const std::size_t rowLength = static_cast<std::size_t>(width) * 3;
    std::vector<std::int32_t> sums(rowLength);
    for (int i = 0; i < dst->GetHeight(); ++i) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int t = taps.first[static_cast<std::size_t>(i)]; t < taps.first[static_cast<std::size_t>(i) + 1]; ++t) {
            const Tap& tap = taps.taps[static_cast<std::size_t>(t)];
            addScaledRow(src->PictureRow(tap.index), tap.weight, sums.data(), rowLength);
        }
        std::uint16_t* out = dst->PictureRow(i);
        for (std::size_t k = 0; k < rowLength; ++k)
            out[k] = static_cast<std::uint16_t>(std::min(sums[k], kFull16));
    }
}

// ---- linear passes of either kind ----

namespace {

// The top level of a channel: 65280 in the working image, 255 in grey.
template <typename Img>
constexpr int topLevel()
{
    return sizeof(typename Img::Element) == 2 ? kFull16 : 255;
}

template <typename Img>
typename Img::Element interpolateLevel(int a, int b, double f)
{
    return static_cast<typename Img::Element>(
        std::clamp<std::int64_t>(a + static_cast<std::int64_t>((b - a) * f), 0, topLevel<Img>()));
}

// A side of the same length is copied; otherwise each output pixel samples
// at (i + 0.5) x source / target - 0.5.
template <typename Img>
void linearHorizontal(Img* src, Img* dst)
{
    if (!hasPixels(src) || !hasPixels(dst))
        return;
    using T = typename Img::Element;
    constexpr int C = Img::kChannels;
    const int rows = std::min(src->GetHeight(), dst->GetHeight());
    if (src->GetWidth() == dst->GetWidth()) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(dst->PictureRow(y), src->PictureRow(y), static_cast<std::size_t>(src->GetWidth()) * C * sizeof(T));
        return;
    }
    const std::vector<LinearStep> steps = linearSteps(src->GetWidth(), dst->GetWidth(), 0.5);
    for (int y = 0; y < rows; ++y) {
        const T* in = src->PictureRow(y);
        T* out = dst->PictureRow(y);
        if constexpr (sizeof(T) == 2) {
            linearRow(in, src->GetWidth(), steps.data(), out, dst->GetWidth());
            continue;
        }
        for (int x = 0; x < dst->GetWidth(); ++x) {
            const LinearStep& s = steps[static_cast<std::size_t>(x)];
            for (int c = 0; c < C; ++c)
                out[x * C + c] = s.single ? in[s.p * C + c]
                                          : interpolateLevel<Img>(in[s.p * C + c], in[(s.p + 1) * C + c], s.f);
        }
    }
}

template <typename Img>
void linearVertical(Img* src, Img* dst)
{
    if (!hasPixels(src) || !hasPixels(dst))
        return;
    using T = typename Img::Element;
    const int width = std::min(src->GetWidth(), dst->GetWidth());
    const std::size_t rowLength = static_cast<std::size_t>(width) * Img::kChannels;
    if (src->GetHeight() == dst->GetHeight()) {
        for (int y = 0; y < dst->GetHeight(); ++y)
            std::memcpy(dst->PictureRow(y), src->PictureRow(y), rowLength * sizeof(T));
        return;
    }
    const std::vector<LinearStep> steps = linearSteps(src->GetHeight(), dst->GetHeight(), 0.5);
    for (int y = 0; y < dst->GetHeight(); ++y) {
        const LinearStep& s = steps[static_cast<std::size_t>(y)];
        const T* a = src->PictureRow(s.p);
        T* out = dst->PictureRow(y);
        if (s.single) {
            std::memcpy(out, a, rowLength * sizeof(T));
            continue;
        }
        const T* b = src->PictureRow(s.p + 1);
        if constexpr (sizeof(T) == 2)
            interpolateRows(a, b, s.f, out, rowLength);
        else
            for (std::size_t k = 0; k < rowLength; ++k)
                out[k] = interpolateLevel<Img>(a[k], b[k], s.f);
    }
}

} // namespace

void CIBEffectTool::ResizeLinearHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    linearHorizontal(src, dst);
}

void CIBEffectTool::ResizeLinearVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    linearVertical(src, dst);
}

void CIBEffectTool::ResizeLinearHorizon(CIBImageY8* src, CIBImageY8* dst)
{
    linearHorizontal(src, dst);
}

void CIBEffectTool::ResizeLinearVertical(CIBImageY8* src, CIBImageY8* dst)
{
    linearVertical(src, dst);
}

// ---- grey passes ----

void CIBEffectTool::ResizeAveHorizon(CIBImageY8* src, CIBImageY8* dst)
{
    if (!hasPixels(src) || !hasPixels(dst))
        return;
    const AverageTaps taps(src->GetWidth(), dst->GetWidth());
    const int rows = std::min(src->GetHeight(), dst->GetHeight());
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = src->PictureRow(y);
        std::uint8_t* out = dst->PictureRow(y);
        for (int i = 0; i < dst->GetWidth(); ++i) {
            double sum = 0;
            for (int t = taps.first[static_cast<std::size_t>(i)]; t < taps.first[static_cast<std::size_t>(i) + 1]; ++t)
                sum += in[taps.taps[static_cast<std::size_t>(t)].index] * taps.taps[static_cast<std::size_t>(t)].weight;
            out[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(sum + 0.5), 0, 255));
        }
    }
}

void CIBEffectTool::ResizeAveVertical(CIBImageY8* src, CIBImageY8* dst)
{
    if (!hasPixels(src) || !hasPixels(dst))
        return;
    const AverageTaps taps(src->GetHeight(), dst->GetHeight());
    const int width = std::min(src->GetWidth(), dst->GetWidth());
    std::vector<double> sums(static_cast<std::size_t>(width));
    for (int i = 0; i < dst->GetHeight(); ++i) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int t = taps.first[static_cast<std::size_t>(i)]; t < taps.first[static_cast<std::size_t>(i) + 1]; ++t) {
            const Tap& tap = taps.taps[static_cast<std::size_t>(t)];
            const std::uint8_t* in = src->PictureRow(tap.index);
            for (int x = 0; x < width; ++x)
                sums[static_cast<std::size_t>(x)] += in[x] * tap.weight;
        }
        std::uint8_t* out = dst->PictureRow(i);
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(sums[static_cast<std::size_t>(x)] + 0.5), 0, 255));
    }
}

// ---- mask-aware 16-bit passes ----

void CIBEffectTool::ResizeAveHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask)
{
    if (!hasPixels(src) || !hasPixels(dst) || !hasPixels(mask))
        return;
    const AverageTaps taps(src->GetWidth(), dst->GetWidth());
    const std::vector<int> mcol = proportionalMap(mask->GetWidth(), src->GetWidth(), false);
    const std::vector<int> mrow = proportionalMap(mask->GetHeight(), src->GetHeight(), false);
    const int rows = std::min(src->GetHeight(), dst->GetHeight());
    for (int y = 0; y < rows; ++y) {
        const std::uint16_t* in = src->PictureRow(y);
        const std::uint8_t* m = mask->PictureRow(std::min(mrow[static_cast<std::size_t>(y)], mask->GetHeight() - 1));
        std::uint16_t* out = dst->PictureRow(y);
        auto read = [&](int index, int c) { return in[index * 3 + c]; };
        auto isBackground = [&](int index) {
            return m[std::min(mcol[static_cast<std::size_t>(index)], mask->GetWidth() - 1)] == 0;
        };
        for (int i = 0; i < dst->GetWidth(); ++i)
            maskedAverage(taps.taps.data() + taps.first[static_cast<std::size_t>(i)],
                          taps.taps.data() + taps.first[static_cast<std::size_t>(i) + 1], read, isBackground,
                          out + i * 3);
    }
}

void CIBEffectTool::ResizeAveVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask)
{
    if (!hasPixels(src) || !hasPixels(dst) || !hasPixels(mask))
        return;
    const AverageTaps taps(src->GetHeight(), dst->GetHeight());
    const std::vector<int> mcol = proportionalMap(mask->GetWidth(), src->GetWidth(), false);
    const std::vector<int> mrow = proportionalMap(mask->GetHeight(), src->GetHeight(), false);
    const int width = std::min(src->GetWidth(), dst->GetWidth());
    for (int i = 0; i < dst->GetHeight(); ++i) {
        std::uint16_t* out = dst->PictureRow(i);
        const Tap* begin = taps.taps.data() + taps.first[static_cast<std::size_t>(i)];
        const Tap* end = taps.taps.data() + taps.first[static_cast<std::size_t>(i) + 1];
        for (int x = 0; x < width; ++x) {
            const int maskColumn = std::min(mcol[static_cast<std::size_t>(x)], mask->GetWidth() - 1);
            auto read = [&](int row, int c) { return src->PictureRow(row)[x * 3 + c]; };
            auto isBackground = [&](int row) {
                return mask->PictureRow(std::min(mrow[static_cast<std::size_t>(row)], mask->GetHeight() - 1))[maskColumn] == 0;
            };
            maskedAverage(begin, end, read, isBackground, out + x * 3);
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = std::min<std::uint16_t>(out[x * 3 + c], kFull16);
        }
    }
}

void CIBEffectTool::ResizeLinearHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask)
{
    if (!hasPixels(src) || !hasPixels(dst) || !hasPixels(mask))
        return;
    const std::vector<LinearStep> steps = linearSteps(src->GetWidth(), dst->GetWidth(), 0.5);
    const std::vector<int> mcol = proportionalMap(mask->GetWidth(), src->GetWidth(), false);
    const std::vector<int> mrow = proportionalMap(mask->GetHeight(), src->GetHeight(), false);
    const int rows = std::min(src->GetHeight(), dst->GetHeight());
    for (int y = 0; y < rows; ++y) {
        const std::uint16_t* in = src->PictureRow(y);
        const std::uint8_t* m = mask->PictureRow(std::min(mrow[static_cast<std::size_t>(y)], mask->GetHeight() - 1));
        auto background = [&](int column) {
            return m[std::min(mcol[static_cast<std::size_t>(column)], mask->GetWidth() - 1)] == 0;
        };
        std::uint16_t* out = dst->PictureRow(y);
        for (int x = 0; x < dst->GetWidth(); ++x) {
            const LinearStep& s = steps[static_cast<std::size_t>(x)];
            int from = s.p;
            bool blend = !s.single;
            if (blend) {
                const bool first = background(s.p);
                const bool second = background(s.p + 1);
                if (first != second) {
                    from = first ? s.p : s.p + 1;
                    blend = false;
                }
            }
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = blend ? interpolate16(in[s.p * 3 + c], in[(s.p + 1) * 3 + c], s.f) : in[from * 3 + c];
        }
    }
}

void CIBEffectTool::ResizeLinearVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask)
{
    if (!hasPixels(src) || !hasPixels(dst) || !hasPixels(mask))
        return;
    const std::vector<LinearStep> steps = linearSteps(src->GetHeight(), dst->GetHeight(), 0.5);
    const std::vector<int> mcol = proportionalMap(mask->GetWidth(), src->GetWidth(), false);
    const std::vector<int> mrow = proportionalMap(mask->GetHeight(), src->GetHeight(), false);
    const int width = std::min(src->GetWidth(), dst->GetWidth());
    for (int y = 0; y < dst->GetHeight(); ++y) {
        const LinearStep& s = steps[static_cast<std::size_t>(y)];
        const std::uint16_t* a = src->PictureRow(s.p);
        std::uint16_t* out = dst->PictureRow(y);
        if (s.single) {
            std::memcpy(out, a, static_cast<std::size_t>(width) * 3 * sizeof(std::uint16_t));
            continue;
        }
        const std::uint16_t* b = src->PictureRow(s.p + 1);
        const std::uint8_t* ma = mask->PictureRow(std::min(mrow[static_cast<std::size_t>(s.p)], mask->GetHeight() - 1));
        const std::uint8_t* mb = mask->PictureRow(std::min(mrow[static_cast<std::size_t>(s.p) + 1], mask->GetHeight() - 1));
        for (int x = 0; x < width; ++x) {
            const int j = std::min(mcol[static_cast<std::size_t>(x)], mask->GetWidth() - 1);
            const bool first = ma[j] == 0;
            const bool second = mb[j] == 0;
            for (int c = 0; c < 3; ++c) {
                const std::size_t k = static_cast<std::size_t>(x) * 3 + c;
                out[k] = first == second ? interpolate16(a[k], b[k], s.f) : (first ? a[k] : b[k]);
            }
        }
    }
}

// ---- two-pass resizes ----

namespace {

// A temporary of width x the source's height takes the horizontal pass; the
// destination is made only after it, so in the one-image forms the source
// may be the destination's own, about to be released, buffer.
template <typename Img, typename Horizontal, typename Vertical>
void twoPass(Img* src, Img* dst, int width, int height, Horizontal horizontal, Vertical vertical)
{
    if (!hasPixels(src) || !dst)
        return;
    Img temporary;
    temporary.SetColorSpace(src->GetColorSpace());
    temporary.CreateToOverwrite(width, src->GetHeight());
    horizontal(src, &temporary, width < src->GetWidth());
    adoptSpace(src, dst);
    dst->CreateToOverwrite(width, height);
    vertical(&temporary, dst, height < src->GetHeight());
}

// ResizeFast's two passes without a temporary of the whole picture: the
// horizontal pass fills a ring of rows as the vertical pass first needs
// them. Every row goes through the arithmetic of ResizeAveHorizon or
// ResizeLinearHorizon and then of ResizeAveVertical or ResizeLinearVertical,
// so the bytes are theirs. The destination must not share the source's
// pixels: it is made while the source is still read.
class StreamedResize {
public:
    StreamedResize(const CIBImageRAW8_8* src, int width, int height)
        : src(src), W(src->GetWidth()), H(src->GetHeight()), width(width), height(height)
    {
        if (width < W)
            columnTaps.emplace(W, width);
        else if (width != W)
            columnSteps = linearSteps(W, width, 0.5);
        if (height < H)
            rowTaps.emplace(H, height);
        else if (height != H)
            rowSteps = linearSteps(H, height, 0.5);
        // The most rows one output row reads at once.
        int span = 1;
        if (rowTaps)
            for (int i = 0; i < height; ++i) {
                const int first = rowTaps->first[static_cast<std::size_t>(i)];
                const int end = rowTaps->first[static_cast<std::size_t>(i) + 1];
                if (end > first)
                    span = std::max(span, rowTaps->taps[static_cast<std::size_t>(end) - 1].index
                                              - rowTaps->taps[static_cast<std::size_t>(first)].index + 1);
            }
        else if (!rowSteps.empty())
            span = 2;
        ring.SetColorSpace(src->GetColorSpace());
        ring.CreateToOverwrite(width, span);
        held.assign(static_cast<std::size_t>(span), -1);
        if (columnTaps)
            wide.resize(static_cast<std::size_t>(W) * 3 + 1);
    }

    // Whether the whole-picture temporary these passes replace could be
    // made: where it could not, the two-pass form reports the failure.
    static bool temporaryFits(int width, int sourceHeight)
    {
        return static_cast<std::int64_t>(width) * 6 * sourceHeight <= 0x7fffffff;
    }

    void run(CIBImageRAW8_8* dst)
    {
        const std::size_t rowLength = static_cast<std::size_t>(width) * 3;
        if (rowTaps) {
            std::vector<std::int32_t> sums(rowLength);
            for (int i = 0; i < height; ++i) {
                std::fill(sums.begin(), sums.end(), 0);
                for (int t = rowTaps->first[static_cast<std::size_t>(i)];
                     t < rowTaps->first[static_cast<std::size_t>(i) + 1]; ++t) {
                    const Tap& tap = rowTaps->taps[static_cast<std::size_t>(t)];
                    addScaledRow(horizontal(tap.index), tap.weight, sums.data(), rowLength);
                }
                std::uint16_t* out = dst->PictureRow(i);
                for (std::size_t k = 0; k < rowLength; ++k)
                    out[k] = static_cast<std::uint16_t>(std::min(sums[k], kFull16));
            }
            return;
        }
        for (int y = 0; y < height; ++y) {
            std::uint16_t* out = dst->PictureRow(y);
            if (rowSteps.empty()) {
                std::memcpy(out, horizontal(y), rowLength * sizeof(std::uint16_t));
                continue;
            }
            const LinearStep& s = rowSteps[static_cast<std::size_t>(y)];
            if (s.single) {
                std::memcpy(out, horizontal(s.p), rowLength * sizeof(std::uint16_t));
                continue;
            }
            const std::uint16_t* a = horizontal(s.p);
            interpolateRows(a, horizontal(s.p + 1), s.f, out, rowLength);
        }
    }

private:
    // Source row y after the horizontal pass.
    const std::uint16_t* horizontal(int y)
    {
        const std::size_t slot = static_cast<std::size_t>(y) % held.size();
        std::uint16_t* out = ring.PictureRow(static_cast<int>(slot));
        if (held[slot] == y)
            return out;
        held[slot] = y;
        const std::uint16_t* in = src->PictureRow(y);
        if (columnTaps)
            areaRow(in, W, columnTaps->taps.data(), columnTaps->first.data(), out, width, wide.data());
        else if (!columnSteps.empty())
            linearRow(in, W, columnSteps.data(), out, width);
        else
            std::memcpy(out, in, static_cast<std::size_t>(W) * 3 * sizeof(std::uint16_t));
        return out;
    }

    const CIBImageRAW8_8* src;
    const int W, H, width, height;
    std::optional<AverageTaps> columnTaps, rowTaps;
    std::vector<LinearStep> columnSteps, rowSteps;
    CIBImageRAW8_8 ring;
    std::vector<int> held;   // the source row each ring slot holds, -1 for none
    std::vector<double> wide;
};

// The plain ResizeFast of the working image through StreamedResize; false
// where the two-pass form must run instead.
bool streamedResizeFast(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height)
{
    if (!hasPixels(src) || !dst || width <= 0 || height <= 0 || !separateBuffers(src, dst)
        || !StreamedResize::temporaryFits(width, src->GetHeight()))
        return false;
    StreamedResize resize(src, width, height);
    adoptSpace(src, dst);
    dst->CreateToOverwrite(width, height);
    resize.run(dst);
    return true;
}

} // namespace

namespace {

// The plain passes of either image kind: area average where a side shrinks,
// linear otherwise.
auto plainHorizontal(CIBEffectTool& tool)
{
    return [&tool](auto* s, auto* d, bool shrink) {
        shrink ? tool.ResizeAveHorizon(s, d) : tool.ResizeLinearHorizon(s, d);
    };
}

auto plainVertical(CIBEffectTool& tool)
{
    return [&tool](auto* s, auto* d, bool shrink) {
        shrink ? tool.ResizeAveVertical(s, d) : tool.ResizeLinearVertical(s, d);
    };
}

} // namespace

void CIBEffectTool::ResizeFast(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height)
{
    if (!streamedResizeFast(src, dst, width, height))
        twoPass(src, dst, width, height, plainHorizontal(*this), plainVertical(*this));
}

void CIBEffectTool::ResizeFast(CIBImageRAW8_8* img, int width, int height)
{
    // An image that owns its pixels gets a new buffer filled from the old
    // one, which is released only afterwards; a borrowed buffer keeps the
    // two-pass form, which may write the result back into it.
    if (img->GetOwnerFlag() == 1) {
        CIBImageRAW8_8 resized;
        resized.SetColorSpace(img->GetColorSpace());
        if (streamedResizeFast(img, &resized, width, height)) {
            img->Swap(resized);
            return;
        }
    }
    CIBImageRAW8_8 view;
    borrow(view, img);
    ResizeFast(&view, img, width, height);
}

void CIBEffectTool::ResizeFast(CIBImageY8* src, CIBImageY8* dst, int width, int height)
{
    twoPass(src, dst, width, height, plainHorizontal(*this), plainVertical(*this));
}

void CIBEffectTool::ResizeFast(CIBImageY8* img, int width, int height)
{
    CIBImageY8 view;
    borrow(view, img);
    ResizeFast(&view, img, width, height);
}

void CIBEffectTool::ResizeFast(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height, CIBImageY8* mask)
{
    twoPass(src, dst, width, height,
            [this, mask](CIBImageRAW8_8* s, CIBImageRAW8_8* d, bool shrink) {
                shrink ? ResizeAveHorizon(s, d, mask) : ResizeLinearHorizon(s, d, mask);
            },
            [this, mask](CIBImageRAW8_8* s, CIBImageRAW8_8* d, bool shrink) {
                shrink ? ResizeAveVertical(s, d, mask) : ResizeLinearVertical(s, d, mask);
            });
}

void CIBEffectTool::ResizeFast(CIBImageRAW8_8* img, int width, int height, CIBImageY8* mask)
{
    CIBImageRAW8_8 view;
    borrow(view, img);
    ResizeFast(&view, img, width, height, mask);
}

// ---- nearest neighbour with the mask ----

void CIBEffectTool::ResizeNN(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height, CIBImageY8* mask)
{
    if (!hasPixels(src) || !dst || !hasPixels(mask))
        return;
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const int MW = mask->GetWidth();
    const int MH = mask->GetHeight();
    const std::vector<int> sourceColumn = proportionalMap(W, width, false);
    const std::vector<int> sourceRow = proportionalMap(H, height, false);
    const std::vector<int> maskOfSourceColumn = proportionalMap(MW, W, false);
    const std::vector<int> maskOfOutputColumn = proportionalMap(MW, width, false);
    const std::vector<int> maskOfSourceRow = proportionalMap(MH, H, false);
    const std::vector<int> maskOfOutputRow = proportionalMap(MH, height, false);
    auto at = [&](int row, int column) {
        return mask->PictureRow(std::min(row, MH - 1))[std::min(column, MW - 1)];
    };
    CIBImageRAW8_8 temporary;
    temporary.SetColorSpace(src->GetColorSpace());
    temporary.CreateToOverwrite(width, H);
    for (int r = 0; r < H; ++r) {
        const std::uint16_t* in = src->PictureRow(r);
        std::uint16_t* out = temporary.PictureRow(r);
        const int maskRow = maskOfSourceRow[static_cast<std::size_t>(r)];
        for (int x = 0; x < width; ++x) {
            int j = sourceColumn[static_cast<std::size_t>(x)];
            if (at(maskRow, maskOfOutputColumn[static_cast<std::size_t>(x)]) == 0
                && at(maskRow, maskOfSourceColumn[static_cast<std::size_t>(j)]) != 0 && j + 1 < W)
                ++j;
            std::memcpy(out + x * 3, in + j * 3, 3 * sizeof(std::uint16_t));
        }
    }
    adoptSpace(src, dst);
    dst->CreateToOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint16_t* out = dst->PictureRow(y);
        const int row = sourceRow[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            int r = row;
            const int maskColumn = maskOfOutputColumn[static_cast<std::size_t>(x)];
            if (at(maskOfOutputRow[static_cast<std::size_t>(y)], maskColumn) == 0
                && at(maskOfSourceRow[static_cast<std::size_t>(r)], maskColumn) != 0 && r + 1 < H)
                ++r;
            std::memcpy(out + x * 3, temporary.PictureRow(r) + x * 3, 3 * sizeof(std::uint16_t));
        }
    }
}

void CIBEffectTool::ResizeNN(CIBImageRAW8_8* img, int width, int height, CIBImageY8* mask)
{
    CIBImageRAW8_8 view;
    borrow(view, img);
    ResizeNN(&view, img, width, height, mask);
}

// ---- shrink, blur, grow ----

void CIBEffectTool::ExpandShrinkBlur(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height,
                                     CIBImageY8* mask)
{
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    if (width <= 0 || height <= 0 || W < width || H < height)
        throw CIBException(CIBException::kIncomplete);
    src->CopyTo(dst);
    if (width == W && height == H) {
        GaussianFillerHorizon3x3(dst, mask);
        GaussianFillerVertical3x3(dst, mask);
        return;
    }
    ResizeFast(dst, width, height, mask);
    {
        CIBImageY8 small;
        ResizeFast(mask, &small, width, height);
        GaussianFiller3x3(dst, &small);
    }
    while (2 * static_cast<std::int64_t>(dst->GetWidth()) <= W && 2 * static_cast<std::int64_t>(dst->GetHeight()) <= H) {
        ResizeNN(dst, 2 * dst->GetWidth(), 2 * dst->GetHeight(), mask);
        GaussianFiller3x3(dst, mask);
    }
    ResizeFast(dst, W, H, mask);
}

void CIBEffectTool::ExpandShrinkBlur(CIBImageRAW8_8* img, int width, int height, CIBImageY8* mask)
{
    CIBImageRAW8_8 working;
    img->CopyTo(&working);
    ExpandShrinkBlur(&working, img, width, height, mask);
}

// ---- bilinear resize and doubling ----

void CIBEffectTool::LinearResize(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height)
{
    if (width <= 0 || height <= 0)
        throw CIBException(CIBException::kIncomplete);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    if (width == W && height == H) {
        src->CopyTo(dst);
        return;
    }
    if (!hasPixels(src))
        return;
    if (W < width && H < height) {
        CIBImageRAW8_8 temporary;
        temporary.SetColorSpace(src->GetColorSpace());
        temporary.CreateToOverwrite(width, H);
        const std::vector<LinearStep> columns = linearSteps(W, width, 0.0);
        for (int y = 0; y < H; ++y) {
            const std::uint16_t* in = src->PictureRow(y);
            std::uint16_t* out = temporary.PictureRow(y);
            for (int x = 0; x < width; ++x) {
                const LinearStep& s = columns[static_cast<std::size_t>(x)];
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = s.single ? in[s.p * 3 + c]
                        : static_cast<std::uint16_t>(in[s.p * 3 + c]
                              + static_cast<std::int64_t>((in[(s.p + 1) * 3 + c] - in[s.p * 3 + c]) * s.f));
            }
        }
        adoptSpace(src, dst);
        dst->CreateToOverwrite(width, height);
        const std::vector<LinearStep> rows = linearSteps(H, height, 0.0);
        const std::size_t rowLength = static_cast<std::size_t>(width) * 3;
        for (int y = 0; y < height; ++y) {
            const LinearStep& s = rows[static_cast<std::size_t>(y)];
            const std::uint16_t* a = temporary.PictureRow(s.p);
            std::uint16_t* out = dst->PictureRow(y);
            if (s.single) {
                std::memcpy(out, a, rowLength * sizeof(std::uint16_t));
                continue;
            }
            const std::uint16_t* b = temporary.PictureRow(s.p + 1);
            for (std::size_t k = 0; k < rowLength; ++k)
                out[k] = static_cast<std::uint16_t>(a[k] + static_cast<std::int64_t>((b[k] - a[k]) * s.f));
        }
        return;
    }
    // One bilinear pass; the source is read before the destination is made
    // only through the caller's copy in the one-image form.
    std::vector<int> bx(static_cast<std::size_t>(width));
    std::vector<double> fx(static_cast<std::size_t>(width));
    const double sxScale = static_cast<double>(W) / width;
    const double syScale = static_cast<double>(H) / height;
    for (int x = 0; x < width; ++x) {
        const double sx = sxScale * x;
        bx[static_cast<std::size_t>(x)] = static_cast<int>(sx);
        fx[static_cast<std::size_t>(x)] = sx - bx[static_cast<std::size_t>(x)];
    }
    adoptSpace(src, dst);
    dst->CreateToOverwrite(width, height);
    for (int y = 0; y < height; ++y) {
        const double sy = syScale * y;
        const int by = static_cast<int>(sy);
        const double fy = sy - by;
        const std::uint16_t* top = src->PictureRow(by);
        const std::uint16_t* bottom = by + 1 < H ? src->PictureRow(by + 1) : top;
        std::uint16_t* out = dst->PictureRow(y);
        for (int x = 0; x < width; ++x) {
            const int p = bx[static_cast<std::size_t>(x)];
            const double f = fx[static_cast<std::size_t>(x)];
            for (int c = 0; c < 3; ++c) {
                if (by + 1 >= H || p + 1 >= W) {
                    out[x * 3 + c] = top[p * 3 + c];
                    continue;
                }
                const double v = top[p * 3 + c] * (1 - f) * (1 - fy) + top[(p + 1) * 3 + c] * f * (1 - fy)
                    + bottom[p * 3 + c] * (1 - f) * fy + bottom[(p + 1) * 3 + c] * f * fy;
                out[x * 3 + c] = static_cast<std::uint16_t>(v);
            }
        }
    }
}

void CIBEffectTool::LinearResize(CIBImageRAW8_8* img, int width, int height)
{
    CIBImageRAW8_8 working;
    img->CopyTo(&working);
    LinearResize(&working, img, width, height);
}

namespace {

// One row doubled: even pixels copied, odd ones the floor of the mean of
// their neighbours, the last one a copy.
void doubleRow(const std::uint16_t* in, int width, std::uint16_t* out)
{
    for (int c = 0; c < width; ++c) {
        const std::uint16_t* p = in + static_cast<std::size_t>(c) * 3;
        std::uint16_t* q = out + static_cast<std::size_t>(c) * 6;
        const std::uint16_t* next = c + 1 < width ? p + 3 : p;
        for (int k = 0; k < 3; ++k) {
            q[k] = p[k];
            q[3 + k] = static_cast<std::uint16_t>((p[k] + next[k]) >> 1);
        }
    }
}

} // namespace

// The rows are doubled into a ring of two as the output rows need them.
// The destination must not share the source's pixels, since it is made
// while the source is still read; otherwise the whole widened picture is
// made first.
void CIBEffectTool::LinearResizeDouble(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    if (!hasPixels(src))
        return;
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const bool streamed = separateBuffers(src, dst);
    CIBImageRAW8_8 temporary;
    temporary.SetColorSpace(src->GetColorSpace());
    temporary.CreateToOverwrite(2 * W, streamed ? 2 : H);
    auto widened = [&](int y) {
        std::uint16_t* row = temporary.PictureRow(streamed ? y % 2 : y);
        if (streamed)
            doubleRow(src->PictureRow(y), W, row);
        return row;
    };
    if (!streamed)
        for (int y = 0; y < H; ++y)
            doubleRow(src->PictureRow(y), W, temporary.PictureRow(y));
    adoptSpace(src, dst);
    dst->CreateToOverwrite(2 * W, 2 * H);
    const std::size_t rowLength = static_cast<std::size_t>(2 * W) * 3;
    const std::uint16_t* a = widened(0);
    for (int c = 0; c < H; ++c) {
        std::memcpy(dst->PictureRow(2 * c), a, rowLength * sizeof(std::uint16_t));
        std::uint16_t* out = dst->PictureRow(2 * c + 1);
        if (c + 1 >= H) {
            std::memcpy(out, a, rowLength * sizeof(std::uint16_t));
            break;
        }
        const std::uint16_t* b = widened(c + 1);
        for (std::size_t k = 0; k < rowLength; ++k)
            out[k] = static_cast<std::uint16_t>((a[k] + b[k]) >> 1);
        a = b;
    }
}

void CIBEffectTool::LinearResizeDouble(CIBImageRAW8_8* img)
{
    // An image that owns its pixels gets a new buffer filled from the old
    // one; a borrowed buffer is read through a copy.
    if (img->GetOwnerFlag() == 1) {
        CIBImageRAW8_8 doubled;
        doubled.SetColorSpace(img->GetColorSpace());
        LinearResizeDouble(img, &doubled);
        if (hasPixels(img))
            img->Swap(doubled);
        return;
    }
    CIBImageRAW8_8 working;
    img->CopyTo(&working);
    LinearResizeDouble(&working, img);
}
