#include "CIBCorrectionAuto.h"

bool CIBRunAutoRoutine(const CIBStageCall&, CIBImageRAW8_8*, CIBImageRAW8_8*)
{
    return false;
}
