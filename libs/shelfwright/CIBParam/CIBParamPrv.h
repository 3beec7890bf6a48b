#pragma once

#include "CIB3DRGB.h"
#include "CIBArray.h"
#include "CIBClassArray.h"
#include "CIBExif.h"
#include "CIBImageBase.h"
#include "CIBImageY8.h"
#include "CIBJobManager.h"
#include "CIBNewDelete.h"
#include "CIBPositionTransducer.h"
#include "CIBQuadrangle.h"
#include "CIBRect.h"
#include "CIBRedEyeParam.h"
#include "CIBRetouchRecords.h"
#include "CIBSensingRecords.h"

#include <cstdint>

class CIBParam;
struct CIBTransInfo;


// The whole-picture part of the image analysis: per channel (red, green,
// blue, Y, Cb, Cr, then four more) its maximum, minimum, mean, variance and
// a spare word; then the highlight and shadow levels with their mean Cb, Cr.
struct CIBAnalysisChannel {
    std::int16_t maxValue = 0;
    std::int16_t minValue = 0;
    std::int16_t meanValue = 0;
    std::int32_t variance = 0;
    std::int32_t spare = 0;
};

struct CIBAnalysisSummary {
    CIBAnalysisChannel channels[10];
    std::int32_t highlightLevel = 0;
    std::int32_t highlightCb = 0;
    std::int32_t highlightCr = 0;
    std::int32_t shadowLevel = 0;
    std::int32_t shadowCb = 0;
    std::int32_t shadowCr = 0;
};

// One tone-corrected face colour; Cb and Cr centred on 0.
struct tagLSEFaceInfo {
    std::int32_t y = 0;
    std::int32_t cb = 0;
    std::int32_t cr = 0;
};


// An object with only a virtual destructor whose address the engine hands
// to the images it works on.
class CIBDebug : public CIBNewDelete {
public:
    virtual ~CIBDebug() = default;
};

// Everything the engine remembers for one parameter handle. Allocated once
// per handle through the library's allocator and cleared in place; only the
// engine reaches its fields. The records of the sensing analyses and of the
// photo correction join the block with those steps.
class CIBParamPrv : public CIBNewDelete {
public:
    static constexpr int kToneEntries = 65281;

    CIBParamPrv();
    // Builds the members without Initialize; the library does not use it.
    explicit CIBParamPrv(CIBParam* owner);
    ~CIBParamPrv();
    CIBParamPrv(const CIBParamPrv&) = delete;
    CIBParamPrv& operator=(const CIBParamPrv&) = delete;

    void Initialize();
    void ParamClear();
    // Exchanges with another block every field ParamClear resets, and the
    // red-eye settings and Exif values a restored correction record brings
    // back. Allocates nothing, so a block built aside replaces these fields
    // whole or not at all.
    void SwapRestoredFields(CIBParamPrv& other) noexcept;
    // A new picture: the face mask of the automatic face sharpness is
    // rebuilt when that correction is in effect.
    void ChangeSizeClear();

    void JobNewEntry(const CIBParamJobInfo& info) { jobManager.setNewJobList(info); }
    void JobNewEntry(int kind, int level, const CIBQuadrangle& position);
    void JobEnable(int kind) { jobManager.JobOn(kind); }
    void JobDisable(int kind) { jobManager.JobOff(kind); }
    bool JobIsEnable(int kind) const { return jobManager.isJobOn(kind); }
    bool JobCanBack(int kind) const { return jobManager.canBack(kind); }
    bool JobCanForward(int kind) const { return jobManager.canForward(kind); }
    void JobBack(int kind) { jobManager.currentJobBack(kind); }
    void JobForward(int kind) { jobManager.currentJobForward(kind); }
    int JobGetLevel(int kind);
    CIBQuadrangle* JobGetPosition(int kind);
    int* JobGetData(int kind);
    void JobGetLevelList(int kind, CIBArray<int, 256>& list);
    void JobGetPositionList(int kind, CIBClassArray<CIBQuadrangle, 256>& list);
    void JobGetDataList(int kind, CIBArray<int*, 256>& list);
    int JobGetLevelStatus(int kind);
    int* JobGetDataStatus(int kind);
    void JobGetJobInfoStatus(int kind, CIBJobInfoArray& list) { jobManager.getJobStatus(kind, list); }

