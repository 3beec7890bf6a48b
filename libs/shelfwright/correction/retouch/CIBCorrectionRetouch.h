#pragma once

#include "CIBAdjustImage.h"
#include "CIBCorrectionImage.h"
#include "CIBCorrectionStages.h"
#include "CIBFaceSharpness.h"
#include "CIBManualCorrection.h"
#include "CIBRGBFineTune.h"
#include "CIBRedEyeCorrect.h"
#include "CIBRetouchRecords.h"
#include "CIBSmartSkin.h"

// The face and manual corrections.

// Runs a stage's call when it is one of this family's routines and the call
// carries everything the routine needs; false leaves it to the others.
bool CIBRunRetouchRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target);
