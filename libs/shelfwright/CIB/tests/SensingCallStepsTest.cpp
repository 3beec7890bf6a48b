// The steps that call the photo correction's routines, against recording
// stand-ins of them: the automatic red-eye correction, the tone sensing's
// face tone step, the mask and noise steps.

#include "CIBImageRAW8_8.h"
#include "CIBRedEyeCorrectAuto.h"
#include "StandInsSensing.h"

#include <gtest/gtest.h>

namespace {

void putRects(CIBRectList& list, const std::vector<CIBRect>& rects)
{
    list.RemoveAll();
    for (const CIBRect& r : rects)
        list.InsertAt(list.GetCount(), r);
}

bool equalRects(const CIBRect& a, const CIBRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// --- automatic correction ---------------------------------------------------

class RedEyeAutoCorrectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SensingStandIns::reset();
        source.Create(40, 30);
        target.Create(40, 30);
        param.IBSubRedEyeGetDefaultParams();
    }
    CIBImageRAW8_8 source, target;
    CIBRedEyeParam param;
    CIBRectList eyes;
};

TEST_F(RedEyeAutoCorrectTest, LevelsSetTheStrengthAndInvalidRectanglesAreSkipped)
{
    putRects(eyes, {CIBRect{5, 5, 10, 10}, CIBRect{7, 5, 7, 10}, CIBRect{-1, 0, 4, 4}, CIBRect{30, 20, 41, 25},
                      CIBRect{30, 20, 40, 30}});
    struct Level {
        int level;
        double weak, strong;
    } levels[] = {{1, 0.3, 0.5}, {2, 0.5, 0.8}, {3, 1.0, 1.0}};
    for (const Level& l : levels) {
        SensingStandIns::reset();
        CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 5, &param, l.level);
        EXPECT_DOUBLE_EQ(param.correctStrength[0], l.weak);
        EXPECT_DOUBLE_EQ(param.correctStrength[1], l.strong);
        ASSERT_EQ(SensingStandIns::correctedEyes().size(), 2u) << "level " << l.level;
        EXPECT_TRUE(equalRects(SensingStandIns::correctedEyes()[0], CIBRect{5, 5, 10, 10}));
        EXPECT_TRUE(equalRects(SensingStandIns::correctedEyes()[1], CIBRect{30, 20, 40, 30}));
    }
}

TEST_F(RedEyeAutoCorrectTest, BadLevelOrCountIsKind3BeforeAnything)
{
    putRects(eyes, {CIBRect{5, 5, 10, 10}});
    for (int level : {0, 4}) {
        try {
            CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, level);
            ADD_FAILURE() << "level " << level;
        } catch (const CIBException& e) {
            EXPECT_EQ(e.getKind(), CIBException::kArgument);
        }
    }
    EXPECT_THROW(CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 5001, &param, 2), CIBException);
    EXPECT_TRUE(SensingStandIns::correctedEyes().empty());
    CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 0, &param, 2);
    EXPECT_TRUE(SensingStandIns::correctedEyes().empty());
}

TEST_F(RedEyeAutoCorrectTest, RecoverableFailureCopiesTheSource)
{
    static_cast<std::uint16_t*>(source.GetImagePtr())[0] = 0x1234;
    SensingStandIns::failNextEyeWith(CIBException::kIncomplete);
    putRects(eyes, {CIBRect{5, 5, 10, 10}});
    CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, 2);
    EXPECT_EQ(static_cast<std::uint16_t*>(target.GetImagePtr())[0], 0x1234);
    SensingStandIns::failNextEyeWith(CIBException::kNoMemory);
    EXPECT_THROW(CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, 2), CIBException);
}

} // namespace
