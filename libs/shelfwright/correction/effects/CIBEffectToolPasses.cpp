// The tool's one-direction resize passes: area average and linear, of the
// working and the grey image, and the mask-aware forms.

#include "CIBEffectTool.h"

#include "CIBEffectTool_p.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using namespace CIBEffectKernels;
using namespace CIBEffectToolSteps;

// ---- 16-bit passes ----

void CIBEffectTool::ResizeAveHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    if (!hasPixels(src) || !hasPixels(dst))
        return;
    // The taps depend on the two widths alone, so one set serves every row.
    const AverageTaps taps(src->GetWidth(), dst->GetWidth());
    // Only rows that both images have are processed; further rows of dst keep their content.
    const int rows = std::min(src->GetHeight(), dst->GetHeight());
    // Scratch space for areaRow, allocated once and reused by each row.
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
    // One running total per channel of the output row. Adding whole source rows to it reads the
    // source along its rows instead of jumping down a column for each pixel.
    std::vector<std::int32_t> sums(rowLength);
    for (int i = 0; i < dst->GetHeight(); ++i) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int t = taps.first[static_cast<std::size_t>(i)]; t < taps.first[static_cast<std::size_t>(i) + 1]; ++t) {
            const Tap& tap = taps.taps[static_cast<std::size_t>(t)];
            // Each product loses its fraction before it is added. Two rows of 1001 at weight 0.5
            // give 500 + 500 = 1000, one level below the exact mean.
            addScaledRow(src->PictureRow(tap.index), tap.weight, sums.data(), rowLength);
        }
        std::uint16_t* out = dst->PictureRow(i);
        // An element can hold up to 65535, so the cap keeps the output at the top level of the
        // working image.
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

// The difference is scaled and truncated towards zero, then added to a. A negative f extrapolates
// beyond a, so the clamp has to come before the narrowing cast: in grey, a = 10, b = 200 and f =
// -0.25 give 10 - 47 = -37, which is stored as 0 but would wrap to 219 without the clamp.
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
    // Equal widths need no sampling, so the rows are copied byte for byte.
    if (src->GetWidth() == dst->GetWidth()) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(dst->PictureRow(y), src->PictureRow(y), static_cast<std::size_t>(src->GetWidth()) * C * sizeof(T));
        return;
    }
    // Computed once for all rows. Going from 4 to 8 pixels, output 3 samples at 3.5 x 4 / 8 - 0.5
    // = 1.25, a quarter of the way from source pixel 1 to pixel 2.
    const std::vector<LinearStep> steps = linearSteps(src->GetWidth(), dst->GetWidth(), 0.5);
    for (int y = 0; y < rows; ++y) {
        const T* in = src->PictureRow(y);
        T* out = dst->PictureRow(y);
        // linearRow takes 16-bit R, G, B rows only, so this branch must be discarded at compile
        // time for the grey image, which goes on to the loop below.
        if constexpr (sizeof(T) == 2) {
            linearRow(in, src->GetWidth(), steps.data(), out, dst->GetWidth());
            continue;
        }
        for (int x = 0; x < dst->GetWidth(); ++x) {
            const LinearStep& s = steps[static_cast<std::size_t>(x)];
            // A single sample takes pixel p alone and must not touch p + 1, which may lie past the
            // end of the row.
            for (int c = 0; c < C; ++c)
                out[x * C + c] = s.single ? in[s.p * C + c]
                                          : interpolateLevel<Img>(in[s.p * C + c], in[(s.p + 1) * C + c], s.f);
        }
    }
}

// The vertical counterpart of linearHorizontal: one step holds for a whole output row, so two
// source rows are blended element by element and the channels need no separate handling. Columns
// beyond the narrower image are not written.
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
        // A row with a single sample is copied before b is formed, because row p + 1 may not
        // exist.
        if (s.single) {
            std::memcpy(out, a, rowLength * sizeof(T));
            continue;
        }
        const T* b = src->PictureRow(s.p + 1);
        // The 16-bit rows use the shared row loop and grey uses interpolateLevel; both truncate
        // the step and clamp it to their top level.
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
    // Forwards to the template shared with the grey overload; the 16-bit element type selects
    // linearRow and the top level 65280.
    linearHorizontal(src, dst);
}

void CIBEffectTool::ResizeLinearVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    linearVertical(src, dst);
}

