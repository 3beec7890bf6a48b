/*
 * Drives a picture through sensing, parameter preparation and three correction stages, choosing
 * the steps from the job manager's pending and done flag words. One route only senses, one works
 * over three cached stage images and repeats as little as it can, and CIB_ExecFinal applies
 * everything straight to a copy of the source. They share the parameter block with its faces, job
 * manager and coordinate transducer. IB_SetImageMain has to come before the first two routes,
 * since it makes the sensing images and names the cache's source; the final route makes its own
 * sensing images. A run that throws drops its pending jobs before passing the exception on.
 */
#include "CIBSequentialControl.h"

#include "CIBCorrectionAuto.h"
#include "CIBCorrectionStages.h"
#include "CIBFaceDetectFaceAttribute.h"
#include "CIBImagesDIB8_0.h"
#include "CIBParam.h"
#include "CIBParamPrv.h"
#include "CIBParamPrvImage.h"
#include "CIBRedEyeCorrectAuto.h"
#include "CIBSceneAnalysis.h"
#include "CIBSensingBlurDetection.h"
#include "CIBToneSensing.h"

#include <algorithm>

namespace {

constexpr int kRedEyeShortSide = 1200;
constexpr int kFaceShortSide = 640;
constexpr int kGreyShortSide = 768;
constexpr int kLongSideCap = 10000;

int roundHalfUp(double value)
{
    return IBTruncToInt(value + 0.5);
}

// The size with the short side set to `side`, aspect kept.
void shortSideSize(int width, int height, int side, int& outWidth, int& outHeight)
{
    // For 3000 x 2000 and side 640 the width becomes 3000 * 640 / 2000 = 960 and the height 640.
    // Equal sides take the second branch and give a square.
    if (width < height) {
        outWidth = side;
        outHeight = roundHalfUp(double(height) * side / width);
    } else {
        outWidth = roundHalfUp(double(width) * side / height);
        outHeight = side;
    }
}

// A reduced sensing image: box average from the red-eye image when that is
// large enough, else nearest neighbour to the size made from the source,
// whose long side stays within 10000.
void sensingSize(int width, int height, int redEyeShort, int side, int& outWidth, int& outHeight, bool& averaged)
{
    // The red-eye image must be larger than the target, not equal to it: for side 640 a short side
    // of 641 is averaged and 640 is not. When averaging, the output size is left alone and
    // CIB_SensingSizes fills it in.
    averaged = redEyeShort >= side + 1;
    if (averaged)
        return;
    shortSideSize(width, height, side, outWidth, outHeight);
    // Very long pictures give up short-side size to keep the cap. A 12500 x 400 source at side 640
    // comes to 20000 x 640, the divisor is 2, and the result is 10000 x 320.
    const int longSide = std::max(outWidth, outHeight);
    if (longSide > kLongSideCap) {
        const double divisor = double(longSide) / kLongSideCap;
        outWidth = IBTruncToInt(outWidth / divisor);
        outHeight = IBTruncToInt(outHeight / divisor);
    }
}

void makeReduced(CIBImagesRAW8_0& redEye, int side, int width, int height, bool averaged, CIBImagesRAW8_0& out)
{
    // Both ways read the red-eye image, so it has to exist first. The averaging call gets only the
    // short side; width and height matter to the nearest-neighbour call alone.
    if (averaged)
        redEye.ResizeAveShortFix(&out, side);
    else
        redEye.ResizeNN(&out, width, height);
}

CIBParamPrv& blockOf(CIBParam& param)
{
    return *param.GetHandle();
}

void clampPoint(CIBPoint& point, int width, int height)
{
    // Both ends are included, so a coordinate equal to the width or height is kept.
    point.x = std::clamp(point.x, 0, width);
    point.y = std::clamp(point.y, 0, height);
}

// faces := the given faces' positions and scores, clamped to the
// face-detection image and converted to source coordinates.
void keepFaces(CIBParamPrv& prv, const CIBParamPrvImage& images, const CIBFaceAttributeArray& from, int minimumScore,
    bool useThreshold)
{
    const int width = images.faceImage.GetWidth();
    const int height = images.faceImage.GetHeight();
    // The list is replaced, not extended, so a second call in one run overrides what the first one
    // kept.
    prv.faces.RemoveAll();
    for (int i = 0; i < from.GetCount(); ++i) {
        const CIBFaceAttribute& face = from[i];
        if (useThreshold && face.score < minimumScore)
            continue;
        CIBFacePosition kept = face.getFacePositon();
        // Clamping has to come before the conversion below, because the limits are those of the
        // face-detection image and not of the source.
        for (CIBPoint& corner : kept.corners)
            clampPoint(corner, width, height);
        clampPoint(kept.imageLeftEye, width, height);
        clampPoint(kept.imageRightEye, width, height);
        clampPoint(kept.mouth, width, height);
        prv.faces.InsertAt(prv.faces.GetCount(), kept);
    }
    prv.faceDetectWidth = width;
    prv.faceDetectHeight = height;
    prv.transducer.transToSrcImageSize(prv.faces);
}

void detectFaces(CIBParamPrvImage& images, CIBParamPrv& prv, int word, CIBFaceAttributeArray& allFaces)
{
    CIBImagesDIB8_0 dib;
    images.faceImage.CopyTo(&dib);
    CIBFaceDetectFaceAttribute adapter;
    adapter.setKVDOption(&dib, "normalMode");
    CIBFaceAttributeArray detected;
    adapter.KVD_detectFace(&dib, &detected);

    // Profile faces go to their own lists, which grow run after run; only
    // the faces added now are converted to source coordinates.
    const int profileStart = prv.profileFaces.GetCount();
    // The index stays put after a removal, since the next face has moved into that place.
    for (int i = 0; i < detected.GetCount();) {
        const CIBFaceAttribute& face = detected[i];
        if (face.channel == 8 || face.channel == 16) {
            prv.profileFaces.InsertAt(prv.profileFaces.GetCount(), face.getFacePositon());
            prv.profileChannels.InsertAt(prv.profileChannels.GetSize(), face.channel);
            detected.RemoveAt(i);
        } else {
            ++i;
        }
    }
    if (prv.profileFaces.GetCount() > profileStart) {
        CIBFaceArray added;
        // The new faces are converted in a list of their own and written back. Converting the
        // whole profile list would scale the faces of earlier runs a second time.
        for (int i = profileStart; i < prv.profileFaces.GetCount(); ++i)
            added.InsertAt(added.GetCount(), prv.profileFaces[i]);
        prv.transducer.transToSrcImageSize(added);
        for (int i = 0; i < added.GetCount(); ++i)
            prv.profileFaces.SetAt(profileStart + i, added[i]);
    }

    if (word & 0x200) {
        // These lists are appended to and not cleared here, with one value from each remaining
        // face going into each of the three lists.
        for (int i = 0; i < detected.GetCount(); ++i) {
            for (int v = 0; v < 3; ++v)
                prv.partValueLists[v].InsertAt(prv.partValueLists[v].GetSize(), detected[i].partValues[v]);
        }
    }
    // The copy is taken before the score threshold applies, so the 0x100 step of CIB_SensingMain
    // can bring back the low-scoring faces. Profile faces are already gone from it.
    allFaces.CopyFrom(detected);
    keepFaces(prv, images, detected, GLM_FaceDetectScoreTh, true);
}

// The red-eye detection of one list, in red-eye image coordinates, with
// the found rectangles brought back to source size.
void detectRedEyes(CIBParamPrvImage& images, CIBParamPrv& prv, CIBClassArray<CIBRect, 256>& eyes, int& count,
    CIBRedEyeParam& param, bool forAutoFix)
{
    eyes.RemoveAll();
    CIBFaceArray converted;
    // The faces are stored in source coordinates, so they are converted for the detector. They
    // must come from a face detection in this run or an earlier one.
    prv.transducer.transToRedEyeSize(prv.faces, converted);
    CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&images.redEyeImage, &eyes, count, &converted, &param, forAutoFix);
    prv.transducer.transToSrcImageSize(eyes);
}

