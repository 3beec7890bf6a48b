// Scene analysis and classification: the grid, highlight and shadow, the
// face records, the class tables' shape, nearest prototypes, the whole-picture
// judgement and the block vote.

#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "CIBSceneAnalysis.h"
#include "IICSColorSpaceChange_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Paints the RGB picture pixel by pixel and derives the YCC one from it, so the two describe the
// same content. The painter gets x, y and a pointer to the three channel bytes. PictureRow is
// asked for each row, so the painting assumes nothing about row padding.
struct ScenePictures {
    ScenePictures(int width, int height, const std::function<void(int, int, std::uint8_t*)>& painter)
    {
        rgb.Create(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                painter(x, y, rgb.PictureRow(y) + 3 * x);
        rgb.CopyTo(&ycc);
    }
    CIBImagesRAW8_0 rgb;
    CIBImageYCC24 ycc;
};

// Corners go left to right along the top, then left to right along the bottom, not round the
// perimeter. Coordinates may be negative; nothing is clamped here.
CIBFacePosition faceBox(int left, int top, int right, int bottom)
{
    CIBFacePosition face;
    face.corners[0] = { left, top };
    face.corners[1] = { right, top };
    face.corners[2] = { left, bottom };
    face.corners[3] = { right, bottom };
    return face;
}

// Records the picture's own size as the face detection size, so face coordinates need no scaling.
// The valid flag is set to 1 beforehand: a 0 afterwards was written by the analysis, while a 1
// means it was left standing or confirmed.
void analyse(ScenePictures& pictures, CIBParamPrv& prv, CIBFaceArray& faces)
{
    prv.faceDetectWidth = pictures.rgb.GetWidth();
    prv.faceDetectHeight = pictures.rgb.GetHeight();
    prv.sceneSensingResult.sceneAnalysisValid = 1;
    IB_SensingMain_SceneAnalysis(&pictures.rgb, &pictures.ycc, &prv, faces);
}

// A grey ramp: every pixel grey, levels 40..220 across.
void greyRamp(int x, int, std::uint8_t* p)
{
    // The cast wraps modulo 256. A picture 61 wide ends at 40 + 60 * 3 = 220, but in a wider one
    // column 71 holds 253 and column 72 starts again at 0. The pixels stay grey either way.
    p[0] = p[1] = p[2] = std::uint8_t(40 + x * 3);
}

// With a single level in the picture, highlight and shadow coincide, and the analysis must turn
// the valid flag from 1 to 0.
TEST(SceneAnalysis, UniformGreyIsInvalid)
{
    ScenePictures pictures(48, 36, [](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 128; });
    CIBParamPrv prv;
    CIBFaceArray faces;
    analyse(pictures, prv, faces);
    EXPECT_EQ(prv.analysisInfo.whole.highlightLevel, prv.analysisInfo.whole.shadowLevel);
    EXPECT_EQ(prv.sceneSensingResult.sceneAnalysisValid, 0);
}

TEST(SceneAnalysis, RampIsValidWithHighlightAboveShadow)
{
    ScenePictures pictures(61, 36, greyRamp);
    CIBParamPrv prv;
    CIBFaceArray faces;
    analyse(pictures, prv, faces);
    EXPECT_EQ(prv.sceneSensingResult.sceneAnalysisValid, 1);
    EXPECT_GT(prv.analysisInfo.whole.highlightLevel, prv.analysisInfo.whole.shadowLevel);
    EXPECT_EQ(prv.analysisInfo.width, 61);
    EXPECT_EQ(prv.analysisInfo.greyShare, 100);
}

// Six block columns over 8 pixels: 8 / 6 = 1 pixel each, and the last block also takes the
// remainder. It covers columns 5, 6 and 7 with reds 70, 80 and 90, hence the mean of 80. Red
// depends on x only, so the first row of blocks is enough to check.
TEST(SceneAnalysis, EightPixelsWideGivesBlocksOf1AndALastOf3)
{
    ScenePictures pictures(8, 12, [](int x, int, std::uint8_t* p) {
        p[0] = std::uint8_t(10 * x + 20);
        p[1] = 90;
        p[2] = 60;
    });
    CIBParamPrv prv;
    CIBFaceArray faces;
    analyse(pictures, prv, faces);
    for (int c = 0; c < 5; ++c) {
        const _ANALYSIS_CHANNEL& red = prv.analysisInfo.blocks[c].channels[0];
        EXPECT_EQ(red.maxValue, 10 * c + 20) << "column " << c;
        EXPECT_EQ(red.minValue, 10 * c + 20) << "column " << c;
    }
    const _ANALYSIS_CHANNEL& last = prv.analysisInfo.blocks[5].channels[0];
    EXPECT_EQ(last.minValue, 70);
    EXPECT_EQ(last.maxValue, 90);
    EXPECT_EQ(last.meanValue, 80);
}

// Pins the sum over the cube, not where the counts fall: 30 * 18 = 540 pixels must add up to 1080.
TEST(SceneAnalysis, CubeHoldsEveryPixelTwice)
{
    ScenePictures pictures(30, 18, greyRamp);
    CIBParamPrv prv;
    CIBFaceArray faces;
    analyse(pictures, prv, faces);
    long long total = 0;
    for (auto& plane : prv.analysisInfo.rgbHistogram)
        for (auto& row : plane)
            for (std::int32_t v : row)
                total += v;
    EXPECT_EQ(total, 2 * 30 * 18);
}

// The analysis counts the whole picture with its blocks when the grid is the
// picture itself; a grid in other memory with the same pixels takes the
// separate whole-picture and block passes. Both give the same record.
TEST(SceneAnalysis, BlocksCountedWithTheWholeGiveTheSeparatePassesRecord)
{
    struct Shape {
        int width, height, padding;
    };
    std::uint32_t seed = 7;
    // The small shapes leave blocks empty: at 5 pixels wide, 5 / 6 = 0 columns go to each of the
    // first five blocks and the last takes all 5. Non-zero padding separates the row stride from
    // width * 3.
    for (const Shape shape : {Shape {853, 64, 0}, Shape {41, 23, 5}, Shape {5, 7, 1}, Shape {1, 1, 2}}) {
        const int rowBytes = shape.width * 3 + shape.padding;
        std::vector<std::uint8_t> rgb(std::size_t(rowBytes) * shape.height), ycc(rgb.size());
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            // The sequence is fixed by the seed, so a failure repeats exactly. In the near-grey
            // runs seed >> 29 adds 0 to 7, giving bytes 120 to 127.
            seed = seed * 1664525u + 1013904223u;
            // Runs of near greys among the noise so every share counts.
            rgb[i] = std::uint8_t(i % 97 < 40 ? 120 + (seed >> 29) : seed >> 24);
            ycc[i] = std::uint8_t(seed >> 16);
        }
        // Same bytes at another address: the data pointer is the one difference between sameGrid
        // and otherGrid, and it is what selects the pass.
        std::vector<std::uint8_t> gridCopy(rgb);
        _IICS_PLANEINFO whole {shape.width, shape.height, rowBytes, rgb.data()};
        _IICS_PLANEINFO sameGrid = whole, otherGrid {shape.width, shape.height, rowBytes, gridCopy.data()};
        _IICS_PLANEINFO yccPlane {shape.width, shape.height, rowBytes, ycc.data()};
        auto together = std::make_unique<_ANALYSIS_INFO>();
        auto apart = std::make_unique<_ANALYSIS_INFO>();
        // memcmp below reads the entire record, padding bytes included. Both records start from
        // zero so that bytes the analysis leaves alone cannot differ.
        std::memset(together.get(), 0, sizeof(_ANALYSIS_INFO));
        std::memset(apart.get(), 0, sizeof(_ANALYSIS_INFO));
        IICS_ImageAnalysis(&whole, &sameGrid, &yccPlane, together.get());
        IICS_ImageAnalysis(&whole, &otherGrid, &yccPlane, apart.get());
        EXPECT_EQ(std::memcmp(together.get(), apart.get(), sizeof(_ANALYSIS_INFO)), 0)
            << shape.width << " x " << shape.height;
        // Already covered by the memcmp, but these two print their values on failure, where the
        // byte comparison only tells that something differs.
        EXPECT_EQ(together->greyShare, apart->greyShare);
        EXPECT_EQ(together->pairMaximum, apart->pairMaximum);
    }
}

