/*
 * Works out where the two part pictures of a merge lie on screen and turns the result into numbers
 * for the merge. workingArea and pairRect give the pair rectangle, from which fitLayout places
 * both parts, while zoomLayout scales a saved pair size instead. A dragged part 2 passes through
 * clampToMoveLimit, and moveRatios turns its place into ratios that a later layout can take back.
 * trimming, offset and trim then describe the outcome without screen units. No state is kept
 * between calls.
 */
#include "MergeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MergeGeometry {

namespace {

// Must stay in ascending order, as both zoom searches rely on it, and its ends must equal
// kSmallestZoom and kLargestZoom.
constexpr std::array<float, 15> kZoomSteps = {0.0833f, 0.125f, 0.25f, 0.3333f, 0.5f, 0.6667f, 0.75f, 1.0f,
                                              1.25f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};

// The room the working view keeps free on each side of the pictures.
constexpr qreal kSideMargin = 27;
constexpr qreal kEndMargin = 23;

// Part 2 may lie up to an eighth of the height above or below part 1.
QRectF moveLimitOver(qreal x, qreal y, qreal width, qreal height)
{
    // A height of 400 at y 0 gives a limit from -50 to 450.
    return QRectF(x, y - height / 8, width, 1.25 * height);
}

} // namespace

float zoomIn(float current)
{
    if (current < kSmallestZoom)
        return kSmallestZoom;
    if (current > kLargestZoom)
        return kLargestZoom;
    // Finds the first step strictly above the current one: 1.0 and 1.1 both give 1.25, and 8.0
    // finds none and stays.
    const auto larger = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), current);
    return larger == kZoomSteps.end() ? current : *larger;
}

float zoomOut(float current)
{
    if (current < kSmallestZoom)
        return kSmallestZoom;
    if (current > kLargestZoom)
        return kLargestZoom;
    // Takes the step before the first one that reaches the current zoom, so 1.0 gives 0.75 and 1.1
    // gives 1.0.
    for (std::size_t i = 0; i + 1 < kZoomSteps.size(); ++i) {
        if (kZoomSteps[i + 1] >= current)
            return kZoomSteps[i];
    }
    return kZoomSteps.front();
}

QRectF workingArea(const QRectF& frame)
{
    return frame.adjusted(kSideMargin, kEndMargin, -kSideMargin, -kEndMargin);
}

// Both sides of the picture must be non-zero, since each divides the other. In an area of 600 by
// 400, a 2000 by 1000 picture becomes 300 by 150, centred vertically, and the pair 600 by 150.
QRectF pairRect(const QRectF& area, const QSizeF& picture)
{
    const qreal half = area.width() / 2;
    const float tallness = float(picture.height()) / float(picture.width());
    const float wideness = float(picture.width()) / float(picture.height());
    const auto byWidth = [&] {
        const qreal height = half * tallness;
        return QRectF(area.x(), area.y() + area.height() / 2 - height / 2, half, height);
    };
    // The part's right edge lies on the area's middle line, so doubling the width keeps the pair
    // centred: a part 200 wide in a 600 area starts at 100 and the pair ends at 500.
    const auto byHeight = [&] {
        const qreal width = area.height() * wideness;
        return QRectF(area.x() + half - width, area.y(), width, area.height());
    };
    QRectF part;
    if (picture.width() > picture.height()) {
        part = byWidth();
        if (part.height() > area.height())
            part = byHeight();
    } else {
        part = byHeight();
        if (part.width() > half)
            part = byWidth();
    }
    return QRectF(part.x(), part.y(), 2 * part.width(), part.height());
}

// The ratios here count in whole pair widths, so 0.5 is part 1's right edge. zoomLayout counts in
// part widths, where the same place is 1.0; ratios kept from one mode do not fit the other.
Layout fitLayout(const QRectF& pair, std::optional<QPointF> keptRatios)
{
    Layout layout;
    layout.moveLimit = moveLimitOver(pair.x(), pair.y(), pair.width(), pair.height());
    layout.ratios = keptRatios.value_or(QPointF(0.5, 0));
    layout.part1 = QRectF(pair.x(), pair.y(), pair.width() / 2, pair.height());
    layout.part2 = QRectF(pair.x() + layout.ratios.x() * pair.width(), pair.y() + layout.ratios.y() * pair.height(),
                          pair.width() / 2, pair.height());
    return layout;
}

Layout zoomLayout(const QSizeF& workingViewSize, const QSizeF& savedPairSize, float factor,
                  std::optional<QPointF> keptRatios)
{
    const QSizeF pair = savedPairSize * factor;
    const QPointF origin(workingViewSize.width() / 2 - pair.width() / 2,
                         workingViewSize.height() / 2 - pair.height() / 2);
    Layout layout;
    layout.moveLimit = moveLimitOver(origin.x(), origin.y(), pair.width(), pair.height());
    layout.ratios = keptRatios.value_or(QPointF(1.0, 0));
    layout.part1 = QRectF(origin, QSizeF(pair.width() / 2, pair.height()));
    layout.part2 = QRectF(origin.x() + layout.ratios.x() * pair.width() / 2,
                          origin.y() + layout.ratios.y() * pair.height(), pair.width() / 2, pair.height());
    return layout;
}