// The backlight's luminance means on the face-detection image: the image
// mean with the detected faces' mean (0x10), or with the mean of the manual
// job's position (0x20). The block keeps the image mean in faceLuminance,
// the automatic face mean in imageLuminance and the manual one in
// manualImageLuminance, as the parameter stage reads them.
void measureBacklight(CIBParamPrvImage& images, CIBParamPrv& prv, int word)
{
    CIBImageRAW8_8 work(images.faceImage.GetColorSpace());
    work.CopyFrom(&images.faceImage);
    if (word & 0x10) {
        CIBFaceArray converted;
        prv.transducer.transToFaceDetectSize(prv.faces, converted);
        CIBBackLight::CIBGetAverageLuminance(&work, &converted, prv.faceLuminance, prv.imageLuminance);
    }
    // Bit 0x20 without a manual backlight position measures nothing and leaves the earlier values
    // standing.
    const CIBQuadrangle* position = (word & 0x20) ? prv.JobGetPosition(kJobManualBackLight) : nullptr;
    if (position) {
        CIBFaceArray manual, converted;
        CIBFacePosition face;
        // Only the quadrangle part is assigned; the eye and mouth points keep their defaults, as a
        // manual position has none.
        static_cast<CIBQuadrangle&>(face) = *position;
        manual.InsertAt(0, face);
        prv.transducer.transToFaceDetectSize(manual, converted);
        CIBFacePosition atSensingSize = converted[0];
        CIBBackLight::CIBGetAverageLuminance(&work, &atSensingSize, prv.faceLuminance, prv.manualImageLuminance);
    }
}

} // namespace

