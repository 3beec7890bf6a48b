#include "JpegCodec.h"

#include "DecodeBudget.h"
#include "FileOps.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>   // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <vector>

Q_LOGGING_CATEGORY(lcJpeg, "tessaro.pdfquire.jpeg")

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr qint64 kMaxJpegFileBytes = qint64(1) << 31;
// What libjpeg may take for itself beyond the picture: a progressive file
// keeps every coefficient of the whole picture until its last scan.
constexpr long kMaxCodecMemory = 1L << 30;

// libjpeg reports fatal errors through error_exit, which must not return. The
// work below is done in small functions whose only state lives in the
// caller's Job, so a longjmp out of the codec skips no destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // The scan ran out of data: the file ends, or a marker cuts the scan
    // where no restart marker lets the decoder pick up again. libjpeg warns,
    // then invents the rest.
    bool dataEnded = false;
};

void onFatalError(j_common_ptr codec)
{
    char text[JMSG_LENGTH_MAX];
    codec->err->format_message(codec, text);
    qCDebug(lcJpeg) << "libjpeg:" << text;
    std::longjmp(reinterpret_cast<ErrorManager*>(codec->err)->jump, 1);
}

void onMessage(j_common_ptr codec)
{
    char text[JMSG_LENGTH_MAX];
    codec->err->format_message(codec, text);
    qCDebug(lcJpeg) << "libjpeg:" << text;
}

// Every warning is seen here, not only the first one as libjpeg's own
// emit_message passes on.
void onEmit(j_common_ptr codec, int level)
{
    if (level >= 0)
        return; // trace messages
    auto* errors = reinterpret_cast<ErrorManager*>(codec->err);
    const bool restartable = !codec->is_decompressor
        || reinterpret_cast<j_decompress_ptr>(codec)->restart_interval != 0;
    if (errors->pub.msg_code == JWRN_JPEG_EOF || (errors->pub.msg_code == JWRN_HIT_MARKER && !restartable))
        errors->dataEnded = true;
    if (errors->pub.num_warnings++ == 0)
        onMessage(codec);
}

// The library's error manager reporting through the handlers above: a fatal
// error jumps back to `errors.jump`.
jpeg_error_mgr* withOurHandlers(ErrorManager& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onFatalError;
    errors.pub.output_message = onMessage;
    errors.pub.emit_message = onEmit;
    return manager;
}

QSizeF densityDpi(const jpeg_decompress_struct& codec)
{
    if (!codec.saw_JFIF_marker || codec.X_density == 0 || codec.Y_density == 0)
        return {};
    if (codec.density_unit == 1)
        return QSizeF(codec.X_density, codec.Y_density);
    if (codec.density_unit == 2)
        return QSizeF(codec.X_density * 2.54, codec.Y_density * 2.54);
    return {};
}

struct DecodeJob {
    const QByteArray* data = nullptr;
    int scaleDenominator = 1;
    bool headerOnly = false;
    bool rgb32 = false; // every picture as Format_RGB32
    JpegInfo info;
    QImage image;
    std::vector<unsigned char> cmykRow;
    bool overBudget = false;
};

// `step` is the bytes a pixel takes in `rgb`: 3 for RGB888, 4 for RGB32
// (one QRgb a pixel).
template <int step>
void convertCmykRow(const unsigned char* cmyk, unsigned char* rgb, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += step) {
        // Adobe writes inverted CMYK: the stored byte is 255 - ink.
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        const auto red = static_cast<unsigned char>(c * k / 255);
        const auto green = static_cast<unsigned char>(m * k / 255);
        const auto blue = static_cast<unsigned char>(y * k / 255);
        if constexpr (step == 3) {
            rgb[0] = red;
            rgb[1] = green;
            rgb[2] = blue;
        } else {
            reinterpret_cast<QRgb*>(rgb)[0] = qRgb(red, green, blue);
        }
    }
}

// libjpeg-turbo writes RGB32's byte order itself, alpha 0xff included.
constexpr J_COLOR_SPACE kRgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