// Seeded pictures of odd sizes through the analysis and classification:
// the record is the one the counting passes have always given (its digest
// pinned) and the same with the processor's vector rows and without.
struct DigestedPicture {
    const char* name;
    int width, height, padding;
    int kind; // 0 smooth with noise, 1 noise, 2 near greys with clipped lumas
    // Covers the raw bytes of the analysis record followed by those of the classification result.
    // Changing the layout of either struct therefore changes the digest, even when the measured
    // values stay the same.
    std::uint64_t digest;
};

// FNV-1a over the bytes: xor first, then multiply, with overflow wrapping in 64 bits. The running
// digest is passed in and returned, so several buffers can be chained into one value.
std::uint64_t digestOf(const void* bytes, std::size_t size, std::uint64_t digest)
{
    for (std::size_t i = 0; i < size; ++i)
        digest = (digest ^ static_cast<const std::uint8_t*>(bytes)[i]) * 1099511628211ull;
    return digest;
}

// Builds both pictures from the shape alone, runs analysis and classification, and digests the two
// records. Which code path runs is not a parameter; the caller switches it beforehand.
std::uint64_t analysisDigest(const DigestedPicture& shape)
{
    const int rowBytes = shape.width * 3 + shape.padding;
    // Padding bytes keep these fill values because the loops below write pixels only. A pass that
    // took padding for pixels would count them and shift the digest.
    std::vector<std::uint8_t> rgb(std::size_t(rowBytes) * shape.height, 0xAB), ycc(rgb.size(), 0xCD);
    // Width and height enter the seed, so shapes get different noise; 5 x 3 starts from 2024 + 155
    // + 3 = 2182. The kind does not enter it.
    std::uint32_t seed = 2024u + std::uint32_t(shape.width) * 31u + std::uint32_t(shape.height);
    // Returns the upper 16 bits, 0 to 65535, as unsigned. Callers convert to int before
    // subtracting, otherwise a small draw minus 8 would wrap to a huge number. The digests depend
    // on the order of the draws: adding, dropping or moving one changes the bytes after it.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            std::uint8_t* p = rgb.data() + std::size_t(y) * rowBytes + 3 * x;
            std::uint8_t* q = ycc.data() + std::size_t(y) * rowBytes + 3 * x;
            for (int c = 0; c < 3; ++c) {
                int v = 0, w = 0;
                if (shape.kind == 0) {
                    // A sawtooth with a different slope per channel, 2x + 3y for the first, plus
                    // noise of -8 to 8. The result can run from -8 to 263, which is why it is
                    // clamped below.
                    v = (x * (c + 2) + y * (3 - c)) % 256 + int(next() % 17) - 8;
                    // Luma runs from 40 to 219 and chroma lies around 128, before noise of -4 to
                    // 4. For the third channel y - x can be negative, and % keeps the sign, so
                    // that chroma reaches down to 128 - 59 - 30 = 39.
                    w = (c == 0 ? 40 + (x + y) % 180 : 128 + (x * (c == 1 ? 1 : -1) + y) % 60 - 30) + int(next() % 9) - 4;
                } else if (shape.kind == 1) {
                    v = int(next() % 256);
                    w = int(next() % 256);
                } else {
                    // All three channels stay within 113 to 127, so they differ by at most 14 in a
                    // pixel.
                    v = 120 + int(next() % 15) - 7;
                    // Luma is 255 in runs of three pixels, 0 on some diagonals, otherwise 60 to
                    // 209. Pixel (0, 0) gives 255; (0, 7) gives 0, as 7 % 4 is 3 and 7 % 7 is 0.
                    // The clipped pixels take no draw for luma, so these conditions also steer the
                    // rest of the sequence.
                    w = c == 0 ? ((x / 3 + y) % 4 == 0 ? 255 : (x + y) % 7 == 0 ? 0 : 60 + int(next() % 150))
                               : 128 + int(next() % 41) - 20;
                }
                // Clamped before the narrowing cast: 263 must become 255, where the cast alone
                // would give 7.
                p[c] = std::uint8_t(std::clamp(v, 0, 255));
                q[c] = std::uint8_t(std::clamp(w, 0, 255));
            }
        }
    _IICS_PLANEINFO whole {shape.width, shape.height, rowBytes, rgb.data()};
    // The grid shares the picture's data pointer, so the digest pins the path that counts blocks
    // together with the whole.
    _IICS_PLANEINFO grid = whole, yccPlane {shape.width, shape.height, rowBytes, ycc.data()};
    auto info = std::make_unique<_ANALYSIS_INFO>();
    // The digest reads padding and untouched fields as well, so both this record and the result
    // below are zeroed to make it repeatable.
    std::memset(info.get(), 0, sizeof(_ANALYSIS_INFO));
    IICS_ImageAnalysis(&whole, &grid, &yccPlane, info.get());
    _SCENE_SENSING_RESULT result;
    std::memset(&result, 0, sizeof result);
    IICS_ImageVectorClassification(info.get(), &result);
    // The inner call digests the analysis record from the starting value, and the outer one
    // continues over the classification result. Swapping them would change the pinned digests.
    return digestOf(&result, sizeof result, digestOf(info.get(), sizeof(_ANALYSIS_INFO), 14695981039346656037ull));
}