// Works out the sizes without touching pixels. A 4000 x 3000 source gives a red-eye image of 1600
// x 1200, a face image of 853 x 640 and a grey image of 1024 x 768, both averaged. An 800 x 600
// source keeps its size for red-eye, and the other two are enlarged from it to the same 853 x 640
// and 1024 x 768 by nearest neighbour.
CIBSensingSizes CIB_SensingSizes(int width, int height)
{
    CIBSensingSizes sizes{};
    if (std::min(width, height) > kRedEyeShortSide)
        shortSideSize(width, height, kRedEyeShortSide, sizes.redEyeWidth, sizes.redEyeHeight);
    else {
        sizes.redEyeWidth = width;
        sizes.redEyeHeight = height;
    }
    const int redEyeShort = std::min(sizes.redEyeWidth, sizes.redEyeHeight);
    sensingSize(width, height, redEyeShort, kFaceShortSide, sizes.faceWidth, sizes.faceHeight, sizes.faceAveraged);
    // An averaged image is made from the red-eye image, so its size follows from that image's
    // rounded size and not from the source.
    if (sizes.faceAveraged)
        shortSideSize(sizes.redEyeWidth, sizes.redEyeHeight, kFaceShortSide, sizes.faceWidth, sizes.faceHeight);
    sensingSize(width, height, redEyeShort, kGreyShortSide, sizes.greyWidth, sizes.greyHeight, sizes.greyAveraged);
    if (sizes.greyAveraged)
        shortSideSize(sizes.redEyeWidth, sizes.redEyeHeight, kGreyShortSide, sizes.greyWidth, sizes.greyHeight);
    return sizes;
}

void CIB_MakeSencingImage(CIBImageBase& source, CIBParamPrvImage& images, CIBParam& param)
{
    CIBParamPrv& prv = blockOf(param);
    const int width = source.GetWidth();
    // A negative height counts by its magnitude; a zero size is refused below, which also keeps
    // the size calculations from dividing by zero.
    const int height = source.GetHeight() < 0 ? -source.GetHeight() : source.GetHeight();
    if (width < 1 || height < 1)
        throw CIBException(CIBException::kArgument);
    const CIBSensingSizes sizes = CIB_SensingSizes(width, height);

    // This image comes first because the face and grey images are both reduced from it.
    images.redEyeImage.ResizeNNFrom(&source, sizes.redEyeWidth, sizes.redEyeHeight);
    makeReduced(images.redEyeImage, kFaceShortSide, sizes.faceWidth, sizes.faceHeight, sizes.faceAveraged,
        images.faceImage);
    images.faceImage.CopyTo(&images.faceYcc);
    prv.faceDetectWidth = images.faceImage.GetWidth();
    prv.faceDetectHeight = images.faceImage.GetHeight();

    {
        // The block releases the intermediate planes as soon as the grey image is made.
        CIBImagesRAW8_0 grey;
        makeReduced(images.redEyeImage, kGreyShortSide, sizes.greyWidth, sizes.greyHeight, sizes.greyAveraged, grey);
        grey.CopyTo(&images.greyImage);
    }

    // Later conversions between sensing, source and stage coordinates depend on these sizes. The
    // temp size starts as the source size, which suits CIB_ExecFinal; a full run replaces it with
    // the size of its cache slots.
    prv.transducer.setFaceDetSize(images.faceImage.GetWidth(), images.faceImage.GetHeight());
    prv.transducer.setRedEyeDetSize(images.redEyeImage.GetWidth(), images.redEyeImage.GetHeight());
    prv.transducer.setSrcImageSize(width, height);
    prv.transducer.setTempImageSize(width, height);
}

