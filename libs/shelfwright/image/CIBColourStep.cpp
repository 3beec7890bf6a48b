#include "CIBColourStep_p.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace CIBColourStep {

double srgbLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double adobeLinear(double c)
{
    return std::pow(c, 2.2);
}

double adobeEncode(double y)
{
    if (y >= 1.0)
        return 1.0;
    if (y <= 0.0)
        return 0.0;
    return std::pow(y, 1.0 / 2.2);
}

double srgbEncode(double y)
{
    if (y < -0.0031308)
        return 0.055 - 1.055 * std::pow(-y, 1.0 / 2.4);
    if (y <= 0.0031308)
        return 12.92 * y;
    return 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
}

int scaleLimit(CIBSampleScale scale)
{
    switch (scale) {
    case CIBSampleScale::Fixed8_8:
        return 65280;
    case CIBSampleScale::Fixed10_6:
        return 16320;
    default:
        return 255;
    }
}

int quantise(double value, CIBSampleScale scale)
{
    double scaled = value * 255.0;
    if (scale == CIBSampleScale::Fixed8_8)
        scaled = scaled * 256.0;
    else if (scale == CIBSampleScale::Fixed10_6)
        scaled = scaled * 64.0;
    const double rounded = std::trunc(scaled + 0.5);
    const int limit = scaleLimit(scale);
    if (rounded <= 0.0)
        return 0;
    if (rounded > limit)
        return limit;
    return static_cast<int>(rounded);
}

double normalise(unsigned sample, CIBSampleScale scale)
{
    if (scale == CIBSampleScale::Fixed8_8)
        return sample * 0.00390625 / 255.0;
    return sample / 255.0;
}

