// The background blur's quick form, for previews: integer passes over the
// picture at its own size, written to be vectorised.

#include "CIBEffects.h"

#include "CIBEffectKernels_p.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace CIBEffectKernels;

namespace {

// ThreadSanitizer's runtime is not ready when the loader runs the clones'
// resolvers in a program that links this statically: one plain copy there.
#if defined(__SANITIZE_THREAD__)
#define QUICK_BLUR_TARGETS
#else
#define QUICK_BLUR_TARGETS __attribute__((target_clones("avx2", "default")))
#endif

// The row loops, one copy per instruction set.
QUICK_BLUR_TARGETS void addBandRow(const std::uint16_t* __restrict in, const std::uint32_t* __restrict flags,
                                   std::uint32_t* __restrict sum, std::uint32_t* __restrict all, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        sum[k] += in[k] * flags[k];
        all[k] += in[k];
    }
}

// At most 65280 x 256 x 256 + 32768: within 32 bits, and shifted back never
// above 65280.
QUICK_BLUR_TARGETS void interpolateRow(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b,
                                       std::uint32_t fb, std::uint16_t* __restrict out, std::size_t count)
{
    const std::uint32_t fa = 256 - fb;
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<std::uint16_t>((a[k] * fa + b[k] * fb + 32768) >> 16);
}

QUICK_BLUR_TARGETS void blendRow(const std::uint16_t* __restrict in, const std::uint32_t* __restrict alpha,
                                 std::uint16_t* __restrict out, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<std::uint16_t>((in[k] * alpha[k] + out[k] * (256 - alpha[k]) + 128) >> 8);
}

// The mask cell of every picture column (or row), as the full form reads it.
std::vector<int> maskCells(int maskLength, int length)
{
    std::vector<int> cells(static_cast<std::size_t>(length));
    const double scale = static_cast<double>(maskLength) / length;
    for (int i = 0; i < length; ++i)
        cells[static_cast<std::size_t>(i)] = std::min(static_cast<int>(scale * i), maskLength - 1);
    return cells;
}

// The first picture column (or row) of each of `cells` cells over `length`,
// with the end as the last entry.
std::vector<int> cellStarts(int length, int cells)
{
    std::vector<int> starts(static_cast<std::size_t>(cells) + 1);
    for (int i = 0; i <= cells; ++i)
        starts[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<std::int64_t>(length) * i / cells);
    return starts;
}