bool runDecode(DecodeJob* job)
{
    jpeg_decompress_struct codec;
    ErrorManager errors;
    codec.err = withOurHandlers(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    jpeg_create_decompress(&codec);
    codec.mem->max_memory_to_use = kMaxCodecMemory;
    jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(job->data->constData()),
                 static_cast<unsigned long>(job->data->size()));
    jpeg_read_header(&codec, TRUE);

    job->info.width = static_cast<int>(codec.image_width);
    job->info.height = static_cast<int>(codec.image_height);
    job->info.components = codec.num_components;
    job->info.adobeInverted = codec.saw_Adobe_marker && codec.num_components == 4;
    job->info.embeddable = codec.data_precision == 8 && !codec.arith_code
        && (codec.num_components == 1 || codec.num_components == 3 || codec.num_components == 4);
    job->info.dpi = densityDpi(codec);
    if (job->headerOnly) {
        jpeg_destroy_decompress(&codec);
        return true;
    }
    if (!isDecodableSize(codec.image_width, codec.image_height)) {
        qCWarning(lcJpeg) << "JPEG of" << codec.image_width << "x" << codec.image_height
                          << "pixels refused: over the decoding budget of" << kMaxDecodePixels << "pixels";
        job->overBudget = true;
        jpeg_destroy_decompress(&codec);
        return false;
    }

    const bool cmyk = codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK;
    const bool grey = codec.num_components == 1;
    codec.out_color_space = cmyk ? JCS_CMYK : job->rgb32 ? kRgb32Space : (grey ? JCS_GRAYSCALE : JCS_RGB);
    codec.scale_num = 1;
    codec.scale_denom = static_cast<unsigned int>(job->scaleDenominator);
    jpeg_start_decompress(&codec);

    const int width = static_cast<int>(codec.output_width);
    const int height = static_cast<int>(codec.output_height);
    job->image = QImage(width, height,
        job->rgb32 ? QImage::Format_RGB32 : grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (job->image.isNull()) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    if (cmyk)
        job->cmykRow.resize(static_cast<size_t>(width) * 4);
    // Rows past the end of a truncated scan hold nothing of the picture, yet
    // libjpeg would compute every one of them: a few hundred bytes claiming
    // a picture at the budget's size took seconds. They are left mid-grey.
    // A progressive file has read all its data before the first row: what
    // its early scans hold still makes a whole, coarser picture.
    const bool endedBeforeRows = errors.dataEnded;
    while (codec.output_scanline < codec.output_height && (endedBeforeRows || !errors.dataEnded)) {
        unsigned char* target = job->image.scanLine(static_cast<int>(codec.output_scanline));
        JSAMPROW row = cmyk ? job->cmykRow.data() : target;
        jpeg_read_scanlines(&codec, &row, 1);
        if (cmyk && job->rgb32)
            convertCmykRow<4>(job->cmykRow.data(), target, width, job->info.adobeInverted);
        else if (cmyk)
            convertCmykRow<3>(job->cmykRow.data(), target, width, job->info.adobeInverted);
    }
    if (codec.output_scanline < codec.output_height) {
        const int firstMissing = static_cast<int>(codec.output_scanline);
        for (int y = firstMissing; y < height; ++y) {
            if (job->rgb32) {
                QRgb* row = reinterpret_cast<QRgb*>(job->image.scanLine(y));
                std::fill(row, row + width, qRgb(0x80, 0x80, 0x80));
            } else {
                std::memset(job->image.scanLine(y), 0x80, static_cast<size_t>(job->image.bytesPerLine()));
            }
        }
        jpeg_abort_decompress(&codec);
        jpeg_destroy_decompress(&codec);
        return true;
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return true;
}

struct EncodeJob {
    // The rows come from `image` (Grayscale8 or RGB888) or from `fill`.
    const QImage* image = nullptr;
    const JpegCodec::RowFill* fill = nullptr;
    int width = 0;
    int height = 0;
    bool grey = false;
    int quality = 75;
    QSizeF dpi;
    const QByteArray* exif = nullptr;
    std::vector<unsigned char> row;
    StatusCode fillStatus = kNoErr;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool runEncode(EncodeJob* job)
{
    jpeg_compress_struct codec;
    ErrorManager errors;
    codec.err = withOurHandlers(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &job->buffer, &job->size);
    codec.image_width = static_cast<JDIMENSION>(job->width);
    codec.image_height = static_cast<JDIMENSION>(job->height);
    codec.input_components = job->grey ? 1 : 3;
    codec.in_color_space = job->grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, job->quality, TRUE);
    if (!job->dpi.isEmpty()) {
        // The TurboJPEG interface cannot state a density; the libjpeg one can.
        codec.write_JFIF_header = TRUE;
        codec.density_unit = 1;
        codec.X_density = static_cast<UINT16>(std::lround(job->dpi.width()));
        codec.Y_density = static_cast<UINT16>(std::lround(job->dpi.height()));
    }
    jpeg_start_compress(&codec, TRUE);
    if (job->exif && !job->exif->isEmpty())
        jpeg_write_marker(&codec, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(job->exif->constData()),
                          static_cast<unsigned int>(job->exif->size()));
    while (codec.next_scanline < codec.image_height) {
        const int y = static_cast<int>(codec.next_scanline);
        JSAMPROW row = nullptr;
        if (job->image) {
            row = const_cast<JSAMPROW>(job->image->constScanLine(y));
        } else {
            job->fillStatus = (*job->fill)(y, job->row.data());
            if (job->fillStatus != kNoErr) {
                jpeg_destroy_compress(&codec);
                return false;
            }
            row = job->row.data();
        }
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

QImage decodeAs(const QByteArray& data, int scaleDenominator, bool rgb32, StatusCode* status)
{
    StatusCode ignored = kNoErr;
    StatusCode& result = status ? *status : ignored;
    result = kMemFullErr;
    if (data.size() > kMaxJpegFileBytes)
        return {};
    DecodeJob job;
    job.data = &data;
    job.scaleDenominator = (scaleDenominator == 2 || scaleDenominator == 4 || scaleDenominator == 8) ? scaleDenominator : 1;
    job.rgb32 = rgb32;
    if (!runDecode(&job)) {
        result = job.overBudget ? kMemFullErr : kIoErr;
        return {};
    }
    JpegCodec::setImageDpi(job.image, job.info.dpi.isEmpty() ? QSizeF(72, 72) : job.info.dpi);
    result = kNoErr;
    return job.image;
}

} // namespace

namespace JpegCodec {

bool probe(const QByteArray& data, JpegInfo* info)
{
    DecodeJob job;
    job.data = &data;
    job.headerOnly = true;
    if (!runDecode(&job))
        return false;
    *info = job.info;
    return true;
}

bool probeFile(const QString& path, JpegInfo* info)
{
    // The header of a JPEG is at its start; 256 KiB covers large Exif blocks.
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return false;
    const QByteArray head = file.read(256 * 1024);
    return probe(head, info);
}

QImage decode(const QByteArray& data, int scaleDenominator, StatusCode* status)
{
    return decodeAs(data, scaleDenominator, false, status);
}

QImage decodeRgb32(const QByteArray& data, int scaleDenominator, StatusCode* status)
{
    return decodeAs(data, scaleDenominator, true, status);
}

StatusCode encode(const QImage& image, int quality, const QSizeF& dpi, QByteArray* out, const QByteArray& exifPayload)
{
    if (image.isNull())
        return kParamErr;
    if (exifPayload.size() > 65533)
        return kParamErr;
    // Grey stays grey; a colour picture stays colour even when its pixels are grey.
    const QImage source = image.convertToFormat(isGreyPicture(image) ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (source.isNull())
        return kMemFullErr;
    EncodeJob job;
    job.image = &source;
    job.width = source.width();
    job.height = source.height();
    job.grey = source.format() == QImage::Format_Grayscale8;
    job.quality = std::clamp(quality, 1, 100);
    job.dpi = dpi;
    job.exif = &exifPayload;
    const bool ok = runEncode(&job);
    if (ok)
        *out = QByteArray(reinterpret_cast<const char*>(job.buffer), static_cast<qsizetype>(job.size));
    std::free(job.buffer);
    return ok ? kNoErr : kIoErr;
}

StatusCode encodeRows(int width, int height, bool grey, int quality, const QSizeF& dpi, const RowFill& fill,
                      QByteArray* out, const QByteArray& exifPayload)
{
    if (width <= 0 || height <= 0 || !fill || exifPayload.size() > 65533)
        return kParamErr;
    EncodeJob job;
    job.fill = &fill;
    job.width = width;
    job.height = height;
    job.grey = grey;
    job.row.resize(static_cast<size_t>(width) * (grey ? 1 : 3));
    job.quality = std::clamp(quality, 1, 100);
    job.dpi = dpi;
    job.exif = &exifPayload;
    const bool ok = runEncode(&job);
    if (ok)
        *out = QByteArray(reinterpret_cast<const char*>(job.buffer), static_cast<qsizetype>(job.size));
    std::free(job.buffer);
    if (job.fillStatus != kNoErr)
        return job.fillStatus;
    return ok ? kNoErr : kIoErr;
}

bool isGreyPicture(const QImage& image)
{
    return image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16
        || image.depth() == 1 || (image.depth() <= 8 && image.isGrayscale());
}

double dpiFromDotsPerMetre(double dotsPerMetre)
{
    // Metric units hold whole dots per metre: 300 dpi is stored as 11811 and
    // 72 dpi as 2835. Snap to the whole dpi such a value stands for.
    const double dpi = dotsPerMetre * kMetresPerInch;
    const double whole = std::round(dpi);
    return std::abs(dpi - whole) < 0.02 ? whole : dpi;
}

QSizeF imageDpi(const QImage& image)
{
    return QSizeF(dpiFromDotsPerMetre(image.dotsPerMeterX()), dpiFromDotsPerMetre(image.dotsPerMeterY()));
}

void setImageDpi(QImage& image, const QSizeF& dpi)
{
    if (dpi.width() > 0)
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi.width() / kMetresPerInch)));
    if (dpi.height() > 0)
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi.height() / kMetresPerInch)));
}

} // namespace JpegCodec

