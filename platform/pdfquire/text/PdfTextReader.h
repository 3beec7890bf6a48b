#pragma once

// The text a PDF shows, page by page, for the file search: what every page's
// content streams and the form XObjects they draw (each form once) show with
// Tj, TJ, ' and ", decoded by the font's ToUnicode map or its encoding
// (ISO 32000-1, 9.10). The PDF library underneath reads classic and stream
// cross-reference tables, object streams, every standard filter and files
// encrypted with an empty user password.
//
// Where a page's text goes to another line (T*, ' and ", a move to another
// line, a form drawn) the text holds a line break; a gap of a quarter em in
// a TJ array is a blank. Pieces shown on one line join as they stand, so a
// word drawn letter by letter still reads as one.
//
// Bytes of a font with neither a ToUnicode map nor a named encoding are
// handed to the caller's decoding (the user's code page).
//
// A file without "%PDF-" in its first kilobyte is no PDF: it has no text,
// quietly (a search asks every picture too). Damaged input: what the library
// repairs is read, and the file is logged as damaged; a file it cannot open,
// a page tree that loops, and a file that needs a password end the file. The
// limits below end a hostile file. Each of these logs one line, naming the
// file and the reason, and nothing ends more than the file.
//
// One reader per file and thread; readers on other threads are independent.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

enum class PdfTextStatus {
    Read,           // every page read, or the caller stopped
    NotPdf,         // no PDF header
    NotReadable,    // damaged beyond repair, or no such regular file
    NeedsPassword,  // encrypted with a user password
    TooLarge,       // the file is larger than maxFileBytes
    TooManyPages,
    TooMuchData,    // decoding would pass maxDecodedBytes
    TooDeep,        // forms or operands nested beyond maxNesting
    OutOfTime,
};

struct PdfTextLimits {
    qint64 maxFileBytes = qint64(1) << 30;
    int maxPages = 20000;
    // Content streams, forms, font maps and object streams, decoded, together.
    qint64 maxDecodedBytes = qint64(256) << 20;
    int maxNesting = 32;
    // Asked between pages and while a stream is read; true ends the file.
    std::function<bool()> outOfTime;
};

class PdfTextReader {
public:
    // Text of bytes no font maps; a null string for bytes that do not decode.
    using RawDecoder = std::function<QString(const QByteArray&)>;
    // The text of one page; false stops the reading.
    using PageText = std::function<bool(const QString&)>;

    PdfTextReader();
    ~PdfTextReader();
    PdfTextReader(const PdfTextReader&) = delete;
    PdfTextReader& operator=(const PdfTextReader&) = delete;

    // `path` as the file system names it (any bytes).
    PdfTextStatus open(const QByteArray& path, const PdfTextLimits& limits = {});
    PdfTextStatus readPages(const PageText& page, const RawDecoder& raw);
    // The first bytes of the first page's first content stream, decoded
    // (where our writers put their creator mark); empty when there is none.
    QByteArray firstContentHead(qsizetype bytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
