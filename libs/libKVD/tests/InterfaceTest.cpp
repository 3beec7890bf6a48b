// The entry points: option and image checks in their order, defaults for a
// record without the magic, error texts, result blocks and the mapping of a
// face onto the five template rectangles.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Plain function pointers suffice because the lambdas in the table capture nothing. A case edits a
// record already holding the defaults, so it names just the fields it departs in.
struct OptionCase {
    const char* name;
    void (*change)(FD_OPTION&);
    int code;
};

class OptionCheck : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionCheck, FirstWrongOptionInCheckOrderDecides)
{
    FD_OPTION option{};
    // Starting from the defaults, which the first case expects to pass with 0, ties a nonzero code
    // to the fields that the case changed.
    ASSERT_EQ(FdInitOption(&option), 0);
    GetParam().change(option);
    EXPECT_EQ(ifdCheckOption(&option), GetParam().code);
}

// Limits are tried from both sides where that matters: threads -1 passes and -2 gives -3,
// falseAlarmLevel 10 passes and 11 gives -3. The case resizeBeforeFalseAlarm breaks two rules at
// once, 300 below 400 and level 11, and expects -7, so the size rule has to be tested first. The
// case names become part of the test names, so googletest needs them unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Interface, OptionCheck,
    ::testing::Values(
        OptionCase{"defaults", [](FD_OPTION&) {}, 0},
        OptionCase{"longSideBelowShortSide", [](FD_OPTION& o) { o.resizeLongSide = 300; o.resizeShortSide = 400; }, -7},
        OptionCase{"shortSide19", [](FD_OPTION& o) { o.resizeShortSide = 19; }, -7},
        OptionCase{"negativeShortSideComparedUnsigned", [](FD_OPTION& o) { o.resizeShortSide = -1; }, -7},
        OptionCase{"threadsMinus1", [](FD_OPTION& o) { o.threads = -1; }, 0},
        OptionCase{"threadsMinus2", [](FD_OPTION& o) { o.threads = -2; }, -3},
        OptionCase{"preProcessType3", [](FD_OPTION& o) { o.preProcessType = 3; }, -3},
        OptionCase{"faceType0", [](FD_OPTION& o) { o.faceType = 0; }, -3},
        OptionCase{"faceType32", [](FD_OPTION& o) { o.faceType = 32; }, -3},
        OptionCase{"omniDirection3", [](FD_OPTION& o) { o.omniDirection = 3; }, -3},
        OptionCase{"wsLevel0", [](FD_OPTION& o) { o.wsLevel = 0; }, -3},
        OptionCase{"edgeLevel11", [](FD_OPTION& o) { o.edgeLevel = 11; }, -3},
        OptionCase{"scaleFactor2", [](FD_OPTION& o) { o.scaleFactor = 2; }, -3},
        OptionCase{"minFaceWidth19", [](FD_OPTION& o) { o.minFaceWidth = 19; }, -3},
        OptionCase{"falseAlarmLevel10", [](FD_OPTION& o) { o.falseAlarmLevel = 10; }, 0},
        OptionCase{"falseAlarmLevel11", [](FD_OPTION& o) { o.falseAlarmLevel = 11; }, -3},
        OptionCase{"resizeBeforeFalseAlarm",
            [](FD_OPTION& o) { o.resizeLongSide = 300; o.resizeShortSide = 400; o.falseAlarmLevel = 11; }, -7},
        OptionCase{"threadsBeforeFaceType", [](FD_OPTION& o) { o.threads = -5; o.faceType = 0; }, -3}),
    [](const auto& info) { return std::string(info.param.name); });

// The header's pixel pointer refers into the vector beside it. Moving a Picture keeps that pointer
// good, since a moved vector hands over its buffer; a copy would still point at the source's
// pixels.
struct Picture {
    std::vector<std::uint8_t> pixels;
    FD_IMAGEINFO info{};
};