// The reference must match the layout that takes the ratios back: the pair rectangle for
// fitLayout, part 1 for zoomLayout.
QPointF moveRatios(const QRectF& part2, const QRectF& reference)
{
    if (reference.width() <= 0 || reference.height() <= 0)
        return {};
    return QPointF(float(part2.x() - reference.x()) / float(reference.width()),
                   float(part2.y() - reference.y()) / float(reference.height()));
}

float fitScale(const QSizeF& shownPair, const QSizeF& savedPairSize, float current)
{
    if (savedPairSize.width() == 0 || savedPairSize.height() == 0)
        return current;
    // The smaller factor wins so that both sides fit: 600 by 300 shown for 1200 by 1000 saved
    // gives 0.3, not 0.5.
    return std::min(float(shownPair.width()) / float(savedPairSize.width()),
                    float(shownPair.height()) / float(savedPairSize.height()));
}

QRectF clampToMoveLimit(const QRectF& proposed, const QRectF& limit)
{
    // Every test reads the proposed place, so a part larger than the limit
    // ends at its far edges.
    QRectF kept = proposed;
    if (proposed.x() < limit.x())
        kept.moveLeft(limit.x());
    if (proposed.y() < limit.y())
        kept.moveTop(limit.y());
    if (maxX(proposed) > maxX(limit))
        kept.moveLeft(maxX(limit) - proposed.width());
    if (maxY(proposed) > maxY(limit))
        kept.moveTop(maxY(limit) - proposed.height());
    return kept;
}

// With part 1 at heights 0 to 400 and part 2 at 50 to 450, the limit spans 0 to 450 and the
// default frame 50 to 400.
Trimming trimming(const QRectF& part1, const QRectF& part2, const QSizeF& drawnArea)
{
    const float left = float(part1.x());
    const float right = float(maxX(part2));
    const float lowest = std::min(float(part1.y()), float(part2.y()));
    const float highest = std::max(float(maxY(part1)), float(maxY(part2)));
    const float sharedBottom = std::max(float(part1.y()), float(part2.y()));
    const float sharedTop = std::min(float(maxY(part1)), float(maxY(part2)));
    Trimming result;
    result.limit = QRectF(left, lowest, right - left, highest - lowest);
    result.defaultFrame = QRectF(left, sharedBottom, right - left, sharedTop - sharedBottom);
    result.minimumSize = drawnArea / 10;
    return result;
}

std::array<double, 2> offset(const QRectF& part1, const QRectF& part2)
{
    // The pair rectangle: part 1 with room for part 2 level on its right.
    const QRectF pair(part1.x(), part1.y(), 2 * part1.width(), part1.height());
    // For parts of 300 by 400, part 2 moved 30 left and 40 up from its level place gives (-0.1,
    // 0.1).
    return {(maxX(part2) - maxX(pair)) / part1.width(), (maxY(part2) - maxY(pair)) / part1.height()};
}

std::array<double, 4> trim(const QRectF& frame, const QRectF& limit)
{
    // QRectF's topLeft is the corner with the smallest x and y, here the bottom left, so the
    // vertical edges are subtracted from the height below to count from the top.
    const QRectF kept = frame.translated(-limit.topLeft());
    return {(limit.height() - maxY(kept)) / limit.height(), kept.x() / limit.width(),
            (limit.height() - kept.y()) / limit.height(), maxX(kept) / limit.width()};
}

QSize mergedSize(const QSize& part1Pixels, const std::array<double, 2>& offset)
{
    const int width = part1Pixels.width();
    const int height = part1Pixels.height();
    // A shift up or down adds height alike, hence the absolute value: 1000 by 1400 with offset
    // (-0.25, 0.125) gives 1750 by 1575.
    return QSize(2 * width + int(std::trunc(offset[0] * width)),
                 height + std::abs(int(std::trunc(offset[1] * height))));
}

bool fitsPdfSide(const QSize& part1Pixels, const std::array<double, 2>& offset, const std::array<double, 4>& trim)
{
    const QSize merged = mergedSize(part1Pixels, offset);
    // Compares the right and bottom edges, not the kept width and height: 12000 wide with a right
    // edge of 0.9 reaches 10800 and fails, whatever the left edge is.
    return std::trunc(merged.width() * trim[3]) <= kLargestMergedSide
        && std::trunc(merged.height() * trim[2]) <= kLargestMergedSide;
}

bool part1Turned(int originType)
{
    return originType == 1;
}

bool part2Turned(int buttonLayout, int originType)
{
    return buttonLayout == 2 ? originType == 0 : originType == 3;
}

std::optional<std::pair<const char*, const char*>> guidePictures(int buttonLayout, int originType)
{
    // Layout 2 is settled first, whatever the origin type; the tests below therefore concern the
    // other layouts only.
    if (buttonLayout == 2 || originType == 3)
        return std::pair {"MFP_1", "MFP_2"};
    if (originType == 0)
        return std::pair {"SFS_B_1", "SFS_B_2"};
    if (originType == 2)
        return std::pair {"SFS_A_1", "SFS_A_2"};
    return std::nullopt;
}

} // namespace MergeGeometry
