// The colour-appearance step of the face colour: CIECAM02 forward and back
// under the D65 white gives the colour back, the adapted white of the
// parameter making in its no-strength and no-adaptation cases, and the test
// routine's file.

#include "CIBColourAppearance.h"
#include "CIBException.h"
#include "CIBLightSource.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

TEST(ColourAppearance, D65WhiteAndFullAdaptationGiveTheColourBack)
{
    const double colours[][3] = {{128, 0, 0}, {200, -20, 15}, {60, 30, -25}, {240, -5, 40}, {20, 3, 3}};
    for (const auto& colour : colours) {
        // The model alone is exact both ways.
        double x = 0, y = 0, z = 0;
        YCCtoXYZ(colour[0], colour[1], colour[2], x, y, z);
        double j = 0, c = 0, h = 0, bx = 0, by = 0, bz = 0;
        const CIBViewingConditions d65;
        CIBCam02Forward(d65, x, y, z, j, c, h);
        CIBCam02Inverse(d65, j, c, h, bx, by, bz);
        EXPECT_NEAR(bx, x, 1e-9) << colour[0];
        EXPECT_NEAR(by, y, 1e-9) << colour[0];
        EXPECT_NEAR(bz, z, 1e-9) << colour[0];
        // Through YCbCr the rounded conversion constants leave a hundredth.
        double luma = colour[0], cb = colour[1], cr = colour[2];
        CIECAM02(95.04, 100, 108.89, 1.0, luma, cb, cr);
        EXPECT_NEAR(luma, colour[0], 0.02) << colour[0];
        EXPECT_NEAR(cb, colour[1], 0.02) << colour[0];
        EXPECT_NEAR(cr, colour[2], 0.02) << colour[0];
    }
    // A warm white makes the same colour look cooler under D65.
    double x = 0, wy = 0, z = 0;
    YCCtoXYZ(255, -20.6, 16.6, x, wy, z);
    double y = 150, cb = -10, cr = 10;
    CIECAM02(x, wy, z, 1.0, y, cb, cr);
    EXPECT_GT(cb, -10);
    EXPECT_LT(cr, 10);
}

// Models are kept per thread for the last two sets of conditions: three
// sets in turn (each evicting one) give every colour exactly what the first
// run under its set gave, and a failing set leaves the kept ones usable.
TEST(ColourAppearance, KeptModelsGiveTheFirstRunsResultsUnderEachSet)
{
    CIBViewingConditions sets[3];
    sets[1].whiteX = 109.85;
    sets[1].whiteZ = 35.58;
    sets[1].d = 0.6;
    sets[2].la = 200;
    sets[2].d = -1;
    struct Result {
        double j, c, h, x, y, z;
    };
    const auto run = [&](int set) {
        Result r {};
        CIBCam02Forward(sets[set], 41.2, 35.7, 20.1, r.j, r.c, r.h);
        CIBCam02Inverse(sets[set], r.j, r.c, r.h, r.x, r.y, r.z);
        return r;
    };
    Result first[3];
    for (int set = 0; set < 3; ++set)
        first[set] = run(set);
    CIBViewingConditions broken;
    broken.yb = 0;
    double j = 0, c = 0, h = 0;
    EXPECT_THROW(CIBCam02Forward(broken, 41.2, 35.7, 20.1, j, c, h), CIBException);
    for (int set : {0, 2, 1, 1, 0, 2, 0}) {
        const Result again = run(set);
        EXPECT_EQ(again.j, first[set].j) << set;
        EXPECT_EQ(again.c, first[set].c) << set;
        EXPECT_EQ(again.h, first[set].h) << set;
        EXPECT_EQ(again.x, first[set].x) << set;
        EXPECT_EQ(again.y, first[set].y) << set;
        EXPECT_EQ(again.z, first[set].z) << set;
    }
}

