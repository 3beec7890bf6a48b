// The switches of the functions that work at positions, and of the two that
// keep data words: one table drives each through its whole state machine
// (queued, recorded, stepped back and forward, switched off and on again),
// and the positions come back as they went in.

#include "CIBFunctionSwitches.h"
#include "CIBParamInterface.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One function's members as the state machine needs them; `status` answers
// the level (or the first data word) and the three booleans.
struct Stem {
    // Becomes part of the generated test name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    int absent;   // the level Status reports without a current step
    // The int is the number that status must read back later. Functions without a level carry it
    // in another value, such as a radius or the first data word.
    std::function<void(CIBParam*, int)> on;
    // plainOn calls On with the handle alone, which brings back kept history instead of queuing a
    // new step.
    std::function<void(CIBParam*)> plainOn, off, back, forward;
    std::function<int(CIBParam*, stFuncCurrentInfo&)> status;
};

// Takes the Status function as a template argument, so each instance has the two-parameter
// signature that Stem::status needs and no lambda has to be written per function.
template <void (*Status)(CIBParam*, int&, stFuncCurrentInfo&)>
int levelStatus(CIBParam* param, stFuncCurrentInfo& info)
{
    // No test uses this number as a level, so a Status that fails to write its output is caught by
    // the comparison.
    int level = 12345;
    Status(param, level, info);
    return level;
}

CIBFacePosition faceAt(int x)
{
    // The corners run top left, top right, bottom left, bottom right, and no two are equal. For x
    // = 40 they are (40, 1), (50, 2), (40, 11) and (50, 12), so swapped corners are noticed.
    CIBFacePosition face;
    face.corners[0] = {x, 1};
    face.corners[1] = {x + 10, 2};
    face.corners[2] = {x, 11};
    face.corners[3] = {x + 10, 12};
    face.score = 80;
    return face;
}

