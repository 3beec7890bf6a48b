/*
 * Moves one Lab colour in place: LabtoLabforVIVID turns it into hue and chroma, runs HueExchange,
 * SatuExchange and LumiExchange in that order, and converts back. The order matters, since chroma
 * is looked up by the turned hue, and lightness by the turned hue and the new chroma. A null table
 * pointer selects the authored table for that stage. The stages share only kReference, a constant
 * table of power curves read by LumiExchange.
 */
#include "ZeltManagerWrapper.h"

#include <cmath>
#include <cstdint>

// Vivid Lab adjustment: hue turned, chroma raised and lightness lowered by
// hue, faded in between chroma 15 and 30 so near-greys stay put.
#include "ZeltAuthoredTables.inc"

namespace {

// Rows are lightness in tenths, columns the exponents 1 / (0.85 + 0.01k), and entries hundredths
// of lightness. Column 15 has exponent 1 and keeps lightness; lower columns darken, so row 500,
// column 5 holds 4629, or 46.29.
struct Reference {
    std::int16_t values[1001][16];
    Reference()
    {
        for (int row = 0; row <= 1000; ++row)
            for (int k = 0; k < 16; ++k) {
                const double L = row / 10.0;
                values[row][k] = std::int16_t(100 * (100 * std::pow(L / 100, 1 / (0.85 + 0.01 * k))));
            }
    }
};

// Made at load, never on first use.
const Reference kReference;

// Interpolates back from the next whole degree, so a table needs 361 entries: h = 359.5 reads
// entries 360 and 359. Hues at or beyond either end of the turn read entry 0.
double byHue(const double h, const auto* table)
{
    if (h <= 0 || h >= 360)
        return table[0];
    const double d = std::ceil(h);
    const int i = int(d);
    return table[i] + (h - d) * (table[i] - table[i - 1]);
}

double chromaAt(const std::uint16_t* table, int row, double C, int column)
{
    const auto at = [&](int r) { return double(table[r * 37 + column]); };
    if (row == 0)
        return at(0) / 128;
    return (at(row) + (C - row) * (at(row) - at(row - 1))) / 128;
}

} // namespace

double HueExchange(std::uint8_t fade, double hue, double chroma, const std::int16_t* table)
{
    if (!table)
        table = kAuthoredHue;
    double shift = byHue(hue, table) / 1024;
    if (fade) {
        if (chroma < 15)
            shift = 0;
        else if (chroma < 30)
            shift *= (1 - std::cos((chroma - 15) / 15 * 3.14)) / 2;
    }
    // A 16-bit entry over 1024 is at most 32 degrees either way, so adding or taking one turn is
    // enough for a hue within 0 to 360.
    double h = hue + shift;
    if (h < 0)
        h += 360;
    else if (h > 360)
        h -= 360;
    return h;
}

double SatuExchange(std::uint8_t fade, double L, double chroma, double hue, const std::uint16_t* table)
{
    if (!table)
        table = kAuthoredChroma;
    if (chroma > 120)
        return chroma;
    const int g = int(std::ceil(chroma));
    double result;
    double f = 0;
    int e = 0;
    if (hue <= 0) {
        result = chromaAt(table, g, chroma, 0);
    } else if (hue >= 360) {
        result = chromaAt(table, g, chroma, 36);
    } else {
        e = int(std::ceil(hue / 10));
        f = chromaAt(table, g, chroma, e);
        const double before = chromaAt(table, g, chroma, e - 1);
        result = f + (hue - 10 * e) * (f - before) / 10;
    }
    // Between hues 260 and 300, dark colours below chroma 30 keep their chroma. From there the
    // result ramps towards the table value up to lightness 60 or chroma 40, which avoids a hard
    // step.
    if (fade && hue > 260 && hue < 300) {
        if (L <= 50 && chroma < 30) {
            result = chroma;
        } else if (L > 50 && L < 60 && chroma < 30) {
            result = chroma + (L - 50) * (result - chroma) / 10;
        } else if (L <= 50 && chroma >= 30 && chroma < 40) {
            const int s = (int(table[40 * 37 + e]) - int(table[40 * 37 + e - 1])) / 10;
            result = 30 + (chroma - 30) * (f + (hue - 10 * e) * s / 128 - 30) / 10;
        }
    }
    return result < 0 ? 0 : result;
}

double LumiExchange(std::uint8_t fade, double L, double hue, double chroma, const std::uint16_t* table)
{
    if (!table)
        table = kAuthoredLuminance;
    double factor = byHue(hue, table) / 1024;
    if (fade) {
        if (chroma < 15) {
            factor = 1;
        } else if (chroma < 30) {
            const double w = std::cos((chroma - 15) / 15 * 3.1415);
            factor = factor * (1 - w) / 2 + (1 + w) / 2;
        }
    }
    L = L < 0 ? 0 : L > 100 ? 100 : L;
    // Factor 1 gives column 15, which changes nothing, and 0.90 gives column 5. Factors outside
    // 0.85 to 1 are clamped to the end columns.
    double k = std::floor(factor * 100 - 85 + 0.5);
    k = k < 0 ? 0 : k > 15 ? 15 : k;
    const double out = kReference.values[int(L * 10)][int(k)] / 100.0;
    return out < 0 ? 0 : out > 100 ? 100 : out;
}

int LabtoLabforVIVID(void*, int fade, double* L, double* a, double* b, const void* const* tables)
{
    if (!L || !a || !b)
        return kPZBadArgument;
    // A NaN hue would index past the tables.
    if (!std::isfinite(*L) || !std::isfinite(*a) || !std::isfinite(*b))
        return kPZBadArgument;
    const auto* hueTable = tables ? static_cast<const std::int16_t*>(tables[0]) : nullptr;
    const auto* chromaTable = tables ? static_cast<const std::uint16_t*>(tables[1]) : nullptr;
    const auto* lightTable = tables ? static_cast<const std::uint16_t*>(tables[2]) : nullptr;
    const double A = *a, B = *b;
    double h;
    if (B == 0)
        h = A < 0 ? 180 : 0;
    else if (A == 0)
        h = B > 0 ? 90 : 270;
    else {
        h = std::atan2(B, A) * 180 / 3.1415;
        if (h < 0)
            h += 360;
    }
    const double C = std::sqrt(A * A + B * B);
    const std::uint8_t f = fade ? 1 : 0;
    const double h2 = HueExchange(f, h, C, hueTable);
    const double C2 = SatuExchange(f, *L, C, h2, chromaTable);
    // C2 / sqrt(t * t + 1) is C2 times the size of the cosine, so both signs are lost here and put
    // back from the quadrant of h2.
    const double t = std::tan(h2 * 3.1415 / 180);
    double a2 = C2 / std::sqrt(t * t + 1);
    if (h2 > 90 && h2 < 270)
        a2 = -a2;
    const double rest = C2 * C2 - a2 * a2;
    double b2 = rest > 0 ? std::sqrt(rest) : 0;
    if (h2 > 180 && h2 < 360)
        b2 = -b2;
    *L = LumiExchange(f, *L, h2, C2, lightTable);
    *a = a2;
    *b = b2;
    return kPZNoErr;
}
