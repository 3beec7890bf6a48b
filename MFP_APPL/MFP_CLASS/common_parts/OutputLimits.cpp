#include "OutputLimits.h"

#include "CIntakery.h"

#include <algorithm>

namespace {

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

} // namespace OutputLimits
