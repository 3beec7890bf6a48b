// The PNG and BMP rows of the format table, and decoding through Qt's readers.

#include "ImageFormat_p.h"
#include "IntakeryLog_p.h"

#include <QFile>
#include <QImageReader>

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

// Both densities stay zero unless the file gives them in pixels per metre; zero tells readFacts to
// leave the dpi alone.
struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int channels = 0;
    png_uint_32 xPerMeter = 0;
    png_uint_32 yPerMeter = 0;
};

// libpng requires that an error handler never returns, so this jumps back to the setjmp in
// readPngHeader, which then cleans up and returns false.
void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

// Plain C state only between setjmp and any longjmp.
bool readPngHeader(std::FILE* file, PngHeader* header)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // One exit serves a failed allocation and a later libpng error. `info` is set before setjmp
    // and the reading calls leave the pointer unchanged, so its value still holds after a jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    int colorType = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &colorType, nullptr, nullptr, nullptr);
    header->channels = png_get_channels(png, info);
    int unit = 0;
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
        header->xPerMeter = x;
        header->yPerMeter = y;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

int depthOfFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 8;
    // Format_RGB32 takes four bytes in memory, but the fourth is padding, so it counts as 24.
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
        return 24;
    case QImage::Format_Invalid:
        return 0;
    default:
        return QImage::toPixelFormat(format).bitsPerPixel();
    }
}

} // namespace

StatusCode PngFormat::readFacts(const InputFile& file, ImageFacts* facts)
{
    std::FILE* stream = std::fopen(QFile::encodeName(file.descriptorPath()).constData(), "rb");
    if (!stream)
        return kFnfErr;
    PngHeader header;
    const bool read = readPngHeader(stream, &header);
    std::fclose(stream);
    // QSize holds ints, so a side above 2,147,483,647 has to be refused before the casts below.
    if (!read || header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFF || header.height > 0x7FFFFFFF)
        return kDamagedFileErr;
    facts->size = QSize(int(header.width), int(header.height));
    // Stored bits per pixel, as libpng was asked for no transformation: 8-bit RGBA gives 8 × 4 =
    // 32, a 4-bit palette picture 4 × 1 = 4.
    facts->depth = header.bitDepth * header.channels;
    // An inch is 0.0254 m, so 2835 pixels per metre give about 72 dpi. Unless both axes are known,
    // the dpi already in `facts` stays.
    if (header.xPerMeter > 0 && header.yPerMeter > 0)
        facts->dpi = QPointF(header.xPerMeter * 0.0254, header.yPerMeter * 0.0254);
    return kNoErr;
}

StatusCode BmpFormat::readFacts(const InputFile& file, ImageFacts* facts)
{
    QImageReader reader(file.descriptorPath(), "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return kDamagedFileErr;
    facts->size = size;
    facts->depth = depthOfFormat(reader.imageFormat());
    return kNoErr;
}

StatusCode decodeWithQt(const InputFile& file, const QByteArray& qtFormat, const ImageFacts& facts,
    const DecodeRequest& request, QImage* image)
{
    QImageReader reader(file.descriptorPath(), qtFormat);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // The limit is in megabytes, at 4 bytes for each pixel of the budget. Qt keeps it for the
    // whole process, not for this reader alone.
    reader.setAllocationLimit(int(kMaxDecodePixels * 4 / (1024 * 1024)));
    if (!request.box.isEmpty()) {
        const QSize scaled = fittedSize(facts.size, request.box);
        if (scaled != facts.size)
            reader.setScaledSize(scaled);
    }
    QImage read = reader.read();
    if (read.isNull()) {
        qCWarning(lcIntakery) << file.path() << "unreadable:" << reader.errorString();
        return kDamagedFileErr;
    }
    *image = finishDecodedImage(std::move(read), request);
    return kNoErr;
}

// Pictures with alpha leave as premultiplied ARGB32, whatever opaque format the request names; the
// others end in that format. Premultiplying keeps the colour of clear pixels from bleeding into
// edges when scaling averages neighbours.
QImage finishDecodedImage(QImage image, const DecodeRequest& request)
{
    const bool alpha = image.hasAlphaChannel();
    const QSize target = fittedSize(image.size(), request.box);
    // Smooth scaling works in 32 bits: a picture to scale gets there first.
    const QImage::Format opaque = target != image.size() ? QImage::Format_RGB32 : request.opaqueFormat;
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : opaque);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return alpha ? image : image.convertToFormat(request.opaqueFormat);
}
