// Scene detection through IDXDetectScene with the recogniser and the face
// count scripted: which hints decide, how a document's size picks its paper
// row, what the recogniser is told and given, and how failures are answered.

#include "IndexCalls.h"

#include "CDetectScene_p.h"

#include <PLUV.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Marks table rows in which the recogniser must not be called; the test replaces it with 0 before
// scripting, so it never reaches the detector.
constexpr std::uint16_t kNoType = 0xFFFF;
// Kept apart from -1, which in the table means that the face count must not run at all.
constexpr std::int32_t kRefused = -2;

// The bottom-up 24-bit rows the detector expects, filled with one grey.
struct Pixels {
    std::vector<std::uint8_t> bytes;
    std::int32_t rowBytes = 0;
};

// Rows are rounded up to a multiple of four bytes: a width of 1181 needs 3543 and takes 3544. The
// padding holds the grey value too.
Pixels greyPicture(std::int32_t width, std::int32_t height, std::uint8_t value)
{
    Pixels pixels;
    pixels.rowBytes = (3 * width + 3) / 4 * 4;
    pixels.bytes.assign(std::size_t(pixels.rowBytes) * std::size_t(height), value);
    return pixels;
}

// What the scripted recogniser saw on its last call.
struct Recorded {
    int calls = 0;
    tagPLUV_IMAGE_INFO info {};
    std::uint8_t firstSample = 0;
    int faceCalls = 0;
    std::int32_t faceWidth = 0;
};

class SceneDetection : public TempHome {
protected:
    // The base set-up comes first because useParameters writes its file below the temporary home.
    void SetUp() override
    {
        TempHome::SetUp();
        useParameters(true);
    }

    void TearDown() override
    {
        IDXUninitialize();
        // The seams and the parameter path are static and outlive the fixture, and the scripted
        // functions hold its this pointer. They have to be cleared here, or a later test could
        // call into a destroyed object.
        CDetectScene::setSeamsForTest({});
        CDetectScene::setParameterFileForTest(std::nullopt);
        TempHome::TearDown();
    }

    // Sets the index up with or without a detection parameter file; the
    // scripted recogniser never reads the data.
    void useParameters(bool present)
    {
        // The index is shut down before the parameter path changes, so that the IDXInitialize
        // below starts afresh with the new one.
        IDXUninitialize();
        const QString file = path(QStringLiteral("params/pluvparam.dat"));
        if (present) {
            // A block of 32 bytes, zero but for the eight-byte tag and byte 12, is enough for
            // IDXInitialize to report kIDXNoErr.
            QByteArray bytes(32, '\0');
            std::memcpy(bytes.data(), "VXIPPDEF", 8);
            bytes[12] = 32;
            writeTestFile(file, bytes);
        }
        CDetectScene::setParameterFileForTest(
            present ? file.toStdString() : path(QStringLiteral("none/pluvparam.dat")).toStdString());
        // A missing parameter file gives kIDXNoParameters, yet detection can still be called
        // afterwards; WithoutParametersOnlyTheRecogniserIsMissed relies on that.
        ASSERT_EQ(IDXInitialize(), present ? kIDXNoErr : kIDXNoParameters);
    }

    // Scripts the recogniser (type, or error when non-zero) and the face count
    // (kRefused: the engine refuses the picture).
    void script(std::uint16_t type, std::uint8_t error, std::int32_t faces)
    {
        SceneDetectionSeams seams;
        seams.recognise = [this, type, error](const tagPLUV_IMAGE_INFO& info, const void* pixels,
                              std::uint16_t* out) -> std::uint8_t {
            // The call is recorded before the error is returned, so failing calls are counted as
            // well. Only the first sample is kept, because the pixels are not copied and are not
            // read again after the call.
            ++recorded.calls;
            recorded.info = info;
            recorded.firstSample = *static_cast<const std::uint8_t*>(pixels);
            if (error != 0)
                return error;
            *out = type;
            return 0;
        };
        seams.countFaces = [this, faces](const CIDXImage& image, std::int32_t* count) -> std::int32_t {
            ++recorded.faceCalls;
            // The width shows which picture the count was given: the full-size one or the reduced
            // copy.
            recorded.faceWidth = image.width;
            if (faces == kRefused)
                return 512;
            *count = faces;
            return 0;
        };
        CDetectScene::setSeamsForTest(std::move(seams));
    }

