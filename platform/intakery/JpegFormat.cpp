// The JPEG row of the format table; ImageFormat_p.h states its policy.

#include "ImageFormat_p.h"

#include "ExifReader_p.h"
#include "IntakeryLog_p.h"
#include "JpegMarkerWalker_p.h"

#include "LargeBlock.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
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

// A photo file is read whole for TurboJPEG; one past this (far beyond any
// camera's) is streamed through Qt's reader instead, so a huge file does
// not sit in memory beside its pixels.
constexpr qint64 kMaxWholeFileBytes = qint64(256) << 20;

struct TurboJpegCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct BlockFree {
    void operator()(void* block) const { std::free(block); }
};
using FileBytes = std::unique_ptr<unsigned char, BlockFree>;

// The whole file into a large block: read through Qt's buffers, a photo's
// bytes would land in fresh pages 4 KiB at a time. Null when the file
// cannot be read whole.
FileBytes readWholeFile(const InputFile& file)
{
    const auto length = std::size_t(file.size());
    FileBytes bytes(static_cast<unsigned char*>(allocateLargeBlock(length)));
    if (!bytes || length == 0)
        return nullptr;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(file.descriptor(), bytes.get() + done, length - done, off_t(done));
        if (got <= 0)
            return nullptr;
        done += std::size_t(got);
    }
    return bytes;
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
        const tjscalingfactor factor { 1, next };
        if (TJSCALED(size.width(), factor) < target.width() || TJSCALED(size.height(), factor) < target.height())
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

// Decodes straight into the rows of the picture handed back, in the layout
// the request asks for, at the DCT scale that suits its box. A stream cut
// short gives the rows before the cut, the rest mid-grey, as libjpeg's
// reader makes them. Nothing when TurboJPEG cannot take the stream (CMYK,
// 12-bit samples, a header it refuses, a failure): Qt's reader then decides.
std::optional<StatusCode> decodeWithTurboJpeg(
    QByteArrayView data, const QString& path, const ImageFacts& facts, const DecodeRequest& request, QImage* image)
{
    const std::unique_ptr<void, TurboJpegCloser> handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const auto length = static_cast<unsigned long>(data.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, length, &width, &height, &subsampling, &colorspace) != 0
        || colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || QSize(width, height) != facts.size)
        return std::nullopt;
    const int denominator = request.box.isEmpty() ? 1 : scaleDenominatorFor(facts.size, fittedSize(facts.size, request.box));
    const tjscalingfactor factor { 1, denominator };
    const bool rgb888 = request.opaqueFormat == QImage::Format_RGB888;
    QImage decoded = largeImage(
        TJSCALED(width, factor), TJSCALED(height, factor), rgb888 ? QImage::Format_RGB888 : QImage::Format_RGB32);
    if (decoded.isNull())
        return kMemFullErr;
    // RGB32 is B, G, R, 0xFF in memory on our little-endian targets; TurboJPEG
    // guarantees 0xFF in the X byte.
    if (tjDecompress2(handle.get(), bytes, length, decoded.bits(), decoded.width(), int(decoded.bytesPerLine()),
            decoded.height(), rgb888 ? TJPF_RGB : TJPF_BGRX, 0)
            != 0
        && tjGetErrorCode(handle.get()) != TJERR_WARNING) {
        qCDebug(lcIntakery) << path << "left to Qt's reader:" << tjGetErrorStr2(handle.get());
        return std::nullopt;
    }
    setJfifDensity(data, &decoded);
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
    // One read serves the Exif thumbnail's look-up and the decoding.
    const FileBytes data = file.size() <= kMaxWholeFileBytes ? readWholeFile(file) : nullptr;
    const QByteArrayView bytes = data ? QByteArrayView(data.get(), qsizetype(file.size())) : QByteArrayView();
    if (request.embeddedThumbnailAllowed && !request.box.isEmpty()) {
        QByteArray head;
        JpegHeader header;
        const bool read = data ? readJpegHeader(bytes, &header) : readHead(file, &head, &header);
        if (read && !header.exifTiff.isEmpty()) {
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
    }
    if (data) {
        if (const auto status = decodeWithTurboJpeg(bytes, file.path(), facts, request, image))
            return *status;
    }
    return decodeWithQt(file, "jpeg", facts, request, image);
}
