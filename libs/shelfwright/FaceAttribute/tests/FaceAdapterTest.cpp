// The face-detector adapter: the options it chooses, the score scale, the
// order of faces, and what a detector that finds nothing or fails leaves.

#include "CIBFaceDetectFaceAttribute.h"
#include "CIBImagesDIB8_0.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Create has to come first, as the fill takes both the pointer and the byte count from the image
// instead of working them out from the sides.
void fillGrey(CIBImagesDIB8_0& image, int width, int height, int value)
{
    image.Create(width, height);
    std::memset(image.GetImagePtr(), value, std::size_t(image.GetImageBufSize()));
}

// One image size and mode with the four option values that differ between the rows; the other
// three that the adapter sets are the same for each row and stand in the test body.
struct OptionCase {
    const char* name;
    const char* mode;
    int width, height;
    int longSide, omniDirection, wsLevel, edgeLevel;
};

class DetectorOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(DetectorOptions, SetsSevenFieldsAndKeepsEveryOtherDefault)
{
    const OptionCase& c = GetParam();
    CIBImagesDIB8_0 image;
    fillGrey(image, c.width, c.height, 0);
    CIBFaceDetectFaceAttribute adapter;
    ASSERT_TRUE(adapter.setKVDOption(&image, c.mode));

    FD_OPTION expected;
    // The expected record starts from the detector's own defaults, so a change in the adapter to a
    // field outside the seven below makes the byte comparison fail.
    FdInitOption(&expected);
    expected.resizeShortSide = 416;
    expected.resizeLongSide = c.longSide;
    expected.threads = 0;
    expected.faceType = 31;
    expected.omniDirection = c.omniDirection;
    expected.wsLevel = c.wsLevel;
    expected.edgeLevel = c.edgeLevel;
    EXPECT_EQ(std::memcmp(&adapter.option(), &expected, sizeof expected), 0);
    // Repeats one field because the byte comparison cannot say which value differs.
    EXPECT_EQ(adapter.option().resizeLongSide, c.longSide);
}

// The long side is 416 times the longer side over the shorter, whichever way the image lies: 416 x
// 4000 / 3000 is 554.67, expected as 555, and 416 x 20000 / 100 is 83200.
INSTANTIATE_TEST_SUITE_P(Face, DetectorOptions,
    ::testing::Values(
        OptionCase{"normalLandscape", "normalMode", 4000, 3000, 555, 1, 1, 0},
        OptionCase{"normalPortrait", "normalMode", 3000, 4000, 555, 1, 1, 0},
        OptionCase{"speedSquare", "speedMode", 640, 640, 416, 2, 1, 5},
        OptionCase{"fullSpeedWide", "fullSpeedMode", 20000, 100, 83200, 0, 2, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectorOptions, UnknownModePrintsAndChangesNothing)
{
    CIBImagesDIB8_0 image;
    fillGrey(image, 64, 48, 0);
    CIBFaceDetectFaceAttribute adapter;
    // Names must match exactly, so a different case, a trailing space or a mere beginning is
    // refused. One adapter serves all rounds, so a change made by an earlier name would still
    // show.
    for (const char* mode : {"NormalMode", "normalMode ", "", "speed"}) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(adapter.setKVDOption(&image, mode)) << mode;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "faceMode_error\n") << mode;
        // 240 is the short side of an adapter whose options were never set; a successful call
        // would have made it 416.
        EXPECT_EQ(adapter.option().resizeShortSide, 240) << mode;
    }
}

struct ScoreCase {
    int detector;
    int library;
};

class FaceScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(FaceScore, DetectorScore155IsTheThreshold)
{
    EXPECT_EQ(IBFaceScoreToLibraryScale(IBFaceScoreFromDetector(GetParam().detector)), GetParam().library);
}

// 155 becomes 607.84, so 608, on the thousand scale, and 608 maps to 30. From there 152 gives 596
// and 29.4, so 29, while 158 gives 620 and 30.6, so 31: the second step rounds to nearest as well.
INSTANTIATE_TEST_SUITE_P(Face, FaceScore,
    ::testing::Values(ScoreCase{155, 30}, ScoreCase{152, 29}, ScoreCase{255, 49}, ScoreCase{0, 0},
        ScoreCase{156, 30}, ScoreCase{158, 31}),
    [](const auto& info) { return "detector" + std::to_string(info.param.detector); });

TEST(FaceScore, ThousandScaleRoundsToNearest)
{
    EXPECT_EQ(IBFaceScoreFromDetector(255), 1000);
    EXPECT_EQ(IBFaceScoreFromDetector(1), 4);
    // 128 x 1000 / 255 is 501.96, which truncation would turn into 501.
    EXPECT_EQ(IBFaceScoreFromDetector(128), 502);
}

