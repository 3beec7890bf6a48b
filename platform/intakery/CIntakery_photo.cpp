// The picture and the Exif block of one file, for CIntakery.

#include "CIntakery.h"

#include "ExifReader_p.h"
#include "ImageFacts_p.h"
#include "JpegMarkerWalker_p.h"

#include "FileOps.h"

namespace {

// Header segments sit before the picture data; 1 MiB holds them.
constexpr qint64 kHeadBytes = 1 << 20;

} // namespace

// Decodes into photo, which image() hands out afterwards; the format and orientation set
// beforehand apply, and the six trailing bytes are ignored.
StatusCode CIntakery::LoadPhotoURL(const QUrl& url, std::int16_t width, std::int16_t height, std::uint8_t, std::uint8_t,
    std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)
{
    // Cleared first, so a URL refused below leaves a null picture instead of the previous one.
    photo = QImage();
    if (!url.isLocalFile())
        return kParamErr;
    DecodeRequest request;
    // Both sides must be positive; 0 by 600 leaves the box empty, which means full size.
    if (width > 0 && height > 0)
        request.box = QSize(width, height);
    request.opaqueFormat = photoFormat;
    request.upright = photoOrientation == PhotoOrientation::Upright;
    return decodeImage(url.toLocalFile(), request, &photo);
}

QImage CIntakery::image() const
{
    return photo;
}

void CIntakery::setPhotoFormat(QImage::Format format)
{
    photoFormat = format == QImage::Format_RGB888 ? format : QImage::Format_RGB32;
}

void CIntakery::setPhotoOrientation(PhotoOrientation orientation)
{
    photoOrientation = orientation;
}

std::int32_t CIntakery::GetPhotoOrientationFromURL(const QUrl& url)
{
    ImageFacts facts;
    // A failure answers 1 too, so callers cannot tell it from a picture stored upright.
    if (!url.isLocalFile() || readImageFacts(url.toLocalFile(), &facts) != kNoErr)
        return 1;
    return facts.orientation;
}

QByteArray CIntakery::GetApp1Ptr(const QUrl& url, PhotoOrientation orientation)
{
    if (!url.isLocalFile())
        return {};
    const FileOps::InputFile file(url.toLocalFile());
    if (!file.isOpen())
        return {};
    const QByteArray head = file.read(kHeadBytes);
    JpegHeader header;
    if (!readJpegHeader(head, &header) || header.exifSegment.isEmpty())
        return {};
    // A copy of its own: the patch below changes neither head nor the file.
    QByteArray segment = header.exifSegment.toByteArray();
    const auto valueAt = exifOrientationValueAt(header.exifTiff);
    // Pixels already turned upright must not be turned again by a reader of this block, hence the
    // reset to 1. The value's offset counts from the TIFF data, so the distance from the segment's
    // start is added: 10 + 18 gives index 28.
    if (orientation == PhotoOrientation::Upright && valueAt && exifOrientation(header.exifTiff) != 1) {
        // A SHORT in the data's byte order: 1 is (1, 0) little-endian, (0, 1) big-endian.
        const qsizetype at = (header.exifTiff.data() - header.exifSegment.data()) + *valueAt;
        const bool little = header.exifTiff.startsWith("II");
        segment[at] = char(little ? 1 : 0);
        segment[at + 1] = char(little ? 0 : 1);
    }
    return segment;
}
