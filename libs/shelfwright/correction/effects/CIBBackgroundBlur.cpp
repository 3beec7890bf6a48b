#include "CIBEffects.h"

#include "CIBEffectGeometry_p.h"
#include "CIBEffectKernels_p.h"
#include "CIBEffectTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace CIBEffectKernels;
using CIBEffectGeometry::BokehDisc;

const double CIBBackgroundBlur::GaussianFillter3x3[3] = {0.25, 0.5, 0.25};
const double CIBBackgroundBlur::GaussianFillter5x5[5] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
const double CIBBackgroundBlur::GaussianFillter7x7[7] = {0.015625, 0.09375, 0.234375, 0.3125, 0.234375, 0.09375,
                                                         0.015625};

namespace {

int brightness(const std::uint16_t* p)
{
    return p[0] + p[1] + p[2];
}

} // namespace

void CIBBackgroundBlur::GaussianFiller(CIBImageY8* src, CIBImageY8* dst, int radius)
{
    if (!binomialOf(radius).taps || !hasPixels(src))
        return;
    binomialInto(src, dst, radius, [radius](const CIBImageY8* from, CIBImageY8* to) {
        binomialColumns(from, to, radius, true);
    });
}

void CIBBackgroundBlur::GaussianFiller(CIBImageY8* img, int radius)
{
    if (!binomialOf(radius).taps || !hasPixels(img))
        return;
    binomialColumns(img, radius, true);
}

void CIBBackgroundBlur::ShadeOff(CIBImageY8* src, CIBImageY8* dst, int radius)
{
    if (!src || !dst || radius < 0 || radius > 30)
        throw CIBException(CIBException::kArgument);
    recovering(src, dst, [&] {
        if (!hasPixels(src) || !hasPixels(dst))
            return;
        const int W = src->GetWidth();
        const int H = src->GetHeight();
        const int e = CIBEffectGeometry::shadeOffRadius(W, H, radius);
        // Column sums over the clipped window rows, slid down the picture;
        // each output is the clipped window's sum over its count. The same
        // integers as summing every window afresh.
        std::vector<std::int64_t> columns(static_cast<std::size_t>(W), 0);
        for (int r = 0; r <= std::min(e, H - 1); ++r) {
            const std::uint8_t* in = src->PictureRow(r);
            for (int x = 0; x < W; ++x)
                columns[static_cast<std::size_t>(x)] += in[x];
        }
        // The destination may be the source: keep the rows the window still
        // needs to take away.
        std::vector<std::uint8_t> kept(static_cast<std::size_t>(W) * (e + 1));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(W));
        for (int y = 0; y < H; ++y) {
            const int top = std::max(0, y - e);
            const int bottom = std::min(H - 1, y + e);
            const std::int64_t rows = bottom - top + 1;
            std::int64_t sum = 0;
            int left = 0, right = -1;
            for (int x = 0; x < W; ++x) {
                const int from = std::max(0, x - e);
                const int to = std::min(W - 1, x + e);
                while (right < to)
                    sum += columns[static_cast<std::size_t>(++right)];
                while (left < from)
                    sum -= columns[static_cast<std::size_t>(left++)];
                const std::int64_t count = rows * (to - from + 1);
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(sum / count, 0, 255));
            }
            std::uint8_t* current = src->PictureRow(y);
            std::copy(current, current + W, kept.begin() + static_cast<std::ptrdiff_t>(y % (e + 1)) * W);
            std::copy(row.begin(), row.end(), dst->PictureRow(y));
            // Slide: the row leaving at the top, the row entering below.
            if (y - e >= 0) {
                const std::uint8_t* leaving = kept.data() + static_cast<std::size_t>((y - e) % (e + 1)) * W;
                for (int x = 0; x < W; ++x)
                    columns[static_cast<std::size_t>(x)] -= leaving[x];
            }
            if (y + e + 1 < H) {
                const std::uint8_t* entering = src->PictureRow(y + e + 1);
                for (int x = 0; x < W; ++x)
                    columns[static_cast<std::size_t>(x)] += entering[x];
            }
        }
    });
}

