/*
 * Moves pictures between QImage and libtiff, with each libtiff handle owned by a TiffPtr that
 * closes it on every return path. A read checks the file, then its size tags and the decoding
 * budget, and only then decodes: stripped one-sample pages of 1 or 8 bits go row by row into a
 * QImage, the rest through libtiff's RGBA conversion. Writing picks Group 4 or LZW by the image's
 * format. Group 4 data for a PDF uses the same bilevel writer on an in-memory file, which is
 * closed, reopened and read back raw.
 */
#include "TiffCodec.h"

#include "DecodeBudget.h"
#include "FileOps.h"
#include "JpegCodec.h"

#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

Q_LOGGING_CATEGORY(lcTiff, "tessaro.pdfquire.tiff")

namespace {

// The non-zero return tells libtiff the message is dealt with, so it does not go on to the
// process-wide handler.
int logTiffMessage(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    // vsnprintf cuts longer messages to 511 characters and a terminator.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCDebug(lcTiff) << (module ? module : "") << text;
    return 1;
}

// TIFFClose also flushes what a handle in write mode still holds. unique_ptr skips the deleter for
// null, so a failed open needs no special case.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Messages go to our log instead of stderr, per file, without touching
// libtiff's process-wide handlers that other layers may rely on.
TiffPtr openFile(const QString& path, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, logTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, logTiffMessage, nullptr);
    TiffPtr tiff(TIFFOpenExt(QFile::encodeName(path).constData(), mode, options));
    // libtiff copies the handlers into the handle while opening, so the options can go at once,
    // whether or not the open succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// A file from outside: only a regular file is handed to libtiff. `status`
// gets kFnfErr, or kParamErr for what is not a regular file.
TiffPtr openSource(const QString& path, StatusCode* status)
{
    // `file` stays in scope until openFile has returned, so its descriptor path is used while the
    // file is still held. The status speaks only for this step: when libtiff refuses the content,
    // the result is null although the status may be kNoErr, and read() turns that into kIoErr.
    const FileOps::InputFile file(path);
    *status = file.status();
    return file.isOpen() ? openFile(file.descriptorPath(), "r") : nullptr;
}

// A growable in-memory file for libtiff, used to get raw Group 4 data.
struct MemoryFile {
    QByteArray data;
    qint64 position = 0;
};

// Gives a short count at the end of the data: with 10 bytes, position 8 and a request for 4, it
// copies 2 and moves to 10. At or past the end it returns 0.
tmsize_t memoryRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const qint64 count = std::min<qint64>(size, file->data.size() - file->position);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, file->data.constData() + file->position, static_cast<size_t>(count));
    file->position += count;
    return static_cast<tmsize_t>(count);
}

// Overwrites in place and grows only when the write passes the end: 4 bytes at position 8 of 10
// make the data 12 long. libtiff goes back to fill in offsets it wrote earlier, so a write inside
// the data must not shorten it.
tmsize_t memoryWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const qint64 end = file->position + size;
    if (end > file->data.size())
        file->data.resize(end);
    std::memcpy(file->data.data() + file->position, buffer, static_cast<size_t>(size));
    file->position = end;
    return size;
}

// Moves the position without growing the data. A negative offset arrives as a huge unsigned value,
// and the cast to qint64 restores its sign.
toff_t memorySeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->data.size();
    file->position = base + static_cast<qint64>(offset);
    return static_cast<toff_t>(file->position);
}

// The bytes belong to the caller's MemoryFile and must survive the close, since encodeGroup4 reads
// them back afterwards.
int memoryClose(thandle_t)
{
    return 0;
}

toff_t memorySize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<MemoryFile*>(handle)->data.size());
}

// Zero means no mapping is available, which makes libtiff fetch everything through memoryRead.
int memoryMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void memoryUnmap(thandle_t, void*, toff_t) {}