    Recorded recorded;
};

// One call of IDXDetectScene: the hints and size going in, the scripted answers, and the two
// results expected. A zero size or resolution stands for an unknown one.
struct Case {
    const char* name;
    std::int32_t width, height, dpi;
    std::int32_t isPDF, imageType;
    std::uint16_t fileSource, sceneType;
    bool pixels;
    std::uint16_t recognisedType;   // kNoType: the recogniser must not be asked
    std::uint8_t recogniserError;
    std::int32_t faces;             // -1: face detection must not run
    // The return value and the filed code are separate: a picture that stays undecided gives
    // kIDXNoErr together with -1.
    IDXRESULT result;
    std::int32_t filed;
};

// Rows are filled by position, so a new field in Case must be added to each of them. For scale,
// 2480 x 3508 at 300 dpi is 8.27 x 11.69 inches, which is A4. Without a resolution the ratio
// decides: 1650 / 1000 = 1.65 lies nearer to legal paper's 14 / 8.5 = 1.647 than to the 1.656 of
// the 649 x 1075 card.
const Case kCases[] = {
    // Hints decide without pixels.
    {"pdfWithoutPixels", 0, 0, 0, 1, 0, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2040000},
    {"thinStrip", 40, 2000, 0, 0, 0, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 1090000},
    {"sideAbove4096", 5000, 3000, 0, 0, 0, 0, 0, false, kNoType, 0, -1, kIDXTooLarge, -1},
    {"photoWithFacesCode", 600, 400, 0, 0, 31, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 1010000},
    {"photoWithoutFacesCode", 600, 400, 0, 0, 33, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 1090000},
    {"facesHintWithoutPixels", 600, 400, 0, 0, 21, 0, 0, false, kNoType, 0, -1, kIDXNoErr, -1},
    {"noFacesHintWithoutPixels", 600, 400, 0, 0, 23, 0, 0, false, kNoType, 0, -1, kIDXNoErr, -1},
    {"a4Code", 0, 0, 0, 0, 13, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2030000},
    {"otherPhotoCode", 600, 400, 0, 0, 5, 0, 0, true, kNoType, 0, -1, kIDXNoErr, 1090000},
    {"cameraWithoutPixels", 600, 400, 0, 0, 0, 3, 0, false, kNoType, 0, -1, kIDXNoErr, -1},
    {"cameraStandardScene", 600, 400, 0, 0, 0, 3, 1, false, kNoType, 0, -1, kIDXNoErr, 1090000},
    {"cameraNightScene", 600, 400, 0, 0, 0, 3, 3, false, kNoType, 0, -1, kIDXNoErr, 1090000},
    {"nothingKnown", 600, 400, 0, 0, 0, 0, 0, false, kNoType, 0, -1, kIDXNoErr, -1},
    // A document's paper row from its size (the scanner's document hint).
    {"a4At300", 2480, 3508, 300, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2030000},
    {"postcardAt300", 1181, 1748, 300, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2020000},
    {"tenInchSquareIsLetter", 3000, 3000, 300, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2030000},
    {"fiveInchSquare", 1500, 1500, 300, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2090000},
    {"cardAt300", 649, 1075, 300, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2010000},
    {"ratioPicksLegalOverCard", 1000, 1650, 0, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2030000},
    {"squareWithoutResolution", 1000, 1000, 0, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, 2090000},
    {"documentWithoutSize", 0, 0, 0, 0, 1, 0, 0, false, kNoType, 0, -1, kIDXNoErr, -1},
    // The recogniser and the face count decide.
    {"recognisedDocument", 1181, 1748, 300, 0, 0, 0, 0, true, 0x1000, 0, -1, kIDXNoErr, 2020000},
    {"recognisedUnclearDocument", 1181, 1748, 300, 0, 0, 0, 0, true, 0x2000, 0, -1, kIDXNoErr, 2020000},
    {"strongDocumentLowBits", 1181, 1748, 300, 0, 0, 0, 0, true, 0x1001, 0, -1, kIDXNoErr, 2020000},
    {"undecidedIsAPhoto", 600, 400, 75, 0, 0, 0, 0, true, 0xF000, 0, 0, kIDXNoErr, 1090000},
    {"noDecisionIsAPhoto", 600, 400, 75, 0, 0, 0, 0, true, 0, 0, 2, kIDXNoErr, 1010000},
    {"photoWithFaces", 600, 400, 75, 0, 0, 0, 0, true, 0x3000, 0, 1, kIDXNoErr, 1010000},
    {"photoWithoutFaces", 600, 400, 75, 0, 0, 0, 0, true, 0x3000, 0, 0, kIDXNoErr, 1090000},
    {"recogniserFails", 600, 400, 75, 0, 0, 0, 0, true, 0, 33, -1, 0x100 + 33, -1},
    {"engineRefuses", 600, 400, 75, 0, 0, 0, 0, true, 0x3000, 0, kRefused, 512, -1},
    {"facesHintWithPixels", 600, 400, 75, 0, 21, 0, 0, true, 0xF000, 0, -1, kIDXNoErr, 1010000},
    {"typeHintPhotoCountsFaces", 600, 400, 75, 0, 2, 0, 0, true, kNoType, 0, 3, kIDXNoErr, 1010000},
    {"cameraPhotoCountsFaces", 600, 400, 75, 0, 0, 3, 0, true, kNoType, 0, 0, kIDXNoErr, 1090000},
    // A picture left open that no paper could be (smaller than a card on a
    // side by the size tolerance) is a photo; a clear document, a picture of
    // card size and one of unknown size stay documents.
    {"unclearWebPictureIsAPhoto", 200, 200, 72, 0, 0, 0, 0, true, 0x2000, 0, 0, kIDXNoErr, 1090000},
    {"unclearWebPictureWithFaces", 200, 200, 72, 0, 0, 0, 0, true, 0x2000, 0, 1, kIDXNoErr, 1010000},
    {"unclearInchSquareAt300", 300, 300, 300, 0, 0, 0, 0, true, 0x2000, 0, 0, kIDXNoErr, 1090000},
    {"unclearNarrowStrip", 1200, 120, 72, 0, 0, 0, 0, true, 0x2000, 0, 0, kIDXNoErr, 1090000},
    {"clearSmallDocument", 200, 200, 72, 0, 0, 0, 0, true, 0x1000, 0, -1, kIDXNoErr, 2090000},
    {"unclearCardWithoutResolution", 258, 156, 72, 0, 0, 0, 0, true, 0x2000, 0, -1, kIDXNoErr, 2010000},
    {"unclearJustAboveTheLongSideLimit", 207, 207, 72, 0, 0, 0, 0, true, 0x2000, 0, -1, kIDXNoErr, 2090000},
    {"unclearSmallOfUnknownSize", 200, 200, 0, 0, 0, 0, 0, true, 0x2000, 0, -1, kIDXNoErr, 2090000},
};

