/*
 * Blurs the background of a 16-bit RGB picture while the subject, marked by non-zero mask pixels,
 * stays sharp. The picture is brought to a working size and blurred, isolated bright points found
 * on a sharp half-size copy are painted over the blur as discs, and the result is grown back to
 * full size. The source is then laid over it through a softened mask edge. Highlight points travel
 * between the steps in half-copy coordinates, so the painting step doubles them. The 8-bit blurs
 * serve single-channel images; one of them softens the mask edge.
 */
#include "CIBEffects.h"

#include "CIBEffectGeometry_p.h"
#include "CIBEffectKernels_p.h"
#include "CIBEffectTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace CIBEffectKernels;
using CIBEffectGeometry::BokehDisc;

// Binomial rows over their sums: 1-2-1 over 4, 1-4-6-4-1 over 16 and 1-6-15-20-15-6-1 over 64.
// Each table adds up to 1, so a flat area keeps its level.
const double CIBBackgroundBlur::GaussianFillter3x3[3] = {0.25, 0.5, 0.25};
const double CIBBackgroundBlur::GaussianFillter5x5[5] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
const double CIBBackgroundBlur::GaussianFillter7x7[7] = {0.015625, 0.09375, 0.234375, 0.3125, 0.234375, 0.09375,
                                                         0.015625};

namespace {

// A plain sum of the three channels, not a mean, so thresholds compared with it are on a scale
// three times that of one channel.
int brightness(const std::uint16_t* p)
{
    return p[0] + p[1] + p[2];
}

} // namespace

void CIBBackgroundBlur::GaussianFiller(CIBImageY8* src, CIBImageY8* dst, int radius)
{
    // A radius without binomial taps, or a source without pixels, is a quiet return that leaves
    // dst as it was, not an exception.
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

// Box mean with running sums, so the cost per pixel does not grow with the radius. Null images or
// a radius outside 0 to 30 throw, while images without pixels return quietly.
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
            // The sum covers columns left to right inclusive and starts empty. Both ends only move
            // rightwards, so a row adds each column once and takes it away at most once.
            int left = 0, right = -1;
            for (int x = 0; x < W; ++x) {
                const int from = std::max(0, x - e);
                const int to = std::min(W - 1, x + e);
                while (right < to)
                    sum += columns[static_cast<std::size_t>(++right)];
                while (left < from)
                    sum -= columns[static_cast<std::size_t>(left++)];
                // The count shrinks at the borders, so they do not darken. With e = 2 on a picture
                // of at least 5 x 5, the corner divides by 3 x 3 = 9 and the interior by 25.
                const std::int64_t count = rows * (to - from + 1);
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(sum / count, 0, 255));
            }
            std::uint8_t* current = src->PictureRow(y);
            // This must come before the write to dst, which may overwrite the same row. The ring
            // of e + 1 rows then holds rows y - e to y: with e = 2 and y = 5 it has rows 3, 4 and
            // 5, and row 3 is the one to leave next.
            std::copy(current, current + W, kept.begin() + static_cast<std::ptrdiff_t>(y % (e + 1)) * W);
            std::copy(row.begin(), row.end(), dst->PictureRow(y));
            // Slide: the row leaving at the top, the row entering below.
            if (y - e >= 0) {
                const std::uint8_t* leaving = kept.data() + static_cast<std::size_t>((y - e) % (e + 1)) * W;
                for (int x = 0; x < W; ++x)
                    columns[static_cast<std::size_t>(x)] -= leaving[x];
            }
            if (y + e + 1 < H) {
                // This row lies below everything written so far, so it can be read straight from
                // the source even when working in place.
                const std::uint8_t* entering = src->PictureRow(y + e + 1);
                for (int x = 0; x < W; ++x)
                    columns[static_cast<std::size_t>(x)] += entering[x];
            }
        }
    });
}