TEST(SceneAnalysis, SeededPicturesGiveTheirRecordOnBothPaths)
{
    const DigestedPicture pictures[] = {
        {"853 x 640, as the sensing copy", 853, 640, 0, 0, 0x6f2369fb35f666ccull},
        {"noise, 97 x 61, padded", 97, 61, 3, 1, 0x6d8ef0a02f1bc4f8ull},
        {"near greys with clipped lumas, 143 x 37", 143, 37, 1, 2, 0xb80396c0e18d18fcull},
        {"narrower than six blocks of a group, 101 x 7", 101, 7, 2, 0, 0xe690e98bada6bb88ull},
        {"5 x 3, blocks without pixels", 5, 3, 0, 1, 0xb8240d934786e330ull},
        {"one long row, 1031 x 1", 1031, 1, 5, 2, 0x7b325eec6b075f96ull},
    };
    for (const DigestedPicture& picture : pictures) {
        // The switch outlives the call, so it is set before each digest and put back to true
        // before the comparisons. Otherwise later tests would run on the plain path.
        iicsPasses::useColourPassVectorsForTest(true);
        const std::uint64_t vector = analysisDigest(picture);
        iicsPasses::useColourPassVectorsForTest(false);
        const std::uint64_t plain = analysisDigest(picture);
        iicsPasses::useColourPassVectorsForTest(true);
        EXPECT_EQ(vector, plain) << picture.name;
        // The two checks differ: the first catches paths that disagree, the second a change common
        // to both. The digest is printed in hex, the form used in the table above.
        EXPECT_EQ(vector, picture.digest) << picture.name << ": 0x" << std::hex << vector;
    }
}