// Runs each row of kCases and checks the calls made as well as the result, because a right code
// reached through an unwanted recogniser or face call would still be wrong.
TEST_F(SceneDetection, HintsSizesRecogniserAndFaces)
{
    for (const Case& c : kCases) {
        recorded = {};
        // Where faces must not be counted the script still answers 0, so an unwanted call shows in
        // faceCalls below.
        const std::int32_t faces = c.faces == -1 ? 0 : c.faces;
        script(c.recognisedType == kNoType ? 0 : c.recognisedType, c.recogniserError, faces);
        // Must live as long as the call, since data.pixels points into its vector.
        Pixels pixels = c.pixels ? greyPicture(c.width, c.height, 128) : Pixels {};
        IDXDSDATA data {};
        data.pixels = c.pixels ? pixels.bytes.data() : nullptr;
        data.width = c.width;
        data.height = c.height;
        data.rowBytes = c.pixels ? pixels.rowBytes : (3 * c.width + 3) / 4 * 4;
        data.bitsPerPixel = 24;
        data.dpi = c.dpi;
        data.isPDF = c.isPDF;
        data.imageType = c.imageType;
        data.exifFileSource = c.fileSource;
        data.exifSceneType = c.sceneType;
        // A value that no row expects, so a result the detector failed to write cannot pass.
        data.result = 12345;
        EXPECT_EQ(IDXDetectScene(&data), c.result) << c.name;
        EXPECT_EQ(data.result, c.filed) << c.name;
        // Only rows with kNoType and no scripted error expect no call; recogniserFails has type 0
        // and error 33 and expects one.
        EXPECT_EQ(recorded.calls, c.recognisedType == kNoType && c.recogniserError == 0 ? 0 : 1) << c.name;
        EXPECT_EQ(recorded.faceCalls, c.faces == -1 ? 0 : 1) << c.name;
    }
}

