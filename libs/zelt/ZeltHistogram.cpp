/*
 * Turns 8-bit three-channel pixels into triples of luminance and two colour differences, then
 * counts such triples into colour-difference and hue bins. A static object fills the lookup tables
 * once at load, and the transforms only read them. Each transform checks its arguments and hands
 * walk a conversion that writes one triple per kept pixel. GetPZHistogram works on finished
 * triples, so a transform has to run first; it adds to the bins it is given and does not clear
 * them.
 */
#include "ZeltConversion_p.h"

#include <cmath>

// Luminance and colour-difference histograms of a photo, in integers and
// table lookups only.
std::uint16_t Gamma22TBL[256];
// Entry k + 102 holds the encoded value of linear level k / 256, scaled by 32768, for k from -102
// to 357. The offset makes room for the negative levels the Adobe RGB matrix can produce.
std::int64_t GammaInv_sRGB8[460];

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t nearest(double v)
{
    return std::int64_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

double srgbEncode(double x)
{
    return x < 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

// Constructing one also fills the two global tables, so a static constructor that runs before
// kTables is made would read zeros from them.
struct Tables {
    std::int16_t c1[256];
    std::int16_t c2[256];
    Tables()
    {
        for (int v = 0; v < 256; ++v)
            Gamma22TBL[v] = std::uint16_t(nearest(32768 * std::pow(v / 255.0, 2.2)));
        for (int k = 0; k <= 357; ++k)
            GammaInv_sRGB8[k + 102] = nearest(32768 * srgbEncode(k / 256.0));
        // Mirrors the positive half, so it must follow the loop that fills it: entry 0 is 1 minus
        // entry 204.
        for (int k = -102; k < 0; ++k)
            GammaInv_sRGB8[k + 102] = 1 - GammaInv_sRGB8[-k + 102];
        for (int c = 0; c < 256; ++c) {
            c1[c] = std::int16_t(nearest(1.402 * (c - 128)));
            c2[c] = std::int16_t(nearest(1.772 * (c - 128)));
        }
    }
};

// Made at load, never on first use.
const Tables kTables;

bool formOk(const PZPXLFORM* form, std::uint8_t space)
{
    return form->channels == 3 && form->bits == 8 && form->colorSpace == space;
}

// Walks count pixels, keeping wanted of them spread evenly when sub-sampling:
// item c (1-based) is kept when floor(wanted c / count) passes the number
// kept so far, so the k-th kept item is c = ceil(k count / wanted).
template <class Pixel>
void walk(const std::uint8_t* pixels, std::int16_t step, std::uint64_t count, std::uint64_t wanted, bool subsample,
          std::int64_t* triples, Pixel pixel)
{
    // Here wanted is ignored and count triples are written, so the buffer must hold 3 * count
    // values.
    if (!subsample) {
        const std::uint8_t* p = pixels;
        for (std::uint64_t c = 0; c < count; ++c, p += step)
            pixel(p, triples + 3 * c);
        return;
    }
    // c = floor((k count + wanted - 1) / wanted) is carried from one k to the
    // next as quotient and remainder, so no sample costs a division.
    if (wanted == 0 || count == 0)
        return;
    // With count 10 and wanted 4, whole and part are both 2, and c starts at 3 with rest 1; items
    // 3, 5, 8 and 10 are kept.
    const std::uint64_t whole = count / wanted, part = count % wanted;
    std::uint64_t c = (count - 1) / wanted + 1, rest = (count - 1) % wanted;
    for (std::uint64_t k = 1; k <= wanted; ++k) {
        pixel(pixels + std::int64_t(c - 1) * step, triples + 3 * (k - 1));
        c += whole;
        rest += part;
        // Both rest and part are below wanted, so one subtraction is enough.
        if (rest >= wanted) {
            rest -= wanted;
            ++c;
        }
    }
}

void rgbOf(const std::uint8_t* p, std::uint8_t order, std::int64_t& r, std::int64_t& g, std::int64_t& b)
{
    switch (order) {
    case 1:
        r = p[2], g = p[1], b = p[0];
        break;
    case 2:
        r = p[0], g = p[1], b = p[2];
        break;
    case 3: {
        std::uint8_t rgb[3];
        ZeltYcc::toRgb(p[0], p[1], p[2], rgb);
        r = rgb[0], g = rgb[1], b = rgb[2];
        break;
    }
    default:
        r = 255 - p[0], g = 255 - p[1], b = 255 - p[2];
        break;
    }
}

} // namespace

std::int16_t ZeltYcc::c1(std::uint8_t cb)
{
    return kTables.c1[cb];
}

std::int16_t ZeltYcc::c2(std::uint8_t cr)
{
    return kTables.c2[cr];
}

long Transform_sRGB8toPZYCC(const PZPXLFORM* form, const void* pixels, std::int64_t* triples, std::uint64_t count,
                            std::uint64_t wanted, std::uint8_t subsample)
{
    if (!form || !pixels || !triples || !formOk(form, 1) || form->order < 1 || form->order > 4)
        return kPZBadArgument;
    const bool sub = subsample && wanted != count;
    // Keeping more than there are would make whole 0 and repeat pixels.
    if (sub && wanted > count)
        return kPZBadArgument;
    const std::uint8_t order = form->order;
    walk(static_cast<const std::uint8_t*>(pixels), form->step, count, wanted, sub, triples,
         [order](const std::uint8_t* p, std::int64_t* t) {
             if (order == 3) {
                 t[0] = p[0];
                 t[1] = kTables.c1[p[1]];
                 t[2] = kTables.c2[p[2]];
                 return;
             }
             std::int64_t r, g, b;
             rgbOf(p, order, r, g, b);
             // The weights add up to 16384, so y stays within 0..255 and a grey keeps its level.
             // Pure red (255, 0, 0) gives y = 76 and, in orders 1 and 2, differences of -61 and
             // 226; the shift rounds negatives down.
             const std::int64_t y = (4899 * r + 9617 * g + 1868 * b) >> 14;
             t[0] = y;
             if (order == 4) {
                 t[1] = b - y;
                 t[2] = r - y;
             } else {
                 t[1] = ((b - y) * 12963) >> 14;
                 t[2] = ((r - y) * 20708) >> 14;
             }
         });
    return kPZNoErr;
}

long Transform_AdobeRGB8toPZYCC(const PZPXLFORM* form, const void* pixels, std::int64_t* triples,
                                std::uint64_t count, std::uint64_t wanted, std::uint8_t subsample,
                                std::uint8_t matrix)
{
    if (!form || !pixels || !triples || !formOk(form, 3))
        return kPZBadArgument;
    const bool sub = subsample && wanted != count;
    if (sub && wanted > count)
        return kPZBadArgument;
    if (form->order < 1 || form->order > 4)
        return kPZNoErr;
    const std::uint8_t order = form->order;
    walk(static_cast<const std::uint8_t*>(pixels), form->step, count, wanted, sub, triples,
         [order, matrix](const std::uint8_t* p, std::int64_t* t) {
             std::int64_t r, g, b;
             rgbOf(p, order, r, g, b);
             r = Gamma22TBL[r], g = Gamma22TBL[g], b = Gamma22TBL[b];
             // Table values reach 32768, so the shift by 21 leaves units of 1/256. iR runs from
             // -102 (-6524 / 64 rounded down) to 357 (22903 / 64), exactly the ends of
             // GammaInv_sRGB8; larger weights would index outside it.
             const std::int64_t iR = (22903 * r - 6523 * g - b) >> 21;
             const std::int64_t iG = (16383 * g + 6 * r + b) >> 21;
             const std::int64_t iB = (17083 * b - 703 * g) >> 21;
             const std::int64_t R = GammaInv_sRGB8[iR + 102];
             const std::int64_t G = GammaInv_sRGB8[iG + 102];
             const std::int64_t B = GammaInv_sRGB8[iB + 102];
             std::int64_t y = (4899 * R + 9617 * G + 1868 * B) >> 21;
             // Three levels of 32768 would give 256, hence the clamp.
             y = y < 0 ? 0 : y > 255 ? 255 : y;
             t[0] = y;
             // Each row's weights add up to 2 or 4, not below 0, so equal R, G and B from 0 to
             // 32768 shift down to 0 and not -1.
             if (matrix == 0) {
                 t[1] = (-4897 * R - 9615 * G + 14516 * B) >> 21;
                 t[2] = (11485 * R - 9617 * G - 1866 * B) >> 21;
             } else {
                 t[1] = (-2763 * R - 5425 * G + 8192 * B) >> 21;
                 t[2] = (8192 * R - 6859 * G - 1331 * B) >> 21;
             }
         });
    return kPZNoErr;
}

std::int16_t GetHue(std::int64_t y, std::int64_t x)
{
    // -100 marks a pixel without hue, both differences being 0; callers must test for it before
    // indexing.
    if (x == 0)
        return y > 0 ? 90 : y < 0 ? 270 : -100;
    // The cast truncates towards zero before 360 is added, so -0.57 degrees becomes 0, not 359.
    std::int64_t a = std::int64_t(std::atan2(double(y), double(x)) * 180 / 3.14159);
    if (a < 0)
        a += 360;
    if (a > 359)
        a = 0;
    return std::int16_t(a);
}

long GetPZHistogram(const std::int64_t* triples, std::uint64_t count, std::uint64_t hueStep,
                    std::uint64_t levelLimit, PZHSTCOLORDIFF* colourBins, PZHSTHUECHROMA* hueBins)
{
    if (!triples || (!colourBins && !hueBins))
        return kPZBadArgument;
    std::uint64_t run = 1;
    std::int64_t previous = 0;
    bool any = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::int64_t y = triples[3 * i], u = triples[3 * i + 1], v = triples[3 * i + 2];
        // Skipped pixels leave run and previous alone, so they do not break a run. Level 0 never
        // gets through, which lets previous = 0 mean no level yet.
        if (y <= 0 || std::uint64_t(y) >= levelLimit)
            continue;
        const bool hueSample = hueBins && (hueStep == 0 || i % hueStep == 0);
        const std::int64_t square = u * u + v * v;
        if (colourBins) {
            if (y != previous) {
                // A finished run is added to the bin of the level that follows it, and the first
                // used pixel adds 1. Levels 5, 5, 5, 9 add 1 to bin 5 and 3 to bin 9.
                if (run <= 48)
                    colourBins[y].shortRuns += run;
                run = 1;
            } else {
                ++run;
            }
            // The chroma, floor(sqrt(square)), is at most 20 exactly when
            // the square is below 21^2: no root is needed here.
            if (y <= 160 || square < 441) {
                ++colourBins[y].pixels;
                colourBins[y].sumV += v;
                colourBins[y].sumU += u;
            }
        }
        previous = y;
        any = true;
        if (hueSample) {
            const std::int16_t hue = GetHue(v, u);
            if (hue >= 0) {
                const std::uint64_t chroma = std::uint64_t(std::sqrt(double(square)));
                hueBins[hue].chromaSum += chroma;
                ++hueBins[hue].samples;
                if (chroma > 20)
                    ++hueBins[hue].chromatic;
            }
        }
    }
    // No level follows the last run, so it goes to its own bin, and only from two pixels up.
    if (colourBins && any && run >= 2 && run <= 48)
        colourBins[previous].shortRuns += run;
    return kPZNoErr;
}
