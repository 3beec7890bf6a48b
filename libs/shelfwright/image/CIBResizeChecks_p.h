#pragma once

#include "CIBImageBase.h"

#include <cmath>

// Argument checks shared by the resize, box-average and rotation families.
namespace CIBResizeChecks {

// Kind 3 for a source without pixels or a requested side below 1.
inline void checkSides(const CIBImageBase& source, int width, int height)
{
    if (source.GetWidth() <= 0 || height <= 0 || width <= 0 || source.GetHeight() <= 0)
        throw CIBException(CIBException::kArgument);
}

// Kind 3 when the destination is the source, or shares its buffer:
// re-creating the destination would free the pixels before they are read.
inline void checkDistinct(const CIBImageBase& source, const CIBImageBase& destination)
{
    const void* pixels = source.GetImagePtr();
    if (&source == &destination || (pixels && pixels == destination.GetImagePtr()))
        throw CIBException(CIBException::kArgument);
}

// The short-side rule: the shorter side becomes length, the other keeps the
// aspect ratio (rounded half up).
inline void shortSideSize(const CIBImageBase& source, int length, int& width, int& height)
{
    const int sourceWidth = source.GetWidth();
    const int sourceHeight = source.GetHeight();
    width = height = length;
    // A source side of 0 would make the quotient infinite; the resize that
    // follows refuses such a source.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    if (sourceWidth < sourceHeight) {
        const double scaled = sourceHeight * (static_cast<double>(length) / sourceWidth) + 0.5;
        height = scaled < 2147483647.0 ? static_cast<int>(scaled) : 2147483647;
    } else {
        const double scaled = sourceWidth * (static_cast<double>(length) / sourceHeight) + 0.5;
        width = scaled < 2147483647.0 ? static_cast<int>(scaled) : 2147483647;
    }
}

} // namespace CIBResizeChecks