// The whole-number factor is the resolution over 75: 300 gives 4 and a copy of 620 x 877, while
// 200 gives 2 and a copy at 100 dpi. A width of 180 over 4 would be 45, below 50, so that picture
// goes at full size with its 300 dpi.
TEST_F(SceneDetection, RecogniserSeesAGammaCopyNear75Dpi)
{
    struct Row {
        const char* name;
        std::int32_t width, height, dpi;
        std::uint32_t copyWidth, copyHeight, copyRowBytes, toldDpi, marginX, marginY;
    };
    // 300 dpi quarters; 200 halves; below 150 the full picture goes, and a
    // resolution below 75 is told as 75. The 5 mm margin needs 50 pixels
    // left between the margins.
    const Row rows[] = {
        {"a4At300", 2480, 3508, 300, 620, 877, 1860, 75, 14, 14},
        {"at200", 1000, 800, 200, 500, 400, 1500, 100, 19, 19},
        {"at120", 600, 400, 120, 600, 400, 1800, 120, 23, 23},
        {"at60", 600, 400, 60, 600, 400, 1800, 75, 14, 14},
        {"noResolution", 600, 400, 0, 600, 400, 1800, 75, 14, 14},
        {"reductionBelow50Pixels", 180, 600, 300, 180, 600, 540, 300, 59, 59},
        {"narrowKeepsNoMargin", 70, 400, 75, 70, 400, 212, 75, 0, 14},
    };
    // One script serves all rows; a photo without faces is chosen so that both the recogniser and
    // the face count run each time.
    script(0x3000, 0, 0);
    for (const Row& row : rows) {
        recorded = {};
        Pixels pixels = greyPicture(row.width, row.height, 128);
        IDXDSDATA data {};
        data.pixels = pixels.bytes.data();
        data.width = row.width;
        data.height = row.height;
        data.rowBytes = pixels.rowBytes;
        data.bitsPerPixel = 24;
        data.dpi = row.dpi;
        EXPECT_EQ(IDXDetectScene(&data), kIDXNoErr) << row.name;
        // An assertion, because the checks on info mean nothing if the recogniser was not called.
        ASSERT_EQ(recorded.calls, 1) << row.name;
        const tagPLUV_IMAGE_INFO& info = recorded.info;
        EXPECT_EQ(info.Device, 0x1080) << row.name;
        EXPECT_EQ(info.Colors, 3) << row.name;
        EXPECT_EQ(info.BitsPerColor, 8) << row.name;
        EXPECT_EQ(info.Width, row.copyWidth) << row.name;
        EXPECT_EQ(info.Height, row.copyHeight) << row.name;
        EXPECT_EQ(info.RowBytes, row.copyRowBytes) << row.name;
        EXPECT_EQ(info.ResolutionX, row.toldDpi) << row.name;
        EXPECT_EQ(info.ResolutionY, row.toldDpi) << row.name;
        EXPECT_EQ(info.AreaLeft, row.marginX) << row.name;
        EXPECT_EQ(info.AreaTop, row.marginY) << row.name;
        // The area is what remains between two equal margins: 620 - 2 x 14 = 592 for the A4 row.
        EXPECT_EQ(info.AreaWidth, row.copyWidth - 2 * row.marginX) << row.name;
        EXPECT_EQ(info.AreaHeight, row.copyHeight - 2 * row.marginY) << row.name;
        EXPECT_EQ(info.GammaInputBits, 16) << row.name;
        // Grey 128 through the 1.8 gamma table.
        EXPECT_EQ(recorded.firstSample, 74) << row.name;
        // Faces are looked for on the full-size picture.
        EXPECT_EQ(recorded.faceWidth, row.width) << row.name;
    }
}