// A small R, G, B picture of 32-bit channels.
struct Cells {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    Cells(int width, int height)
        : width(width), height(height), rgb(static_cast<std::size_t>(width) * height * 3)
    {
    }
    std::uint32_t* at(int x, int y) { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

// The mean of the background pixels of each cell; a cell without background
// takes the mean of its neighbours that have some, spreading inwards, so no
// subject colour reaches the blur. A picture without background is
// averaged whole.
Cells backgroundCells(CIBImageRAW8_8* src, CIBImageY8* mask, int width, int height)
{
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const std::vector<int> xs = cellStarts(W, width);
    const std::vector<int> ys = cellStarts(H, height);
    const std::vector<int> maskColumn = maskCells(mask->GetWidth(), W);
    const std::vector<int> maskRow = maskCells(mask->GetHeight(), H);
    const std::size_t rowLength = static_cast<std::size_t>(W) * 3;
    Cells sums(width, height);
    Cells plain(width, height);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(width) * height, 0);
    // The rows of one band of cells summed down each column: the background
    // levels, all levels and the background pixels.
    std::vector<std::uint32_t> columnSums(rowLength), columnAll(rowLength), columnCounts(static_cast<std::size_t>(W));
    // 1 for each background channel (and pixel) of the mask row read last.
    std::vector<std::uint32_t> background(rowLength), backgroundPixels(static_cast<std::size_t>(W));
    int flagged = -1;
    for (int j = 0; j < height; ++j) {
        std::fill(columnSums.begin(), columnSums.end(), 0);
        std::fill(columnAll.begin(), columnAll.end(), 0);
        std::fill(columnCounts.begin(), columnCounts.end(), 0);
        for (int y = ys[static_cast<std::size_t>(j)]; y < ys[static_cast<std::size_t>(j) + 1]; ++y) {
            if (maskRow[static_cast<std::size_t>(y)] != flagged) {
                flagged = maskRow[static_cast<std::size_t>(y)];
                const std::uint8_t* m = mask->PictureRow(flagged);
                for (int x = 0; x < W; ++x) {
                    const std::uint32_t flag = m[maskColumn[static_cast<std::size_t>(x)]] == 0;
                    backgroundPixels[static_cast<std::size_t>(x)] = flag;
                    background[static_cast<std::size_t>(x) * 3] = background[static_cast<std::size_t>(x) * 3 + 1]
                        = background[static_cast<std::size_t>(x) * 3 + 2] = flag;
                }
            }
            addBandRow(src->PictureRow(y), background.data(), columnSums.data(), columnAll.data(), rowLength);
            const std::uint32_t* pixels = backgroundPixels.data();
            std::uint32_t* count = columnCounts.data();
            for (int x = 0; x < W; ++x)
                count[x] += pixels[x];
        }
        const std::uint32_t rows = static_cast<std::uint32_t>(ys[static_cast<std::size_t>(j) + 1] - ys[static_cast<std::size_t>(j)]);
        for (int i = 0; i < width; ++i) {
            std::uint32_t background3[3] = {0, 0, 0}, all3[3] = {0, 0, 0}, n = 0;
            const int from = xs[static_cast<std::size_t>(i)], to = xs[static_cast<std::size_t>(i) + 1];
            for (int x = from; x < to; ++x) {
                for (int c = 0; c < 3; ++c) {
                    background3[c] += columnSums[static_cast<std::size_t>(x) * 3 + c];
                    all3[c] += columnAll[static_cast<std::size_t>(x) * 3 + c];
                }
                n += columnCounts[static_cast<std::size_t>(x)];
            }
            const std::uint32_t pixels = rows * static_cast<std::uint32_t>(to - from);
            for (int c = 0; c < 3; ++c) {
                sums.at(i, j)[c] = background3[c];
                plain.at(i, j)[c] = pixels ? all3[c] / pixels : 0;
            }
            counts[static_cast<std::size_t>(j) * width + i] = n;
        }
    }
    std::vector<std::uint8_t> known(counts.size());
    std::size_t missing = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        known[k] = counts[k] != 0;
        if (known[k])
            for (int c = 0; c < 3; ++c)
                sums.rgb[k * 3 + c] /= counts[k];
        else
            ++missing;
    }
    if (missing == counts.size())
        return plain;
    std::vector<std::size_t> filled;
    while (missing > 0) {
        filled.clear();
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const std::size_t k = static_cast<std::size_t>(j) * width + i;
                if (known[k])
                    continue;
                std::uint32_t rgb[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = i + dx, y = j + dy;
                        if (x < 0 || y < 0 || x >= width || y >= height
                            || !known[static_cast<std::size_t>(y) * width + x])
                            continue;
                        const std::uint32_t* p = sums.at(x, y);
                        rgb[0] += p[0];
                        rgb[1] += p[1];
                        rgb[2] += p[2];
                        ++n;
                    }
                if (n == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    sums.rgb[k * 3 + c] = rgb[c] / n;
                filled.push_back(k);
            }
        // Marked known only after the sweep, so a fill never feeds another
        // fill of the same sweep and the spread stays even.
        for (std::size_t k : filled)
            known[k] = 1;
        missing -= filled.size();
    }
    return sums;
}

// The 1-2-1 binomial across and down, the edges repeated.
void binomial3(Cells& cells)
{
    const int w = cells.width;
    const int h = cells.height;
    std::vector<std::uint32_t> copy(cells.rgb);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t* l = copy.data() + (static_cast<std::size_t>(y) * w + std::max(x - 1, 0)) * 3;
            const std::uint32_t* m = copy.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            const std::uint32_t* r = copy.data() + (static_cast<std::size_t>(y) * w + std::min(x + 1, w - 1)) * 3;
            std::uint32_t* out = cells.at(x, y);
            for (int c = 0; c < 3; ++c)
                out[c] = (l[c] + 2 * m[c] + r[c] + 2) >> 2;
        }
    copy = cells.rgb;
    const std::size_t rowLength = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* u = copy.data() + static_cast<std::size_t>(std::max(y - 1, 0)) * rowLength;
        const std::uint32_t* m = copy.data() + static_cast<std::size_t>(y) * rowLength;
        const std::uint32_t* d = copy.data() + static_cast<std::size_t>(std::min(y + 1, h - 1)) * rowLength;
        std::uint32_t* out = cells.at(0, y);
        for (std::size_t k = 0; k < rowLength; ++k)
            out[k] = (u[k] + 2 * m[k] + d[k] + 2) >> 2;
    }
}

