#pragma once

#include "CIB3DRGB.h"
#include "CIBArray.h"
#include "CIBCorrectionStages.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBQuadrangle.h"

#include <cstdint>

class CIBParamPrv;
class CIBFaceArray;
class CIBFacePosition;

// The automatic corrections: photo fix, dynamic-range lift, noise reduction, backlight, mono and sepia.

// Runs a stage's call when it is one of this family's routines; false leaves
// it to the others.
bool CIBRunAutoRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target);

// ---- Tables (written by tools/autofixtables/auto_tables.py) ----
extern const int iAtan[134];
extern const double usIICC_Power_Table[256];
extern const double GmtEdgeLineY_sRGB[362], GmtEdgeLineS_sRGB[362];
extern const double GmtEdgeLineY_aRGB[362], GmtEdgeLineS_aRGB[362];
extern const int IICN_Rand[20000];
extern const std::uint8_t ucIICC_ATCTBL_StandardWD[509], ucIICC_ATCTBL_StandardCP[509];
extern const std::uint8_t ucIICC_ATCTBL_FlashStandardWD[564], ucIICC_ATCTBL_FlashStandardCP[564];
extern const std::uint8_t ucIICC_ATCTBL_LandscapeWD[509], ucIICC_ATCTBL_LandscapeCP[509];
extern const std::uint8_t ucIICC_ATCTBL_FlashLandscapeWD[509], ucIICC_ATCTBL_FlashLandscapeCP[509];
extern const std::uint8_t ucIICC_ATCTBL_PortraitWD[462], ucIICC_ATCTBL_PortraitCP[462];
extern const std::uint8_t ucIICC_ATCTBL_FlashPortraitWD[462], ucIICC_ATCTBL_FlashPortraitCP[462];
extern const std::uint8_t ucIICC_ATCTBL_NightsceneWD[243], ucIICC_ATCTBL_NightsceneCP[243];
extern const std::uint8_t ucIICC_ATCTBL_FlashNightsceneWD[272], ucIICC_ATCTBL_FlashNightsceneCP[272];

// ---- Work records of one photo-fix parameter run ----

// Build information of one lookup table; tone and shadow tables are 8.8.
struct tagGLMMake3DInfo {
    std::int32_t tone[65536];
    std::int32_t shadow[65536];
    std::int32_t shadowLevel;
    double saturation;
    double white[3];
    double adaptation;
    double matrix[9];
    double matrixWeights[256];
    double faceShiftCb, faceShiftCr;
    double faceWeights[256];
    double chosenY, chosenCb, chosenCr;
    double referenceLuminance;
    double referenceAfterTone;
    double drcTarget;
    double faceY[10], faceCb[10], faceCr[10];
    // Face colours in use (0..10); the run's own count.
    std::int32_t faceCount;
};

struct tagGLMPRVINFO {
    std::int32_t atc[256];
    std::int32_t highlightIn, shadowIn, highlightOut, shadowOut;
    tagGLMMake3DInfo lutA;
    tagGLMMake3DInfo lutB;
};

// What the level, saturation and tone decisions read of the sensing results,
// by role (scene type 0..6, the image's and the 6 x 6 blocks' statistics,
// the faces). Filled from the analysis records by the parameter stage.
struct CIBPhotoFixFacts {
    std::int32_t sceneType = 0;
    std::int32_t flashFired = 0;
    std::int32_t exposureSeconds = 0;
    std::int32_t facesPresent = 0;
    std::int32_t largestFaceSize = 0;
    std::int32_t faceColourStrength = 0;
    std::int16_t imageBright = 0, imageDark = 0;
    std::int32_t imageDarkReference = 0;
    std::int16_t imageChroma = 0;
    std::int16_t blockBright[36] = {};
    std::int32_t blockPeak[36] = {};
    std::int16_t blockCb[36] = {}, blockCr[36] = {};
    std::int32_t blockClass[36] = {};
    std::int16_t outputFaceCount = 0;
    std::int32_t facePeak[10] = {};
    // Level counts of the sensing image (first counter of each level).
    std::uint32_t histogram[256] = {};
};

// Statistics (integer results as the sensing fields give them).
int IICC_drc_CalcMaxY(const CIBPhotoFixFacts& facts);
int IICC_drc_CalcMaxS(const CIBPhotoFixFacts& facts);
int IICC_drc_CalcCorRatio(int s);
std::uint16_t IICC_drc_CalcTargetY(unsigned level, int strength);

