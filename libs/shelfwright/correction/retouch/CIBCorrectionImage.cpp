/*
 * Fills a circle of the picture from the pixels around it, blending each pixel with a local mean
 * by its distance from the centre. DustEraser checks the circle, then builds one RingSums from the
 * source before it writes anything, and that table answers each pixel's sampling square. Pixels
 * nearer than the radius never enter a mean, so the content being replaced does not feed its own
 * repair. Bad arguments are thrown before recoverByCopy starts, later failures inside it.
 */
#include "CIBCorrectionImage.h"

#include "CIBRetouchKernels_p.h"
#include "IBMath.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Summed-area tables, in 64 bits, of the three channels and of the count of
// the pixels of a square region that lie outside the working circle: the
// sampling square of every circle pixel is then four reads, whatever its size.
class RingSums {
public:
    // Row 0 and column 0 of the table stay zero, so a rectangle starting at the region's edge
    // needs no special case; hence the sizes of one more than the region's width and height.
    RingSums(const CIBImageRAW8_8& image, int cx, int cy, int radius, int reach)
        : left(std::max(0, cx - reach))
        , top(std::max(0, cy - reach))
        , right(std::min(image.GetWidth() - 1, cx + reach))
        , bottom(std::min(image.GetHeight() - 1, cy + reach))
        , stride(right - left + 2)
        , sums(static_cast<std::size_t>(stride) * (bottom - top + 2) * 4, 0)
    {
        const std::int64_t r2 = static_cast<std::int64_t>(radius) * radius;
        for (int y = top; y <= bottom; ++y) {
            const std::uint16_t* row = image.PictureRow(y);
            std::int64_t run[4] = {0, 0, 0, 0};
            const std::int64_t dy = y - cy;
            for (int x = left; x <= right; ++x) {
                const std::int64_t dx = x - cx;
                // A pixel exactly on the circle counts as outside: with radius 5 the offset (3, 4)
                // gives 25 >= 25 and is summed.
                if (dx * dx + dy * dy >= r2) {
                    for (int c = 0; c < 3; ++c)
                        run[c] += row[x * 3 + c];
                    ++run[3];
                }
                std::int64_t* out = at(x + 1 - left, y + 1 - top);
                const std::int64_t* above = at(x + 1 - left, y - top);
                for (int c = 0; c < 4; ++c)
                    out[c] = above[c] + run[c];
            }
        }
    }

    // Channel sums and count over the picture rectangle [x0, x1] x [y0, y1],
    // cut to the region.
    void over(int x0, int y0, int x1, int y1, std::int64_t out[4]) const
    {
        // Turned into table indices: x0 and y0 stay inclusive, x1 and y1 become one past the end.
        x0 = std::max(x0, left) - left;
        y0 = std::max(y0, top) - top;
        x1 = std::min(x1, right) - left + 1;
        y1 = std::min(y1, bottom) - top + 1;
        if (x1 <= x0 || y1 <= y0) {
            std::fill(out, out + 4, 0);
            return;
        }
        const std::int64_t* a = at(x0, y0);
        const std::int64_t* b = at(x1, y0);
        const std::int64_t* c = at(x0, y1);
        const std::int64_t* d = at(x1, y1);
        // Taking off b and c removes their shared part a twice, so it is added back once.
        for (int i = 0; i < 4; ++i)
            out[i] = d[i] - b[i] - c[i] + a[i];
    }

private:
    std::int64_t* at(int x, int y) { return sums.data() + (static_cast<std::size_t>(y) * stride + x) * 4; }
    const std::int64_t* at(int x, int y) const
    {
        return sums.data() + (static_cast<std::size_t>(y) * stride + x) * 4;
    }

    int left;
    int top;
    int right;
    int bottom;
    int stride;
    std::vector<std::int64_t> sums;
};

} // namespace

void CIBCorrectionImage::DustEraser(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, CIBCircle* circle)
{
    if (!source || !destination || !circle)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::checkPair(source, destination);
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const std::int64_t x = circle->center.x;
    const std::int64_t y = circle->center.y;
    const std::int64_t radius = circle->radius;
    if (x < 0 || y < 0 || x > width || y > height || radius <= 0 || radius > std::min(width, height) || x < radius
        || y < radius || x + radius > width || y + radius > height)
        throw CIBException(CIBException::kArgument);

    CIBRetouch::recoverByCopy(source, destination, [&] {
        int r = static_cast<int>(radius);
        // A circle ending on the right or bottom edge would reach column width or row height,
        // which do not exist. Width 100, x 90 and radius 10 shrink to r = 9, whose last column is
        // 99.
        if (x + radius == width || y + radius == height) {
            if (r == 1)
                throw CIBException(CIBException::kNothingToDo);
            --r;
        }
        const int cx = static_cast<int>(x);
        const int cy = static_cast<int>(y);
        // Reach r + 2 covers each sampling square: |dx| is at most u, so |dx| + half never exceeds
        // r + 2.
        const RingSums ring(*source, cx, cy, r, r + 2);
        const std::int64_t r2 = static_cast<std::int64_t>(r) * r;
        for (int dy = -r; dy <= r; ++dy) {
            const std::uint16_t* in = source->PictureRow(cy + dy);
            std::uint16_t* out = destination->PictureRow(cy + dy);
            for (int dx = -r; dx <= r; ++dx) {
                const std::int64_t d2 = static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
                if (d2 > r2)
                    continue;
                const double t = IBsqrt(static_cast<double>(d2));
                const int u = static_cast<int>(t + 0.5);
                // The half side shrinks from r + 2 at the centre to 2 at the rim, where close
                // neighbours make the mean.
                const int half = r - u + 2;
                std::int64_t sums[4];
                ring.over(cx + dx - half, cy + dy - half, cx + dx + half, cy + dy + half, sums);
                // Without a sampled pixel the mean would divide by zero.
                if (sums[3] == 0)
                    throw CIBException(CIBException::kNothingToDo);
                // With r = 10, a pixel 5 from the centre has w = 0.25, so a mean of 20000 and a
                // value of 40000 give 25000. At distance r, w is 1 and the pixel keeps its value.
                const double w = t * t / static_cast<double>(r2);
                const int px = cx + dx;
                for (int c = 0; c < 3; ++c) {
                    // mean (1 - w) + value w, written so that a pixel equal
                    // to the mean keeps its value exactly.
                    const double mean = static_cast<double>(sums[c] / sums[3]);
                    const double value = mean + (in[px * 3 + c] - mean) * w;
                    out[px * 3 + c] = static_cast<std::uint16_t>(std::min(65280.0, value));
                }
            }
        }
    });
}
