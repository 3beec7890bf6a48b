// The TIFF row of the format table; ImageFormat_p.h states its policy.

#include "ImageFormat_p.h"
#include "IntakeryLog_p.h"

#include <QFile>
#include <QScopeGuard>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <vector>

namespace {

constexpr tmsize_t kMaxSingleAllocation = tmsize_t(1) << 30;
// Largest raster buffer of one call while sampling down.
constexpr qint64 kMaxChunkBytes = 64 << 20;

int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: nothing reaches the process-wide handlers
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle openTiff(const InputFile& file)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    // "m": read, never map, so a file cut while we read cannot fault us.
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(file.descriptorPath()).constData(), "rm", options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tiff);
}

// Nearest-neighbour rows and columns of one decoded chunk into `sample`.
void sampleChunk(
    const std::vector<std::uint32_t>& raster, int width, int firstRow, int rows, int height, QImage* sample)
{
    const int sampleWidth = sample->width();
    const int sampleHeight = sample->height();
    for (int y = 0; y < sampleHeight; ++y) {
        const int sourceRow = int((qint64(y) * 2 + 1) * height / (qint64(sampleHeight) * 2));
        if (sourceRow < firstRow || sourceRow >= firstRow + rows)
            continue;
        const std::uint32_t* source = raster.data() + qint64(sourceRow - firstRow) * width;
        auto* target = reinterpret_cast<std::uint32_t*>(sample->scanLine(y));
        for (int x = 0; x < sampleWidth; ++x)
            target[x] = source[(qint64(x) * 2 + 1) * width / (qint64(sampleWidth) * 2)];
    }
}

} // namespace

StatusCode TiffFormat::readFacts(const InputFile& file, ImageFacts* facts)
{
    const TiffHandle tiff = openTiff(file);
    if (!tiff)
        return kDamagedFileErr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)
        || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return kDamagedFileErr;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    facts->orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    facts->size = QSize(int(width), int(height));
    // Up to 65,535 samples of 65,535 bits each: far past what an int holds.
    facts->depth = int(std::min<qint64>(qint64(bitsPerSample) * samplesPerPixel, kMaxPixelDepth + 1));
    float x = 0;
    float y = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &y) && x > 0
        && y > 0 && unit != RESUNIT_NONE) {
        const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        facts->dpi = QPointF(x * perInch, y * perInch);
    }
    return kNoErr;
}

StatusCode TiffFormat::decode(const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image)
{
    const QString& path = file.path();
    const TiffHandle tiff = openTiff(file);
    if (!tiff)
        return kDamagedFileErr;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), message)) {
        qCWarning(lcIntakery) << path << "cannot be converted:" << message;
        return kUnsupportedFileErr;
    }
    TIFFRGBAImage rgba {};
    if (!TIFFRGBAImageBegin(&rgba, tiff.get(), 1, message)) {
        qCWarning(lcIntakery) << path << "unreadable:" << message;
        return kDamagedFileErr;
    }
    const auto end = qScopeGuard([&] { TIFFRGBAImageEnd(&rgba); });
    // libtiff mirrors a picture to the asked orientation but never turns it.
    // Asked for the file's own, it gives the stored rows, which the importer
    // turns upright when the request wants that; otherwise top-left, as
    // pictures have always come.
    rgba.req_orientation = request.upright ? std::uint16_t(facts.orientation) : std::uint16_t(ORIENTATION_TOPLEFT);
    const int width = int(rgba.width);
    const int height = int(rgba.height);
    if (QSize(width, height) != facts.size)
        return kDamagedFileErr;

    // With a box, rows and columns are sampled down to at most twice the
    // box while decoding, so a thumbnail never holds the whole page.
    const QSize sampleSize = request.box.isEmpty() ? facts.size : fittedSize(facts.size, request.box * 2);
    QImage sample(sampleSize, rgba.alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    if (sample.isNull())
        return kMemFullErr;
    sample.fill(Qt::white);
    // Whole strips (or tile rows) per call, so one damaged strip loses only
    // its own rows; a huge strip is split when it goes to a buffer.
    std::uint32_t stripRows = 0;
    if (!TIFFGetField(tiff.get(), TIFFIsTiled(tiff.get()) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP, &stripRows)
        || stripRows == 0)
        stripRows = std::uint32_t(height);
    int chunkRows = int(std::clamp<qint64>(stripRows, 1, height));
    if (sampleSize != facts.size && qint64(chunkRows) * width * 4 > kMaxChunkBytes)
        chunkRows = int(std::clamp<qint64>(kMaxChunkBytes / (qint64(width) * 4), 1, height));
    std::vector<std::uint32_t> raster;
    int row = 0;
    for (; row < height; row += chunkRows) {
        const int rows = std::min(chunkRows, height - row);
        rgba.row_offset = row;
        rgba.col_offset = 0;
        // The raster's 32-bit values hold R in the low byte: RGBA8888 order in memory.
        std::uint32_t* target = nullptr;
        if (sampleSize == facts.size) {
            target = reinterpret_cast<std::uint32_t*>(sample.scanLine(row));
        } else {
            raster.resize(std::size_t(qint64(width) * rows));
            target = raster.data();
        }
        if (!TIFFRGBAImageGet(&rgba, target, std::uint32_t(width), std::uint32_t(rows)))
            break;
        if (sampleSize != facts.size)
            sampleChunk(raster, width, row, rows, height, &sample);
    }
    if (row == 0) {
        qCWarning(lcIntakery) << path << "has no readable rows";
        return kDamagedFileErr;
    }
    if (row < height)
        qCInfo(lcIntakery) << path << "is damaged after row" << row << "of" << height;
    *image = finishDecodedImage(std::move(sample), request);
    return kNoErr;
}
