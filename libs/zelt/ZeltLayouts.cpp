/*
 * Converts rows of three-sample pixels between YCC, RGB, BGR, CMY and an offset 16-bit form, and
 * rescales samples from one maximum to another. The fixed conversions hand a small lambda to
 * eachPixel, which owns the null test and the stepping; those that start from YCC go through
 * ZeltYcc::toRgb and its lookup terms. The four TransformSrc calls settle the same-buffer case
 * first and then run scalingCopy. Steps count samples, not bytes, and pixels are handled in
 * ascending index order, which matters when source and destination share memory.
 */
#include "ZeltConversion_p.h"
#include "ZeltManagerWrapper.h"

#include <cmath>

// Row converters between the library's pixel layouts. They allocate nothing
// and report nothing: null rows do nothing.
namespace ZeltYcc {

namespace {

std::int16_t nearest(double v)
{
    // Halves round away from zero on both sides, so the sign is handled apart: -2.5 gives -3,
    // where floor(v + 0.5) alone would give -2.
    return std::int16_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

struct Terms {
    std::int16_t crToR[256], crToG[256], cbToG[256], cbToB[256];
    Terms()
    {
        for (int c = 0; c < 256; ++c) {
            // Chroma is centred on 128, so d runs from -128 to 127; crToR then spans -179 to 178
            // and cbToB -227 to 225.
            const int d = c - 128;
            crToR[c] = nearest(1.402 * d);
            crToG[c] = nearest(-0.71414 * d);
            cbToG[c] = nearest(-0.34414 * d);
            cbToB[c] = nearest(1.772 * d);
        }
    }
};

// Made at load, never on first use.
const Terms kTerms;

std::uint8_t limit(int v)
{
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

void toRgb(std::uint8_t y, std::uint8_t cb, std::uint8_t cr, std::uint8_t rgb[3])
{
    rgb[0] = limit(y + kTerms.crToR[cr]);
    // Green adds two terms rounded separately, so it can differ by one from rounding their sum: cb
    // 129 and cr 130 give 0 - 1 = -1, while -1.77 would round to -2.
    rgb[1] = limit(y + kTerms.cbToG[cb] + kTerms.crToG[cr]);
    rgb[2] = limit(y + kTerms.cbToB[cb]);
}

} // namespace ZeltYcc

namespace {

template <class In, class Out, class Pixel>
void eachPixel(const In* source, Out* destination, std::uint64_t count, std::int16_t sourceStep,
               std::int16_t destinationStep, Pixel pixel)
{
    if (!source || !destination)
        return;
    for (std::uint64_t i = 0; i < count; ++i) {
        pixel(source, destination);
        source += sourceStep;
        destination += destinationStep;
    }
}

} // namespace

void TransformYCC8toRGB8(const std::uint8_t* s, std::uint8_t* d, std::uint64_t n, std::int16_t ss, std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint8_t* q) { ZeltYcc::toRgb(p[0], p[1], p[2], q); });
}

void TransformYCC8toBGR8(const std::uint8_t* s, std::uint8_t* d, std::uint64_t n, std::int16_t ss, std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint8_t* q) {
        std::uint8_t rgb[3];
        ZeltYcc::toRgb(p[0], p[1], p[2], rgb);
        q[0] = rgb[2];
        q[1] = rgb[1];
        q[2] = rgb[0];
    });
}

void TransformRGB8toBGR8(const std::uint8_t* s, std::uint8_t* d, std::uint64_t n, std::int16_t ss, std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint8_t* q) {
        // All three samples are read before the first write, so a row can be reversed in place.
        const std::uint8_t a = p[0], b = p[1], c = p[2];
        q[0] = c;
        q[1] = b;
        q[2] = a;
    });
}

void TransformCMY8toRGB8(const std::uint8_t* s, std::uint8_t* d, std::uint64_t n, std::int16_t ss, std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint8_t* q) {
        for (int c = 0; c < 3; ++c)
            q[c] = std::uint8_t(255 - p[c]);
    });
}

void TransformYCC8toEXTsRGB(const std::uint8_t* s, std::uint16_t* d, std::uint64_t n, std::int16_t ss,
                            std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint16_t* q) {
        std::uint8_t rgb[3];
        ZeltYcc::toRgb(p[0], p[1], p[2], rgb);
        // The offset moves 0..255 to 32..287, which no longer fits 8 bits.
        for (int c = 0; c < 3; ++c)
            q[c] = std::uint16_t(rgb[c] + 32);
    });
}

