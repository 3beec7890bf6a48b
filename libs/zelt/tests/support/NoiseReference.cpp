/*
 * Computes the expected output of both noise filters with the whole picture in memory. Pixels are
 * first laid out as planar lines. The normal filter then replays the intake and output schedule of
 * a streamed job: blocks of lines are classified at set moments, and each output line swaps pixels
 * with randomly drawn neighbours under the classes current at that time. Its random state runs on
 * from pixel to pixel and line to line, so the order of work is part of the result. The high-ISO
 * filter instead points a 17-line window into the picture and calls the library's routine for each
 * pixel.
 */
#include "NoiseReference.h"

#include "ZeltManagerWrapper.h"

#include <algorithm>
#include <cstdlib>

namespace NoiseReference {

Picture planar(const std::uint8_t* ycc, int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.lines.resize(std::size_t(width) * height * 3);
    for (int n = 0; n < height; ++n)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                p.line(n)[c * width + x] = ycc[(std::size_t(n) * width + x) * 3 + c];
    return p;
}

std::vector<std::uint8_t> interleaved(const Picture& p)
{
    std::vector<std::uint8_t> out(std::size_t(p.width) * p.height * 3);
    for (int n = 0; n < p.height; ++n)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                out[(std::size_t(n) * p.width + x) * 3 + c] = p.line(n)[c * p.width + x];
    return out;
}

namespace {

// The kernel size for a block column, and the largest difference in each component at which a
// neighbour is still accepted.
struct Class {
    int kernel, y, cr, cb;
};

// Serves one picture and one run, because the random states and strides are not reset. It keeps a
// reference to the picture, which must outlive it.
class Normal {
public:
    explicit Normal(const Picture& input)
        : in(input), W(input.width), H(input.height), columns((W + 7) / 8), kernel(columns, 0),
          thresholds(columns, Class {0, 0, 0, 0}), flags(columns, 0)
    {
    }

    std::vector<std::uint8_t> run()
    {
        std::vector<std::uint8_t> out(std::size_t(W) * H * 3);
        int taken = 0, given = 0;
        unsigned previous = 0x1000;
        while (given < H) {
            unsigned status;
            if (previous & 0x1000) {
                const int n = taken;
                if (n + 1 == H) {
                    detectLast(n);
                    status = 0x2000;
                } else if ((n + 1) % 8 != 0) {
                    status = 0x1000 | (previous & 0x2000);
                } else {
                    status = n < 8 ? 0x1000 : 0x3000;
                    classify(n - 7, 8);
                }
                ++taken;
            } else {
                status = (previous & 0x2000) ? 0x2000 : 0x8000;
            }
            if (status & 0x2000) {
                filterLine(given, &out[std::size_t(given) * W * 3]);
                ++given;
            }
            previous = status;
        }
        return out;
    }

private:
    // The last line's detection, with the rows the window holds at that moment.
    void detectLast(int n)
    {
        const int rest = H % 8, fullRows = H - rest;
        if (n < 8) {
            if (H >= 8)
                classify(-1, 8); // the window's newest rows hold no line yet: all zero
            else
                classify(0, rest);
        } else if (n < fullRows) {
            classify(n - 7, 8);
        } else if (rest != 0) {
            classify(H < 16 ? 8 : n - 7, rest);
        }
    }

    int sample(int line, int plane, int x) const
    {
        return line < 0 ? 0 : in.line(line)[plane * W + x];
    }

    // A negative first line stands for rows of zeros, whose means of 0 select the last class, with
    // kernel 17.
    void classify(int first, int rows)
    {
        for (int i = 0; i < columns; ++i) {
            const int start = 8 * i;
            // The last column may be narrower: a width of 17 gives three columns, the third one
            // pixel wide. The mean divides by the real pixel count and truncates.
            const int span = i + 1 < columns ? 8 : (W % 8 ? W % 8 : 8);
            int sums[3] = {0, 0, 0};
            for (int r = 0; r < rows; ++r)
                for (int plane = 0; plane < 3; ++plane)
                    for (int x = start; x < start + span; ++x)
                        sums[plane] += sample(first < 0 ? -1 : first + r, plane, x);
            int mean[3];
            for (int plane = 0; plane < 3; ++plane)
                mean[plane] = sums[plane] / (span * rows);
            const int y = mean[0], cr = mean[1], cb = mean[2];
            // From a luma mean of 32 up, a block cannot be dark. The dark test goes first because
            // both can hold: means 0, 150, 120 satisfy both and get kernel 11.
            const bool dark = (cr < y + 128 && std::abs(cb - 128) < 32 - y) ||
                (cb < y + 128 && std::abs(cr - 128) < 32 - y);
            const bool skin = std::abs(cr - 160) < 20 && std::abs(cb - 110) < 15;
            thresholds[i] = dark ? Class {11, 7, 20, 20} : skin ? Class {9, 7, 7, 7} : Class {17, 15, 10, 10};
            kernel[i] = thresholds[i].kernel;
        }
        std::fill(flags.begin(), flags.end(), 1);
    }

    static std::uint16_t stepped(std::uint16_t stride, int n)
    {
        stride = std::uint16_t(stride + n);
        // A stride divisible by 8 would visit at most 8 of the 64 table entries. Setting the bits
        // of 154 leaves a remainder of 2, so 16 becomes 154.
        return stride % 8 == 0 ? std::uint16_t(stride | 154) : stride;
    }