void IB_SetImageMain(CIBImageBase& source, CIBImageRAW8_8& working, CIBParamPrvImage& images, int shortSide,
    CIBParam& param)
{
    CIBParamPrv& prv = blockOf(param);
    prv.ChangeSizeClear();

    const int width = source.GetWidth();
    const int height = source.GetHeight() < 0 ? -source.GetHeight() : source.GetHeight();
    if (shortSide <= 0) {
        working.CopyFrom(&source);
    } else {
        int targetWidth = width;
        int targetHeight = height;
        // The working image is only ever reduced. With short side 600 a 4000 x 3000 source becomes
        // 800 x 600, while an 800 x 500 source keeps its size.
        if (shortSide < std::min(width, height)) {
            if (width < height) {
                targetHeight = IBTruncToInt(double(height) * shortSide / width + 0.5);
                targetWidth = shortSide;
            } else {
                targetWidth = IBTruncToInt(double(width) * shortSide / height + 0.5);
                targetHeight = shortSide;
            }
        }
        working.ResizeNNFrom(&source, targetWidth, targetHeight);
    }
    // Sensing works from the source and not from the reduced working image, so a small preview
    // does not cost the detectors any detail.
    CIB_MakeSencingImage(source, images, param);
    // This also marks the cache as unfilled, so the next full run copies the new picture. Only the
    // pointer is kept, so working has to stay alive as long as the cache may be filled from it.
    images.setCacheSource(&working);
}

// Runs the sensing steps whose bits are set in word. Face detection comes first because scene
// analysis, red-eye detection and the backlight means all read the faces it stores; without bit
// 0x1 they use the faces of an earlier run.
void CIB_SensingMain(CIBParamPrvImage* images, CIBParam* param, int word)
{
    if (!images || !param)
        throw CIBException(CIBException::kArgument);
    CIBParamPrv& prv = blockOf(*param);

    CIBFaceAttributeArray allFaces;
    if (word & 0x1)
        detectFaces(*images, prv, word, allFaces);

    if (word & 0x2) {
        CIBFaceArray converted;
        prv.transducer.transToFaceDetectSize(prv.faces, converted);
        IB_SensingMain_SceneAnalysis(&images->faceImage, &images->faceYcc, &prv, converted);
    }
    if ((word & 0x4) && CIBImageFixApplies(prv)) {
        const int* data = prv.JobGetData(kJobAutoMendpix);
        const int exifSwitch = data[1] == 1 ? 1 : 0;
        const int drcRefused = data[4] == 1 ? 1 : 0;
        // Bit 0x4 comes up again with each new automatic fix, but classification and sensing are
        // repeated only if one of these three settings differs from the stored one. Otherwise the
        // earlier result stands.
        if (prv.exifSwitch != exifSwitch || prv.sceneOverride != data[3] || prv.drcRefused != drcRefused) {
            prv.exifSwitch = exifSwitch;
            prv.sceneOverride = data[3];
            prv.drcRefused = drcRefused;
            IB_SensingMain_SceneClassification(&prv);
            IB_SensingMain_Sensing(&images->faceImage, &images->faceYcc, &prv);
        }
    }
    // This search fills lists of its own, apart from the red-eye job's. It is skipped when that
    // job's search (0x8) is in the same run, and it needs Exif flash bit 0, which says that the
    // flash fired.
    if ((word & 0x40) && !(word & 0x8) && CIBImageFixApplies(prv) && prv.JobGetData(kJobAutoMendpix)[0] == 1
        && (prv.exif.flash & 1))
        detectRedEyes(*images, prv, prv.autoFixRedEyes, prv.autoFixRedEyeCount, prv.autoFixRedEyeParam, true);
    if (word & 0x8)
        detectRedEyes(*images, prv, prv.redEyes, prv.redEyeCount, prv.redEyeParam, false);
    if (word & (0x10 | 0x20))
        measureBacklight(*images, prv, word);

    // This has to stay last: it replaces the thresholded faces with all non-profile ones, low
    // scores included, and the steps above must not see those. It needs the detection of this same
    // run, as allFaces is empty without bit 0x1.
    if ((word & 0x100) && (word & 0x1)) {
        keepFaces(prv, *images, allFaces, 0, false);
        prv.allFaceChannels.RemoveAll();
        // With the threshold off no face was left out, so channel i belongs to face i.
        for (int i = 0; i < allFaces.GetCount(); ++i)
            prv.allFaceChannels.InsertAt(prv.allFaceChannels.GetSize(), allFaces[i].channel);
        if (word & 0x80) {
            CIBFaceArray converted;
            prv.transducer.transToRedEyeSize(prv.faces, converted);
            CIBSensingBlurDetection::FaceBlurDetection(&images->redEyeImage, &converted, &prv);
        }
    }
}