void TransformRGB8toEXTsRGB(const std::uint8_t* s, std::uint16_t* d, std::uint64_t n, std::int16_t ss,
                            std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint16_t* q) {
        for (int c = 0; c < 3; ++c)
            q[c] = std::uint16_t(p[c] + 32);
    });
}

void TransformBGR8toEXTsRGB(const std::uint8_t* s, std::uint16_t* d, std::uint64_t n, std::int16_t ss,
                            std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint16_t* q) {
        for (int c = 0; c < 3; ++c)
            q[c] = std::uint16_t(p[2 - c] + 32);
    });
}

void TransformCMY8toEXTsRGB(const std::uint8_t* s, std::uint16_t* d, std::uint64_t n, std::int16_t ss,
                            std::int16_t ds)
{
    eachPixel(s, d, n, ss, ds, [](const std::uint8_t* p, std::uint16_t* q) {
        for (int c = 0; c < 3; ++c)
            q[c] = std::uint16_t(255 - p[c] + 32);
    });
}

namespace {

template <class In, class Out>
void scalingCopy(const In* source, Out* destination, std::uint8_t invert, std::uint8_t swap, std::uint64_t count,
                 std::uint32_t m, std::uint32_t n, std::int16_t sourceStep, std::int16_t destinationStep)
{
    // A zero source maximum could not be divided by below, so the row is left unwritten.
    if (!source || !destination || m == 0)
        return;
    const auto scale = [&](std::uint32_t v) -> Out {
        // When inverting, v must not exceed m, since the unsigned subtraction would wrap.
        const std::uint32_t x = invert ? m - v : v;
        if (m == n)
            return Out(x);
        // The division rounds down: from maximum 65535 to 255, a sample of 65534 gives 254.
        return Out((unsigned __int128)n * x / m);
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        // Scaling all three before storing keeps the swap correct when both pointers are the same.
        const Out a = scale(source[0]), b = scale(source[1]), c = scale(source[2]);
        destination[0] = swap ? c : a;
        destination[1] = b;
        destination[2] = swap ? a : c;
        source += sourceStep;
        destination += destinationStep;
    }
}

} // namespace

void TransformSrc8toDst8(const std::uint8_t* s, std::uint8_t* d, std::uint8_t invert, std::uint8_t swap,
                         std::uint64_t n, std::uint8_t m, std::uint8_t dm, std::int16_t ss, std::int16_t ds)
{
    if (s == d && !invert && !swap)
        return;
    // Here n is the pixel count, but inside scalingCopy n is the destination maximum; only the
    // argument order keeps them apart.
    scalingCopy(s, d, invert, swap, n, m, dm, ss, ds);
}

void TransformSrc16toDst16(const std::uint16_t* s, std::uint16_t* d, std::uint8_t invert, std::uint8_t swap,
                           std::uint64_t n, std::uint16_t m, std::uint16_t dm, std::int16_t ss, std::int16_t ds)
{
    if (s == d && !invert && !swap)
        return;
    scalingCopy(s, d, invert, swap, n, m, dm, ss, ds);
}

void TransformSrc8toDst16(const std::uint8_t* s, std::uint16_t* d, std::uint8_t invert, std::uint8_t swap,
                          std::uint64_t n, std::uint8_t m, std::uint16_t dm, std::int16_t ss, std::int16_t ds)
{
    // Widening over its own source would overwrite samples not yet read, so a shared buffer is
    // left alone.
    if (static_cast<const void*>(s) == static_cast<const void*>(d))
        return;
    scalingCopy(s, d, invert, swap, n, m, dm, ss, ds);
}

void TransformSrc16toDst8(const std::uint16_t* s, std::uint8_t* d, std::uint8_t invert, std::uint8_t swap,
                          std::uint64_t n, std::uint16_t m, std::uint8_t dm, std::int16_t ss, std::int16_t ds)
{
    if (static_cast<const void*>(s) == static_cast<const void*>(d) || m == dm)
        return;
    scalingCopy(s, d, invert, swap, n, m, dm, ss, ds);
}
