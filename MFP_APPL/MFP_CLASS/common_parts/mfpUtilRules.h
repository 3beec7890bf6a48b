#pragma once

// Texts of scan sizes and resolutions, the mapping between the system's
// region codes and the OCR language list, and the rules that decide which
// scan sizes a resolution allows. Sizes are the model lists' size codes (24
// is the custom size, whose rectangle holds width in `right` and height in
// `bottom`, both in tenths of a millimetre). No state; any thread for the
// rules, main thread for the texts.

#include "MacTypes.h"

#include <QString>

#include <cstdint>

inline constexpr std::int32_t kCustomScanSize = 24;

// The title of a size code; null for codes without one (17, 18, above 24).
QString mfp_Util_MakeScanSizeTitle(std::int32_t sizeCode, const Rect& custom, bool inches);
QString mfp_Util_MakeCustomScanSizeTitle(const Rect& custom, bool inches);
// Kind 1 (inches): two decimals; otherwise one. The separator is always ".".
QString mfp_Util_FloatValue2StringForScanSize(std::int32_t kind, double value);
QString mfp_Util_MakeResolutionTitle(std::int32_t resolution);
// Rounds to the nearest integer, halves away from zero.
std::int32_t mFToI(double value);

// On a system of region 14 the list has two entries: index 0 for region 14
// and index 1 for every other region.
std::int32_t mfp_Util_GetRegCodeIndexFromRegionCode(std::int32_t region);
std::int32_t mfp_Util_GetRegionCodeFromRegCodeIndex(std::int32_t index);
bool mfp_Util_IsContainsItemInBuffer(std::int32_t value, const std::int32_t* buffer, std::int32_t count);

bool mfp_Util_AvailableToSelectPictWithScan(std::int32_t sizeCode, std::int32_t resolution);
bool mfp_Util_AvailableToSelectPictWithSize(std::int32_t sizeCode, std::int32_t resolution, std::int32_t feederDirection);
// `detectOption`: the direction-detection byte (bits 0 and 1; 1 is on).
bool mfp_Util_AvailableToSelectPictWithFeederAndDetect(std::int32_t sizeCode, std::int32_t resolution,
    std::int32_t feederDirection, std::uint8_t detectOption);
bool mfp_Util_AvailableToSelectPictWithCustomSize(Rect custom, std::int32_t resolution, std::int32_t feederDirection);
