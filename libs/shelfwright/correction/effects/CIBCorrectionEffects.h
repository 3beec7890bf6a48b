#pragma once

#include "CIBCorrectionStages.h"

// The effects and their blur and resize tools.

// Runs a stage's call when it is one of this family's routines; false leaves
// it to the others.
bool CIBRunEffectsRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target);
