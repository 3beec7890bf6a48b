#pragma once

// Whole-picture transcriptions of the two noise filters, without the raster
// window: the normal filter written out from its rules (same random draws,
// same moments of block detection), the high-ISO filter driving the
// library's per-pixel routines over rasters that point into the whole
// picture. The streamed job must give the same bytes.

#include <cstdint>
#include <vector>

namespace NoiseReference {

// Planar lines: line n holds Y, Cr, Cb planes of width bytes each.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> lines;
    std::uint8_t* line(int n) { return lines.data() + std::size_t(n) * 3 * width; }
    const std::uint8_t* line(int n) const { return lines.data() + std::size_t(n) * 3 * width; }
};

// Interleaved Y, Cr, Cb pixels to planar lines and back.
Picture planar(const std::uint8_t* ycc, int width, int height);
std::vector<std::uint8_t> interleaved(const Picture& picture);

// Both answer interleaved Y, Cr, Cb pixels.
std::vector<std::uint8_t> normalFilter(const Picture& input);
std::vector<std::uint8_t> highIsoFilter(const Picture& input, int level);

} // namespace NoiseReference