    // Every stored position follows a turn, crop or resize; kind 8 for
    // invalid parameters, before anything moves.
    bool TransPosition(const CIBTransInfo& info);

    CIBImageBase::colorSpace_t colorSpace = CIBImageBase::kSpaceUnset;
    CIBImageY8 greyWork[4];
    // The serial of the sensing set (CIBParamPrvImage) whose grey image the
    // flat mask in greyWork[3] was made from; 0 for none.
    std::uint64_t flatMaskOf = 0;
    CIBJobManager jobManager;
    CIBFaceArray faces;
    std::int32_t faceDetectWidth = 0;
    std::int32_t faceDetectHeight = 0;
    std::int32_t faceLuminance = 0;
    std::int32_t imageLuminance = 0;
    std::int32_t manualImageLuminance = 0;
    std::int32_t dynamicRangeWeight = 0;
    std::uint8_t photoFixSwitches[5] = {};
    std::int32_t exifSwitch = -1;
    std::int32_t sceneOverride = -1;
    // 1 when the automatic fix's job asks for no dynamic-range correction.
    std::int32_t drcRefused = -1;
    std::int32_t whiteBalance = 0;
    std::int32_t exposureMode = 0;
    std::int32_t flashFired = 0;
    std::int32_t exposureTime = 0;
    std::int32_t sceneType = 0;
    std::int32_t sceneConfidence = 0;
    CIBRedEyeParam autoFixRedEyeParam;
    CIBClassArray<CIBRect, 256> autoFixRedEyes;
    std::int32_t autoFixRedEyeCount = 0;
    CIBArray<int, 256> faceBlurValues;
    CIBArray<int, 256> allFaceChannels;
    CIBArray<int, 256> partValueLists[3];
    CIBFaceArray profileFaces;
    CIBArray<int, 256> profileChannels;
    _SCENE_SENSING_RESULT sceneSensingResult{};
    // Written only by the light-source sensing (10000: unusable); a new
    // result set leaves it.
    std::int32_t lseSensingValue = 0;
    CIBAnalysisSummary analysisSummary;
    std::int32_t analysisBlockValues[6][6] = {};
    std::int32_t autoBacklightValue = 0;
    // The light-source estimation's results and the parameters made from them.
    CIBArray<tagLSEFaceInfo, 256> lseFaceInfo;
    _ANALYSIS_INFO analysisInfo{};
    double lseCancelMatrix[9] = {};
    double lseCancelWeight[256] = {};
    std::int32_t lseSkin[6] = {};
    std::int32_t lseHighlight[6] = {};
    double lseAdaptRatio = 0;
    double lseAdaptWhite[3] = {};
    std::int32_t lseReliability = 0;
    std::int32_t lseIndoorReliability = 0;
    double dynamicRangeRatio = 0;
    std::int32_t lseBlockHighlights[36][3] = {};
    CIB3DRGB lutA;
    CIB3DRGB lutB;
    CIBArray<unsigned short, 256> toneTable;
    CIBRedEyeParam redEyeParam;
    CIBClassArray<CIBRect, 256> redEyes;
    std::int32_t redEyeCount = 0;
    double* rgbToneTables[3] = {};
    CIBArray<unsigned short, 256> autoBacklightCurve;
    CIBArray<unsigned short, 256> manualBacklightCurve;
    CIBImageY8 blurGrey;
    // Set by a caller whose runs only feed a screen-sized preview: the
    // background blur then takes its quick form. Not part of the restored
    // state.
    bool quickPreview = false;
    CIBExif exif;
    CIBPositionTransducer transducer;
    CIBDebug debug;

    // The face-sharpness map of the automatic job, and the work table of the
    // manual corrections.
    UsmTable faceUsm;
    UsmTable workUsm;

private:
    void allocateToneTables();
    void freeToneTables() noexcept;
};
