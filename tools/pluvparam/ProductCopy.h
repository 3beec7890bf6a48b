#pragma once

// The copy of a picture that the index's scene detection hands to the
// recogniser, made by the wrapper and the scene detection themselves: the
// picture as the wrapper loads it (at most 4,096 pixels a side, 24-bit rows,
// bottom row first), reduced by a whole
// factor toward 75 dpi by block averages and mapped through the detector's
// gamma table, described with 5-mm margins. The calibration measures this,
// so the thresholds are chosen on what the program really judges.

#include "PluvSamples.h"

namespace PluvProductCopy {

// `dpi` as the file states it, 0 when it states none (the wrapper then
// takes 72). An empty description when the detector made no copy.
PluvSamples::Described copyOf(const QImage& image, int dpi);

} // namespace PluvProductCopy
