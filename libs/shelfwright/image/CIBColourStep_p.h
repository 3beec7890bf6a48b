#pragma once

#include "CIBImage.h"

#include <bit>
#include <cstdint>

// The one colour-space step of the image library, between sRGB and Adobe RGB,
// applied per pixel by every copy and resize whose two images differ in
// colour space. The formulas are evaluated in double precision in a fixed
// order (the library is built without floating-point contraction), so every
// build gives the same last bits.
//
// The per-pixel path is faster than the formulas but gives identical
// results: the linearisation depends on one sample, so it is read from a
// table of the very same doubles; the re-encoding and quantisation is a
// non-decreasing map from the mixed double to an integer, so it is found
// among the exact thresholds where the integer changes. The thresholds are
// searched with the formula itself and verified around each one; if a
// verification ever failed, the formula would be used instead.
namespace CIBColourStep {

enum class Direction {
    SrgbToAdobe,
    AdobeToSrgb,
};

// Plain formulas, on values normalised to 0..1.
double srgbLinear(double c);
double adobeLinear(double c);
// The matrices, each sum in its fixed order.
inline void mixToAdobe(const double in[3], double out[3])
{
    out[0] = 0.2848 * in[1] + 0.7152 * in[0];
    out[1] = -0.0001 * in[2] + in[1];
    out[2] = 0.0412 * in[1] + 0.9591 * in[2];
}
inline void mixToSrgb(const double in[3], double out[3])
{
    out[0] = (1.3978 * in[0] - 0.3982 * in[1]) - 0.0001 * in[2];
    out[1] = 0.0004 * in[0] + in[1];
    out[2] = (-0.0429 * in[1] + 0.0001 * in[0]) + 1.0427 * in[2];
}
// Adobe RGB encoding, limited to 0..1.
double adobeEncode(double y);
// The sRGB curve extended to negative values; not limited.
double srgbEncode(double y);
// y x 255 (x 256 or x 64 for the 16-bit scales) + 0.5, truncated toward zero,
// then limited to the scale's range.
int quantise(double value, CIBSampleScale scale);

// A sample normalised to 0..1: an 8-bit value / 255, an 8.8 value x 1/256 / 255.
double normalise(unsigned sample, CIBSampleScale scale);

// The largest value of a destination scale: 255, 65280 or 16320.
int scaleLimit(CIBSampleScale scale);

// The thresholds t[0..count-1] of one re-encoding into one scale: the
// quantised result is the number of thresholds not above the mixed value.
// A bucket index over the leading bits of the double narrows the search to a
// few thresholds: the level of each bucket's smallest value, from which the
// count goes on.
struct EncodeTable {
    const double* thresholds = nullptr;
    int count = 0;
    bool valid = false;
    const std::uint16_t* bucketLevels = nullptr;
    double lowest = 0.0;          // below it the level is 0; a power of two
    std::uint64_t firstKey = 0;   // bucket key of lowest
    int keyShift = 0;             // 52 - mantissa bits of a bucket key

    int level(double mixed) const
    {
        if (!(mixed >= lowest))
            return 0;
        if (mixed >= 1.0)
            return count;
        int at = bucketLevels[(std::bit_cast<std::uint64_t>(mixed) >> keyShift) - firstKey];
        while (at < count && thresholds[at] <= mixed)
            ++at;
        return at;
    }
};
const EncodeTable& encodeTable(Direction direction, CIBSampleScale scale);
// Linearised values of every sample of a source scale (256 or 65,536).
const double* linearTable(Direction direction, CIBSampleScale scale);

// One direction between one source scale and one destination scale.
class PixelStep {
public:
    PixelStep(Direction direction, CIBSampleScale source, CIBSampleScale destination)
        : direction(direction)
        , destination(destination)
        , linear(linearTable(direction, source))
        , encode(encodeTable(direction, destination))
    {
    }

    void operator()(unsigned red, unsigned green, unsigned blue, int out[3]) const
    {
        const double in[3] = {linear[red], linear[green], linear[blue]};
        double mixed[3];
        if (direction == Direction::SrgbToAdobe)
            mixToAdobe(in, mixed);
        else
            mixToSrgb(in, mixed);
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = quantised(mixed[channel]);
    }

private:
    int quantised(double mixed) const
    {
        if (encode.valid)
            return encode.level(mixed);
        return quantise(direction == Direction::SrgbToAdobe ? adobeEncode(mixed) : srgbEncode(mixed), destination);
    }

    Direction direction;
    CIBSampleScale destination;
    const double* linear;
    const EncodeTable& encode;
};

} // namespace CIBColourStep
