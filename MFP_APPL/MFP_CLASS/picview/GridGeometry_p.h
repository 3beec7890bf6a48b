#pragma once

// Geometry tests of the picture grid, as the design's views make them: the
// far edges of a rectangle are outside it, and rectangles meet only with an
// area in common.

#include "PicData.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <limits>

namespace GridGeometry {

inline bool pointInRect(const QPointF& p, const QRectF& r)
{
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

inline bool rectsMeet(const QRectF& a, const QRectF& b)
{
    return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 && a.left() < b.left() + b.width()
        && b.left() < a.left() + a.width() && a.top() < b.top() + b.height() && b.top() < a.top() + a.height();
}

// The record's storage-cache entry as the cache takes it; 0 for none.
inline std::int32_t cacheEntry(const PicData& record)
{
    return record.cacheIndex >= 1 && record.cacheIndex <= std::numeric_limits<std::int32_t>::max()
        ? std::int32_t(record.cacheIndex)
        : 0;
}

} // namespace GridGeometry
