#pragma once

#include "CIB.h"
#include "CIBCorrectionStages.h"
#include "CIBParam.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// What the tests of the engine's stages share: job entries, and a fixture
// holding a handle with a picture loaded, its working image and a scratch
// image for the stages.
namespace enginestage {

// An entry of kind and level with its first data words; its position keeps
// every corner at (-1, -1).
CIBParamJobInfo stageJob(int kind, int level = 0, std::initializer_list<int> words = {});
// An entry of kind and level at a position given corner by corner.
CIBParamJobInfo stageJobAt(int kind, int level, CIBPoint c0, CIBPoint c1 = {-1, -1}, CIBPoint c2 = {-1, -1},
    CIBPoint c3 = {-1, -1});

// A picture loaded into the engine on its own handle, in sRGB. The stages
// call the routines a test puts in place until it ends; the correction
// library's own come back afterwards.
class EngineStageTest : public ::testing::Test {
protected:
    void TearDown() override;

    // A width x height packed 8-bit RGB picture whose byte i is byteAt(i)
    // becomes the engine's picture.
    void loadPicture(int width, int height, const std::function<std::uint8_t(std::size_t)>& byteAt);
    // Null: the correction library.
    void useRoutines(CIBCorrectionRoutines* routines);

    CIBParamPrv& block() { return *param.handle; }
    CIBImageRAW8_8* work() { return engine.workingImage(); }
    void enter(const CIBParamJobInfo& info) { block().JobNewEntry(info); }

    std::vector<std::uint8_t> pixels;
    CIBImageBase source;
    CIBParam param;
    CIB engine;
    CIBImageRAW8_8 scratch{CIBImageBase::kSpaceSRGB};
};

} // namespace enginestage
