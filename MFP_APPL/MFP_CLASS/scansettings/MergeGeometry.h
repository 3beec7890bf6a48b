#pragma once

// The geometry of the two-part merge window as plain functions: where the
// two parts sit in the working view, how far part 2 may be dragged, the zoom
// steps, the trimming limits, and the ratios handed to the merge itself.
// Rectangles are in the working view's coordinates with the origin at the
// bottom left and y upwards; maxX and maxY are the far edges.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <array>
#include <optional>
#include <utility>

namespace MergeGeometry {

inline constexpr float kSmallestZoom = 0.0833f;
inline constexpr float kLargestZoom = 8.0f;
// Neither side of a merged picture a PDF-only one-click job saves may pass this.
inline constexpr int kLargestMergedSide = 10500;

// Far edges in y-up terms.
inline qreal maxX(const QRectF& rect) { return rect.x() + rect.width(); }
inline qreal maxY(const QRectF& rect) { return rect.y() + rect.height(); }

float zoomIn(float current);
float zoomOut(float current);

// The working area of a working view with `frame`: inset by the margins the
// view keeps free around the pictures.
QRectF workingArea(const QRectF& frame);

// The pair rectangle for a part picture of `picture` pixels: the part fitted
// into the left half of the working area, with its width doubled.
QRectF pairRect(const QRectF& workingArea, const QSizeF& picture);

struct Layout {
    QRectF part1;
    QRectF part2;
    QRectF moveLimit;
    QPointF ratios; // part 2's place relative to the reference rectangle
};

// Fit mode: the pair fills the working area. New ratios put part 2 on part 1's right.
Layout fitLayout(const QRectF& pair, std::optional<QPointF> keptRatios);
// Zoom mode: the pair at `factor` times its saved size, centred in the working view.
Layout zoomLayout(const QSizeF& workingViewSize, const QSizeF& savedPairSize, float factor,
    std::optional<QPointF> keptRatios);

// Part 2's place as fractions of the reference rectangle's size.
QPointF moveRatios(const QRectF& part2, const QRectF& reference);
// The factor that shows the saved pair in `shownPair`; `current` when nothing is saved.
float fitScale(const QSizeF& shownPair, const QSizeF& savedPairSize, float current);
// A dragged part 2 kept inside the move limit.
QRectF clampToMoveLimit(const QRectF& proposed, const QRectF& limit);

struct Trimming {
    QRectF limit; // both parts' bounding rectangle, the reference of the trim
    QRectF defaultFrame; // the full width over the rows both parts cover
    QSizeF minimumSize;
};
Trimming trimming(const QRectF& part1, const QRectF& part2, const QSizeF& drawnArea);

// Where part 2 lies against part 1, in part 1's width and height: (0, 0) is
// level on its right, -1 across is on top of it, positive upward is higher.
std::array<double, 2> offset(const QRectF& part1, const QRectF& part2);
// The kept area's edges (top, left, bottom, right) as fractions of the
// trimming limit, measured from its top-left corner.
std::array<double, 4> trim(const QRectF& frame, const QRectF& limit);

// The merged picture's pixel size before trimming, from part 1's pixel size.
QSize mergedSize(const QSize& part1Pixels, const std::array<double, 2>& offset);
// Whether the trimmed area ends within the side limit of a PDF-only save.
bool fitsPdfSide(const QSize& part1Pixels, const std::array<double, 2>& offset, const std::array<double, 4>& trim);

// Whether a part arriving from a scan is shown turned by half a turn.
bool part1Turned(int originType);
// `buttonLayout` is the model's scanner-button layout code, 2 for none.
bool part2Turned(int buttonLayout, int originType);

// The scanner pictures of the guide panels, left (part 1) and right
// (part 2). A model with scanner buttons and origin type 1 has none of its
// own: the panels keep what they showed.
std::optional<std::pair<const char*, const char*>> guidePictures(int buttonLayout, int originType);

} // namespace MergeGeometry
