#pragma once

// The core's scan-setting utilities: the titles the settings dialogs show for
// scan sizes and resolutions, the decimal text of a custom size, rounding,
// the positions of the text-direction languages for region codes, and the
// rules that keep a scan within what a PICT file holds (a line of at most
// 4,096 pixels). Plain functions without state, main thread (the titles read
// the string table and the region code reads the system locale).

#include "MacTypes.h"

#include <QString>

#include <cstdint>

// ---- Numbers and titles --------------------------------------------------

// The nearest integer, halves away from zero.
std::int32_t mFToI(double value);

// A size value as text: the integer part, ".", then two decimals for kind 1
// (inches, a leading 0 below ten hundredths) or one decimal otherwise
// (millimetres). The decimals are cut, not rounded; callers add 0.001 or 0.01
// first so that the cut keeps the digits they mean.
QString mfp_Util_FloatValue2StringForScanSize(std::int32_t kind, double value);

// The title of a scan-size code: the paper sizes, the two-part merge sizes
// and, for 24, the custom-size title. Null for codes without a title (17, 18
// and anything above 24).
QString mfp_Util_MakeScanSizeTitle(std::int64_t sizeCode, const Rect& customRect, std::int32_t unit);
// The title of a custom area (right = width, bottom = height, in tenths of a
// millimetre), in inches for unit 1, else in millimetres.
QString mfp_Util_MakeCustomScanSizeTitle(const Rect& customRect, std::int32_t unit);
QString mfp_Util_MakeResolutionTitle(std::int64_t dpi);

// ---- Text-direction languages ---------------------------------------------
//
// Positions 0..9 of the language list stand for the regions 0, 1, 4, 3, 8,
// 10, 5, 88, 49, 52; related regions share a position. On a system whose own
// region is 14 the list has two entries: 0 for region 14, 1 for any other
// (back to region 0).

std::int32_t mfp_Util_GetRegCodeIndexFromRegionCode(std::int64_t regionCode);
std::int32_t mfp_Util_GetRegionCodeFromRegCodeIndex(std::int32_t index);

// True when one of the first `count` entries of `buffer` is `value`; false
// for a missing buffer.
bool mfp_Util_IsContainsItemInBuffer(std::int64_t value, const std::int32_t* buffer, std::int64_t count);

// ---- Sizes a PICT file can hold ---------------------------------------------
//
// True when the combination may be chosen. The two-part merge sizes (20..23)
// are refused from 300 dpi; from 600 dpi only the sizes at most 173 mm wide
// remain (2, 3, 4, 5, 7, 8, 10, 14, 15, 17, 18). With feeder direction 1 the
// long side is scanned as the line, so sizes 9, 10, 12, 13 and 16 are
// measured by their length instead. Text-direction detection may turn the
// page afterwards, which lifts that line limit again.

bool mfp_Util_AvailableToSelectPictWithScan(std::int64_t sizeCode, std::int64_t dpi);
bool mfp_Util_AvailableToSelectPictWithSize(std::int64_t sizeCode, std::int64_t dpi, std::int64_t feederDirection);
bool mfp_Util_AvailableToSelectPictWithFeederAndDetect(
    std::int64_t sizeCode, std::int64_t dpi, std::int64_t feederDirection, std::uint8_t directionDetection);
// The line of a custom area is its height with feeder direction 1, else its
// width, counted in whole inches (rounded up).
bool mfp_Util_AvailableToSelectPictWithCustomSize(Rect customRect, std::int64_t dpi, std::int64_t feederDirection);