// The handle keeps the bare `file` pointer and may still write through it while closing, so the
// MemoryFile has to outlive the returned TiffPtr.
TiffPtr openMemory(MemoryFile* file, const char* mode)
{
    return TiffPtr(TIFFClientOpen("memory", mode, file, memoryRead, memoryWrite, memorySeek, memoryClose,
                                  memorySize, memoryMap, memoryUnmap));
}

// Dots per inch, or an empty size when either value is missing or not positive. Values per
// centimetre are scaled: 118.11 becomes about 300.
QSizeF resolutionOf(TIFF* tiff)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) || x <= 0 || y <= 0)
        return {};
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_CENTIMETER)
        return QSizeF(x * 2.54, y * 2.54);
    // Without a unit the two numbers state only the pixels' aspect ratio, not a resolution.
    if (unit == RESUNIT_NONE)
        return {};
    return QSizeF(x, y);
}

// Rows of a 1-bit picture with bit 1 meaning black, as fax data wants.
QImage blackIsOne(const QImage& image)
{
    QImage mono = image.convertToFormat(QImage::Format_Mono);
    if (mono.isNull())
        return mono;
    const bool indexOneIsBlack = mono.colorCount() < 2 || qGray(mono.color(1)) < qGray(mono.color(0));
    if (!indexOneIsBlack) {
        // Bits and colour table are swapped together, so the picture looks the same: with a table
        // of black, white, a black pixel goes from 0 to 1 and the table becomes white, black.
        mono.invertPixels();
        mono.setColorTable({mono.color(1), mono.color(0)});
    }
    return mono;
}

void setCommonFields(TIFF* tiff, const QImage& image)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height()));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
}

// Expects rows from blackIsOne: MINISWHITE reads bit 0 as white and 1 as black. It writes only
// tags and rows, and the caller must finish the page with TIFFWriteDirectory.
bool writeMonoPage(TIFF* tiff, const QImage& mono, const QSizeF& dpi)
{
    setCommonFields(tiff, mono);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // Format_Mono keeps the leftmost pixel in the highest bit, which is this fill order.
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    // The whole picture is one strip, because encodeGroup4 takes strip 0 as the complete data.
    // Smaller strips would cut its result short.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(mono.height()));
    if (!dpi.isEmpty()) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi.width()));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi.height()));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    for (int y = 0; y < mono.height(); ++y) {
        if (TIFFWriteScanline(tiff, const_cast<uchar*>(mono.constScanLine(y)), static_cast<uint32_t>(y), 0) < 0)
            return false;
    }
    return true;
}

QImage readBilevel(TIFF* tiff, int width, int height, uint16_t photometric)
{
    QImage image(width, height, QImage::Format_Mono);
    // libtiff writes a full scanline into each row, so one longer than the QImage row would
    // overrun it. A width of 10 needs 2 bytes, and QImage pads the row to 4.
    if (image.isNull() || TIFFScanlineSize(tiff) > image.bytesPerLine())
        return {};
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, image.scanLine(y), static_cast<uint32_t>(y), 0) < 0)
            return {};
    }
    // The table above is fixed as 0 white, 1 black. MINISBLACK stores black as 0, so its bits are
    // flipped to fit.
    if (photometric == PHOTOMETRIC_MINISBLACK)
        image.invertPixels();
    return image;
}

// Works like readBilevel with the opposite case inverted: Grayscale8 has 0 as black, so it is
// MINISWHITE whose 0 must become 255.
QImage readGrey(TIFF* tiff, int width, int height, uint16_t photometric)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull() || TIFFScanlineSize(tiff) > image.bytesPerLine())
        return {};
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, image.scanLine(y), static_cast<uint32_t>(y), 0) < 0)
            return {};
    }
    if (photometric == PHOTOMETRIC_MINISWHITE)
        image.invertPixels();
    return image;
}

// Rows of at most this much raster per call: the picture is never held
// twice, and a file whose data fails early costs no more than its first rows
// (a 291-byte file claiming 65,000 x 3,000 pixels took minutes before).
constexpr qint64 kMaxChunkBytes = 64 << 20;