struct JpegRowDecoder::State {
    const QByteArray& data;
    jpeg_decompress_struct codec {};
    ErrorManager errors;
    bool created = false;
    bool started = false;
    bool failed = false;
    bool cmyk = false;
    bool grey = false;
    bool endedBeforeRows = false;
    int rowsGiven = 0;
    JpegInfo info;
    std::vector<unsigned char> cmykRow;

    explicit State(const QByteArray& bytes) : data(bytes) { }
};

JpegRowDecoder::JpegRowDecoder(const QByteArray& data) : d(std::make_unique<State>(data)) { }

JpegRowDecoder::~JpegRowDecoder()
{
    if (d->created)
        jpeg_destroy_decompress(&d->codec);
}

StatusCode JpegRowDecoder::start()
{
    State& s = *d;
    if (s.created || s.data.size() > kMaxJpegFileBytes)
        return s.created ? kParamErr : kMemFullErr;
    s.codec.err = withOurHandlers(s.errors);
    if (setjmp(s.errors.jump)) {
        s.failed = true;
        return kIoErr;
    }
    jpeg_create_decompress(&s.codec);
    s.created = true;
    s.codec.mem->max_memory_to_use = kMaxCodecMemory;
    jpeg_mem_src(&s.codec, reinterpret_cast<const unsigned char*>(s.data.constData()),
                 static_cast<unsigned long>(s.data.size()));
    jpeg_read_header(&s.codec, TRUE);
    s.info.width = static_cast<int>(s.codec.image_width);
    s.info.height = static_cast<int>(s.codec.image_height);
    s.info.components = s.codec.num_components;
    s.info.adobeInverted = s.codec.saw_Adobe_marker && s.codec.num_components == 4;
    s.info.dpi = densityDpi(s.codec);
    if (!isDecodableSize(s.codec.image_width, s.codec.image_height)) {
        qCWarning(lcJpeg) << "JPEG of" << s.codec.image_width << "x" << s.codec.image_height
                          << "pixels refused: over the decoding budget of" << kMaxDecodePixels << "pixels";
        s.failed = true;
        return kMemFullErr;
    }
    s.cmyk = s.codec.jpeg_color_space == JCS_CMYK || s.codec.jpeg_color_space == JCS_YCCK;
    s.grey = s.codec.num_components == 1;
    s.codec.out_color_space = s.cmyk ? JCS_CMYK : (s.grey ? JCS_GRAYSCALE : JCS_RGB);
    jpeg_start_decompress(&s.codec);
    if (s.cmyk)
        s.cmykRow.resize(static_cast<size_t>(s.codec.output_width) * 4);
    // As decode(): a progressive file has read all its data before the
    // first row, and what its early scans hold still makes a whole picture.
    s.endedBeforeRows = s.errors.dataEnded;
    s.started = true;
    return kNoErr;
}