TEST(SceneDetectionCopies, BlockAverageAndGammaTable)
{
    EXPECT_EQ(ka1DLUT[0], 0);
    // The table rounds to the nearest value: 255 x (8 / 255)^1.8 is just above 0.5 and gives 1,
    // and 128 gives 73.7, stored as 74.
    EXPECT_EQ(ka1DLUT[8], 1);
    EXPECT_EQ(ka1DLUT[128], 74);
    EXPECT_EQ(ka1DLUT[255], 255);

    // 200 x 100 at 200 dpi: each output byte is the truncated mean of its
    // 2 x 2 block, per byte of the pixel; the row is padded to 4 bytes.
    IDXDSDATA data {};
    // The odd width and height leave one column and one row over at a factor of 2, and these are
    // dropped from the 100 x 50 copy. A row of 603 bytes is padded to 604.
    data.width = 201;
    data.height = 101;
    data.rowBytes = 604;
    data.bitsPerPixel = 24;
    data.dpi = 200;
    std::vector<std::uint8_t> source(std::size_t(data.rowBytes) * data.height);
    for (std::int32_t y = 0; y < data.height; ++y)
        for (std::int32_t x = 0; x < data.width; ++x) {
            std::uint8_t* p = &source[std::size_t(y) * data.rowBytes + std::size_t(x) * 3];
            p[0] = std::uint8_t(x + y);
            // Rows alternate between 0 and 255, so a 2 x 2 block averages 127.5 and its 127 shows
            // that the mean is cut, not rounded.
            p[1] = std::uint8_t(y % 2 ? 255 : 0);
            p[2] = 7;
        }
    CIDXImage image;
    image.SetImageData(data);
    ASSERT_EQ(image.SetImageBufferWithResolution(source.data(), 75, false), kIDXNoErr);
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 50);
    EXPECT_EQ(image.rowBytes, 300);
    EXPECT_EQ(image.resolution, 100);
    EXPECT_EQ(image.bufferSize, 300 * 50);
    const std::uint8_t* row3 = image.pixels.get() + 3 * 300;
    // Block at rows 6-7, columns 10-11: (16 + 17 + 17 + 18) / 4 = 17.
    EXPECT_EQ(row3[5 * 3 + 0], 17);
    EXPECT_EQ(row3[5 * 3 + 1], 127);
    EXPECT_EQ(row3[5 * 3 + 2], 7);

    CIDXImage gamma;
    gamma.SetImageData(data);
    ASSERT_EQ(gamma.SetImageBufferWithResolution(source.data(), 75, true), kIDXNoErr);
    // The table is applied after the averaging. The other way round, 0 and 255 would map to
    // themselves and the block would give 127 itself.
    EXPECT_EQ(gamma.pixels[3 * 300 + 5 * 3 + 1], ka1DLUT[127]);

    // The copy of a descriptor has the fields but not the pixels.
    const CIDXImage copy(gamma);
    EXPECT_EQ(copy.width, 100);
    EXPECT_EQ(copy.pixels, nullptr);
    // A descriptor that was never given its data through SetImageData refuses pixels, so that call
    // has to come first.
    EXPECT_EQ(CIDXImage().SetImageBuffer(source.data()), kIDXBadArgument);
    EXPECT_EQ(image.SetImageBufferWithResolution(nullptr, 75, true), kIDXBadArgument);
}

