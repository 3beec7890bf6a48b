/*
 * Opens a PDF in steps that get more costly (file type, size, header, then the library's parse)
 * and hands each page's text to a callback. Every early end goes through Private::end, which drops
 * the document and keeps the status, so later calls answer from that status without reading. open
 * must come first, and firstContentHead and readPages spend the same budget.
 */
#include "PdfTextReader.h"

#include "PdfContentText_p.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPdfText, "tessaro.pdfquire.text")

namespace {

const char* reasonOf(PdfTextStatus status)
{
    // There is no default label, so a compiler can report a status added without a text; the last
    // return serves values outside the enum.
    switch (status) {
    case PdfTextStatus::Read: return "read";
    case PdfTextStatus::NotPdf: return "no PDF";
    case PdfTextStatus::NotReadable: return "not a readable PDF";
    case PdfTextStatus::NeedsPassword: return "encrypted with a password";
    case PdfTextStatus::TooLarge: return "larger than the limit";
    case PdfTextStatus::TooManyPages: return "more pages than the limit";
    case PdfTextStatus::TooMuchData: return "more decoded data than the limit";
    case PdfTextStatus::TooDeep: return "nested deeper than the limit";
    case PdfTextStatus::OutOfTime: return "reading took longer than the limit";
    }
    return "unknown";
}

} // namespace

struct PdfTextReader::Private {
    QByteArray path;
    PdfTextLimits limits;
    std::unique_ptr<PdfTextBudget> budget;
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
    // Shared by end and noteRepairs, so a file gets at most one log line, whichever comes first.
    bool told = false;
    PdfTextStatus status = PdfTextStatus::Read;

    // The one line of a file whose reading ends early.
    PdfTextStatus end(PdfTextStatus status, const std::string& detail = {})
    {
        // A null `pdf` is the mark of an ended file that readPages and firstContentHead test.
        pdf.reset();
        pages.clear();
        this->status = status;
        if (!told && status != PdfTextStatus::NotPdf) {
            told = true;
            QString line = QStringLiteral("PDF text not read, %1: %2").arg(QLatin1String(reasonOf(status)), QString::fromLocal8Bit(path));
            if (!detail.empty())
                line += QStringLiteral(" (%1)").arg(QString::fromStdString(detail));
            qCWarning(lcPdfText).noquote() << line;
        }
        return status;
    }
    // A file the library had to repair was read as repaired: said once.
    void noteRepairs()
    {
        if (told || !pdf || !pdf->anyWarnings())
            return;
        told = true;
        // anyWarnings has just returned true, so front() below has an element.
        const std::vector<QPDFExc> warnings = pdf->getWarnings();
        qCWarning(lcPdfText).noquote() << "PDF damaged, its text read as repaired:" << QString::fromLocal8Bit(path)
                                       << QStringLiteral("(%1)").arg(QString::fromStdString(warnings.front().getMessageDetail()));
    }
    PdfTextStatus fail(const std::exception& error)
    {
        // The library's own message names the file again: its detail is enough.
        const auto* pdfError = dynamic_cast<const QPDFExc*>(&error);
        if (pdfError && pdfError->getErrorCode() == qpdf_e_password)
            return end(PdfTextStatus::NeedsPassword);
        return end(PdfTextStatus::NotReadable, pdfError ? pdfError->getMessageDetail() : std::string(error.what()));
    }
};

PdfTextReader::PdfTextReader() = default;
// Defined here because unique_ptr needs the complete Private to delete it.
PdfTextReader::~PdfTextReader() = default;

