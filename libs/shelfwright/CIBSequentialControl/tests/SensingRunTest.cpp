// Setting a picture and the sensing-only run: the sensing image sizes, the
// checks on the picture, the run words and the Exif-derived scene values.

#include "CIB.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamInterface.h"
#include "CIBParamPrv.h"
#include "CIBParamPrvImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A caller's packed RGB picture of a grey ramp.
struct Source {
    // The three bytes of a pixel share one level, which counts up pixel by pixel and starts again
    // after 250: pixel 250 is 250 and pixel 251 is 0. The image is set on the vector's own
    // storage, so pixels must not be resized afterwards.
    Source(int width, int height, CIBImageBase::colorSpace_t space = CIBImageBase::kSpaceSRGB)
        : pixels(std::size_t(width) * height * 3)
    {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t(i / 3 % 251);
        image.SetImageData(width, height, width * 3, pixels.data(), CIBImageBase::kFormatRAW8, space);
    }
    std::vector<std::uint8_t> pixels;
    CIBImageBase image;
};

// A picture size and the sizes expected of the three sensing images made from it.
struct SizeCase {
    const char* name;
    int width, height;
    int redEyeW, redEyeH, faceW, faceH, greyW, greyH;
};

class SensingImages : public ::testing::TestWithParam<SizeCase> {};

// No short size is set on the engine here, so the working image must keep the picture's own size
// while the sensing images are scaled.
TEST_P(SensingImages, HaveTheirShortSidesAndCaps)
{
    const SizeCase& c = GetParam();
    Source source(c.width, c.height);
    CIBParam param;
    CIB engine;
    ASSERT_TRUE(engine.SetImage(param, source.image)) << param.errorCode;
    const CIBParamPrvImage& images = *engine.imageSet();
    EXPECT_EQ(images.redEyeImage.GetWidth(), c.redEyeW);
    EXPECT_EQ(images.redEyeImage.GetHeight(), c.redEyeH);
    EXPECT_EQ(images.faceImage.GetWidth(), c.faceW);
    EXPECT_EQ(images.faceImage.GetHeight(), c.faceH);
    EXPECT_EQ(images.faceYcc.GetWidth(), c.faceW);
    EXPECT_EQ(images.greyImage.GetWidth(), c.greyW);
    EXPECT_EQ(images.greyImage.GetHeight(), c.greyH);
    int width = 0;
    int height = 0;
    CIB_GetFaceDetectImageSize(&param, width, height);
    EXPECT_EQ(width, c.faceW);
    EXPECT_EQ(height, c.faceH);
    EXPECT_EQ(engine.workingImage()->GetWidth(), c.width);
    EXPECT_EQ(engine.workingImage()->GetHeight(), c.height);
}

