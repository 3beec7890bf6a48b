#pragma once

// What the importer knows of a picture file from its header alone, and the
// one entry to decoding it. Every reader below refuses a file whose header
// declares more pixels than kMaxDecodePixels before it decodes anything
// (kMemFullErr), so a hostile header cannot make us allocate gigabytes, and
// refuses what is not a regular file (FileOps::InputFile). Any thread.

#include "DecodeBudget.h"
#include "IntakeryFileTypes.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

// Damaged data that yields nothing usable.
inline constexpr StatusCode kDamagedFileErr = kIoErr;
// A known file kind we cannot read, or not a picture at all.
inline constexpr StatusCode kUnsupportedFileErr = kParamErr;

struct ImageFacts {
    FourCharCode type = 0;
    QSize size; // pixels; a PDF's first page in points
    int depth = 0; // bits per pixel over all samples; 0 when unknown
    QPointF dpi { 72.0, 72.0 }; // 72 when the file states none
    // A JPEG's Exif orientation or a TIFF's Orientation (1..8): how the
    // stored pixels are turned or mirrored for display. 1 for other files.
    int orientation = 1;
};

struct DecodeRequest {
    QSize box; // fit into this box keeping proportions; empty: full size
    bool embeddedThumbnailAllowed = false; // a JPEG may answer its Exif thumbnail
    // Opaque pictures come as RGB32, or as Format_RGB888 for a caller that
    // hands R, G, B bytes on (a JPEG is then decoded into them directly).
    // Pictures with alpha always come as ARGB32_Premultiplied.
    QImage::Format opaqueFormat = QImage::Format_RGB32;
    // The picture as a viewer honouring the orientation shows it, with the
    // box in that frame too; otherwise the pixels as decoded so far (a JPEG's
    // as stored, a TIFF's mirrored top-left).
    bool upright = false;
};

// Type by content, then by name: 0 when neither names a picture kind we read.
FourCharCode detectFileType(const QString& path);
// Type by the name's extension alone.
FourCharCode fileTypeForName(const QString& name);

// Header facts, cached per file (path, size, change time, inode) until
// clearImageFactsCache(). kFnfErr for a missing file or one that is not a
// regular file; kUnsupportedFileErr for a depth over kMaxPixelDepth.
StatusCode readImageFacts(const QString& path, ImageFacts* facts);
void clearImageFactsCache();

// Decodes the picture (a PDF's first page). With a box the answer fits in it
// and is never enlarged.
StatusCode decodeImage(const QString& path, const DecodeRequest& request, QImage* image);

// `stored` turned and mirrored as Exif orientation `orientation` asks (its
// resolution follows a quarter turn); the picture itself for 1.
QImage uprightImage(const QImage& stored, int orientation);
// The size a picture of `stored` pixels shows at under `orientation`.
QSize uprightSize(const QSize& stored, int orientation);

// The largest size of `size`'s proportions inside `box`, never enlarged.
QSize fittedSize(const QSize& size, const QSize& box);
