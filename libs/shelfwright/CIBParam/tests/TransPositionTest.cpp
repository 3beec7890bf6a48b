// Stored positions following a turn, crop or resize of the picture: the
// point mapping, the parameter check, and what CIB_TransPosition moves.

#include "CIBParamInterface.h"
#include "CIBParamPrv.h"
#include "CIBTransPosition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Corner 0 becomes the new origin, corner 1 lies along the new x axis and corner 2 along the new y
// axis, all in coordinates of the 640 by 480 source. The size w by h is the one after the change.
CIBTransInfo transform(CIBPoint p0, CIBPoint p1, CIBPoint p2, CIBPoint p3, double scale, int w, int h)
{
    CIBTransInfo info;
    info.srcWidth = 640;
    info.srcHeight = 480;
    info.area.corners[0] = p0;
    info.area.corners[1] = p1;
    info.area.corners[2] = p2;
    info.area.corners[3] = p3;
    info.scale = scale;
    info.dstWidth = w;
    info.dstHeight = h;
    return info;
}

const CIBTransInfo kIdentity = transform({0, 0}, {640, 0}, {0, 480}, {640, 480}, 1, 640, 480);
// The new x axis runs up the old picture from row 479. Its far end is -1, one step past the last
// row, so that the axis is 480 long like the new width: (10, 20) lands on x = 479 - 20 = 459 and y
// = 10.
const CIBTransInfo kQuarterTurn = transform({0, 479}, {0, -1}, {640, 479}, {640, -1}, 1, 480, 640);
const CIBTransInfo kCropDoubled = transform({10, 20}, {110, 20}, {10, 70}, {110, 70}, 2, 200, 100);

struct PointCase {
    const char* name;
    CIBTransInfo info;
    CIBPoint in, out;
    // The expected return value; the point is rewritten even when this is false, so out is
    // compared in both cases.
    bool inside;
};

class PointMapping : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointMapping, ProjectsOntoTheNewAxes)
{
    const PointCase& c = GetParam();
    CIBPoint point = c.in;
    EXPECT_EQ(CIBTransPosition(c.info).transPosition(point), c.inside);
    EXPECT_EQ(point, c.out);
}

// In the crop, (60, 70) becomes ((60 - 10) * 2, (70 - 20) * 2) = (100, 100), and 100 is already
// outside a height of 100. Negative results still return true.
INSTANTIATE_TEST_SUITE_P(Param, PointMapping,
    ::testing::Values(
        PointCase{"identity", kIdentity, {100, 50}, {100, 50}, true},
        PointCase{"turnOrigin", kQuarterTurn, {0, 0}, {479, 0}, true},
        PointCase{"turnFarCorner", kQuarterTurn, {639, 479}, {0, 639}, true},
        PointCase{"turnInside", kQuarterTurn, {10, 20}, {459, 10}, true},
        PointCase{"cropOnTheEdgeIsOutside", kCropDoubled, {60, 70}, {100, 100}, false},
        PointCase{"cropNegativeCountsAsInside", kCropDoubled, {5, 5}, {-10, -30}, true},
        PointCase{"unsetCornerMovesToo", kCropDoubled, {-1, -1}, {-22, -42}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointMapping, CircleRadiusScalesAndRectangleKeepsItsCornerOrder)
{
    CIBCircle circle{{20, 30}, 7};
    CIBTransPosition(transform({0, 0}, {640, 0}, {0, 480}, {640, 480}, 1.5, 960, 720)).transPosition(circle);
    // 7 * 1.5 is 10.5, and the fraction is dropped.
    EXPECT_EQ(circle.radius, 10);
    CIBRect rect{10, 20, 30, 40};
    CIBTransPosition(kQuarterTurn).transPosition(rect);
    // (10, 20) moves to (459, 10) and (30, 40) to (439, 30), so left exceeds right; readers of a
    // moved rectangle must sort its corners themselves.
    EXPECT_GT(rect.left, rect.right);
}

TEST(PointMapping, CheckRefusesDegenerateParametersWithKindEight)
{
    auto kind = [](const CIBTransInfo& info) {
        try {
            CIBTransPosition(info).checkTransParam();
        } catch (const CIBException& exception) {
            return int(exception.getKind());
        }
        return 0;
    };
    EXPECT_EQ(kind(kIdentity), 0);
    EXPECT_EQ(kind(transform({0, 0}, {0, 0}, {0, 480}, {640, 480}, 1, 640, 480)), 8);
    EXPECT_EQ(kind(transform({0, 0}, {640, 0}, {0, 480}, {640, 480}, 0, 640, 480)), 8);
    EXPECT_EQ(kind(transform({0, 0}, {640, 0}, {0, 480}, {640, 480}, 1, 0, 480)), 8);
    EXPECT_EQ(kind(transform({5, 5}, {640, 0}, {0, 480}, {5, 5}, 1, 640, 480)), 0);   // p0 == p3 passes
}

TEST(HandleTransform, MovesFacesAndRecordedPositionsAfterOnlyZeroOrEight)
{
    CIBParam param;
    CIBParamPrv& block = *param.handle;
    CIBFacePosition face;
    face.corners[0] = {10, 20};
    face.mouth = {30, 40};
    block.faces.InsertAt(0, face);
    CIBParamJobInfo dust;
    dust.kind = kJobRemoveDust;
    dust.level = 7;
    dust.position.corners[0] = {100, 50};
    CIBParamJobInfo redEye;
    redEye.kind = kJobManualRedEye;
    redEye.position.corners[0] = {10, 20};
    redEye.position.corners[3] = {30, 40};
    block.JobNewEntry(dust);
    block.JobNewEntry(redEye);
    block.jobManager.reflectNewJobInfo();

    param.errorCode = 3;
    CIBTransInfo turn = kQuarterTurn;
    // A pending error other than 8 blocks the move and leaves the face where it was.
    EXPECT_FALSE(CIB_TransPosition(&param, turn));
    EXPECT_EQ(block.faces[0].corners[0], (CIBPoint{10, 20}));

    param.errorCode = 8;
    EXPECT_TRUE(CIB_TransPosition(&param, turn));
    EXPECT_EQ(param.errorCode, 0);
    EXPECT_EQ(block.faces[0].corners[0], (CIBPoint{459, 10}));
    EXPECT_EQ(block.faces[0].mouth, (CIBPoint{439, 30}));
    // The dust centre (100, 50) goes to (479 - 50, 100), while the level stays 7.
    EXPECT_EQ(block.JobGetPosition(kJobRemoveDust)->corners[0], (CIBPoint{429, 100}));
    EXPECT_EQ(block.JobGetLevel(kJobRemoveDust), 7);
    EXPECT_EQ(block.JobGetPosition(kJobManualRedEye)->corners[3], (CIBPoint{439, 30}));

    CIBTransInfo bad = turn;
    bad.scale = 0;
    // The refused transform moves nothing: the face keeps the place the first turn gave it.
    EXPECT_FALSE(CIB_TransPosition(&param, bad));
    EXPECT_EQ(param.errorCode, 8);
    EXPECT_EQ(block.faces[0].corners[0], (CIBPoint{459, 10}));
}

} // namespace