int orientationOf(TIFF* tiff)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// Lets libtiff convert whatever layout it supports to RGBA, a band of rows at a time, and drops
// the alpha. Width and height must be above zero, which read() has checked.
QImage readAnyAsRgb(TIFF* tiff, int width, int height)
{
    char message[1024] = {};
    TIFFRGBAImage rgba {};
    // The argument 1 asks libtiff to stop at the first decoding error, so damaged data fails here
    // instead of giving a partly filled picture.
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&rgba, tiff, 1, message)) {
        qCDebug(lcTiff) << message;
        return {};
    }
    // Once TIFFRGBAImageBegin has succeeded, its buffers must be released on every return below,
    // before the caller closes the handle.
    const auto end = qScopeGuard([&] { TIFFRGBAImageEnd(&rgba); });
    // libtiff would mirror the rows to the asked orientation but never turn
    // them; asked for the file's own, it gives them as stored, as the other
    // kinds come.
    rgba.req_orientation = static_cast<uint16_t>(orientationOf(tiff));
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    // At a width of 4000 a row takes 16,000 bytes, so a band holds 4194 rows, and a height of 6000
    // takes bands of 4194 and 1806. The lower bound keeps one row per band however wide the
    // picture is.
    const int chunkRows = static_cast<int>(std::clamp<qint64>(kMaxChunkBytes / (qint64(width) * 4), 1, height));
    std::vector<uint32_t> raster(static_cast<size_t>(width) * static_cast<size_t>(chunkRows));
    for (int first = 0; first < height; first += chunkRows) {
        const int rows = std::min(chunkRows, height - first);
        rgba.row_offset = first;
        rgba.col_offset = 0;
        if (!TIFFRGBAImageGet(&rgba, raster.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(rows)))
            return {};
        for (int y = 0; y < rows; ++y) {
            uchar* row = image.scanLine(first + y);
            const uint32_t* source = raster.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                row[3 * x] = static_cast<uchar>(TIFFGetR(source[x]));
                row[3 * x + 1] = static_cast<uchar>(TIFFGetG(source[x]));
                row[3 * x + 2] = static_cast<uchar>(TIFFGetB(source[x]));
            }
        }
    }
    return image;
}

} // namespace

