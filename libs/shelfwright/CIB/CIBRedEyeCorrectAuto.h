#pragma once

#include "CIBClassArray.h"
#include "CIBImageLayouts.h"
#include "CIBRect.h"
#include "CIBRedEyeParam.h"

#include <cstdint>

class CIBFaceArray;
class CIBImageRAW8_8;
class CIBImagesRAW8_0;

// Bi-level marks of strongly red pixels; the feature checks reuse it as
// scratch for edge values.
using CIBRedEyeBiLevel = CIBLayoutGrey8;
using CIBRectList = CIBClassArray<CIBRect, 256>;

// The 24 measures two eyes of one face must share; a negative value is kept
// as its 16-bit two's complement.
struct tagFEATUREVALUE {
    std::uint16_t values[24];
};

// The eight blocks around a candidate at four scales and the four boxes they
// make with it, all clamped to the image.
struct CIBRedEyeRegions {
    CIBRect candidate;
    CIBRect blocks[4][8];
    CIBRect boxes[4];
};

inline constexpr int kRedEyeMaxCandidates = 5000;

class CIBRedEyeCorrectAuto {
public:
    // Rectangles of red pupils in the coordinates of image, appended to
    // found. faces must be given; it is not consulted. param is refilled with
    // the chosen set first. Kind 3 for a null argument; a recoverable failure
    // inside leaves found empty and count 0.
    static void CIBRedEyeAutoDetect(CIBImagesRAW8_0* image, CIBRectList* found, int& count, const CIBFaceArray* faces,
        CIBRedEyeParam* param, bool forAutoFix);
    static void CIBMakeRedEyeParam(CIBRedEyeParam* param, bool forAutoFix);

    // Corrects the first count rectangles from source into target at level
    // 1..3 through the one-eye correction.
    static void CIBRedEyeAutoCorrect(
        CIBImageRAW8_8* source, CIBImageRAW8_8* target, CIBRectList* eyes, int count, CIBRedEyeParam* param, int level);

    static void RedEyePrv_AdaptBiLevelConv(const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* biLevel);
    static void RedEyePrv_BorderFollowing(
        const CIBRedEyeParam* param, CIBRedEyeBiLevel* biLevel, CIBRectList* list, int& count);
    static void RedEyePrv_FeatureJudgement(const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* biLevel,
        const CIBRedEyeParam* param, CIBRectList* list, int& count);
    static void RedEyePrv_CalcAroundBlockPos(const CIBRect& candidate, int width, int height, CIBRedEyeRegions& out);
    static int RedEyePrv_B10GetOrignalSobelR(const CIBImagesRAW8_0* image, int x, int y);
    static int RedEyePrv_B10GetOrignalSobelG(const CIBImagesRAW8_0* image, int x, int y);
    static int RedEyePrv_B10GetOrignalSobelB(const CIBImagesRAW8_0* image, int x, int y);
    static void RedEyePrv_DeleteNearestRedEye(CIBRectList* list, int& count);
    static void RedEyePrv_SetFeatureValue(const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* biLevel,
        const CIBRedEyeParam* param, CIBRectList* list, int& count, tagFEATUREVALUE* features);
    static void RedEyePrv_EvaluatePair(
        CIBRectList* list, int& count, tagFEATUREVALUE* features, const CIBRedEyeParam* param);
};

// Pixel measures shared by the checks and the pair features.
struct CIBRedEyePixel {
    int saturation; // 0..255
    int satPercent; // 0..100
    int hue; // 0..359; grey is 0
    int luma;
};
CIBRedEyePixel CIBRedEyeMeasurePixel(int r, int g, int b);
