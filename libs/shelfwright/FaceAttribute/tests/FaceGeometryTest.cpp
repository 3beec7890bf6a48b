// Quadrangle and face-position geometry: the corner-order test, rotation,
// inflation, circles, overlap and the face quadrangle built from its parts.

#include "IBGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the corners in index order, top-left, top-right, bottom-left, bottom-right, which is not
// the order around the perimeter.
CIBQuadrangle quad(CIBPoint c0, CIBPoint c1, CIBPoint c2, CIBPoint c3)
{
    CIBQuadrangle q;
    q.corners[0] = c0;
    q.corners[1] = c1;
    q.corners[2] = c2;
    q.corners[3] = c3;
    return q;
}

// The last member is read for valid rows alone, so refused rows leave it at its default.
struct ValidityCase {
    const char* name;
    CIBQuadrangle q;
    int w, h;
    bool valid;
    CIBQuadrangle normalised;
};

class QuadrangleValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(QuadrangleValidity, AcceptsUprightShapesAndNormalisesTheirOrder)
{
    const ValidityCase& c = GetParam();
    CIBQuadrangle out;
    EXPECT_EQ(IBQuadrangle_IsValid(&c.q, c.w, c.h, &out), c.valid);
    if (c.valid) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.corners[i], c.normalised.corners[i]) << "corner " << i;
    }
}

// 40 wide and 30 high with its centre at (30, 25); later tests rely on these numbers.
const CIBQuadrangle kUpright = quad({10, 10}, {50, 10}, {10, 40}, {50, 40});

