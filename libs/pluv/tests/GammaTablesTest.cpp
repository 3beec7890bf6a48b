// Tone tables, colour-masking matrices and winding profiles from the
// parameter data.

#include "PLUVGamma.h"
#include "PluvFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using PluvParam::Bytes;

// Builds a request that passes the checks as it stands; tests then spoil or replace single fields.
tagL2BG_GAMMA_REQUEST toneRequest(std::uint16_t colors, std::uint16_t inputBits, std::uint16_t outputBits)
{
    tagL2BG_GAMMA_REQUEST r {};
    r.Condition = 8;
    r.TargetDevice = 0x1080;
    r.Colors = colors;
    r.ColorOrder = 1;
    r.InputBits = inputBits;
    r.OutputBits = outputBits;
    // The multiplication binds before the shift, so this is (colours * bytes per entry) << input
    // bits, exactly the size needed. Three colours with 8 bits in and 16 out give 3 * 2 << 8 =
    // 1536.
    r.BufferSize = std::int32_t(colors) * (outputBits > 8 ? 2 : 1) << inputBits;
    return r;
}

// A parameter file with a recognition block and one block for the device.
Bytes withBlock(std::uint32_t id, Bytes deviceData)
{
    // The description already brings the recognition block; the new block is added behind it with
    // a single entry for device 0x1080, the device that the requests in these tests name.
    PluvParam::Description d = testDescription(testRecord());
    PluvParam::Block block;
    block.id = id;
    block.devices.push_back(PluvParam::DeviceEntry {0x1080, 0, 0, std::move(deviceData)});
    d.blocks.push_back(block);
    return PluvParam::build(d);
}

// The index counts entries over the whole buffer, not within one table: with 256 entries per
// table, the second table starts at index 256 and the third at 512.
std::uint16_t entry16(const std::vector<std::uint8_t>& buffer, std::size_t index)
{
    std::uint16_t v;
    std::memcpy(&v, buffer.data() + 2 * index, 2);
    return v;
}

TEST(PluvSecondBaseGamma, IdentityTablesOfTheRequestedShape)
{
    tagL2BG_GAMMA_REQUEST r = toneRequest(1, 8, 8);
    std::vector<std::uint8_t> buffer(256);
    tagL2BG_GAMMA_INFO info {};
    std::uint32_t size = 0;
    // No parameter data is passed: these tables are computed from the requested shape alone.
    ASSERT_EQ(GetSecondBaseGammaLUT(nullptr, &r, &info, &size, buffer.data(), 0, nullptr), 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(buffer[std::size_t(i)], i);
    EXPECT_EQ(size, 256u);
    EXPECT_EQ(info.NumberOfTables, 1u);

    r = toneRequest(3, 16, 16);
    buffer.assign(3 * 65536 * 2, 0xEE);
    ASSERT_EQ(GetSecondBaseGammaLUT(nullptr, &r, &info, &size, buffer.data(), 0, nullptr), 0);
    // Only the third table is sampled, behind 2 * 65536 entries, so a table that was skipped would
    // still show the 0xEE fill.
    for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(40000), std::size_t(65535)})
        EXPECT_EQ(entry16(buffer, 2 * 65536 + i), i);
    EXPECT_EQ(size, 3u * 65536 * 2);
    EXPECT_EQ(info.UnitSize, 2u);

    // Twelve bits into eight: the ends are 0 and 255.
    r = toneRequest(1, 12, 8);
    buffer.assign(4096, 0);
    ASSERT_EQ(GetSecondBaseGammaLUT(nullptr, &r, &info, &size, buffer.data(), 0, nullptr), 0);
    EXPECT_EQ(buffer[4095], 255);
    // 2048 / 16 = 128. A scale of 255 / 4095 cut to an integer would give 127 here, so this entry
    // tells the two apart while the ends agree.
    EXPECT_EQ(buffer[2048], 128);
}

// Each case changes one field of a valid request, which ties the expected code to that field.
struct RequestCase {
    const char* name;
    std::function<void(tagL2BG_GAMMA_REQUEST&)> change;
    std::uint8_t code;
};

