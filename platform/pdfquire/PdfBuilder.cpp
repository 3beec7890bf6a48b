/*
 * Turns added pictures and PDF pages into page plans whose bulky data stays in files until the PDF
 * is written. A picture either passes through as its JPEG file or is decoded, corrected and
 * encoded into a spill file; a PDF is opened as a source and its pages are planned by index. Both
 * ways end in finishPage, which adds rotation, thumbnail and text layer and appends the plan. A
 * page that fails on the way leaves no plan behind, so the document can still be written from the
 * pages added before.
 */
#include "PdfBuilder.h"

#include "FileOps.h"
#include "ImageFileReader.h"
#include "JpegCodec.h"
#include "OcrEngine.h"
#include "PageCorrection.h"
#include "PdfBuilder_p.h"
#include "PdfStatus.h"
#include "PlatformPaths.h"
#include "PopplerPages_p.h"
#include "ProcessServices.h"
#include "ShownFrame.h"
#include "StatusCode.h"
#include "TiffCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPdfBuilder, "tessaro.pdfquire.builder")

namespace {

// Thumbnails as viewers have always drawn them: at most 106 pixels a side.
constexpr int kThumbnailSide = 106;
// Text recognition and text layers of PDF pages work on this rendering.
constexpr double kOcrRenderDpi = 300;
constexpr int kOcrRenderMaxSide = 10000;

// Colour or grey rows without alpha: transparent parts become white paper.
QImage opaque(const QImage& image)
{
    if (JpegCodec::isGreyPicture(image))
        return image.convertToFormat(QImage::Format_Grayscale8);
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    // The painter is a temporary: it has finished drawing by the end of this statement, before
    // `flat` is used again.
    QPainter(&flat).drawImage(0, 0, image);
    // A newly made QImage does not take over the source's resolution, so it is carried across by
    // hand.
    JpegCodec::setImageDpi(flat, JpegCodec::imageDpi(image));
    return flat;
}

// Deflates the pixel rows in memory, leaving out the padding QImage puts at the end of a scan
// line: 75 RGB pixels are 225 bytes, but the line takes 228. The image must be Grayscale8 or
// RGB888, since the row length is reckoned as one or three bytes a pixel.
QByteArray flateRows(const QImage& image)
{
    Pl_Buffer buffer("flate output");
    Pl_Flate flate("flate", &buffer, Pl_Flate::a_deflate);
    const size_t rowBytes = static_cast<size_t>(image.width()) * (image.format() == QImage::Format_Grayscale8 ? 1 : 3);
    for (int y = 0; y < image.height(); ++y)
        flate.write(image.constScanLine(y), rowBytes);
    // Pushes out what the compressor still holds; the buffer can be taken only after this.
    flate.finish();
    unsigned char* data = nullptr;
    size_t size = 0;
    buffer.getMallocBuffer(&data, &size);
    QByteArray result(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The buffer came from malloc and now belongs to this function; the QByteArray holds its own
    // copy.
    std::free(data);
    return result;
}

// QFile's ResourceError is reported as a full disk, other failures as a plain I/O error.
StatusCode writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return file.error() == QFileDevice::ResourceError ? kDskFulErr : kIoErr;
    return kNoErr;
}

// Flate rows go straight to the spill file, so a page never sits in memory
// twice. `image` is grey, RGB888, or RGB32 (packed to RGB a row at a time:
// a whole RGB copy of a 300-dpi page would be 26 MB of fresh memory).
StatusCode writeFlateRows(const QImage& image, const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return lastErrnoStatus();
    bool ok = true;
    // qpdf's pipelines report failure by throwing. Catching here lets the function go on to close
    // the file and return a status instead.
    try {
        Pl_StdioFile out("spill", file);
        Pl_Flate flate("flate", &out, Pl_Flate::a_deflate);
        const size_t rowBytes = static_cast<size_t>(image.width()) * (image.format() == QImage::Format_Grayscale8 ? 1 : 3);
        const bool packed = image.format() == QImage::Format_RGB32;
        // Needed only for RGB32, whose pixels take four bytes each; the other formats are already
        // packed and are written straight from the scan line.
        std::vector<unsigned char> row(packed ? rowBytes : 0);
        for (int y = 0; y < image.height(); ++y) {
            if (!packed) {
                flate.write(image.constScanLine(y), rowBytes);
                continue;
            }
            // The colour is picked out of the QRgb value and its top byte dropped: 0xFF102030
            // becomes the bytes 10 20 30.
            const auto* pixel = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                row[size_t(x) * 3] = static_cast<unsigned char>(qRed(pixel[x]));
                row[size_t(x) * 3 + 1] = static_cast<unsigned char>(qGreen(pixel[x]));
                row[size_t(x) * 3 + 2] = static_cast<unsigned char>(qBlue(pixel[x]));
            }
            flate.write(row.data(), rowBytes);
        }
        flate.finish();
    } catch (const std::exception& error) {
        qCWarning(lcPdfBuilder) << "spill write failed:" << error.what();
        ok = false;
    }
    // fclose stands first so that the file is closed even after a failure. Its result counts too,
    // because the last buffered bytes may reach the disk only here.
    ok = std::fclose(file) == 0 && ok;
    return ok ? kNoErr : kIoErr;
}