// For turnedBy180, edge 0-1 is level and corner 0 lies below corner 2, so the order is reversed.
// For turnedBy90, edge 0-1 is vertical and corner 0 is right of corner 2, so the order becomes 2,
// 0, 3, 1. The noWidth row passes the bounds and fails the strict x comparison.
INSTANTIATE_TEST_SUITE_P(Face, QuadrangleValidity,
    ::testing::Values(
        ValidityCase{"upright", kUpright, 100, 100, true, kUpright},
        ValidityCase{"turnedBy180", quad({50, 40}, {10, 40}, {50, 10}, {10, 10}), 100, 100, true, kUpright},
        ValidityCase{"turnedBy90", quad({50, 10}, {50, 40}, {10, 10}, {10, 40}), 100, 100, true, kUpright},
        ValidityCase{"cornerOnRightEdge", quad({10, 10}, {100, 10}, {10, 40}, {100, 40}), 100, 100, true,
            quad({10, 10}, {100, 10}, {10, 40}, {100, 40})},
        ValidityCase{"cornerPastRightEdge", quad({10, 10}, {101, 10}, {10, 40}, {101, 40}), 100, 100, false, {}},
        ValidityCase{"negativeCorner", quad({-1, 10}, {50, 10}, {10, 40}, {50, 40}), 100, 100, false, {}},
        ValidityCase{"noWidth", quad({10, 10}, {10, 10}, {10, 40}, {10, 40}), 100, 100, false, {}},
        ValidityCase{"defaultCorners", CIBQuadrangle{}, 100, 100, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuadrangleValidity, OutputIsOptional)
{
    // The image ends exactly at corner 3, (50, 40), so this also holds the limits to be inclusive.
    EXPECT_TRUE(IBQuadrangle_IsValid(&kUpright, 50, 40, nullptr));
}

// p is tested against the line from a to b; swapping a and b turns the answer round for the
// slanted rows.
struct SideCase {
    const char* name;
    CIBPoint p, a, b;
    bool right;
};

class PointSide : public ::testing::TestWithParam<SideCase> {};

// In the far row the line's x at p.y comes to about 8e18, far beyond an int, so the test has to
// compare it in a wider type.
TEST_P(PointSide, FollowsTheDirectedLine)
{
    const SideCase& c = GetParam();
    EXPECT_EQ(IBQuadrangle_IsPointRightSide(c.p, c.a, c.b), c.right);
}

// Inside an upright rectangle walked 0 -> 1 -> 3 -> 2 is on the right.
INSTANTIATE_TEST_SUITE_P(Face, PointSide,
    ::testing::Values(
        SideCase{"belowTopEdgeWalkedRight", {5, 5}, {0, 0}, {10, 0}, true},
        SideCase{"aboveTopEdgeWalkedRight", {5, -5}, {0, 0}, {10, 0}, false},
        SideCase{"leftOfRightEdgeWalkedDown", {5, 5}, {10, 0}, {10, 10}, true},
        SideCase{"rightOfRightEdgeWalkedDown", {15, 5}, {10, 0}, {10, 10}, false},
        SideCase{"downLeftOfSlantedEdge", {2, 8}, {0, 0}, {10, 10}, true},
        SideCase{"upRightOfSlantedEdge", {8, 2}, {0, 0}, {10, 10}, false},
        SideCase{"upRightOfSlantWalkedBack", {8, 2}, {10, 10}, {0, 0}, true},
        SideCase{"farCoordinatesStayDefined", {2000000000, 2000000000}, {-2000000000, 0}, {2000000000, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuadrangleShape, CentreIsTheBoundingBoxCentre)
{
    EXPECT_EQ(kUpright.GetCenter(), (CIBPoint{30, 25}));
    // Half of 5 is cut to 2.
    EXPECT_EQ(quad({0, 0}, {5, 0}, {0, 4}, {5, 4}).GetCenter(), (CIBPoint{2, 2}));
}

TEST(QuadrangleShape, RotationTurnsAboutTheCentreAndIgnoresSmallOrNegativeAngles)
{
    CIBQuadrangle q = kUpright;
    // The refused angles run first on the same q, so the 30 degree turn below starts from the
    // untouched shape.
    IBQuadrangle_Rotate(&q, -30.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q.corners[i], kUpright.corners[i]);
    IBQuadrangle_Rotate(&q, 0.0005);
    EXPECT_EQ(q.corners[0], kUpright.corners[0]);

    IBQuadrangle_Rotate(&q, 30.0);
    // (10, 10) is (-20, -15) from the centre (30, 25); turned by 30 degrees
    // it is (-9.82, -22.99), truncated towards zero.
    EXPECT_EQ(q.corners[0], (CIBPoint{21, 3}));
    // Corner 3 is (20, 15) from the centre and turns to (9.82, 22.99), cut to (9, 22). That
    // mirrors corner 0, which rounding down instead of towards zero would break.
    EXPECT_EQ(q.corners[3], (CIBPoint{39, 47}));
}

// k is 0.5 and each diagonal spans 20 in x and y, so every corner moves 10 outwards on both axes
// and the side grows from 20 to 40.
TEST(QuadrangleShape, InflateGrowsAlongBothDiagonals)
{
    CIBQuadrangle q = quad({10, 10}, {30, 10}, {10, 30}, {30, 30});
    IBQuadrangle_Inflate(&q, 2.0);
    EXPECT_EQ(q.corners[0], (CIBPoint{0, 0}));
    EXPECT_EQ(q.corners[3], (CIBPoint{40, 40}));
    EXPECT_EQ(q.corners[1], (CIBPoint{40, 0}));
    EXPECT_EQ(q.corners[2], (CIBPoint{0, 40}));
}

TEST(QuadrangleShape, SquareAndEyeBand)
{
    CIBQuadrangle q;
    // The centre is (5, 5) and the half diagonal (5, 5); turned by 90 degrees it gives (5, -5),
    // which leads to corner 1 at (10, 0).
    IBQuadrangle_SetSquare(&q, {0, 0}, {10, 10});
    EXPECT_EQ(q.corners[1], (CIBPoint{10, 0}));
    EXPECT_EQ(q.corners[2], (CIBPoint{0, 10}));

    // A quarter of the eye distance 40 is 10, so the band reaches 10 to either side of the eyes.
    // All four corners are written, so q can be used again.
    IBQuadrangle_SetEyeQuadrangle(&q, {0, 0}, {40, 0});
    EXPECT_EQ(q.corners[0], (CIBPoint{0, -10}));
    EXPECT_EQ(q.corners[1], (CIBPoint{40, -10}));
    EXPECT_EQ(q.corners[2], (CIBPoint{0, 10}));
    EXPECT_EQ(q.corners[3], (CIBPoint{40, 10}));
}

TEST(QuadrangleShape, MultiplyScalesEveryPointOfAFaceButOnlyCornersOfAQuadrangle)
{
    CIBFacePosition face;
    face.corners[0] = {10, 20};
    face.imageLeftEye = {11, 21};
    face.mouth = {-1, -1};
    // The face converts to a quadrangle pointer here, and the function stays with the quadrangle's
    // scaling: the eye keeps its place.
    IBQuadrangle_MultiplyXY(&face, 1.5, 0.5);
    EXPECT_EQ(face.corners[0], (CIBPoint{15, 10}));
    EXPECT_EQ(face.imageLeftEye, (CIBPoint{11, 21}));
    IBFacePosition_MultiplyXY(&face, 2.0, 2.0);
    EXPECT_EQ(face.imageLeftEye, (CIBPoint{22, 42}));
    // A call through the base reference reaches the face's override, so the eye is halved along
    // with the corners.
    CIBQuadrangle& asQuadrangle = face;
    asQuadrangle.Multiply(0.5, 0.5);   // the face's own scaling
    EXPECT_EQ(face.imageLeftEye, (CIBPoint{11, 21}));
    EXPECT_EQ(face.mouth, (CIBPoint{-1, -1}));   // -2 x 0.5
}

struct CircleCase {
    const char* name;
    int cx, cy, r;
    bool valid;
};

class CircleInside : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleInside, MustLieInTheImage)
{
    const CircleCase& c = GetParam();
    EXPECT_EQ(IBCircle_IsValid(100, 50, c.cx, c.cy, c.r), c.valid);
}

// The image is 100 x 50. A circle at y 25 with radius 25 ends exactly at 50 and passes; at y 45
// with radius 10 it would end at 55. The huge radius already fails against the short side, before
// any sum is formed.
INSTANTIATE_TEST_SUITE_P(Face, CircleInside,
    ::testing::Values(
        CircleCase{"inside", 50, 25, 10, true},
        CircleCase{"touchesEdges", 25, 25, 25, true},
        CircleCase{"zeroRadius", 50, 25, 0, false},
        CircleCase{"radiusAboveShortSide", 50, 25, 51, false},
        CircleCase{"crossesLeft", 5, 25, 10, false},
        CircleCase{"crossesBottom", 50, 45, 10, false},
        CircleCase{"hugeRadiusNoOverflow", 2147483647, 2147483647, 2147483647, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FacePositions, EmptyListIsNotValidAndOverlapLooksAtBothCentres)
{
    CIBFaceArray faces;
    EXPECT_FALSE(IBFaceArray_IsValidFacePositions(&faces, 100, 100));
    CIBFacePosition face;
    // Assigns through the base so that just the corners change; eyes and mouth stay at (-1, -1),
    // which the validity check does not look at.
    static_cast<CIBQuadrangle&>(face) = kUpright;
    faces.InsertAt(0, face);
    EXPECT_TRUE(IBFaceArray_IsValidFacePositions(&faces, 100, 100));
    // Corner x 50 lies beyond the width of 40.
    EXPECT_FALSE(IBFaceArray_IsValidFacePositions(&faces, 40, 100));

    CIBFacePosition big;
    static_cast<CIBQuadrangle&>(big) = quad({0, 0}, {100, 0}, {0, 100}, {100, 100});
    CIBFacePosition far;
    static_cast<CIBQuadrangle&>(far) = quad({200, 200}, {210, 200}, {200, 210}, {210, 210});
    // Only one centre is inside: (30, 25) lies in the big face, but (50, 50) is outside the small
    // one. Swapping the arguments must not change the answer.
    EXPECT_TRUE(IBFacePosition_JudgeFacePosOverlap(&face, &big));
    EXPECT_TRUE(IBFacePosition_JudgeFacePosOverlap(&big, &face));
    EXPECT_FALSE(IBFacePosition_JudgeFacePosOverlap(&face, &far));
}

// The eyes are 20 apart, so the box reaches 10 past each eye and above them, and 30 below: x 30 to
// 70, y 40 to 80. The mouth at y 70 is inside, so the bottom edge stays.
TEST(FacePositions, QuadrangleFromEyesAndMouth)
{
    CIBFacePosition face;
    face.imageLeftEye = {40, 50};
    face.imageRightEye = {60, 50};
    face.mouth = {50, 70};
    EXPECT_EQ(IBFacePosition_PartsToFacePosition(&face), 0);
    EXPECT_EQ(face.corners[0], (CIBPoint{30, 40}));
    EXPECT_EQ(face.corners[1], (CIBPoint{70, 40}));
    EXPECT_EQ(face.corners[2], (CIBPoint{30, 80}));
    EXPECT_EQ(face.corners[3], (CIBPoint{70, 80}));

    // Each call rebuilds the corners from the parts, so the earlier result does not matter. The
    // bottom edge starts at 80 again and goes one past the mouth.
    face.mouth = {50, 90};   // below the box: the bottom edge moves past it
    EXPECT_EQ(IBFacePosition_PartsToFacePosition(&face), 0);
    EXPECT_EQ(face.corners[2].y, 91);
    EXPECT_EQ(face.corners[3].y, 91);

    // This mouth is on the wrong side of the eye line, the first condition tested.
    face.mouth = {50, 30};   // above the eyes
    EXPECT_EQ(IBFacePosition_PartsToFacePosition(&face), 3);
}

} // namespace
