// Fuzz target of PDF files as export sources: page counts and thumbnails
// through poppler, and every page copied into a new document and appended to
// one through qpdf.

#include "FuzzScratch.h"
#include "PdfAppend.h"
#include "PdfBuilder.h"
#include "PopplerPages_p.h"

#include <QFile>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::writeInput(QStringLiteral("input.pdf"), data, size);
    const int pages = PopplerPages::pageCount(path);
    if (pages > 0) {
        PopplerPages::pageSize(path, pages - 1);
        const QImage thumbnail = PopplerPages::renderToFit(path, 0, 100);
        if (!thumbnail.isNull() && std::max(thumbnail.width(), thumbnail.height()) > 101)
            __builtin_trap();
    }
    PdfBuilder::Options options;
    options.thumbnails = true;
    PdfBuilder builder(options);
    const QString written = FuzzScratch::folder() + QStringLiteral("/copy.pdf");
    QFile::remove(written);
    if (builder.addFile(path) == kNoErr && builder.write(written, OutputFile::Commit::Replace) == kNoErr)
        PdfAppend::appendPages(written, path);
    return 0;
}