void CIB_ExecMain(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images)
{
    CIBParamPrv& prv = blockOf(*param);
    // The first picture fixes the colour space of the parameter block; a later one with another
    // space is refused.
    if (prv.colorSpace != working->GetColorSpace()) {
        if (prv.colorSpace != CIBImageBase::kSpaceUnset)
            throw CIBException(CIBException::kArgument);
        prv.colorSpace = working->GetColorSpace();
    }
    CIBProcessFlag* added = prv.jobManager.getNewJobFlg();
    CIBProcessFlag* done = prv.jobManager.getJobFlg();
    if (!added || !done)
        throw CIBException(CIBException::kArgument);
    const int addedSensing = added->getFlg(CIBProcessFlag::kSensing);
    // Steps already done are left out, except those in 0x64 (0x4, 0x20 and 0x40), which depend on
    // job settings and run whenever asked for. With 0x47 added and 0x1 done, 0x46 runs; once 0x47
    // is done, the same request runs 0x44.
    const int run = addedSensing & (0x64 | ~done->getFlg(CIBProcessFlag::kSensing));
    if (run)
        CIB_SensingMain(images, param, run);
    done->setFlg(CIBProcessFlag::kSensing, done->getFlg(CIBProcessFlag::kSensing) | addedSensing);
    // The pending entries are dropped without reaching a history, as this route applies no
    // correction.
    prv.jobManager.clearNewJobInfo();
}

void CIB_Exec(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBProgressFunction progress,
    void* user)
{
    if (!param || !working || !images)
        throw CIBException(CIBException::kArgument);
    // The block is fetched outside the try because the handler needs it too.
    CIBParamPrv& prv = blockOf(*param);
    try {
        CIB_ExecMain(param, working, images);
    } catch (...) {
        // Whatever ends the run, the job list must not keep the half-entered job; the caller reports it.
        prv.jobManager.clearNewJobInfo();
        throw;
    }
    if (progress)
        progress(100, user);
}

void CIB_ExifControl(CIBParamPrv* prv)
{
    if (!prv)
        throw CIBException(CIBException::kArgument);
    const CIBExif& exif = prv->exif;
    const _SCENE_SENSING_RESULT& scene = prv->sceneSensingResult;
    // Exif values count only when the job asks for them and the version lies in 220 to 299.
    // Otherwise the camera fields are zeroed and the scene comes from the analysis, provided its
    // confidence is above 30; at 30 or less the scene is 0.
    if (prv->exifSwitch != 1 || exif.version < 220 || exif.version > 299) {
        prv->flashFired = prv->exposureTime = prv->whiteBalance = prv->exposureMode = 0;
        prv->sceneConfidence = scene.confidence;
        prv->sceneType = scene.confidence > 30 ? scene.finalScene : 0;
    } else {
        // Indexed by the Exif scene capture type: type 2 gives scene 1, for example, with full
        // confidence. A type outside 0 to 3 falls back to the analysis, here without the threshold
        // of 30.
        static constexpr int kSceneByCapture[4] = {0, 5, 1, 4};
        if (exif.sceneCaptureType >= 0 && exif.sceneCaptureType <= 3) {
            prv->sceneType = kSceneByCapture[exif.sceneCaptureType];
            prv->sceneConfidence = 100;
        } else {
            prv->sceneType = scene.finalScene;
            prv->sceneConfidence = scene.confidence;
        }
        prv->exposureMode = exif.exposureMode >= 0 && exif.exposureMode <= 2 ? exif.exposureMode : 0;
        prv->whiteBalance = exif.whiteBalance >= 0 && exif.whiteBalance <= 1 ? exif.whiteBalance : 0;
        const stCibRational& time = exif.exposureTime;
        // Both parts must be positive, which also rules out a division by zero; anything else is
        // stored as 0.
        prv->exposureTime = time.numerator > 0 && time.denominator > 0 ? time.numerator / time.denominator : 0;
        // The listed values all have bit 0 set, but not every such value is listed: 0x03 counts as
        // not fired here, while the check in CIB_SensingMain looks at bit 0 alone.
        static constexpr int kFired[] = {0x01, 0x05, 0x07, 0x09, 0x0D, 0x0F, 0x19, 0x1D, 0x1F, 0x41, 0x45, 0x47,
            0x49, 0x4D, 0x4F, 0x59, 0x5D, 0x5F};
        prv->flashFired = std::find(std::begin(kFired), std::end(kFired), exif.flash) != std::end(kFired) ? 1 : 0;
    }
    // A negative override means none. Any other value wins over both Exif and analysis, but leaves
    // sceneConfidence as set above; values over 3 give scene 0.
    if (prv->sceneOverride < 0)
        return;
    static constexpr int kSceneByOverride[4] = {0, 5, 1, 4};
    prv->sceneType = prv->sceneOverride <= 3 ? kSceneByOverride[prv->sceneOverride] : 0;
}