class ToneRequestChecks : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ToneRequestChecks, RefuseAndEmptyTheAnswer)
{
    tagL2BG_GAMMA_REQUEST r = toneRequest(3, 8, 8);
    GetParam().change(r);
    // Filled with ones so that the zeros checked below prove that a refusal clears the answer.
    tagL2BG_GAMMA_INFO info {1, 1, 1, 1, 1};
    std::uint32_t size = 0;
    // Large enough for the biggest shape, so a request accepted by mistake fails the checks rather
    // than overrunning the buffer.
    std::vector<std::uint8_t> buffer(3 * 65536 * 2);
    EXPECT_EQ(GetSecondBaseGammaLUT(nullptr, &r, &info, &size, buffer.data(), 0, nullptr), GetParam().code);
    EXPECT_EQ(info.UnitSize, 0u);
    EXPECT_EQ(info.TableSize, 0u);
    EXPECT_EQ(info.NumberOfTables, 0u);
}

// The last case needs 3 * 256 = 768 bytes and states 767, so the size comparison has to be exact.
INSTANTIATE_TEST_SUITE_P(Pluv, ToneRequestChecks,
    ::testing::Values(
        RequestCase{"conditionSeven", [](auto& r) { r.Condition = 7; }, 37},
        RequestCase{"unknownDevice", [](auto& r) { r.TargetDevice = 0x1234; }, 34},
        RequestCase{"coloursTwo", [](auto& r) { r.Colors = 2; }, 31},
        RequestCase{"colourOrderZero", [](auto& r) { r.ColorOrder = 0; }, 16},
        RequestCase{"inputBitsTen", [](auto& r) { r.InputBits = 10; }, 28},
        RequestCase{"outputBitsNine", [](auto& r) { r.OutputBits = 9; }, 29},
        RequestCase{"bufferOneByteShort", [](auto& r) { r.BufferSize = 3 * 256 - 1; }, 41}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvCopyGamma, DocumentAboveThreeIsRefused)
{
    tagL2BG_GAMMA_REQUEST r = toneRequest(1, 8, 8);
    r.TargetDocument = 4;
    tagL2BG_GAMMA_INFO info {};
    std::uint32_t size = 0;
    std::vector<std::uint8_t> buffer(256);
    // There is no parameter data either, yet the code is 36: the document number is checked before
    // the data is searched.
    EXPECT_EQ(GetCopyGammaLUT(nullptr, &r, &info, &size, buffer.data(), 0, nullptr), 36);
}

// The first entry equals `start`, which lets a test recognise a table by one value. Later entries
// wrap at 256: ramp(10) runs from 10 to 255 and continues with 0 at entry 246.
std::vector<std::uint32_t> ramp(std::uint32_t start)
{
    std::vector<std::uint32_t> values(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        values[i] = (start + i) & 0xFF;
    return values;
}

// selectDocument is the number reported back, which need not be the document whose table was
// delivered.
struct FallbackCase {
    const char* name;
    std::uint16_t condition;
    std::uint8_t code;
    std::uint32_t selectDocument;
    bool delivered;
};

class CopyGammaFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(CopyGammaFallback, DocumentZeroStandsInByCondition)
{
    // The data holds a table for document 0 only, while the request asks for document 2, so each
    // condition has to decide about the substitute.
    const Bytes data = withBlock(0x10E00, PluvParam::copyGammaBytes({{'M', 0, 1, ramp(10)}}));
    tagL2BG_GAMMA_REQUEST r = toneRequest(1, 8, 8);
    r.Condition = GetParam().condition;
    r.TargetDocument = 0x2000;   // taken as document 2
    tagL2BG_GAMMA_INFO info {};
    std::uint32_t size = 0;
    std::vector<std::uint8_t> buffer(256, 0);
    EXPECT_EQ(GetCopyGammaLUT(nullptr, &r, &info, &size, buffer.data(), std::uint32_t(data.size()), data.data()),
        GetParam().code);
    EXPECT_EQ(info.SelectDocument, GetParam().selectDocument);
    EXPECT_EQ(r.TargetDocument, 0x2000) << "the request is only read";
    // The buffer starts at 0 and the stored ramp at 10, so the first entry shows whether a table
    // was delivered. A refusal leaves the buffer alone and reports size 0.
    EXPECT_EQ(buffer[0], GetParam().delivered ? 10 : 0);
    EXPECT_EQ(size, GetParam().delivered ? 256u : 0u);
}

// Condition 8 uses document 0 but still reports the wanted 2 with code 0. Condition 9 uses it too,
// reports 0 and signals this with 130. Condition 0 refuses with 80 and reports 15.
INSTANTIATE_TEST_SUITE_P(Pluv, CopyGammaFallback,
    ::testing::Values(
        FallbackCase{"silentlyUnderEight", 8, 0, 2, true},
        FallbackCase{"reportedUnderNine", 9, 130, 0, true},
        FallbackCase{"refusedUnderZero", 0, 80, 15, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvCopyGamma, ThreeTablesComeInTheColourOrderAndTheWantedDocumentWins)
{
    // Document 0 has all three colours, starting at 1, 2 and 3; document 1 has only G, starting at
    // 20. The third value matches the 2 bytes per entry of the 16-bit output requested below.
    const Bytes data = withBlock(0x10E00,
        PluvParam::copyGammaBytes({{'R', 0, 2, ramp(1)}, {'G', 0, 2, ramp(2)}, {'B', 0, 2, ramp(3)},
            {'G', 1, 2, ramp(20)}}));
    tagL2BG_GAMMA_REQUEST r = toneRequest(3, 8, 16);
    r.ColorOrder = 6;   // B, G, R
    r.TargetDocument = 1;
    r.Condition = 9;
    tagL2BG_GAMMA_INFO info {};
    std::uint32_t size = 0;
    std::vector<std::uint8_t> buffer(3 * 512, 0);
    // B and R fall back to document 0, G has its own table.
    EXPECT_EQ(GetCopyGammaLUT(nullptr, &r, &info, &size, buffer.data(), std::uint32_t(data.size()), data.data()), 130);
    EXPECT_EQ(entry16(buffer, 0), 3);
    EXPECT_EQ(entry16(buffer, 256), 20);
    EXPECT_EQ(entry16(buffer, 512), 1);
    EXPECT_EQ(size, 3u * 512);
}

TEST(PluvCopyGamma, TableOutsideTheDeviceDataIsAbsent)
{
    PluvParam::CopyTable table {'M', 0, 1, ramp(0)};
    // Adding the table's 256 bytes to this offset gives 0x100000000, which is 0 in 32 bits. A
    // bounds check on the wrapped sum would let the table through; it has to be treated as
    // missing, hence code 80.
    table.offsetOverride = 0xFFFFFF00u;
    const Bytes data = withBlock(0x10E00, PluvParam::copyGammaBytes({table}));
    tagL2BG_GAMMA_REQUEST r = toneRequest(1, 8, 8);
    tagL2BG_GAMMA_INFO info {};
    std::uint32_t size = 0;
    std::vector<std::uint8_t> buffer(256);
    EXPECT_EQ(GetCopyGammaLUT(nullptr, &r, &info, &size, buffer.data(), std::uint32_t(data.size()), data.data()), 80);
}

// The size holds the rows in its high byte and the columns in its low byte. 24 bytes are one
// column of 3 doubles, so 0x309 needs 24 * 9 = 216 bytes.
tagLCMM_MATRIX_REQUEST matrixRequest(std::uint16_t size, std::int16_t mode)
{
    tagLCMM_MATRIX_REQUEST r {};
    r.Condition = 8;
    r.TargetDevice = 0x1080;
    r.TargetType = 1;
    r.MatrixSize = size;
    r.NonSaturationMode = mode;
    r.BufferSize = 24 * (size & 0xFF);
    return r;
}

// Each slot is a row and the entries are divided by the scale, so 1200 becomes 1.2. The negative
// entries of the rows sum to -0.3, -0.3 and -0.4, the positive ones to 1.3, 1.3 and 1.4; the tests
// below derive their offsets and scales from these sums.
PluvParam::Matrix threeColumns()
{
    PluvParam::Matrix m;
    m.scale = 1000;
    m.slots[0] = {1200, -300, 100};
    m.slots[1] = {-100, 1300, -200};
    m.slots[2] = {0, -400, 1400};
    return m;
}

TEST(PluvColorMatrix, NineColumnRequestIsPaddedFromThreeColumns)
{
    const Bytes data = withBlock(0x10B00, PluvParam::matrixBytes(true, {threeColumns()}));
    const tagLCMM_MATRIX_REQUEST r = matrixRequest(0x309, 0x100);
    tagLCMM_MATRIX_INFO info {};
    std::uint32_t size = 0;
    double matrix[27];
    // Filled with 7 so that the zeros in the padded columns are known to be written, not left
    // over.
    std::fill(std::begin(matrix), std::end(matrix), 7.0);
    ASSERT_EQ(GetColorMaskingMatrix(nullptr, &r, &info, &size, matrix, std::uint32_t(data.size()), data.data()), 0);
    EXPECT_EQ(size, 24u * 9);
    EXPECT_DOUBLE_EQ(matrix[0], 1.2);
    EXPECT_DOUBLE_EQ(matrix[1], -0.3);
    // Rows are 9 entries apart in the requested shape, although the stored matrix has only 3
    // columns.
    EXPECT_DOUBLE_EQ(matrix[9 + 1], 1.3);
    for (int row = 0; row < 3; ++row) {
        for (int col = 3; col < 9; ++col)
            EXPECT_EQ(matrix[row * 9 + col], 0.0) << row << "," << col;
    }
    EXPECT_EQ(info.Cols, 9);
}

TEST(PluvColorMatrix, CommonModeGivesEveryRowTheSameOffsetAndScale)
{
    const Bytes data = withBlock(0x10B00, PluvParam::matrixBytes(true, {threeColumns()}));
    const tagLCMM_MATRIX_REQUEST r = matrixRequest(0x304, 0x320);
    tagLCMM_MATRIX_INFO info {};
    std::uint32_t size = 0;
    double matrix[12] {};
    ASSERT_EQ(GetColorMaskingMatrix(nullptr, &r, &info, &size, matrix, std::uint32_t(data.size()), data.data()), 0);
    EXPECT_EQ(info.SelectSize, 0x304);
    EXPECT_EQ(info.NonSaturationMode, 0x320);
    // Smallest negative sum -0.4, largest positive 1.4: offset 0.4, scale 1 / 1.8.
    for (int row = 0; row < 3; ++row) {
        // For inputs from 0 to 1 the third row spans -0.4 to 1.4. Adding 0.4 and dividing by 1.8
        // maps this to 0 to 1, and the other rows, whose spans are narrower, stay inside.
        EXPECT_DOUBLE_EQ(info.Offset[row], 0.4);
        EXPECT_DOUBLE_EQ(info.Scale[row], 1.0 / 1.8);
        // The fourth column carries the offset already scaled, so applying the matrix needs no
        // separate addition.
        EXPECT_DOUBLE_EQ(matrix[row * 4 + 3], 0.4 / 1.8);
    }
    EXPECT_DOUBLE_EQ(matrix[0], 1.2 / 1.8);
    // The answer also keeps the matrix as it was before offset and scale were applied.
    EXPECT_DOUBLE_EQ(info.Matrix3x3[0][0], 1.2);
}

TEST(PluvColorMatrix, PerRowModeOnThreeColumnsKeepsNoOffset)
{
    const Bytes data = withBlock(0x10B00, PluvParam::matrixBytes(true, {threeColumns()}));
    const tagLCMM_MATRIX_REQUEST r = matrixRequest(0x303, 0x310);   // becomes 0x210 for three columns
    tagLCMM_MATRIX_INFO info {};
    std::uint32_t size = 0;
    double matrix[9] {};
    ASSERT_EQ(GetColorMaskingMatrix(nullptr, &r, &info, &size, matrix, std::uint32_t(data.size()), data.data()), 0);
    EXPECT_EQ(info.NonSaturationMode, 0x210);
    EXPECT_EQ(info.SelectSize, 0x303);
    // A three-column matrix has no place for an offset, so the mode drops to scaling alone.
    EXPECT_DOUBLE_EQ(info.Offset[0], 0.0);
    // The second row's positive entries sum to 1.3, so that row is divided by 1.3 and its
    // diagonal, 1.3 / 1.3, becomes exactly 1.
    EXPECT_DOUBLE_EQ(info.Scale[1], 1.0 / 1.3);
    EXPECT_DOUBLE_EQ(matrix[4], 1.0);
}

struct MatrixFailureCase {
    const char* name;
    // A function rather than finished bytes, so the data is built when the test runs and not while
    // the cases are registered.
    std::function<Bytes()> data;
    std::function<void(tagLCMM_MATRIX_REQUEST&)> change;
    std::uint8_t code;
    bool identity;   // the caller's matrix became the identity
};

class MatrixFailures : public ::testing::TestWithParam<MatrixFailureCase> {};

// Failures come in two groups. A faulty request is refused before anything is delivered, so the
// matrix keeps its 7s. If the request is valid but the data has no usable matrix, the caller gets
// an identity in the requested shape and can carry on with it. The fields checked first are the
// same for both.
TEST_P(MatrixFailures, AnswerWithTheFailureValues)
{
    const Bytes data = GetParam().data();
    tagLCMM_MATRIX_REQUEST r = matrixRequest(0x303, 0);
    GetParam().change(r);
    tagLCMM_MATRIX_INFO info {};
    std::uint32_t size = 0;
    double matrix[27];
    std::fill(std::begin(matrix), std::end(matrix), 7.0);
    EXPECT_EQ(GetColorMaskingMatrix(nullptr, &r, &info, &size, matrix, std::uint32_t(data.size()), data.data()),
        GetParam().code);
    EXPECT_EQ(info.TargetType, 0xFFFF);
    EXPECT_EQ(info.NonSaturationMode, 0x100);
    EXPECT_EQ(info.ReSaturateMode, 0xFFFF);
    EXPECT_EQ(info.Saturation[5], 1.0);
    if (GetParam().identity) {
        EXPECT_EQ(matrix[0], 1.0);
        EXPECT_EQ(matrix[1], 0.0);
        // The row length comes from the request: with nine columns the second diagonal entry is at
        // index 10, with three at index 4.
        const int cols = r.MatrixSize & 0xFF;
        EXPECT_EQ(matrix[cols + 1], 1.0);
        EXPECT_EQ(matrix[cols], 0.0);
        EXPECT_EQ(info.Cols, cols);
        EXPECT_EQ(info.SelectSize, 0x303);
        EXPECT_EQ(info.TargetDevice, 0x1080);
    } else {
        // Untouched matrix, and the answer names device 0xF000 and document 0x0F instead of
        // echoing the request.
        EXPECT_EQ(matrix[0], 7.0);
        EXPECT_EQ(info.TargetDevice, 0xF000);
        EXPECT_EQ(info.SelectDocument, 0x0F);
    }
}

// The request starts as 3 x 3, which needs 72 bytes, so 71 is one short. The nine-column case must
// raise the buffer to 216, or it would stop at code 41 before reaching the data. That case fails
// only because of condition 0; under condition 8 the same data is padded to nine columns.
INSTANTIATE_TEST_SUITE_P(Pluv, MatrixFailures,
    ::testing::Values(
        MatrixFailureCase{"typeSix", [] { return testData(); }, [](auto& r) { r.TargetType = 6; }, 38, false},
        MatrixFailureCase{"sizeThreeByFive", [] { return testData(); }, [](auto& r) { r.MatrixSize = 0x305; }, 39, false},
        MatrixFailureCase{"modeThreeHundred", [] { return testData(); }, [](auto& r) { r.NonSaturationMode = 0x300; }, 40, false},
        MatrixFailureCase{"bufferShort", [] { return testData(); }, [](auto& r) { r.BufferSize = 71; }, 41, false},
        MatrixFailureCase{"noMatrixBlock", [] { return testData(); }, [](auto&) {}, 211, true},
        MatrixFailureCase{"noMatrixOfTheType",
            [] { return withBlock(0x10B00, PluvParam::matrixBytes(true, {threeColumns()})); },
            [](auto& r) { r.TargetType = 3; }, 83, true},
        MatrixFailureCase{"nineColumnsWithoutFallbackUnderConditionZero",
            [] { return withBlock(0x10B00, PluvParam::matrixBytes(true, {threeColumns()})); },
            [](auto& r) { r.MatrixSize = 0x309; r.Condition = 0; r.BufferSize = 216; }, 83, true},
        MatrixFailureCase{"sizeCodeDoesNotFitTheLetter",
            [] { auto m = threeColumns(); m.sizeCode = 0x309; return withBlock(0x10B00, PluvParam::matrixBytes(true, {m})); },
            [](auto&) {}, 208, true},
        MatrixFailureCase{"recordBeyondTheData",
            [] { auto m = threeColumns(); m.offsetOverride = 0x7FFFFFF0; return withBlock(0x10B00, PluvParam::matrixBytes(true, {m})); },
            [](auto&) {}, 83, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvWindingProfile, FirstDocumentZeroProfileIsCopied)
{
    PluvParam::Profile other;
    // The first profile in the data belongs to document 1 and must be passed over, so the document
    // number decides and not the position.
    other.document = 1;
    other.pointCount = 9;
    PluvParam::Profile wanted;
    wanted.pointCount = 3;
    wanted.word = 0xABCD;
    // The last of the three points, which shows that the copy reaches beyond the first ones.
    wanted.points[2] = {255, 240};
    const Bytes data = withBlock(0x10C00, PluvParam::profileBytes({other, wanted}));
    // The last value is the buffer size: 128 bytes, the size of one profile, is just enough.
    tagWINDING_CURVE_REQUEST r {8, 0x1080, 0, 0, 128};
    tagWINDING_CURVE_ANSWER answer {};
    tagWINDING_CURVE_PROFILE profile {};
    std::uint32_t size = 0;
    ASSERT_EQ(GetWindingCurveProfile(nullptr, &r, &answer, &size, &profile, std::uint32_t(data.size()), data.data()), 0);
    EXPECT_EQ(profile.PointCount, 3);
    EXPECT_EQ(profile.ProfileWord, 0xABCDu);
    EXPECT_EQ(profile.Points[2][1], 240);
    EXPECT_EQ(answer.Device, 0x1080);
    EXPECT_EQ(answer.Document, 0);
    EXPECT_EQ(size, 128u);
}

// Each failure still leaves a usable profile of two points starting at 0, so callers may use it
// without looking at the code. The answer then names device 0xF000 and document 15.
TEST(PluvWindingProfile, SixteenPointsOrNoneGiveTheDefaultProfile)
{
    PluvParam::Profile tooLong;
    tooLong.pointCount = 16;
    tooLong.points[0] = {5, 5};
    PluvParam::Profile notDefault;
    notDefault.document = 2;
    struct Case {
        Bytes data;
        std::uint8_t code;
    };
    // Sixteen points are too many and give 41, the code also used for a short buffer. A profile
    // for document 2 alone gives 84, as only document 0 is searched for. Without a winding block
    // the lookup itself fails with 211.
    const Case cases[] = {
        {withBlock(0x10C00, PluvParam::profileBytes({tooLong})), 41},
        {withBlock(0x10C00, PluvParam::profileBytes({notDefault})), 84},
        {testData(), 211},
    };
    for (const Case& c : cases) {
        tagWINDING_CURVE_REQUEST r {0, 0x1080, 0, 0, 128};
        tagWINDING_CURVE_ANSWER answer {};
        tagWINDING_CURVE_PROFILE profile {};
        // Preset so that the 0 checked below proves that the default points were written.
        profile.Points[0][0] = 99;
        std::uint32_t size = 0;
        EXPECT_EQ(GetWindingCurveProfile(nullptr, &r, &answer, &size, &profile, std::uint32_t(c.data.size()), c.data.data()),
            c.code);
        EXPECT_EQ(profile.PointCount, 2);
        EXPECT_EQ(profile.Points[0][0], 0);
        EXPECT_EQ(answer.Device, 0xF000);
        EXPECT_EQ(answer.Document, 0x000F);
    }
    // One byte less than a profile. The data is null here, yet the code is 41, so the buffer size
    // is checked before the lookup.
    tagWINDING_CURVE_REQUEST small {0, 0x1080, 0, 0, 127};
    tagWINDING_CURVE_ANSWER answer {};
    tagWINDING_CURVE_PROFILE profile {};
    std::uint32_t size = 0;
    EXPECT_EQ(GetWindingCurveProfile(nullptr, &small, &answer, &size, &profile, 0, nullptr), 41);
}

} // namespace
