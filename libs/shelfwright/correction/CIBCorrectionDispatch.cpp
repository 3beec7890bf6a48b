/*
 * Offers a stage call to the auto, retouch and effects routines in turn, then to the base class.
 */
#include "CIBCorrection.h"

void CIBCorrectionLibrary::run(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target)
{
    if (CIBRunAutoRoutine(call, source, target) || CIBRunRetouchRoutine(call, source, target)
        || CIBRunEffectsRoutine(call, source, target))
        return;
    CIBCorrectionRoutines::run(call, source, target);
}