void CIB_FinalSCT(CIBParamPrv*) {}

// Decides whether a stage can go on from its cached image. Steps are applied in bit order, so new
// steps may be laid over the cached ones only if they all come after them; otherwise the stage
// starts again with old and new steps together.
void CIBSetFlag(int added, int done, int cached, int& out, bool& reuse)
{
    // An overlap means that a step already in the image has new settings, as after an undo to an
    // older entry. A cached word unlike done means that the image holds other steps than the jobs
    // call for, as when a kind was switched off.
    if ((added & done) != 0 || done != cached) {
        reuse = false;
        out = added | done;
        return;
    }
    if (added == 0) {
        reuse = true;
        out = 0;
        return;
    }
    // The length is the position of the highest done bit. With done 0x6 it is 3 and the mask below
    // is 0x7: adding 0x10 reuses the image and runs 0x10 alone, while adding 0x1 starts again with
    // 0x7. With nothing done the mask is 0, so any step can be added.
    int length = 0;
    if (done >= 0) {
        for (unsigned bits = static_cast<unsigned>(done); bits; bits >>= 1)
            ++length;
    }
    // Shifting a 32-bit value by 32 is undefined, hence the separate case.
    const unsigned below = length >= 32 ? 0xFFFFFFFFu : (1u << length) - 1u;
    if ((static_cast<unsigned>(added) & below) == 0) {
        reuse = true;
        out = added;
    } else {
        reuse = false;
        out = added | done;
    }
}

void CIBMakeFlag(CIBParamPrvImage* images, CIBParam* param, CIBProcessFlag& words, bool* reuse, int* extra)
{
    if (!images || !param || !reuse || !extra)
        throw CIBException(CIBException::kArgument);
    CIBParamPrv& prv = blockOf(*param);
    const CIBProcessFlag* added = prv.jobManager.getNewJobFlg();
    const CIBProcessFlag* done = prv.jobManager.getJobFlg();
    using F = CIBProcessFlag;
    auto n = [&](F::JobFlag_t w) { return added->getFlg(w); };
    auto d = [&](F::JobFlag_t w) { return done->getFlg(w); };
    CIBTempImage& cache = images->stageCache();
    // The same rule as in CIB_ExecMain, so both routes agree on which sensing steps are repeated.
    words.setFlg(F::kSensing, n(F::kSensing) & (0x64 | ~d(F::kSensing)));
    // Of the make-param bits that the job table sets, only 0x10 is missing from 0x7E9, so it alone
    // is skipped once done; the others run each time they are added.
    words.setFlg(F::kMakeParam, n(F::kMakeParam) & (0x7E9 | ~d(F::kMakeParam)));
    int out = 0;
    CIBSetFlag(n(F::kCorrect), d(F::kCorrect), cache.getTempImageFlag(CIBTempImage::kCorrect), out, reuse[0]);
    words.setFlg(F::kCorrect, out);
    // A change in this stage changes the input of the next one, so the next starts again with all
    // its steps even when this stage could reuse its own image. The same holds one stage further
    // on.
    if (n(F::kCorrect) != 0 || !reuse[0]) {
        reuse[1] = false;
        words.setFlg(F::kAdjustLate, n(F::kAdjustLate) | d(F::kAdjustLate));
    } else {
        CIBSetFlag(n(F::kAdjustLate), d(F::kAdjustLate), cache.getTempImageFlag(CIBTempImage::kAdjustLate), out,
            reuse[1]);
        words.setFlg(F::kAdjustLate, out);
    }
    if (n(F::kAdjustLate) != 0 || !reuse[1]) {
        reuse[2] = false;
        words.setFlg(F::kAdjustFast, n(F::kAdjustFast) | d(F::kAdjustFast));
    } else {
        CIBSetFlag(n(F::kAdjustFast), d(F::kAdjustFast), cache.getTempImageFlag(CIBTempImage::kAdjustFast), out,
            reuse[2]);
        words.setFlg(F::kAdjustFast, out);
    }
    extra[0] = extra[1] = extra[2] = 0;
}