// Each stage makes the earlier keys equal so that the next one decides.
TEST(FaceOrder, ScoreThenEyeDistanceThenCentre)
{
    CIBFaceAttribute a;
    CIBFaceAttribute b;
    a.score = b.score = 500;
    a.eyeDistance2 = 40;
    b.eyeDistance2 = 60;
    EXPECT_TRUE(PALFaceAttributeComp(b, a));
    EXPECT_FALSE(PALFaceAttributeComp(a, b));
    b.eyeDistance2 = 40;
    // a has the smaller x but the larger y, so this fails if y is compared first.
    a.faceCenter = {10, 90};
    b.faceCenter = {20, 0};
    EXPECT_TRUE(PALFaceAttributeComp(a, b));
    b.faceCenter = {10, 100};
    EXPECT_TRUE(PALFaceAttributeComp(a, b));
    // A face must not go before itself; sorting with a comparison that says otherwise is
    // undefined.
    EXPECT_FALSE(PALFaceAttributeComp(a, a));
    a.score = 400;
    EXPECT_TRUE(PALFaceAttributeComp(b, a));
}

TEST(FaceRecords, FreshAttributeAndDetectorGroupHelpers)
{
    const CIBFaceAttribute fresh;
    EXPECT_EQ(fresh.corners[3], (CIBPoint{0, 0}));
    EXPECT_EQ(fresh.mouth, (CIBPoint{-1, -1}));
    EXPECT_EQ(fresh.channel, -1);
    EXPECT_EQ(fresh.partValues[2], -1);
    EXPECT_EQ(fresh.score, 0);
    EXPECT_EQ(CIBFacePosition().corners[0], (CIBPoint{-1, -1}));

    const FD_POS group[4] = {{10, 20}, {10, 31}, {21, 31}, {21, 20}};
    // Smallest plus largest plus 1, halved: (10 + 21 + 1) / 2 is 16 and (20 + 31 + 1) / 2 is 26.
    EXPECT_EQ(PALFDCalcCenterPoint(group), (CIBPoint{16, 26}));
    const FD_POS negative[4] = {{-3, -3}, {-3, 0}, {0, 0}, {0, -3}};
    EXPECT_EQ(PALFDCalcCenterPoint(negative), (CIBPoint{-1, -1}));   // (-3 + 1) >> 1
    EXPECT_EQ(PALFDCalcMinAddMax(4, -2, 9, 1), 7);

    FD_FACEINFO face{};
    const FD_POS left[4] = {{10, 10}, {10, 12}, {12, 12}, {12, 10}};
    const FD_POS right[4] = {{30, 10}, {30, 12}, {32, 12}, {32, 10}};
    const FD_POS mouth[4] = {{18, 30}, {18, 32}, {24, 32}, {24, 30}};
    std::memcpy(face.eyeLeft, left, sizeof left);
    std::memcpy(face.eyeRight, right, sizeof right);
    std::memcpy(face.mouth, mouth, sizeof mouth);
    // Each bracket adds smallest plus largest for the left eye, right eye and mouth. Adding 3
    // before dividing by 6 rounds to nearest, which gives (21, 18).
    EXPECT_EQ(PALFDCalcFaceCenter(face), (CIBPoint{(22 + 62 + 42 + 3) / 6, (22 + 22 + 62 + 3) / 6}));
    // The eyes and mouth lie far outside a 1 x 1 image and the face still passes, so the check
    // looks at the face group alone.
    EXPECT_TRUE(PALFDCheckFaceDetectResultPerFace(&face, 1, 1));   // face group all at (0, 0)
    // x equal to the width is already outside here, unlike in the quadrangle check, which accepts
    // it.
    face.face[2] = {1, 0};
    EXPECT_FALSE(PALFDCheckFaceDetectResultPerFace(&face, 1, 1));
}

TEST(FaceDetection, NothingFoundOrFailureAppendsNothingAndKeepsEntries)
{
    CIBFaceAttributeArray out;
    CIBFaceAttribute kept;
    // The score marks this entry, so the end of the test can tell that it was neither replaced nor
    // changed.
    kept.score = 77;
    out.InsertAt(0, kept);

    CIBFaceDetectFaceAttribute adapter;
    CIBImagesDIB8_0 flat;
    fillGrey(flat, 320, 240, 128);
    ASSERT_TRUE(adapter.setKVDOption(&flat, "normalMode"));
    EXPECT_NO_THROW(adapter.KVD_detectFace(&flat, &out));
    EXPECT_EQ(out.GetCount(), 1);

    CIBImagesDIB8_0 tiny;   // below the detector's window: it refuses the image
    fillGrey(tiny, 4, 4, 128);
    EXPECT_NO_THROW(adapter.KVD_detectFace(&tiny, &out));
    // Never created, so it has no pixels; the adapter still carries the options set for the flat
    // image.
    CIBImagesDIB8_0 empty;
    EXPECT_NO_THROW(adapter.KVD_detectFace(&empty, &out));
    EXPECT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0].score, 77);
}

} // namespace
