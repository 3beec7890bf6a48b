/*
 * Opens PDF files for page counts, sizes and pictures, and lowers the resolution of pages too
 * large to decode. Every rendering passes through Document::render, which asks budgetDpi for the
 * resolution; fitting to a pixel size only works out a resolution first. The free functions wrap a
 * temporary Document.
 */
#include "PopplerPages_p.h"

#include "DecodeBudget.h"
#include "FileOps.h"
#include "JpegCodec.h"
#include "PdfPageSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

std::atomic<int> openedDocuments {0};

std::unique_ptr<PdfPageSource> openDocument(const QString& path)
{
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return nullptr;
    // Counted before the file is parsed, so a readable file that is no PDF counts too.
    ++openedDocuments;
    return PdfPageSource::open(file.descriptorPath());
}

} // namespace

namespace PopplerPages {

double budgetDpi(const QSizeF& points, double dpi)
{
    // Written as a negation so that NaN is refused as well.
    if (points.isEmpty() || !(dpi > 0))
        return 0;
    // Poppler rounds each side up: keep a pixel of margin on both.
    const double fits = 72.0 * std::sqrt(double(kMaxDecodePixels) / (points.width() * points.height()));
    // Pixels grow with the square of the resolution, hence the root above. Rounding the sides up
    // can still exceed the budget, so the loop lowers the resolution by one percent at a time.
    double resolution = std::min(dpi, fits);
    while (resolution > 0
           && !isDecodableSize(qint64(std::ceil(points.width() * resolution / 72.0)),
                               qint64(std::ceil(points.height() * resolution / 72.0))))
        resolution *= 0.99;
    return resolution;
}

Document::Document(const QString& path) : document(openDocument(path)) {}

// Defined here because unique_ptr needs the complete PdfPageSource, which the header only
// declares.
Document::~Document() = default;

int Document::openedForTest()
{
    return openedDocuments.load();
}

int Document::pageCount() const
{
    return document ? document->pageCount() : -1;
}

QSizeF Document::pageSize(int pageIndex) const
{
    return document ? document->pageSize(pageIndex) : QSizeF();
}

QImage Document::render(int pageIndex, double dpi) const
{
    // A document that is not open has an empty page size, which gives 0 here and returns before
    // the pointer is used.
    const double resolution = budgetDpi(pageSize(pageIndex), dpi);
    if (resolution <= 0)
        return {};
    QImage image = document->render(pageIndex, resolution);
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_RGB888);
    JpegCodec::setImageDpi(image, QSizeF(resolution, resolution));
    return image;
}

QImage Document::renderToFit(int pageIndex, int longerSide) const
{
    const QSizeF points = pageSize(pageIndex);
    const double longer = std::max(points.width(), points.height());
    if (longer <= 0 || longerSide <= 0)
        return {};
    // A longer side of 792 points asked at 1100 pixels gives 100 dpi; the budget may still make
    // the picture smaller.
    return render(pageIndex, 72.0 * longerSide / longer);
}

int pageCount(const QString& path)
{
    return Document(path).pageCount();
}

QSizeF pageSize(const QString& path, int pageIndex)
{
    return Document(path).pageSize(pageIndex);
}

QImage render(const QString& path, int pageIndex, double dpi)
{
    return Document(path).render(pageIndex, dpi);
}

QImage renderToFit(const QString& path, int pageIndex, int longerSide)
{
    return Document(path).renderToFit(pageIndex, longerSide);
}

} // namespace PopplerPages
