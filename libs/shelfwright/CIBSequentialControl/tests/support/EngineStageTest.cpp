/*
 * Builds job entries and prepares the engine for stage tests: loadPicture fills the pixel buffer,
 * sets source on it and hands that to the engine. The correction routines are set outside the
 * engine object and would outlast a test, so TearDown, which gtest runs even after a failed
 * assertion, puts the library's own back.
 */
#include "EngineStageTest.h"

namespace enginestage {

CIBParamJobInfo stageJob(int kind, int level, std::initializer_list<int> words)
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    int i = 0;
    for (int word : words)
        info.data[i++] = word;
    return info;
}

CIBParamJobInfo stageJobAt(int kind, int level, CIBPoint c0, CIBPoint c1, CIBPoint c2, CIBPoint c3)
{
    CIBParamJobInfo info = stageJob(kind, level);
    info.position.corners[0] = c0;
    info.position.corners[1] = c1;
    info.position.corners[2] = c2;
    info.position.corners[3] = c3;
    return info;
}

void EngineStageTest::TearDown()
{
    CIBSetCorrectionRoutines(nullptr);
}

void EngineStageTest::loadPicture(int width, int height, const std::function<std::uint8_t(std::size_t)>& byteAt)
{
    pixels.resize(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = byteAt(i);
    source.SetImageData(width, height, width * 3, pixels.data(), CIBImageBase::kFormatRAW8,
        CIBImageBase::kSpaceSRGB);
    ASSERT_TRUE(engine.SetImage(param, source));
    // Set by hand for stages that are called without a run.
    block().colorSpace = CIBImageBase::kSpaceSRGB;
}

void EngineStageTest::useRoutines(CIBCorrectionRoutines* routines)
{
    CIBSetCorrectionRoutines(routines);
}

} // namespace enginestage
