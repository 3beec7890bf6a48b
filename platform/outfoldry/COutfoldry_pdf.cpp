// The PDF operations of COutfoldry: one-shot, page by page, and appending.

#include "COutfoldry.h"

#include "OcrEngine.h"
#include "Outfoldry_p.h"
#include "PdfAppend.h"
#include "PdfStatus.h"
#include "StatusCode.h"

#include <QFile>
#include <QLoggingCategory>

#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// Warnings from the page-by-page export go to this category.
Q_LOGGING_CATEGORY(lcOutfoldryPdf, "tessaro.outfoldry.pdf")

namespace {

// The page-by-page document in progress. Its destination name was reserved on disk before it
// entered the shared slot.
struct MultiPageDocument {
    QString destination;
    std::unique_ptr<PdfBuilder> builder;
};

std::mutex documentMutex;
// Hands out the single slot shared by the page-by-page methods. Hold documentMutex for every
// access; a null pointer means that no document is open.
std::unique_ptr<MultiPageDocument>& openDocument()
{
    static std::unique_ptr<MultiPageDocument> document;
    return document;
}

PdfBuilder::Options optionsForDocument(const ExportOptions& settings, bool searchable, std::int32_t regionCode,
                                       std::int32_t ocrHandOver)
{
    PdfBuilder::Options options = pdfOptionsFrom(settings);
    options.searchable = searchable;
    options.ocrRegionCode = regionCode;
    // Only the value 1 counts as a hand-over. With other values the marker and thumbnail choices
    // from pdfOptionsFrom stand.
    if (ocrHandOver == 1) {
        // An OCR application rewrites the document: it is not ours to mark.
        options.creatorMarker = false;
        options.thumbnails = false;
    }
    return options;
}

// A text layer in a language whose data is missing can never be made: refused
// before anything is reserved or read, so no file is left behind.
bool ocrLanguageMissing(bool searchable, std::int32_t regionCode)
{
    return searchable && !OcrEngine::hasLanguage(OcrEngine::languageForRegion(regionCode));
}

// Holds the name from Open to Close: made exclusively, or an empty file the
// caller made for the purpose.
StatusCode reserve(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the check and the creation one step, so two callers cannot both create the
    // name, and a symbolic link in its place counts as existing.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return kNoErr;
    }
    if (errno != EEXIST)
        return lastErrnoStatus();
    // The name is taken, which is accepted only for an empty regular file. lstat does not follow
    // links, so a link to an empty file still gives kDupFNErr.
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        return kNoErr;
    return kDupFNErr;
}

// Frees the reserved name after a failed Close. A file that has gained bytes, or anything other
// than a regular file, stays.
void releaseIfEmpty(const QString& path)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(native.constData());
}

} // namespace

void dropMultiPageDocument()
{
    std::scoped_lock lock(documentMutex);
    openDocument().reset();
}

StatusCode COutfoldry::ExportToPDFNA(const QList<QUrl>& sources, std::int32_t count, const QUrl& destination,
                                     bool searchable, std::int32_t regionCode, std::int32_t ocrHandOver,
                                     const ExportOptions& settings)
{
    const QString to = localPath(destination);
    // The count may be smaller than the list, and then only the first sources become pages; a
    // larger one would index past the end.
    if (to.isEmpty() || count <= 0 || count > sources.size())
        return kParamErr;
    if (ocrLanguageMissing(searchable, regionCode))
        return kPdfOcrErr;
    PdfBuilder builder(optionsForDocument(settings, searchable, regionCode, ocrHandOver));
    for (int index = 0; index < count; ++index) {
        const QString from = localPath(sources.at(index));
        const StatusCode status = from.isEmpty() ? kParamErr : builder.addFile(from);
        // One bad source ends the export before the builder has been given the destination.
        if (status != kNoErr)
            return status;
    }
    return builder.write(to, OutputFile::Commit::Replace);
}

StatusCode COutfoldry::ExportToMultiPDFOpenNA(const QUrl& destination, bool searchable, std::int32_t regionCode,
                                              std::int32_t ocrHandOver, const ExportOptions& settings)
{
    const QString to = localPath(destination);
    if (to.isEmpty())
        return kParamErr;
    if (ocrLanguageMissing(searchable, regionCode))
        return kPdfOcrErr;
    // Held to the end, so that dropping the old document, reserving the name and filling the slot
    // are one step for other threads.
    std::scoped_lock lock(documentMutex);
    if (openDocument()) {
        qCWarning(lcOutfoldryPdf) << "unclosed page-by-page PDF dropped:" << openDocument()->destination;
        // The old document goes before the new name is reserved: if reserve() then fails, no
        // document is open.
        openDocument().reset();
    }
    const StatusCode status = reserve(to);
    if (status != kNoErr)
        return status;
    PdfBuilder::Options options = optionsForDocument(settings, searchable, regionCode, ocrHandOver);
    // Page files may be replaced before Close (working copies reuse names).
    options.snapshotSources = true;
    auto document = std::make_unique<MultiPageDocument>();
    document->destination = to;
    document->builder = std::make_unique<PdfBuilder>(options);
    openDocument() = std::move(document);
    return kNoErr;
}

StatusCode COutfoldry::ExportToMultiPDFBodyNA(const QUrl& page)
{
    const QString from = localPath(page);
    std::scoped_lock lock(documentMutex);
    if (!openDocument() || from.isEmpty())
        return kParamErr;
    // The lock stays held while the page is added, so a Close or Discard on another thread cannot
    // take the builder away midway.
    return openDocument()->builder->addFile(from);
}

StatusCode COutfoldry::ExportToMultiPDFClose()
{
    std::unique_ptr<MultiPageDocument> document;
    {
        std::scoped_lock lock(documentMutex);
        // Moving the document out empties the slot, so a second Close gets kParamErr. The write
        // below then runs without the lock, and other threads need not wait for it.
        document = std::move(openDocument());
    }
    if (!document)
        return kParamErr;
    // Zero pages count as a failure, which also frees the name below. Replace is needed because
    // the reserved empty file already bears the name.
    const StatusCode status = document->builder->pageCount() == 0
        ? kParamErr
        : document->builder->write(document->destination, OutputFile::Commit::Replace);
    if (status != kNoErr)
        releaseIfEmpty(document->destination);
    return status;
}

void COutfoldry::ExportToMultiPDFDiscard()
{
    dropMultiPageDocument();
}

StatusCode COutfoldry::AddToPDFNA(const QUrl& target, const QUrl& pages)
{
    const QString to = localPath(target);
    const QString from = localPath(pages);
    if (to.isEmpty() || from.isEmpty())
        return kParamErr;
    return PdfAppend::appendPages(to, from);
}
