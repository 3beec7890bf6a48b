#pragma once

// A page as it came from the scanner, before it becomes a file, and the
// changes the layer makes to it: quarter turns and the simple corrections it
// can apply itself. Plain data; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

struct RawPage {
    int width = 0;
    int height = 0;
    int channels = 1;       // 1 grey or black and white, 3 RGB
    int bits = 8;           // 8, or 1: black and white, 1 is black, leftmost pixel in the high bit
    int bytesPerLine = 0;
    double dpi = 0;
    std::vector<std::uint8_t> data;

    bool isBilevel() const { return bits == 1; }
    bool isValid() const
    {
        return width > 0 && height > 0 && bytesPerLine > 0
            && data.size() >= static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
    }
};

namespace PageImage {

// Quarter turns clockwise (any integer; taken modulo 4).
RawPage rotated(const RawPage& page, int quarterTurns);
// The same turn on the page itself: a half turn of an 8-bit page without
// padding is made in place, with no second page in memory.
void turn(RawPage& page, int quarterTurns);

// Corrections for 8-bit pages; black-and-white pages are left alone.
void descreen(RawPage& page);            // softens halftone dots (3 x 3 average)
void sharpen(RawPage& page);             // unsharp mask over a 3 x 3 neighbourhood
void removeBackground(RawPage& page);    // lifts paper tone and show-through to white
// The same for samples of an 8-bit page taken a row at a time.
void removeBackground(std::uint8_t* samples, std::size_t count);

} // namespace PageImage
