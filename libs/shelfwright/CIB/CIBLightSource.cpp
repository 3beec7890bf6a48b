/*
 * Turns a sensed colour temperature, skin colour and highlight into the parameters of a
 * face-colour correction, and applies them to single colours. CIB_LSEMakeParam first builds a 3 x
 * 3 matrix in Y, Cb, Cr with a weight per luma level, then searches for an adapting white by
 * running the skin through that matrix and CIECAM02. Both steps exchange their data through the
 * parameter block, so their order matters. A sensing value above 9999 is a code, not a
 * temperature, and leaves the parameters as they were.
 */
#include "CIBLightSource.h"

#include "CIBLightSource_p.h"
#include "CIBParamPrv.h"
#include "IBGeometry.h"
#include "CIBColourAppearance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

// The light-source estimate's parameter making: the cast-cancel matrix and
// the adapted white; the sensing itself is in CIBLightSourceSensing.cpp.
namespace {

// Row 81 of the reference skin colours, per temperature class.
constexpr LseRgb kTargetSkin[6] = {{153.8946198, 80.30608125, 17.51301675}, {137.3747223, 84.966326, 40.2318395},
    {122.0218443, 85.326046, 52.7643635}, {111.2904153, 83.22176525, 68.81433425},
    {107.6022118, 82.671369, 84.6940115}, {105.9004033, 82.99270975, 91.2188455}};

void toYcc(double r, double g, double b, double out[3])
{
    out[0] = 0.299 * r + 0.587 * g + 0.114 * b;
    out[1] = -0.1687 * r - 0.3312 * g + 0.5 * b;
    out[2] = 0.5 * r - 0.4187 * g - 0.0813 * b;
}

double length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The point must lie on the same side of all four edges, taken in corner order, so the order of
// the corners is part of the test.
bool insideTargetRegion(int cb, int cr)
{
    const CIBPoint corners[4] = {{-18, 14}, {-7, 10}, {-12, 26}, {-29, 32}};
    const CIBPoint p {cb, cr};
    for (int i = 0; i < 4; ++i)
        if (!IBQuadrangle_IsPointRightSide(p, corners[i], corners[(i + 1) % 4]))
            return false;
    return true;
}

double linearised(double c)
{
    // Chroma far from grey gives channels below 0; the curve is mirrored for them because pow of a
    // negative base with exponent 2.4 is NaN.
    const double a = std::fabs(c);
    const double v = a <= 0.03928 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
    return c < 0 ? -v : v;
}

} // namespace

