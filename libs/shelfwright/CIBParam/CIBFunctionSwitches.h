#pragma once

#include "CIBParam.h"
#include "CIBPoint.h"
#include "CIBQuadrangle.h"
#include "CIBRect.h"

class CIBDebug;

// Job switches of the engine functions: each turns its call into a job entry
// queued for the next run, or a change of the function's history. Failures
// are stored in the handle like every CIB_ function's; nothing escapes.

struct stFuncCurrentInfo {
    bool isEnable = false;
    bool canBack = false;
    bool canForward = false;
};

// Queue an entry only while the function is off, so two calls before a run
// queue two entries.
void CIB_FaceDetectOn(CIBParam* param) noexcept;
void CIB_FaceDetectOff(CIBParam* param) noexcept;
bool CIB_FaceDetectStatus(CIBParam* param) noexcept;
void CIB_SensingForLayoutOn(CIBParam* param) noexcept;
void CIB_SensingForLayoutOff(CIBParam* param) noexcept;
bool CIB_SensingForLayoutStatus(CIBParam* param) noexcept;

// Words 0..3: red-eye flag, Exif flag, custom-rendered flag, scene. A job
// entered whole may set word 4 to 1: the fix then makes no dynamic-range
// correction (the sensing keeps the weight at 0).
void CIB_AutoMendpixOn(CIBParam* param, bool redEye, bool exif, bool customRendered, int scene) noexcept;
// The custom-rendered flag 1 and the scene -1.
void CIB_AutoMendpixOn(CIBParam* param, bool redEye, bool exif) noexcept;
void CIB_AutoMendpixOn(CIBParam* param) noexcept;
void CIB_AutoMendpixOff(CIBParam* param) noexcept;
void CIB_AutoMendpixStatus(CIBParam* param, bool& redEye, bool& exif, bool& customRendered, int& scene,
    stFuncCurrentInfo& info) noexcept;
void CIB_AutoMendpixJobBack(CIBParam* param) noexcept;
void CIB_AutoMendpixJobForward(CIBParam* param) noexcept;

// The functions that keep a level only.
#define CIB_LEVEL_SWITCH_DECLARATIONS(stem, back)                                           \
    void CIB_##stem##On(CIBParam* param, int level) noexcept;                               \
    void CIB_##stem##On(CIBParam* param) noexcept;                                          \
    void CIB_##stem##Off(CIBParam* param) noexcept;                                         \
    void CIB_##stem##Status(CIBParam* param, int& level, stFuncCurrentInfo& info) noexcept; \
    void CIB_##stem##back(CIBParam* param) noexcept;                                        \
    void CIB_##stem##JobForward(CIBParam* param) noexcept;

CIB_LEVEL_SWITCH_DECLARATIONS(AutoRedeyeRemoval, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AutoSmartSkin, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AutoFaceSharpness, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AutoBackLight, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(DCNoiseReduction, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AdjustImageContrast, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AdjustImageBrightness, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AdjustImageSharpness, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AdjustImageShadeoff, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(AdjustImageRemoveGraundwork, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(MonoTrans, JobBack)
CIB_LEVEL_SWITCH_DECLARATIONS(SepiaTrans, JobBakc)
#undef CIB_LEVEL_SWITCH_DECLARATIONS

// The functions that work at positions. On queues a step with its position;
// PosNum counts the steps from the current one back to the oldest, and Pos
// copies at most maxCount of them, the current one first (kind 3 for a
// missing array or maxCount below 1, with nothing written). A red-eye
// rectangle is kept as its two opposite corners, a face position as its
// four corners, a dust circle as its centre with the radius as the level.
#define CIB_POSITION_SWITCH_DECLARATIONS(stem, Position, Area)                              \
    void CIB_##stem##On(CIBParam* param, Position* position, int level) noexcept;          \
    void CIB_##stem##On(CIBParam* param) noexcept;                                         \
    void CIB_##stem##Off(CIBParam* param) noexcept;                                        \
    void CIB_##stem##Status(CIBParam* param, int& level, stFuncCurrentInfo& info) noexcept; \
    void CIB_##stem##JobBack(CIBParam* param) noexcept;                                    \
    void CIB_##stem##JobForward(CIBParam* param) noexcept;                                 \
    int CIB_##stem##PosNum(CIBParam* param) noexcept;                                      \
    void CIB_##stem##Pos(CIBParam* param, int* levels, Area* areas, int maxCount) noexcept;

CIB_POSITION_SWITCH_DECLARATIONS(ManualRedeyeRemoval, CIBRect, CIBRect)
CIB_POSITION_SWITCH_DECLARATIONS(ManualSmartSkin, CIBFacePosition, CIBQuadrangle)
CIB_POSITION_SWITCH_DECLARATIONS(ManualFaceSharpness, CIBFacePosition, CIBQuadrangle)
CIB_POSITION_SWITCH_DECLARATIONS(ManualBackLight, CIBFacePosition, CIBQuadrangle)
#undef CIB_POSITION_SWITCH_DECLARATIONS

void CIB_CorrectionRemoveDustOn(CIBParam* param, CIBCircle* circle) noexcept;
void CIB_CorrectionRemoveDustOn(CIBParam* param) noexcept;
void CIB_CorrectionRemoveDustOff(CIBParam* param) noexcept;
void CIB_CorrectionRemoveDustStatus(CIBParam* param, stFuncCurrentInfo& info) noexcept;
void CIB_CorrectionRemoveDustJobBack(CIBParam* param) noexcept;
void CIB_CorrectionRemoveDustJobForward(CIBParam* param) noexcept;
int CIB_CorrectionRemoveDustPosNum(CIBParam* param) noexcept;
void CIB_CorrectionRemoveDustPos(CIBParam* param, CIBCircle* circles, int maxCount) noexcept;

// Words 0..4: cyan, magenta, yellow, density, method. Status gives zeros
// without a current step.
void CIB_AdjustImageCMYDOn(CIBParam* param, int cyan, int magenta, int yellow, int density, int method) noexcept;
void CIB_AdjustImageCMYDOn(CIBParam* param) noexcept;
void CIB_AdjustImageCMYDOff(CIBParam* param) noexcept;
void CIB_AdjustImageCMYDStatus(CIBParam* param, int& cyan, int& magenta, int& yellow, int& density, int& method,
    stFuncCurrentInfo& info) noexcept;
void CIB_AdjustImageCMYDJobBack(CIBParam* param) noexcept;
void CIB_AdjustImageCMYDJobForward(CIBParam* param) noexcept;

// Six groups of words: brightness, contrast, white, mid and black point (red,
// green, blue, all) and the balance (three). Without a current step Status
// gives 0, 0, 255, 128, 0, 0.
void CIB_RGBFineTuneOn(CIBParam* param, int* brightness, int* contrast, int* white, int* mid, int* black,
    int* balance) noexcept;
void CIB_RGBFineTuneOn(CIBParam* param) noexcept;
void CIB_RGBFineTuneOff(CIBParam* param) noexcept;
void CIB_RGBFineTuneStatus(CIBParam* param, int* brightness, int* contrast, int* white, int* mid, int* black,
    int* balance, stFuncCurrentInfo& info) noexcept;
void CIB_RGBFineTuneJobBack(CIBParam* param) noexcept;
void CIB_RGBFineTuneJobForward(CIBParam* param) noexcept;

// The handle's debug object, owned by the block; null on failure.
CIBDebug* CIB_GetDebugObj(CIBParam* param) noexcept;
