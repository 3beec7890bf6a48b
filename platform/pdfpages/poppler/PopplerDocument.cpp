#include "PdfPageSource.h"

#include <poppler-qt6.h>

#include <memory>
#include <mutex>

namespace {

void quietPoppler(const QString&, const QVariant&) { }

class PopplerSource final : public PdfPageSource {
public:
    explicit PopplerSource(std::unique_ptr<Poppler::Document> document) : document(std::move(document)) {}

    int pageCount() const override { return document->numPages(); }

    QSizeF pageSize(int pageIndex) const override
    {
        const auto page = pageAt(pageIndex);
        return page ? page->pageSizeF() : QSizeF();
    }

    QImage render(int pageIndex, double resolution) const override
    {
        const auto page = pageAt(pageIndex);
        return page ? page->renderToImage(resolution, resolution) : QImage();
    }

private:
    std::unique_ptr<Poppler::Page> pageAt(int pageIndex) const
    {
        if (pageIndex < 0 || pageIndex >= document->numPages())
            return nullptr;
        return document->page(pageIndex);
    }

    std::unique_ptr<Poppler::Document> document;
};

} // namespace

extern "C" PdfPageSource* tsrPdfPagesOpen(const QString& path)
{
    // Damaged files are reported by the callers, once; poppler's own account
    // of them would only fill the log.
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(quietPoppler, QVariant()); });
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return new PopplerSource(std::move(document));
}
