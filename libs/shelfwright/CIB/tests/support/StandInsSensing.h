#pragma once

// Recording stand-ins for the photo-correction routines the sensing steps
// call; they go when the real routines are linked in.

#include "CIBException.h"
#include "CIBRect.h"

#include <string>
#include <vector>

namespace SensingStandIns {

void reset();
// The rectangles the one-eye correction was asked for, in order.
const std::vector<CIBRect>& correctedEyes();
// The next one-eye correction throws this kind.
void failNextEyeWith(CIBException::CIBEx_t kind);
// Names of the routines called, in order.
const std::vector<std::string>& calls();
// What the mask maker answers (1 success).
void setMaskResult(int result);
// The final dynamic-range weight the weight routine writes.
void setFinalWeight(int weight);

// The automatic tone curve fails with this kind once.
void failToneCurveWith(CIBException::CIBEx_t kind);
// The two reference values LUT B's curve leaves.
void setLutBReferences(int first, int second);
// Entry 10 of the tone curve as the expansion saw it.
int toneCurveEntry10();

} // namespace SensingStandIns
