#include "CIBCorrectionEffects.h"

#include "CIBEffects.h"
#include "CIBParamPrv.h"

bool CIBRunEffectsRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target)
{
    switch (call.routine) {
    case CIBRoutine::Miniature:
        CIBMiniature().miniature(source, target, call.values[0], call.level, call.values[1]);
        return true;
    case CIBRoutine::SoftFocus:
        CIBSoftFocus().softFocus(source, target, call.level);
        return true;
    case CIBRoutine::FishEye:
        CIBFishEye().fishEye(source, target, call.level, CIBPoint{call.values[0], call.values[1]});
        return true;
    case CIBRoutine::BackgroundBlur: {
        // The subject mask the caller put into the handle; the effect
        // refuses an empty one with kind 3.
        if (!call.block)
            throw CIBException(CIBException::kArgument);
        if (call.block->quickPreview)
            CIBBackgroundBlur().backgroundBlurQuick(source, target, call.level, &call.block->blurGrey);
        else
            CIBBackgroundBlur().backgroundBlur(source, target, call.level, &call.block->blurGrey);
        return true;
    }
    case CIBRoutine::Pinhole: {
        // The effect reads a view of the working image and keeps the copy
        // as its scratch image.
        CIBImageRAW8_8 view;
        view.SetBufferWithoutCopy(static_cast<std::uint16_t*>(target->GetImagePtr()), target->GetWidth(),
                                  target->GetHeight(), target->GetStride());
        view.SetColorSpace(target->GetColorSpace());
        CIBPinhole().pinholeFAST(&view, target, call.level, source);
        return true;
    }
    default:
        return false;
    }
}
