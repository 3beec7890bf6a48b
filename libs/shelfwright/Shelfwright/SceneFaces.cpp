#include "SceneFaces_p.h"

#include "CIB.h"
#include "CIBFunctionSwitches.h"
#include "CIBImagesDIB8_0.h"
#include "CIBParam.h"
#include "CIBParamInterface.h"

namespace {

constexpr std::int32_t kFaceDetectionFailed = 512;
constexpr int kLeastWorkingSide = 32;

} // namespace

std::int32_t CountFacesWithEngine(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
    std::int32_t rowBytes, std::int32_t* faces)
{
    *faces = 0;
    // Released in reverse: the borrowing image, the handle, the engine.
    CIB engine;
    CIBParam param;
    param.errorCode = 0;
    if (!param.handle)
        return kFaceDetectionFailed;
    CIBImagesDIB8_0 view;
    try {
        // The view only reads: the engine converts the rows into its own images.
        view.SetBufferWithoutCopy(const_cast<std::uint8_t*>(pixels), width, height, rowBytes);
    } catch (...) {
        // A picture the engine cannot view has no faces to find: the stage answers its failure code.
        return kFaceDetectionFailed;
    }
    // Faces are found on the engine's own reduced copies of the source; the
    // working image is never output here, so it is kept at the least short
    // side instead of a full-size 16-bit copy of the picture.
    engine.SetCIBShortSize(kLeastWorkingSide);
    if (!engine.SetImage(param, view))
        return kFaceDetectionFailed;
    CIB_FaceDetectOn(&param);
    if (!engine.Exec(param))
        return kFaceDetectionFailed;
    *faces = CIB_GetFacePosNum(&param);
    return 0;
}
