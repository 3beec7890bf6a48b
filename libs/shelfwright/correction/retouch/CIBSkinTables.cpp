/*
 * Builds the lowest and the highest turned hue that CIBSkinTermsOf accepts as skin, one entry per
 * saturation 0..255, by joining each list of knots.
 */
#include "CIBSmartSkin.h"

#include <array>

// The skin bounds are straight lines between measured rows of saturation
// against turned hue, rounded to the nearest integer.
namespace {

struct Knot {
    int saturation;
    int hue;
};

constexpr Knot kMinKnots[] = {{0, 81}, {16, 91}, {23, 94}, {32, 97}, {64, 127}, {96, 147}, {128, 153}, {160, 179},
    {185, 183}, {192, 182}, {224, 174}, {255, 169}};
constexpr Knot kMaxKnots[] = {{0, 240}, {16, 248}, {23, 251}, {32, 246}, {64, 230}, {96, 228}, {128, 232},
    {160, 233}, {192, 232}, {224, 227}, {255, 225}};

// Falling segments need rounding down, not towards zero: at saturation 200 the lower bound is 182
// + floor(-96 / 64) = 180, where plain division would give 181.
constexpr int floorDivide(int numerator, int denominator)
{
    const int q = numerator / denominator;
    return (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) ? q - 1 : q;
}

// Knots must rise from 0 to 255, or entries stay 0. A knot shared by two segments gets the same
// hue from both.
template <std::size_t N>
constexpr std::array<std::int32_t, 256> throughKnots(const Knot (&knots)[N])
{
    std::array<std::int32_t, 256> table{};
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const Knot a = knots[k];
        const Knot b = knots[k + 1];
        const int span = b.saturation - a.saturation;
        for (int s = a.saturation; s <= b.saturation; ++s)
            table[s] = a.hue + floorDivide(2 * (b.hue - a.hue) * (s - a.saturation) + span, 2 * span);
    }
    return table;
}

} // namespace

const std::array<std::int32_t, 256> g_SkinHSTable_Min = throughKnots(kMinKnots);
const std::array<std::int32_t, 256> g_SkinHSTable_Max = throughKnots(kMaxKnots);
