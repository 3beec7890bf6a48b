/*
 * Picks a writer by the destination's extension and runs it between opening and committing an
 * OutputFile, so a writer deals only with its format and the temporary file. Both isJpeg and
 * supports ask the same table as write(). The JPEG and TIFF writers build their Exif with exifFor,
 * while PICT, PNG and PDF take none. writeJpegRows goes around the table for pictures delivered
 * row by row, but shares exifFor and the commit.
 */
#include "ImageFileWriter.h"

#include "ExifBlock_p.h"
#include "JpegCodec.h"
#include "Outfoldry_p.h"
#include "PictWriter.h"
#include "TiffCodec.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Layers the record: the source's Exif, then the user data over it, then the facts of the written
// picture, which win.
ExifBlock exifFor(const QSize& size, const QSizeF& dpi, const ImageWriteOptions& options)
{
    ExifBlock exif = options.exifSource.isEmpty() ? ExifBlock() : ExifBlock::fromFile(options.exifSource);
    exif.apply(options.userData);
    if (options.customRendered)
        exif.setCustomRendered();
    // Setting the facts on an empty record would create one nobody asked for. customRendered alone
    // is enough to make it non-empty.
    if (!exif.isEmpty()) {
        exif.setPictureFacts(size, dpi);
        exif.resetOrientation();
    }
    return exif;
}

// Each writer fills the output's temporary file: through its write(), which
// tells a disk that fills as full and whose size the commit checks, or by
// path for the libraries that write files themselves.
StatusCode writeJpeg(const QImage& image, OutputFile& output, const ImageWriteOptions& options)
{
    QByteArray data;
    // The same resolution goes to the encoder and into the Exif, so the two agree.
    const StatusCode status = JpegCodec::encode(image, options.jpegQuality, JpegCodec::imageDpi(image), &data,
                                                exifFor(image.size(), JpegCodec::imageDpi(image), options).jpegSegment());
    return status != kNoErr ? status : output.write(data.constData(), data.size());
}

StatusCode writeTiff(const QImage& image, OutputFile& output, const ImageWriteOptions& options)
{
    const QString path = output.temporaryPath();
    const StatusCode status = TiffCodec::write(image, path);
    if (status != kNoErr)
        return status;
    // Exif comes second because writeInto reads and rewrites a finished file. With an empty record
    // that second pass is skipped.
    const ExifBlock exif = exifFor(image.size(), JpegCodec::imageDpi(image), options);
    return exif.isEmpty() ? kNoErr : exif.writeInto(path);
}

StatusCode writePict(const QImage& image, OutputFile& output, const ImageWriteOptions&)
{
    QByteArray data;
    const StatusCode status = PictWriter::encode(image, &data);
    return status != kNoErr ? status : output.write(data.constData(), data.size());
}

StatusCode writePng(const QImage& image, OutputFile& output, const ImageWriteOptions&)
{
    // Qt writes the resolution as the pHYs chunk.
    return image.save(output.temporaryPath(), "png") ? kNoErr : kIoErr;
}

StatusCode writePdf(const QImage& image, OutputFile& output, const ImageWriteOptions& options)
{
    PdfBuilder builder(options.pdf);
    const StatusCode status = builder.addImage(image);
    // Replace concerns only the temporary file; the caller's mode is applied to the real
    // destination by the commit in write().
    return status != kNoErr ? status : builder.write(output.temporaryPath(), OutputFile::Commit::Replace);
}

struct WriterRow {
    const char* extension;
    StatusCode (*write)(const QImage&, OutputFile&, const ImageWriteOptions&);
};

// A new format needs a writer and a row for each spelling of its extension, in lower case because
// rowFor lowers the name before comparing.
constexpr WriterRow kWriterRows[] = {
    {"jpg", writeJpeg}, {"jpeg", writeJpeg}, {"tif", writeTiff}, {"tiff", writeTiff},
    {"pct", writePict}, {"pict", writePict}, {"pdf", writePdf}, {"png", writePng},
};

const WriterRow* rowFor(const QString& destination)
{
    // suffix() is what follows the last dot, so "scan.01.JPG" gives "jpg". A name without an
    // extension matches no row.
    const QString extension = QFileInfo(destination).suffix().toLower();
    for (const auto& row : kWriterRows) {
        if (extension == QLatin1String(row.extension))
            return &row;
    }
    return nullptr;
}

} // namespace

namespace ImageFileWriter {

bool supports(const QString& destination)
{
    return rowFor(destination) != nullptr;
}

StatusCode write(const QImage& image, const QString& destination, const ImageWriteOptions& options,
                 OutputFile::Commit mode)
{
    const WriterRow* row = rowFor(destination);
    // Checked before the output is opened, so a refused call makes no temporary file.
    if (!row || image.isNull())
        return kParamErr;
    OutputFile output(destination);
    StatusCode status = output.open();
    if (status != kNoErr)
        return status;
    status = row->write(image, output, options);
    // Leaving without the commit means the destination never gets the half-made picture.
    if (status != kNoErr)
        return status;
    return output.commit(mode);
}

} // namespace ImageFileWriter

namespace ImageFileWriter {

bool isJpeg(const QString& destination)
{
    const WriterRow* row = rowFor(destination);
    // Comparing the writer rather than the text covers both JPEG spellings with one test.
    return row && row->write == writeJpeg;
}

StatusCode writeJpegRows(const QSize& size, bool grey, const QSizeF& dpi, const JpegCodec::RowFill& fill,
                         const QString& destination, const ImageWriteOptions& options, OutputFile::Commit mode)
{
    if (!isJpeg(destination) || size.isEmpty())
        return kParamErr;
    // The resolution as an image carrying it would give it back, so the file
    // states what write() would state for the same picture.
    QImage carrier(1, 1, QImage::Format_Grayscale8);
    JpegCodec::setImageDpi(carrier, dpi);
    const QSizeF stated = JpegCodec::imageDpi(carrier);
    QByteArray data;
    // The whole JPEG is collected in memory first, so a failure while encoding comes before any
    // output is opened. What is saved is the uncompressed picture, since the rows come one after
    // another from the callback.
    StatusCode status = JpegCodec::encodeRows(size.width(), size.height(), grey, options.jpegQuality, stated, fill,
                                              &data, exifFor(size, stated, options).jpegSegment());
    if (status != kNoErr)
        return status;
    OutputFile output(destination);
    status = output.open();
    if (status != kNoErr)
        return status;
    status = output.write(data.constData(), data.size());
    if (status != kNoErr)
        return status;
    return output.commit(mode);
}

} // namespace ImageFileWriter
