// RGB, YCbCr and grey conversions, the lookup tables' index tables and
// current-point access, and applying a table by tetrahedral interpolation.

#include "CIB3DRGB.h"
#include "CIB3DexsRGB.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesDIB8_0.h"
#include "CIBImagesRAW8_0.h"
#include "CIBRect.h"
#include "IBMemory.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <string>

using namespace ImagePixels;

namespace {

// One row serves both directions: each test feeds one of the two triples and expects the other.
struct YccCase {
    const char* name;
    Rgb rgb;
    Rgb ycc;
};

class RgbToYcc : public ::testing::TestWithParam<YccCase> {};

TEST_P(RgbToYcc, GivesFullRangeYccWithOffsetChroma)
{
    CIBImagesRAW8_0 rgb;
    rgb.Create(1, 1);
    setPixel(rgb, 0, 0, GetParam().rgb);
    CIBImageYCC24 ycc;
    rgb.CopyTo(&ycc);
    EXPECT_EQ(pixel(ycc, 0, 0), GetParam().ycc);
}

INSTANTIATE_TEST_SUITE_P(Image, RgbToYcc,
    ::testing::Values(
        YccCase{"white", {255, 255, 255}, {255, 128, 128}},
        YccCase{"black", {0, 0, 0}, {0, 128, 128}},
        YccCase{"red", {255, 0, 0}, {76, 84, 255}},
        YccCase{"green", {0, 255, 0}, {149, 43, 21}},
        YccCase{"blue", {0, 0, 255}, {29, 255, 107}},
        YccCase{"midGrey", {128, 128, 128}, {128, 128, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

class YccToRgb : public ::testing::TestWithParam<YccCase> {};

TEST_P(YccToRgb, GivesLimitedRgb)
{
    CIBImageYCC24 ycc;
    ycc.Create(1, 1);
    setPixel(ycc, 0, 0, GetParam().ycc);
    CIBImagesRAW8_0 rgb;
    ycc.CopyTo(&rgb);
    EXPECT_EQ(pixel(rgb, 0, 0), GetParam().rgb);
}

// Red doesn't survive the round trip: its luma of 76.24 was cut to 76, and (76 * 2^20 + 1470104 *
// 127) >> 20 is 254. The same sums give -2 for blue, which is limited to 0.
INSTANTIATE_TEST_SUITE_P(Image, YccToRgb,
    ::testing::Values(
        YccCase{"redLosesOne", {254, 0, 0}, {76, 84, 255}},
        YccCase{"white", {255, 255, 255}, {255, 128, 128}},
        YccCase{"black", {0, 0, 0}, {0, 128, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GreyImage, IsTheLumaOfTheUprightPicture)
{
    CIBImagesDIB8_0 source;
    source.Create(1, 2);
    setPixel(source, 0, 0, {10, 200, 30});
    setPixel(source, 0, 1, {0, 0, 0});
    // The bottom-up source holds its top row last in memory.
    EXPECT_EQ(static_cast<const std::uint8_t*>(source.GetImagePtr())[source.GetStride() + 1], 200);
    CIBImageY8 grey;
    source.CopyTo(&grey);
    // (313524 * 10 + 615514 * 200 + 119538 * 30) >> 20 is 123, the fraction being dropped. It must
    // come first, because the grey image starts with the top row whatever the order of its source.
    EXPECT_EQ(static_cast<const std::uint8_t*>(grey.GetImagePtr())[0], 123);
    EXPECT_EQ(static_cast<const std::uint8_t*>(grey.GetImagePtr())[1], 0);
}

// An index into the per-axis tables with the cell and the fraction, in 1024ths of that cell,
// expected for it.
struct IndexCase {
    const char* name;
    bool seventeen;
    int index;
    int cell;
    int fraction;
};

class LutIndexTables : public ::testing::TestWithParam<IndexCase> {};

TEST_P(LutIndexTables, PlaceEachIndexInItsCell)
{
    CIB3DRGB seventeen;
    CIB3DexsRGB thirtyThree;
    seventeen.SetUpLUT();
    thirtyThree.SetUpLUT();
    const IndexCase& row = GetParam();
    const int* cells = row.seventeen ? seventeen.GetCellTable() : thirtyThree.GetCellTable();
    const int* fractions = row.seventeen ? seventeen.GetFractionTable() : thirtyThree.GetFractionTable();
    EXPECT_EQ(cells[row.index], row.cell);
    EXPECT_EQ(fractions[row.index], row.fraction);
}

// Cells of the 17-point table are 4096 wide, so index 4095 is 1023 of 1024 into cell 0. The last
// cell runs from 61440 to 65280 and is only 3840 wide. The last grid point is the end of cell 15,
// not the start of a cell 16, so the upper neighbour stays inside the table. The extended table
// does the same with cells of 1024 and a last one of 960.
INSTANTIATE_TEST_SUITE_P(Image, LutIndexTables,
    ::testing::Values(
        IndexCase{"first", true, 0, 0, 0},
        IndexCase{"endOfFirstCell", true, 4095, 0, 1023},
        IndexCase{"secondCell", true, 4096, 1, 0},
        IndexCase{"endOfFullCells", true, 61439, 14, 1023},
        IndexCase{"narrowLastCell", true, 61440, 15, 0},
        IndexCase{"lastGridPoint", true, 65280, 15, 1024},
        IndexCase{"extendedFirst", false, 0, 0, 0},
        IndexCase{"extendedEndOfFullCells", false, 31743, 30, 1023},
        IndexCase{"extendedLastGridPoint", false, 32704, 31, 1024}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LutSetUp, VertexOffsetsAndAFailedAllocation)
{
    CIB3DRGB seventeen;
    seventeen.SetUpLUT();
    // With three values per point, a step is 3 in blue, 51 in green and 867 in red; the other
    // entries are sums of two of these, and the far corner is the sum of all three, 921.
    const int expected17[6] = {3, 870, 867, 54, 51, 918};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(seventeen.GetVertexOffsets()[i], expected17[i]);
    EXPECT_EQ(seventeen.GetFarOffset(), 921);
    CIB3DexsRGB thirtyThree;
    thirtyThree.SetUpLUT();
    const int expected33[6] = {3, 3270, 3267, 102, 99, 3366};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(thirtyThree.GetVertexOffsets()[i], expected33[i]);
    EXPECT_EQ(thirtyThree.GetFarOffset(), 3369);

    CIB3DRGB failing;
    // Two allocations succeed and the third, still inside SetUpLUT, fails. The object must then
    // hold null pointers and accept a second SetUpLUT.
    IBFailAllocationForTest(2);
    EXPECT_EQ(kindOf([&] { failing.SetUpLUT(); }), 2);
    IBFailAllocationForTest(-1);
    EXPECT_EQ(failing.GetTable(), nullptr);
    EXPECT_EQ(failing.GetFractionTable(), nullptr);
    failing.SetUpLUT();
    EXPECT_NE(failing.GetCellTable(), nullptr);
}

// A working image whose pixel x is grey at value[x], and an identity table.
struct IdentityFixture {
    CIB3DRGB table;
    CIBImageRAW8_8 image{CIBImageBase::kSpaceSRGB};
    explicit IdentityFixture(std::initializer_list<int> values)
    {
        // SetUpLUT has to come first, since the table has no storage for SetStraightTable to fill
        // until it has run.
        table.SetUpLUT();
        table.SetStraightTable();
        image.Create(static_cast<int>(values.size()), 1);
        int x = 0;
        for (int value : values)
            setPixel(image, x++, 0, {value, value, value});
    }
};

TEST(LutApply, IdentityTableKeepsGreysUpToTruncation)
{
    IdentityFixture fixture({0, 1001, 32768, 63360, 65280, 65535});
    CIBImageRAW8_8 result(CIBImageBase::kSpaceSRGB);
    result.Create(6, 1);
    fixture.image.Apply3DLUT(&result, &fixture.table);
    // 1001 lies 250.25 quarters of a 1024th into the first cell's scale; the fraction is cut to
    // 250, and 4096 * 250 / 1024 is 1000. 63360 is halfway through the narrow last cell and comes
    // back exactly. 65535 lies past the last grid point and is held at 65280.
    const int expected[6] = {0, 1000, 32768, 63360, 65280, 65280};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(pixel(result, x, 0), (Rgb{expected[x], expected[x], expected[x]})) << x;

    // In place over the whole image.
    fixture.image.Apply3DLUT(&fixture.image, &fixture.table);
    EXPECT_EQ(pixel(fixture.image, 1, 0)[0], 1000);
}

TEST(LutApply, RectangleSelectsSourcePixelsIntoTheDestinationCorner)
{
    CIB3DRGB table;
    table.SetUpLUT();
    table.SetStraightTable();
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    source.Create(10, 8);
    // Multiples of 2048 fall on grid points or halfway between them, so the identity table returns
    // them unchanged and the rows can be compared exactly.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            setPixel(source, x, y, {4096 * y, 4096 * x / 2, 0});
    CIBImageRAW8_8 destination(CIBImageBase::kSpaceSRGB);
    destination.Create(10, 2);
    setPixel(destination, 3, 1, {7, 7, 7});
    // Right and bottom are exclusive: this is row 5 alone, written to row 0 of the destination.
    // The mark in row 1 shows that nothing is written below it, and a destination of two rows is
    // enough for a source of eight.
    CIBRect row{0, 5, 10, 6};
    source.Apply3DLUT(&destination, &table, &row);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(pixel(destination, x, 0), pixel(source, x, 5)) << x;
    EXPECT_EQ(pixel(destination, 3, 1), (Rgb{7, 7, 7}));

    CIBRect empty{0, 6, 10, 6};
    setPixel(destination, 0, 0, {1, 1, 1});
    source.Apply3DLUT(&destination, &table, &empty);
    EXPECT_EQ(pixel(destination, 0, 0), (Rgb{1, 1, 1}));
}

TEST(LutApply, RefusesWhatWouldReachOutsideTheImagesOrTables)
{
    CIB3DRGB table;
    table.SetUpLUT();
    table.SetStraightTable();
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    source.Create(10, 8);
    CIBImageRAW8_8 small(CIBImageBase::kSpaceSRGB);
    small.Create(9, 8);
    setPixel(small, 0, 0, {5, 5, 5});
    // The destination is one pixel too narrow. The refusal comes before the first write, as the
    // untouched corner pixel shows.
    EXPECT_EQ(kindOf([&] { source.Apply3DLUT(&small, &table); }), 3);
    EXPECT_EQ(pixel(small, 0, 0), (Rgb{5, 5, 5}));
    CIBRect beyond{5, 0, 11, 1};
    EXPECT_EQ(kindOf([&] { source.Apply3DLUT(&small, &table, &beyond); }), 3);
    // A table without SetUpLUT has no storage and is refused with the same kind.
    CIB3DRGB notSetUp;
    EXPECT_EQ(kindOf([&] { source.Apply3DLUT(&source, &notSetUp); }), 3);
}

TEST(LutApply, ExtendedTableWrapsValuesOutsideTheWorkingRange)
{
    CIBImageRAW8_8 image(CIBImageBase::kSpaceSRGB);
    image.Create(2, 1);
    setPixel(image, 0, 0, {0, 32768, 65280});
    CIB3DexsRGB& table = image.GetExtendedTable();
    // With the same value at each grid point the result no longer depends on the input pixel,
    // which isolates the final scaling.
    const auto fill = [&](short value) {
        for (int i = 0; i < CIB3DexsRGB::kValueCount; ++i)
            table.GetTable()[i] = value;
    };
    CIBImageRAW8_8 result(CIBImageBase::kSpaceSRGB);
    result.Create(2, 1);
    fill(-64);   // -1 on the 8-bit scale
    image.Apply3DLUT(&result, &table);
    // Table values are multiplied by four: -64 gives -256, which wraps to 65280 in 16 bits instead
    // of being limited to 0. Likewise 16384 gives 65536 and wraps to 0.
    EXPECT_EQ(pixel(result, 0, 0), (Rgb{65280, 65280, 65280}));
    fill(16384);   // 256
    image.Apply3DLUT(&result, &table);
    EXPECT_EQ(pixel(result, 0, 0), (Rgb{0, 0, 0}));
    fill(8192);   // 128
    image.Apply3DLUT(&result, &table);
    EXPECT_EQ(pixel(result, 1, 0), (Rgb{32768, 32768, 32768}));
}

TEST(LutApply, YccImageTakesItsChannelsAsTheAxes)
{
    CIB3DRGB table;
    table.SetUpLUT();
    table.SetStraightTable();
    CIBImageYCC24 ycc;
    ycc.Create(1, 1);
    // Three different values, so a channel exchanged on the way in or out alone would show.
    setPixel(ycc, 0, 0, {76, 84, 200});
    CIBImageYCC24 result;
    result.Create(1, 1);
    ycc.Apply3DLUT(&result, &table, nullptr);
    EXPECT_EQ(pixel(result, 0, 0), (Rgb{76, 84, 200}));
}

TEST(LutCurrentPoint, ReadsAndWritesTheGridPointInItsColourMode)
{
    CIB3DRGB table;
    table.SetUpLUT();
    table.SetStraightTable();
    double y = 0, cb = 0, cr = 0;
    // No colour mode has been set yet, so the conversion is refused; grid indexes run from 0 to
    // 16, so 17 is out of range.
    EXPECT_EQ(kindOf([&] { table.GetCurrentsYCC(y, cb, cr); }), 17);
    EXPECT_EQ(kindOf([&] { table.SetCurrentPoint(17, 0, 0); }), 3);

    table.SetColorMode(0);
    table.SetCurrentPoint(16, 16, 16);
    table.GetCurrentsYCC(y, cb, cr);
    // The last grid point holds 65280, which is 255 on the 8.8 scale, yet it is expected to read
    // as 256.
    EXPECT_NEAR(y, 256.0, 1e-9);
    EXPECT_NEAR(cb, 0.0, 0.03);
    EXPECT_NEAR(cr, 0.0, 1e-9);

    table.SetCurrentPoint(1, 2, 3);
    table.SetCurrentsYCC(128.0, 0.0, 0.0);
    // Point (1, 2, 3) is number 326 with red as the outermost axis, so its three values start at
    // 978.
    const unsigned short* entry = table.GetTable() + ((1 * 17 + 2) * 17 + 3) * 3;
    EXPECT_EQ(entry[0], 32768);
    EXPECT_EQ(entry[2], 32768);
    // Out-of-range results are limited, not wrapped: the large negative cr pulls red below 0, and
    // blue stays at the luma of 400, above full intensity.
    table.SetCurrentsYCC(400.0, 0.0, -1000.0);
    EXPECT_EQ(entry[0], 0);
    EXPECT_EQ(entry[2], 65280);

    // Adobe RGB grey is grey in sRGB too, and comes back to itself.
    table.SetColorMode(1);
    table.SetCurrentPoint(8, 8, 8);
    table.GetCurrentsYCC(y, cb, cr);
    EXPECT_NEAR(cb, 0.0, 0.2);
    table.SetCurrentsYCC(y, cb, cr);
    const unsigned short* grey = table.GetTable() + ((8 * 17 + 8) * 17 + 8) * 3;
    // The value has gone through the conversion and back, so it may differ by up to 64, a quarter
    // of an 8-bit step.
    EXPECT_NEAR(grey[0], 32768, 64);
    EXPECT_NEAR(grey[1], 32768, 64);
}

} // namespace