// Spill folders are named for their writer, "pdf-<pid>-<start>-XXXXXX", so
// that one a killed save left behind is known for stale.
QString spillFolderPattern()
{
    // QTemporaryDir fills in the XXXXXX. The name must keep matching the expressions in writerRuns
    // and removeStaleSpillFolders, or left-over folders would be misjudged or never found.
    const qint64 pid = ProcessServices::currentPid();
    return PlatformPaths::tempDir()
        + QStringLiteral("/pdf-%1-%2-XXXXXX").arg(pid).arg(ProcessServices::startTime(pid));
}

// Tells whether a spill folder may still be in use. Comparing the start time as well as the pid
// guards against a pid given out again: "pdf-812-5000-a1B2c3" counts as live only while process
// 812 is one that started at 5000.
bool writerRuns(const QString& name)
{
    // The optional minus admits a negative start time, as in "pdf-812--1-a1B2c3", which leads to
    // the check by pid alone.
    static const QRegularExpression named(QStringLiteral("^pdf-(\\d+)-(-?\\d+)-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = named.match(name);
    if (match.hasMatch()) {
        const qint64 pid = match.captured(1).toLongLong();
        const qint64 started = match.captured(2).toLongLong();
        // Without a start time only the pid can tell.
        return started >= 0 ? ProcessServices::startTime(pid) == started : ProcessServices::isOurProcess(pid);
    }
    // Folders named before they carried their writer: stale once no other
    // instance could be writing one.
    return !ProcessServices::otherInstances().isEmpty();
}

// Removes the spill folders of writers that no longer run: real folders of
// ours under one of the two names, nothing else.
void removeStaleSpillFolders(const QString& temp)
{
    // The pid and start part is optional, so the older form, "pdf-" and six characters, is found
    // as well.
    static const QRegularExpression spillName(QStringLiteral("^pdf-(\\d+-(-?\\d+)-)?[A-Za-z0-9]{6}$"));
    const QStringList names = QDir(temp).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!spillName.match(name).hasMatch() || writerRuns(name))
            continue;
        const QString folder = temp + QLatin1Char('/') + name;
        struct stat info {};
        // lstat looks at the entry itself and not at what a link points to, so a link is passed
        // over even if it appeared after the listing. Folders of other users in a shared temporary
        // folder are left alone.
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        if (QDir(folder).removeRecursively())
            qCInfo(lcPdfBuilder) << "removed the spill folder of a save that was stopped:" << name;
        else
            qCWarning(lcPdfBuilder) << "cannot remove the stale spill folder" << folder;
    }
}

int normalisedDegrees(int quarterTurns)
{
    // In C++ the remainder keeps the sign of the dividend, hence the added 4: -1 gives -1, then 3,
    // then 270 degrees; 5 gives 1, then 90.
    return ((quarterTurns % 4) + 4) % 4 * 90;
}

} // namespace

PdfBuilder::PdfBuilder(const Options& options) : d(std::make_unique<Private>())
{
    d->options = options;
}

PdfBuilder::~PdfBuilder() = default;

int PdfBuilder::pageCount() const
{
    return static_cast<int>(d->pages.size());
}

bool PdfBuilder::onlyPictures() const
{
    return d->onlyPictures;
}

