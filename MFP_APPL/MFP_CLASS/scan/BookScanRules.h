#pragma once

// The decisions of the document scan panel that depend only on the settings
// and the page: what the scanner object is told for a sheet type, the
// image-type code and file source a page is filed with, the correction it
// needs, how a high-speed feeder page is turned, and when the free space of
// the page folder's volume is too small to scan without asking.

#include "PlatenryTypes.h"
#include "ScanPref.h"

#include <QString>

#include <cstdint>

class CPlatenry;
struct Str255;

namespace BookScanRules {

// Free space at or below this asks before a scan (850 MiB minus one byte).
inline constexpr qint64 kLowDiskSpace = 891'289'599;

// Pages of one scan the panel holds (ids 0..999).
inline constexpr std::int32_t kMaxPages = 1000;

// Pages wider or taller than this are refused for a driver-window scan.
inline constexpr std::int32_t kMaxPageSide = 10'000;

// The image-type code a page is filed with, from the scan mode, the sheet
// type it was scanned with and what the scanner reported of it.
std::int32_t imageTypeCode(bool uiScan, std::int32_t mode, std::int64_t sheetType, const TSR_DOCUMENT_INFO& info);

// The file source of a page: 2 for the reflective light path (0), else 1.
std::int32_t fileSource(std::int32_t lightPath);

// Correction bits of a page: 4 text direction, 2 skew; 0 for driver-window pages.
std::int32_t correctionOption(const ScanTypeInfo& type, bool uiScan);

// Quarter turns of a high-speed feeder page before its correction.
std::int32_t highSpeedQuarterTurns(const ScanTypeInfo& type, std::int32_t pageID);

// The document type sent for a sheet type; -1 sends nothing.
std::int32_t documentType(std::int32_t mode, std::int64_t sheetType);

// True when a scan must ask first: free space at or below kLowDiskSpace,
// or unknown (negative).
bool asksForDiskSpace(qint64 freeBytes);

// The volume whose free space counts: the page folder's, or its nearest
// existing parent when the folder is not made yet.
QString diskSpacePath(const QString& pageFolder);

// Every setting of the current sheet type of `pref` into `scanner`, for the
// scan mode (0 platen, 1 feeder, 3 auto) and the high-speed transfer flag.
void pushSettings(CPlatenry& scanner, std::int32_t mode, const ScanPref& pref, bool highSpeed,
                  const Str255& dataSourceName);

// The settings a pop-up change of the sheet type sends; `type` may turn its
// merge flag on (merge sizes 20 to 23).
void pushSheetTypeChange(CPlatenry& scanner, std::int32_t mode, std::int64_t sheetType, ScanTypeInfo& type,
                         const Str255& dataSourceName);

} // namespace BookScanRules