void CIB_LSEMakeParamCancel(CIBParamPrv* prv)
{
    const int temperature = prv->lseSensingValue;
    if (temperature > 9999)
        return;
    // 1. The reference skin of the estimated light.
    int k = 0;
    // k counts the thresholds passed: 0 up to 3000 K, 6 above 8000 K, and 1 to 5 for the interval
    // between two neighbouring references.
    for (int threshold = 3000; threshold <= 8000; threshold += 1000)
        k += temperature > threshold ? 1 : 0;
    // Above 8000 K (the sensing never stores it) the coolest reference.
    LseRgb target = k >= 6 ? kTargetSkin[5] : kTargetSkin[0];
    if (k >= 1 && k <= 5) {
        const int upper = k;
        const LseRgb& a = kTargetSkin[upper - 1];
        const LseRgb& b = kTargetSkin[upper];
        // At 4500 K k is 2, so f = (4500 - 4000) * 0.001 = 0.5, halfway between the second and
        // third references.
        const double f = (temperature - 1000.0 * (upper + 2)) * 0.001;
        target = {a.r - f * (a.r - b.r), a.g - f * (a.g - b.g), a.b - f * (a.b - b.b)};
    }
    double skin[3], reference[3];
    toYcc(prv->lseSkin[3], prv->lseSkin[4], prv->lseSkin[5], skin);
    toYcc(target.r, target.g, target.b, reference);

    // 3. Full weight below the skin's luma, falling to 0 at 255.
    for (int level = 0; level < 256; ++level)
        prv->lseCancelWeight[level] = level < skin[0] ? 1.0
            : skin[0] >= 255                          ? 0.0
                                                      : (255.0 - level) / (255.0 - skin[0]);

    // 4. Strength from the angle between the two chromas; none without one.
    const double skinChroma = std::hypot(skin[1], skin[2]);
    const double targetChroma = std::hypot(reference[1], reference[2]);
    double strength = 0;
    if (skinChroma > 0 && targetChroma > 0) {
        // Rounding can push the quotient just past 1, where acos would return NaN.
        const double cosine = std::clamp((skin[1] * reference[1] + skin[2] * reference[2]) / (skinChroma * targetChroma),
            -1.0, 1.0);
        const double angle = std::acos(cosine) * 180 / 3.14159265358979323846;
        // Fades linearly with the angle: 5 degrees gives 0.75, 20 degrees or more gives 0.
        strength = angle <= 20 ? 1 - angle / 20 : 0;
        // Skin with less Cb or more Cr than the reference is left alone; the correction works in
        // one direction.
        if (skin[1] < reference[1] || reference[2] < skin[2])
            strength = 0;
    }
    strength *= prv->lseIndoorReliability / 100.0;
    if (prv->lseFaceInfo.GetSize() > 0)
        strength *= prv->lseReliability / 100.0;

    // 5-8. Rotate the skin onto the corrected chroma and stretch it to length.
    const double corrected[3] = {skin[0], (1 - strength) * skin[1] + strength * reference[1],
        (1 - strength) * skin[2] + strength * reference[2]};
    double* m = prv->lseCancelMatrix;
    const double skinLength = length(skin), correctedLength = length(corrected);
    // A zero vector has no direction to normalise, so the matrix becomes the identity and the
    // cancel step changes nothing.
    if (skinLength <= 0 || correctedLength <= 0) {
        for (int i = 0; i < 9; ++i)
            m[i] = i % 4 == 0 ? 1.0 : 0.0;
        return;
    }
    const double u[3] = {skin[0] / skinLength, skin[1] / skinLength, skin[2] / skinLength};
    const double v[3] = {corrected[0] / correctedLength, corrected[1] / correctedLength, corrected[2] / correctedLength};
    // The cross product of the two unit vectors is the rotation axis, and its length is the sine
    // of the angle between them.
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double sine = length(w);
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Nearly parallel vectors give no usable axis and would divide by almost 0; the rotation then
    // stays the identity. This is also the path for strength 0.
    if (sine >= 0.0001) {
        const double a[3] = {w[0] / sine, w[1] / sine, w[2] / sine};
        const double cosine = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
        const double c = 1 - cosine;
        // Rodrigues' formula: cosine times the identity, plus sine times this cross-product
        // matrix, plus (1 - cosine) times the axis' outer product.
        const double cross[9] = {0, -a[2], a[1], a[2], 0, -a[0], -a[1], a[0], 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rotation[3 * i + j] = (i == j ? cosine : 0.0) + sine * cross[3 * i + j] + c * a[i] * a[j];
    }
    // Stretches along the skin's direction u and leaves vectors perpendicular to it unchanged.
    const double rho = correctedLength / skinLength - 1;
    double scale[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scale[3 * i + j] = (i == j ? 1.0 : 0.0) + rho * u[i] * u[j];
    // The stretch applies first and the rotation second, because u is the direction before
    // rotating. The product maps the skin exactly onto the corrected colour.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int n = 0; n < 3; ++n)
                sum += rotation[3 * i + n] * scale[3 * n + j];
            m[3 * i + j] = sum;
        }
}

void CIB_LSECalcTargetSkinColor(double cb, double cr, double& targetCb, double& targetCr)
{
    targetCb = cb;
    targetCr = cr;
    if (insideTargetRegion(int(cb), int(cr)))
        return;
    // Step i goes i/20 of the way to (-17, 22): from (3, 2), step 10 is (-7, 12). The test uses
    // truncated coordinates, but the result keeps the fractions. The end point itself is not
    // tried.
    for (int i = 0; i < 20; ++i) {
        const double stepCb = ((20 - i) * cb - 17.0 * i) / 20;
        const double stepCr = ((20 - i) * cr + 22.0 * i) / 20;
        if (insideTargetRegion(int(stepCb), int(stepCr))) {
            targetCb = stepCb;
            targetCr = stepCr;
            return;
        }
    }
}

void ApplyCanselingforFace(double y, double cb, double cr, double& outY, double& outCb, double& outCr,
    CIBParamPrv* prv)
{
    // Written as a negated range so that NaN is refused too; y indexes the 256-entry weight table
    // below.
    if (!(y >= 0 && y <= 255))
        throw CIBException(CIBException::kArgument);
    const double* m = prv->lseCancelMatrix;
    const double w = prv->lseCancelWeight[int(y)];
    const double x[3] = {y, cb, cr};
    double out[3];
    // Weight 0 returns the input and weight 1 the full matrix product.
    for (int i = 0; i < 3; ++i)
        out[i] = x[i] + w * (m[3 * i] * x[0] + m[3 * i + 1] * x[1] + m[3 * i + 2] * x[2] - x[i]);
    outY = out[0];
    outCb = out[1];
    outCr = out[2];
}

void YCCtoXYZ(double y, double cb, double cr, double& x, double& yOut, double& z)
{
    const double r = linearised((y + 1.401978 * cr) / 255);
    const double g = linearised((y - 0.34412 * cb - 0.71411 * cr) / 255);
    const double b = linearised((y + 1.771973 * cb) / 255);
    // Colours outside the sRGB gamut can sum to negative values here.
    x = std::max(0.0, (0.4124 * r + 0.3576 * g + 0.1805 * b) * 100);
    yOut = std::max(0.0, (0.2126 * r + 0.7152 * g + 0.0722 * b) * 100);
    z = std::max(0.0, (0.0193 * r + 0.1192 * g + 0.9505 * b) * 100);
}

void ApplyCIECAMO2(double y, double cb, double cr, double& outY, double& outCb, double& outCr, double whiteX,
    double whiteY, double whiteZ, double d, CIBParamPrv* prv)
{
    // The cancelled colour goes into the output variables, which CIECAM02 then takes as its
    // colour.
    ApplyCanselingforFace(y, cb, cr, outY, outCb, outCr, prv);
    CIECAM02(whiteX, whiteY, whiteZ, d, outY, outCb, outCr);
}

// Needs the matrix and weights of CIB_LSEMakeParamCancel for the same estimate, since it runs the
// skin through them.
void CIB_LSEMakeParamCam02(CIBParamPrv* prv)
{
    const int temperature = prv->lseSensingValue;
    if (temperature > 9999)
        return;
    // 1. The white of the estimated light.
    constexpr double kTemperatures[7] = {3000, 4000, 5000, 5500, 6000, 7000, 8000};
    int k = 0;
    for (double threshold : kTemperatures)
        k += temperature > threshold ? 1 : 0;
    double whiteCb = kLseWhiteCb[0], whiteCr = kLseWhiteCr[0];
    if (k == 7) {
        whiteCb = whiteCr = 0;
    } else if (k >= 1) {
        // The intervals on both sides of 5500 K are 500 K wide, hence 0.002: at 5250 K k is 3 and
        // f = 250 * 0.002 = 0.5.
        const double f = (temperature - kTemperatures[k - 1]) * (k == 3 || k == 4 ? 0.002 : 0.001);
        whiteCb = kLseWhiteCb[k - 1] - f * (kLseWhiteCb[k - 1] - kLseWhiteCb[k]);
        whiteCr = kLseWhiteCr[k - 1] - f * (kLseWhiteCr[k - 1] - kLseWhiteCr[k]);
    }
    // 2. How far to adapt.
    const double amount = temperature <= 5500 ? (5500 - temperature) * 0.4 / 2500 : (temperature - 5500) * 0.2 / 2500;
    // 3, 4. The skin, its target and the cancelled skin.
    double skin[3];
    toYcc(prv->lseSkin[3], prv->lseSkin[4], prv->lseSkin[5], skin);
    double targetCb = 0, targetCr = 0;
    CIB_LSECalcTargetSkinColor(skin[1], skin[2], targetCb, targetCr);
    // The distance to beat. It is 0 when the skin is its own target, and then no candidate white
    // can win.
    const double before = std::hypot(skin[1] - targetCb, skin[2] - targetCr);
    double cY = 0, cCb = 0, cCr = 0;
    // The clamp keeps the luma in the range that ApplyCanselingforFace accepts without throwing.
    ApplyCanselingforFace(std::clamp(skin[0], 0.0, 255.0), skin[1], skin[2], cY, cCb, cCr, prv);
    // 5. The white on the line to the highlight that adapts the skin nearest
    // its target.
    const double whiteY = std::max(double(prv->lseHighlight[0]), 245.0);
    const double hCb = prv->lseHighlight[1], hCr = prv->lseHighlight[2];
    double best = 1000, bestCb = 0, bestCr = 0;
    for (int i = 0; i < 10; ++i) {
        // Steps run from the estimate's white to nine tenths of the way to the highlight.
        const double stepCb = ((10 - i) * whiteCb + i * hCb) / 10;
        const double stepCr = ((10 - i) * whiteCr + i * hCr) / 10;
        // A usable white has more Cb and less Cr than the cancelled skin and lies more than 15
        // chroma units from it.
        if (!(stepCb > cCb && stepCr < cCr && std::hypot(cCb - stepCb, cCr - stepCr) > 15))
            continue;
        double x = 0, y = 0, z = 0;
        YCCtoXYZ(whiteY, stepCb, stepCr, x, y, z);
        double aY = 0, aCb = 0, aCr = 0;
        // The search adapts fully (d = 1); the reliabilities weaken the chosen white afterwards.
        ApplyCIECAMO2(std::clamp(skin[0], 0.0, 255.0), skin[1], skin[2], aY, aCb, aCr, x, y, z, 1.0, prv);
        const double off = std::hypot(aCb - targetCb, aCr - targetCr);
        if (off < best) {
            best = off;
            bestCb = stepCb;
            bestCr = stepCr;
        }
    }
    // 6, 7. Only a white that does better than leaving the skin alone counts.
    double white[3] = {255, 0, 0};
    if (best < before) {
        double s = prv->lseIndoorReliability / 100.0;
        if (prv->lseFaceInfo.GetSize() > 0)
            s *= prv->lseReliability / 100.0;
        // amount is 0.4 at 3000 K, 0 at 5500 K and 0.2 at 8000 K, so with s = 1 the ratio is 0.6,
        // 1 and 0.8.
        prv->lseAdaptRatio = 1 - amount * s;
        // s pulls the white toward neutral (255, 0, 0): with s = 0.5 a luma of 245 becomes 250 and
        // the chroma halves.
        white[0] = 255 - (255 - whiteY) * s;
        white[1] = s * bestCb;
        white[2] = s * bestCr;
    } else {
        // Must wait until the search is over, which reads these weights. With all of them 0 the
        // matrix has no effect.
        std::fill(std::begin(prv->lseCancelWeight), std::end(prv->lseCancelWeight), 0.0);
        prv->lseAdaptRatio = 1;
    }
    // A neutral (255, 0, 0) gives about (95.05, 100, 108.9), the D65 white.
    YCCtoXYZ(white[0], white[1], white[2], prv->lseAdaptWhite[0], prv->lseAdaptWhite[1], prv->lseAdaptWhite[2]);
}

void CIB_LSEMakeParam(CIBParamPrv* prv)
{
    // The cancel step comes first because the white search depends on its matrix and weights.
    CIB_LSEMakeParamCancel(prv);
    CIB_LSEMakeParamCam02(prv);
}

void CIB_LSETestCIECAM02()
{
    double x = 0, y = 0, z = 0;
    YCCtoXYZ(255, -20.6, 16.6, x, y, z);
    for (int i = 0; i <= 10; ++i) {
        // Luma falls from 255 to 0 in steps of 25.5 at the white's own chroma, so the last column
        // shows how much chroma remains or shifts after adaptation.
        const double inY = (10 - i) * 25.5, inCb = -20.6, inCr = 16.6;
        double outY = inY, outCb = inCb, outCr = inCr;
        CIECAM02(x, y, z, 1.0, outY, outCb, outCr);
        // Opened for appending on each pass, so repeated runs add to the same file.
        std::FILE* file = std::fopen("LSEtestCIECAM02.csv", "a");
        if (!file)
            continue;
        std::fprintf(file, "%d, %f, %f, %f, %f, %f, %f, %f\n", i, inY, inCb, inCr, outY, outCb, outCr,
            std::hypot(outCb - inCb, outCr - inCr));
        std::fclose(file);
    }
}
