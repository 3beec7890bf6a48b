#pragma once

#include "ZeltManagerWrapper.h"

#include <cstdint>

// The work block of the photo-correction calls and what its parts share.
struct PZWORK {
    std::uint16_t tag; // 0x5A50
    std::uint8_t state; // bit 0 allocated, bit 1 histograms done, bit 3 conversion ready
    std::uint16_t switches;
    std::int16_t toneIndex;
    std::uint16_t saturationTarget;
    tagPTRHDL colourBins;
    tagPTRHDL hueBins;
    std::uint8_t histogramBits;
    std::uint8_t histogramSpace;
    std::uint64_t histogramBins;
    PZCPINFO source;
    tagPTRHDL destination; // a PZCPINFO, only when it is not the source record
    std::uint8_t yccAsRgb;
    std::uint64_t sourceElement;
    std::uint64_t destinationElement;
    std::uint64_t tableElement;
    tagPTRHDL contents;
    tagPTRHDL table;
    tagPTRHDL sourceGrid;
    tagPTRHDL profileGrid;
};

namespace Zelt {

constexpr std::uint16_t kTag = 0x5A50;
constexpr std::uint16_t kLevel = 0x8000;
constexpr std::uint16_t kBalance = 0x4000;
constexpr std::uint16_t kTone = 0x2000;
constexpr std::uint16_t kSaturation = 0x1000;

// The destination information of a work block: its own copy, or the source's.
inline const PZCPINFO* destinationOf(PZWORK* work)
{
    if (work->destination.ptr)
        return static_cast<const PZCPINFO*>(work->destination.ptr);
    return &work->source;
}

// A PZCPINFO fit to walk: 3 channels, a pixel step of at least 3, rows long
// enough for the width and the whole picture addressable.
bool soundInfo(const PZCPINFO& info, std::uint64_t element);

inline std::uint64_t elementOf(std::uint8_t bits)
{
    return bits <= 8 ? 1 : 2;
}

// PZHistogram's rows: the kept rows of an 8-bit picture of colour space 1 or
// 3 added to the bins exactly as the row transforms and GetPZHistogram
// would add them; kPZBadArgument for a channel order the transforms do not know.
long histogramRows(const PZCPINFO& source, const std::uint8_t* pixels, PZHSTCOLORDIFF* colourBins,
                   PZHSTHUECHROMA* hueBins);
// GetHue(y, x) for the differences of 8-bit pixels, mostly without atan2.
std::int16_t histogramHue(std::int32_t y, std::int32_t x);

} // namespace Zelt

namespace ZeltYcc {
// Full-range BT.601 inverse with rounded terms, clamped.
void toRgb(std::uint8_t y, std::uint8_t cb, std::uint8_t cr, std::uint8_t rgb[3]);
// The tables the sRGB histogram transform reads for Y, Cb, Cr pixels:
// round(1.402 (c - 128)) and round(1.772 (c - 128)).
std::int16_t c1(std::uint8_t cb);
std::int16_t c2(std::uint8_t cr);
} // namespace ZeltYcc

namespace ZeltColour {
// Adobe RGB's decoding, x^2.2.
double adobeDecode(double x);
// Decoded Adobe RGB to sRGB: the sums and encoding TransformColorSpace
// applies after its decode, so the two give the same doubles.
void linearAdobeToSrgb(const double linear[3], double out[3]);
} // namespace ZeltColour
