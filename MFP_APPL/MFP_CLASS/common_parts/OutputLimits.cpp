#include "OutputLimits.h"

#include "CIntakery.h"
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

// The folder itself, or the nearest folder above it that exists.
QString existingFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

// False when the resolution reads and lies outside what the output allows.
bool resolutionAllowed(const QUrl& file)
{
    double horizontal = 0;
    double vertical = 0;
    if (CIntakery::GetFileResolutionFromURL(file, &horizontal, &vertical) != kNoErr)
        return true;
    return std::max(horizontal, vertical) >= OutputLimits::kMinimumResolution
        && std::min(horizontal, vertical) <= OutputLimits::kMaximumResolution;
}

} // namespace

namespace OutputLimits {

bool pdfHighCompressionAvailable(const QUrl& file)
{
    std::int32_t depth = 0;
    if (CIntakery::GetImageDepthFromURL(file, &depth) == kNoErr && depth == 1)
        return false;
    if (!resolutionAllowed(file))
        return false;
    QRect bounds;
    if (CIntakery::GetFileInfoFromURL(file, &bounds, nullptr) != kNoErr)
        return true;
    return bounds.width() <= kHighCompressionMaxSide && bounds.height() <= kHighCompressionMaxSide;
}

bool resolutionAvailable(const QUrl& file)
{
    return resolutionAllowed(file);
}

bool sizeAvailable(const QUrl& file)
{
    QRect bounds;
    CIntakery::GetFileInfoFromURL(file, &bounds, nullptr);
    return bounds.width() <= kMaxSide && bounds.height() <= kMaxSide;
}

qint64 freeBytes(const QString& folder)
{
    if (freeBytesForTest())
        return freeBytesForTest()(folder);
    if (folder.isEmpty())
        return 0;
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