namespace {

int directionIndex(Direction direction)
{
    return direction == Direction::SrgbToAdobe ? 0 : 1;
}

int scaleIndex(CIBSampleScale scale)
{
    switch (scale) {
    case CIBSampleScale::Fixed8_8:
        return 1;
    case CIBSampleScale::Fixed10_6:
        return 2;
    default:
        return 0;
    }
}

std::vector<double> makeLinearTable(Direction direction, CIBSampleScale scale)
{
    const unsigned count = scale == CIBSampleScale::Fixed8_8 ? 65536u : 256u;
    std::vector<double> table(count);
    for (unsigned sample = 0; sample < count; ++sample) {
        const double x = normalise(sample, scale);
        table[sample] = direction == Direction::SrgbToAdobe ? srgbLinear(x) : adobeLinear(x);
    }
    return table;
}

// The quantised re-encoding of a mixed value, by the formula.
int encoded(Direction direction, CIBSampleScale scale, double mixed)
{
    return quantise(direction == Direction::SrgbToAdobe ? adobeEncode(mixed) : srgbEncode(mixed), scale);
}

// A first guess of the mixed value where the result reaches level: the
// inverse of the encoding at the level's lower rounding edge.
double estimate(Direction direction, CIBSampleScale scale, int level)
{
    double full = 255.0;
    if (scale == CIBSampleScale::Fixed8_8)
        full = 65280.0;
    else if (scale == CIBSampleScale::Fixed10_6)
        full = 16320.0;
    const double v = (level - 0.5) / full;
    if (direction == Direction::SrgbToAdobe)
        return std::pow(v, 2.2);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Positive doubles order like their bit patterns, so the search and the
// verification step through neighbouring doubles by integer steps.
std::uint64_t bitsOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

double fromBits(std::uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

// The smallest positive double whose result reaches level.
double threshold(Direction direction, CIBSampleScale scale, int level)
{
    const auto reaches = [&](std::uint64_t bits) { return encoded(direction, scale, fromBits(bits)) >= level; };
    const std::uint64_t guess = bitsOf(estimate(direction, scale, level));
    std::uint64_t below = guess;   // known: does not reach level
    std::uint64_t above = guess;   // known: reaches level
    for (std::uint64_t step = 16; reaches(below); step *= 2)
        below = below > step ? below - step : 0;
    for (std::uint64_t step = 16; !reaches(above); step *= 2)
        above += step;
    while (above - below > 1) {
        const std::uint64_t middle = below + (above - below) / 2;
        if (reaches(middle))
            above = middle;
        else
            below = middle;
    }
    return fromBits(above);
}

// The result is non-decreasing in the mixed value as long as pow errs by
// less than one unit in the last place; checking the eight doubles on each
// side of every threshold then proves the table equal to the formula
// everywhere (eight steps of the input move the exact result by more than
// the error on both sides).
bool verified(Direction direction, CIBSampleScale scale, int level, double at)
{
    const std::uint64_t bits = bitsOf(at);
    for (std::uint64_t step = 1; step <= 8; ++step) {
        if (encoded(direction, scale, fromBits(bits - step)) >= level)
            return false;
        if (encoded(direction, scale, fromBits(bits + step)) < level)
            return false;
    }
    return encoded(direction, scale, at) >= level;
}

struct OwnedEncodeTable {
    std::vector<double> thresholds;
    std::vector<std::uint16_t> bucketLevels;
    EncodeTable view;
};

OwnedEncodeTable makeEncodeTable(Direction direction, CIBSampleScale scale)
{
    OwnedEncodeTable table;
    const int limit = scaleLimit(scale);
    table.thresholds.resize(static_cast<std::size_t>(limit));
    bool valid = true;
    for (int level = 1; level <= limit; ++level) {
        const double at = threshold(direction, scale, level);
        table.thresholds[static_cast<std::size_t>(level - 1)] = at;
        if (!verified(direction, scale, level, at) || (level > 1 && at < table.thresholds[level - 2]))
            valid = false;
    }
    // Every threshold lies in (0, 1). Buckets cover [lowest, 1): a power of
    // two at or below the first threshold up to 1, each bucket a run of
    // doubles sharing their exponent and leading mantissa bits, few enough
    // that a bucket holds only a few thresholds.
    const int mantissaBits = scale == CIBSampleScale::Bits8 ? 6 : 12;
    const int keyShift = 52 - mantissaBits;
    const double lowest = std::exp2(std::floor(std::log2(table.thresholds.front())));
    const std::uint64_t firstKey = bitsOf(lowest) >> keyShift;
    const std::uint64_t endKey = bitsOf(1.0) >> keyShift;
    table.bucketLevels.resize(static_cast<std::size_t>(endKey - firstKey));
    std::size_t below = 0;
    for (std::uint64_t key = firstKey; key < endKey; ++key) {
        const double start = fromBits(key << keyShift);
        while (below < table.thresholds.size() && table.thresholds[below] <= start)
            ++below;
        table.bucketLevels[key - firstKey] = static_cast<std::uint16_t>(below);
    }
    table.view = EncodeTable{table.thresholds.data(), limit, valid, table.bucketLevels.data(), lowest, firstKey,
                             keyShift};
    return table;
}

} // namespace

const double* linearTable(Direction direction, CIBSampleScale scale)
{
    // Built on first use; function-local statics are thread-safe.
    const bool sixteen = scale == CIBSampleScale::Fixed8_8;
    switch (directionIndex(direction) * 2 + (sixteen ? 1 : 0)) {
    case 0: {
        static const std::vector<double> table = makeLinearTable(Direction::SrgbToAdobe, CIBSampleScale::Bits8);
        return table.data();
    }
    case 1: {
        static const std::vector<double> table = makeLinearTable(Direction::SrgbToAdobe, CIBSampleScale::Fixed8_8);
        return table.data();
    }
    case 2: {
        static const std::vector<double> table = makeLinearTable(Direction::AdobeToSrgb, CIBSampleScale::Bits8);
        return table.data();
    }
    default: {
        static const std::vector<double> table = makeLinearTable(Direction::AdobeToSrgb, CIBSampleScale::Fixed8_8);
        return table.data();
    }
    }
}

const EncodeTable& encodeTable(Direction direction, CIBSampleScale scale)
{
    switch (directionIndex(direction) * 3 + scaleIndex(scale)) {
    case 0: {
        static const OwnedEncodeTable table = makeEncodeTable(Direction::SrgbToAdobe, CIBSampleScale::Bits8);
        return table.view;
    }
    case 1: {
        static const OwnedEncodeTable table = makeEncodeTable(Direction::SrgbToAdobe, CIBSampleScale::Fixed8_8);
        return table.view;
    }
    case 2: {
        static const OwnedEncodeTable table = makeEncodeTable(Direction::SrgbToAdobe, CIBSampleScale::Fixed10_6);
        return table.view;
    }
    case 3: {
        static const OwnedEncodeTable table = makeEncodeTable(Direction::AdobeToSrgb, CIBSampleScale::Bits8);
        return table.view;
    }
    case 4: {
        static const OwnedEncodeTable table = makeEncodeTable(Direction::AdobeToSrgb, CIBSampleScale::Fixed8_8);
        return table.view;
    }
    default: {
        static const OwnedEncodeTable table = makeEncodeTable(Direction::AdobeToSrgb, CIBSampleScale::Fixed10_6);
        return table.view;
    }
    }
}

} // namespace CIBColourStep
