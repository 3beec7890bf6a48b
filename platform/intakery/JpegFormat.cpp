// The JPEG row of the format table; ImageFormat_p.h states its policy.

#include "ImageFormat_p.h"

#include "ExifReader_p.h"
#include "IntakeryLog_p.h"
#include "JpegMarkerWalker_p.h"

#include "LargeBlock.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <unistd.h>

namespace {

// Header segments (APPn up to 64 KiB each) mostly fit the first 128 KiB;
// when the frame header lies beyond, more is read, but a frame header later
// than 16 MiB is not looked for.
constexpr qint64 kFirstHeadBytes = 128 << 10;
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

// What the decoder reads at a time. A photo's compressed data is read as it
// is decoded rather than held whole: a whole-file buffer is several MiB per
// file decoded side by side, for bytes each read once.
constexpr std::size_t kReadChunkBytes = 64 << 10;

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back into decodeStream, whose objects with destructors all live
// in its caller.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onJpegFatal(j_common_ptr codec)
{
    char text[JMSG_LENGTH_MAX];
    codec->err->format_message(codec, text);
    qCDebug(lcIntakery) << "libjpeg:" << text;
    std::longjmp(reinterpret_cast<JpegErrors*>(codec->err)->jump, 1);
}

void onJpegMessage(j_common_ptr codec)
{
    char text[JMSG_LENGTH_MAX];
    codec->err->format_message(codec, text);
    qCDebug(lcIntakery) << "libjpeg:" << text;
}

// The file read in chunks from its descriptor, the head already read served
// from memory. At the end of the file a fake EOI ends the scan, as libjpeg's
// own sources do: the rows not reached are mid-grey.
struct StreamSource {
    jpeg_source_mgr pub;
    int descriptor;
    QByteArrayView head;
    qint64 offset; // of the next byte to read
    unsigned char* buffer; // kReadChunkBytes
};

void initSource(j_decompress_ptr) { }
void termSource(j_decompress_ptr) { }

boolean fillInput(j_decompress_ptr codec)
{
    static const JOCTET kFakeEoi[] = { 0xFF, JPEG_EOI };
    auto* source = reinterpret_cast<StreamSource*>(codec->src);
    if (source->offset < source->head.size()) {
        source->pub.next_input_byte = reinterpret_cast<const JOCTET*>(source->head.data()) + source->offset;
        source->pub.bytes_in_buffer = std::size_t(source->head.size() - source->offset);
        source->offset = source->head.size();
        return TRUE;
    }
    ssize_t got = -1;
    do
        got = ::pread(source->descriptor, source->buffer, kReadChunkBytes, off_t(source->offset));
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        WARNMS(codec, JWRN_JPEG_EOF);
        source->pub.next_input_byte = kFakeEoi;
        source->pub.bytes_in_buffer = sizeof kFakeEoi;
        return TRUE;
    }
    source->offset += got;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = std::size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr codec, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<StreamSource*>(codec->src);
    if (std::size_t(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= std::size_t(count);
        return;
    }
    // Past what is buffered: the next fill reads from the new place.
    source->offset += count - qint64(source->pub.bytes_in_buffer);
    source->pub.bytes_in_buffer = 0;
}

// A picture whose pixels live in a large block, freed with the last copy.
QImage largeImage(int width, int height, QImage::Format format)
{
    const qsizetype bytesPerLine = (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    void* block = allocateLargeBlock(std::size_t(bytesPerLine) * std::size_t(height));
    if (!block)
        return {};
    return QImage(static_cast<uchar*>(block), width, height, bytesPerLine, format, [](void* pixels) { std::free(pixels); },
        block);
}

// The largest DCT scaling (1/2, 1/4, 1/8: the SIMD-decoded ones) whose
// picture still covers `target`, so only a small smoothing step remains.
int scaleDenominatorFor(const QSize& size, const QSize& target)
{
    int denominator = 1;
    for (const int next : { 2, 4, 8 }) {
        // libjpeg's scaled sides round up.
        if ((size.width() + next - 1) / next < target.width() || (size.height() + next - 1) / next < target.height())
            break;
        denominator = next;
    }
    return denominator;
}

// The density Qt's reader would have put on the picture: JFIF's, when it states one.
void setJfifDensity(QByteArrayView data, QImage* image)
{
    JpegHeader header;
    if (!readJpegHeader(data, &header) || header.density.isEmpty())
        return;
    const double perMetre = header.densityUnit == 1 ? 100.0 / 2.54 : header.densityUnit == 2 ? 100.0 : 0.0;
    if (perMetre == 0.0)
        return;
    image->setDotsPerMeterX(int(perMetre * header.density.width()));
    image->setDotsPerMeterY(int(perMetre * header.density.height()));
}

enum class StreamResult { Decoded, NotTaken, OutOfMemory };

// The libjpeg part of decodeWithLibjpeg, apart so that a longjmp out of the
// library skips no destructor: everything with one lives in the caller.
StreamResult decodeStream(jpeg_decompress_struct& codec, JpegErrors& errors, StreamSource& source,
    const ImageFacts& facts, const DecodeRequest& request, QImage* decoded, std::vector<JSAMPROW>* rows)
{
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&codec);
        return StreamResult::NotTaken;
    }
    jpeg_create_decompress(&codec);
    codec.src = &source.pub;
    if (jpeg_read_header(&codec, TRUE) != JPEG_HEADER_OK || codec.jpeg_color_space == JCS_CMYK
        || codec.jpeg_color_space == JCS_YCCK || QSize(int(codec.image_width), int(codec.image_height)) != facts.size) {
        jpeg_destroy_decompress(&codec);
        return StreamResult::NotTaken;
    }
    const bool rgb888 = request.opaqueFormat == QImage::Format_RGB888;
    // RGB32 is B, G, R, 0xFF in memory on our little-endian targets;
    // libjpeg-turbo sets the X byte to 0xFF.
    codec.out_color_space = rgb888 ? JCS_EXT_RGB : JCS_EXT_BGRX;
    codec.scale_num = 1;
    codec.scale_denom = request.box.isEmpty() ? 1 : scaleDenominatorFor(facts.size, fittedSize(facts.size, request.box));
    jpeg_calc_output_dimensions(&codec);
    *decoded = largeImage(int(codec.output_width), int(codec.output_height),
        rgb888 ? QImage::Format_RGB888 : QImage::Format_RGB32);
    if (decoded->isNull()) {
        jpeg_destroy_decompress(&codec);
        return StreamResult::OutOfMemory;
    }
    rows->resize(codec.output_height);
    for (JDIMENSION y = 0; y < codec.output_height; ++y)
        (*rows)[y] = decoded->scanLine(int(y));
    jpeg_start_decompress(&codec);
    while (codec.output_scanline < codec.output_height)
        jpeg_read_scanlines(&codec, rows->data() + codec.output_scanline, codec.output_height - codec.output_scanline);
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return StreamResult::Decoded;
}