StatusCode PdfBuilder::addFile(const QString& path, int quarterTurnsClockwise, int pdfPage)
{
    // This stays the answer for the kinds that fall through to a bare break. `pdfPage` has no
    // effect on pictures.
    StatusCode status = kParamErr;
    switch (ImageFileReader::kindOf(path)) {
    case ImageFileKind::Missing: status = kFnfErr; break;
    case ImageFileKind::Pdf: status = d->addPdf(path, quarterTurnsClockwise, pdfPage); break;
    case ImageFileKind::Jpeg: status = d->addPicture(path, true, quarterTurnsClockwise); break;
    case ImageFileKind::Tiff:
    case ImageFileKind::Png:
    case ImageFileKind::OtherImage: status = d->addPicture(path, false, quarterTurnsClockwise); break;
    case ImageFileKind::Pict:
    case ImageFileKind::Unknown: break;
    }
    // Set anew by each call, so a later success or a different error clears the name kept from an
    // earlier failure.
    d->unreadable = status == kPdfCantReadErr ? path : QString();
    return status;
}

QString PdfBuilder::unreadableSource() const
{
    return d->unreadable;
}

StatusCode PdfBuilder::addImage(const QImage& image, int quarterTurnsClockwise)
{
    if (image.isNull())
        return kParamErr;
    // Goes straight to encoding: the correction bits and the orientation step of addPicture are
    // not applied to a picture from memory.
    return d->addPixels(image, false, quarterTurnsClockwise);
}

StatusCode PdfBuilder::write(const QString& destination, OutputFile::Commit mode)
{
    OutputFile output(destination);
    StatusCode status = output.open();
    if (status != kNoErr)
        return status;
    // On failure the function leaves without commit, the one step that puts the new file at the
    // destination.
    status = d->writeTo(output);
    if (status != kNoErr)
        return status;
    return output.commit(mode);
}

StatusCode PdfBuilder::Private::spillPath(const QString& suffix, QString* path)
{
    // The folder is made on first need and shared by all spill files of this builder. The running
    // number keeps their names apart, as in 1.bin, 2.pdf, 3.bin.
    if (!spill) {
        removeStaleSpillFolders(PlatformPaths::tempDir());
        spill = std::make_unique<QTemporaryDir>(spillFolderPattern());
        if (!spill->isValid()) {
            // Dropped again so that the next call tries afresh and does not hand out paths in an
            // invalid folder.
            spill.reset();
            return kIoErr;
        }
    }
    *path = spill->filePath(QString::number(++spillCount) + suffix);
    return kNoErr;
}

StatusCode PdfBuilder::Private::stableSource(const QString& path, QString* stable)
{
    // Without snapshots the plan points at the caller's own file, which then has to stay in place
    // and unchanged until the PDF is written.
    if (!options.snapshotSources) {
        *stable = path;
        return kNoErr;
    }
    const StatusCode status = spillPath(QLatin1Char('.') + QFileInfo(path).suffix(), stable);
    if (status != kNoErr)
        return status;
    // Page files are replaced by renaming, never rewritten in place, so a
    // second link keeps today's content; another volume needs a copy.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(*stable).constData()) == 0)
        return kNoErr;
    return QFile::copy(path, *stable) ? kNoErr : kIoErr;
}

