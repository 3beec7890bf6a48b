// The tool's whole-picture resizes: two passes or streamed, nearest
// neighbour, shrink-blur-grow, bilinear and doubling.

#include "CIBEffectTool.h"

#include "CIBEffectTool_p.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using namespace CIBEffectKernels;
using namespace CIBEffectToolSteps;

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