void CIBBackgroundBlur::hightLightSensing(CIBImageRAW8_8* img, CIBClassArray<CIBPoint, 64>* points, CIBImageY8* mask)
{
    const int W = img->GetWidth();
    const int H = img->GetHeight();
    if (W == 0 || H == 0)
        throw CIBException(CIBException::kIncomplete);
    const int MW = mask->GetWidth();
    const int MH = mask->GetHeight();
    const double xScale = static_cast<double>(MW) / W;
    const double yScale = static_cast<double>(MH) / H;
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* m = mask->PictureRow(std::min(static_cast<int>(yScale * y), MH - 1));
        const std::uint16_t* row = img->PictureRow(y);
        for (int x = 0; x < W; ++x) {
            if (m[std::min(static_cast<int>(xScale * x), MW - 1)] != 0)
                continue;
            const int b = brightness(row + x * 3);
            if (b - 188160 < 0 || b - 188160 > 7680)
                continue;
            bool isolated = true;
            for (int dy = -5; dy <= 5 && isolated; dy += 5)
                for (int dx = -5; dx <= 5 && isolated; dx += 5) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int tx = std::clamp(x + dx, 0, W - 1);
                    const int ty = std::clamp(y + dy, 0, H - 1);
                    if (std::abs(brightness(img->PictureRow(ty) + tx * 3) - b) < 7680)
                        isolated = false;
                }
            if (isolated)
                points->InsertAt(points->GetCount(), CIBPoint{x, y});
        }
    }
}

void CIBBackgroundBlur::spreadHighlights(CIBImageRAW8_8* dst, CIBImageRAW8_8* half,
                                         const CIBClassArray<CIBPoint, 64>& points, CIBImageY8* mask, int level)
{
    const int w = dst->GetWidth();
    const int h = dst->GetHeight();
    const int MW = mask->GetWidth();
    const int MH = mask->GetHeight();
    const BokehDisc disc(level);
    const int R = disc.radius;
    const int K = disc.size;
    const double mxScale = static_cast<double>(MW) / w;
    const double myScale = static_cast<double>(MH) / h;
    for (int n = 0; n < points.GetCount(); ++n) {
        const CIBPoint point = points.GetAt(n);
        if (n > 0 && point == points.GetAt(n - 1))
            continue;
        const std::uint16_t* light = half->PictureRow(point.y) + point.x * 3;
        const int lightness = brightness(light);
        const int cx = 2 * point.x;
        const int cy = 2 * point.y;
        for (int y = std::max(cy - R, 0); y <= std::min(cy + R, h - 1); ++y) {
            const int l = y - cy + R;
            const std::uint8_t* m = mask->PictureRow(std::min(static_cast<int>(myScale * y), MH - 1));
            std::uint16_t* row = dst->PictureRow(y);
            const int from = std::max(cx + disc.start[static_cast<std::size_t>(l)], 0);
            const int to = std::min(cx + disc.end[static_cast<std::size_t>(l)], w);
            // The weight column starts where the disc meets the left
            // edge, not at the row's own start: kept as it is.
            const int shift = std::max(0, R - cx);
            for (int x = from, i = 0; x < to; ++x, ++i) {
                if (m[std::min(static_cast<int>(mxScale * x), MW - 1)] != 0)
                    continue;
                std::uint16_t* p = row + x * 3;
                if (brightness(p) > lightness)
                    continue;
                const int column = std::min(i + shift, K - 1);
                const double weight = disc.weights[static_cast<std::size_t>(l) * K + column];
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint16_t>(std::clamp(
                        static_cast<int>(p[c] * (1 - weight) + light[c] * weight), 0, kFull16));
            }
        }
    }
}

