// The tool's blurs: binomial filters and the mask-aware three taps.

#include "CIBEffectTool.h"

#include "CIBEffectTool_p.h"

#include <cstdint>
#include <vector>

using namespace CIBEffectKernels;
using namespace CIBEffectToolSteps;

// Blurs the working image, either from a source into a destination or in place. The plain filters
// hand their work to the shared binomial kernels, which run the horizontal taps before the
// vertical ones. The mask-aware filters first copy the picture and then run a horizontal and a
// vertical three-tap pass over the copy, so the second pass reads what the first has written. The
// one-image forms go through the two-image forms.
const double CIBEffectTool::GaussianFillter3x3[3] = {0.25, 0.5, 0.25};
const double CIBEffectTool::GaussianFillter5x5[5] = {0.0625, 0.25, 0.375, 0.25, 0.0625};
const double CIBEffectTool::GaussianFillter7x7[7] = {0.015625, 0.09375, 0.234375, 0.3125, 0.234375, 0.09375,
                                                     0.015625};

// ---- binomial filters ----

void CIBEffectTool::GaussianFillerHorizon(CIBImageRAW8_8* img, int radius)
{
    binomialRows(img, radius);
}

void CIBEffectTool::GaussianFillerVertical(CIBImageRAW8_8* img, int radius)
{
    // With thenRows left at false only the vertical taps are applied. Run after
    // GaussianFillerHorizon with the same radius, this gives the bytes of GaussianFiller.
    binomialColumns(img, radius);
}

void CIBEffectTool::GaussianFiller(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int radius)
{
    // The lambda may get one image as both from and to: binomialInto calls it that way after a
    // copy, when the buffers overlap or the colour spaces differ. For a radius outside 1..3 the
    // copy is still made and the sweep returns at once, so dst receives src unfiltered.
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
    // Without mask pixels the image stays unfiltered; there is no fallback to an unmasked blur.
    if (!hasPixels(img) || !hasPixels(mask))
        return;
    const int width = img->GetWidth();
    const int height = img->GetHeight();
    const std::vector<int> xmap = proportionalMap(mask->GetWidth(), width, true);
    const std::vector<int> ymap = proportionalMap(mask->GetHeight(), height, true);
    std::vector<char> background(static_cast<std::size_t>(width));
    std::vector<char> subject(static_cast<std::size_t>(width));
    std::vector<std::uint16_t> copy(static_cast<std::size_t>(width) * 3);
    // No mask row is -1, so the first image row always builds the flags. Later rows rebuild them
    // only when they reach another mask row.
    int cellsOfRow = -1;
    for (int y = 0; y < height; ++y) {
        const int maskRow = std::min(ymap[static_cast<std::size_t>(y)], mask->GetHeight() - 1);
        if (maskRow != cellsOfRow) {
            const std::uint8_t* m = mask->PictureRow(maskRow);
            for (int x = 0; x < width; ++x) {
                // Image column x covers mask columns xmap[x] to xmap[x + 1] - 1. If these hold
                // both zero and non-zero cells, both flags are set: the pixel then counts as
                // background when it is the centre and as subject when it is a neighbour.
                bool zero = false, nonZero = false;
                for (int j = xmap[static_cast<std::size_t>(x)]; j < xmap[static_cast<std::size_t>(x) + 1]; ++j)
                    (m[j] ? nonZero : zero) = true;
                background[static_cast<std::size_t>(x)] = zero;
                subject[static_cast<std::size_t>(x)] = nonZero;
            }
            cellsOfRow = maskRow;
        }
        std::uint16_t* row = img->PictureRow(y);
        // The row is overwritten from left to right, so the taps must read the copy; otherwise
        // pixel x would take its left neighbour already filtered.
        std::memcpy(copy.data(), row, copy.size() * sizeof(std::uint16_t));
        for (int x = 0; x < width; ++x) {
            const bool centreBackground = background[static_cast<std::size_t>(x)];
            int from[3];
            for (int k = 0; k < 3; ++k) {
                const int n = std::clamp(x + k - 1, 0, width - 1);
                // A refused neighbour is replaced by the centre, so the weights still add up to 4.
                // For a background centre of 100, a left neighbour of 100 and a subject of 900 on
                // the right, the result is (100 + 200 + 100) >> 2 = 100 instead of 300. A centre
                // without background takes both neighbours unchecked.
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
        // Flags are gathered per mask column first, so each mask row is scanned once however many
        // image columns share a cell.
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
    // Row y - 1 has been overwritten by the time row y is filtered, so above keeps its unfiltered
    // pixels. Row y + 1 is still untouched and is read from the image.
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
        // At the top and bottom edge the current row stands in for the missing neighbour, just as
        // its flags do. In an image one row high all three taps read the same row, which leaves it
        // unchanged.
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
        // The unfiltered row y becomes above for the next row; the other buffer is refilled before
        // it is read.
        std::swap(above, current);
        // The two pairs of swaps move the flags of y and y + 1 down one slot and leave the stale
        // ones in slot 2, to be refilled. Swapping slots 1 and 2 first would put the flags of y +
        // 1 into slot 0.
        std::swap(bg[0], bg[1]);
        std::swap(sj[0], sj[1]);
        std::swap(bg[1], bg[2]);
        std::swap(sj[1], sj[2]);
    }
}

void CIBEffectTool::GaussianFiller3x3(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask)
{
    // The copy comes first because both passes work in place on dst. With an empty mask both
    // return at once and dst remains a plain copy.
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