void CIB_IniGlmMake3DInfo(tagGLMMake3DInfo* info);
void CIB_IniGlmPrvInfo(tagGLMPRVINFO* info);
// Kind 16 when the levels found are unusable.
void CIB_IntelligentLevelCorrection(const CIBPhotoFixFacts& facts, tagGLMPRVINFO* info);
void CIB_CalcSaturationAmount(const CIBPhotoFixFacts& facts, tagGLMMake3DInfo* info);
// Reads whether faces were detected and the face-colour strength; a block
// colour standing in for a face gets no shift.
void CIB_CalcFaceColorOptAmount(const CIBPhotoFixFacts& facts, tagGLMMake3DInfo* info);
void CIB_AtcIlcIntegrate(tagGLMPRVINFO* info);
void ShadowControlLutA(tagGLMMake3DInfo* info, int shadowInput);
void ShadowControlLutB(tagGLMMake3DInfo* info);

// Colour appearance and gamut-aware tone control.
int GetHue(int a, int b);
void ToneSaturationControl(const double* edgeS, const double* edgeY, const int* tone, double& y, double& cb,
    double& cr);

// Table fill; kind 11 for a colour space other than 0 and 1.
void CIB_Make3DLUTcommon(CIB3DRGB* table, tagGLMMake3DInfo* info);
void CIB_Make3DLUTA(CIBParamPrv* prv, tagGLMMake3DInfo* info);
void CIB_Make3DLUTB(CIBParamPrv* prv, tagGLMMake3DInfo* info);
void CIB_GLMException(CIBParamPrv* prv);
// src through LUT A, or the blend of LUT A and LUT B by the DRC mask.
void CIB_Glowmend_Correction(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBParamPrv* prv);

// One photo-fix parameter run: the sensing facts, the face colours (or the
// chosen block's colour when there are no faces) and the four switches.
struct CIBPhotoFixRun {
    CIBPhotoFixFacts facts;
    int faceCount = 0;
    double faceY[10] = {}, faceCb[10] = {}, faceCr[10] = {};
    bool levelCorrection = true;
    bool saturation = true;
    bool colourAppearance = false;
    bool faceColour = true;
};

// The make-parameter order of the photo fix: fills LUT A (and LUT B with
// DRC), the DRC weight and the noise-reduction gain of the block. A
// recoverable failure switches the fix off: weight 0, LUT A straight.
void CIBPhotoFixMakeParam(CIBParamPrv* prv, const CIBPhotoFixRun& run, tagGLMPRVINFO* info);

// ---- Auto tone correction ----
struct IICC_EXP_DATA {
    std::int32_t mantissa;
    std::int16_t power;
};

struct IICC_ATC {
    std::uint16_t sceneClass = 0;
    std::uint16_t flash = 0;
    std::uint32_t exposureSeconds = 0;
    const std::uint8_t* table = nullptr;
    std::uint32_t histogram[256][4] = {};
    std::uint8_t shadowIn = 0;
    std::uint8_t highlightIn = 0;
    std::int32_t shadowOut = 0;
    std::int32_t highlightOut = 0;
    std::int32_t curve[256] = {};
    std::uint16_t set = 0;
    // Bytes the table may be read over (its stated length once chosen).
    std::uint32_t tableLength = 0;
};

struct IICC_ATCPARA {
    std::uint16_t exponent = 0;
    std::uint16_t knee = 0;
    std::uint16_t highlightPoint = 0;
    std::uint16_t shadowEnd = 0;
    std::uint16_t midEnd = 0;
    std::int16_t weightA = 0;
    std::uint16_t shadowShare = 0;
    std::int16_t midShare = 0;
    std::uint16_t weightedShare = 0;
    IICC_EXP_DATA c[6] = {};
};

void MakeATC(const CIBPhotoFixFacts& facts, tagGLMPRVINFO* info);
void ATC_TblSet(IICC_ATC* atc);
void IICC_Extend_Histgram(IICC_ATC* atc, unsigned* out);
void IICC_Highlight_Shadow_Culc(IICC_ATC* atc, unsigned* hist, IICC_ATCPARA* para);
int IICC_Generate_Int_Table(IICC_ATC* atc, IICC_ATCPARA* para, const double* power);
void IICC_Generate_Of_Curb1(IICC_ATC* atc, IICC_ATCPARA* para, const double* power);
void IICC_Generate_Of_Curb2(IICC_ATC* atc, IICC_ATCPARA* para, const double* power);
void IICC_Generate_Of_Curb3(IICC_ATC* atc, IICC_ATCPARA* para);
void IICC_fExp_Multi(IICC_EXP_DATA* a, IICC_EXP_DATA* b);
void IICC_fExp_Add(IICC_EXP_DATA* a, IICC_EXP_DATA* b);
void ExpandATC(tagGLMPRVINFO* info);