namespace {

void fixColourSpace(CIBParamPrv& prv, CIBImageBase::colorSpace_t space)
{
    if (prv.colorSpace != space) {
        if (prv.colorSpace != CIBImageBase::kSpaceUnset)
            throw CIBException(CIBException::kArgument);
        prv.colorSpace = space;
    }
}

// One stage over its cache slot: reused as it is, or started again from the
// input slot (or the working image). A stage with nothing to do after the
// first leaves its slot standing for its input: no copy of the pixels.
template <typename Stage>
void runStage(CIBTempImage& cache, CIBTempImage::TempImg_t slot, CIBImageRAW8_8& input, int word, bool reuse,
    Stage&& stage)
{
    CIBImageRAW8_8& image = *cache.getTempIamge(slot);
    // A zero word with reuse falls through both branches: the slot and its flag already match the
    // jobs.
    if (word != 0) {
        int flag = word;
        // On reuse the word holds only the added steps, so the flag needs the union. A slot at 0x6
        // that runs 0x10 is marked 0x16, which is what the done word shows once the job is
        // recorded.
        if (reuse)
            flag = cache.getTempImageFlag(slot) | word;
        // A reused pass-through slot holds its input's pixels, unchanged
        // since, as the reuse says.
        if (!reuse || cache.isPassThrough(slot))
            cache.setTempImage(slot, input);
        stage(image);
        cache.setTempImageFlag(slot, flag);
    } else if (!reuse) {
        // The first slot always gets real pixels, so there is an image behind any later slot that
        // passes through.
        if (slot == CIBTempImage::kCorrect)
            cache.setTempImage(slot, input);
        else
            cache.passThrough(slot);
        cache.setTempImageFlag(slot, 0);
    }
}

void fullRun(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBProgressFunction progress,
    void* user)
{
    CIBParamPrv& prv = blockOf(*param);
    fixColourSpace(prv, working->GetColorSpace());
    CIBProcessFlag words;
    bool reuse[3] = {};
    int extra[3] = {};
    // This must come before the runs below, since it compares the words with the flags the slots
    // carry from the previous run.
    CIBMakeFlag(images, param, words, reuse, extra);
    CIBTempImage& cache = images->stageCache();
    CIBImageRAW8_8* slots[3] = {cache.getTempIamge(CIBTempImage::kCorrect),
        cache.getTempIamge(CIBTempImage::kAdjustLate), cache.getTempIamge(CIBTempImage::kAdjustFast)};
    for (CIBImageRAW8_8* slot : slots) {
        if (!slot || !slot->GetImagePtr())
            throw CIBException(CIBException::kUnexpected);
    }
    // The corrections work at cache size, so positions have to be converted to that size and not
    // to the source's.
    prv.transducer.setTempImageSize(slots[0]->GetWidth(), slots[0]->GetHeight());

    using F = CIBProcessFlag;
    // Sensing comes before parameter preparation, which reads its results, such as the backlight
    // means.
    if (words.getFlg(F::kSensing))
        CIB_SensingMain(images, param, words.getFlg(F::kSensing));
    if (words.getFlg(F::kMakeParam))
        CIB_MakeParamMain(working, images, param, words.getFlg(F::kMakeParam));
    // The adjust-fast slot doubles as scratch space for this stage and the next. That costs no
    // result: whenever either of them has steps to run, CIBMakeFlag has already refused reuse of
    // the adjust-fast slot, so it is rebuilt afterwards.
    runStage(cache, CIBTempImage::kCorrect, *working, words.getFlg(F::kCorrect), reuse[0],
        [&](CIBImageRAW8_8& image) { CIB_CorrectionMainCorrect(&image, param, words.getFlg(F::kCorrect), slots[2]); });
    // contentOf is asked only after the stage before has finished, because that stage decides
    // whether its slot holds pixels or stands for its input.
    runStage(cache, CIBTempImage::kAdjustLate, *cache.contentOf(CIBTempImage::kCorrect), words.getFlg(F::kAdjustLate),
        reuse[1], [&](CIBImageRAW8_8& image) {
            CIB_CorrectionMainAdjustLate(&image, param, words.getFlg(F::kAdjustLate), progress, user, slots[2]);
        });
    runStage(cache, CIBTempImage::kAdjustFast, *cache.contentOf(CIBTempImage::kAdjustLate),
        words.getFlg(F::kAdjustFast), reuse[2],
        [&](CIBImageRAW8_8& image) { CIB_CorrectionMainAdjustFast(&image, param, words.getFlg(F::kAdjustFast)); });
}

void fullRunEntry(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBImageRAW8_8** result,
    CIBProgressFunction progress, void* user, bool record)
{
    if (!param || !working || !images || !result)
        throw CIBException(CIBException::kArgument);
    CIBParamPrv& prv = blockOf(*param);
    try {
        fullRun(param, working, images, progress, user);
    } catch (...) {
        // Whatever ends the run, the job list must not keep the half-entered job; the caller reports it.
        prv.jobManager.clearNewJobInfo();
        throw;
    }
    *result = images->stageCache().contentOf(CIBTempImage::kAdjustFast);
    // The last progress call comes before the jobs are recorded, so a callback that looks at the
    // job manager still finds them pending.
    if (progress)
        progress(100, user);
    if (record)
        prv.jobManager.reflectNewJobInfo();
    else
        prv.jobManager.clearNewJobInfo();
}

} // namespace

