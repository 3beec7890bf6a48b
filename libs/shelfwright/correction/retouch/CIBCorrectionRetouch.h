#pragma once

#include "CIBCorrectionStages.h"

// The face and manual corrections.

// Runs a stage's call when it is one of this family's routines; false leaves
// it to the others.
bool CIBRunRetouchRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target);
