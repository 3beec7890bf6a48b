// Face blur values, the colour-appearance transforms and the face-colour
// blend.

#include "CIBAppearanceTransform.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLightSource.h"
#include "CIBParamPrv.h"
#include "CIBSensingBlurDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks three parts of the face-colour work on small made-up inputs: the blur value of a face
// box, the forward and inverse colour-appearance transforms, and the blend that applies a
// correction matrix by luma. The blur tests paint a chequered or flat grey picture and pass boxes
// over it, either through the face list or straight to the value function. The transform tests go
// through two one-colour wrappers, except where failures need raw pointers and counts.
CIBFacePosition boxFace(int left, int top, int right, int bottom)
{
    CIBFacePosition face;
    face.corners[0] = { left, top };
    face.corners[1] = { right, top };
    face.corners[2] = { left, bottom };
    face.corners[3] = { right, bottom };
    return face;
}

// A chequered face of squares of `cell` pixels (sharp) on a flat ground.
void paintFaces(CIBImagesRAW8_0& image, int width, int height, int cell)
{
    image.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.PictureRow(y) + 3 * x;
            // A square is dark when its column and row numbers add up to an even number: with a
            // cell of 4, pixel (0,0) is dark, (4,0) light and (4,4) dark again. Testing the cell
            // first avoids dividing by zero and makes a cell of 0 a flat picture.
            const bool dark = cell > 0 && ((x / cell + y / cell) % 2 == 0);
            p[0] = p[1] = p[2] = dark ? 40 : 200;
        }
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct BlurRow {
    const char* name;
    CIBRect box;
    int cell; // 0: flat
    bool positive;
};

class FaceBlur : public ::testing::TestWithParam<BlurRow> { };

TEST_P(FaceBlur, ValuePerFace)
{
    const BlurRow& row = GetParam();
    CIBImagesRAW8_0 image;
    paintFaces(image, 120, 100, row.cell);
    CIBParamPrv prv;
    CIBFaceArray faces;
    faces.InsertAt(0, boxFace(row.box.left, row.box.top, row.box.right, row.box.bottom));
    CIBSensingBlurDetection::FaceBlurDetection(&image, &faces, &prv);
    // A box that can't be measured still gets an entry, with value 0, so values stay in step with
    // faces.
    ASSERT_EQ(prv.faceBlurValues.GetSize(), 1);
    if (row.positive)
        EXPECT_GT(prv.faceBlurValues.GetData()[0], 0);
    else
        EXPECT_EQ(prv.faceBlurValues.GetData()[0], 0);
}

