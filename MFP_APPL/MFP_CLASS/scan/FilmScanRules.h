#pragma once

// The decisions of the film scan panel that depend only on the settings:
// the names a film type is counted and shown under, the guidance of the
// empty panel, what the scanner object is told before a film scan and the
// alert that ends a failed one.

#include "BookScanRules.h"
#include "ScanPref.h"

#include <QRectF>
#include <QString>

#include <cstdint>

class CPlatenry;
struct Str255;

namespace FilmScanRules {

// The film source's scan type.
inline constexpr std::int32_t kFilmMode = 2;

// Usage-counter name and size-text key of a film type (sheet type 0..4);
// empty for any other value.
QString counterName(std::int64_t sheetType);
QString sizeTextKey(std::int64_t sheetType);

// The empty panel's guidance: with a film adapter unit the first two steps
// change places and the fourth message is not shown; the driver box swaps
// the third step for the driver's own.
BookScanRules::Guidance guidance(bool filmAdapterUnit, bool useDriver);

// The two frames of the closing note: wide beside the steps of the film
// holder, tall beside the driver window's step.
inline const QRectF kClosingNoteWideFrame {20, 292, 558, 36};
inline const QRectF kClosingNoteTallFrame {20, 292, 224, 87};

// The frame the closing note moves to from `current` when it takes the size
// of `wanted`: its left and top edges stay where they were, so the text
// starts where it did. An unchanged height keeps `current` as it is.
QRectF guideRect(const QRectF& current, const QRectF& wanted);

// Every setting of the current film type into `scanner`, in the order the
// scanner expects them.
void pushSettings(CPlatenry& scanner, const ScanPref& pref, const Str255& dataSourceName);

// The alert key of a scan that ended with `status` (and, for an error, its
// detail code); empty for none.
QString endAlertKey(std::int32_t status, const int* detail);

} // namespace FilmScanRules