void CIBBackgroundBlur::featheredEdge(CIBImageY8* mask, CIBImageY8* edge)
{
    const int MW = mask->GetWidth();
    const int MH = mask->GetHeight();
    CIBEffectTool tool;
    edge->CreateToOverwrite(MW, MH);
    for (int y = 0; y < MH; ++y) {
        const std::uint8_t* in = mask->PictureRow(y);
        std::uint8_t* out = edge->PictureRow(y);
        for (int x = 0; x < MW; ++x)
            out[x] = in[x] ? 255 : 0;
    }
    if (MW >= MH)
        tool.ResizeFast(edge, static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(MW) * 480 / MH, 2400)), 480);
    else
        tool.ResizeFast(edge, 480, static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(MH) * 480 / MW, 2400)));
    GaussianFiller(edge, 1);
    tool.ResizeFast(edge, MW, MH);
}

void CIBBackgroundBlur::backgroundBlur(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBImageY8* mask)
{
    if (level < 1 || level > 10 || !hasPixels(src) || !hasPixels(mask))
        throw CIBException(CIBException::kArgument);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const int MW = mask->GetWidth();
    const int MH = mask->GetHeight();
    recovering(src, dst, [&] {
        const auto [w, h] = CIBEffectGeometry::backgroundBlurWorkingSize(W, H);
        CIBEffectTool tool;
        src->CopyTo(dst);
        tool.ResizeFast(dst, w, h);
        CIBClassArray<CIBPoint, 64> points;
        {
            CIBImageY8 M;
            tool.ResizeFast(mask, &M, w, h);
            CIBImageRAW8_8 S;
            tool.LinearResize(dst, &S, w / 2, h / 2);
            tool.ExpandShrinkBlur(dst, static_cast<int>(static_cast<double>(w) / level * 0.5 + 0.5),
                                  static_cast<int>(static_cast<double>(h) / level * 0.5 + 0.5), &M);
            hightLightSensing(&S, &points, mask);
            spreadHighlights(dst, &S, points, mask, level);
        }
        while (2 * static_cast<std::int64_t>(dst->GetWidth()) <= W && 2 * static_cast<std::int64_t>(dst->GetHeight()) <= H)
            tool.LinearResizeDouble(dst);
        tool.ResizeFast(dst, W, H);
        CIBImageY8 edge;
        featheredEdge(mask, &edge);
        const double exScale = static_cast<double>(MW) / W;
        const double eyScale = static_cast<double>(MH) / H;
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* e = edge.PictureRow(std::min(static_cast<int>(eyScale * y), MH - 1));
            const std::uint16_t* in = src->PictureRow(y);
            std::uint16_t* out = dst->PictureRow(y);
            for (int x = 0; x < W; ++x) {
                const int a = e[std::min(static_cast<int>(exScale * x), MW - 1)];
                if (!a)
                    continue;
                const double alpha = a * (1.0 / 255);
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = static_cast<std::uint16_t>(in[x * 3 + c] * alpha + out[x * 3 + c] * (1 - alpha));
            }
        }
    });
}