// The full-size gamma copy maps eight samples at a time with a byte tail:
// row lengths around those words, padded rows, and a copy large enough to
// take the huge-page allocation.
TEST_F(SceneDetection, GammaCopyMapsEverySampleAndZeroesThePadding)
{
    // The colour bytes per row run from 3 to 63 and leave tails of 0, 1, 3, 6 and 7 after the
    // eight-byte words. The last picture takes 3004 x 800 = 2403200 bytes, above 2 MiB.
    for (const auto& [width, height] : {std::pair {1, 3}, {2, 3}, {3, 3}, {5, 2}, {8, 2}, {11, 2}, {16, 2},
             {21, 2}, {1000, 800}}) {
        IDXDSDATA data {};
        data.width = width;
        data.height = height;
        // Four bytes more than the usual rounding, so each row has padding even when its colour
        // bytes already fill whole words.
        data.rowBytes = (3 * width + 3) / 4 * 4 + 4;
        data.bitsPerPixel = 24;
        // The padding starts out non-zero, so a copy that carried it over would fail the check for
        // 0.
        std::vector<std::uint8_t> source(std::size_t(data.rowBytes) * std::size_t(height), 0xA5);
        for (std::size_t i = 0; i < source.size(); ++i)
            if (i % std::size_t(data.rowBytes) < std::size_t(3 * width))
                source[i] = std::uint8_t(i * 7 + i / 256);
        CIDXImage image;
        image.SetImageData(data);
        ASSERT_EQ(image.SetImageBufferWithGammaTransfer(source.data()), kIDXNoErr) << width;
        for (std::size_t i = 0; i < source.size(); ++i) {
            const bool colour = i % std::size_t(data.rowBytes) < std::size_t(3 * width);
            // The same index serves source and copy, which works because the gamma copy keeps the
            // caller's row length.
            ASSERT_EQ(image.pixels[i], colour ? ka1DLUT[source[i]] : 0) << width << " x " << height << ", byte " << i;
        }
    }
}

// The 75-dpi copy against f x f block means worked out here, for factors 2
// to 5 and sizes that leave columns and rows over.
TEST_F(SceneDetection, ReducedCopyIsTheMeanOfEveryBlock)
{
    struct Row {
        std::int32_t dpi, width, height;
    };
    // Also a factor of 40 (blocks of 1,600 pixels), where the output has
    // fewer samples than there are possible block sums.
    for (const Row row : {Row {150, 101, 103}, Row {225, 160, 152}, Row {300, 203, 207}, Row {375, 253, 251},
             Row {3000, 2011, 2003}}) {
        IDXDSDATA data {};
        data.width = row.width;
        data.height = row.height;
        data.rowBytes = (3 * row.width + 3) / 4 * 4;
        data.bitsPerPixel = 24;
        data.dpi = row.dpi;
        std::vector<std::uint8_t> source(std::size_t(data.rowBytes) * std::size_t(row.height));
        // A fixed seed gives the same picture on each run, so a failure can be repeated. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        std::uint32_t seed = 7;
        for (std::uint8_t& byte : source) {
            seed = seed * 1664525u + 1013904223u;
            byte = std::uint8_t(seed >> 24);
        }
        const std::int32_t factor = row.dpi / 75;
        for (const bool gamma : {false, true}) {
            CIDXImage image;
            image.SetImageData(data);
            ASSERT_EQ(image.SetImageBufferWithResolution(source.data(), 75, gamma), kIDXNoErr);
            // The division drops incomplete blocks at the right and at the end: 101 / 2 gives 50
            // columns and leaves one unread.
            ASSERT_EQ(image.width, row.width / factor);
            ASSERT_EQ(image.height, row.height / factor);
            for (std::int32_t y = 0; y < image.height; ++y)
                for (std::int32_t x = 0; x < image.width; ++x)
                    for (int c = 0; c < 3; ++c) {
                        // The largest sum, 40 x 40 x 255 = 408000, needs more than 16 bits.
                        std::uint32_t sum = 0;
                        for (std::int32_t v = 0; v < factor; ++v)
                            for (std::int32_t u = 0; u < factor; ++u)
                                sum += source[std::size_t(y * factor + v) * std::size_t(data.rowBytes)
                                    + std::size_t(x * factor + u) * 3 + std::size_t(c)];
                        // The mean is truncated first and only then looked up in the gamma table,
                        // the same order the copy has to follow.
                        const std::uint8_t mean = std::uint8_t(sum / std::uint32_t(factor * factor));
                        ASSERT_EQ(image.pixels[std::size_t(y) * std::size_t(image.rowBytes) + std::size_t(x) * 3
                                      + std::size_t(c)],
                            gamma ? ka1DLUT[mean] : mean)
                            << "factor " << factor << " at " << x << ", " << y << ", sample " << c;
                    }
        }
    }
}

