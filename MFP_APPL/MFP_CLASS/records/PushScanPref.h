#pragma once

// The push-scan settings of one printer: three push-scan types, each with up
// to sixteen operations chosen by the device's scan event. Stored format (see
// ScanTypeInfo.h). Operations 13..15 stay zero.

#include "ScanActionInfo.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int kNumPushScanTypes = 3;
inline constexpr int kNumPushScanOperations = 16;

struct PushScanPref {
    std::uint8_t pushScanEnable[kNumPushScanTypes];        // type offered by the model
    std::uint8_t _pad3[1];
    std::int32_t curPushScanOperationID[kNumPushScanTypes];
    ScanActionInfo pushScanInfo[kNumPushScanTypes][kNumPushScanOperations];
};

static_assert(sizeof(PushScanPref) == 457360);
static_assert(std::is_trivially_copyable_v<PushScanPref>);
static_assert(offsetof(PushScanPref, pushScanEnable) == 0);
static_assert(offsetof(PushScanPref, curPushScanOperationID) == 4);
static_assert(offsetof(PushScanPref, pushScanInfo) == 16);
static_assert(sizeof(ScanActionInfo) * kNumPushScanOperations == 152448);