// Both sides doubled by repeating each cell.
Cells doubled(const Cells& cells)
{
    Cells out(cells.width * 2, cells.height * 2);
    for (int y = 0; y < out.height; ++y) {
        const std::uint32_t* in = cells.rgb.data() + static_cast<std::size_t>(y / 2) * cells.width * 3;
        std::uint32_t* row = out.at(0, y);
        for (int x = 0; x < out.width; ++x)
            std::memcpy(row + x * 3, in + (x / 2) * 3, 3 * sizeof(std::uint32_t));
    }
    return out;
}

// Bilinear from the cells to the whole of dst, 8-bit fractions.
void grow(const Cells& cells, CIBImageRAW8_8* dst)
{
    const int W = dst->GetWidth();
    const int H = dst->GetHeight();
    struct Step {
        int p;
        std::uint32_t f;   // 0..256
    };
    auto steps = [](int from, int to) {
        std::vector<Step> s(static_cast<std::size_t>(to));
        const double scale = static_cast<double>(from) / to;
        for (int i = 0; i < to; ++i) {
            const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(from - 1));
            const int p = std::min(static_cast<int>(at), std::max(from - 2, 0));
            s[static_cast<std::size_t>(i)] = {p, static_cast<std::uint32_t>(std::lround((at - p) * 256))};
        }
        return s;
    };
    const std::vector<Step> columns = steps(cells.width, W);
    const std::vector<Step> rows = steps(cells.height, H);
    const std::size_t rowLength = static_cast<std::size_t>(W) * 3;
    // Cell rows widened to the picture's width, two at a time.
    std::vector<std::uint32_t> wide(2 * rowLength);
    int held[2] = {-1, -1};
    auto widened = [&](int y) {
        const int slot = y & 1;
        std::uint32_t* out = wide.data() + static_cast<std::size_t>(slot) * rowLength;
        if (held[slot] == y)
            return static_cast<const std::uint32_t*>(out);
        held[slot] = y;
        const std::uint32_t* in = cells.rgb.data() + static_cast<std::size_t>(y) * cells.width * 3;
        const int last = cells.width - 1;
        for (int x = 0; x < W; ++x) {
            const Step& s = columns[static_cast<std::size_t>(x)];
            const std::uint32_t* a = in + s.p * 3;
            const std::uint32_t* b = in + std::min(s.p + 1, last) * 3;
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = a[c] * (256 - s.f) + b[c] * s.f;
        }
        return static_cast<const std::uint32_t*>(out);
    };
    const int lastRow = cells.height - 1;
    for (int y = 0; y < H; ++y) {
        const Step& s = rows[static_cast<std::size_t>(y)];
        const std::uint32_t* a = widened(s.p);
        const std::uint32_t* b = widened(std::min(s.p + 1, lastRow));
        std::uint16_t* out = dst->PictureRow(y);
        interpolateRow(a, b, s.f, out, rowLength);
    }
}

} // namespace

