/*
 * Opens a PDF, checks the page number and either reports its size or renders it, with the PDF row
 * of the format table built on the same calls for page 1. Each public call takes the poppler lock,
 * opens the document afresh and closes it before unlocking. Page numbers are 1-based until they
 * reach PdfPageSource, which counts from 0.
 */
#include "PdfPages_p.h"

#include "ImageFormat_p.h"
#include "IntakeryLog_p.h"
#include "PdfPageSource.h"

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Poppler keeps process-wide state (its error hook, font and cache tables);
// one lock serialises our documents, so any thread may ask for a page.
std::mutex& popplerMutex()
{
    // Allocated once and not deleted, so the mutex stays usable while other static objects are
    // destroyed at exit.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::unique_ptr<PdfPageSource> openDocument(const QString& path)
{
    const FileOps::InputFile file(path);
    return file.isOpen() ? PdfPageSource::open(file.descriptorPath()) : nullptr;
}

struct OpenPage {
    std::unique_ptr<PdfPageSource> document;
    QSizeF points;
};

// Call with the poppler lock held.
StatusCode openPage(const QString& path, int page, OpenPage* open)
{
    open->document = openDocument(path);
    if (!open->document)
        return kDamagedFileErr;
    if (page < 1 || page > open->document->pageCount())
        return kParamErr;
    open->points = open->document->pageSize(page - 1);
    // An empty size must not get through, as renderPage divides by both sides.
    return open->points.isEmpty() ? kDamagedFileErr : kNoErr;
}

// A full-size page (no box) when the caller gives no resolution.
constexpr double kPageDpi = 150.0;

} // namespace

namespace PdfPages {

int pageCount(const QString& path)
{
    std::scoped_lock lock(popplerMutex());
    const auto document = openDocument(path);
    return document ? document->pageCount() : -1;
}

StatusCode pageSize(const QString& path, int page, QSizeF* points)
{
    std::scoped_lock lock(popplerMutex());
    OpenPage open;
    const StatusCode status = openPage(path, page, &open);
    if (status != kNoErr)
        return status;
    *points = open.points;
    return kNoErr;
}

StatusCode renderPage(const QString& path, int page, const QSize& box, double dpi, QImage* image)
{
    // Declared before `open`, so the document is destroyed while the lock is still held.
    std::scoped_lock lock(popplerMutex());
    OpenPage open;
    const StatusCode status = openPage(path, page, &open);
    if (status != kNoErr)
        return status;
    const QSizeF points = open.points;
    double resolution = dpi > 0 ? dpi : kPageDpi;
    // The tighter side decides: a 600 x 800 point page in a 240 x 240 box gives 72 * min(0.4, 0.3)
    // = 21.6 dpi, a picture of about 180 x 240.
    if (!box.isEmpty())
        resolution = 72.0 * std::min(box.width() / points.width(), box.height() / points.height());
    // The pixel count is width * height * (dpi / 72)^2 with the sides in points; solved for dpi at
    // kMaxDecodePixels, this caps both the box and the dpi request.
    const double maxResolution = 72.0 * std::sqrt(double(kMaxDecodePixels) / (points.width() * points.height()));
    resolution = std::min(resolution, maxResolution);
    QImage rendered = open.document->render(page - 1, resolution);
    if (rendered.isNull()) {
        qCWarning(lcIntakery) << path << "page" << page << "cannot be rendered";
        return kDamagedFileErr;
    }
    *image = std::move(rendered);
    return kNoErr;
}

} // namespace PdfPages

StatusCode PdfFormat::readFacts(const InputFile& file, ImageFacts* facts)
{
    QSizeF points;
    const StatusCode status = PdfPages::pageSize(file.descriptorPath(), 1, &points);
    // Page 1 is out of range only when the document has no pages, which is the file's fault and
    // not the caller's.
    if (status != kNoErr)
        return status == kParamErr ? kDamagedFileErr : status;
    facts->size = points.toSize();
    return kNoErr;
}

StatusCode PdfFormat::decode(const InputFile& file, const ImageFacts&, const DecodeRequest& request, QImage* image)
{
    QImage page;
    const StatusCode status = PdfPages::renderPage(file.descriptorPath(), 1, request.box, 0, &page);
    if (status != kNoErr)
        return status;
    *image = finishDecodedImage(std::move(page), request);
    return kNoErr;
}
