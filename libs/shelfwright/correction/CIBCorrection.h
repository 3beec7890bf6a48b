#pragma once

// Every correction and effect routine the engine's stages call.
#include "CIBCorrectionAuto.h"
#include "CIBCorrectionEffects.h"
#include "CIBCorrectionRetouch.h"

// The routines of the three families behind the stages' one interface; a
// routine none of them has yet passes the picture through.
class CIBCorrectionLibrary : public CIBCorrectionRoutines {
public:
    void run(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target) override;
};
