/*
 * Converts and resizes single files, sets file dates, and supplies the path, byte and option
 * helpers these operations build on. Conversion and resizing check their arguments first, send PDF
 * copies through PdfBuilder, and otherwise decode the source, turn it upright and pass it to
 * ImageFileWriter. The first step that fails decides the returned status, so nothing is written
 * after a failed read.
 */
#include "COutfoldry.h"

#include "CompressionTable.h"
#include "Outfoldry_p.h"
#include "ImageFileReader.h"
#include "PageCorrection.h"
#include "ShownFrame.h"
#include "StatusCode.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Goes by the text after the last dot, in any case, and not by the contents: scan.v2.PDF counts as
// a PDF.
bool isPdfName(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

StatusCode copyPdf(const QString& from, const QString& to, const PdfBuilder::Options& options)
{
    PdfBuilder builder(options);
    const StatusCode status = builder.addFile(from);
    return status != kNoErr ? status : builder.write(to, OutputFile::Commit::Replace);
}

} // namespace

// A URL that is not a file URL gives an empty string, which the callers here answer with
// kParamErr.
QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Both paths are filled in even when an error is returned. A source that is a folder gives
// kFnfErr, like a missing one.
StatusCode sourceAndDestination(const QUrl& source, const QUrl& destination, QString* from, QString* to)
{
    *from = localPath(source);
    *to = localPath(destination);
    if (from->isEmpty() || to->isEmpty())
        return kParamErr;
    return QFileInfo(*from).isFile() ? kNoErr : kFnfErr;
}

StatusCode writeFileBytes(const QString& destination, const QByteArray& data, OutputFile::Commit mode)
{
    OutputFile output(destination);
    StatusCode status = output.open();
    if (status == kNoErr)
        status = output.write(data.constData(), data.size());
    return status == kNoErr ? output.commit(mode) : status;
}

// A file that exists but cannot be opened gives kIoErr. The size is checked before reading, so an
// oversized file is not loaded; exactly maxBytes is still accepted.
StatusCode readFileBytes(const QString& path, QByteArray* data, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? kIoErr : kFnfErr;
    if (file.size() > maxBytes)
        return kParamErr;
    *data = file.readAll();
    return kNoErr;
}

// Fills in the JPEG and PDF settings together, so one result serves whichever format the
// destination's extension selects.
ImageWriteOptions writeOptionsFrom(const ExportOptions& settings)
{
    ImageWriteOptions options;
    options.jpegQuality = CompressionTable::jpegQuality(settings.jpegMode);
    options.userData = settings.userData;
    options.pdf = pdfOptionsFrom(settings);
    return options;
}

PdfBuilder::Options pdfOptionsFrom(const ExportOptions& settings)
{
    PdfBuilder::Options options;
    options.images = CompressionTable::pdfImageHandling(settings.pdfMode);
    options.correction = PageCorrection::correctionBits(settings.pdfExportOption);
    options.creatorMarker = settings.creator;
    options.thumbnails = settings.thumbnail;
    return options;
}

void COutfoldry::resetForTest()
{
    dropMultiPageDocument();
}

StatusCode COutfoldry::ConvertFileNA(const QUrl& source, const QUrl& destination, const ExportOptions& settings)
{
    QString from;
    QString to;
    if (const StatusCode status = sourceAndDestination(source, destination, &from, &to); status != kNoErr)
        return status;
    if (isPdfName(to))
        return copyPdf(from, to, pdfOptionsFrom(settings));
    // Checked before decoding, so an extension the writer cannot handle costs no read.
    if (!ImageFileWriter::supports(to))
        return kParamErr;
    StatusCode status = kNoErr;
    const QImage image = ImageFileReader::read(from, &status);
    // A null picture is a failure even when the reader left the status at kNoErr; returning that
    // status unchanged would report success with no file written.
    if (image.isNull())
        return status == kNoErr ? kIoErr : status;
    // The copy states orientation 1 (or none), so its pixels are as shown.
    return ImageFileWriter::write(
        ShownFrame::upright(image, ImageFileReader::orientation(from)), to, writeOptionsFrom(settings));
}

StatusCode COutfoldry::ResizeFileNA(const QUrl& source, const QUrl& destination, const OutfoldryRect& bounds,
                                    const ExportOptions& settings)
{
    const QString from = localPath(source);
    const QString to = localPath(destination);
    // The 16-bit sides are subtracted as int, so the differences cannot overflow. A zero or
    // negative width or height makes the box empty and is refused below.
    QSize box(bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (from.isEmpty() || to.isEmpty() || box.isEmpty())
        return kParamErr;
    ImageFileInfo info;
    if (!ImageFileReader::probe(from, &info))
        return info.kind == ImageFileKind::Missing ? kFnfErr : kParamErr;
    if (info.kind == ImageFileKind::Pdf && isPdfName(to))
        return copyPdf(from, to, pdfOptionsFrom(settings));
    if (!ImageFileWriter::supports(to))
        return kParamErr;
    // Fitting the stored pixels to a box turned with them gives the size
    // the picture as shown would get; they are turned upright after.
    if ((info.pixelSize.height() > info.pixelSize.width()) != (box.height() > box.width()))
        box.transpose();
    StatusCode status = kNoErr;
    // For an 800 by 600 box, a stored 3000 by 4000 picture is read with the box turned to 600 by
    // 800. One stored 4000 by 3000 but shown on its side keeps 800 by 600 here and becomes 600 by
    // 800 once upright.
    const QImage image = ImageFileReader::read(from, &status, box);
    if (image.isNull())
        return status == kNoErr ? kIoErr : status;
    return ImageFileWriter::write(ShownFrame::upright(image, ImageFileReader::orientation(from)), to,
                                  writeOptionsFrom(settings));
}

StatusCode COutfoldry::SetFileDateAtURL(const QUrl& file, const QDateTime& date)
{
    const QString path = localPath(file);
    if (path.isEmpty() || !date.isValid())
        return kParamErr;
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(milliseconds / 1000);
    times[0].tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    // Division truncates towards zero, so a date before 1970 can leave negative nanoseconds, which
    // utimensat does not accept. For -1500 ms, -1 s and -500000000 ns become -2 s and 500000000
    // ns, the same moment.
    if (times[0].tv_nsec < 0) {
        times[0].tv_sec -= 1;
        times[0].tv_nsec += 1000000000;
    }
    // Access and modification time are both set to the date.
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return lastErrnoStatus();
    return kNoErr;
}
