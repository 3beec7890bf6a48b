/*
 * Creates and destroys the private block and offers the calls that read or fill it directly: the
 * job reset, position transform, face results and Exif values. Apart from creation and release,
 * access to the block goes through CIBGuarded or CIBGuardedVoid, which turn exceptions into an
 * error code in the handle. Face queries filter the block's face list by score, and the Exif
 * setters store values in prv.exif, where CIB_IsAdobeRGB can consult them.
 */
#include "CIBParamInterface.h"

#include "CIBFaceDetectFaceAttribute.h"
#include "CIBParamPrv.h"

#include <algorithm>

// Null means failure. The reason goes into param, if there is one, since the return value cannot
// carry it.
CIBParamPrv* CIB_ParamInit(CIBParam* param) noexcept
{
    try {
        return new CIBParamPrv;
    } catch (...) {
        // No exception may cross this entry; building the block fails only for memory.
        if (param)
            param->errorCode = CIBException(CIBException::kNoMemory).getIBResult();
        return nullptr;
    }
}

// The block must come from CIB_ParamInit and be released once. Null is allowed, as delete ignores
// it.
void CIB_ParamExit(void* block) noexcept
{
    delete static_cast<CIBParamPrv*>(block);
}

void CIB_RemoveAllJob(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.jobManager.Reset(); });
}

void CIB_LockJobList(CIBParam* param) noexcept
{
    // The empty body still has an effect: the guard fetches the block first, so a handle without
    // one gets the argument error.
    CIBGuardedVoid(param, [](CIBParamPrv&) {});
}

bool CIB_TransPosition(CIBParam* param, CIBTransInfo& info) noexcept
{
    // A stored code other than 0 or kTransform blocks the transform, and that code stays in place
    // for the caller to read.
    if (param && param->errorCode != 0 && param->errorCode != CIBException::kTransform)
        return false;
    return CIBGuarded(param, false, [&](CIBParamPrv& prv) {
        prv.TransPosition(info);
        // Success clears the stored code. Using param here is fine, because CIBGuarded returns
        // before the body when it is null.
        param->errorCode = 0;
        return true;
    });
}

// The threshold is inclusive: scores 40, 60 and 75 with threshold 60 count as 2.
int CIB_GetFacePosNum(CIBParam* param, int threshold) noexcept
{
    return CIBGuarded(param, 0, [&](CIBParamPrv& prv) {
        int count = 0;
        for (int i = 0; i < prv.faces.GetCount(); ++i)
            count += prv.faces[i].score >= threshold ? 1 : 0;
        return count;
    });
}

int CIB_GetFacePosNum(CIBParam* param) noexcept
{
    return CIB_GetFacePosNum(param, FID_FaceDetectScoreTh);
}

// Uses the same score test as CIB_GetFacePosNum, so that count with the same threshold is the
// array size needed. Faces past maxCount are dropped in list order, not by score.
void CIB_GetFacePos(CIBParam* param, CIBFacePosition* faces, int maxCount, int threshold) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        if (maxCount < 1 || !faces)
            throw CIBException(CIBException::kArgument);
        int written = 0;
        for (int i = 0; i < prv.faces.GetCount() && written < maxCount; ++i) {
            const CIBFacePosition& face = prv.faces[i];
            if (face.score < threshold)
                continue;
            // The write index moves on just for accepted faces, so the output has no gaps. If the
            // first of three faces is skipped, the second lands at index 0.
            CIBFacePosition& target = faces[written++];
            std::copy(face.corners, face.corners + 4, target.corners);
            target.imageLeftEye = face.imageLeftEye;
            target.imageRightEye = face.imageRightEye;
            target.mouth = face.mouth;
            target.score = face.score;
        }
    });
}

void CIB_GetFacePos(CIBParam* param, CIBFacePosition* faces, int maxCount) noexcept
{
    CIB_GetFacePos(param, faces, maxCount, FID_FaceDetectScoreTh);
}

void CIB_GetFaceDetectImageSize(CIBParam* param, int& width, int& height) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        width = prv.faceDetectWidth;
        height = prv.faceDetectHeight;
    });
}

void CIB_SetFaceDetectMode(CIBParam* param, int) noexcept
{
    // The mode is ignored; the call checks just that the handle has a block.
    CIBGuardedVoid(param, [](CIBParamPrv&) {});
}

// Defines a setter that stores the value as given, without a range check.
#define CIB_EXIF_SETTER(name, field)                                                  \
    void name(CIBParam* param, int value) noexcept                                    \
    {                                                                                 \
        CIBGuardedVoid(param, [&](CIBParamPrv& prv) { prv.exif.field = value; });   \
    }

CIB_EXIF_SETTER(CIB_SetExifVersion, version)
CIB_EXIF_SETTER(CIB_SetExifFlash, flash)
CIB_EXIF_SETTER(CIB_SetExifOrientation, orientation)
CIB_EXIF_SETTER(CIB_SetExifExpMode, exposureMode)
CIB_EXIF_SETTER(CIB_SetExifWBMode, whiteBalance)
CIB_EXIF_SETTER(CIB_SetExifSceneCaptureType, sceneCaptureType)
CIB_EXIF_SETTER(CIB_SetExifCustomRendered, customRendered)
CIB_EXIF_SETTER(CIB_SetExifISOSpeedRatings, isoSpeed)
CIB_EXIF_SETTER(CIB_SetExifFileSource, fileSource)
CIB_EXIF_SETTER(CIB_SetExifColorSpace, colorSpace)
#undef CIB_EXIF_SETTER

void CIB_SetExifDateTimeOriginal(CIBParam* param, int date, int time) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        prv.exif.dateTaken = date;
        prv.exif.timeTaken = time;
    });
}

void CIB_SetExifExpTime(CIBParam* param, stCibRational value) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) { prv.exif.exposureTime = value; });
}

void CIB_SetExifGamma(CIBParam* param, stCibRational value) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) { prv.exif.gamma = value; });
}

namespace {

// N comes from the array member that field points to, so the expected count follows the
// declaration in CIBExif.
template <int N>
void setRationals(CIBParam* param, stCibRational (CIBExif::*field)[N], const stCibRational* values, int count)
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        // A wrong count is ignored without an error, and this test precedes the null check: a null
        // array with a wrong count also passes silently.
        if (count != N)
            return;
        if (!values)
            throw CIBException(CIBException::kArgument);
        std::copy(values, values + N, prv.exif.*field);
    });
}

} // namespace

void CIB_SetExifWhitePoint(CIBParam* param, stCibRational* values, int count) noexcept
{
    setRationals(param, &CIBExif::whitePoint, values, count);
}

void CIB_SetExifPrimaryChroma(CIBParam* param, stCibRational* values, int count) noexcept
{
    setRationals(param, &CIBExif::primaryChromaticities, values, count);
}

void CIB_SetExifYCbCrCoef(CIBParam* param, stCibRational* values, int count) noexcept
{
    setRationals(param, &CIBExif::yCbCrCoefficients, values, count);
}

void CIB_SetExifReset(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.exif.init(); });
}

bool CIB_IsAdobeRGB(CIBParam* param) noexcept
{
    return CIBGuarded(param, false, [](CIBParamPrv& prv) { return prv.exif.IsAdobeRGB(); });
}

bool CIB_CheckDeviceType(CIBParam* param, int device, int type) noexcept
{
    return CIBGuarded(param, false, [&](CIBParamPrv&) {
        // The one accepted pair is device 1 with type 0. Another pair answers false and stores the
        // argument error.
        if (device != 1 || type != 0)
            throw CIBException(CIBException::kArgument);
        return true;
    });
}
