/*
 * Maps a stage call's routine id to the matching correction and unpacks its arguments; the two
 * backlight routines are linked through a curve kept in the parameter block, made by one and
 * applied by the other.
 */
#include "CIBCorrectionAuto.h"

#include "CIBParamPrv.h"

namespace {

// Called only in the cases that need a block, so Monotone and unhandled routines run without one.
CIBParamPrv& blockOf(const CIBStageCall& call)
{
    if (!call.block)
        throw CIBException(CIBException::kArgument);
    return *call.block;
}

} // namespace

bool CIBRunAutoRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target)
{
    switch (call.routine) {
    case CIBRoutine::Glowmend:
        CIB_Glowmend_Correction(source, target, &blockOf(call));
        return true;
    case CIBRoutine::NoiseReduction:
        IB_CorrectionMain_NR(source, target, &blockOf(call));
        return true;
    case CIBRoutine::MakeBackLightCurve: {
        CIBParamPrv& prv = blockOf(call);
        // Values: image mean, face mean, 1 for the manual job's curve.
        CIBBackLight::CIBMakeBLCGammaCurve(call.values[0], call.values[1],
            call.values[2] == 1 ? &prv.manualBacklightCurve : &prv.autoBacklightCurve, call.level);
        return true;
    }
    case CIBRoutine::CorrectBackLight: {
        CIBParamPrv& prv = blockOf(call);
        // The manual flag is values[0] here but values[2] when the curve is made; both must agree,
        // or the other curve is applied. Anything but 1 means automatic.
        CIBBackLight::CIBCorrectBackLight(source, target,
            call.values[0] == 1 ? &prv.manualBacklightCurve : &prv.autoBacklightCurve);
        return true;
    }
    case CIBRoutine::Monotone:
        IB_Monotone_Conversion(source, target, call.values[0]);
        return true;
    default:
        return false;
    }
}
