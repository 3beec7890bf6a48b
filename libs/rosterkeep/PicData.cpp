#include "PicData.h"

bool PicData::isTrimmedRect(const QRectF& rect)
{
    // Compared exactly, as the stored fractions are: a rectangle one step
    // away from the whole picture is a trim.
    const auto same = [](const QRectF& a, const QRectF& b) {
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    };
    return !same(rect, QRectF()) && !same(rect, wholeRect());
}
