#pragma once

#include "CIBExif.h"
#include "CIBParam.h"
#include "CIBQuadrangle.h"
#include "CIBTransPosition.h"

// The functions around a parameter handle that are not job switches. None
// lets a failure leave it: the handle's errorCode keeps the result and the
// function answers 0, false or nothing. Success leaves errorCode as it was.

// A new private block, null on failure (result 2 in the handle).
CIBParamPrv* CIB_ParamInit(CIBParam* param) noexcept;
// Destroys a block; null does nothing.
void CIB_ParamExit(void* block) noexcept;
// All jobs and histories go; sensing results stay marked as done.
void CIB_RemoveAllJob(CIBParam* param) noexcept;
void CIB_LockJobList(CIBParam* param) noexcept;
// Only when errorCode is 0 or 8: every stored position follows the turn or
// crop and errorCode becomes 0. True when done.
bool CIB_TransPosition(CIBParam* param, CIBTransInfo& info) noexcept;

int CIB_GetFacePosNum(CIBParam* param, int threshold) noexcept;
int CIB_GetFacePosNum(CIBParam* param) noexcept;
// At most maxCount faces scoring at least threshold, in list order; kind 3
// for maxCount < 1 or a null array.
void CIB_GetFacePos(CIBParam* param, CIBFacePosition* faces, int maxCount, int threshold) noexcept;
void CIB_GetFacePos(CIBParam* param, CIBFacePosition* faces, int maxCount) noexcept;
void CIB_GetFaceDetectImageSize(CIBParam* param, int& width, int& height) noexcept;
// The mode is not stored: sensing always detects in the normal mode.
void CIB_SetFaceDetectMode(CIBParam* param, int mode) noexcept;

void CIB_SetExifVersion(CIBParam* param, int value) noexcept;
void CIB_SetExifDateTimeOriginal(CIBParam* param, int date, int time) noexcept;
void CIB_SetExifExpTime(CIBParam* param, stCibRational value) noexcept;
void CIB_SetExifFlash(CIBParam* param, int value) noexcept;
void CIB_SetExifOrientation(CIBParam* param, int value) noexcept;
void CIB_SetExifExpMode(CIBParam* param, int value) noexcept;
void CIB_SetExifWBMode(CIBParam* param, int value) noexcept;
void CIB_SetExifSceneCaptureType(CIBParam* param, int value) noexcept;
void CIB_SetExifCustomRendered(CIBParam* param, int value) noexcept;
void CIB_SetExifISOSpeedRatings(CIBParam* param, int value) noexcept;
void CIB_SetExifFileSource(CIBParam* param, int value) noexcept;
void CIB_SetExifColorSpace(CIBParam* param, int value) noexcept;
// The array setters store only with the right count (2, 6, 3); the right
// count with a null array is kind 3.
void CIB_SetExifWhitePoint(CIBParam* param, stCibRational* values, int count) noexcept;
void CIB_SetExifPrimaryChroma(CIBParam* param, stCibRational* values, int count) noexcept;
void CIB_SetExifGamma(CIBParam* param, stCibRational value) noexcept;
void CIB_SetExifYCbCrCoef(CIBParam* param, stCibRational* values, int count) noexcept;
void CIB_SetExifReset(CIBParam* param) noexcept;
bool CIB_IsAdobeRGB(CIBParam* param) noexcept;
// Only (1, 0) is accepted; any other pair is kind 3.
bool CIB_CheckDeviceType(CIBParam* param, int device, int type) noexcept;