void CIBEffectTool::ResizeLinearHorizon(CIBImageY8* src, CIBImageY8* dst)
{
    // Here the 8-bit element type selects the per-pixel loop and the top level 255.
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
            // Unlike the 16-bit average, grey keeps the fractions in a double and rounds once at
            // the end. Levels 101 and 102 at weight 0.5 give 101.5, stored as 102; truncating each
            // product would give 50 + 51 = 101.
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
    // The totals stay in double until all taps of the output row are in, so this pass rounds once
    // per pixel, like the horizontal one.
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

namespace {

// The mask column and row of every source column and row, read by each
// mask-aware pass.
struct MaskMaps {
    // Both are indexed by source position, never by output position, since the mask decides which
    // source pixels may contribute. The order of the fields matters: maskMaps fills them by
    // position.
    std::vector<int> column, row;
};

MaskMaps maskMaps(const CIBImageRAW8_8* src, const CIBImageY8* mask)
{
    // Each pass builds the maps from the size of its own src, so an intermediate picture with only
    // one side resized still finds its mask cells.
    return {proportionalMap(mask->GetWidth(), src->GetWidth(), false),
            proportionalMap(mask->GetHeight(), src->GetHeight(), false)};
}

} // namespace

void CIBEffectTool::ResizeAveHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask)
{
    if (!hasPixels(src) || !hasPixels(dst) || !hasPixels(mask))
        return;
    const AverageTaps taps(src->GetWidth(), dst->GetWidth());
    const MaskMaps maps = maskMaps(src, mask);
    const std::vector<int>& mcol = maps.column;
    const std::vector<int>& mrow = maps.row;
    const int rows = std::min(src->GetHeight(), dst->GetHeight());
    for (int y = 0; y < rows; ++y) {
        const std::uint16_t* in = src->PictureRow(y);
        // The mask row is fixed for the whole image row, so isBackground only has to look up a
        // column. The minimum keeps a mapped index inside the mask.
        const std::uint8_t* m = mask->PictureRow(std::min(mrow[static_cast<std::size_t>(y)], mask->GetHeight() - 1));
        std::uint16_t* out = dst->PictureRow(y);
        // maskedAverage knows only tap indices. These two lambdas turn an index into a pixel of
        // this row and its mask cell; the vertical pass supplies lambdas that take a row instead,
        // so both directions share one averaging routine.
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
    const MaskMaps maps = maskMaps(src, mask);
    const std::vector<int>& mcol = maps.column;
    const std::vector<int>& mrow = maps.row;
    const int width = std::min(src->GetWidth(), dst->GetWidth());
    for (int i = 0; i < dst->GetHeight(); ++i) {
        std::uint16_t* out = dst->PictureRow(i);
        // The tap range belongs to the output row and is the same for each of its columns; only
        // the mask answers differ from column to column.
        const Tap* begin = taps.taps.data() + taps.first[static_cast<std::size_t>(i)];
        const Tap* end = taps.taps.data() + taps.first[static_cast<std::size_t>(i) + 1];
        for (int x = 0; x < width; ++x) {
            const int maskColumn = std::min(mcol[static_cast<std::size_t>(x)], mask->GetWidth() - 1);
            // Here the index is a source row while the column x stays fixed.
            auto read = [&](int row, int c) { return src->PictureRow(row)[x * 3 + c]; };
            auto isBackground = [&](int row) {
                return mask->PictureRow(std::min(mrow[static_cast<std::size_t>(row)], mask->GetHeight() - 1))[maskColumn] == 0;
            };
            maskedAverage(begin, end, read, isBackground, out + x * 3);
            // Holds each channel at the top level of the working image.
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
    const MaskMaps maps = maskMaps(src, mask);
    const std::vector<int>& mcol = maps.column;
    const std::vector<int>& mrow = maps.row;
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
            // Only a sample between two pixels consults the mask; a single one is copied whatever
            // its cell holds.
            if (blend) {
                const bool first = background(s.p);
                const bool second = background(s.p + 1);
                // Where just one of the two pixels is background, that one is copied whole and the
                // fraction is ignored, so no blend crosses the edge of the subject. With p = 4 on
                // subject, 5 on background and f = 0.25, the output is pixel 5 although 4 is
                // nearer. Two subject or two background pixels are blended as usual.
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
    const MaskMaps maps = maskMaps(src, mask);
    const std::vector<int>& mcol = maps.column;
    const std::vector<int>& mrow = maps.row;
    const int width = std::min(src->GetWidth(), dst->GetWidth());
    for (int y = 0; y < dst->GetHeight(); ++y) {
        const LinearStep& s = steps[static_cast<std::size_t>(y)];
        const std::uint16_t* a = src->PictureRow(s.p);
        std::uint16_t* out = dst->PictureRow(y);
        // A single row is copied without asking the mask. Leaving here also keeps s.p + 1 from
        // being used as a row or as a map index when it may be past the end.
        if (s.single) {
            std::memcpy(out, a, static_cast<std::size_t>(width) * 3 * sizeof(std::uint16_t));
            continue;
        }
        const std::uint16_t* b = src->PictureRow(s.p + 1);
        // The mask rows of the two source rows. With a mask lower than the image both can be the
        // same row; the flags then agree everywhere and the whole output row is blended.
        const std::uint8_t* ma = mask->PictureRow(std::min(mrow[static_cast<std::size_t>(s.p)], mask->GetHeight() - 1));
        const std::uint8_t* mb = mask->PictureRow(std::min(mrow[static_cast<std::size_t>(s.p) + 1], mask->GetHeight() - 1));
        for (int x = 0; x < width; ++x) {
            const int j = std::min(mcol[static_cast<std::size_t>(x)], mask->GetWidth() - 1);
            const bool first = ma[j] == 0;
            const bool second = mb[j] == 0;
            for (int c = 0; c < 3; ++c) {
                const std::size_t k = static_cast<std::size_t>(x) * 3 + c;
                // The same rule as in the horizontal pass, decided for each column: equal flags
                // blend, and unequal ones copy the background pixel. One output row can therefore
                // mix blended pixels with pixels copied from either source row.
                out[k] = first == second ? interpolate16(a[k], b[k], s.f) : (first ? a[k] : b[k]);
            }
        }
    }
}
