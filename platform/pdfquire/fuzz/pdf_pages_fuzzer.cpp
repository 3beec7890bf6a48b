// Fuzz target of the PDFs the page editor opens: the page count, each
// page's thumbnail and a picture bounded by its longer side, and the pages
// written again as one PDF in reverse order, every other page turned.

#include "FuzzScratch.h"
#include "PDFSheafUtility.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int kMostPages = 6;
constexpr int kThumbnail = 120;
constexpr int kPicture = 400;

void checkBounded(const QImage& image, int side)
{
    // Rounding may give a pixel more on the longer side, never a larger picture.
    if (!image.isNull() && std::max(image.width(), image.height()) > side + 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::writeInput(QStringLiteral("input.pdf"), data, size);
    const std::int32_t pages = PDFSheafUtility::numOfPagesFromPDFFile(path);
    if (pages < 1)
        return 0;
    const std::int32_t used = std::min(pages, kMostPages);
    QList<PDFSheafPage> reversed;
    for (std::int32_t page = used; page >= 1; --page) {
        checkBounded(PDFSheafUtility::loadImageToFit(path, page, kThumbnail), kThumbnail);
        reversed.append({ path, page, page % 2 == 0 ? -90.0 : 0.0 });
    }
    checkBounded(PDFSheafUtility::loadImageToFit(path, 1, kPicture), kPicture);
    const QString written = FuzzScratch::folder() + QStringLiteral("/reversed.pdf");
    QFile::remove(written);
    if (PDFSheafUtility::SavePDF(written, reversed, 0, 0, false, 0) == 0
        && PDFSheafUtility::numOfPagesFromPDFFile(written) != used)
        __builtin_trap();
    return 0;
}
