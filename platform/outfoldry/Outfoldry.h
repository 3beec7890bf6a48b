#pragma once

// The export framework's class operation: a picture re-exported trimmed,
// mirrored and turned, as the grid shows it.

#include "COutfoldry.h"
#include "MacTypes.h"

#include <QRectF>
#include <QUrl>

#include <cstdint>

class Outfoldry {
public:
    // Writes `source` to `outFileURL` (which may name the source itself) in
    // the format of its extension: first trimmed to `inTrimRatioR` (x, y,
    // width, height as fractions of the picture from its top-left corner;
    // all zero or 0, 0, 1, 1 for the whole picture), then mirrored, then
    // turned `rotateKind` quarter turns clockwise; a thumbnail is at most
    // 240 pixels a side. All of it is of the picture as shown, a JPEG or
    // TIFF turned by its orientation. JPEG to JPEG goes without decoding when
    // the trim lies on whole blocks. The source's Exif is kept, its orientation
    // reset as the pixels are written as shown; the options give the quality
    // (their Exif items are not used).
    static StatusCode exportRetouchedFileFromURL(const QUrl& source, const QRectF& inTrimRatioR, bool bThumbnail,
                                                 std::int32_t rotateKind, bool reverseH, bool reverseV,
                                                 QUrl& outFileURL, const ExportOptions& exportOptions = {});
};
