// Fuzz target of the scene analysis and classification: a picture of 1 x 1
// up to 80 x 80 pixels and up to twelve face quadrangles (anywhere, even
// outside) come from the input; the analysis, the classification and the
// face blur must stay inside their images and leave codes of the known set.

#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "CIBSceneAnalysis.h"
#include "CIBSensingBlurDetection.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const int width = 1 + data[0] % 80;
    const int height = 1 + data[1] % 80;
    const int faceCount = data[2] % 13;
    std::size_t k = 3;
    auto next = [&]() { return data[k++ % size]; };
    CIBFaceArray faces;
    for (int f = 0; f < faceCount; ++f) {
        CIBFacePosition face;
        for (CIBPoint& corner : face.corners)
            corner = { int(next()) - 40, int(next()) - 40 };
        faces.InsertAt(f, face);
    }
    CIBImagesRAW8_0 rgb;
    rgb.Create(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rgb.PictureRow(y);
        for (int x = 0; x < 3 * width; ++x)
            row[x] = next();
    }
    CIBImageYCC24 ycc;
    rgb.CopyTo(&ycc);
    CIBParamPrv prv;
    prv.faceDetectWidth = (next() % 3 == 0) ? 0 : width;
    prv.faceDetectHeight = height;
    prv.sceneSensingResult.sceneAnalysisValid = 1;
    IB_SensingMain_SceneAnalysis(&rgb, &ycc, &prv, faces);
    IB_SensingMain_SceneClassification(&prv);
    const int scene = prv.sceneSensingResult.finalScene;
    if (scene != 0 && scene != 1 && scene != 4 && scene != 5 && scene != 6 && scene != 10)
        std::abort();
    if (prv.analysisInfo.faceCount > 10)
        std::abort();
    CIBSensingBlurDetection::FaceBlurDetection(&rgb, &faces, &prv);
    if (faceCount > 0 && prv.faceBlurValues.GetSize() != faceCount)
        std::abort();
    return 0;
}
