// The light-source sensing: the codes that say why no estimate is made, the
// highlight and skin it finds, the highlight point from the cell grid and
// the indoor reliability from the analysis grid.

#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLightSource.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel {
    int y, cb, cr;
};

// The YCbCr picture and its RGB twin, rows of `pixels` repeated.
struct Pictures {
    Pictures(int width, int height, const std::vector<Pixel>& pattern)
    {
        ycc.Create(width, height);
        rgb.Create(width, height);
        // The pattern index runs on across rows. The widths used here are multiples of the pattern
        // lengths, so each pattern entry forms upright stripes.
        int i = 0;
        for (int row = 0; row < height; ++row) {
            std::uint8_t* p = ycc.PictureRow(row);
            std::uint8_t* q = rgb.PictureRow(row);
            for (int x = 0; x < width; ++x, ++i, p += 3, q += 3) {
                const Pixel& px = pattern[i % pattern.size()];
                p[0] = std::uint8_t(px.y);
                p[1] = std::uint8_t(px.cb + 128);
                p[2] = std::uint8_t(px.cr + 128);
                // The values are cut to whole numbers, then clamped: (240, 5, -5) gives 232.99,
                // 241.85 and 248.86, stored as 232, 241 and 248.
                const double r = px.y + 1.401978 * px.cr, g = px.y - 0.34412 * px.cb - 0.71411 * px.cr,
                             b = px.y + 1.771973 * px.cb;
                q[0] = std::uint8_t(std::clamp(int(r), 0, 255));
                q[1] = std::uint8_t(std::clamp(int(g), 0, 255));
                q[2] = std::uint8_t(std::clamp(int(b), 0, 255));
            }
        }
    }
    CIBImageYCC24 ycc;
    CIBImagesRAW8_0 rgb;
};

void setGrid(CIBParamPrv& prv, int y, int cb, int cr)
{
    for (auto& cell : prv.lseBlockHighlights) {
        cell[0] = y;
        cell[1] = cb;
        cell[2] = cr;
    }
}

TEST(LightSource, FacesListedGiveOnlyTheHighlight)
{
    CIBParamPrv prv;
    Pictures pictures(40, 40, {{240, 5, -5}});
    prv.lseFaceInfo.InsertAt(0, tagLSEFaceInfo {120, 0, 0});
    // A leftover value, set so that the 0 expected below shows that sensing resets it.
    prv.lseReliability = 9;
    CIB_LSESensing(&pictures.rgb, &pictures.ycc, &prv);
    // Not a temperature but a code: with a face listed the highlight is still measured, and no
    // estimate follows. The picture's Cb of 5 is above the face's 0 here; raising the face to 10
    // below takes that away.
    EXPECT_EQ(prv.lseSensingValue, 20000);
    EXPECT_EQ(prv.lseReliability, 0);
    EXPECT_EQ(prv.lseHighlight[0], 240);
    EXPECT_EQ(prv.lseHighlight[1], 5);
    EXPECT_EQ(prv.lseHighlight[2], -5);

    // A face bluer than every level: no level qualifies.
    prv.lseFaceInfo[0].cb = 10;
    CIB_LSESensing(&pictures.rgb, &pictures.ycc, &prv);
    EXPECT_EQ(prv.lseSensingValue, 10000);
}

TEST(LightSource, NothingInTheSkinWindowIsThirtyThousand)
{
    CIBParamPrv prv;
    setGrid(prv, 250, 0, 0);
    Pictures pictures(40, 40, {{250, 0, 0}, {120, 30, -30}});
    // A marker that no pixel here could produce, to show that the skin is left alone when none is
    // found.
    prv.lseSkin[0] = 77;
    CIB_LSESensing(&pictures.rgb, &pictures.ycc, &prv);
    EXPECT_EQ(prv.lseSensingValue, 30000);
    EXPECT_EQ(prv.lseSkin[0], 77) << "the skin is not written";
    EXPECT_EQ(prv.lseHighlight[0], 250);
}

TEST(LightSource, SkinBesideANeutralHighlightGivesATemperature)
{
    CIBParamPrv prv;
    setGrid(prv, 235, 0, 0);
    // Equal shares of a neutral highlight, two skin colours that must be averaged, and a colour
    // that must stay out of the skin mean.
    Pictures pictures(60, 60, {{235, 0, 0}, {150, -17, 22}, {150, -16, 21}, {90, 10, 10}});
    CIB_LSESensing(&pictures.rgb, &pictures.ycc, &prv);
    EXPECT_EQ(prv.lseSkin[0], 150);
    EXPECT_EQ(prv.lseSkin[1], -16);   // (-17 - 16) / 2, truncated
    EXPECT_EQ(prv.lseSkin[2], 21);
    // The middle reference skin under a neutral white: every vote falls on
    // the 6000 K class of the range 6000..7000.
    EXPECT_EQ(prv.lseSensingValue, 6000);
    EXPECT_EQ(prv.lseIndoorReliability, 100);   // the middle skin, cooler side: no indoor check
    EXPECT_EQ(prv.lseReliability, 0);
}

TEST(LightSource, HighlightPointWeighsCellsNearTheBrightest)
{
    CIBParamPrv prv;
    setGrid(prv, 100, 0, 0);
    prv.lseBlockHighlights[0][0] = 200;
    prv.lseBlockHighlights[0][1] = 10;
    prv.lseBlockHighlights[0][2] = -10;
    prv.lseBlockHighlights[1][0] = 160;   // weight (160 - 150) / 50
    prv.lseBlockHighlights[1][1] = 20;
    int y = 0, cb = 0, cr = 0;
    // The brightest cell weighs 1 and the one at 160 weighs 0.2, so Cb is (10 + 20 * 0.2) / 1.2.
    // Cells left at 100 are below 150 and must not pull the chroma toward 0. Half is added before
    // cutting whatever the sign, so -8.33 becomes -7, not -8.
    CIB_LSECalcHLP(y, cb, cr, &prv);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(cb, 12);   // 14 / 1.2 = 11.67
    EXPECT_EQ(cr, -7);   // -8.33 + 0.5, truncated
}

TEST(LightSource, IndoorReliabilityFallsWithBrightFlatBluishCells)
{
    struct Row {
        const char* name;
        int cells, luma, variance, blue;
        int reliability;
    };
    const Row rows[] = {
        {"none", 0, 0, 0, 0, 100},
        {"oneSkyCell", 1, 50, 10, 120, 75},
        {"muchSky", 4, 60, 10, 120, 0},
        {"busyCells", 4, 60, 100, 120, 100},
        {"redderCells", 4, 60, 10, 80, 100},
    };
    for (const Row& row : rows) {
        CIBParamPrv prv;
        // The luma is the same in all 36 cells; the ones past the row's count are kept out by
        // their low blue and high variance. In the last two rows of the table one of these two
        // conditions fails for the chosen cells as well, and the reliability stays at 100.
        for (int i = 0; i < 36; ++i) {
            auto& c = prv.analysisInfo.blocks[i].channels;
            c[0].meanValue = 100;   // red
            c[1].meanValue = 100;   // green
            c[2].meanValue = std::int16_t(i < row.cells ? row.blue : 50);
            c[3].meanValue = std::int16_t(row.luma);
            c[3].variance = i < row.cells ? row.variance : 500;
        }
        CIB_LSEIndoorReliability(&prv);
        EXPECT_EQ(prv.lseIndoorReliability, row.reliability) << row.name;
    }
}

} // namespace