PdfTextStatus PdfTextReader::open(const QByteArray& path, const PdfTextLimits& limits)
{
    // A new Private per open drops the earlier file's document, status, spent budget and told flag
    // together.
    d = std::make_unique<Private>();
    d->path = path;
    d->limits = limits;
    // The budget keeps a reference to the limits, so it is built from the copy in Private; the
    // caller's argument may be a temporary.
    d->budget = std::make_unique<PdfTextBudget>(d->limits);
    // Opened without blocking and checked on the descriptor: a FIFO or a
    // device named like a PDF never holds the reader.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return d->end(PdfTextStatus::NotReadable, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return d->end(PdfTextStatus::NotReadable, "not a regular file");
    }
    if (info.st_size > d->limits.maxFileBytes) {
        ::close(fd);
        return d->end(PdfTextStatus::TooLarge);
    }
    // Where the library looks for the header too (and so do viewers).
    char head[1024];
    // pread leaves the descriptor's offset alone, so the stream made from it below still starts at
    // the first byte.
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    static constexpr char kHeader[] = "%PDF-";
    // Five characters are compared, without the array's closing zero. A header starting at byte
    // 1019 is still found, one at 1020 is not. A failed read (-1) or a file under five bytes also
    // ends as NotPdf.
    if (got < 5 || std::search(head, head + got, kHeader, kHeader + 5) == head + got) {
        ::close(fd);
        return d->end(PdfTextStatus::NotPdf);
    }
    // On success the stream owns the descriptor; on failure it is still ours to close.
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return d->end(PdfTextStatus::NotReadable, std::strerror(errno));
    }
    try {
        d->pdf = std::make_unique<QPDF>();
        // Keeps the library from printing warnings itself; it still collects them for noteRepairs.
        d->pdf->setSuppressWarnings(true);
        // The last argument hands `file` to the library for closing, so nothing below closes it.
        d->pdf->processFile(path.constData(), file, true);
        // A page tree that loops is refused here.
        d->pages = QPDFPageDocumentHelper(*d->pdf).getAllPages();
        if (qsizetype(d->pages.size()) > d->limits.maxPages)
            return d->end(PdfTextStatus::TooManyPages);
    } catch (const PdfTextLimitReached& limit) {
        return d->end(limit.status);
    } catch (const std::exception& error) {
        return d->fail(error);
    }
    return PdfTextStatus::Read;
}

PdfTextStatus PdfTextReader::readPages(const PageText& page, const RawDecoder& raw)
{
    if (!d)
        return PdfTextStatus::NotReadable;
    if (!d->pdf)
        return d->status;   // told when it was opened
    try {
        PdfContentText content(*d->budget, raw);
        for (QPDFPageObjectHelper& each : d->pages) {
            d->budget->checkTime();
            // A page may inherit /Resources from a parent node of the page tree, which
            // getAttribute follows; false asks for it without a private copy.
            const QString text = content.pageText(each.getObjectHandle(), each.getAttribute("/Resources", false));
            // A stop by the caller is a normal end: repairs are still noted and the result is
            // Read.
            if (!page(text))
                break;
        }
    } catch (const PdfTextLimitReached& limit) {
        // PdfTextLimitReached is no std::exception, so without its own handler it would leave this
        // method.
        return d->end(limit.status);
    } catch (const std::exception& error) {
        // A std::exception thrown by the page callback lands here too and ends the file.
        return d->fail(error);
    }
    // Asked after the pages, since decoding them can add warnings to those from opening.
    d->noteRepairs();
    return PdfTextStatus::Read;
}

QByteArray PdfTextReader::firstContentHead(qsizetype bytes)
{
    if (!d || !d->pdf || d->pages.empty())
        return {};
    try {
        QPDFObjectHandle contents = d->pages.front().getObjectHandle().getKey("/Contents");
        // An empty array becomes null, which readStream refuses as no stream, so the result is
        // empty.
        if (contents.isArray())
            contents = contents.getArrayNItems() > 0 ? contents.getArrayItem(0) : QPDFObjectHandle::newNull();
        std::string data;
        // The whole stream is decoded and charged to the budget before the cut to `bytes`, so a
        // later readPages has that much less left.
        d->budget->readStream(contents, data);
        return QByteArray(data.data(), std::min<qsizetype>(bytes, qsizetype(data.size())));
    } catch (const PdfTextLimitReached& limit) {
        // A limit reached here ends the file for readPages as well, which then returns this
        // status.
        d->end(limit.status);
    } catch (const std::exception& error) {
        d->fail(error);
    }
    return {};
}