void CIBBackgroundBlur::backgroundBlurQuick(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBImageY8* mask)
{
    if (level < 1 || level > 10 || !hasPixels(src) || !hasPixels(mask) || !dst)
        throw CIBException(CIBException::kArgument);
    recovering(src, dst, [&] {
        // The source is read to the end: a destination on the same pixels
        // works on a copy of them.
        CIBImageRAW8_8 own;
        if (!separateBuffers(src, dst)) {
            src->CopyTo(&own);
            src = &own;
        }
        const int W = src->GetWidth();
        const int H = src->GetHeight();
        const int MW = mask->GetWidth();
        const int MH = mask->GetHeight();
        // The full form's shrink, relative to the picture.
        const int smallWidth = std::max(1, static_cast<int>(static_cast<double>(W) / level * 0.5 + 0.5));
        const int smallHeight = std::max(1, static_cast<int>(static_cast<double>(H) / level * 0.5 + 0.5));
        // Every second pixel of every second row: the background cells are
        // averaged from it and the highlights found on it.
        CIBImageRAW8_8 half;
        half.SetColorSpace(src->GetColorSpace());
        half.CreateToOverwrite(std::max(1, W / 2), std::max(1, H / 2));
        for (int y = 0; y < half.GetHeight(); ++y) {
            const std::uint16_t* in = src->PictureRow(std::min(2 * y, H - 1));
            std::uint16_t* out = half.PictureRow(y);
            for (int x = 0; x < half.GetWidth(); ++x) {
                const int from = std::min(2 * x, W - 1) * 3;
                out[x * 3] = in[from];
                out[x * 3 + 1] = in[from + 1];
                out[x * 3 + 2] = in[from + 2];
            }
        }
        Cells cells = backgroundCells(&half, mask, smallWidth, smallHeight);
        binomial3(cells);
        while (4 * static_cast<std::int64_t>(cells.width) <= W && 4 * static_cast<std::int64_t>(cells.height) <= H) {
            cells = doubled(cells);
            binomial3(cells);
        }
        adoptSpace(src, dst);
        if (dst->GetWidth() != W || dst->GetHeight() != H || !dst->GetImagePtr())
            dst->CreateToOverwrite(W, H);
        grow(cells, dst);

        CIBClassArray<CIBPoint, 64> points;
        hightLightSensing(&half, &points, mask);
        spreadHighlights(dst, &half, points, mask, level);

        // The subject with a rim softened over one mask cell, laid back.
        CIBImageY8 edge;
        edge.CreateToOverwrite(MW, MH);
        for (int y = 0; y < MH; ++y) {
            const std::uint8_t* in = mask->PictureRow(y);
            std::uint8_t* out = edge.PictureRow(y);
            for (int x = 0; x < MW; ++x)
                out[x] = in[x] ? 255 : 0;
        }
        GaussianFiller(&edge, 1);
        const std::vector<int> edgeColumn = maskCells(MW, W);
        const std::vector<int> edgeRow = maskCells(MH, H);
        const std::size_t rowLength = static_cast<std::size_t>(W) * 3;
        // The edge's 0..255 as 0..256, so the blend divides by a shift and
        // 255 still lays the source back exactly.
        std::vector<std::uint32_t> alpha(rowLength);
        // The row's stretches where the source comes back whole, where it is
        // blended and where the blur stays.
        struct Stretch {
            int from, to;
            bool whole;
        };
        std::vector<Stretch> stretches;
        int spread = -1;
        for (int y = 0; y < H; ++y) {
            if (edgeRow[static_cast<std::size_t>(y)] != spread) {
                spread = edgeRow[static_cast<std::size_t>(y)];
                const std::uint8_t* e = edge.PictureRow(spread);
                stretches.clear();
                for (int x = 0; x < W; ++x) {
                    const std::uint32_t level = e[edgeColumn[static_cast<std::size_t>(x)]];
                    const std::uint32_t a = level + (level >> 7);
                    alpha[static_cast<std::size_t>(x) * 3] = alpha[static_cast<std::size_t>(x) * 3 + 1]
                        = alpha[static_cast<std::size_t>(x) * 3 + 2] = a;
                    if (a == 0)
                        continue;
                    const bool whole = a == 256;
                    if (!stretches.empty() && stretches.back().to == x && stretches.back().whole == whole)
                        ++stretches.back().to;
                    else
                        stretches.push_back({x, x + 1, whole});
                }
            }
            const std::uint16_t* in = src->PictureRow(y);
            std::uint16_t* out = dst->PictureRow(y);
            for (const Stretch& stretch : stretches) {
                const std::size_t from = static_cast<std::size_t>(stretch.from) * 3;
                const std::size_t to = static_cast<std::size_t>(stretch.to) * 3;
                if (stretch.whole) {
                    std::memcpy(out + from, in + from, (to - from) * sizeof(std::uint16_t));
                    continue;
                }
                blendRow(in + from, alpha.data() + from, out + from, to - from);
            }
        }
    });
}