// ---- Dynamic-range correction ----
struct IICC_DRC_MASKINFO {
    std::uint8_t* work = nullptr;
    std::uint32_t workSize = 0;
    const std::uint8_t* source = nullptr;
    std::uint16_t sourceWidth = 0, sourceHeight = 0, sourceRowBytes = 0;
    std::uint16_t targetWidth = 0, targetHeight = 0;
    std::uint16_t regionWidth = 0, regionHeight = 0;
    std::int16_t regionX = 0, regionY = 0;
    std::uint8_t transposed = 0;
    std::uint8_t* destination = nullptr;
    std::uint32_t destinationSize = 0;
    std::uint32_t maxRowLength = 0;
    std::uint16_t regionOut[3] = {};
    std::uint16_t startOffsets[2] = {};
    std::uint16_t produced[3] = {};
    std::uint8_t factor = 0;
};

// In place on the record's weight (0..100); the scene code and faces are
// the classification's, the face luminances the analysis's.
struct CIBDrcWeightInput {
    std::int32_t weight = 0;
    std::int32_t sceneCode = 0;
    std::int32_t faceCount = 0;
    std::int32_t faceMeanY[10] = {};
};
void IICC_drc_CalcFinalDRWeight(CIBDrcWeightInput* record, const CIBPhotoFixFacts& facts, int mode);

void DrcGetStandardToneCurve(int weight, tagGLMMake3DInfo* info, int* standard);
void DrcGetToneCuvreLow(tagGLMMake3DInfo* info, int* standard, int* low);
void Drc1DLUTInterpolation(int* values, int count, int step);
void CIB_Make1DLUTforB(CIBParamPrv* prv, tagGLMMake3DInfo* info);
int IICC_DRC_MakeMaskImage(IICC_DRC_MASKINFO* info);

// ---- Noise reduction ----
struct stIICN_PARAM {
    std::int32_t flatLow = 0, flatHigh = 0;
    std::int32_t textureLow = 0, textureHigh = 0;
    std::int32_t darkLow = 0, darkHigh = 0;
    std::int32_t strength = 0;
    std::int32_t swapThreshold = 0;
    std::int32_t level = 0;
    double gain = 0;
};

void IICN_JudgeArea_Flat(CIBImageY8* grey, CIBImageY8* map);
void IICN_Flat_MakeMask(CIBImageY8* map, CIBImageY8* mask, CIBParamPrv* prv);
void IICN_Sensing(CIBImageY8* grey, CIBImageY8* mask, CIBParamPrv* prv);
void IB_CorrectionMain_NR(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBParamPrv* prv);
void IICN_Init(CIBParamPrv* prv);
void IICN_Main(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBParamPrv* prv);
void IICN_Filter_AveALL(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level);
void IICN_GetParam_Ave(stIICN_PARAM& param);
void IICN_GetParam_SimpleDNR(stIICN_PARAM& param);
void IICN_Filter_Mask(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* drcMask, CIBImageY8* flatMask,
    stIICN_PARAM& param);
void IICN_Filter_SimpleDNR(CIBImageRAW8_8* image, CIBImageY8* drcMask, CIBImageY8* flatMask, stIICN_PARAM& param);

// ---- Backlight ----
class CIBBackLight {
public:
    static void CIBGetAverageLuminance(CIBImageRAW8_8* image, CIBFaceArray* faces, int& imageMean, int& faceMean);
    static void CIBGetAverageLuminance(CIBImageRAW8_8* image, CIBFacePosition* face, int& imageMean,
        int& faceMean);
    static void CIBAverageLuminanceMain(CIBImageRAW8_8* image, CIBFaceArray* faces, int& imageMean,
        int& faceMean);
    static int GetFaceBrightnessAvg(CIBImageRAW8_8* image, CIBQuadrangle* face);
    static void CIBMakeBLCGammaCurve(int imageMean, int faceMean, CIBArray<unsigned short, 256>* curve, int level);
    static void BLC_GenerateCurve(unsigned short input, unsigned short target, CIBArray<unsigned short, 256>* curve);
    static void CalcContactPoint(double a, double b, double jointX, double jointY, double length, double& centreX,
        double& centreY, double& radius, double& startX, double& endX);
    static void CIBCorrectBackLight(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBArray<unsigned short, 256>* curve);
};

// ---- Monotone ----
void IB_Monotone_Conversion(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int hue);

// The hot loops take their vector path when the processor has AVX2; tests
// turn it off to compare both.
void CIBAutoSetVectorKernels(bool allowed);
// Where a loop also has a 512-bit path, it runs when the processor has
// AVX-512 (F, VL, BW, DQ) and the vector path is on; tests turn it off to
// compare it with the 256-bit one.
void CIBAutoSetWideKernels(bool allowed);
