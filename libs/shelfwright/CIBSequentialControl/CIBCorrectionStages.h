#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBQuadrangle.h"
#include "CIBSequentialControl.h"

class CIBParam;
class CIBParamPrv;
class CIBParamPrvImage;
struct UsmTable;

// The correction and parameter routines the stages call, by name. Their
// algorithms belong to the photo correction library (CIBCorrectionLibrary),
// which the stages use unless other routines are registered; a routine it
// does not have passes its input through unchanged. The sensing steps and
// the automatic red-eye correction are called by the stages directly.
enum class CIBRoutine : int {
    MakeUnSharpMask,        // CIBFaceSharpness::CIBMakeUnSharpMask
    MakeLookUpTable,        // CIBAdjustImage::MakeLookUpTable
    MakeBackLightCurve,     // CIBBackLight::CIBMakeBLCGammaCurve
    Glowmend,               // CIB_Glowmend_Correction
    NoiseReduction,         // IB_CorrectionMain_NR
    CorrectBackLight,       // CIBBackLight::CIBCorrectBackLight
    ManualRedEye,           // CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect
    SmartSkin,              // CIBSmartSkin::SmartSkin
    FaceSharpnessCorrect,   // CIBFaceSharpness::CIBFaceSharpnessCorrect
    DustEraser,             // CIBCorrectionImage::DustEraser
    ShadeOff,
    Sharpness,
    Monotone,               // IB_Monotone_Conversion
    Miniature,
    SoftFocus,
    BackgroundBlur,
    Pinhole,
    FishEye,
    AdjustImage,            // CIBAdjustImage::AdjustImage
    RGBFineTune,            // makeRGBToneTBL and adjustRGBFineTune
    ManualCMYD,
    RemoveGroundwork,
};

// One routine call: its level, up to six further values (which ones, by
// routine, is written where the stage calls it), a position in working-image
// coordinates and the number of faces handed over. The automatic face jobs
// also carry the block's faces converted to working size and, for face
// sharpness, the block's table the mask is built into and applied from.
struct CIBStageCall {
    CIBRoutine routine;
    int level = 0;
    int values[6] = {};
    CIBQuadrangle position;
    int faceCount = 0;
    const CIBFaceArray* faces = nullptr;
    UsmTable* table = nullptr;
    // The parameter block of the stage that calls.
    CIBParamPrv* block = nullptr;
};

class CIBCorrectionRoutines {
public:
    virtual ~CIBCorrectionRoutines() = default;
    // source and target may be one image; either may be null for the
    // parameter routines.
    virtual void run(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target);
};

// A job of kind 1 exists and the picture is not a camera-processed one the
// caller asked to skip.
bool CIBImageFixApplies(CIBParamPrv& prv);

// The routines the stages call; null puts the correction library back.
void CIBSetCorrectionRoutines(CIBCorrectionRoutines* routines);

void CIB_MakeParamMain(CIBImageRAW8_8* work, CIBParamPrvImage* images, CIBParam* param, int word);
void CIB_CorrectionMainCorrect(CIBImageRAW8_8* work, CIBParam* param, int word, CIBImageRAW8_8* scratch);
void CIB_CorrectionMainAdjustLate(CIBImageRAW8_8* work, CIBParam* param, int word, CIBProgressFunction progress,
    void* user, CIBImageRAW8_8* scratch);
void CIB_CorrectionMainAdjustFast(CIBImageRAW8_8* work, CIBParam* param, int word);