// A flat grey picture: no edges, so no window is ever scored.
Picture flatPicture(int width, int height, int bytesPerPixel = 1)
{
    Picture p;
    // The cast comes first so that the whole product is computed as size_t rather than int.
    p.pixels.assign(std::size_t(width) * height * bytesPerPixel, 128);
    p.info.pixels = p.pixels.data();
    p.info.width = std::uint16_t(width);
    p.info.height = std::uint16_t(height);
    // Rows are packed without padding, which is the smallest rowBytes the image check accepts for
    // this width.
    p.info.rowBytes = std::uint32_t(width * bytesPerPixel);
    p.info.bytesPerPixel = std::uint8_t(bytesPerPixel);
    // Colour pictures are laid out blue, green, red: blue keeps index 0 from the zeroed header.
    // With one byte per pixel the three indices coincide at 0.
    p.info.rIndex = bytesPerPixel > 1 ? 2 : 0;
    p.info.gIndex = bytesPerPixel > 1 ? 1 : 0;
    return p;
}

// Width and height build the picture; the change then touches the header alone, so pixel memory
// and header may disagree on purpose.
struct ImageCase {
    const char* name;
    int width;
    int height;
    void (*change)(FD_IMAGEINFO&);
    int code;
};

class ImageCheck : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageCheck, CodesFollowTheCheckOrder)
{
    const ImageCase& c = GetParam();
    // The buffer has four bytes per pixel although the header is cut to one below. Cases that
    // claim three or four bytes therefore still describe memory that exists.
    Picture p = flatPicture(c.width, c.height, 4);
    // The red and green indices stay at 2 and 1 from the four-byte picture, outside a one-byte
    // pixel. The plain cases still expect 0, so the check must not apply the indices to grey
    // images.
    p.info.bytesPerPixel = 1;
    p.info.rowBytes = std::uint32_t(c.width);
    c.change(p.info);
    EXPECT_EQ(ifdCheckImage(&p.info), c.code);
}

// The order pinned here is null pixels (-6), size (-4), row length (-6), format (-5). For example,
// sizeBeforeFormat has width 19, a row of 19 bytes where two-byte pixels need 38, and an
// unsupported format, yet must give -4. In rowBeforeFormat 30 bytes are fewer than 30 x 7 = 210,
// so -6 comes before the -5 for seven bytes. Zero bytes per pixel needs no row bytes at all and so
// reaches the format test.
INSTANTIATE_TEST_SUITE_P(Interface, ImageCheck,
    ::testing::Values(
        ImageCase{"smallest", 20, 20, [](FD_IMAGEINFO&) {}, 0},
        ImageCase{"width19", 19, 40, [](FD_IMAGEINFO&) {}, -4},
        ImageCase{"widest", 50000, 20, [](FD_IMAGEINFO&) {}, 0},
        ImageCase{"nullPixels", 20, 20, [](FD_IMAGEINFO& i) { i.pixels = nullptr; }, -6},
        ImageCase{"nullPixelsBeforeSize", 19, 20, [](FD_IMAGEINFO& i) { i.pixels = nullptr; }, -6},
        ImageCase{"rowOneByteShort", 30, 20, [](FD_IMAGEINFO& i) { i.rowBytes = 29; }, -6},
        ImageCase{"colourRowShort", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 3; i.rowBytes = 89; }, -6},
        ImageCase{"bgr", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 3; i.rowBytes = 90; i.rIndex = 2; i.gIndex = 1; }, 0},
        ImageCase{"bgra", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 4; i.rowBytes = 120; i.rIndex = 3; }, 0},
        ImageCase{"twoBytesPerPixel", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 2; i.rowBytes = 60; }, -5},
        ImageCase{"zeroBytesPerPixel", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 0; }, -5},
        ImageCase{"fiveBytesPerPixel", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 5; i.rowBytes = 150; }, -5},
        ImageCase{"redIndexOutsidePixel", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 3; i.rowBytes = 90; i.rIndex = 3; }, -5},
        ImageCase{"blueIndexOutsidePixel", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 4; i.rowBytes = 120; i.bIndex = 4; }, -5},
        ImageCase{"sizeBeforeFormat", 19, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 2; }, -4},
        ImageCase{"rowBeforeFormat", 30, 20, [](FD_IMAGEINFO& i) { i.bytesPerPixel = 7; i.rowBytes = 30; }, -6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Interface, WidestAndHighestImagesArePassedToTheDetector)
{
    Picture wide = flatPicture(50000, 20);
    FD_DETECTRESULT* result = nullptr;
    // A null option is accepted and stands for the defaults.
    EXPECT_EQ(FdFaceDetection(&wide.info, nullptr, &result), 0);
    FdFreeDetectResult(&result);
    // 50001 still fits the 16-bit width field, so nothing wraps: buffer, rowBytes and width agree
    // and the width limit alone causes the -4.
    Picture tooWide = flatPicture(50001 % 65536, 20);
    tooWide.info.width = 50001;
    result = nullptr;
    EXPECT_EQ(FdFaceDetection(&tooWide.info, nullptr, &result), -4);
    EXPECT_EQ(result, nullptr);
}