// The result points into the stage cache of images, so the next full run may overwrite it; a
// caller that wants to keep the pixels has to copy them. The pending jobs enter the history and
// can be undone.
void CIB_Exec(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBImageRAW8_8** result,
    CIBProgressFunction progress, void* user)
{
    fullRunEntry(param, working, images, result, progress, user, true);
}

// Shows what the pending jobs would do without recording them. A correction step that is new to
// the done words stays in the slot's flag but not in done, so the next run sees the difference and
// builds that stage again.
void CIB_ExecNoEntry(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBImageRAW8_8** result,
    CIBProgressFunction progress, void* user)
{
    fullRunEntry(param, working, images, result, progress, user, false);
}

void CIB_ExecFinal(CIBParam* param, CIBImageBase* source, CIBImageRAW8_8* working, CIBParamPrvImage& images,
    CIBProgressFunction progress, void* user)
{
    if (!param || !source || !working)
        throw CIBException(CIBException::kArgument);
    CIBParamPrv& prv = blockOf(*param);
    try {
        fixColourSpace(prv, source->GetColorSpace());
        // The sensing images are made from this source, and the transducer's temp size becomes the
        // source size, which matches the copy in working below.
        CIB_MakeSencingImage(*source, images, *param);
        working->CopyFrom(source);
        CIBProcessFlag* added = prv.jobManager.getNewJobFlg();
        CIBProcessFlag* done = prv.jobManager.getJobFlg();
        using F = CIBProcessFlag;
        // From here the done words double as the words to run. The old sensing word is read before
        // it is overwritten, so steps already done stay out unless they are in 0x64.
        done->setFlg(F::kSensing, added->getFlg(F::kSensing) & (0x64 | ~done->getFlg(F::kSensing)));
        // Correct bit 0x80 is automatic face sharpness, whose parameter bit is 0x8. If it was
        // recorded earlier, its parameters are prepared again for this picture; if it is pending,
        // the added word already carries 0x8.
        done->setFlg(F::kMakeParam, added->getFlg(F::kMakeParam) | ((done->getFlg(F::kCorrect) & 0x80) ? 0x8 : 0));
        // Working starts as an untouched copy of the source, so all recorded steps have to run
        // along with the new ones. No cached stage is used.
        done->setFlg(F::kCorrect, done->getFlg(F::kCorrect) | added->getFlg(F::kCorrect));
        done->setFlg(F::kAdjustFast, done->getFlg(F::kAdjustFast) | added->getFlg(F::kAdjustFast));
        done->setFlg(F::kAdjustLate, done->getFlg(F::kAdjustLate) | added->getFlg(F::kAdjustLate));
        // Takes the part that the adjust-fast slot plays in a full run.
        CIBImageRAW8_8 scratch(working->GetColorSpace());
        CIB_SensingMain(&images, param, done->getFlg(F::kSensing));
        CIB_MakeParamMain(working, &images, param, done->getFlg(F::kMakeParam));
        CIB_CorrectionMainCorrect(working, param, done->getFlg(F::kCorrect), &scratch);
        CIB_CorrectionMainAdjustLate(working, param, done->getFlg(F::kAdjustLate), progress, user, &scratch);
        CIB_CorrectionMainAdjustFast(working, param, done->getFlg(F::kAdjustFast));
    } catch (...) {
        // Whatever ends the run, the job list must not keep the half-entered job; the caller reports it.
        prv.jobManager.clearNewJobInfo();
        throw;
    }
    if (progress)
        progress(100, user);
    // Enters the pending jobs in their histories; the finished picture is in working itself.
    prv.jobManager.reflectNewJobInfo();
}
