#pragma once

// The decisions of the document scan panel that depend only on the settings
// and the page: what the scanner object is told for a sheet type, the
// image-type code and file source a page is filed with, the correction it
// needs, how a high-speed feeder page is turned, and when the free space of
// the page folder's volume is too small to scan without asking.

#include "PlatenryTypes.h"
#include "ScanPref.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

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

// True when the feeder scans both sides of each sheet: automatic duplex is
// on and the sheet type is a two-sided one (6 to 8).
bool feederDuplex(const ScanTypeInfo& type, std::int64_t sheetType);

// Quarter turns of a high-speed feeder page before its correction.
std::int32_t highSpeedQuarterTurns(const ScanTypeInfo& type, std::int64_t sheetType, std::int32_t pageID);

// The document type sent for a sheet type; -1 sends nothing.
std::int32_t documentType(std::int32_t mode, std::int64_t sheetType);

// True when a scan must ask first: free space at or below kLowDiskSpace,
// or unknown (negative).
bool asksForDiskSpace(qint64 freeBytes);

// The volume whose free space counts: the page folder's, or its nearest
// existing parent when the folder is not made yet.
QString diskSpacePath(const QString& pageFolder);

// Resolution, moire, sharpening and preview of `type`, each only when the
// model lists values for it.
void pushListedImageOptions(CPlatenry& scanner, const ScanTypeInfo& type);

// Every setting of the current sheet type of `pref` into `scanner`, for the
// scan mode (0 platen, 1 feeder, 3 auto) and the high-speed transfer flag.
void pushSettings(CPlatenry& scanner, std::int32_t mode, const ScanPref& pref, bool highSpeed,
                  const Str255& dataSourceName);

// The settings a pop-up change of the sheet type sends; `type` may turn its
// merge flag on (merge sizes 20 to 23).
void pushSheetTypeChange(CPlatenry& scanner, std::int32_t mode, std::int64_t sheetType, ScanTypeInfo& type,
                         const Str255& dataSourceName);

// What the panel's picture tools are enabled by: the grid's counts, its
// selected valid pictures, a highlighted item in the selected-image list and
// whether the one selected picture can be colour-corrected.
struct ToolCounts {
    bool hasImage = false;
    qint64 items = 0;
    qint64 valid = 0;
    qint64 checked = 0;
    qint64 selectedValid = 0;
    bool listHighlighted = false;
    bool colorCorrectable = false;
};

struct ToolStates {
    bool zoom = false;
    bool colorCorrect = false;
    // The colour-correction toggle is released (nothing is selected in the grid).
    bool releaseColorCorrect = false;
    bool trimming = false;
    // Both rotations and the flip.
    bool rotate = false;
    bool checkAll = false;
    bool uncheckAll = false;
};

// The check buttons by the grid's counts: check-all while some valid item is
// unchecked and not every item is invalid, uncheck-all while one is checked.
void checkButtonStates(const ToolCounts& counts, ToolStates* states);

// The tools' states; none while a scan or its follow-up runs (the buttons stay).
std::optional<ToolStates> toolStates(bool continueScan, const ToolCounts& counts);

// What an empty panel shows: the title guide and one of its two guidance
// views with its texts (message keys, empty for none) and images.
struct Guidance {
    QString titleKey;
    // The feeder guidance (feeder and auto modes), else the platen guidance.
    bool feederView = false;
    QString image;
    QString messages[4];
    QString labels[3];
    // The third line (_IMG3, _MSG3, _Label3); the use-driver layout hides it.
    bool thirdLine = true;
    bool image3 = true;
    // The frame the closing note keeps to; an empty one leaves it to the
    // view's layout.
    QRectF closingNoteFrame;
};

// The guidance of scan mode `mode` (0 platen, 1 feeder, 3 auto) for a model
// that scans film or has a feeder, with the use-driver check box on or off.
Guidance guidance(std::int32_t mode, bool modelScansFilm, bool modelHasFeeder, bool useDriver);

// The slider and its zoom buttons: enabled as a whole, zoom-in below the
// maximum, zoom-out above the minimum.
struct SliderStates {
    bool slider = false;
    bool zoomIn = false;
    bool zoomOut = false;
};
SliderStates sliderStates(bool enabled, int value, int minimum, int maximum);

} // namespace BookScanRules
