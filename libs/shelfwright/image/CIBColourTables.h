#pragma once

#include <array>
#include <cstdint>

// RGB <-> full-range YCbCr coefficients in 20-bit fixed point, one entry per
// 8-bit value i: the coefficient x 2^20 times i (or times i - 128 for the
// chroma inputs of the inverse). The luma coefficients sum to exactly 2^20
// and each chroma pair to 2^19, so white is (255, 128, 128) exactly.
using CIBColourTable = std::array<std::int32_t, 256>;
extern const CIBColourTable g_TrY_R;    // 0.299
extern const CIBColourTable g_TrY_G;    // 0.587
extern const CIBColourTable g_TrY_B;    // 0.114
extern const CIBColourTable g_TrCb_R;   // -0.1687
extern const CIBColourTable g_TrCb_G;   // -0.3313
extern const CIBColourTable g_TrCr_G;   // -0.4187
extern const CIBColourTable g_TrCr_B;   // -0.0813
extern const CIBColourTable g_TrR_Cr;   // 1.402 (i - 128)
extern const CIBColourTable g_TrG_Cb;   // -0.34414 (i - 128)
extern const CIBColourTable g_TrG_Cr;   // -0.71414 (i - 128)
extern const CIBColourTable g_TrB_Cb;   // 1.772 (i - 128)