// --- faces --------------------------------------------------------------

TEST(SceneFaces, ElevenFacesGiveTen)
{
    // The picture is wide enough for all eleven boxes: the last spans 105 to 114 of 120 columns.
    // So it is dropped for the count and not for its position, and the tenth record starting at 95
    // shows that the first ten are kept in order.
    ScenePictures pictures(120, 90, greyRamp);
    CIBParamPrv prv;
    CIBFaceArray faces;
    for (int i = 0; i < 11; ++i)
        faces.InsertAt(i, faceBox(5 + 10 * i, 10, 14 + 10 * i, 30));
    analyse(pictures, prv, faces);
    EXPECT_EQ(prv.sceneSensingResult.sceneAnalysisValid, 1);
    EXPECT_EQ(prv.analysisInfo.faceCount, 10);
    EXPECT_EQ(prv.analysisInfo.faces[9].corners[0][0], 95);
    EXPECT_EQ(prv.analysisInfo.faces[0].score, 100);
    EXPECT_GT(prv.analysisInfo.faces[0].meanY, 0);
}

struct FaceRow {
    const char* name;
    CIBFacePosition face;
    int detectWidth; // 0: not recorded
    bool valid;
};

class SceneFaceRecords : public ::testing::TestWithParam<FaceRow> { };

