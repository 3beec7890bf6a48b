// Search areas: the caller's list and areas around the faces of an earlier
// result, scaled to the working image, and the per-layer mask made from them.

#include "fd_p.h"

#include <cstring>

// Coordinates pass through three frames here: fdSearchAreaCreateFrom builds one list in
// source-image pixels, fdSearchAreaNormalize rewrites it in place in working-image pixels, and
// fdGetSearchMask maps it to the window origins of one layer. Normalising belongs once, before the
// first mask, since a second call would scale the list again. Ratios are fixed point with 4096 as
// 1.0, and products are taken in 64 bits before they are narrowed.
#define FD_SOURCE_UNIT "fdsearcharea"

namespace {

int clampTo(long long v, int low, int high)
{
    return int(v < low ? low : v > high ? high : v);
}

} // namespace

extern "C" {

int fdSearchAreaCreateFrom(FD_SEARCHAREAS** out, const FD_OPTION* option)
{
    const auto* list = static_cast<const FD_SEARCHAREAS*>(option ? option->searchAreas : nullptr);
    const FD_DETECTRESULT* previous = option ? option->previousFaces : nullptr;
    const int listCount = list && list->count > 0 ? list->count : 0;
    const int faceCount = previous && previous->count > 0 ? previous->count : 0;
    const std::size_t total = std::size_t(listCount) + std::size_t(faceCount);
    if (fdMalloc(reinterpret_cast<void**>(out), sizeof(FD_SEARCHAREAS) + sizeof(FD_SEARCHAREA) * total) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    FD_SEARCHAREAS* areas = *out;
    areas->count = int(total);
    if (listCount > 0)
        std::memcpy(areas->areas, list->areas, sizeof(FD_SEARCHAREA) * std::size_t(listCount));
    for (int i = 0; i < faceCount; ++i) {
        const FD_POS* p = previous->faces[i].face;
        // The horizontal and vertical extents of the top edge add up to d, which is the face width
        // when upright and more when the edge is oblique. Corners (100,100), (150,100) and
        // (150,150) give d = 50 and centre (125,125), so the area spans 25..225 by 75..175 and
        // admits widths 40 to 60.
        const int d = fdAbs(p[0].x - p[3].x) + fdAbs(p[0].y - p[3].y);
        const int cx = (p[0].x + p[2].x) / 2;
        const int cy = (p[0].y + p[2].y) / 2;
        areas->areas[listCount + i] = {cx - 2 * d, cy - d, cx + 2 * d, cy + d, d - d / 5, d + d / 5};
    }
    return 0;
}

void fdSearchAreaNormalize(FD_SEARCHAREAS* areas, const FDImage* work, const FD_IMAGEINFO* image)
{
    if (!areas || !work || !image || image->width == 0 || image->height == 0)
        return;
    const long long sx = (long long)work->width * 4096 / image->width;
    const long long sy = (long long)work->height * 4096 / image->height;
    for (int i = 0; i < areas->count; ++i) {
        FD_SEARCHAREA& a = areas->areas[i];
        a.left = clampTo(a.left * sx / 4096, 0, work->width - 1);
        a.right = clampTo(a.right * sx / 4096, 0, work->width - 1);
        a.top = clampTo(a.top * sy / 4096, 0, work->height - 1);
        a.bottom = clampTo(a.bottom * sy / 4096, 0, work->height - 1);
        // Sizes are face widths, so both limits follow the horizontal ratio.
        const long long minSize = a.minSize * sx / 4096;
        const long long maxSize = a.maxSize * sx / 4096;
        a.minSize = int(minSize > work->width ? work->width : minSize);
        a.maxSize = int(maxSize > work->width ? work->width : maxSize);
    }
}

void fdSearchAreaRelease(FD_SEARCHAREAS** areas)
{
    fdFree(reinterpret_cast<void**>(areas));
}

int fdGetSearchMask(FDImage* mask, const FD_SEARCHAREAS* areas, int scale, int windowWidth, int windowHeight)
{
    if (!mask || !areas || scale <= 0) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    fdImageSetZero(mask);
    // The window's width in working-image pixels, the unit of minSize and maxSize: scale 8192 and
    // a 20-pixel window give 40.
    const long long size = (long long)scale * windowWidth / 4096;
    for (int i = 0; i < areas->count; ++i) {
        const FD_SEARCHAREA& a = areas->areas[i];
        if (size < a.minSize || size > a.maxSize)
            continue;
        const int x0 = clampTo((long long)a.left * 4096 / scale, 0, mask->width - 1);
        const int y0 = clampTo((long long)a.top * 4096 / scale, 0, mask->height - 1);
        // Mask pixels stand for window origins, so the window's extent comes off the far edge: at
        // scale 8192, right 200 with a 20-pixel window gives 100 - 20 - 1 = 79.
        const int x1 = clampTo((long long)a.right * 4096 / scale - windowWidth - 1, 0, mask->width - 1);
        const int y1 = clampTo((long long)a.bottom * 4096 / scale - windowHeight - 1, 0, mask->height - 1);
        if (x1 < x0 || y1 < y0)
            continue;
        FDImage view{};
        if (fdImageGetSubRect(mask, &view, fdRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1)) != 0) {
            FD_REPORT(FD_ERR_INTERNAL, kFdInner);
            return FD_ERR_INTERNAL;
        }
        // The view shares the mask's pixels, so this writes into the mask, and overlapping areas
        // simply unite.
        fdImageSet(&view, 1);
    }
    return 0;
}

} // extern "C"
