#pragma once

#include "CIBCorrectionStages.h"

// The automatic corrections: photo fix, dynamic-range lift, noise reduction, backlight, mono and sepia.

// Runs a stage's call when it is one of this family's routines; false leaves
// it to the others.
bool CIBRunAutoRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target);
