// The dynamic-range target and the face tone step's tone table.

#include "CIBParamPrv.h"
#include "CIBToneSensing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Input level, strength in percent and the expected lifted level.
struct TargetRow {
    int y, strength, target;
};

class DrcTarget : public ::testing::TestWithParam<TargetRow> { };

TEST_P(DrcTarget, PiecewiseLiftRounded)
{
    EXPECT_EQ(DrcCalcTargetY(GetParam().y, GetParam().strength), GetParam().target);
}

// At strength 100 the rows fit three lines: 50 + 1.25 * y up to 40, 80 + y / 2 up to 160, and no
// change above that. So 39 gives 98.75, rounded to 99. A lower strength takes that share of the
// lift: level 100 would go to 130, and at 50 it goes to 115.
INSTANTIATE_TEST_SUITE_P(Levels, DrcTarget,
    ::testing::Values(TargetRow { 20, 100, 75 }, TargetRow { 100, 50, 115 }, TargetRow { 200, 100, 200 },
        TargetRow { 40, 100, 100 }, TargetRow { 160, 100, 160 }, TargetRow { 0, 0, 0 }, TargetRow { 1, 50, 26 },
        TargetRow { 39, 100, 99 }),
    [](const auto& info) { return "y" + std::to_string(info.param.y) + "_s" + std::to_string(info.param.strength); });

struct ToneRow {
    const char* name;
    int highlight;
    std::vector<int> faceMeans;
    int scene, chosenMaxY;
    int level; // input level
    int expected; // 8.8 output
};

class FaceToneTable : public ::testing::TestWithParam<ToneRow> { };

TEST_P(FaceToneTable, StretchThenLiftTheDarkestFace)
{
    const ToneRow& row = GetParam();
    CIBParamPrv prv;
    prv.analysisInfo.whole.highlightLevel = row.highlight;
    prv.analysisInfo.faceCount = int(row.faceMeans.size());
    for (std::size_t i = 0; i < row.faceMeans.size(); ++i)
        prv.analysisInfo.faces[i].meanY = row.faceMeans[i];
    prv.sceneSensingResult.finalScene = row.scene;
    prv.sceneSensingResult.chosenMaxY = std::int16_t(row.chosenMaxY);
    // The table is indexed by an 8.8 level, so it needs 65536 entries and level 100 is found at
    // 25600.
    std::vector<int> table(65536);
    CIB_LSEMakeToneTable(&prv, table.data());
    EXPECT_EQ(table[std::size_t(row.level) * 256], row.expected);
}

// A highlight below 245 is stretched to 245: 100 * 245 / 200 = 122.5, or 31360 in 8.8. The darkest
// face is then lifted to 130, so with a face at 60 level 30 becomes 30 * 130 / 60 = 65, or 16640.
// A face at 110 already reaches 134.75 by the stretch and gets no lift.
INSTANTIATE_TEST_SUITE_P(Curves, FaceToneTable,
    ::testing::Values(
        // 245 and above: no stretch; no faces outside scene 6: reference 130, the stretch alone.
        ToneRow { "highlight_245_unstretched", 245, {}, 5, 0, 100, 100 * 256 },
        ToneRow { "highlight_250_unstretched", 250, {}, 1, 0, 200, 200 * 256 },
        ToneRow { "highlight_200_stretched", 200, {}, 5, 0, 100, 31360 },
        ToneRow { "stretched_past_255_clamps", 200, {}, 5, 0, 250, 255 * 256 },
        ToneRow { "dark_face_lifted_to_130", 250, { 90, 60 }, 5, 0, 30, 16640 },
        ToneRow { "face_above_130_after_stretch", 200, { 110 }, 5, 0, 100, 31360 },
        ToneRow { "under_exposure_uses_the_chosen_block", 250, {}, 6, 65, 65, 130 * 256 },
        ToneRow { "line_from_the_face_to_white", 250, { 60 }, 5, 0, 255, 255 * 256 }),
    [](const auto& info) { return std::string(info.param.name); });

// The stretch divides by the highlight, so a block with nothing measured must fail with
// kIncomplete before any division.
TEST(FaceToneTableBlack, HighlightZeroFailsRecoverably)
{
    CIBParamPrv prv;
    std::vector<int> table(65536);
    try {
        CIB_LSEMakeToneTable(&prv, table.data());
        ADD_FAILURE() << "no failure";
    } catch (const CIBException& e) {
        EXPECT_EQ(e.getKind(), CIBException::kIncomplete);
    }
}

} // namespace