// The picture is 120 by 100, so a right edge of 121 is one pixel too far and a top of -1 one too
// high. Those boxes lie over sharp squares, which shows that the 0 comes from the box and not from
// the content.
INSTANTIATE_TEST_SUITE_P(Faces, FaceBlur,
    ::testing::Values(BlurRow { "sharp_face", { 10, 10, 70, 80 }, 4, true },
        BlurRow { "flat_face", { 10, 10, 70, 80 }, 0, false },
        BlurRow { "box_outside_the_right_edge", { 80, 10, 121, 80 }, 4, false },
        BlurRow { "box_above_the_top", { 10, -1, 70, 80 }, 4, false },
        BlurRow { "empty_box", { 10, 10, 10, 80 }, 4, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaceBlurSize, SmallFaceIsEnlargedLargeFaceReduced)
{
    CIBImagesRAW8_0 image;
    paintFaces(image, 600, 500, 3);
    struct Case {
        CIBRect box;
        // Both boxes are brought to a width of 192 with the height in proportion: 20 by 30 grows
        // 9.6 times to 288, and 400 by 480 shrinks to 230.4, kept as 230.
        int width, height;
    } cases[] = { { { 10, 10, 30, 40 }, 192, 288 }, { { 0, 0, 400, 480 }, 192, 230 } };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        CIBSensingBlurDetection::FaceBlurValue(&image, c.box, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(FaceBlurSize, SharperFaceScoresHigher)
{
    CIBImagesRAW8_0 fine, coarse;
    paintFaces(fine, 200, 200, 2);
    paintFaces(coarse, 200, 200, 16);
    int w = 0, h = 0;
    EXPECT_GT(CIBSensingBlurDetection::FaceBlurValue(&fine, { 0, 0, 200, 200 }, w, h),
        CIBSensingBlurDetection::FaceBlurValue(&coarse, { 0, 0, 200, 200 }, w, h));
}

TEST(FaceBlurList, NoFacesLeaveTheArrayAlone)
{
    CIBImagesRAW8_0 image;
    paintFaces(image, 40, 40, 4);
    CIBParamPrv prv;
    // A marker value: with no faces the old entry has to survive, neither cleared nor overwritten.
    prv.faceBlurValues.InsertAt(0, 77);
    CIBFaceArray faces;
    CIBSensingBlurDetection::FaceBlurDetection(&image, &faces, &prv);
    ASSERT_EQ(prv.faceBlurValues.GetSize(), 1);
    EXPECT_EQ(prv.faceBlurValues.GetData()[0], 77);
}

// --- colour-appearance transforms ------------------------------------------

struct Triple {
    double v[3];
};

// Converts a single colour; a null vc selects the default viewing conditions.
Triple forward(Triple xyz, const TCLViewingConditions* vc = nullptr)
{
    Triple out {};
    TCLTransformXYZtoJCH(xyz.v, out.v, vc, 1);
    return out;
}

Triple inverse(Triple jab, const TCLViewingConditions* vc = nullptr)
{
    Triple out {};
    TCLTransformJCHtoXYZ(jab.v, out.v, vc, 1);
    return out;
}

TEST(AppearanceTransform, WhiteHasLightness100AndNoChroma)
{
    const Triple white = forward({ { 96.42, 100, 82.49 } });
    EXPECT_NEAR(white.v[0], 100, 1e-9);
    // The tolerance is wide because adaptation under the default conditions is incomplete, so
    // white may keep a little colour.
    EXPECT_NEAR(std::hypot(white.v[1], white.v[2]), 0, 3.0);
    TCLViewingConditions d65;
    d65.Xw = 95.04;
    d65.Zw = 108.89;
    EXPECT_NEAR(forward({ { 95.04, 100, 108.89 } }, &d65).v[0], 100, 1e-9);
}

TEST(AppearanceTransform, DefaultDIsTheComputedOne)
{
    TCLViewingConditions computed;
    // The CIECAM02 formula for the degree of adaptation with a surround factor of 1 and an
    // adapting luminance of 20, which gives about 0.858.
    computed.D = 1 * (1 - (1 / 3.6) * std::exp((-20.0 - 42) / 92));
    const Triple colour { { 30, 20, 10 } };
    const Triple a = forward(colour), b = forward(colour, &computed);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a.v[k], b.v[k], 1e-12);
    TCLViewingConditions full;
    full.D = 1;
    EXPECT_NE(forward(colour, &full).v[1], a.v[1]);
}

TEST(AppearanceTransform, RoundTripIsCloseButNotExact)
{
    const Triple colours[]
        = { { { 41.24, 21.26, 1.93 } }, { { 18, 18, 18 } }, { { 35.76, 71.52, 11.92 } }, { { 5, 3, 20 } } };
    for (const Triple& xyz : colours) {
        const Triple back = inverse(forward(xyz));
        double gap = 0;
        for (int k = 0; k < 3; ++k) {
            // Two percent of the component, but never less than 0.02: 71.52 may be off by 1.43.
            EXPECT_NEAR(back.v[k], xyz.v[k], 0.02 * std::max(1.0, xyz.v[k]));
            gap = std::max(gap, std::fabs(back.v[k] - xyz.v[k]));
        }
        // The gap is required too, so making the inverse exact would fail this test.
        EXPECT_GT(gap, 1e-9);
    }
}

TEST(AppearanceTransform, ZeroLightnessIsBlack)
{
    const Triple xyz = inverse({ { 0, 0, 0 } });
    // A NaN from dividing by the zero lightness would fail this comparison as well.
    for (double v : xyz.v)
        EXPECT_NEAR(v, 0, 1e-9);
}

TEST(AppearanceTransform, FailuresAreKind16)
{
    double in[6] = { 10, 10, 10, 20, 20, 20 }, out[6] = {};
    TCLViewingConditions noBackground;
    noBackground.Yb = 0;
    TCLViewingConditions noWhite;
    noWhite.Yw = 0;
    // Returns 0 when nothing is thrown, so a missing failure shows up as a mismatch with 16.
    auto kindOf = [](auto call) {
        try {
            call();
        } catch (const CIBException& e) {
            return int(e.getKind());
        }
        return 0;
    };
    EXPECT_EQ(kindOf([&] { TCLTransformXYZtoJCH(nullptr, out, nullptr, 1); }), 16);
    EXPECT_EQ(kindOf([&] { TCLTransformXYZtoJCH(in, nullptr, nullptr, 1); }), 16);
    EXPECT_EQ(kindOf([&] { TCLTransformXYZtoJCH(in, out, nullptr, 0); }), 16);
    EXPECT_EQ(kindOf([&] { TCLTransformXYZtoJCH(in, out, &noBackground, 1); }), 16);
    EXPECT_EQ(kindOf([&] { TCLTransformJCHtoXYZ(in, out, &noWhite, 1); }), 16);
    // The second colour has lightness -1. Colours are handled in order, so the failure comes after
    // the first result is stored.
    double negative[6] = { 50, 0, 0, -1, 0, 0 };
    out[0] = -7;
    EXPECT_EQ(kindOf([&] { TCLTransformJCHtoXYZ(negative, out, nullptr, 2); }), 16);
    EXPECT_NE(out[0], -7); // the first colour was written
}

TEST(FaceColourBlend, StrengthZeroKeepsTheColour)
{
    CIBParamPrv prv;
    const double m[9] = { 0.9, 0.1, 0, 0, 1.2, 0.1, 0.05, 0, 0.8 };
    std::copy(m, m + 9, prv.lseCancelMatrix);
    // Weights are looked up by luma; the two entries set here serve the lumas 100.7 and 150 used
    // below.
    prv.lseCancelWeight[100] = 0;
    prv.lseCancelWeight[150] = 1;
    double y, cb, cr;
    ApplyCanselingforFace(100.7, -12, 20, y, cb, cr, &prv);
    EXPECT_DOUBLE_EQ(y, 100.7);
    EXPECT_DOUBLE_EQ(cb, -12);
    EXPECT_DOUBLE_EQ(cr, 20);
    // At full weight the result is the plain matrix product, row by row: y is 135 - 1 = 134 and cr
    // is 7.5 + 8 = 15.5.
    ApplyCanselingforFace(150, -10, 10, y, cb, cr, &prv);
    EXPECT_DOUBLE_EQ(y, 0.9 * 150 + 0.1 * -10);
    EXPECT_DOUBLE_EQ(cr, 0.05 * 150 + 0.8 * 10);
}

} // namespace
