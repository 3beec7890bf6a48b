// The picture and the Exif block of one file, for CIntakery.

#include "CIntakery.h"

#include "ImageFacts_p.h"
#include "JpegMarkerWalker_p.h"

#include "FileOps.h"

namespace {

// Header segments sit before the picture data; 1 MiB holds them.
constexpr qint64 kHeadBytes = 1 << 20;

} // namespace

StatusCode CIntakery::LoadPhotoURL(const QUrl& url, std::int16_t width, std::int16_t height, std::uint8_t, std::uint8_t,
    std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)
{
    photo = QImage();
    if (!url.isLocalFile())
        return kParamErr;
    DecodeRequest request;
    if (width > 0 && height > 0)
        request.box = QSize(width, height);
    request.opaqueFormat = photoFormat;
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

QByteArray CIntakery::GetApp1Ptr(const QUrl& url)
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
    return header.exifSegment.toByteArray();
}