// Decodes straight into the rows of the picture handed back, in the layout
// the request asks for, at the DCT scale that suits its box, reading the
// file as the decoder asks for it. A stream cut short gives the rows before
// the cut, the rest mid-grey. Nothing when libjpeg cannot take the stream
// (CMYK, 12-bit samples, a header it refuses, a failure): Qt's reader then
// decides.
std::optional<StatusCode> decodeWithLibjpeg(
    const InputFile& file, QByteArrayView head, const ImageFacts& facts, const DecodeRequest& request, QImage* image)
{
    JpegErrors errors {};
    jpeg_decompress_struct codec {};
    codec.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onJpegFatal;
    errors.pub.output_message = onJpegMessage;
    const std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kReadChunkBytes]);
    if (!buffer)
        return kMemFullErr;
    StreamSource source {};
    source.pub.init_source = initSource;
    source.pub.fill_input_buffer = fillInput;
    source.pub.skip_input_data = skipInput;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termSource;
    source.descriptor = file.descriptor();
    source.head = head;
    source.buffer = buffer.get();
    QImage decoded;
    std::vector<JSAMPROW> rows;
    switch (decodeStream(codec, errors, source, facts, request, &decoded, &rows)) {
    case StreamResult::OutOfMemory:
        return kMemFullErr;
    case StreamResult::NotTaken:
        qCDebug(lcIntakery) << file.path() << "left to Qt's reader";
        return std::nullopt;
    case StreamResult::Decoded:
        break;
    }
    setJfifDensity(head, &decoded);
    *image = finishDecodedImage(std::move(decoded), request);
    return kNoErr;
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
    facts->orientation = exifOrientation(header.exifTiff);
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
    // The head read here serves the Exif thumbnail's look-up and the start of the decoding.
    QByteArray head;
    JpegHeader header;
    const bool read = readHead(file, &head, &header);
    if (read && request.embeddedThumbnailAllowed && !request.box.isEmpty() && !header.exifTiff.isEmpty()) {
        const auto exif = ExifBlock::fromTiffData(header.exifTiff);
        const QByteArray thumbnailData = exif ? exif->thumbnail() : QByteArray();
        JpegHeader thumbnailHeader;
        QImage thumbnail;
        if (readJpegHeader(thumbnailData, &thumbnailHeader) && isSmallThumbnail(thumbnailHeader.size)
            && thumbnail.loadFromData(thumbnailData, "jpeg") && sameProportions(thumbnail.size(), facts.size)) {
            *image = finishDecodedImage(std::move(thumbnail), request);
            return kNoErr;
        }
    }
    if (const auto status = decodeWithLibjpeg(file, head, facts, request, image))
        return *status;
    return decodeWithQt(file, "jpeg", facts, request, image);
}
