/*
 * Works out the colour tables and dynamic range values of one photo fix and leaves them in prv.
 * CIBPhotoFixMakeParam checks its pointers, then runs buildParameters with a fallback that leaves
 * a straight table A and no table B. buildParameters settles the curves in info first, sends the
 * face colours through them and then builds table A; table B follows just when levels were
 * corrected and the dynamic range weight is still not 0. The order matters, as later steps read
 * what earlier ones left in info and prv.
 */
#include "CIBAutoCommon_p.h"
#include "CIBColourAppearance.h"
#include "CIBCorrectionAuto.h"
#include "CIBParamPrv.h"

#include <algorithm>
#include <cmath>

namespace {

// Face colours through a build info's tone, gain and shadow tables.
void toneFaces(const CIBPhotoFixRun& run, tagGLMMake3DInfo* info, int colourSpace)
{
    const double* edgeS = colourSpace == 1 ? GmtEdgeLineS_aRGB : GmtEdgeLineS_sRGB;
    const double* edgeY = colourSpace == 1 ? GmtEdgeLineY_aRGB : GmtEdgeLineY_sRGB;
    info->faceCount = std::clamp(run.faceCount, 0, 10);
    for (int i = 0; i < info->faceCount; ++i) {
        double y = std::clamp(run.faceY[i], 0.0, 255.0), cb = run.faceCb[i], cr = run.faceCr[i];
        ToneSaturationControl(edgeS, edgeY, info->tone, y, cb, cr);
        cb *= info->saturation;
        cr *= info->saturation;
        // The clamp keeps the index within 0 to 65280: y = 100 reads entry 25600, and dividing by
        // 256 brings the entry back to the 0 to 255 scale.
        y = info->shadow[static_cast<int>(std::trunc(std::clamp(y, 0.0, 255.0) * 256))] / 256.0;
        info->faceY[i] = y;
        info->faceCb[i] = cb;
        info->faceCr[i] = cr;
    }
}

void buildParameters(CIBParamPrv* prv, const CIBPhotoFixRun& run, tagGLMPRVINFO* info)
{
    const int space = prv->lutA.GetColorMode();
    CIB_GLMException(prv);
    CIB_IniGlmPrvInfo(info);
    tagGLMMake3DInfo& a = info->lutA;
    double referenceAfterTone = 0;
    if (run.levelCorrection) {
        CIB_IntelligentLevelCorrection(run.facts, info);
        a.shadowLevel = info->shadowOut;
        withRecovery([&] { MakeATC(run.facts, info); }, [&] {
            for (int k = 0; k < 256; ++k)
                info->atc[k] = k * 256;
        });
        ExpandATC(info);
        CIB_AtcIlcIntegrate(info);
        ShadowControlLutA(&a, info->shadowIn);
        // The darkest face becomes the reference; with no faces it stays at 255.
        double reference = 255;
        for (int i = 0; i < std::clamp(run.faceCount, 0, 10); ++i)
            reference = std::min(reference, run.faceY[i]);
        reference = std::clamp(reference, 0.0, 255.0);
        a.referenceLuminance = reference;
        // The tone entry is itself the index into the shadow curve, so tone must hold valid shadow
        // indices by now.
        referenceAfterTone = std::trunc(a.shadow[a.tone[static_cast<int>(reference * 256)]] / 256.0);
        a.referenceAfterTone = referenceAfterTone;
        const int level = static_cast<int>(referenceAfterTone);
        // A target no brighter than the level gives no lift, so the weight drops to 0 and table B
        // is not built.
        if (IICC_drc_CalcTargetY(static_cast<unsigned>(level), prv->dynamicRangeWeight) <= level)
            prv->dynamicRangeWeight = 0;
    }
    if (run.saturation)
        CIB_CalcSaturationAmount(run.facts, &a);
    toneFaces(run, &a, space);
    if (run.colourAppearance) {
        std::copy(prv->lseCancelMatrix, prv->lseCancelMatrix + 9, a.matrix);
        std::copy(prv->lseCancelWeight, prv->lseCancelWeight + 256, a.matrixWeights);
        std::copy(prv->lseAdaptWhite, prv->lseAdaptWhite + 3, a.white);
        a.adaptation = prv->lseAdaptRatio;
        for (int i = 0; i < a.faceCount; ++i)
            CIECAM02(a.white[0], a.white[1], a.white[2], a.adaptation, a.faceY[i], a.faceCb[i], a.faceCr[i]);
    }
    // When table B is to follow, the face amount is worked out there instead, from B's own curves.
    if (prv->dynamicRangeWeight == 0 && run.faceColour)
        CIB_CalcFaceColorOptAmount(run.facts, &a);
    CIB_Make3DLUTA(prv, &a);
    // Emptied before the choice below, so a table B from an earlier run cannot be blended in.
    prv->lutB.MarkEmpty();
    tagGLMMake3DInfo& b = info->lutB;
    if (run.levelCorrection && prv->dynamicRangeWeight != 0) {
        b.shadowLevel = a.shadowLevel;
        b.referenceLuminance = a.referenceLuminance;
        b.referenceAfterTone = a.referenceAfterTone;
        CIB_Make1DLUTforB(prv, &b);
        toneFaces(run, &b, space);
        if (run.faceColour)
            CIB_CalcFaceColorOptAmount(run.facts, &b);
        CIB_Make3DLUTB(prv, &b);
    } else {
        prv->dynamicRangeWeight = 0;
    }
    // No lift is measured from a black reference.
    prv->dynamicRangeRatio = run.levelCorrection && prv->dynamicRangeWeight != 0 && b.referenceAfterTone > 0
        ? (b.drcTarget - b.referenceAfterTone) * 255 / b.referenceAfterTone
        : 0;
}

} // namespace

void CIBPhotoFixMakeParam(CIBParamPrv* prv, const CIBPhotoFixRun& run, tagGLMPRVINFO* info)
{
    if (!prv || !info)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] { buildParameters(prv, run, info); }, [&] {
        prv->dynamicRangeWeight = 0;
        prv->dynamicRangeRatio = 0;
        prv->lutB.MarkEmpty();
        if (!prv->lutA.IsSetUp())
            prv->lutA.SetUpLUT();
        prv->lutA.SetStraightTable();
    });
}