TEST_F(SceneDetection, PixelsThatDoNotFitTheirRecordAreRefused)
{
    struct Row {
        const char* name;
        std::int32_t width, height, rowBytes, bits;
    };
    // Each of these would make a copy read past the caller's rows.
    const Row rows[] = {
        {"zeroWidth", 0, 100, 300, 24},
        {"negativeHeight", 100, -100, 300, 24},
        {"thirtyTwoBits", 100, 100, 400, 32},
        {"eightBits", 100, 100, 300, 8},
        {"rowShorterThanPadded", 101, 100, 303, 24},
        {"negativeRowBytes", 100, 100, -300, 24},
    };
    script(0x3000, 0, 1);
    // Sized for the longest row in the table, 400 bytes by 100 rows.
    std::vector<std::uint8_t> bytes(400 * 100, 50);
    for (const Row& row : rows) {
        recorded = {};
        IDXDSDATA data {};
        data.pixels = bytes.data();
        data.width = row.width;
        data.height = row.height;
        data.rowBytes = row.rowBytes;
        data.bitsPerPixel = row.bits;
        // A stale value that must be replaced by -1, so a caller who ignores the error does not
        // file the picture under an old code.
        data.result = 7;
        EXPECT_EQ(IDXDetectScene(&data), kIDXBadArgument) << row.name;
        EXPECT_EQ(data.result, -1) << row.name;
        // The record is checked before either the recogniser or the face count gets the pixels.
        EXPECT_EQ(recorded.calls + recorded.faceCalls, 0) << row.name;
    }
}

TEST_F(SceneDetection, WithoutParametersOnlyTheRecogniserIsMissed)
{
    // SetUp has already started the index with parameters, so this starts it again without them.
    useParameters(false);
    script(0x3000, 0, 1);
    Pixels pixels = greyPicture(600, 400, 90);
    IDXDSDATA data {};
    data.pixels = pixels.bytes.data();
    data.width = 600;
    data.height = 400;
    data.rowBytes = pixels.rowBytes;
    data.bitsPerPixel = 24;
    // With no hint the recogniser is needed, and its absence is reported as an error instead of an
    // undecided picture.
    EXPECT_EQ(IDXDetectScene(&data), kIDXNoParameters);
    EXPECT_EQ(data.result, -1);
    EXPECT_EQ(recorded.calls, 0);
    // Hints still file pictures.
    data.imageType = 2;
    EXPECT_EQ(IDXDetectScene(&data), kIDXNoErr);
    EXPECT_EQ(data.result, 1010000);
    IDXDSDATA pdf {};
    pdf.isPDF = 1;
    EXPECT_EQ(IDXDetectScene(&pdf), kIDXNoErr);
    EXPECT_EQ(pdf.result, 2040000);
}

TEST(SceneDetectionCodes, KindAndDetailToPreset)
{
    struct Row {
        std::int32_t kind, detail, code;
    };
    // Kind 3 is a photo whose detail tells whether it has faces, and kind 1 a document whose
    // detail picks the paper row. For both, a detail of -1 means undecided and gives -1, while an
    // unknown one such as 99 falls back to 1090000 or 2090000. Kind 5 gives 1090000 even with a
    // detail of -1; the kinds -1, 0 and 2 give no code.
    const Row rows[] = {
        {5, -1, 1090000}, {5, 1, 1090000}, {3, -1, -1}, {3, 1, 1010000}, {3, 4, 1090000}, {3, 5, 1090000},
        {3, 99, 1090000}, {1, -1, -1}, {1, 0, 2010000}, {1, 1, 2020000}, {1, 2, 2020000}, {1, 3, 2030000},
        {1, 7, 2030000}, {1, 8, 2090000}, {1, 9, 2090000}, {1, 10, 2040000}, {1, 99, 2090000}, {-1, 1, -1},
        {0, 0, -1}, {2, 1, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CDetectScene::ConvertSceneToIndex(row.kind, row.detail), row.code)
            << row.kind << "/" << row.detail;
}

} // namespace