int JpegRowDecoder::width() const
{
    return d->info.width;
}

int JpegRowDecoder::height() const
{
    return d->info.height;
}

bool JpegRowDecoder::isGrey() const
{
    return d->grey;
}

QSizeF JpegRowDecoder::dpi() const
{
    return d->info.dpi.isEmpty() ? QSizeF(72, 72) : d->info.dpi;
}

bool JpegRowDecoder::readRow(unsigned char* row)
{
    State& s = *d;
    if (!s.started || s.failed || s.rowsGiven >= s.info.height)
        return false;
    ++s.rowsGiven;
    // Rows past the end of a truncated scan are left mid-grey, as decode()
    // leaves them, without asking libjpeg to invent them.
    if (!s.endedBeforeRows && s.errors.dataEnded) {
        std::memset(row, 0x80, static_cast<size_t>(s.info.width) * (s.grey ? 1 : 3));
        return true;
    }
    if (setjmp(s.errors.jump)) {
        s.failed = true;
        return false;
    }
    JSAMPROW target = s.cmyk ? s.cmykRow.data() : row;
    jpeg_read_scanlines(&s.codec, &target, 1);
    if (s.cmyk)
        convertCmykRow<3>(s.cmykRow.data(), row, s.info.width, s.info.adobeInverted);
    return true;
}

bool JpegRowDecoder::finish()
{
    State& s = *d;
    if (!s.started || s.failed)
        return false;
    std::vector<unsigned char> row(static_cast<size_t>(s.info.width) * (s.grey ? 1 : 3));
    while (s.rowsGiven < s.info.height) {
        if (!readRow(row.data()))
            return false;
    }
    if (setjmp(s.errors.jump)) {
        s.failed = true;
        return false;
    }
    if (!s.endedBeforeRows && s.errors.dataEnded)
        jpeg_abort_decompress(&s.codec);
    else
        jpeg_finish_decompress(&s.codec);
    s.started = false;
    return true;
}
