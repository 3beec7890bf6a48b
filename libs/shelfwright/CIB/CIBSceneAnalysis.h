#pragma once

#include "CIBSensingRecords.h"
#include "IICSColorSpaceChange.h"

#include <cstdint>

class CIBFaceArray;
class CIBImageYCC24;
class CIBImagesRAW8_0;
class CIBParamPrv;

// The scene analysis measures the face-detection picture (RGB and YCbCr, one
// size, faces in its coordinates): per-channel statistics of the whole
// picture and of a 6 x 6 grid, highlight and shadow, chroma and hue
// histograms and the colour of up to ten faces. A degenerate picture or an
// unmeasurable face leaves sceneAnalysisValid 0. Kind 3 for a null argument.
void IB_SensingMain_SceneAnalysis(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv, CIBFaceArray& faces);
// Face records of the analysis; kind 16 for a face that covers no pixel or
// when the face-detection size is not recorded.
void CIB_SensingMain_FaceAnalysis(CIBImageYCC24* ycc, CIBParamPrv* prv, CIBFaceArray& faces);

enum _IICS_ANARESULTTYPE : std::int32_t { kIICSWhole = 0, kIICSBlocks = 1 };

// The three passes: RGB on the first descriptor, YCbCr and YCbCr with chroma
// and hue on the third; the second RGB descriptor is the grid's.
void IICS_ImageAnalysis(_IICS_PLANEINFO* rgb, _IICS_PLANEINFO* rgbGrid, _IICS_PLANEINFO* ycc, _ANALYSIS_INFO* info);
void IICS_ImageAnalysis_Part(
    _COLORSPASEINFO* pass, _ANALYSIS_INFO* info, _IICS_ANARESULTTYPE kind, int columns, int rows, int passNumber);

// Statistics of one block's histograms.
struct HST_REQUEST {
    const std::int32_t* histogram;
    std::int32_t channels;
    const std::int32_t* sizes;
    const std::int32_t* starts; // first entry of each channel in histogram
    std::int64_t pixels;
    std::int32_t outputColorType;
    const std::int32_t* cbSums; // per-Y sums (YCbCr only)
    const std::int32_t* crSums;
    // Results per channel, levels as histogram bins.
    std::int32_t maxLevel[7];
    std::int32_t minLevel[7];
    std::int32_t mean[7];
    std::int32_t variance[7];
    std::int32_t highlight, highlightCb, highlightCr;
    std::int32_t shadow, shadowCb, shadowCr;
};
void HST_CalHistogram(HST_REQUEST* request);

// Classification into the scene codes against the class tables.
void IB_SensingMain_SceneClassification(CIBParamPrv* prv);
void IICS_ImageVectorClassification(_ANALYSIS_INFO* analysis, _SCENE_SENSING_RESULT* result);

struct _V_CLASSIFY_RESULT {
    std::int32_t classCount;
    std::int32_t nearestClass;
    std::int32_t nearestDistance;
    std::int32_t nearestScene;
    std::int32_t nearestRatio;
    std::int32_t otherClass;
    std::int32_t otherDistance;
    std::int32_t otherScene;
    std::int32_t otherRatio;
    std::int32_t confidence;
};

struct _V_ALL_CLASS_INFO {
    std::int32_t classCount;
    std::int32_t length;
    const std::uint8_t* sources;
    const std::uint8_t* measures;
    const std::uint8_t* prototypes; // classCount x length
    const std::int32_t* scenes;
    const std::uint8_t* ratios;
};

struct _VECTOR_INFO {
    std::int32_t length;
    std::uint8_t components[8];
};

void IICS_IVC_Init(_V_ALL_CLASS_INFO* classes, bool blocks);
void IICS_IVC_Main(const _V_ALL_CLASS_INFO* classes, const _VECTOR_INFO* vector, _V_CLASSIFY_RESULT* result);
// Whole picture (block < 0) or one block's vector.
void IICS_IVC_Proc(const _ANALYSIS_INFO* analysis, const _V_ALL_CLASS_INFO* classes, int block, _VECTOR_INFO* vector);
int IICS_ImageAnalysis_FaceSize(const _ANALYSIS_INFO* analysis);
// Whole-picture scene from the nearest class and the runner-up.
int IICS_SceneJudge(const _V_CLASSIFY_RESULT* result, int faceCount);

struct _SCENEJUDGE_RESULTINFO {
    std::int32_t blockSummary[kAnalysisBlocks][6]; // max Y, Cb, Cr, R, G, B
    std::int32_t scenes[kAnalysisBlocks];
    std::uint8_t ratios[kAnalysisBlocks];
    std::int32_t confidences[kAnalysisBlocks];
    std::int32_t judgement[4]; // confidence, chosen block, scene, weight
};
void IICS_SceneJudgePart(_SCENEJUDGE_RESULTINFO* info);
void IICS_IVC_Part(const _ANALYSIS_INFO* analysis, _SCENEJUDGE_RESULTINFO* info);
// The block a weight is read from: among blocks not of scene 5.
int IICS_SceneJudge_Extra(const _SCENEJUDGE_RESULTINFO* info);
int IICS_CalcWeightforLandScape(
    const _SCENEJUDGE_RESULTINFO* info, long long s4, long long s5, long long s6, int& block);
int IICS_CalcWeightforNightScape(const _SCENEJUDGE_RESULTINFO* info, long long s4, long long s6, int& block);
int IICS_CalcWeightforUnderExp(const _SCENEJUDGE_RESULTINFO* info, long long s4, long long s6, int& block);

// The class tables (generated data).
extern const std::uint8_t VectorColorSpaceTable[6];
extern const std::uint8_t VectorAnalysisDataTable[6];
extern const std::uint8_t VectorClassAxisTable[98][6];
extern const std::int32_t VectorClassSceneTable[98];
extern const std::uint8_t VectorClassRatioTable[98];
extern const std::uint8_t VectorColorSpaceTable_Part[8];
extern const std::uint8_t VectorAnalysisDataTable_Part[8];
extern const std::uint8_t VectorClassAxisTable_Part[603][8];
extern const std::int32_t VectorClassSceneTable_Part[603];
extern const std::uint8_t VectorClassRatioTable_Part[603];
