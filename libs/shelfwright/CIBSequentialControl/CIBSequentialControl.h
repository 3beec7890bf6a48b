#pragma once

#include "CIBImageBase.h"
#include "CIBImageRAW8_8.h"
#include "CIBProcessFlag.h"

class CIBParam;
class CIBParamPrv;
class CIBParamPrvImage;

// The engine's run control. Every function reports failure by raising
// CIBException; the engine object's operations catch it and keep its
// result code in the handle.

using CIBProgressFunction = bool (*)(int percent, void* user);

// A new picture: clears what depends on the image size, fills the working
// image (full size for a short side of 0 or less, else reduced by nearest
// neighbour) and makes the sensing images from the source.
void IB_SetImageMain(CIBImageBase& source, CIBImageRAW8_8& working, CIBParamPrvImage& images, int shortSide,
    CIBParam& param);
// The red-eye, face-detection, YCbCr and grey images of the source, and the
// sizes the position transducer converts between.
void CIB_MakeSencingImage(CIBImageBase& source, CIBParamPrvImage& images, CIBParam& param);

// The sensing-only run: the sensing steps the pending jobs ask for and that
// have not run yet; the pending jobs are then dropped, their sensing and
// make-param bits marked as done.
void CIB_Exec(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBProgressFunction progress,
    void* user);
void CIB_ExecMain(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images);
// The sensing steps of a sensing word.
void CIB_SensingMain(CIBParamPrvImage* images, CIBParam* param, int word);
// The scene values derived from the Exif record.
void CIB_ExifControl(CIBParamPrv* prv);
void CIB_FinalSCT(CIBParamPrv* prv);

// The sizes the sensing images get for a source of width x height.
struct CIBSensingSizes {
    int redEyeWidth, redEyeHeight;
    int faceWidth, faceHeight;
    bool faceAveraged;
    int greyWidth, greyHeight;
    bool greyAveraged;
};
CIBSensingSizes CIB_SensingSizes(int width, int height);

// Full runs. From a new word a, a done word b and the cached image's word c:
// the word to run and whether the cached stage image is reused.
void CIBSetFlag(int added, int done, int cached, int& out, bool& reuse);
// The five words of a full run, the three reuse flags and three extra
// values (always 0).
void CIBMakeFlag(CIBParamPrvImage* images, CIBParam* param, CIBProcessFlag& words, bool* reuse, int* extra);
// The full run: sensing, parameters and the three correction stages, with
// the stage cache; result receives the last stage's image. The pending jobs
// are recorded (CIB_ExecNoEntry drops them instead).
void CIB_Exec(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBImageRAW8_8** result,
    CIBProgressFunction progress, void* user);
void CIB_ExecNoEntry(CIBParam* param, CIBImageRAW8_8* working, CIBParamPrvImage* images, CIBImageRAW8_8** result,
    CIBProgressFunction progress, void* user);
// Everything once more on a full-size copy of the source in the working
// image.
void CIB_ExecFinal(CIBParam* param, CIBImageBase* source, CIBImageRAW8_8* working, CIBParamPrvImage& images,
    CIBProgressFunction progress, void* user);
