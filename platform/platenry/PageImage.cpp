/*
 * Turns scanned pages by quarter turns and applies simple corrections to their samples in memory.
 * Black-and-white pages are unpacked to one byte per pixel, turned like grey ones and packed
 * again; the corrections leave them alone. The in-place turn handles only the plain half turn
 * itself and hands other cases to the copying one. Blurring serves both softening and sharpening.
 * No state is kept between calls.
 */
#include "PageImage_p.h"

#include <algorithm>

namespace PageImage {

namespace {
// One byte per sample, for turning black-and-white pages like the others.
RawPage unpacked(const RawPage& page)
{
    // The copy carries over dpi and channels. Samples become 0 or 1, not 0 or 255, which is enough
    // for packed to read back.
    RawPage out = page;
    out.bits = 8;
    out.bytesPerLine = page.width;
    out.data.assign(static_cast<std::size_t>(page.width) * page.height, 0);
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* row = page.data.data() + static_cast<std::size_t>(y) * page.bytesPerLine;
        for (int x = 0; x < page.width; ++x)
            out.data[static_cast<std::size_t>(y) * page.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return out;
}

// Expects rows without padding, as unpacked and rotated make them, since it indexes by width.
// Output rows round up to whole bytes: 10 pixels take 2 bytes, and the 6 spare bits stay 0, which
// is white.
RawPage packed(const RawPage& page)
{
    RawPage out = page;
    out.bits = 1;
    out.bytesPerLine = (page.width + 7) / 8;
    out.data.assign(static_cast<std::size_t>(out.bytesPerLine) * page.height, 0);
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* row = out.data.data() + static_cast<std::size_t>(y) * out.bytesPerLine;
        for (int x = 0; x < page.width; ++x) {
            // Pixel 10 lands in byte 1 under mask 0x80 >> 2, that is 0x20.
            if (page.data[static_cast<std::size_t>(y) * page.width + x])
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return out;
}

// Fills `out` (already sized) with `page` turned clockwise: each row of the
// result walks the page backwards along a row (half turn) or along a column.
template <int C>
void turnSamples(const RawPage& page, int turns, RawPage& out)
{
    // Signed, because the walk through the source goes backwards for two of the three turns.
    const std::ptrdiff_t line = page.bytesPerLine;
    for (int y = 0; y < out.height; ++y) {
        std::uint8_t* to = out.data.data() + static_cast<std::size_t>(y) * out.bytesPerLine;
        const std::uint8_t* from;
        std::ptrdiff_t step;
        if (turns == 2) {           // the bottom row, right to left
            from = page.data.data() + (page.height - 1 - y) * line + (page.width - 1) * C;
            step = -C;
        } else if (turns == 1) {    // clockwise: the left column, bottom up
            // For a grey page 3 wide and 2 high with samples 0 to 5, the first result row starts
            // at 3 and steps by -3, giving 3, 0.
            from = page.data.data() + (page.height - 1) * line + y * C;
            step = -line;
        } else {                    // the right column, top down
            from = page.data.data() + (page.width - 1 - y) * C;
            step = line;
        }
        for (int x = 0; x < out.width; ++x, to += C, from += step) {
            for (int k = 0; k < C; ++k)
                to[k] = from[k];
        }
    }
}

// The 3 x 3 average of every sample, edges repeated.
std::vector<std::uint8_t> boxBlurred(const RawPage& page)
{
    const int c = page.channels;
    // A separate buffer, because later samples still need their neighbours unblurred.
    std::vector<std::uint8_t> out(page.data.size());
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            for (int k = 0; k < c; ++k) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    // On a page of at least 2 x 2, the corner sample therefore counts four times
                    // in its own average.
                    const int yy = std::clamp(y + dy, 0, page.height - 1);
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = std::clamp(x + dx, 0, page.width - 1);
                        sum += page.data[static_cast<std::size_t>(yy) * page.bytesPerLine + xx * c + k];
                    }
                }
                // Adding 4 rounds to nearest: a sum of 14 gives 2, a sum of 13 gives 1.
                out[static_cast<std::size_t>(y) * page.bytesPerLine + x * c + k] = static_cast<std::uint8_t>((sum + 4) / 9);
            }
        }
    }
    return out;
}
} // namespace

RawPage rotated(const RawPage& page, int quarterTurns)
{
    // The remainder keeps the sign in C++, so -1 must be lifted: -1 + 4 gives 3, a turn to the
    // left.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0 || !page.isValid())
        return page;
    // Recurses once only, since the unpacked page has 8 bits.
    if (page.isBilevel())
        return packed(rotated(unpacked(page), turns));
    RawPage out = page;
    const bool swap = turns % 2 == 1;
    out.width = swap ? page.height : page.width;
    out.height = swap ? page.width : page.height;
    // The result has no row padding, even when the source had some.
    out.bytesPerLine = out.width * page.channels;
    out.data.assign(static_cast<std::size_t>(out.bytesPerLine) * out.height, 0);
    if (page.channels == 3)
        turnSamples<3>(page, turns, out);
    else
        turnSamples<1>(page, turns, out);
    return out;
}

void turn(RawPage& page, int quarterTurns)
{
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0 || !page.isValid())
        return;
    const std::size_t pixels = static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height);
    const std::size_t c = static_cast<std::size_t>(page.channels);
    // Reversing the buffer equals a half turn only when it holds nothing but pixels; padding or
    // extra bytes would end up in front of the image.
    if (turns != 2 || page.isBilevel() || (c != 1 && c != 3) || page.bytesPerLine != page.width * page.channels
        || page.data.size() != pixels * c) {
        page = rotated(page, turns);
        return;
    }
    // A half turn of a packed page is its pixels in reverse order.
    std::uint8_t* data = page.data.data();
    if (c == 1) {
        std::reverse(data, data + pixels);
        return;
    }
    // Whole pixels are swapped, because reversing single bytes would also turn RGB into BGR. A
    // valid page has at least one pixel, so pixels - 1 cannot wrap; with an odd count the middle
    // one stays.
    for (std::size_t i = 0, j = pixels - 1; i < j; ++i, --j) {
        for (std::size_t k = 0; k < 3; ++k)
            std::swap(data[i * 3 + k], data[j * 3 + k]);
    }
}

void descreen(RawPage& page)
{
    if (page.isBilevel() || !page.isValid())
        return;
    page.data = boxBlurred(page);
}

void sharpen(RawPage& page)
{
    if (page.isBilevel() || !page.isValid())
        return;
    const std::vector<std::uint8_t> blurred = boxBlurred(page);
    for (std::size_t i = 0; i < page.data.size(); ++i) {
        // Adds the difference from the surroundings to the sample: 200 with an average of 180
        // becomes 220, while 250 with 230 gives 270 and is clamped. Flat areas do not change.
        const int value = 2 * page.data[i] - blurred[i];
        page.data[i] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
}

void removeBackground(RawPage& page)
{
    if (page.isBilevel() || !page.isValid())
        return;
    removeBackground(page.data.data(), page.data.size());
}

void removeBackground(std::uint8_t* samples, std::size_t count)
{
    // Paper and faint show-through sit above this level; stretching the rest
    // keeps the text's contrast.
    constexpr int kPaperLevel = 224;
    // 112 becomes 127, and 224 or more becomes 255. Each sample stands alone, so working row by
    // row gives the same result as a whole page.
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::uint8_t>(std::min(255, samples[i] * 255 / kPaperLevel));
}

} // namespace PageImage
