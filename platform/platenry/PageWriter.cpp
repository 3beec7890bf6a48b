#include "PageWriter_p.h"

#include "FileOps.h"
#include "PlatenryLog_p.h"
#include "StatusCode.h"

#include <QFile>
#include <QFileInfo>

#include "JpegErrorJump_p.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>

namespace {

// Extensions under which a page number counts as taken.
const char* const kTakenExtensions[] = {".jpg", ".jpeg", ".tif", ".tiff", ".pct", ".bmp", ".pdf"};

struct QualityRow {
    int code;
    int quality;
};
// 0: pages of an ordinary scan; 1 and 2: the codes of high-speed transfer
// (2 when the page itself is the file the user keeps).
constexpr QualityRow kQualityRows[] = {{0, 90}, {1, 75}, {2, 90}};

// A page held whole, row by row.
class WholePageRows : public PageRows {
public:
    explicit WholePageRows(const RawPage& page) : page(page) {}
    const std::uint8_t* row(int y) override
    {
        return page.data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(page.bytesPerLine);
    }

private:
    const RawPage& page;
};

enum class JpegEnd { Written, Dropped, Failed };

// Only plain data lives in this frame, so leaving it by longjmp is sound
// (the row source does not throw). `writeError`: the errno of a failed
// write that stopped the encoder (a full disk), else 0.
JpegEnd compressJpeg(std::FILE* file, const PageShape& shape, PageRows& rows, int quality, int* writeError)
{
    jpeg_compress_struct info {};
    JpegErrorJump error {};
    info.err = jpegErrorJump(error);
    *writeError = 0;
    errno = 0;
    if (setjmp(error.jump)) {
        // Nothing ran since the failed fwrite that made the encoder give up.
        *writeError = errno;
        jpeg_destroy_compress(&info);
        return JpegEnd::Failed;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(shape.width);
    info.image_height = static_cast<JDIMENSION>(shape.height);
    info.input_components = shape.channels;
    info.in_color_space = shape.channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The TurboJPEG interface cannot write the density; the libjpeg one can.
    const auto dpi = static_cast<UINT16>(std::clamp(shape.dpi, 1.0, 65535.0) + 0.5);
    info.density_unit = 1;
    info.X_density = dpi;
    info.Y_density = dpi;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* samples = rows.row(static_cast<int>(info.next_scanline));
        if (!samples) {
            jpeg_destroy_compress(&info);
            return JpegEnd::Dropped;
        }
        JSAMPROW row = const_cast<JSAMPROW>(samples);
        jpeg_write_scanlines(&info, &row, 1);
    }
    if (!rows.keep()) {
        jpeg_destroy_compress(&info);
        return JpegEnd::Dropped;
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return JpegEnd::Written;
}

StatusCode writeJpeg(const QString& path, const PageShape& shape, PageRows& rows, int quality, bool* dropped)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return lastErrnoStatus();
    int writeError = 0;
    const JpegEnd end = compressJpeg(file, shape, rows, quality, &writeError);
    *dropped = end == JpegEnd::Dropped;
    // A page is a working file until a save writes the file that is kept:
    // no sync per page, only a check that every byte went out.
    StatusCode status = std::fflush(file) == 0 ? kNoErr : lastErrnoStatus();
    if (std::fclose(file) != 0 && status == kNoErr)
        status = lastErrnoStatus();
    if (end == JpegEnd::Dropped)
        return kNoErr;
    if (end == JpegEnd::Failed) {
        // The cause as the user reads it: a full disk is not a damaged page.
        if (writeError != 0)
            return statusFromErrno(writeError);
        return status != kNoErr ? status : kIoErr;
    }
    return status;
}

// TIFF 6.0 section 11 (CCITT T.6): one strip, white is zero.
StatusCode writeG4Tiff(const RawPage& page, const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return kIoErr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.dpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The errno of the write that failed tells a full disk from a damaged page.
    errno = 0;
    int writeError = 0;
    bool ok = true;
    for (int y = 0; y < page.height && ok; ++y) {
        auto* row = const_cast<std::uint8_t*>(page.data.data() + static_cast<std::size_t>(y) * page.bytesPerLine);
        ok = TIFFWriteScanline(tiff, row, static_cast<uint32_t>(y), 0) == 1;
        if (!ok)
            writeError = errno;
    }
    if (ok && TIFFWriteDirectory(tiff) != 1) {
        ok = false;
        writeError = errno;
    }
    TIFFClose(tiff);
    if (ok)
        return kNoErr;
    return writeError != 0 ? statusFromErrno(writeError) : kIoErr;
}

} // namespace

int jpegQualityForCode(int code)
{
    for (const QualityRow& row : kQualityRows) {
        if (row.code == code)
            return row.quality;
    }
    return kQualityRows[0].quality;
}

PageWriter::PageWriter(QString folder, QString baseName, int jpegQuality)
    : folder(std::move(folder)), baseName(std::move(baseName)), jpegQuality(jpegQuality)
{
}

bool PageWriter::isTaken(const QString& stem) const
{
    for (const char* extension : kTakenExtensions) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + stem + QLatin1String(extension)))
            return true;
    }
    return false;
}

QString PageWriter::write(const RawPage& page, StatusCode* status)
{
    if (!page.isBilevel()) {
        WholePageRows rows(page);
        return writeJpegRows({page.width, page.height, page.channels, page.dpi}, rows, status);
    }
    const QString extension = QStringLiteral(".tif");
    QString temporary;
    *status = FileOps::createUniqueFile(folder, QStringLiteral(".page-"), extension, &temporary);
    if (*status != kNoErr)
        return {};
    *status = writeG4Tiff(page, temporary);
    if (*status != kNoErr) {
        QFile::remove(temporary);
        return {};
    }
    return name(temporary, extension, status);
}

QString PageWriter::writeJpegRows(const PageShape& shape, PageRows& rows, StatusCode* status)
{
    const QString extension = QStringLiteral(".jpg");
    QString temporary;
    *status = FileOps::createUniqueFile(folder, QStringLiteral(".page-"), extension, &temporary);
    if (*status != kNoErr)
        return {};
    bool dropped = false;
    *status = writeJpeg(temporary, shape, rows, jpegQuality, &dropped);
    if (*status != kNoErr || dropped) {
        QFile::remove(temporary);
        return {};
    }
    return name(temporary, extension, status);
}

QString PageWriter::name(const QString& temporary, const QString& extension, StatusCode* status)
{
    for (;;) {
        const QString stem = FileOps::sequenceName(baseName, nextNumber);
        ++nextNumber;
        if (isTaken(stem))
            continue;
        const QString path = folder + QLatin1Char('/') + stem + extension;
        *status = FileOps::renameNoReplace(temporary, path);
        if (*status == kNoErr)
            return path;
        if (*status != kDupFNErr)   // another writer took the name meanwhile: try the next
            break;
    }
    qCWarning(lcPlatenry) << "cannot name page file in" << folder << *status;
    QFile::remove(temporary);
    return {};
}