namespace TiffCodec {

bool isBilevel(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

// Reads tags only and leaves the decoding budget to read(), so it can succeed for a picture read()
// refuses. `info` stays untouched when the file does not open, but is filled even when a zero side
// makes the result false.
bool probe(const QString& path, Info* info)
{
    StatusCode opened = kNoErr;
    TiffPtr tiff = openSource(path, &opened);
    if (!tiff)
        return false;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    // Both tags default to 1 when absent, so a file stating neither counts as bilevel.
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    info->pixelSize = QSize(static_cast<int>(width), static_cast<int>(height));
    info->dpi = resolutionOf(tiff.get());
    info->bilevel = bits == 1 && samples == 1;
    info->grey = samples == 1;
    info->orientation = orientationOf(tiff.get());
    return width > 0 && height > 0;
}

QImage read(const QString& path, StatusCode* status)
{
    // Pairs each error code with a null image and allows for callers that pass no status.
    auto fail = [status](StatusCode code) {
        if (status)
            *status = code;
        return QImage();
    };
    StatusCode opened = kNoErr;
    TiffPtr tiff = openSource(path, &opened);
    if (!tiff)
        return fail(opened != kNoErr ? opened : kIoErr);
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    if (width == 0 || height == 0)
        return fail(kParamErr);
    // This has to come before the readers, which allocate the full picture from sizes the file
    // merely claims.
    if (!isDecodableSize(width, height)) {
        qCWarning(lcTiff) << path << "of" << width << "x" << height
                          << "pixels refused: over the decoding budget of" << kMaxDecodePixels << "pixels";
        return fail(kMemFullErr);
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const bool plainMono = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    QImage image;
    // Scanline calls do not work on tiled files, so those go to the RGBA road, as do palettes and
    // 16-bit grey.
    if (!TIFFIsTiled(tiff.get()) && samples == 1 && plainMono && bits == 1)
        image = readBilevel(tiff.get(), w, h, photometric);
    else if (!TIFFIsTiled(tiff.get()) && samples == 1 && plainMono && bits == 8)
        image = readGrey(tiff.get(), w, h, photometric);
    // Also a second try for a page whose plain reader failed. What comes back then is RGB888, even
    // for a bilevel or grey page.
    if (image.isNull())
        image = readAnyAsRgb(tiff.get(), w, h);
    if (image.isNull())
        return fail(kIoErr);
    const QSizeF dpi = resolutionOf(tiff.get());
    JpegCodec::setImageDpi(image, dpi.isEmpty() ? QSizeF(72, 72) : dpi);
    if (status)
        *status = kNoErr;
    return image;
}

StatusCode write(const QImage& image, const QString& path)
{
    // Checked before opening, since mode "w" empties a file already at `path`.
    if (image.isNull())
        return kParamErr;
    TiffPtr tiff = openFile(path, "w");
    if (!tiff)
        return kIoErr;
    const QSizeF dpi = JpegCodec::imageDpi(image);
    if (isBilevel(image)) {
        const QImage mono = blackIsOne(image);
        if (!writeMonoPage(tiff.get(), mono, dpi))
            return kIoErr;
        // Flushes the last strip and writes the tags, so late write errors show up here. TIFFClose
        // returns nothing that could report them.
        return TIFFWriteDirectory(tiff.get()) ? kNoErr : kIoErr;
    }
    const bool grey = JpegCodec::isGreyPicture(image);
    const QImage source = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (source.isNull())
        return kMemFullErr;
    setCommonFields(tiff.get(), source);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Stores each sample as the difference from its left neighbour, so 100, 101, 103 becomes 100,
    // 1, 2, which LZW packs better. The tag belongs to the codec and is known only after the
    // compression is set.
    TIFFSetField(tiff.get(), TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The suggested strip size is worked out from the row length, so width, samples and bits must
    // be set before this.
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.get(), 0));
    TIFFSetField(tiff.get(), TIFFTAG_XRESOLUTION, static_cast<float>(dpi.width()));
    TIFFSetField(tiff.get(), TIFFTAG_YRESOLUTION, static_cast<float>(dpi.height()));
    TIFFSetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    for (int y = 0; y < source.height(); ++y) {
        if (TIFFWriteScanline(tiff.get(), const_cast<uchar*>(source.constScanLine(y)), static_cast<uint32_t>(y), 0) < 0)
            return kIoErr;
    }
    return TIFFWriteDirectory(tiff.get()) ? kNoErr : kIoErr;
}

// Has libtiff build a whole one-strip TIFF in memory, then lifts out that strip's compressed bytes
// without decoding them. `out` is assigned only on success.
StatusCode encodeGroup4(const QImage& image, QByteArray* out)
{
    const QImage mono = blackIsOne(image);
    if (mono.isNull())
        return kMemFullErr;
    MemoryFile file;
    {
        // The inner scope closes the writer before the reader opens, so everything is flushed into
        // `file` and the two handles never share its position.
        TiffPtr writer = openMemory(&file, "w");
        if (!writer || !writeMonoPage(writer.get(), mono, {}) || !TIFFWriteDirectory(writer.get()))
            return kIoErr;
    }
    file.position = 0;
    TiffPtr reader = openMemory(&file, "r");
    if (!reader)
        return kIoErr;
    // For a strip this is its compressed byte count, here the length of the entire Group 4 stream.
    const tmsize_t size = TIFFRawStripSize(reader.get(), 0);
    if (size <= 0)
        return kIoErr;
    QByteArray raw(static_cast<qsizetype>(size), Qt::Uninitialized);
    // Anything but the full count is an error, so no uninitialised bytes of `raw` reach the
    // caller.
    if (TIFFReadRawStrip(reader.get(), 0, raw.data(), size) != size)
        return kIoErr;
    *out = raw;
    return kNoErr;
}

} // namespace TiffCodec