// Builds a table row by pasting the stem into the On, Off, JobBack, JobForward and Status names.
// It fits functions whose On takes a face and a level, can also be called with the handle alone,
// and whose Status reports one int; others need a row written by hand.
#define FACE_STEM(stem)                                                                         \
    Stem                                                                                        \
    {                                                                                           \
        #stem, -1,                                                                              \
            [](CIBParam* p, int level) {                                                        \
                CIBFacePosition face = faceAt(level);                                           \
                CIB_##stem##On(p, &face, level);                                                \
            },                                                                                  \
            [](CIBParam* p) { CIB_##stem##On(p); }, CIB_##stem##Off, CIB_##stem##JobBack,       \
            CIB_##stem##JobForward, levelStatus<CIB_##stem##Status>                             \
    }

const std::vector<Stem>& stems()
{
    // A local static is built on the first call, so the table is complete whenever the test
    // registration asks for it, whatever the order of static initialisation.
    static const std::vector<Stem> table = {
        {"ManualRedeyeRemoval", -1,
            [](CIBParam* p, int level) {
                // Level 5 gives the rectangle (5, 6, 25, 26), so the steps of one walk differ in
                // position as well as in level.
                CIBRect rect {level, level + 1, level + 20, level + 21};
                CIB_ManualRedeyeRemovalOn(p, &rect, level);
            },
            [](CIBParam* p) { CIB_ManualRedeyeRemovalOn(p); }, CIB_ManualRedeyeRemovalOff,
            CIB_ManualRedeyeRemovalJobBack, CIB_ManualRedeyeRemovalJobForward,
            levelStatus<CIB_ManualRedeyeRemovalStatus>},
        FACE_STEM(ManualSmartSkin),
        FACE_STEM(ManualFaceSharpness),
        FACE_STEM(ManualBackLight),
        {"CorrectionRemoveDust", -1,
            [](CIBParam* p, int level) {
                // This function has no level, so the number travels as the radius: 5 gives a
                // circle around (5, 10) with radius 5.
                CIBCircle circle {{level, 2 * level}, level};
                CIB_CorrectionRemoveDustOn(p, &circle);
            },
            [](CIBParam* p) { CIB_CorrectionRemoveDustOn(p); }, CIB_CorrectionRemoveDustOff,
            CIB_CorrectionRemoveDustJobBack, CIB_CorrectionRemoveDustJobForward,
            [](CIBParam* p, stFuncCurrentInfo& info) {
                CIB_CorrectionRemoveDustStatus(p, info);
                // Enabled but unable to go back means the position is before the oldest step.
                // There is no current circle then, nor while the function is off, so the row's
                // absent value is returned without asking for a position.
                if (!info.isEnable || !info.canBack)
                    return -1;
                CIBCircle circle;
                // Positions come back with the current step first, so a maximum of 1 fetches
                // exactly the one wanted.
                CIB_CorrectionRemoveDustPos(p, &circle, 1);
                return circle.radius;
            }},
        {"AdjustImageCMYD", 0, [](CIBParam* p, int level) { CIB_AdjustImageCMYDOn(p, level, 2, 3, 4, 1); },
            [](CIBParam* p) { CIB_AdjustImageCMYDOn(p); }, CIB_AdjustImageCMYDOff, CIB_AdjustImageCMYDJobBack,
            CIB_AdjustImageCMYDJobForward,
            [](CIBParam* p, stFuncCurrentInfo& info) {
                // The nines differ from the absent value 0, so a missing write is not taken for
                // the default. The first word stands in for the level.
                int c = 9, m = 9, y = 9, k = 9, method = 9;
                CIB_AdjustImageCMYDStatus(p, c, m, y, k, method, info);
                return c;
            }},
        {"RGBFineTune", 0,
            [](CIBParam* p, int level) {
                // The number under test is the first word of the first group. The sixth group
                // reports three words, so its 99 merely fills the row of the array.
                int groups[6][4] = {{level, 1, 2, 3}, {4, 5, 6, 7}, {250, 251, 252, 253}, {120, 121, 122, 123},
                    {8, 9, 10, 11}, {12, 13, 14, 99}};
                CIB_RGBFineTuneOn(p, groups[0], groups[1], groups[2], groups[3], groups[4], groups[5]);
            },
            [](CIBParam* p) { CIB_RGBFineTuneOn(p); }, CIB_RGBFineTuneOff, CIB_RGBFineTuneJobBack,
            CIB_RGBFineTuneJobForward,
            [](CIBParam* p, stFuncCurrentInfo& info) {
                int groups[6][4] = {};
                CIB_RGBFineTuneStatus(p, groups[0], groups[1], groups[2], groups[3], groups[4], groups[5], info);
                return groups[0][0];
            }},
    };
    return table;
}

class SwitchStateMachine : public ::testing::TestWithParam<Stem> {
protected:
    // Takes the place of a processing run: it moves queued jobs into the history, without which
    // Status does not see them.
    void record() { param.handle->jobManager.reflectNewJobInfo(); }
    // One test passes through many states with the same checks, so the text in when is what tells
    // which state failed.
    void expectState(int level, bool on, bool canBack, bool canForward, const char* when)
    {
        stFuncCurrentInfo info;
        // Has to come first, because this call fills the info that the next three checks read.
        EXPECT_EQ(GetParam().status(&param, info), level) << when;
        EXPECT_EQ(info.isEnable, on) << when;
        EXPECT_EQ(info.canBack, canBack) << when;
        EXPECT_EQ(info.canForward, canForward) << when;
    }
    CIBParam param;
};

// The order of the calls is the test: each state grows out of the one before, so inserting or
// removing a step changes what all later checks should expect.
TEST_P(SwitchStateMachine, QueuedRecordedSteppedAndSwitched)
{
    const Stem& stem = GetParam();
    const int absent = stem.absent;
    // With nothing recorded there is no step to return to, so this must neither enable the
    // function nor raise an error.
    stem.plainOn(&param);
    expectState(absent, false, false, false, "plain On without history");
    stem.on(&param, 5);
    expectState(absent, false, false, false, "queued only");
    record();
    expectState(5, true, true, false, "recorded");
    stem.back(&param);
    expectState(absent, true, false, true, "stepped back before the oldest");
    // A step too far is ignored and not counted: the single forward call below is enough to reach
    // level 5 again.
    stem.back(&param);
    expectState(absent, true, false, true, "back at the start changes nothing");
    stem.forward(&param);
    expectState(5, true, true, false, "forward again");
    stem.forward(&param);
    expectState(5, true, true, false, "forward at the newest changes nothing");
    stem.on(&param, 7);
    record();
    expectState(7, true, true, false, "second step");
    // The history is now 5, 7 with 5 current, so both directions are open. This is the state that
    // Off has to deal with next.
    stem.back(&param);
    expectState(5, true, true, true, "back to the first step");
    stem.off(&param);
    expectState(absent, false, false, false, "off");
    stem.back(&param);
    stem.forward(&param);
    expectState(absent, false, false, false, "steps do nothing while off");
    // Works at once, with no record() in between, unlike On with arguments. Off was called with 5
    // current and 7 ahead of it, so 5 returns and 7 cannot be reached any more.
    stem.plainOn(&param);
    expectState(5, true, true, false, "plain On: the step current at Off, the newer one gone");
    // Leaves the position before step 5, the only one left. Off keeps what lies up to the current
    // position, which is nothing here, so the plain On below finds no history.
    stem.back(&param);
    stem.off(&param);
    stem.plainOn(&param);
    expectState(absent, false, false, false, "off from before the oldest leaves no history");
    // None of the surplus or ineffective calls above counts as an error.
    EXPECT_EQ(param.errorCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Param, SwitchStateMachine, ::testing::ValuesIn(stems()),
    [](const auto& info) { return std::string(info.param.name); });

class Positions : public ::testing::Test {
protected:
    void record() { param.handle->jobManager.reflectNewJobInfo(); }
    CIBParam param;
};

TEST_F(Positions, ComeBackCurrentFirstAndAtMostMax)
{
    CIBRect first {10, 20, 30, 40};
    CIB_ManualRedeyeRemovalOn(&param, &first, 3);
    record();
    // -9 marks elements that were never written; the third one must still hold it after the call
    // with room for three.
    int levels[3] = {-9, -9, -9};
    CIBRect rects[3] = {};
    CIB_ManualRedeyeRemovalPos(&param, levels, rects, 1);
    EXPECT_EQ(levels[0], 3);
    EXPECT_EQ(rects[0].left, 10);
    EXPECT_EQ(rects[0].top, 20);
    EXPECT_EQ(rects[0].right, 30);
    EXPECT_EQ(rects[0].bottom, 40);
    CIBRect second {1, 2, 3, 4};
    CIB_ManualRedeyeRemovalOn(&param, &second, 8);
    record();
    EXPECT_EQ(CIB_ManualRedeyeRemovalPosNum(&param), 2);
    // The maximum is 3 but two steps exist. They come newest first, level 8 and then level 3, the
    // reverse of the order in which they were recorded.
    CIB_ManualRedeyeRemovalPos(&param, levels, rects, 3);
    EXPECT_EQ(levels[0], 8);
    EXPECT_EQ(rects[0].left, 1);
    EXPECT_EQ(levels[1], 3);
    EXPECT_EQ(rects[1].bottom, 40);
    EXPECT_EQ(levels[2], -9) << "only PosNum elements are written";
    // The rectangle's other corners stay unset in the step.
    const CIBParamJobInfo* step = param.handle->jobManager.getJobStatus(3);
    // The checks below read through this pointer, so a missing step has to end the test here.
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->position.corners[1], (CIBPoint {-1, -1}));
    EXPECT_EQ(step->position.corners[2], (CIBPoint {-1, -1}));

    CIBCircle dust {{100, 50}, 7};
    CIB_CorrectionRemoveDustOn(&param, &dust);
    record();
    CIBCircle back;
    CIB_CorrectionRemoveDustPos(&param, &back, 1);
    EXPECT_EQ(back, dust);

    CIBFacePosition face = faceAt(40);
    CIB_ManualBackLightOn(&param, &face, 2);
    record();
    CIBQuadrangle corners;
    int level = 0;
    // The position getter returns level and corners but not the score, so just the four corners
    // are compared with the face that went in.
    CIB_ManualBackLightPos(&param, &level, &corners, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(corners.corners[i], face.corners[i]) << i;
    EXPECT_EQ(param.errorCode, 0);
}

TEST_F(Positions, MissingArgumentsAreKindThreeAndWriteNothing)
{
    // A real step is recorded first. Otherwise the getters would have nothing to write, and
    // untouched levels would prove nothing about the refused arguments.
    CIBRect rect {1, 2, 3, 4};
    CIB_ManualRedeyeRemovalOn(&param, &rect, 1);
    record();
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    int levels[2] = {-5, -5};
    CIBRect rects[2] = {};
    const Row rows[] = {
        {"posMaxZero", [&] { CIB_ManualRedeyeRemovalPos(&param, levels, rects, 0); }},
        {"posWithoutLevels", [&] { CIB_ManualRedeyeRemovalPos(&param, nullptr, rects, 2); }},
        {"posWithoutRects", [&] { CIB_ManualRedeyeRemovalPos(&param, levels, nullptr, 2); }},
        {"rectOnWithoutRect", [&] { CIB_ManualRedeyeRemovalOn(&param, nullptr, 4); }},
        {"faceOnWithoutFace", [&] { CIB_ManualSmartSkinOn(&param, nullptr, 4); }},
        {"dustOnWithoutCircle", [&] { CIB_CorrectionRemoveDustOn(&param, nullptr); }},
        {"fineTuneWithoutAnArray", [&] {
             int a[4] = {};
             // One missing array among the six is enough to refuse the whole call.
             CIB_RGBFineTuneOn(&param, a, a, a, a, nullptr, a);
         }},
    };
    for (const Row& row : rows) {
        // Cleared for each row, since the 3 from the row before would otherwise satisfy the check.
        param.errorCode = 0;
        row.call();
        EXPECT_EQ(param.errorCode, 3) << row.name;
        EXPECT_EQ(levels[0], -5) << row.name;
        // A refused On must not leave a half-filled job behind; the queue was emptied by record()
        // above.
        EXPECT_EQ(param.handle->jobManager.getNewJobCount(), 0) << row.name;
    }
    param.errorCode = 0;
    EXPECT_NE(CIB_GetDebugObj(&param), nullptr);
    // A second handle, so that its block can be freed without touching the fixture's.
    CIBParam empty;
    CIB_ParamExit(empty.handle);
    empty.handle = nullptr;
    EXPECT_EQ(CIB_GetDebugObj(&empty), nullptr);
    EXPECT_EQ(CIB_ManualBackLightPosNum(&empty), 0);
    EXPECT_EQ(empty.errorCode, 3);
}

TEST_F(Positions, DataSwitchesReportDefaultsWithoutAStep)
{
    // Filled with -7 below, which is none of the defaults, so both written and skipped words can
    // be recognised.
    int groups[6][4];
    for (auto& group : groups)
        for (int& value : group)
            value = -7;
    stFuncCurrentInfo info;
    CIB_RGBFineTuneStatus(&param, groups[0], groups[1], groups[2], groups[3], groups[4], groups[5], info);
    // One default per group, valid for all its words: 255 for the third, 128 for the fourth, 0 for
    // the others. The loop stops after three words in the last group.
    const int expected[6] = {0, 0, 255, 128, 0, 0};
    for (int g = 0; g < 6; ++g)
        for (int i = 0; i < (g == 5 ? 3 : 4); ++i)
            EXPECT_EQ(groups[g][i], expected[g]) << g << "/" << i;
    EXPECT_EQ(groups[5][3], -7) << "the balance has three words";

    int words[5] = {9, 9, 9, 9, 9};
    CIB_AdjustImageCMYDStatus(&param, words[0], words[1], words[2], words[3], words[4], info);
    for (int word : words)
        EXPECT_EQ(word, 0);
    // The arguments come back in the order they went in: words[3] is the fourth value, 4, and
    // words[4] is the last argument, 1.
    CIB_AdjustImageCMYDOn(&param, 1, 2, 3, 4, 1);
    record();
    CIB_AdjustImageCMYDStatus(&param, words[0], words[1], words[2], words[3], words[4], info);
    EXPECT_EQ(words[3], 4);
    EXPECT_EQ(words[4], 1);
}

} // namespace