    // The low six bits of the state pick the entry. Sizes without a table of their own take the
    // remainder, with 0 handled first to avoid dividing by it. The state advances even then.
    static int draw(std::uint16_t& state, std::uint16_t stride, int size)
    {
        const int i = state & 63;
        int value = size == 0 ? 0 : size == 17 ? RandomNumRarge[i] : size == 11 ? RandomNumMiddle[i]
            : size == 10 ? RandomNumMiddleSmall[i] : size == 9 ? RandomNumSmall[i] : RandomNumRarge[i] % size;
        state = std::uint16_t(state + stride);
        return value;
    }

    void filterLine(int n, std::uint8_t* out)
    {
        // The strides grow by the line number, so lines must come in order, once each: vStride
        // runs 1, 2, 4, 7, 11, then 154 in place of 16.
        vStride = stepped(vStride, n);
        hStride = stepped(hStride, n);
        const int lastFullStart = W - W % 8 - 8;
        const int bottomStart = H - H % 8 - 8;
        for (int b = 0; b < columns; ++b) {
            const int k = kernel[b], h = k / 2, start = 8 * b;
            int firstLine, window;
            if (n < 8) {
                firstLine = 0;
                window = std::min(n + 1 + h, H);
            } else if (n < bottomStart) {
                firstLine = n - h;
                window = k;
            } else {
                firstLine = n - h;
                window = H - n > 8 ? k : h + H - n;
            }
            // Below a width of 17 every column counts as Right. At width 32 the columns start at 0
            // (Left), 8 and 16 (Centre) and 24 (Right).
            enum { Left, Centre, Right } kind = W >= 17 && b == 0 ? Left
                : W >= 17 && start < lastFullStart ? Centre : Right;
            const int count = kind == Right ? std::min(8, W - start) : 8;
            for (int x = start; x < start + count; ++x) {
                const int y = sample(n, 0, x), cr = sample(n, 1, x), cb = sample(n, 2, x);
                int oy = y, ocr = cr, ocb = cb;
                if (flags[b]) {
                    int offset, size;
                    if (kind == Left) {
                        offset = std::min(x, h);
                        size = x > h ? k : x + h + 1;
                    } else if (kind == Centre) {
                        offset = h;
                        size = k;
                    } else if (W >= 17 && W - start >= h + 1) {
                        offset = h;
                        size = x + h < W ? k : h + W - x;
                    } else {
                        // Narrow pictures need both sides cut: at width 10 with h = 8, pixel 2
                        // draws from columns 0 to 9.
                        offset = std::min(x, h);
                        size = std::min(h + W - x, W);
                    }
                    const int v = draw(vState, vStride, window);
                    const int c = draw(hState, hStride, size);
                    const int line = firstLine + v, at = x - offset + c;
                    const int ny = sample(line, 0, at), ncr = sample(line, 1, at), ncb = sample(line, 2, at);
                    const Class& t = thresholds[b];
                    // One component out of range rejects the neighbour. Otherwise chroma is taken
                    // over whole while luma moves one step towards it: 100 beside 110 becomes 101.
                    if (std::abs(ny - y) <= t.y && std::abs(ncr - cr) <= t.cr && std::abs(ncb - cb) <= t.cb) {
                        ocr = ncr;
                        ocb = ncb;
                        oy = y + (ny > y) - (ny < y);
                    }
                }
                out[x * 3] = std::uint8_t(oy);
                out[x * 3 + 1] = std::uint8_t(ocr);
                out[x * 3 + 2] = std::uint8_t(ocb);
            }
        }
    }

    const Picture& in;
    const int W, H, columns;
    std::vector<int> kernel;
    std::vector<Class> thresholds;
    std::vector<int> flags;
    std::uint16_t vState = 154, hState = 154, vStride = 1, hStride = 3;
};

} // namespace

std::vector<std::uint8_t> normalFilter(const Picture& input)
{
    return Normal(input).run();
}

std::vector<std::uint8_t> highIsoFilter(const Picture& input, int level)
{
    const int W = input.width, H = input.height;
    std::vector<std::uint8_t> out(std::size_t(W) * H * 3);
    HISO_WORK work;
    Init_DNR_HighISO(&work, W, H, std::uint16_t(level), 3);
    Picture copy = input; // the routines read through non-const rasters
    for (int n = 0; n < H; ++n) {
        for (int r = 0; r < 17; ++r) {
            // Raster 8 is the current line; rasters outside the picture are null.
            const int line = n - 8 + r;
            work.rasters[r] = line >= 0 && line < H ? copy.line(line) : nullptr;
        }
        const bool interior = W >= 17 && n >= 8 && H - n - 1 >= 8;
        work.line = std::uint32_t(n);
        for (int x = 0; x < W; ++x) {
            work.pattern = std::uint16_t((n + x) & 1);
            work.column = std::uint32_t(x);
            std::uint8_t* pixel = &out[(std::size_t(n) * W + x) * 3];
            // The centre routine runs where the window fits on all four sides; at width 17 that is
            // column 8 alone.
            if (interior && x >= 8 && x + 8 < W)
                DnrHIsoMiddleCenter(&work, pixel);
            else
                DnrHIsoBorder(&work, pixel);
        }
    }
    return out;
}

} // namespace NoiseReference
