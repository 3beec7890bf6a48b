// The sensing analyses inside a full run on a real photo: the automatic
// image fix (scene analysis, classification, its red-eye detection), the
// automatic red-eye job and the layout sensing with face blur.

#include "CIB.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamInterface.h"
#include "CIBParamPrv.h"
#include "CIBParamPrvImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The words go into data in order from its start, and data must have room for them all. The level
// comes last here because most entries leave it at 0.
CIBParamJobInfo sensingJob(int kind, std::initializer_list<int> words = {}, int level = 0)
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    int i = 0;
    for (int word : words)
        info.data[i++] = word;
    return info;
}

// Sets the portrait on a new handle for each test. A test then enters its jobs, calls fullRun and
// reads the results from the handle's block.
class SensingStepsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QImage image
            = QImage(QStringLiteral(KVD_SKIMAGE_DATA "/astronaut.png")).convertToFormat(QImage::Format_RGB888);
        ASSERT_FALSE(image.isNull());
        width = image.width();
        height = image.height();
        pixels.resize(std::size_t(width) * height * 3);
        // Copied row by row, since QImage may pad its rows and the engine is given a stride of
        // exactly width * 3.
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * width * 3, image.constScanLine(y), std::size_t(width) * 3);
        source.SetImageData(
            width, height, width * 3, pixels.data(), CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
        ASSERT_TRUE(engine.SetImage(param, source));
    }
    CIBParamPrv& block() { return *param.handle; }
    // Calls CIB_Exec directly on the engine's images, so no target picture is needed. A failing
    // ASSERT here ends only this helper, and the test continues with its own checks.
    void fullRun()
    {
        CIBImageRAW8_8* result = nullptr;
        CIB_Exec(&param, engine.workingImage(), engine.imageSet(), &result, nullptr, nullptr);
        ASSERT_NE(result, nullptr);
    }

    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    CIBImageBase source;
    CIBParam param;
    CIB engine;
};

TEST_F(SensingStepsRun, ImageFixAnalysesClassifiesAndLooksForRedEyes)
{
    CIB_SetExifFlash(&param, 1);
    block().JobNewEntry(sensingJob(1, { 1, 1, 0, -1 }));
    fullRun();
    CIBParamPrv& prv = block();
    // The analysis takes its size from the face image, not from the picture that was set.
    EXPECT_EQ(prv.analysisInfo.width, engine.imageSet()->faceImage.GetWidth());
    EXPECT_GE(prv.analysisInfo.faceCount, 1);
    EXPECT_EQ(prv.sceneSensingResult.sceneAnalysisValid, 1);
    for (std::int32_t scene : prv.sceneSensingResult.blockScenes)
        EXPECT_TRUE(scene == 1 || scene == 4 || scene == 5 || scene == 6) << scene;
    EXPECT_EQ(prv.sceneSensingResult.faceCount, prv.analysisInfo.faceCount);
    // The second and fourth data words arrive here: 1 as the Exif switch and -1 as the scene
    // override.
    EXPECT_EQ(prv.exifSwitch, 1);
    EXPECT_EQ(prv.sceneOverride, -1);
    // The result points into the handle's own block, so it is valid only as long as that block.
    EXPECT_EQ(prv.sceneSensingResult.analysis, &prv.analysisInfo);
    // The detection fills its parameter block with the image-fix set.
    EXPECT_DOUBLE_EQ(prv.autoFixRedEyeParam.pairDistMax, 13.2);
    EXPECT_GE(prv.autoFixRedEyeCount, 0);
    EXPECT_EQ(prv.autoFixRedEyes.GetCount(), prv.autoFixRedEyeCount);
}

TEST_F(SensingStepsRun, ImageFixWithoutItsRedEyeWordLeavesRedEyesAlone)
{
    CIB_SetExifFlash(&param, 1);
    block().JobNewEntry(sensingJob(1, { 0, 0, 0, -1 }));
    fullRun();
    // A pairDistMax of 0 shows that the detection never filled its parameters. The 0 in the second
    // word likewise leaves the Exif switch off.
    EXPECT_DOUBLE_EQ(block().autoFixRedEyeParam.pairDistMax, 0);
    EXPECT_EQ(block().exifSwitch, 0);
}

TEST_F(SensingStepsRun, RedEyeJobDetectsWithTheNormalSet)
{
    CIB_SetExifFlash(&param, 1);
    block().JobNewEntry(sensingJob(1, { 1, 0, 0, -1 }));
    // The image fix above also asks for red eyes with its first word, so both could run a
    // detection; only this job's may.
    block().JobNewEntry(sensingJob(2, {}, 2));
    fullRun();
    // 13.0 belongs to the normal set and 13.2 to the image fix's, which is how the tests tell the
    // two apart.
    EXPECT_DOUBLE_EQ(block().redEyeParam.pairDistMax, 13.0);
    EXPECT_EQ(block().redEyes.GetCount(), block().redEyeCount);
    // The red-eye job's detection stands in for the image fix's.
    EXPECT_DOUBLE_EQ(block().autoFixRedEyeParam.pairDistMax, 0);
}

TEST_F(SensingStepsRun, LayoutSensingMeasuresEveryFaceSharpness)
{
    block().JobNewEntry(sensingJob(16));
    block().JobNewEntry(sensingJob(27));
    fullRun();
    const int faces = block().faces.GetCount();
    ASSERT_GE(faces, 1);
    // One sharpness value for each face, under the same index as in the face list.
    ASSERT_EQ(block().faceBlurValues.GetSize(), faces);
    for (int i = 0; i < faces; ++i)
        EXPECT_GT(block().faceBlurValues.GetData()[i], 0) << "face " << i;
}

} // namespace
