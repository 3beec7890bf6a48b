#include "PopplerPages_p.h"

#include "FileOps.h"
#include "JpegCodec.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<Poppler::Document> openDocument(const QString& path)
{
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return nullptr;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.descriptorPath());
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return document;
}

QImage renderPage(Poppler::Page& page, double dpi)
{
    QImage image = page.renderToImage(dpi, dpi);
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_RGB888);
    JpegCodec::setImageDpi(image, QSizeF(dpi, dpi));
    return image;
}

} // namespace

namespace PopplerPages {

int pageCount(const QString& path)
{
    const auto document = openDocument(path);
    return document ? document->numPages() : -1;
}

QSizeF pageSize(const QString& path, int pageIndex)
{
    const auto document = openDocument(path);
    if (!document || pageIndex < 0 || pageIndex >= document->numPages())
        return {};
    const auto page = document->page(pageIndex);
    return page ? page->pageSizeF() : QSizeF();
}

QImage render(const QString& path, int pageIndex, double dpi)
{
    const auto document = openDocument(path);
    if (!document || pageIndex < 0 || pageIndex >= document->numPages())
        return {};
    const auto page = document->page(pageIndex);
    return page ? renderPage(*page, dpi) : QImage();
}

QImage renderToFit(const QString& path, int pageIndex, int longerSide)
{
    const auto document = openDocument(path);
    if (!document || pageIndex < 0 || pageIndex >= document->numPages() || longerSide <= 0)
        return {};
    const auto page = document->page(pageIndex);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    const double longer = std::max(points.width(), points.height());
    if (longer <= 0)
        return {};
    return renderPage(*page, 72.0 * longerSide / longer);
}

} // namespace PopplerPages
