/*
 * Turns page lists into PDFs through PdfBuilder and fetches page pictures through PdfPageJpeg and
 * PopplerPages. Both save methods collect their settings in optionsFor(), add the sources and
 * write last, so a source that fails ends the save before any output is begun. Callers count pages
 * from 1 while the picture helpers count from 0, hence the refusal of pages below 1 and the
 * subtraction in each loading method.
 */
#include "PDFSheafUtility.h"

#include "CompressionTable.h"
#include "ImageFileReader.h"
#include "PdfBuilder.h"
#include "PdfStatus.h"
#include "PdfPageJpeg_p.h"
#include "PopplerPages_p.h"

#include <cmath>

namespace {

constexpr int kThumbnailSide = 240;
constexpr double kPageDpi = 150;
// Pages wider than this are not marked as ours (the import side's rule for
// pictures it can take back whole).
constexpr int kCreatorMaxSide = 9600;

// Flips the direction and wraps into 0-3: 90 degrees is 1 quarter, negated to -1, and comes out as
// 3 clockwise turns; -90 gives 1 and 360 gives 0. Rounding absorbs small errors in the angle.
int clockwiseTurns(double counterClockwiseDegrees)
{
    const int quarters = static_cast<int>(std::lround(counterClockwiseDegrees / 90.0));
    return ((-quarters % 4) + 4) % 4;
}

// Probes the files in turn and stops at the first that is a PDF page, unreadable or too large. A
// side of exactly 9600 pixels still passes.
bool fitsCreatorLimit(const QList<PDFSheafPage>& pages)
{
    for (const PDFSheafPage& page : pages) {
        ImageFileInfo info;
        if (page.page != -1 || !ImageFileReader::probe(page.path, &info) || info.kind == ImageFileKind::Pdf
            || info.pixelSize.width() > kCreatorMaxSide || info.pixelSize.height() > kCreatorMaxSide)
            return false;
    }
    return true;
}

PdfBuilder::Options optionsFor(std::int32_t compression, std::int32_t correction, bool searchable, std::int32_t region)
{
    PdfBuilder::Options options;
    options.images = CompressionTable::pdfImageHandling(compression);
    options.correction = correction;
    options.searchable = searchable;
    options.ocrRegionCode = region;
    return options;
}

} // namespace

std::int32_t PDFSheafUtility::SavePDF(const QString& path, const QList<PDFSheafPage>& inImgList,
                                      std::int32_t complessionMode, std::int32_t correction, bool searchable,
                                      std::int32_t regCode, QString* unreadable)
{
    if (inImgList.isEmpty())
        return kParamErr;
    PdfBuilder::Options options = optionsFor(complessionMode, correction, searchable, regCode);
    // Marked as ours only when every page is a picture we could take back.
    options.creatorMarker = !searchable && fitsCreatorLimit(inImgList);
    PdfBuilder builder(options);
    StatusCode status = kNoErr;
    for (const PDFSheafPage& page : inImgList) {
        // PDF page numbers go on counting from 1 here; the -1 of a picture file becomes 0.
        status = builder.addFile(page.path, clockwiseTurns(page.rotate), page.page > 0 ? page.page : 0);
        if (status != kNoErr)
            break;
    }
    if (status == kNoErr)
        status = builder.write(path, OutputFile::Commit::KeepExisting);
    // Cleared on other results, so a name from an earlier call does not linger; an empty page list
    // returns before this and leaves it untouched.
    if (unreadable)
        *unreadable = status == kPdfCantReadErr ? builder.unreadableSource() : QString();
    return status;
}

std::int32_t PDFSheafUtility::SavePDFtoSearchablePDF(const QString& path, const QString& srcPath,
                                                     std::int32_t complessionMode, std::int32_t correction,
                                                     bool searchable, std::int32_t regCode)
{
    PdfBuilder builder(optionsFor(complessionMode, correction, searchable, regCode));
    const StatusCode status = builder.addFile(srcPath);
    if (status != kNoErr)
        return status;
    return builder.write(path, OutputFile::Commit::KeepExisting);
}

std::int32_t PDFSheafUtility::numOfPagesFromPDFFile(const QString& path)
{
    return PopplerPages::pageCount(path);
}

QImage PDFSheafUtility::loadImage(const QString& path, std::int32_t page, bool isThumbnail)
{
    if (page < 1)
        return {};
    // At 150 dpi a page of 8.5 x 11 inches comes to 1275 x 1650 pixels.
    return isThumbnail ? PopplerPages::renderToFit(path, page - 1, kThumbnailSide)
                       : PopplerPages::render(path, page - 1, kPageDpi);
}

QImage PDFSheafUtility::loadPictureOnlyPageInBox(const QString& path, std::int32_t page, const QSize& box)
{
    return page < 1 ? QImage() : PdfPageJpeg::fittedInBox(path, page - 1, box);
}

QImage PDFSheafUtility::loadImageToFit(const QString& path, std::int32_t page, std::int32_t longerSide)
{
    if (page < 1 || longerSide < 1)
        return {};
    // The direct JPEG route is tried first, and a null picture from it means rendering the page
    // instead. loadPictureOnlyPageInBox() has no such second step and hands the null to its
    // caller.
    QImage picture = PdfPageJpeg::fitted(path, page - 1, longerSide);
    return picture.isNull() ? PopplerPages::renderToFit(path, page - 1, longerSide) : picture;
}