// A table's colours go through one adaptation made once, whose way back
// reuses what the way forward worked out: every colour must come out with
// the very doubles of the single-colour call and of the model's two entries
// one after the other, under whites the model takes and one it cannot (its Y
// is 0: the colour stays as it was).
TEST(ColourAppearance, OneAdaptationForManyColoursGivesTheSingleCallsDoubles)
{
    struct White {
        double x, y, z, d;
    };
    const White whites[] = {{95.04, 100, 108.89, 1.0}, {109.85, 100, 35.58, 0.7}, {98.07, 100, 118.22, -1},
        {80.1, 84.3, 60.2, 0.35}, {95.04, 0, 108.89, 1.0}};
    for (const White& white : whites) {
        const CIBCam02Adaptation adaptation(white.x, white.y, white.z, white.d);
        CIBViewingConditions source;
        source.d = white.d;
        source.whiteX = white.x;
        source.whiteY = white.y;
        source.whiteZ = white.z;
        CIBViewingConditions target;
        target.d = white.d;
        int checked = 0;
        for (double luma = 0; luma <= 255; luma += 15)
            for (double cb = -127.5; cb <= 127.5; cb += 25.5)
                for (double cr = -127.5; cr <= 127.5; cr += 25.5) {
                    double expected[3] = {luma, cb, cr};
                    try {
                        double x = 0, y = 0, z = 0, j = 0, c = 0, h = 0;
                        YCCtoXYZ(luma, cb, cr, x, y, z);
                        CIBCam02Forward(source, x, y, z, j, c, h);
                        CIBCam02Inverse(target, j, c, h, x, y, z);
                        double out[3];
                        XYZtoYCC(x, y, z, out[0], out[1], out[2]);
                        if (std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]))
                            std::copy(out, out + 3, expected);
                    } catch (const CIBException&) {
                    }
                    double single[3] = {luma, cb, cr};
                    CIECAM02(white.x, white.y, white.z, white.d, single[0], single[1], single[2]);
                    double many[3] = {luma, cb, cr};
                    adaptation.adapt(many[0], many[1], many[2]);
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_EQ(single[k], expected[k]) << "white Y " << white.y << " d " << white.d << " colour "
                                                          << luma << ", " << cb << ", " << cr << " channel " << k;
                        ASSERT_EQ(many[k], expected[k]) << "white Y " << white.y << " d " << white.d << " colour "
                                                        << luma << ", " << cb << ", " << cr << " channel " << k;
                    }
                    checked += expected[0] != luma || expected[1] != cb || expected[2] != cr;
                }
        // Only the white the model cannot take leaves every colour alone.
        if (white.y == 0)
            EXPECT_EQ(checked, 0);
        else
            EXPECT_GT(checked, 1000) << "white Y " << white.y << " d " << white.d;
    }
}

TEST(ColourAppearance, AdaptedWhiteWithoutStrengthOrWithoutAStep)
{
    double whiteX = 0, whiteY = 0, whiteZ = 0;
    YCCtoXYZ(255, 0, 0, whiteX, whiteY, whiteZ);
    struct Row {
        const char* name;
        int r, g, b;
        int indoor;
        bool weightsCleared;
    };
    const Row rows[] = {
        // A warm skin the white search can bring nearer its target, but no
        // strength to use it.
        {"indoorReliabilityZero", 150, 90, 50, 0, false},
        // A bluish skin: no white on the line lies toward lower Cr and higher Cb.
        {"noStepCounts", 60, 110, 160, 100, true},
    };
    for (const Row& row : rows) {
        CIBParamPrv prv;
        prv.lseSensingValue = 4500;
        prv.lseIndoorReliability = row.indoor;
        prv.lseSkin[3] = row.r;
        prv.lseSkin[4] = row.g;
        prv.lseSkin[5] = row.b;
        prv.lseHighlight[0] = 250;
        CIB_LSEMakeParam(&prv);
        EXPECT_EQ(prv.lseAdaptRatio, 1.0) << row.name;
        EXPECT_NEAR(prv.lseAdaptWhite[0], whiteX, 1e-9) << row.name;
        EXPECT_NEAR(prv.lseAdaptWhite[1], whiteY, 1e-9) << row.name;
        EXPECT_NEAR(prv.lseAdaptWhite[2], whiteZ, 1e-9) << row.name;
        EXPECT_EQ(prv.lseCancelWeight[0] == 0.0, row.weightsCleared) << row.name;
    }
}

TEST(ColourAppearance, TestRoutineAppendsElevenLines)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("lse-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    CIB_LSETestCIECAM02();
    CIB_LSETestCIECAM02();
    std::filesystem::current_path(previous);
    std::ifstream file(folder / "LSEtestCIECAM02.csv");
    int lines = 0;
    std::string line;
    std::string first;
    while (std::getline(file, line)) {
        if (lines == 0)
            first = line;
        ++lines;
    }
    EXPECT_EQ(lines, 22);
    EXPECT_EQ(first.rfind("0, 255.000000, -20.600000, 16.600000, ", 0), 0u) << first;
    std::filesystem::remove_all(folder);
}

} // namespace
