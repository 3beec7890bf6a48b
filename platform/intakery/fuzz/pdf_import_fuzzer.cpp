// Fuzz target of importing a PDF file: page count, the first page's facts and
// thumbnail through poppler, and the check for our own creator mark through qpdf.

#include "CPDFImport.h"
#include "PictureImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PictureImport::run(data, size, QStringLiteral("input.pdf"));
    const QString path = FuzzScratch::folder() + QStringLiteral("/input.pdf");
    const int pages = NSImageImporter::getPDFNumOfPagesNA(path);
    if (pages > 0) {
        QImage page;
        if (NSImageImporter::getNSImageFromPDFFromURL(QUrl::fromLocalFile(path), &page, pages, 120) == kNoErr
            && (page.isNull() || page.width() > 120 || page.height() > 120))
            __builtin_trap();
    }
    CPDFImport::PDFQueryOriginalAtPath(path);
    return 0;
}