StatusCode PdfBuilder::Private::addPicture(const QString& path, bool isJpeg, int quarterTurns)
{
    const int bits = options.correction;
    JpegInfo jpeg;
    bool passThrough = false;
    // A PDF reader shows the pixels as they lie: a picture whose Exif or
    // TIFF orientation turns or mirrors them is decoded and stored upright.
    const int orientation = ImageFileReader::orientation(path);
    if (isJpeg) {
        if (!JpegCodec::probeFile(path, &jpeg))
            return kPdfCantReadErr;
        // The file's bytes can serve as the image stream only if the picture needs no reduction
        // and lies upright already; orientation 1 means neither turned nor mirrored.
        passThrough = jpeg.embeddable && options.images == PdfImageHandling::KeepOriginal && orientation == 1;
    }
    // A JPEG that passes through is still decoded when a correction or the text layer has to look
    // at its pixels. Its bytes may go in unchanged all the same.
    const bool needsPixels = !passThrough || bits != 0 || options.searchable;
    QImage pixels;
    if (needsPixels) {
        StatusCode status = kNoErr;
        pixels = ImageFileReader::read(path, &status);
        // A picture that is there but does not decode is damaged.
        if (pixels.isNull())
            return status == kNoErr || status == kIoErr ? kPdfCantReadErr : status;
        pixels = ShownFrame::upright(pixels, orientation);
        if (bits & PageCorrection::kCorrectSkew) {
            const double degrees = PageCorrection::skewDegrees(pixels);
            if (degrees != 0) {
                pixels = PageCorrection::deskewed(pixels, degrees);
                // A turn by a few degrees cannot be expressed by /Rotate, which takes quarter
                // turns, so the straightened pixels have to be encoded anew.
                passThrough = false;
            }
        }
    }
    // The text direction only adds quarter turns, which become the page's /Rotate, so it does not
    // end the pass-through. It is measured after straightening, on level lines.
    int turns = quarterTurns;
    if ((bits & PageCorrection::kCorrectOrientation) && !pixels.isNull())
        turns += OcrEngine::uprightTurns(pixels);
    if (!passThrough)
        return addPixels(pixels, isJpeg, turns);

    PdfPagePlan page;
    const StatusCode status = stableSource(path, &page.dataPath);
    if (status != kNoErr)
        return status;
    page.filter = "/DCTDecode";
    page.width = jpeg.width;
    page.height = jpeg.height;
    page.components = jpeg.components;
    page.invertedCmyk = jpeg.adobeInverted;
    // A JPEG that names no resolution is taken at 72 dpi, which makes one pixel one point. At 300
    // dpi a width of 2550 pixels gives 2550 * 72 / 300 = 612 points.
    const QSizeF dpi = jpeg.dpi.isEmpty() ? QSizeF(72, 72) : jpeg.dpi;
    page.points = QSizeF(jpeg.width * 72.0 / dpi.width(), jpeg.height * 72.0 / dpi.height());
    // Reached without pixels when neither correction nor text layer asked for them, so a small
    // decode is enough. No status is collected: if the read fails, finishPage leaves out the
    // thumbnail and the page is still added.
    if (pixels.isNull() && options.thumbnails)
        pixels = ImageFileReader::read(path, nullptr, QSize(kThumbnailSide, kThumbnailSide));
    return finishPage(std::move(page), pixels, turns);
}

StatusCode PdfBuilder::Private::addPixels(QImage pixels, bool fromJpeg, int quarterTurns)
{
    PdfPagePlan page;
    const StatusCode status = encodePixels(pixels, fromJpeg, &page);
    if (status != kNoErr)
        return status;
    // The pixels handed on are the ones from before any reduction, so text recognition works at
    // full resolution even when the stored picture is scaled down.
    return finishPage(std::move(page), pixels, quarterTurns);
}

