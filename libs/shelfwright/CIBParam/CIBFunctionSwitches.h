#pragma once

#include "CIBParam.h"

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

// Words 0..3: red-eye flag, Exif flag, custom-rendered flag, scene.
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
