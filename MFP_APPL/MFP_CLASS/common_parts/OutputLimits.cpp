/*
 * Measures pictures, PDFs and volumes against the limits in the header. Picture facts come from
 * CIntakery, page sizes from CPDFImport and free space from FileOps. Unreadable facts are treated
 * by question: an unknown picture size fails, while an unknown resolution, depth or file type does
 * not by itself refuse the file. The one piece of shared state is the test source for free bytes,
 * which replaces the real reading while it is set.
 */
#include "OutputLimits.h"

#include "CIntakery.h"
#include "CPDFImport.h"
#include "FileOps.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

std::function<qint64(const QString&)>& freeBytesForTest()
{
    static std::function<qint64(const QString&)> source;
    return source;
}

// False when the resolution reads and lies outside what the output allows.
bool resolutionAllowed(const QUrl& file)
{
    double horizontal = 0;
    double vertical = 0;
    if (CIntakery::GetFileResolutionFromURL(file, &horizontal, &vertical) != kNoErr)
        return true;
    // Refused only when both axes are under 75 or both over 600: 50 x 300 dpi passes, since the
    // larger value reaches 75 and the smaller stays under 600.
    return std::max(horizontal, vertical) >= OutputLimits::kMinimumResolution
        && std::min(horizontal, vertical) <= OutputLimits::kMaximumResolution;
}

} // namespace

namespace OutputLimits {

StatusCode pixelSize(const QUrl& file, QSize* size)
{
    QRect bounds;
    const StatusCode status = CIntakery::GetFileInfoFromURL(file, &bounds, nullptr);
    if (status == kNoErr)
        *size = bounds.size();
    return status;
}

Fit pixelSizeFit(const QUrl& file, int maxWidth, int maxHeight, bool turned)
{
    QSize size;
    if (pixelSize(file, &size) != kNoErr)
        return Fit::Unreadable;
    // A 5000 x 3000 picture saved turned is tested as 3000 x 5000, which keeps within a width of
    // 4095.
    if (turned)
        size.transpose();
    return size.width() <= maxWidth && size.height() <= maxHeight ? Fit::Within : Fit::Beyond;
}

bool pdfHighCompressionAvailable(const QUrl& file)
{
    std::int32_t depth = 0;
    if (CIntakery::GetImageDepthFromURL(file, &depth) == kNoErr && depth == 1)
        return false;
    if (!resolutionAllowed(file))
        return false;
    return pixelSizeFit(file, kHighCompressionMaxSide, kHighCompressionMaxSide) == Fit::Within;
}

bool resolutionAvailable(const QUrl& file)
{
    return resolutionAllowed(file);
}

bool sizeAvailable(const QUrl& file)
{
    return pixelSizeFit(file, kMaxSide, kMaxSide) == Fit::Within;
}

bool pdfSizeAvailable(const QUrl& file, bool* small)
{
    if (file.isEmpty())
        return false;
    FourCharCode type = 0;
    if (CIntakery::GetFileTypeFromURL(file, &type) != kNoErr || type != kFileTypePDF)
        return true;
    if (!file.isLocalFile())
        return true;
    bool ours = false;
    QList<QSize> pages;
    const StatusCode status = CPDFImport::PDFOriginalPagePictureSizes(file.toLocalFile(), &ours, &pages);
    // Only our own PDFs are limited: their pages are saved as PDF again.
    if (!ours)
        return true;
    // Asked after `ours`, so a failed read matters only for our own PDFs.
    if (status != kNoErr)
        return false;
    for (const QSize& page : pages) {
        if (page.width() > kPdfMaxSide || page.height() > kPdfMaxSide)
            return false;
        if (small)
            *small = page.width() <= kPdfSmallPageMaxSide && page.height() <= kPdfSmallPageMaxSide;
    }
    return true;
}

QString existingFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        // The root is its own parent, so the climb ends there.
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

qint64 freeBytes(const QString& folder)
{
    if (freeBytesForTest())
        return freeBytesForTest()(folder);
    if (folder.isEmpty())
        return 0;
    // A negative figure becomes 0, so a volume that cannot be read counts as full in the two
    // checks below.
    return std::max<qint64>(FileOps::freeBytes(existingFolder(folder)), 0);
}

bool scanSpaceAvailable(const QString& folder)
{
    return freeBytes(folder) >= kScanFreeBytes;
}

bool startSpaceAvailable(const QString& folder)
{
    return freeBytes(folder) >= kStartFreeBytes;
}

void setFreeBytesForTest(std::function<qint64(const QString& folder)> source)
{
    freeBytesForTest() = std::move(source);
}

} // namespace OutputLimits
