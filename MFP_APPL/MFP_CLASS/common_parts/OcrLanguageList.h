#pragma once

// The OCR languages the PDF settings and the OCR language choice offer, by
// list position, each carried as the region code the stored settings keep.
// One table serves both the language pop-ups and the core's two mapping
// functions (mfp_Util_GetRegCodeIndexFromRegionCode and
// mfp_Util_GetRegionCodeFromRegCodeIndex in mfpUtil.h).
//
// A system whose own region code is 14 lists only two languages: its own
// (code 14) and the first of the others (code 0). Main thread only.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace OcrLanguageList {

// The region code of the system, whose languages the list offers.
std::int16_t systemRegionCode();
// The text keys of the items, in list order, for the system's region.
QStringList itemKeys();
// The position a region code preselects.
std::int32_t positionOfRegionCode(std::int64_t regionCode);
// The region code of a list position; `unchanged` for a position outside the
// two-item list of region 14, and 0 outside the long list.
std::int32_t regionCodeAtPosition(std::int32_t position, std::int32_t unchanged);

} // namespace OcrLanguageList
