/*
 * Carries pictures over the callback table in both directions, as a header and rows of bytes.
 * Coming in, the header is checked before its sizes are used, and the pixels are copied, so the
 * QImage does not depend on the application's buffer. Going out, the picture is lent to SaveImage
 * as RGB888 rows for the length of the call, and the callback's result is passed on.
 */
#include "MendpixBitmaps.h"

#include "LocalizedString.h"

#include <QFileInfo>

#include <cstring>

QImage imageFromBitmap(const MXAPI_BMPINFOHEADER& header, const void* pixels)
{
    // The zero test must come before the division by the height below; the limit of 65536 keeps
    // both sides within int.
    if (!pixels || header.height == 0 || header.width == 0 || header.width > 1u << 16 || header.height > 1u << 16)
        return {};
    const auto format = header.bitsPerPixel == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    // The stride follows from the total size: 24 bytes over 2 rows give 12 a row, enough for the 9
    // that 3 colour pixels need.
    const qsizetype rowBytes = qsizetype(header.imageSize / header.height);
    const qsizetype needed = qsizetype(header.width) * (header.bitsPerPixel / 8);
    if ((header.bitsPerPixel != 8 && header.bitsPerPixel != 24) || rowBytes < needed)
        return {};
    QImage image(int(header.width), int(header.height), format);
    if (image.isNull())
        return {};
    // Row by row, since the two strides may differ; padding is not copied.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), static_cast<const char*>(pixels) + y * rowBytes, std::size_t(needed));
    return image;
}

std::int32_t handOverPicture(const MXAPI_FUNCLIST& functions, std::int32_t index, const QString& sourcePath,
    const QImage& image, bool autoCorrected, QString* message)
{
    const QFileInfo source(sourcePath);
    // The picture's own rows are the bitmap the callback reads (packed R, G,
    // B rows padded to 4 bytes, as QImage keeps them): no copy of a whole
    // picture on the way to the file. The callback only reads them.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const qsizetype rowBytes = rgb.bytesPerLine();
    void* pixels = const_cast<uchar*>(rgb.constBits());
    MXAPI_BMPINFOHEADER header {};
    header.size = sizeof header;
    header.width = std::uint64_t(rgb.width());
    header.height = std::uint64_t(rgb.height());
    header.planes = 1;
    header.bitsPerPixel = 24;
    header.imageSize = std::uint32_t(rowBytes * rgb.height());
    MXAPI_IMAGEINFO info {};
    info.bitsPerSample = 8;
    info.autoCorrected = autoCorrected ? 1 : 0;
    const QString suffix = source.suffix().toLower();
    const std::int32_t type = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff") ? kMXFileTypeTIFF
                                                                                                : kMXFileTypeJPEG;
    // The UTF-8 temporaries live only until this call returns.
    const std::int32_t result = functions.SaveImage(index, source.completeBaseName().toUtf8().constData(),
        source.absolutePath().toUtf8().constData(), type, &info, &header, pixels);
    if (result != kMXResultOK && message) {
        std::int32_t errorType = 0;
        const char* text = nullptr;
        if (functions.GetErrorStatus && functions.GetErrorStatus(nullptr, &errorType, &text) == kMXResultOK && text)
            *message = QString::fromUtf8(text);
        else
            *message = LocalizedString(QStringLiteral("IDS_MENDPIX_NOT_SAVED"));
    }
    return result;
}
