#include "CIBCorrectionEffects.h"

bool CIBRunEffectsRoutine(const CIBStageCall&, CIBImageRAW8_8*, CIBImageRAW8_8*)
{
    return false;
}