TEST(Interface, NullImageOrResultIsAnInvalidArgument)
{
    Picture p = flatPicture(40, 40);
    FD_DETECTRESULT* result = nullptr;
    EXPECT_EQ(FdFaceDetection(nullptr, nullptr, &result), -3);
    EXPECT_EQ(FdFaceDetection(&p.info, nullptr, nullptr), -3);
    EXPECT_EQ(FdInitOption(nullptr), -3);
}

// A pointer that started as null could not show whether the call left it alone or cleared it, so
// it starts at a local record instead. That record is not the library's, hence no
// FdFreeDetectResult here.
TEST(Interface, FailureBeforeTheBlockLeavesTheCallersPointer)
{
    Picture p = flatPicture(40, 40);
    // One byte less than the 40 that a 40-pixel grey row needs, so the image check fails before
    // any result is allocated.
    p.info.rowBytes = 39;
    FD_DETECTRESULT sentinel{};
    FD_DETECTRESULT* result = &sentinel;
    EXPECT_EQ(FdFaceDetection(&p.info, nullptr, &result), -6);
    EXPECT_EQ(result, &sentinel);
}

TEST(Interface, RecordWithoutMagicUsesDefaultsAndIsNotChecked)
{
    Picture p = flatPicture(64, 48);
    FD_OPTION wrong{};
    ASSERT_EQ(FdInitOption(&wrong), 0);
    wrong.faceType = 0;                     // would fail the checks
    // With the magic gone the entire record is ignored, not just the bad field, so faceType 0 does
    // no harm and detection runs on the defaults.
    wrong.magic = 0;
    FD_DETECTRESULT* result = nullptr;
    EXPECT_EQ(FdFaceDetection(&p.info, &wrong, &result), 0);
    FdFreeDetectResult(&result);

    // The same record with its magic restored is the counterpart: now faceType 0 is looked at and
    // gives -3. Only the magic differs between the two calls.
    FD_OPTION checked = wrong;
    std::memcpy(&checked.magic, "KV14", 4);
    EXPECT_EQ(FdFaceDetection(&p.info, &checked, &result), -3);
}

TEST(Interface, DefaultsAreTheDocumentedOnes)
{
    FD_OPTION o{};
    ASSERT_EQ(FdInitOption(&o), 0);
    EXPECT_EQ(std::memcmp(&o.magic, "KV14", 4), 0);
    // The two arrays are matched by index, so a new field must go into both at the same place; a
    // failure prints that index. Field 6, for instance, is faceType with 31, which passes the
    // option check while 0 and 32 do not.
    const int fields[] = {o.resizeLongSide, o.resizeShortSide, o.threads, o.preProcessType, o.preProcessDenominator,
        o.preProcessNumerator, o.faceType, o.omniDirection, o.scaleFactor, o.minFaceWidth, o.falseAlarmLevel,
        o.wsLevel, o.edgeLevel};
    const int expected[] = {320, 240, 0, 0, 1, 1, 31, 0, 0, 20, 0, 1, 0};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(fields[i], expected[i]) << "field " << i;
    // The two pointers cannot join the int array and are compared on their own. Null here means no
    // search areas and no earlier faces.
    EXPECT_EQ(o.searchAreas, nullptr);
    EXPECT_EQ(o.previousFaces, nullptr);
}

TEST(Interface, ImageWithoutFacesStillDeliversAnEmptyBlock)
{
    Picture p = flatPicture(80, 60, 3);
    FD_DETECTRESULT* result = nullptr;
    ASSERT_EQ(FdFaceDetection(&p.info, nullptr, &result), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->count, 0);
    // The block holds one record more than count, so faces[0] may be read even with count 0.
    const FD_FACEINFO zero{};
    EXPECT_EQ(std::memcmp(&result->faces[0], &zero, sizeof zero), 0) << "closing record is zeroed";
    // Freeing takes the address of the caller's pointer and clears it. That makes the second call
    // harmless, and a null address is accepted as well.
    FdFreeDetectResult(&result);
    EXPECT_EQ(result, nullptr);
    FdFreeDetectResult(&result);
    FdFreeDetectResult(nullptr);
}

