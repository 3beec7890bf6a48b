/*
 * Looks up a mode number in one constant table and returns that row's JPEG quality or PDF picture
 * handling, with a fixed answer for a mode the table lacks.
 */
#include "CompressionTable.h"

namespace {
struct CompressionRow {
    int mode;
    int jpegQuality;
    PdfImageHandling pdfImages;
};

// The PDF column is read for the modes the PDF settings offer (0, 1).
constexpr CompressionRow kCompressionRows[] = {
    {0, 50, PdfImageHandling::KeepOriginal},
    {1, 75, PdfImageHandling::Reduce},
    {2, 92, PdfImageHandling::KeepOriginal},
};

const CompressionRow* rowFor(int mode)
{
    for (const auto& row : kCompressionRows) {
        if (row.mode == mode)
            return &row;
    }
    return nullptr;
}
} // namespace

namespace CompressionTable {

int jpegQuality(int jpegMode)
{
    const CompressionRow* row = rowFor(jpegMode);
    // An unlisted mode such as 7 gets row 1's quality of 75, so the table must keep a row for mode
    // 1.
    return row ? row->jpegQuality : rowFor(1)->jpegQuality;
}

PdfImageHandling pdfImageHandling(int pdfMode)
{
    const CompressionRow* row = rowFor(pdfMode);
    return row ? row->pdfImages : PdfImageHandling::KeepOriginal;
}

} // namespace CompressionTable
