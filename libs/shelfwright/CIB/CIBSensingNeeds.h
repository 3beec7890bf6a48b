#pragma once

// Routines of the photo correction that the sensing steps call. The photo
// correction defines them; until it is linked in, a step that needs one
// fails recoverably (kind 16) and switches its own correction off.
// CIB_SENSING_NEED marks the declarations weak for that time.

#include "CIBException.h"
#include "CIBRedEyeCorrect.h"

class CIBImageRAW8_8;
class CIBImageY8;
class CIBParamPrv;
struct CIBRect;
class CIBRedEyeParam;
struct _SCENE_SENSING_RESULT;

#ifndef CIB_SENSING_NEED
#define CIB_SENSING_NEED [[gnu::weak]]
#endif


// One colour (Y 0..255, Cb and Cr centred on 0) through a 65,536-entry 8.8
// tone table, its chroma kept inside the gamut edge of its hue.
CIB_SENSING_NEED void ToneSaturationControl(
    const double* edgeS, const double* edgeY, int* table, double& y, double& cb, double& cr);
CIB_SENSING_NEED extern const double GmtEdgeLineY_sRGB[362];
CIB_SENSING_NEED extern const double GmtEdgeLineS_sRGB[362];
CIB_SENSING_NEED extern const double GmtEdgeLineY_aRGB[362];
CIB_SENSING_NEED extern const double GmtEdgeLineS_aRGB[362];
// The classification weight turned into the final dynamic-range weight, in place.
CIB_SENSING_NEED void IICC_drc_CalcFinalDRWeight(_SCENE_SENSING_RESULT* result, unsigned value);

// The dynamic-range mask record.
struct tagDRCMASKINFO {
    void* work;
    unsigned workSize;
    const unsigned char* source;
    unsigned char* target;
    short sourceWidth, sourceHeight, sourceRowBytes;
    short targetWidth, targetHeight, targetRowBytes;
    unsigned targetSize;
    unsigned constant; // 0x8ffff
};
CIB_SENSING_NEED int IICC_DRC_MakeMaskImage(tagDRCMASKINFO* info);
CIB_SENSING_NEED void IICN_Sensing(CIBImageY8* grey, CIBImageY8* flat, CIBParamPrv* prv);

// The work record of the automatic photo fix's parameter making.
struct tagGLMPRVINFO {
    int toneCurve[256]; // 8.8 automatic tone curve
    int toneTable[65536]; // 8.8 tone table, indexed by 256 x Y
    int expandedTable[65536]; // 8.8 expanded tone table
    double saturationFactor;
    int faceCount;
    double faceColours[10][3]; // Y, Cb, Cr of each face
    double viewing[4]; // the face viewing parameters: white X, Y, Z and adaptation
    int lutBReference[2]; // the two reference values LUT B's curve leaves
};

// The parameter builders of the automatic photo fix, each on the work record.
CIB_SENSING_NEED void CIB_IniGlmPrvInfo(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_IntelligentLevelCorrection(tagGLMPRVINFO* info, CIBParamPrv* prv);
// May fail recoverably; the caller then uses the identity curve.
CIB_SENSING_NEED void MakeATC(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void ExpandATC(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_AtcIlcIntegrate(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void ShadowControlLutA(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_CalcSaturationAmount(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_CalcFaceColorOptAmount(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_Make3DLUTA(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_Make1DLUTforB(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_Make3DLUTB(tagGLMPRVINFO* info, CIBParamPrv* prv);
CIB_SENSING_NEED void CIB_GLMException(CIBParamPrv* prv);

// Throws the recoverable kind when a needed routine is not linked in.
template <typename F> inline void CIBRequireNeed(F* routine)
{
    if (routine == nullptr)
        throw CIBException(CIBException::kIncomplete);
}
