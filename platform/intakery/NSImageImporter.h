#pragma once

// Pictures and thumbnails of picture files, as QImage (never QPixmap), so
// every method may be called from any thread. Results are StatusCode, 0 on
// success (see CIntakery.h for the codes); the image given back belongs to
// the caller.
//
// Thumbnails and retouched pictures are upright, as the viewer shows a file
// with an Exif or TIFF orientation; the whole and scaled pictures are as
// stored. Thumbnails fit in kThumbnailSize x kThumbnailSize. The quick
// thumbnail of a JPEG is its Exif thumbnail when that has the picture's
// proportions; the required-quality thumbnail always decodes the picture
// itself (DCT-scaled for JPEG). A PDF's thumbnail is its first page.

#include "MacTypes.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <cstdint>

class CIntakery;

class NSImageImporter {
public:
    static constexpr int kThumbnailSize = 240;

    // Thumbnail of entry `index` (from 1) of the storage cache `cache`.
    static StatusCode getNSImageThumbnailAt(const CIntakery* cache, std::int32_t index, QImage* image);
    static StatusCode getNSImageThumbnailRequiredQualityAt(const CIntakery* cache, std::int32_t index, QImage* image);
    static StatusCode getNSImageThumbnailFromURL(const QUrl& url, QImage* image);
    // The whole picture.
    static StatusCode getNSImagePhotoFromURL(const QUrl& url, QImage* image);
    // The picture decoded straight to fit `limitSize` x `limitSize` (DCT-scaled
    // for JPEG, never the Exif thumbnail), so a page never costs a full decode.
    static StatusCode getNSImageScaledFromURL(const QUrl& url, float limitSize, QImage* image);
    // Page `targetPageNum` (from 1) of a PDF, its longer side `limitSize`
    // pixels; 0 or less renders the page at 150 dpi.
    static StatusCode getNSImageFromPDFFromURL(
        const QUrl& url, QImage* outImage, std::int32_t targetPageNum, float limitSize);
    // The same page drawn to fit `box`: a strip draws a page at the size it
    // shows it, since the drawing costs more the larger it is.
    static StatusCode getNSImageFromPDFInBoxFromURL(
        const QUrl& url, QImage* outImage, std::int32_t targetPageNum, const QSize& box);
    // The `inTrimRatioR` part of the upright picture (fractions, origin top-left;
    // the all-zero rectangle is the whole picture), mirrored left-right by
    // `reverseH` and top-bottom by `reverseV`, then turned `rotateKind`
    // quarter turns clockwise; with `bThumbnail` fitted to a thumbnail.
    static StatusCode getRetouchedNSImage(const QUrl& url, const QRectF& inTrimRatioR, bool bThumbnail,
        std::int32_t rotateKind, bool reverseH, bool reverseV, QImage* outImage);
    // A copy whose longer side is at most `limitSize` (smooth scaling); the
    // image itself when it is smaller already or the limit is 0 or less.
    static QImage scaleDownImageWithQuality(const QImage& image, float limitSize);
    // Page count of the PDF at `path`; -1 when it cannot be read.
    static std::int32_t getPDFNumOfPagesNA(const QString& path);
    // Forgets the header facts read so far; the next query reads the files again.
    static void clearCachedImageInfo();
};
