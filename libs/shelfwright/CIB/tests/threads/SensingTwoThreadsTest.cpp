// Two parameter blocks on two threads run every sensing analysis at once:
// red-eye detection with both sets, scene analysis and classification, face
// blur, the appearance transforms and the face tone table. The analyses
// share only constant tables, so each thread's results equal a lone run's.

#include "CIBAppearanceTransform.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "CIBRedEyeCorrectAuto.h"
#include "CIBSceneAnalysis.h"
#include "CIBSensingBlurDetection.h"
#include "CIBToneSensing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The defaulted comparison is exact, for the doubles too: the same input must give the same bits
// on either thread, so no tolerance is needed.
struct Outcome {
    std::vector<int> redEyes; // both sets' rectangles, flattened
    std::vector<int> scenes; // final, then the 36 block codes
    std::vector<int> blur;
    std::vector<double> appearance;
    std::vector<int> tone;
    bool operator==(const Outcome&) const = default;
};

// A skin picture with two red discs at eye distance and a lit corner.
void paintThreadPicture(CIBImagesRAW8_0& rgb, int seed)
{
    const int width = 160, height = 120;
    rgb.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = rgb.PictureRow(y) + 3 * x;
            // Squared distances to the disc centres (60, 50) and (100, 50). The limit of 16 gives
            // a radius of 4 pixels, and red rises from 140 at a centre to 188 at the rim.
            const int d1 = (x - 60) * (x - 60) + (y - 50) * (y - 50), d2 = (x - 100) * (x - 100) + (y - 50) * (y - 50);
            if (std::min(d1, d2) <= 16) {
                p[0] = std::uint8_t(140 + std::min(d1, d2) * 3);
                p[1] = 20;
                p[2] = 25;
            } else {
                // The seed shifts the red and blue patterns, so two seeds give different pictures
                // with the eyes in the same place.
                p[0] = std::uint8_t(200 - (x + seed) % 40);
                p[1] = std::uint8_t(150 - y / 3);
                p[2] = std::uint8_t(120 + (x * y + seed) % 30);
            }
        }
}

// Images, lists and the parameter block are all local, so two calls running at once share nothing
// through this function.
Outcome analyseAll(int seed)
{
    Outcome out;
    CIBImagesRAW8_0 rgb;
    paintThreadPicture(rgb, seed);
    CIBImageYCC24 ycc;
    rgb.CopyTo(&ycc);
    CIBFaceArray faces;
    CIBFacePosition face;
    // Corners go top left, top right, bottom left, bottom right. The box holds both discs.
    face.corners[0] = { 40, 30 };
    face.corners[1] = { 120, 30 };
    face.corners[2] = { 40, 100 };
    face.corners[3] = { 120, 100 };
    faces.InsertAt(0, face);

    for (bool forAutoFix : { false, true }) {
        CIBRectList found;
        CIBRedEyeParam param;
        int count = 0;
        CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&rgb, &found, count, &faces, &param, forAutoFix);
        // The count goes in ahead of the rectangles, so the two sets' results cannot run together
        // unnoticed.
        out.redEyes.push_back(count);
        for (int i = 0; i < count; ++i)
            out.redEyes.insert(out.redEyes.end(), { found[i].left, found[i].top, found[i].right, found[i].bottom });
    }

    CIBParamPrv prv;
    prv.faceDetectWidth = rgb.GetWidth();
    prv.faceDetectHeight = rgb.GetHeight();
    prv.sceneSensingResult.sceneAnalysisValid = 1;
    // The order matters: the classification works on what the analysis left in the block, and the
    // tone table further down reads the same block.
    IB_SensingMain_SceneAnalysis(&rgb, &ycc, &prv, faces);
    IB_SensingMain_SceneClassification(&prv);
    out.scenes.push_back(prv.sceneSensingResult.finalScene);
    out.scenes.insert(
        out.scenes.end(), std::begin(prv.sceneSensingResult.blockScenes), std::end(prv.sceneSensingResult.blockScenes));

    CIBSensingBlurDetection::FaceBlurDetection(&rgb, &faces, &prv);
    for (int i = 0; i < prv.faceBlurValues.GetSize(); ++i)
        out.blur.push_back(prv.faceBlurValues.GetData()[i]);

    std::vector<double> xyz, jab(300), back(300);
    // 100 triples that all start from 1, so no component is zero.
    for (int i = 0; i < 100; ++i)
        xyz.insert(xyz.end(), { double(i % 90 + 1), double((i * 7) % 95 + 1), double((i * 13) % 100 + 1) });
    TCLTransformXYZtoJCH(xyz.data(), jab.data(), nullptr, 100);
    TCLTransformJCHtoXYZ(jab.data(), back.data(), nullptr, 100);
    // Only the way back is kept. It is computed from the forward result, so a disturbance in
    // either direction can show here.
    out.appearance = back;

    std::vector<int> table(65536);
    CIB_LSEMakeToneTable(&prv, table.data());
    // The first 4096 entries cover the levels 0 to 15 in 8.8.
    out.tone.assign(table.begin(), table.begin() + 4096);
    return out;
}

TEST(SensingTwoThreads, EachHandleGetsTheResultOfALoneRun)
{
    // The lone runs finish before a thread starts. Different seeds make a result that slipped from
    // one thread to the other visible.
    const Outcome first = analyseAll(3), second = analyseAll(11);
    Outcome a, b;
    std::thread one([&] { a = analyseAll(3); });
    std::thread two([&] { b = analyseAll(11); });
    // Both threads must have ended before a and b are read, since each writes its outcome without
    // a lock.
    one.join();
    two.join();
    EXPECT_TRUE(a == first);
    EXPECT_TRUE(b == second);
    EXPECT_FALSE(first.scenes.empty());
}

} // namespace
