/*
 * Turns a file URL or a cache entry into a thumbnail, a whole or scaled picture, a rendered PDF
 * page or a retouched picture. The picture paths find a local path, then give decodeImage a
 * request saying how large the result must be, whether it is turned upright and whether an
 * embedded thumbnail will do; the PDF paths give PdfPages a page and a box. Retouching reads the
 * picture's facts first, because it needs the upright size to choose a decoding size. A failing
 * step's status goes straight back to the caller.
 */
#include "NSImageImporter.h"

#include "CIntakery.h"
#include "ImageFacts_p.h"
#include "ImageGeometry_p.h"
#include "PdfPages_p.h"

#include <cmath>

namespace {

const QSize kThumbnailBox(NSImageImporter::kThumbnailSize, NSImageImporter::kThumbnailSize);

// A URL that is not local, or has an empty path, gives kParamErr and leaves `path` untouched.
StatusCode pathOf(const QUrl& url, QString* path)
{
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return kParamErr;
    *path = url.toLocalFile();
    return kNoErr;
}

// Only `quick` separates the two cache thumbnails: it lets the decoder answer with an embedded
// thumbnail.
StatusCode thumbnailOf(const CIntakery* cache, std::int32_t index, bool quick, QImage* image)
{
    if (!cache || !image)
        return kParamErr;
    QUrl url;
    const StatusCode status = cache->GetFileURLAt(&url, index);
    if (status != kNoErr)
        return status;
    DecodeRequest request;
    request.box = kThumbnailBox;
    request.embeddedThumbnailAllowed = quick;
    request.upright = true;
    return decodeImage(url.toLocalFile(), request, image);
}

} // namespace

StatusCode NSImageImporter::getNSImageThumbnailAt(const CIntakery* cache, std::int32_t index, QImage* image)
{
    return thumbnailOf(cache, index, true, image);
}

StatusCode NSImageImporter::getNSImageThumbnailRequiredQualityAt(
    const CIntakery* cache, std::int32_t index, QImage* image)
{
    return thumbnailOf(cache, index, false, image);
}

StatusCode NSImageImporter::getNSImageThumbnailFromURL(const QUrl& url, QImage* image)
{
    QString path;
    const StatusCode status = pathOf(url, &path);
    if (status != kNoErr)
        return status;
    DecodeRequest request;
    request.box = kThumbnailBox;
    request.embeddedThumbnailAllowed = true;
    request.upright = true;
    return decodeImage(path, request, image);
}

StatusCode NSImageImporter::getNSImagePhotoFromURL(const QUrl& url, QImage* image)
{
    QString path;
    const StatusCode status = pathOf(url, &path);
    return status != kNoErr ? status : decodeImage(path, DecodeRequest {}, image);
}

StatusCode NSImageImporter::getNSImageScaledFromURL(const QUrl& url, float limitSize, QImage* image)
{
    QString path;
    const StatusCode status = pathOf(url, &path);
    if (status != kNoErr)
        return status;
    DecodeRequest request;
    // The limit is cut to whole pixels: 240.7 decodes for 240, while 0.5 becomes 0 and leaves the
    // box unset, as a limit of 0 does.
    const int side = static_cast<int>(limitSize);
    if (side > 0)
        request.box = QSize(side, side);
    return decodeImage(path, request, image);
}

StatusCode NSImageImporter::getNSImageFromPDFFromURL(
    const QUrl& url, QImage* outImage, std::int32_t targetPageNum, float limitSize)
{
    QString path;
    const StatusCode status = pathOf(url, &path);
    if (status != kNoErr)
        return status;
    // Rounded rather than cut, so 0.6 gives 1. A limit of 0 makes the box empty, and with a dpi of
    // 0 renderPage then falls back to its default resolution.
    const int limit = limitSize > 0 ? int(std::lround(limitSize)) : 0;
    return PdfPages::renderPage(path, targetPageNum, QSize(limit, limit), 0, outImage);
}

StatusCode NSImageImporter::getNSImageFromPDFInBoxFromURL(
    const QUrl& url, QImage* outImage, std::int32_t targetPageNum, const QSize& box)
{
    QString path;
    const StatusCode status = pathOf(url, &path);
    if (status != kNoErr)
        return status;
    // renderPage reads an empty box as a request for a full-size page, so one is refused here.
    if (box.isEmpty())
        return kParamErr;
    return PdfPages::renderPage(path, targetPageNum, box, 0, outImage);
}

StatusCode NSImageImporter::getRetouchedNSImage(const QUrl& url, const QRectF& inTrimRatioR, bool bThumbnail,
    std::int32_t rotateKind, bool reverseH, bool reverseV, QImage* outImage)
{
    QString path;
    StatusCode status = pathOf(url, &path);
    if (status != kNoErr)
        return status;
    ImageFacts facts;
    status = readImageFacts(path, &facts);
    if (status != kNoErr)
        return status;
    // The trim and turn are of the picture as the viewer shows it.
    const QSize shown = uprightSize(facts.size, facts.orientation);
    const QRect trim = trimmedPixelRect(shown, inTrimRatioR);
    // Checked before decoding, so a trim that keeps nothing costs no decode.
    if (trim.isEmpty())
        return kParamErr;
    DecodeRequest request;
    request.upright = true;
    if (bThumbnail) {
        // Decode just large enough that the kept part still fills a thumbnail.
        const double scale = std::min(1.0, double(kThumbnailSize) / std::max(trim.width(), trim.height()));
        // For a 3840 x 1920 picture trimmed to 960 x 480 the scale is 240 / 960 = 0.25, so the box
        // is 960 x 480 and the kept part comes out 240 x 120. Rounding up keeps that part from
        // falling short, and the floor of 1 keeps a very thin picture's box from being empty.
        request.box = QSize(std::max(1, int(std::ceil(shown.width() * scale))),
            std::max(1, int(std::ceil(shown.height() * scale))));
    }
    QImage picture;
    status = decodeImage(path, request, &picture);
    if (status != kNoErr)
        return status;
    // The decoded picture may be smaller than the file: trim in its pixels.
    const QRect scaledTrim = trimmedPixelRect(picture.size(), inTrimRatioR);
    if (scaledTrim.isEmpty())
        return kParamErr;
    QImage result = retouchedImage(picture, scaledTrim, reverseH, reverseV, rotateKind);
    // The rounding up above can leave a side slightly over the thumbnail size.
    if (bThumbnail)
        result = scaleDownImageWithQuality(result, kThumbnailSize);
    *outImage = std::move(result);
    return kNoErr;
}

QImage NSImageImporter::scaleDownImageWithQuality(const QImage& image, float limitSize)
{
    if (image.isNull() || limitSize <= 0)
        return image;
    // A limit between 0 and 1 would be cut to 0, hence the floor of one pixel.
    const int limit = std::max(1, int(limitSize));
    if (image.width() <= limit && image.height() <= limit)
        return image;
    return image.scaled(QSize(limit, limit), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::int32_t NSImageImporter::getPDFNumOfPagesNA(const QString& path)
{
    return PdfPages::pageCount(path);
}

void NSImageImporter::clearCachedImageInfo()
{
    clearImageFactsCache();
}