// Calls the analysis directly, because analyse() would overwrite the detection size that these
// rows vary. A width of 0 sets the height to 0 too.
TEST_P(SceneFaceRecords, MeasurableOrInvalid)
{
    const FaceRow& row = GetParam();
    ScenePictures pictures(60, 40, greyRamp);
    CIBParamPrv prv;
    CIBFaceArray faces;
    faces.InsertAt(0, row.face);
    prv.sceneSensingResult.sceneAnalysisValid = 1;
    prv.faceDetectWidth = row.detectWidth;
    prv.faceDetectHeight = row.detectWidth ? 40 : 0;
    IB_SensingMain_SceneAnalysis(&pictures.rgb, &pictures.ycc, &prv, faces);
    EXPECT_EQ(prv.sceneSensingResult.sceneAnalysisValid, row.valid ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Faces, SceneFaceRecords,
    ::testing::Values(FaceRow { "inside", faceBox(10, 5, 30, 25), 60, true },
        FaceRow { "partly_outside_is_clamped", faceBox(-20, -10, 20, 20), 60, true },
        FaceRow { "wholly_left_of_the_picture", faceBox(-40, 5, -10, 25), 60, false },
        FaceRow { "no_recorded_detection_size", faceBox(10, 5, 30, 25), 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

// The box spans 24 to 36 inside a band of columns 20 to 39, so one colour is measured and the
// least and greatest Y agree. For 200, 150, 120 the luma is 0.299 * 200 + 0.587 * 150 + 0.114 *
// 120, about 161. Chroma means are signed around 0: blue lies below the luma, red above it.
TEST(SceneFaces, FaceMeansAreMeasuredOnTheYccPicture)
{
    ScenePictures pictures(60, 40, [](int x, int, std::uint8_t* p) {
        const bool skin = x >= 20 && x < 40;
        p[0] = skin ? 200 : 30;
        p[1] = skin ? 150 : 30;
        p[2] = skin ? 120 : 30;
    });
    CIBParamPrv prv;
    CIBFaceArray faces;
    faces.InsertAt(0, faceBox(24, 8, 36, 32));
    analyse(pictures, prv, faces);
    // Stops the test here if no face was recorded, since faces[0] would then hold no measurement.
    ASSERT_EQ(prv.analysisInfo.faceCount, 1);
    const _ANALYSIS_FACE& face = prv.analysisInfo.faces[0];
    EXPECT_EQ(face.minY, face.maxY);
    EXPECT_NEAR(face.meanY, 161, 2);
    EXPECT_LT(face.meanCb, 0);
    EXPECT_GT(face.meanCr, 0);
}

// --- class tables and classification -------------------------------------

TEST(SceneClassTables, ShapesCountsAndGivenRows)
{
    // Counts rows per scene number. Comparing whole maps also catches a scene number that should
    // not occur. The totals are 98 whole-picture rows and 603 block rows.
    std::map<int, int> whole, blocks;
    for (std::int32_t s : VectorClassSceneTable)
        ++whole[s];
    for (std::int32_t s : VectorClassSceneTable_Part)
        ++blocks[s];
    EXPECT_EQ(whole, (std::map<int, int> { { 1, 25 }, { 2, 7 }, { 3, 19 }, { 4, 18 }, { 5, 29 } }));
    EXPECT_EQ(blocks, (std::map<int, int> { { 1, 25 }, { 4, 143 }, { 5, 268 }, { 6, 167 } }));
    EXPECT_TRUE(std::all_of(
        std::begin(VectorClassRatioTable), std::end(VectorClassRatioTable), [](std::uint8_t r) { return r == 100; }));
    EXPECT_EQ(std::count(std::begin(VectorClassRatioTable_Part), std::end(VectorClassRatioTable_Part), 100), 373);
    EXPECT_EQ(*std::min_element(std::begin(VectorClassRatioTable_Part), std::end(VectorClassRatioTable_Part)), 47);
    // The counts above do not notice reordered or altered rows, so the first few are compared
    // value by value. Whole-picture rows have 6 components, block rows 8.
    const std::uint8_t firstWhole[3][6]
        = { { 42, 22, 24, 24, 0, 0 }, { 27, 29, 35, 29, 0, 1 }, { 28, 22, 17, 23, 0, 0 } };
    const std::uint8_t firstBlocks[2][8] = { { 96, 59, 70, 71, 83, 33, 11, 24 }, { 28, 44, 61, 42, 54, 41, 24, 55 } };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::equal(firstWhole[i], firstWhole[i] + 6, VectorClassAxisTable[i]));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(std::equal(firstBlocks[i], firstBlocks[i] + 8, VectorClassAxisTable_Part[i]));
    for (const auto& row : VectorClassAxisTable_Part)
        for (std::uint8_t v : row)
            EXPECT_LE(v, 100);
}

// The ramp has a grey share of 100, which makes the final scene 10. The block vote keeps its own
// answer and must not take over that number.
TEST(SceneClassification, GreyShareOver97IsMonochrome)
{
    ScenePictures pictures(61, 36, greyRamp);
    CIBParamPrv prv;
    CIBFaceArray faces;
    analyse(pictures, prv, faces);
    IB_SensingMain_SceneClassification(&prv);
    EXPECT_EQ(prv.sceneSensingResult.finalScene, 10);
    EXPECT_NE(prv.sceneSensingResult.blockScene, 10);
}

TEST(SceneClassification, NearestPrototypeAndConfidence)
{
    // The first given whole-picture row matches exactly: confidence 100.
    _V_ALL_CLASS_INFO classes;
    IICS_IVC_Init(&classes, false);
    // The length of 6 matches the rows of the whole-picture tables, which Init with false selects.
    // At distance 0 the confidence is 100 however near the runner-up is.
    _VECTOR_INFO vector { 6, { 42, 22, 24, 24, 0, 0 } };
    _V_CLASSIFY_RESULT result;
    IICS_IVC_Main(&classes, &vector, &result);
    EXPECT_EQ(result.nearestClass, 0);
    EXPECT_EQ(result.nearestScene, VectorClassSceneTable[0]);
    EXPECT_EQ(result.nearestDistance, 0);
    EXPECT_EQ(result.confidence, 100);
    EXPECT_NE(result.otherScene, result.nearestScene);
}

// The nearest class and the runner-up of another scene against distances
// taken one class at a time: the first class of the least cut root wins.
// Prototypes packed close give ties; one scene alone leaves no runner-up.
TEST(SceneClassification, NearestAndRunnerUpAsOneClassAtATime)
{
    std::uint32_t seed = 11;
    // Returns 0 to range - 1. The low 12 bits are dropped because they repeat with a short period
    // in this kind of generator.
    const auto next = [&seed](unsigned range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 12) % range);
    };
    for (int round = 0; round < 600; ++round) {
        const int length = round % 3 == 0 ? 6 : round % 3 == 1 ? 8 : 3;
        const int count = 1 + next(round % 5 == 0 ? 700u : 40u);
        // A spread of 5 packs the values into 0 to 4 above the base and so produces many ties. The
        // base is drawn so that base + spread - 1 stays within a byte: for 5 it is at most 251,
        // for 256 it is 0.
        const int spread = round % 2 == 0 ? 5 : 256;
        const int base = next(256u - unsigned(spread) + 1u);
        std::vector<std::uint8_t> prototypes(static_cast<std::size_t>(count * length));
        std::vector<std::int32_t> scenes(static_cast<std::size_t>(count));
        std::vector<std::uint8_t> ratios(static_cast<std::size_t>(count));
        for (auto& v : prototypes)
            v = std::uint8_t(base + next(unsigned(spread)));
        // Every seventh round has one scene only, so no class can be runner-up. A round with a
        // single class ends the same way.
        const int sceneKinds = round % 7 == 0 ? 1 : 3;
        for (int i = 0; i < count; ++i) {
            scenes[std::size_t(i)] = 1 + next(unsigned(sceneKinds));
            ratios[std::size_t(i)] = std::uint8_t(next(101u));
        }
        const _V_ALL_CLASS_INFO classes {
            count, length, nullptr, nullptr, prototypes.data(), scenes.data(), ratios.data()};
        _VECTOR_INFO vector {length, {}};
        for (int k = 0; k < length; ++k)
            vector.components[k] = std::uint8_t(base + next(unsigned(spread)));

        // The root is cut to an integer before distances are compared, which makes more ties than
        // the sums would: 17 and 24 both give 4, and the earlier class must win. Comparing squared
        // sums instead would pick another class.
        const auto distanceTo = [&](int cls) {
            long long sum = 0;
            for (int k = 0; k < length; ++k) {
                const int d = int(prototypes[std::size_t(cls * length + k)]) - vector.components[k];
                sum += (long long)d * d;
            }
            return int(std::sqrt(double(sum)));
        };
        int nearest = 0, c = distanceTo(0);
        for (int i = 1; i < count; ++i)
            if (distanceTo(i) < c) {
                c = distanceTo(i);
                nearest = i;
            }
        // 1000 stands for no runner-up. It lies above any real distance, as the largest is the
        // root of 8 * 255 * 255, cut to 721. It remains in use when none is found: with length 8
        // the expected distance is 1000 / 8 = 125.
        int other = -1, a = 1000;
        // The runner-up must belong to another scene, not merely be another class; a closer class
        // of the winning scene is passed over.
        for (int i = 0; i < count; ++i)
            if (scenes[std::size_t(i)] != scenes[std::size_t(nearest)] && (other < 0 || distanceTo(i) < a)) {
                a = distanceTo(i);
                other = i;
            }

        _V_CLASSIFY_RESULT result;
        IICS_IVC_Main(&classes, &vector, &result);
        EXPECT_EQ(result.nearestClass, nearest) << "round " << round;
        // Distances are divided by the length only for reporting. The search and the confidence
        // use the undivided ones: with length 6, a distance of 13 is reported as 2.
        EXPECT_EQ(result.nearestDistance, c / length) << "round " << round;
        EXPECT_EQ(result.otherClass, other) << "round " << round;
        EXPECT_EQ(result.otherDistance, a / length) << "round " << round;
        EXPECT_EQ(result.otherScene, other >= 0 ? scenes[std::size_t(other)] : 0) << "round " << round;
        // With c = 5 and a = 15 this gives 100 - 1000 / 20 = 50, and equal distances give 0. Since
        // c is the least distance, the value stays within 0 to 100. The case c == 0 is taken apart
        // because a may be 0 too, and the division would be by zero.
        EXPECT_EQ(result.confidence, c == 0 ? 100 : 100 - c * 200 / (a + c)) << "round " << round;
    }
}

// Means of 0 to 255 become 0 to 100: 128 gives 50 and 1 drops to 0. The fifth component is 100
// with a face present, the sixth is the face size as it stands. The -1 in place of a block number
// selects the whole picture.
TEST(SceneClassification, WholeVectorScalesChannelMeans)
{
    _ANALYSIS_INFO analysis {};
    analysis.whole.channels[0].meanValue = 255;
    analysis.whole.channels[1].meanValue = 0;
    analysis.whole.channels[2].meanValue = 128;
    analysis.whole.channels[3].meanValue = 1;
    analysis.faceCount = 1;
    analysis.faceSizePercent = 37;
    _V_ALL_CLASS_INFO classes;
    IICS_IVC_Init(&classes, false);
    _VECTOR_INFO vector {};
    IICS_IVC_Proc(&analysis, &classes, -1, &vector);
    const std::uint8_t expected[6] = { 100, 0, 50, 0, 100, 37 };
    EXPECT_TRUE(std::equal(expected, expected + 6, vector.components));
}

// By the row names, scene 1 is other, 2 night with faces, 3 landscape with faces, 4 night and 5
// landscape. Faces move 5 to 3 and 4 to 2; without faces 3 and 2 move back. The runner-up decides
// only when scene 1 is nearest and there are no faces.
struct JudgeRow {
    const char* name;
    int nearestScene, otherScene, faces, expected;
};

class SceneWholeJudge : public ::testing::TestWithParam<JudgeRow> { };

TEST_P(SceneWholeJudge, FacesTurnLandscapeAndNight)
{
    const JudgeRow& row = GetParam();
    _V_CLASSIFY_RESULT result {};
    result.nearestScene = row.nearestScene;
    result.otherScene = row.otherScene;
    EXPECT_EQ(IICS_SceneJudge(&result, row.faces), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Judgements, SceneWholeJudge,
    ::testing::Values(JudgeRow { "landscape_with_faces", 5, 1, 2, 3 }, JudgeRow { "night_with_faces", 4, 1, 1, 2 },
        JudgeRow { "other_with_faces_stays", 1, 4, 1, 1 }, JudgeRow { "face_landscape_without_faces", 3, 1, 0, 5 },
        JudgeRow { "face_night_without_faces", 2, 1, 0, 4 }, JudgeRow { "other_near_night", 1, 2, 0, 4 },
        JudgeRow { "other_near_landscape", 1, 3, 0, 5 }, JudgeRow { "other_alone", 1, 0, 0, 5 }),
    [](const auto& info) { return std::string(info.param.name); });

struct VoteRow {
    const char* name;
    std::map<int, int> blocksByScene; // scene -> number of blocks, ratio 100, confidence 50
    int scene, weight, confidence;
};

class SceneBlockVote : public ::testing::TestWithParam<VoteRow> { };

TEST_P(SceneBlockVote, WinnerWeightAndConfidence)
{
    const VoteRow& row = GetParam();
    _SCENEJUDGE_RESULTINFO info {};
    int b = 0;
    // The map iterates in ascending scene order, so blocks of a scene are adjacent, and b runs on
    // across scenes. The counts in each row add up to 36.
    for (const auto& [scene, n] : row.blocksByScene)
        for (int i = 0; i < n; ++i, ++b) {
            info.scenes[b] = scene;
            info.ratios[b] = 100;
            info.confidences[b] = 50;
            info.blockSummary[b][0] = 60 + b;
        }
    IICS_SceneJudgePart(&info);
    EXPECT_EQ(info.judgement[2], row.scene);
    EXPECT_EQ(info.judgement[3], row.weight);
    EXPECT_EQ(info.judgement[0], row.confidence);
}

// Expected confidences follow 100 - second * 200 / (first + second) over the two largest counts:
// 24 against 6 gives 60, 20 against 16 gives 12. Scene 6 must have strictly more blocks to win, so
// 18 against 18 goes to 5. Six blocks of scene 6 give weight 50, but only 7 beside five of scene
// 1; with eight of scene 1, 22 percent, the weight is 0.
INSTANTIATE_TEST_SUITE_P(Votes, SceneBlockVote,
    ::testing::Values(VoteRow { "all_landscape", { { 5, 36 } }, 5, 0, 100 },
        VoteRow { "landscape_with_night_and_dark", { { 5, 24 }, { 4, 6 }, { 6, 6 } }, 5, 50, 60 },
        VoteRow { "night_beats_landscape", { { 4, 20 }, { 5, 16 } }, 4, 0, 12 },
        VoteRow { "under_exposure_on_a_tie_with_landscape_loses", { { 6, 18 }, { 5, 18 } }, 5, 100, 0 },
        VoteRow { "under_exposure_strictly_more", { { 6, 20 }, { 4, 16 } }, 6, 60, 12 },
        VoteRow { "other_strictly_more", { { 1, 20 }, { 5, 16 } }, 1, 0, 12 },
        VoteRow { "other_share_reduces_the_weight", { { 1, 5 }, { 5, 10 }, { 4, 15 }, { 6, 6 } }, 4, 7, 20 },
        VoteRow { "other_share_over_20_zeroes_the_weight", { { 1, 8 }, { 4, 20 }, { 6, 8 } }, 4, 0, 43 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneBlockVoteBlock, WeightBlockIsNearestTheDarkMean)
{
    _SCENEJUDGE_RESULTINFO info {};
    // Each value guards a condition. Counting the 200 would move the mean to 100 and the answer to
    // block 0, and counting the tens of the scene 5 blocks would pull the mean down towards them.
    // From 66 the distances are 24, 26 and 4.
    const int maxima[4] = { 90, 40, 70, 200 };
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        info.scenes[b] = b < 4 ? 6 : 5;
        info.blockSummary[b][0] = b < 4 ? maxima[b] : 10;
    }
    // Blocks below 100: 90, 40, 70 -> mean 66: block 2 (70).
    EXPECT_EQ(IICS_SceneJudge_Extra(&info), 2);
}

// Both entry points must throw CIBException on null pointers. The exception's type is checked, not
// what it carries.
TEST(SceneClassificationWrapper, NullIsKind3)
{
    EXPECT_THROW(IB_SensingMain_SceneClassification(nullptr), CIBException);
    CIBFaceArray faces;
    EXPECT_THROW(IB_SensingMain_SceneAnalysis(nullptr, nullptr, nullptr, faces), CIBException);
}

} // namespace