namespace {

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
    Cells sums(width, height);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(width) * height, 0);
    std::vector<std::uint32_t> all(static_cast<std::size_t>(width) * 3);
    Cells plain(width, height);
    for (int j = 0; j < height; ++j) {
        std::uint32_t* row = sums.at(0, j);
        std::uint32_t* count = counts.data() + static_cast<std::size_t>(j) * width;
        std::fill(all.begin(), all.end(), 0);
        for (int y = ys[static_cast<std::size_t>(j)]; y < ys[static_cast<std::size_t>(j) + 1]; ++y) {
            const std::uint16_t* in = src->PictureRow(y);
            const std::uint8_t* m = mask->PictureRow(maskRow[static_cast<std::size_t>(y)]);
            for (int i = 0; i < width; ++i) {
                std::uint32_t r = 0, g = 0, b = 0, n = 0, ar = 0, ag = 0, ab = 0;
                for (int x = xs[static_cast<std::size_t>(i)]; x < xs[static_cast<std::size_t>(i) + 1]; ++x) {
                    const std::uint16_t* p = in + x * 3;
                    const std::uint32_t background = m[maskColumn[static_cast<std::size_t>(x)]] == 0;
                    r += p[0] * background;
                    g += p[1] * background;
                    b += p[2] * background;
                    n += background;
                    ar += p[0];
                    ag += p[1];
                    ab += p[2];
                }
                row[i * 3] += r;
                row[i * 3 + 1] += g;
                row[i * 3 + 2] += b;
                count[i] += n;
                all[static_cast<std::size_t>(i) * 3] += ar;
                all[static_cast<std::size_t>(i) * 3 + 1] += ag;
                all[static_cast<std::size_t>(i) * 3 + 2] += ab;
            }
        }
        const std::uint32_t area = static_cast<std::uint32_t>(ys[static_cast<std::size_t>(j) + 1] - ys[static_cast<std::size_t>(j)]);
        for (int i = 0; i < width; ++i) {
            const std::uint32_t pixels
                = area * static_cast<std::uint32_t>(xs[static_cast<std::size_t>(i) + 1] - xs[static_cast<std::size_t>(i)]);
            for (int c = 0; c < 3; ++c)
                plain.at(i, j)[c] = pixels ? all[static_cast<std::size_t>(i) * 3 + c] / pixels : 0;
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
        // At most 65280 x 256 x 256 + 32768: within 32 bits.
        const std::uint32_t fa = 256 - s.f, fb = s.f;
        for (std::size_t k = 0; k < rowLength; ++k)
            out[k] = static_cast<std::uint16_t>(
                std::min<std::uint32_t>((a[k] * fa + b[k] * fb + 32768) >> 16, kFull16));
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
        Cells cells = backgroundCells(src, mask, smallWidth, smallHeight);
        binomial3(cells);
        while (4 * static_cast<std::int64_t>(cells.width) <= W && 4 * static_cast<std::int64_t>(cells.height) <= H) {
            cells = doubled(cells);
            binomial3(cells);
        }
        adoptSpace(src, dst);
        if (dst->GetWidth() != W || dst->GetHeight() != H || !dst->GetImagePtr())
            dst->CreateToOverwrite(W, H);
        grow(cells, dst);

        // The highlights on every second pixel of every second row.
        CIBImageRAW8_8 half;
        half.SetColorSpace(src->GetColorSpace());
        half.CreateToOverwrite(std::max(1, W / 2), std::max(1, H / 2));
        for (int y = 0; y < half.GetHeight(); ++y) {
            const std::uint16_t* in = src->PictureRow(std::min(2 * y, H - 1));
            std::uint16_t* out = half.PictureRow(y);
            for (int x = 0; x < half.GetWidth(); ++x)
                std::memcpy(out + x * 3, in + std::min(2 * x, W - 1) * 3, 3 * sizeof(std::uint16_t));
        }
        CIBClassArray<CIBPoint, 64> points;
        hightLightSensing(&half, &points, mask);
        spreadHighlights(dst, &half, points, mask, level);

        CIBImageY8 edge;
        featheredEdge(mask, &edge);
        const std::vector<int> edgeColumn = maskCells(MW, W);
        const std::vector<int> edgeRow = maskCells(MH, H);
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* e = edge.PictureRow(edgeRow[static_cast<std::size_t>(y)]);
            const std::uint16_t* in = src->PictureRow(y);
            std::uint16_t* out = dst->PictureRow(y);
            for (int x = 0; x < W; ++x) {
                const std::uint32_t a = e[edgeColumn[static_cast<std::size_t>(x)]];
                if (!a)
                    continue;
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = static_cast<std::uint16_t>(
                        (in[x * 3 + c] * a + out[x * 3 + c] * (255 - a) + 127) / 255);
            }
        }
    });
}
