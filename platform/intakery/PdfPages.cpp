#include "PdfPages_p.h"

#include "ImageFormat_p.h"
#include "IntakeryLog_p.h"

#include <poppler-qt6.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Poppler keeps process-wide state (its error hook, font and cache tables);
// one lock serialises our documents, so any thread may ask for a page.
std::mutex& popplerMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

void quietPoppler(const QString&, const QVariant&) { }

std::unique_ptr<Poppler::Document> openDocument(const QString& path)
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(quietPoppler, QVariant()); });
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return nullptr;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.descriptorPath());
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

struct OpenPage {
    std::unique_ptr<Poppler::Document> document;
    std::unique_ptr<Poppler::Page> page;
};

// Call with the poppler lock held.
StatusCode openPage(const QString& path, int page, OpenPage* open)
{
    open->document = openDocument(path);
    if (!open->document)
        return kDamagedFileErr;
    if (page < 1 || page > open->document->numPages())
        return kParamErr;
    open->page = open->document->page(page - 1);
    return open->page ? kNoErr : kDamagedFileErr;
}

// A full-size page (no box) when the caller gives no resolution.
constexpr double kPageDpi = 150.0;

} // namespace

namespace PdfPages {

int pageCount(const QString& path)
{
    std::scoped_lock lock(popplerMutex());
    const auto document = openDocument(path);
    return document ? document->numPages() : -1;
}

StatusCode pageSize(const QString& path, int page, QSizeF* points)
{
    std::scoped_lock lock(popplerMutex());
    OpenPage open;
    const StatusCode status = openPage(path, page, &open);
    if (status != kNoErr)
        return status;
    *points = open.page->pageSizeF();
    return points->isEmpty() ? kDamagedFileErr : kNoErr;
}

StatusCode renderPage(const QString& path, int page, const QSize& box, double dpi, QImage* image)
{
    std::scoped_lock lock(popplerMutex());
    OpenPage open;
    const StatusCode status = openPage(path, page, &open);
    if (status != kNoErr)
        return status;
    const QSizeF points = open.page->pageSizeF();
    if (points.isEmpty())
        return kDamagedFileErr;
    double resolution = dpi > 0 ? dpi : kPageDpi;
    if (!box.isEmpty())
        resolution = 72.0 * std::min(box.width() / points.width(), box.height() / points.height());
    const double maxResolution = 72.0 * std::sqrt(double(kMaxDecodePixels) / (points.width() * points.height()));
    resolution = std::min(resolution, maxResolution);
    open.document->setRenderHint(Poppler::Document::Antialiasing);
    open.document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage rendered = open.page->renderToImage(resolution, resolution);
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
