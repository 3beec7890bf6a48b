/*
 * Turns a press of zoom in or out into a move along the fixed step table. The current size is
 * first snapped to a step, against the direction of the press, and stepFrom then goes one step on.
 * Within the table's range the press thus lands on the next step beyond the current size: zooming
 * in from 0.9 snaps to 0.75 and gives 1.0.
 */
#include "PdfEditZoom.h"

#include <cmath>

namespace PdfEditZoom {

namespace {

// Exact float comparison works because every caller passes a value taken from kSteps itself.
std::size_t indexOf(float step)
{
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        if (kSteps[i] == step)
            return i;
    }
    return 0;
}

Move stepFrom(bool zoomIn, float current)
{
    Move move { current, false, false };
    const std::size_t i = indexOf(current);
    if (zoomIn ? i + 1 >= kSteps.size() : i == 0)
        return move;
    const std::size_t next = zoomIn ? i + 1 : i - 1;
    move.zoom = kSteps[next];
    move.applied = true;
    move.further = zoomIn ? next + 1 < kSteps.size() : next > 0;
    return move;
}

} // namespace

float stepAtOrBelow(float scale)
{
    float found = kFirstStep;
    for (float step : kSteps) {
        if (step <= scale)
            found = step;
    }
    return found;
}

float stepAtOrAbove(float scale)
{
    for (float step : kSteps) {
        if (step >= scale)
            return step;
    }
    return kLastStep;
}

std::optional<float> stepForDrawnWidth(bool needsSmaller, double drawnWidth, double imageWidth)
{
    // Both widths are cut to whole pixels before comparing, so a page drawn 500.7 wide from a
    // picture 1000 wide matches step 0.5 in either direction.
    const auto w = static_cast<long long>(drawnWidth);
    std::optional<float> found;
    if (needsSmaller) {
        for (float step : kSteps) {
            if (static_cast<long long>(step * imageWidth) > w)
                break;
            found = step;
        }
    } else {
        for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
            if (static_cast<long long>(*it * imageWidth) < w)
                break;
            found = *it;
        }
    }
    return found;
}

Move zoomFromScale(bool zoomIn, float zoom)
{
    return stepFrom(zoomIn, zoomIn ? stepAtOrBelow(zoom) : stepAtOrAbove(zoom));
}

Move zoomFromFit(bool zoomIn, double drawnWidth, double imageWidth)
{
    // Written as negations so that NaN is caught too.
    if (!(drawnWidth > 0) || !(imageWidth > 0))
        return stepFrom(zoomIn, kFirstStep);
    const std::optional<float> step = stepForDrawnWidth(zoomIn, drawnWidth, imageWidth);
    if (!step) {
        // The fitted scale lies beyond every step: the nearest end step is
        // the one move in that direction.
        const float end = zoomIn ? kFirstStep : kLastStep;
        return { end, true, true };
    }
    return stepFrom(zoomIn, *step);
}

bool isAvailable(bool zoomIn, float scale)
{
    return zoomIn ? scale < kLastStep : scale > kFirstStep;
}

} // namespace PdfEditZoom