// The red-eye image is only ever reduced, to a short side of 1200. The face and grey images are
// scaled either way to short sides of 640 and 768: 700x500 gives 700 * 640 / 500 = 896 and 700 *
// 768 / 500 = 1075.2, cut to 1075. In the last case a short side of 640 would need a long side of
// 128000, so the long side is held at 10000 and the short one becomes 50.
INSTANTIATE_TEST_SUITE_P(Sequence, SensingImages,
    ::testing::Values(
        SizeCase{"large4000x3000", 4000, 3000, 1600, 1200, 853, 640, 1024, 768},
        SizeCase{"portrait3000x4000", 3000, 4000, 1200, 1600, 640, 853, 768, 1024},
        SizeCase{"keeps1000x800", 1000, 800, 1000, 800, 800, 640, 960, 768},
        SizeCase{"enlarges700x500", 700, 500, 700, 500, 896, 640, 1075, 768},
        SizeCase{"capped20000x100", 20000, 100, 20000, 100, 10000, 50, 10000, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SensingImages, SmallPictureIsEnlargedByNearestNeighbour)
{
    // Columns of 0 and 200: nearest neighbour keeps exactly those values.
    Source source(40, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                source.pixels[(std::size_t(y) * 40 + x) * 3 + c] = x % 2 ? 200 : 0;
    CIBParam param;
    CIB engine;
    ASSERT_TRUE(engine.SetImage(param, source.image));
    const CIBImagesRAW8_0& face = engine.imageSet()->faceImage;
    // The short side grows from 32 to 640, a factor of 20, so 40 columns become 800.
    ASSERT_EQ(face.GetWidth(), 800);
    for (int x = 0; x < face.GetWidth(); ++x) {
        // An interpolating resize would leave levels between 0 and 200 at the column edges.
        // Looking at one channel is enough, as the three are equal in the source.
        const std::uint8_t value = face.PictureRow(0)[x * 3];
        ASSERT_TRUE(value == 0 || value == 200) << x;
    }
}

// A picture size, the engine's short-side setting and the error kind expected, where 0 stands for
// success.
struct PictureCase {
    const char* name;
    int width, height;
    int shortSide;
    int result;
};

class PictureChecks : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureChecks, RefuseWithTheirKind)
{
    const PictureCase& c = GetParam();
    Source source(c.width, c.height);
    CIBParam param;
    CIB engine;
    // The setting has to be in place before SetImage, which checks it together with the picture.
    engine.SetCIBShortSize(c.shortSide);
    EXPECT_EQ(engine.SetImage(param, source.image), c.result == 0);
    EXPECT_EQ(param.errorCode, c.result);
}

// The lower limit of 32 is inclusive and holds for the picture's sides and for the setting alike,
// both refused with kind 10. A setting of 0 asks for no resizing and passes, while -5 is refused.
// A side of 65536 is refused with its own kind, 9.
INSTANTIATE_TEST_SUITE_P(Sequence, PictureChecks,
    ::testing::Values(
        PictureCase{"smallest", 32, 32, 0, 0},
        PictureCase{"sideBelow32", 31, 100, 0, 10},
        PictureCase{"shortSideSettingBelow32", 100, 100, 31, 10},
        PictureCase{"shortSideSetting32", 100, 100, 32, 0},
        PictureCase{"negativeShortSideSetting", 100, 100, -5, 10},
        PictureCase{"sideAbove65535", 65536, 32, 0, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// Each block takes a new CIBParam, because an error stored in one makes the next SetImage on it
// fail and would hide the cause under test.
TEST(PictureChecks, BufferSpaceAndStoredErrorAreArgumentFailures)
{
    CIB engine;
    {
        CIBParam param;
        CIBImageBase noBuffer;
        // The size and the 64 * 3 = 192 row bytes are valid, which leaves the null buffer as the
        // only reason to refuse.
        noBuffer.SetImageData(64, 64, 192, nullptr, CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
        EXPECT_FALSE(engine.SetImage(param, noBuffer));
        EXPECT_EQ(param.errorCode, 3);
    }
    {
        CIBParam param;
        Source grey(64, 64, CIBImageBase::kSpaceGrey);
        EXPECT_FALSE(engine.SetImage(param, grey.image));
        EXPECT_EQ(param.errorCode, 3);
    }
    {
        CIBParam param;
        // The earlier code is not kept: the refused call replaces 8 with 3.
        param.errorCode = 8;
        Source good(64, 64);
        EXPECT_FALSE(engine.SetImage(param, good.image));
        EXPECT_EQ(param.errorCode, 3);
    }
}

// The setting fixes the working image's short side and the long side follows in proportion: 400 *
// 150 / 300 = 200.
TEST(PictureChecks, WorkingImageShortSideSetting)
{
    Source source(400, 300);
    CIBParam param;
    CIB engine;
    engine.SetCIBShortSize(150);
    ASSERT_TRUE(engine.SetImage(param, source.image));
    EXPECT_EQ(engine.workingImage()->GetWidth(), 200);
    EXPECT_EQ(engine.workingImage()->GetHeight(), 150);
}

// A caller's 16-bit picture holding one sample value.
struct Source16 {
    // A row takes six bytes a pixel, three samples of two bytes.
    Source16(int width, int height, std::uint16_t value) : samples(std::size_t(width) * height * 3, value)
    {
        image.SetImageData(width, height, width * 6, samples.data(), CIBImageBase::kFormatRAW16,
            CIBImageBase::kSpaceSRGB);
    }
    std::vector<std::uint16_t> samples;
    CIBImageBase image;
};

// Multiples of 257 survive the round trip: 65535 is 255 * 257, becomes 255 * 256 = 65280 and
// returns as 65535. A sample of 1 is lost, since 256 / 257 rounds down to 0. No job is entered, so
// the run changes nothing but the range.
TEST(EngineObject, SixteenBitSamplesEnterAndLeaveInTheirOwnRange)
{
    struct Row {
        std::uint16_t in, working, out;
    };
    // In: floor(v * 256 / 257); out: floor(v * 257 / 256), at most 65535.
    const Row rows[] = {{65535, 65280, 65535}, {257, 256, 257}, {1, 0, 0}, {0, 0, 0}, {32896, 32768, 32896}};
    for (const Row& row : rows) {
        Source16 source(40, 36, row.in);
        CIBParam param;
        CIB engine;
        ASSERT_TRUE(engine.SetImage(param, source.image)) << row.in;
        const auto* working = static_cast<const std::uint16_t*>(engine.workingImage()->GetImagePtr());
        EXPECT_EQ(working[0], row.working) << row.in;
        EXPECT_EQ(source.samples[0], row.in) << "the caller's picture is not changed";
        // Filled with 7, which no row expects, so samples the run did not write are noticed.
        Source16 out(40, 36, 7);
        ASSERT_TRUE(engine.Exec(param, out.image)) << row.in << " " << param.errorCode;
        EXPECT_EQ(out.samples[0], row.out) << row.in;
        EXPECT_EQ(out.samples.back(), row.out) << row.in;
    }
    // A working sample of 1 leaves as 1.
    Source16 source(40, 36, 0);
    CIBParam param;
    CIB engine;
    ASSERT_TRUE(engine.SetImage(param, source.image));
    // Written straight into the working image, so that only the way out is tested: 1 * 257 / 256
    // rounds down to 1.
    static_cast<std::uint16_t*>(engine.workingImage()->GetImagePtr())[0] = 1;
    Source16 out(40, 36, 7);
    ASSERT_TRUE(engine.ExecNoEntry(param, out.image));
    EXPECT_EQ(out.samples[0], 1);
}

TEST(EngineObject, OutputSizesVersionAndReset)
{
    CIB engine;
    // The nines show that the call writes zeros when no picture is set, instead of leaving its
    // outputs alone.
    std::uint32_t size = 9;
    int rowBytes = 9;
    engine.GetOutputMemorySize(0, size, rowBytes);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(rowBytes, 0);
    int major = 0, minor = 1, revision = 1;
    engine.GetVersion(major, minor, revision);
    // Version 8.0.0 gives 800. Minor and revision start at 1, so a call that left them alone would
    // give a wrong sum.
    EXPECT_EQ(major * 100 + minor * 10 + revision, 800);

    // A width of 33 makes 99 bytes of packed RGB, not a multiple of four, so formats with padded
    // rows differ from those without.
    Source source(33, 40);
    CIBParam param;
    ASSERT_TRUE(engine.SetImage(param, source.image));
    int width = 0, height = 0;
    engine.GetOutputImageSize(width, height);
    EXPECT_EQ(width, 33);
    EXPECT_EQ(height, 40);
    // Indexed by format number: 99 padded to 100, 33 * 4 = 132, 33 * 6 = 198 and the unpadded 99.
    // Format 7 has no output and gives 0. The total is row bytes times 40 rows, so 4000 for format
    // 0.
    const int expectedRowBytes[8] = {100, 132, 198, 99, 132, 99, 132, 0};
    for (int format = 0; format < 8; ++format) {
        engine.GetOutputMemorySize(format, size, rowBytes);
        EXPECT_EQ(rowBytes, expectedRowBytes[format]) << format;
        EXPECT_EQ(size, std::uint32_t(expectedRowBytes[format] * 40)) << format;
    }
    // An output of another size, row bytes or colour space is refused and
    // the images stay.
    Source wrongSize(34, 40);
    EXPECT_FALSE(engine.Exec(param, wrongSize.image));
    EXPECT_EQ(param.errorCode, 3);
    EXPECT_EQ(engine.GetErrorCode(), 3);
    EXPECT_NE(engine.workingImage(), nullptr);

    // A failing picture after a good one leaves no images behind.
    CIBParam fresh;
    // A new handle is needed, as param still holds error 3 and would be refused for that instead
    // of for the side of 31.
    Source tooNarrow(31, 1000);
    EXPECT_FALSE(engine.SetImage(fresh, tooNarrow.image));
    EXPECT_EQ(fresh.errorCode, 10);
    EXPECT_EQ(engine.workingImage(), nullptr);
    CIBParam another;
    EXPECT_FALSE(engine.Exec(another));
    EXPECT_EQ(another.errorCode, 5);

    // 16 is below the limit of 32, so SetImage would fail with kind 10 if Init kept it.
    engine.SetCIBShortSize(16);
    EXPECT_TRUE(engine.Init());
    EXPECT_EQ(engine.GetErrorCode(), 0);
    CIBParam again;
    EXPECT_TRUE(engine.SetImage(again, source.image));   // the short size went with Init
}

// Each test gets its own handle and engine with the grey ramp already set, so flags and faces left
// by one test do not reach the next.
class SensingRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.SetImage(param, source.image)); }
    CIBParamPrv& block() { return *param.handle; }
    // Reads the bits of work already finished on the handle; getNewJobFlg holds those still
    // waiting for a run.
    int done(CIBProcessFlag::JobFlag_t word) { return block().jobManager.getJobFlg()->getFlg(word); }

    Source source{320, 240};
    CIBParam param;
    CIB engine;
};

// Follows one bit through a run: the switch puts it in the new-job flags, and Exec without a
// target does the sensing and moves it to the finished ones.
TEST_F(SensingRun, FaceDetectionLeavesItsBitDoneAndNothingPending)
{
    CIB_FaceDetectOn(&param);
    EXPECT_EQ(block().jobManager.getNewJobFlg()->getFlg(CIBProcessFlag::kSensing), 1);
    int progress = -1;
    // The lambda captures nothing, so it can serve as a plain function; the counter reaches it
    // through the user pointer.
    engine.SetProgressFunction([](int percent, void* user) {
        *static_cast<int*>(user) = percent;
        return true;
    }, &progress);
    ASSERT_TRUE(engine.Exec(param));
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(done(CIBProcessFlag::kSensing), 1);
    EXPECT_EQ(block().jobManager.getNewJobCount(), 0);
    EXPECT_EQ(block().colorSpace, CIBImageBase::kSpaceSRGB);
    EXPECT_FALSE(CIB_FaceDetectStatus(&param));
}

TEST_F(SensingRun, SecondRunWithoutNewBitsDoesNothing)
{
    CIB_FaceDetectOn(&param);
    ASSERT_TRUE(engine.Exec(param));
    CIBFacePosition marker;
    marker.score = 77;
    block().faces.InsertAt(0, marker);   // a detection would rebuild the list
    ASSERT_TRUE(engine.Exec(param));
    CIB_FaceDetectOn(&param);   // face sensing is done already for this handle
    ASSERT_TRUE(engine.Exec(param));
    // A count of exactly 1 also shows that the first run found no face in the ramp, so the marker
    // is the only entry.
    ASSERT_EQ(block().faces.GetCount(), 1);
    EXPECT_EQ(block().faces[0].score, 77);
}

// Layout sensing alone must neither rebuild the face list nor fill the channels of all faces; the
// marker with score 5 would vanish if it did.
TEST_F(SensingRun, KeepEveryFaceNeedsFaceDetectionInTheSameRun)
{
    CIBFacePosition marker;
    marker.score = 5;
    block().faces.InsertAt(0, marker);
    CIB_SensingForLayoutOn(&param);
    ASSERT_TRUE(engine.Exec(param));
    // 0x380 is 0x200 + 0x100 + 0x80, the bits of layout sensing; the face detection bit, 1, is not
    // among them.
    EXPECT_EQ(done(CIBProcessFlag::kSensing), 0x380);
    ASSERT_EQ(block().faces.GetCount(), 1);
    EXPECT_EQ(block().faces[0].score, 5);
    EXPECT_EQ(block().allFaceChannels.GetSize(), 0);
}

TEST_F(SensingRun, AnotherColourSpaceOnTheSameHandleIsRefused)
{
    // This first run ties the handle to sRGB. SetImage still accepts the Adobe RGB picture
    // afterwards, and only the next Exec refuses it.
    ASSERT_TRUE(engine.Exec(param));
    Source adobe(320, 240, CIBImageBase::kSpaceAdobeRGB);
    ASSERT_TRUE(engine.SetImage(param, adobe.image));
    EXPECT_FALSE(engine.Exec(param));
    EXPECT_EQ(param.errorCode, 3);
    EXPECT_FALSE(engine.Exec(param));   // the stored error refuses the run
    EXPECT_EQ(param.errorCode, 3);
}

TEST(SensingRunWithoutPicture, IsKindFive)
{
    CIBParam param;
    CIB engine;
    EXPECT_FALSE(engine.Exec(param));
    EXPECT_EQ(param.errorCode, 5);
}

// The Exif input and the override, followed by the scene, confidence and flash expected from them.
struct ExifCase {
    const char* name;
    int exifSwitch;
    int version;
    int captureType;
    int flash;
    int override;
    int sceneType, sceneConfidence, flashFired;
};

class ExifScene : public ::testing::TestWithParam<ExifCase> {};

// Sensing is preset to scene 3 with confidence 40, so a case that expects 3 and 40 shows that
// neither Exif nor the override decided.
TEST_P(ExifScene, FromCaptureTypeFlashAndOverride)
{
    const ExifCase& c = GetParam();
    CIBParamPrv prv;
    prv.sceneSensingResult.finalScene = 3;
    prv.sceneSensingResult.confidence = 40;
    prv.exifSwitch = c.exifSwitch;
    prv.sceneOverride = c.override;
    prv.exif.version = c.version;
    prv.exif.sceneCaptureType = c.captureType;
    prv.exif.flash = c.flash;
    prv.exif.exposureMode = 2;
    prv.exif.whiteBalance = 3;
    // 10 / 4 is 2.5 and must be stored as 2, not rounded up.
    prv.exif.exposureTime = {10, 4};
    CIB_ExifControl(&prv);
    EXPECT_EQ(prv.sceneType, c.sceneType);
    EXPECT_EQ(prv.sceneConfidence, c.sceneConfidence);
    EXPECT_EQ(prv.flashFired, c.flashFired);
    // Exif counts only with its switch at 1 and a version from 220 to 299, both ends included.
    // White balance is expected to be 0 even then, although 3 was given.
    const bool exifUsed = c.exifSwitch == 1 && c.version >= 220 && c.version <= 299;
    EXPECT_EQ(prv.exposureMode, exifUsed ? 2 : 0);
    EXPECT_EQ(prv.whiteBalance, 0);
    EXPECT_EQ(prv.exposureTime, exifUsed ? 2 : 0);
}

// Capture types 0, 1, 2 and 3 give scenes 0, 5, 1 and 4 with confidence 100; another type falls
// back on sensing. An override of 1, 2 or 3 gives 5, 1 or 4 and one of 9 gives 0, each leaving the
// confidence as it was: overridePortrait keeps the 100 from Exif. Flash is not simply the lowest
// bit, since 0x03 counts as not fired.
INSTANTIATE_TEST_SUITE_P(Sequence, ExifScene,
    ::testing::Values(
        ExifCase{"exifOff", 0, 221, 1, 0x01, -1, 3, 40, 0},
        ExifCase{"versionTooOld", 1, 219, 1, 0x01, -1, 3, 40, 0},
        ExifCase{"standardCapture", 1, 220, 0, 0x00, -1, 0, 100, 0},
        ExifCase{"landscapeCapture", 1, 230, 1, 0x05, -1, 5, 100, 1},
        ExifCase{"portraitCapture", 1, 299, 2, 0x5F, -1, 1, 100, 1},
        ExifCase{"nightCapture", 1, 299, 3, 0x10, -1, 4, 100, 0},
        ExifCase{"unknownCaptureUsesSensing", 1, 250, 7, 0x41, -1, 3, 40, 1},
        ExifCase{"flashNotFiredValue", 1, 250, 0, 0x03, -1, 0, 100, 0},
        ExifCase{"overrideLandscape", 0, -1, -1, -1, 1, 5, 40, 0},
        ExifCase{"overridePortrait", 1, 221, 3, 0x01, 2, 1, 100, 1},
        ExifCase{"overrideNight", 0, -1, -1, -1, 3, 4, 40, 0},
        ExifCase{"overrideAboveThree", 0, -1, -1, -1, 9, 0, 40, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A confidence of 30 is too low for the sensed scene to be taken, while 40 is enough in the cases
// above. The confidence itself is still passed on.
TEST(ExifScene, LowSensingConfidenceLeavesTheSceneOpen)
{
    CIBParamPrv prv;
    prv.sceneSensingResult.finalScene = 5;
    prv.sceneSensingResult.confidence = 30;
    CIB_ExifControl(&prv);
    EXPECT_EQ(prv.sceneType, 0);
    EXPECT_EQ(prv.sceneConfidence, 30);
}

} // namespace
