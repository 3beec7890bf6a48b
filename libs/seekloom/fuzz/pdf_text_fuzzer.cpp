// PDF files from outside: opening, the text search and the marker query must
// end, read nothing beyond the file and hold no more than it bounds.

#include "FuzzScratch.h"
#include "PdfText.h"

#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::folder() + QStringLiteral("/input.pdf");
    FuzzScratch::writeFile(path, data, size);
    const QByteArray name = QFile::encodeName(path);
    CPDFFile file;
    if (file.Open(name.constData())) {
        file.FindText(QStringLiteral("abc"), 0, PdfEncoding::kMacJapanese);
        file.FindText(QStringLiteral("\u3042"), 1, PdfEncoding::kDosChineseSimplified);
        file.IsMorixPDF();
    }
    // The line and token functions on the raw bytes.
    const auto* text = reinterpret_cast<const char*>(data);
    const auto n = static_cast<std::uint32_t>(size);
    FindKeyWordRev(text, n, "trailer");
    CParamArray tokens;
    tokens.Parse(text, n);
    GetArrayLength(tokens, 0);
    return 0;
}
