#pragma once

// The preview's zoom steps and the arithmetic that moves between them, apart
// from any widget so that every rule can be checked alone.

#include <array>
#include <optional>

namespace PdfEditZoom {

inline constexpr std::array<float, 15> kSteps { 0.0833f, 0.125f, 0.25f, 0.3333f, 0.5f, 0.6667f, 0.75f, 1.0f,
    1.25f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f };
inline constexpr float kFirstStep = kSteps.front();
inline constexpr float kLastStep = kSteps.back();

// The largest step not above `scale` (the first step below all).
float stepAtOrBelow(float scale);
// The smallest step not below `scale` (the last step above all).
float stepAtOrAbove(float scale);
// For a page drawn `drawnWidth` wide whose picture is `imageWidth` wide:
// smaller, the largest step whose width fits the drawn width; larger, the
// smallest step whose width covers it. Nothing when no step does.
std::optional<float> stepForDrawnWidth(bool needsSmaller, double drawnWidth, double imageWidth);

// One press of zoom in or zoom out.
struct Move {
    float zoom = 0;     // the zoom afterwards
    bool applied = false;   // a new step was applied
    bool further = false;   // another step follows in the same direction
};
// From a fixed scale (`zoom` > 0).
Move zoomFromScale(bool zoomIn, float zoom);
// From fit mode, the page drawn `drawnWidth` wide (0: not known).
Move zoomFromFit(bool zoomIn, double drawnWidth, double imageWidth);
// Whether zooming in (or out) is possible from the fitted scale `scale`
// (-2 when unknown).
bool isAvailable(bool zoomIn, float scale);

} // namespace PdfEditZoom