StatusCode PdfBuilder::Private::encodePixels(const QImage& pixels, bool fromJpeg, PdfPagePlan* page)
{
    // The page size is taken from the picture as it came in, before any scaling below, so a
    // reduced picture still fills a page of the same size.
    const QSizeF dpi = JpegCodec::imageDpi(pixels);
    page->points = QSizeF(pixels.width() * 72.0 / dpi.width(), pixels.height() * 72.0 / dpi.height());
    QString path;
    StatusCode status = spillPath(QStringLiteral(".bin"), &path);
    if (status != kNoErr)
        return status;
    page->dataPath = path;
    // 1-bit pictures go out as Group 4 whatever the image option says, so Reduce neither scales
    // them nor turns them into JPEG.
    if (TiffCodec::isBilevel(pixels)) {
        QByteArray group4;
        status = TiffCodec::encodeGroup4(pixels, &group4);
        if (status != kNoErr)
            return status;
        page->filter = "/CCITTFaxDecode";
        page->width = pixels.width();
        page->height = pixels.height();
        page->components = 1;
        page->bitsPerComponent = 1;
        return writeBytes(path, group4);
    }
    const bool reduce = options.images == PdfImageHandling::Reduce;
    if (!reduce && !fromJpeg && pixels.format() == QImage::Format_RGB32) {
        // Kept as it is: packed row by row, without an RGB copy first.
        page->width = pixels.width();
        page->height = pixels.height();
        page->components = 3;
        page->filter = "/FlateDecode";
        return writeFlateRows(pixels, path);
    }
    QImage image = opaque(pixels);
    if (image.isNull())
        return kMemFullErr;
    // The factor is the limit divided by the horizontal resolution and applies to both sides: a
    // picture at twice the limit is halved each way, 2550 by 3300 becoming 1275 by 1650. Pictures
    // at or below the limit keep their size, and max keeps a very thin one at least one pixel
    // wide.
    if (reduce && dpi.width() > kReducedPdfDpi) {
        const double factor = kReducedPdfDpi / dpi.width();
        image = image.scaled(std::max(1, int(std::lround(image.width() * factor))),
                             std::max(1, int(std::lround(image.height() * factor))), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    page->width = image.width();
    page->height = image.height();
    page->components = image.format() == QImage::Format_Grayscale8 ? 1 : 3;
    // Pixels that came from a JPEG are stored as JPEG again even when nothing is reduced, at the
    // quality meant for kept pictures.
    if (reduce || fromJpeg) {
        QByteArray jpeg;
        status = JpegCodec::encode(image, reduce ? kReducedPdfJpegQuality : kKeptPdfJpegQuality, {}, &jpeg);
        if (status != kNoErr)
            return status;
        page->filter = "/DCTDecode";
        return writeBytes(path, jpeg);
    }
    page->filter = "/FlateDecode";
    return writeFlateRows(image, path);
}

StatusCode PdfBuilder::Private::finishPage(PdfPagePlan page, const QImage& pixels, int quarterTurns)
{
    // For a picture this becomes the page's /Rotate; for a PDF page it is added to the rotation
    // the page already has.
    page.rotate = normalisedDegrees(quarterTurns);
    if (options.thumbnails && !pixels.isNull()) {
        // opaque may return a grey picture, but thumbnailStream declares the data as RGB, hence
        // the second conversion to three bytes a pixel.
        const QImage small = opaque(pixels.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation))
                                 .convertToFormat(QImage::Format_RGB888);
        page.thumbnail = flateRows(small);
        page.thumbnailSize = small.size();
    }
    if (options.searchable && !pixels.isNull()) {
        StatusCode status = spillPath(QStringLiteral(".pdf"), &page.textLayerPath);
        // The text is recognised on the picture turned the way the page will be shown. The layer
        // is therefore upright in itself, and textLayerUnderlay has to undo the page's /Rotate
        // when it places it.
        if (status == kNoErr)
            status = OcrEngine::writeTextLayer(PageCorrection::turned(pixels, quarterTurns), options.ocrRegionCode,
                                               page.textLayerPath);
        if (status != kNoErr)
            return status;
    }
    // The plan is appended last, so a text layer that fails leaves `pages` as it was.
    pages.push_back(std::move(page));
    return kNoErr;
}

StatusCode PdfBuilder::Private::openPdf(const QString& path, int pdfPage, int* sourceIndex, bool* opened)
{
    // The editor adds a document one page at a time: parsing it again for
    // every page made a save quadratic in its page count.
    FileIdentity identity;
    // Taken before the file is linked or opened. If the file is replaced in between, the recorded
    // state is the older one, and a later call finds no match and opens the file again.
    const bool known = FileIdentity::of(path, &identity);
    if (known) {
        for (size_t index = 0; index < sources.size(); ++index) {
            const PdfSource& source = sources[index];
            // An open source is used again only for pages not yet planned from it: pages 1 and 2
            // added in turn share one source, while page 1 added a second time opens another. A
            // page number past the end counts as free, so addPdf can refuse it without parsing the
            // file again. A request for the whole file needs a source with no page planned.
            const bool free = pdfPage > 0
                ? pdfPage > int(source.planned.size()) || !source.planned[size_t(pdfPage - 1)]
                : std::find(source.planned.begin(), source.planned.end(), true) == source.planned.end();
            if (free && source.path == path && source.identity == identity) {
                *sourceIndex = static_cast<int>(index);
                *opened = false;
                return kNoErr;
            }
        }
    }
    PdfSource source;
    StatusCode status = stableSource(path, &source.stablePath);
    if (status != kNoErr)
        return status;
    try {
        // qpdf reads the source lazily while writing, through its own
        // descriptor of the file checked here.
        const FileOps::InputFile file(source.stablePath);
        if (!file.isOpen())
            return file.status();
        source.document = std::make_unique<QPDF>();
        source.document->setSuppressWarnings(true);
        // Named by its own path, so a failure while its pages are copied
        // names the source it came from.
        std::FILE* stream = std::fopen(QFile::encodeName(file.descriptorPath()).constData(), "rb");
        if (!stream)
            return lastErrnoStatus();
        source.readFrom = path;
        // The last argument hands the stream to qpdf, which closes it when done. The path given
        // first is only the name qpdf puts in its errors, and writeTo compares it with `readFrom`.
        source.document->processFile(QFile::encodeName(path).constData(), stream, true);
        source.pages = QPDFPageDocumentHelper(*source.document).getAllPages();
        source.planned.assign(source.pages.size(), false);
    } catch (const std::exception& error) {
        qCWarning(lcPdfBuilder) << "cannot read PDF" << path << error.what();
        return kPdfCantReadErr;
    }
    // A file whose state could not be read is never matched again.
    if (known) {
        source.path = path;
        source.identity = identity;
    }
    *sourceIndex = static_cast<int>(sources.size());
    *opened = true;
    sources.push_back(std::move(source));
    return kNoErr;
}

StatusCode PdfBuilder::Private::addPdf(const QString& path, int quarterTurns, int pdfPage)
{
    int sourceIndex = -1;
    bool opened = false;
    StatusCode status = openPdf(path, pdfPage, &sourceIndex, &opened);
    if (status != kNoErr)
        return status;
    // The reference holds because nothing is added to `sources` during the loop. undo may remove
    // the entry, so `source` must not be touched after it.
    PdfSource& source = sources[static_cast<size_t>(sourceIndex)];
    const int count = static_cast<int>(source.pages.size());
    const size_t pagesBefore = pages.size();
    const bool picturesBefore = onlyPictures;
    // A failed page takes the file's other pages back out: the file is added whole or not at all.
    const auto undo = [&](StatusCode failure) {
        pages.resize(pagesBefore);
        if (opened)
            sources.pop_back();
        onlyPictures = picturesBefore;
        return failure;
    };
    // The page count is known only once the file is open, so a number out of range has to go
    // through undo to drop a source opened just for it.
    if (pdfPage > count)
        return undo(kParamErr);
    // Turns the page number, which counts from 1, into an index range: page 3 gives 2 to 2, and 0
    // on a file of five pages gives 0 to 4. A file without pages gives 0 to -1, so neither the
    // loop nor the fill at the end does anything.
    const int first = pdfPage > 0 ? pdfPage - 1 : 0;
    const int last = pdfPage > 0 ? pdfPage - 1 : count - 1;
    onlyPictures = false;
    // Opened once for all the pages it renders.
    std::unique_ptr<PopplerPages::Document> rendered;
    if (options.searchable || options.thumbnails)
        rendered = std::make_unique<PopplerPages::Document>(source.stablePath);
    for (int index = first; index <= last; ++index) {
        PdfPagePlan page;
        page.kind = PdfPagePlan::Kind::PdfPage;
        page.sourceIndex = sourceIndex;
        page.pageIndex = index;
        QImage pixels;
        if (options.searchable) {
            const QSizeF points = rendered->pageSize(index);
            const double longer = std::max(points.width(), points.height());
            // Lowers the resolution for very large pages so that the longer side stays within the
            // limit: 3600 points would be 15000 pixels at 300 dpi, so the page is rendered at 72 *
            // 10000 / 3600 = 200 dpi.
            const double dpi = longer > 0 ? std::min(kOcrRenderDpi, 72.0 * kOcrRenderMaxSide / longer) : kOcrRenderDpi;
            pixels = rendered->render(index, dpi);
            if (pixels.isNull()) {
                // Without its picture the page would go out without its text.
                qCWarning(lcPdfBuilder) << "page" << index + 1 << "of" << path << "cannot be rendered for its text layer";
                return undo(kPdfOcrErr);
            }
        } else if (options.thumbnails) {
            // A null result is accepted here, unlike above: the page merely goes without its
            // thumbnail.
            pixels = rendered->renderToFit(index, kThumbnailSide);
        }
        // A rendered page is already shown with its own rotation; only the
        // added turns apply to the text layer.
        status = finishPage(std::move(page), pixels, quarterTurns);
        if (status != kNoErr)
            return undo(status);
    }
    // Marked only after all pages succeeded, so undo has no marks to take back in a source that
    // was already open.
    std::fill(source.planned.begin() + first, source.planned.begin() + last + 1, true);
    return kNoErr;
}
