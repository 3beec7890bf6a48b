// Parameter making from the light-source estimate: the cast-cancel matrix
// moves the skin toward the reference skin and keeps its luma, the cases
// without strength give the identity, the weights fall above the skin's
// luma, and the target region and the XYZ conversion.

#include "CIBLightSource.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Ycc {
    double y, cb, cr;
};

Ycc yccOf(double r, double g, double b)
{
    return {0.299 * r + 0.587 * g + 0.114 * b, -0.1687 * r - 0.3312 * g + 0.5 * b, 0.5 * r - 0.4187 * g - 0.0813 * b};
}

Ycc apply(const double* m, const Ycc& x)
{
    return {m[0] * x.y + m[1] * x.cb + m[2] * x.cr, m[3] * x.y + m[4] * x.cb + m[5] * x.cr,
        m[6] * x.y + m[7] * x.cb + m[8] * x.cr};
}

double angleBetween(double cb1, double cr1, double cb2, double cr2)
{
    return std::acos((cb1 * cb2 + cr1 * cr2) / (std::hypot(cb1, cr1) * std::hypot(cb2, cr2)));
}

void setSkin(CIBParamPrv& prv, int r, int g, int b)
{
    prv.lseSkin[3] = r;
    prv.lseSkin[4] = g;
    prv.lseSkin[5] = b;
}

bool isIdentity(const double* m)
{
    for (int i = 0; i < 9; ++i)
        if (std::fabs(m[i] - (i % 4 == 0 ? 1.0 : 0.0)) > 1e-12)
            return false;
    return true;
}

TEST(CastCancel, MovesTheSkinTowardTheReferenceAndKeepsItsLuma)
{
    CIBParamPrv prv;
    prv.lseSensingValue = 3000;
    prv.lseIndoorReliability = 100;
    setSkin(prv, 150, 90, 50);   // a little less warm than the 3000 K reference skin
    CIB_LSEMakeParamCancel(&prv);
    const Ycc skin = yccOf(150, 90, 50);
    const Ycc target = yccOf(153.8946198, 80.30608125, 17.51301675);
    const Ycc moved = apply(prv.lseCancelMatrix, skin);
    EXPECT_NEAR(moved.y, skin.y, 1e-9);
    EXPECT_LT(angleBetween(moved.cb, moved.cr, target.cb, target.cr), angleBetween(skin.cb, skin.cr, target.cb, target.cr));
    EXPECT_FALSE(isIdentity(prv.lseCancelMatrix));
    // Full weight below the skin's luma, falling to 0 at 255.
    EXPECT_EQ(prv.lseCancelWeight[0], 1.0);
    EXPECT_EQ(prv.lseCancelWeight[int(skin.y)], 1.0);
    EXPECT_EQ(prv.lseCancelWeight[255], 0.0);
    EXPECT_NEAR(prv.lseCancelWeight[200], 55.0 / (255.0 - skin.y), 1e-12);
    // Applied to the skin, the full-weight matrix gives the moved colour.
    double y = 0, cb = 0, cr = 0;
    ApplyCanselingforFace(skin.y, skin.cb, skin.cr, y, cb, cr, &prv);
    EXPECT_NEAR(cb, moved.cb, 1e-9);
    EXPECT_NEAR(cr, moved.cr, 1e-9);
}

TEST(CastCancel, NoStrengthGivesTheIdentity)
{
    struct Row {
        const char* name;
        int r, g, b;
        int indoor;
    };
    const Row rows[] = {
        {"indoorReliabilityZero", 150, 90, 50, 0},
        {"oppositeChroma", 60, 110, 160, 100},        // bluish skin: far more than 20 degrees off
        {"greySkinHasNoChroma", 100, 100, 100, 100},  // zero-length chroma: no angle
        {"whiteSkinLuma255", 255, 255, 255, 100},
    };
    for (const Row& row : rows) {
        CIBParamPrv prv;
        prv.lseSensingValue = 4500;
        prv.lseIndoorReliability = row.indoor;
        setSkin(prv, row.r, row.g, row.b);
        CIB_LSEMakeParamCancel(&prv);
        EXPECT_TRUE(isIdentity(prv.lseCancelMatrix)) << row.name;
        for (double weight : prv.lseCancelWeight)
            ASSERT_FALSE(std::isnan(weight)) << row.name;
    }
    // No estimate: nothing is made.
    CIBParamPrv prv;
    prv.lseSensingValue = 30000;
    prv.lseCancelWeight[3] = 0.25;
    CIB_LSEMakeParamCancel(&prv);
    EXPECT_EQ(prv.lseCancelWeight[3], 0.25);
}

TEST(TargetSkin, InsideItselfOutsideTheFirstPointInsideOnTheWalk)
{
    double cb = 0, cr = 0;
    CIB_LSECalcTargetSkinColor(-15, 20, cb, cr);
    EXPECT_EQ(cb, -15);
    EXPECT_EQ(cr, 20);
    CIB_LSECalcTargetSkinColor(1000, 1000, cb, cr);   // the walk never gets in
    EXPECT_EQ(cb, 1000);
    EXPECT_EQ(cr, 1000);
    CIB_LSECalcTargetSkinColor(0, 0, cb, cr);
    EXPECT_LT(cb, 0);
    EXPECT_GT(cr, 0);
    EXPECT_NEAR(cr / cb, 22.0 / -17.0, 1e-9) << "on the line toward (-17, 22)";
}

TEST(TargetSkin, YccToXyzOfWhiteAndOfNegativeLight)
{
    double x = 0, y = 0, z = 0;
    YCCtoXYZ(255, 0, 0, x, y, z);
    EXPECT_NEAR(x, 95.05, 1e-9);
    EXPECT_NEAR(y, 100.0, 1e-9);
    EXPECT_NEAR(z, 108.9, 1e-9);
    YCCtoXYZ(0, -100, -100, x, y, z);
    EXPECT_GE(x, 0.0);
    EXPECT_GE(y, 0.0);
    EXPECT_GE(z, 0.0);
}

} // namespace