// Collects background pixels that are very bright and stand out from their surroundings. Points
// are appended in scan order, in the coordinates of img.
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
        // Nearest mask cell by scaling and truncating: with 100 mask rows over 400 picture rows,
        // row 399 gives 99.75 and reads row 99. The upper limit keeps the index inside the mask.
        const std::uint8_t* m = mask->PictureRow(std::min(static_cast<int>(yScale * y), MH - 1));
        const std::uint16_t* row = img->PictureRow(y);
        for (int x = 0; x < W; ++x) {
            if (m[std::min(static_cast<int>(xScale * x), MW - 1)] != 0)
                continue;
            const int b = brightness(row + x * 3);
            // Accepts sums from 188160 to 195840 inclusive. Three channels of 63000 give 189000
            // and pass; three of 62000 give 186000 and do not.
            if (b - 188160 < 0 || b - 188160 > 7680)
                continue;
            bool isolated = true;
            for (int dy = -5; dy <= 5 && isolated; dy += 5)
                for (int dx = -5; dx <= 5 && isolated; dx += 5) {
                    if (dx == 0 && dy == 0)
                        continue;
                    // Clamping makes a pixel on the outermost row or column meet itself among the
                    // eight samples. The difference is then 0, so such a pixel is never taken as a
                    // highlight.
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
        // Only a repeat directly after its twin is skipped; blending the same disc twice would
        // strengthen it.
        if (n > 0 && point == points.GetAt(n - 1))
            continue;
        // The light's colour comes from the sharp half copy, since in dst the blur has already
        // spread it out.
        const std::uint16_t* light = half->PictureRow(point.y) + point.x * 3;
        const int lightness = brightness(light);
        const int cx = 2 * point.x;
        const int cy = 2 * point.y;
        for (int y = std::max(cy - R, 0); y <= std::min(cy + R, h - 1); ++y) {
            // Row within the disc, 0 at its top. If the disc is cut off above, it starts further
            // down: cy = 2 and R = 5 begin at y = 0 with l = 3.
            const int l = y - cy + R;
            const std::uint8_t* m = mask->PictureRow(std::min(static_cast<int>(myScale * y), MH - 1));
            std::uint16_t* row = dst->PictureRow(y);
            const int from = std::max(cx + disc.start[static_cast<std::size_t>(l)], 0);
            // The end offset is exclusive, so the limit is w and not w - 1.
            const int to = std::min(cx + disc.end[static_cast<std::size_t>(l)], w);
            // The weight column starts where the disc meets the left
            // edge, not at the row's own start: kept as it is.
            const int shift = std::max(0, R - cx);
            for (int x = from, i = 0; x < to; ++x, ++i) {
                if (m[std::min(static_cast<int>(mxScale * x), MW - 1)] != 0)
                    continue;
                std::uint16_t* p = row + x * 3;
                // Pixels already brighter than the light are left alone, so a disc does not dim
                // them.
                if (brightness(p) > lightness)
                    continue;
                const int column = std::min(i + shift, K - 1);
                const double weight = disc.weights[static_cast<std::size_t>(l) * K + column];
                // Mixes towards the light by weight: 40000 under a light of 64000 with weight 0.25
                // becomes 30000 + 16000 = 46000.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint16_t>(std::clamp(
                        static_cast<int>(p[c] * (1 - weight) + light[c] * weight), 0, kFull16));
            }
        }
    }
}

// Turns the mask into a 0 or 255 image with a soft rim, at the mask's own size. Blurring on a grid
// whose shorter side is 480 ties the rim's width to the picture rather than to the mask's
// resolution.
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
    // Levels run from 1 to 10; the level is a divisor further down, so zero must not get through.
    if (level < 1 || level > 10 || !hasPixels(src) || !hasPixels(mask))
        throw CIBException(CIBException::kArgument);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    const int MW = mask->GetWidth();
    const int MH = mask->GetHeight();
    recovering(src, dst, [&] {
        const auto [w, h] = CIBEffectGeometry::backgroundBlurWorkingSize(W, H);
        CIBEffectTool tool;
        // The work happens in dst, because src is read again in the closing blend and must still
        // hold the sharp picture then.
        src->CopyTo(dst);
        tool.ResizeFast(dst, w, h);
        CIBClassArray<CIBPoint, 64> points;
        {
            CIBImageY8 M;
            tool.ResizeFast(mask, &M, w, h);
            CIBImageRAW8_8 S;
            // Taken before the blur below, as the highlight search and the disc colours need
            // unblurred pixels.
            tool.LinearResize(dst, &S, w / 2, h / 2);
            // A higher level gives a smaller size and so a stronger blur: w = 800 gives 400 at
            // level 1, 100 at level 4 and 40 at level 10.
            tool.ExpandShrinkBlur(dst, static_cast<int>(static_cast<double>(w) / level * 0.5 + 0.5),
                                  static_cast<int>(static_cast<double>(h) / level * 0.5 + 0.5), &M);
            hightLightSensing(&S, &points, mask);
            spreadHighlights(dst, &S, points, mask, level);
        }
        // Grows in doublings while both sides still fit, leaving less than a doubling on at least
        // one side for the final resize. A width of 800 for W = 3000 goes to 1600 and stops, as
        // 3200 would be too wide.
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
                // Zero means pure background, where the blur already in dst is the result.
                if (!a)
                    continue;
                const double alpha = a * (1.0 / 255);
                // An edge value of 51 gives an alpha of about 0.2, so one fifth source and four
                // fifths blur.
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = static_cast<std::uint16_t>(in[x * 3 + c] * alpha + out[x * 3 + c] * (1 - alpha));
            }
        }
    });
}
