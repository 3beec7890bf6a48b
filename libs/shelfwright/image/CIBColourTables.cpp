/*
 * Fills the per-channel product tables for RGB to YCbCr and back, so a conversion can add
 * looked-up products instead of multiplying.
 */
#include "CIBColourTables.h"

namespace {

constexpr CIBColourTable scaled(std::int32_t coefficient, std::int32_t offset)
{
    CIBColourTable table{};
    for (std::int32_t i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = coefficient * (i - offset);
    return table;
}

// Coefficients rounded one by one could miss these sums, so a change to one must be balanced
// within its group.
static_assert(313524 + 615514 + 119538 == 1 << 20);
static_assert(176895 + 347393 == 1 << 19 && 439039 + 85249 == 1 << 19);

} // namespace

const CIBColourTable g_TrY_R = scaled(313524, 0);
const CIBColourTable g_TrY_G = scaled(615514, 0);
const CIBColourTable g_TrY_B = scaled(119538, 0);
const CIBColourTable g_TrCb_R = scaled(-176895, 0);
const CIBColourTable g_TrCb_G = scaled(-347393, 0);
const CIBColourTable g_TrCr_G = scaled(-439039, 0);
const CIBColourTable g_TrCr_B = scaled(-85249, 0);
// Entry 0 is 1470104 * -128 = -188173312, within 32 bits; entry 128 is 0.
const CIBColourTable g_TrR_Cr = scaled(1470104, 128);
const CIBColourTable g_TrG_Cb = scaled(-360857, 128);
const CIBColourTable g_TrG_Cr = scaled(-748830, 128);
const CIBColourTable g_TrB_Cb = scaled(1858077, 128);
