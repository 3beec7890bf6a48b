#pragma once

// The internal steps of the two tone-table exports.

#include "PLUVGamma.h"

#include <cstdint>

// Checks the request and delivers through tables (any block but 0x10E00) or
// the copy tables of block 0x10E00.
std::uint8_t LoadGammaLUT(std::uint32_t block, const tagL2BG_GAMMA_REQUEST* request, tagL2BG_GAMMA_INFO* info,
    std::uint32_t* outSize, void* buffer, std::uint32_t parameterSize, const void* parameterData);

// Identity tables: entry i = min(range, trunc(i * range / (size - 1) + 0.5)).
void MakeThroughToneMap(std::uint32_t unit, std::uint32_t size, std::uint32_t tables, void* buffer);
