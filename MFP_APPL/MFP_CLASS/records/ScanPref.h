#pragma once

// The scan settings of one source: a 40-byte header and nine ScanTypeInfo
// blocks indexed by sheet type. Stored format (see ScanTypeInfo.h).

#include "ScanTypeInfo.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int kNumSheetTypes = 9;

struct ScanPref {
    std::uint8_t enable;            // 1 once filled for a source the model has
    std::uint8_t _pad1[7];
    std::int64_t numTypes;          // sheet types the model lists (-1: source not available)
    std::int64_t sheetType;         // current sheet type, index of typeInfo
    std::int64_t copyZoomCustom;    // user zoom of a one-click copy, percent
    std::int64_t filmType;          // push-scan film dialog: position 0..2 of the film type
    ScanTypeInfo typeInfo[kNumSheetTypes];
};

static_assert(sizeof(ScanPref) == 2992);
static_assert(std::is_trivially_copyable_v<ScanPref>);
static_assert(offsetof(ScanPref, enable) == 0);
static_assert(offsetof(ScanPref, numTypes) == 8);
static_assert(offsetof(ScanPref, sheetType) == 16);
static_assert(offsetof(ScanPref, copyZoomCustom) == 24);
static_assert(offsetof(ScanPref, filmType) == 32);
static_assert(offsetof(ScanPref, typeInfo) == 40);
