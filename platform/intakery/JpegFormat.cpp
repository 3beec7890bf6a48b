// The JPEG row of the format table; ImageFormat_p.h states its policy.

#include "ImageFormat_p.h"

#include "ExifReader_p.h"
#include "IntakeryLog_p.h"
#include "JpegMarkerWalker_p.h"

#include <cmath>

namespace {

// Header segments (APPn up to 64 KiB each) rarely pass the first MiB; a
// frame header later than 16 MiB is not looked for.
constexpr qint64 kFirstHeadBytes = 1 << 20;
constexpr qint64 kMaxHeadBytes = 16 << 20;

bool readHead(const InputFile& file, QByteArray* head, JpegHeader* header)
{
    *head = file.read(kFirstHeadBytes);
    if (!readJpegHeader(*head, header))
        return false;
    if (header->size.isEmpty() && header->truncated && file.size() > head->size()) {
        head->append(file.read(kMaxHeadBytes - head->size(), head->size()));
        readJpegHeader(*head, header);
    }
    return true;
}

// An embedded thumbnail serves only when it shows the picture's proportions:
// some cameras letterbox a 3:2 photo into a 4:3 thumbnail.
bool sameProportions(const QSize& a, const QSize& b)
{
    const double ratioA = double(a.width()) / a.height();
    const double ratioB = double(b.width()) / b.height();
    return std::abs(ratioA - ratioB) <= 0.05 * ratioA;
}

// Exif thumbnails are about 160 x 120; a larger one is not taken on trust.
bool isSmallThumbnail(const QSize& size)
{
    return !size.isEmpty() && size.width() <= 1024 && size.height() <= 1024;
}

} // namespace

StatusCode JpegFormat::readFacts(const InputFile& file, ImageFacts* facts)
{
    QByteArray head;
    JpegHeader header;
    if (!readHead(file, &head, &header) || header.size.isEmpty())
        return kDamagedFileErr;
    facts->size = header.size;
    facts->depth = header.precision * header.components;
    if ((header.densityUnit == 1 || header.densityUnit == 2) && header.density.width() > 0
        && header.density.height() > 0) {
        const double perInch = header.densityUnit == 2 ? 2.54 : 1.0;
        facts->dpi = QPointF(header.density.width() * perInch, header.density.height() * perInch);
    } else if (!header.exifTiff.isEmpty()) {
        if (const auto exif = ExifBlock::fromTiffData(header.exifTiff)) {
            if (const auto resolution = exif->resolution())
                facts->dpi = *resolution;
        }
    }
    return kNoErr;
}

StatusCode JpegFormat::decode(const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image)
{
    if (request.embeddedThumbnailAllowed && !request.box.isEmpty()) {
        QByteArray head;
        JpegHeader header;
        if (readHead(file, &head, &header) && !header.exifTiff.isEmpty()) {
            const auto exif = ExifBlock::fromTiffData(header.exifTiff);
            const QByteArray data = exif ? exif->thumbnail() : QByteArray();
            JpegHeader thumbnailHeader;
            QImage thumbnail;
            if (readJpegHeader(data, &thumbnailHeader) && isSmallThumbnail(thumbnailHeader.size)
                && thumbnail.loadFromData(data, "jpeg") && sameProportions(thumbnail.size(), facts.size)) {
                *image = finishDecodedImage(std::move(thumbnail), request);
                return kNoErr;
            }
        }
    }
    return decodeWithQt(file, "jpeg", facts, request, image);
}
