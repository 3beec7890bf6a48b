#include "CIBCorrectionRetouch.h"

bool CIBRunRetouchRoutine(const CIBStageCall&, CIBImageRAW8_8*, CIBImageRAW8_8*)
{
    return false;
}