TEST(Interface, ErrorTexts)
{
    // The codes 0 to -8 have fixed texts. Others carry their number, and the sign picks the
    // wording: 3 is a status code, -9 an error code.
    const std::pair<int, const char*> texts[] = {{0, "No Error"}, {-1, "Unspecified error"}, {-2, "Insufficient memory"},
        {-3, "Invalid argument"}, {-4, "Image size is bad"}, {-5, "Unsupported image format"},
        {-6, "Bad image data"}, {-7, "Image resizing error"}, {-8, "Internal error"},
        {3, "Unknown status code 3"}, {-9, "Unknown error code -9"}};
    for (const auto& [code, text] : texts)
        EXPECT_STREQ(fdErrorStr(code), text) << code;
}

// Wrapping the array in a struct lets the expected corners be passed as one braced list. The order
// is top left, bottom left, bottom right, top right, with y growing downwards.
struct Corners {
    FD_POS p[4];
};

void expectCorners(const FD_POS* actual, const Corners& expected, const char* what)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(actual[k].x, expected.p[k].x) << what << " corner " << k;
        EXPECT_EQ(actual[k].y, expected.p[k].y) << what << " corner " << k;
    }
}

TEST(FaceMapping, UprightFrontalFaceGetsTemplateRectangles)
{
    // The values are x, y, width, height, code, angle and score; code and score come back below as
    // channel and score.
    const FDFaceCandidate face{200, 100, 100, 100, 1, 0, 77};
    FD_FACEINFO info{};
    ifdSetFaceInfo(&face, &info);
    // Corners are inclusive pixels: a face 100 wide at 200 ends at 200 + 100 - 1 = 299. The left
    // eye starts at offset (10, 14) and ends at (38, 34) in the same face.
    expectCorners(info.face, {{{200, 100}, {200, 199}, {299, 199}, {299, 100}}}, "face");
    expectCorners(info.faceBox, {{{200, 100}, {200, 199}, {299, 199}, {299, 100}}}, "face box");
    expectCorners(info.eyeLeft, {{{210, 114}, {210, 134}, {238, 134}, {238, 114}}}, "left eye");
    expectCorners(info.mouth, {{{225, 165}, {225, 184}, {274, 184}, {274, 165}}}, "mouth");
    EXPECT_EQ(info.channel, 1);
    EXPECT_EQ(info.score, 77);
}

// Corners keep their index through the turn, so the first one is no longer top left: (200, 100)
// becomes (249 - (100 - 149), 149 + (200 - 249)) = (298, 100). The centre is rounded down from
// 249.5, which puts the turned square on x 199 to 298, one pixel left of the upright one.
TEST(FaceMapping, QuarterTurnRotatesEveryGroupAboutTheFaceCentre)
{
    const FDFaceCandidate upright{200, 100, 100, 100, 2, 0, 10};
    const FDFaceCandidate turned{200, 100, 100, 100, 2, 90, 10};
    FD_FACEINFO a{};
    FD_FACEINFO b{};
    ifdSetFaceInfo(&upright, &a);
    ifdSetFaceInfo(&turned, &b);
    // Centre (249, 149): (x, y) turns to (249 - (y - 149), 149 + (x - 249)).
    const FD_POS* before[] = {a.face, a.eyeLeft, a.eyeRight, a.mouth};
    const FD_POS* after[] = {b.face, b.eyeLeft, b.eyeRight, b.mouth};
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(after[g][k].x, 249 - (before[g][k].y - 149)) << g << "/" << k;
            EXPECT_EQ(after[g][k].y, 149 + (before[g][k].x - 249)) << g << "/" << k;
        }
}

// Code 3 has to fall back instead of leaving the rectangles empty. The right eye starts at x 61 =
// 99 - 38, the mirror image of the left eye's right edge at offset 38 in the frontal template.
TEST(FaceMapping, UnknownCodeUsesTheFrontalTemplate)
{
    const FDFaceCandidate odd{0, 0, 100, 100, 3, 0, 0};
    FD_FACEINFO info{};
    ifdSetFaceInfo(&odd, &info);
    EXPECT_EQ(info.eyeRight[0].x, 61);
    EXPECT_EQ(info.eyeRight[0].y, 14);
}

} // namespace
