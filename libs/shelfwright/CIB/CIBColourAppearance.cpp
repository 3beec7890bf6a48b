/*
 * Takes a colour through CIECAM02 forward and back, and adapts YCbCr colours from one white to
 * another by joining the two. CIBMakeViewingModel derives the constants of a set of conditions,
 * Model adds the white's achromatic response, and forward and inverse work from that Model, with
 * the hue in degrees. The free functions fetch Models through modelFor, a two-slot cache for each
 * thread, while CIBCam02Adaptation keeps its own pair for its lifetime. An adaptation runs YCbCr
 * to XYZ, forward under the source, inverse under the target, and back to YCbCr.
 */
#include "CIBColourAppearance.h"

#include "CIBException.h"
#include "CIBLightSource.h"
#include "CIBViewingModel_p.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Named rather than anonymous: CIBCam02Adaptation keeps models of this kind.
namespace cam02 {

constexpr double kPi = 3.14159265358979323846;

constexpr double kCat02[9] = {0.7328, 0.4296, -0.1624, -0.7036, 1.6975, 0.0061, 0.0030, 0.0136, 0.9834};
constexpr double kHpe[9] = {0.38971, 0.68898, -0.07868, -0.22981, 1.18340, 0.04641, 0, 0, 1};

// Exact inverses, so a colour taken forward and back under one white comes
// back to rounding.
struct Inverse {
    explicit Inverse(const double* m)
    {
        const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
            + m[2] * (m[3] * m[7] - m[4] * m[6]);
        values[0] = (m[4] * m[8] - m[5] * m[7]) / det;
        values[1] = (m[2] * m[7] - m[1] * m[8]) / det;
        values[2] = (m[1] * m[5] - m[2] * m[4]) / det;
        values[3] = (m[5] * m[6] - m[3] * m[8]) / det;
        values[4] = (m[0] * m[8] - m[2] * m[6]) / det;
        values[5] = (m[2] * m[3] - m[0] * m[5]) / det;
        values[6] = (m[3] * m[7] - m[4] * m[6]) / det;
        values[7] = (m[1] * m[6] - m[0] * m[7]) / det;
        values[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    }
    double values[9];
};

const Inverse kCat02InverseMatrix(kCat02);
const Inverse kHpeInverseMatrix(kHpe);
const double* const kCat02Inverse = kCat02InverseMatrix.values;
const double* const kHpeInverse = kHpeInverseMatrix.values;

inline void multiply(const double* m, const double in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m[3 * i] * in[0] + m[3 * i + 1] * in[1] + m[3 * i + 2] * in[2];
}

// What the forward and inverse models share for one set of conditions.
struct Model {
    explicit Model(const CIBViewingConditions& v) : v(v)
    {
        const double white[3] = {v.whiteX, v.whiteY, v.whiteZ};
        if (!CIBMakeViewingModel(v.yb, v.f, v.la, v.d, white, view))
            throw CIBException(CIBException::kMathDomain);
        double adapted[3];
        // view must be complete before this, as compressed reads its gains and fl. The white goes
        // through the same steps as a colour, so the white itself comes out at J 100.
        compressed(white, adapted);
        aw = (2 * adapted[0] + adapted[1] + adapted[2] / 20 - 0.305) * view.nbb;
    }

    // XYZ to the post-adaptation compressed cone responses.
    void compressed(const double xyz[3], double out[3]) const
    {
        double rgb[3], adapted[3], back[3], cone[3];
        multiply(kCat02, xyz, rgb);
        for (int i = 0; i < 3; ++i)
            adapted[i] = view.gain[i] * rgb[i];
        multiply(kCat02Inverse, adapted, back);
        multiply(kHpe, back, cone);
        for (int i = 0; i < 3; ++i) {
            const double p = std::pow(view.fl * std::fabs(cone[i]) / 100, 0.42);
            out[i] = std::copysign(400 * p / (27.13 + p), cone[i]) + 0.1;
        }
    }

    CIBViewingConditions v;
    CIBViewingModel view;
    double aw = 0;
};

// Exact comparison of every field. A field added to CIBViewingConditions must be added here too,
// or modelFor could hand out a model made for other conditions. A NaN equals nothing, so such
// conditions get a new model at each call.
bool sameConditions(const CIBViewingConditions& a, const CIBViewingConditions& b)
{
    return a.yb == b.yb && a.f == b.f && a.c == b.c && a.nc == b.nc && a.la == b.la && a.d == b.d
        && a.whiteX == b.whiteX && a.whiteY == b.whiteY && a.whiteZ == b.whiteZ;
}

// The model of the conditions. A colour is taken forward under one set of
// conditions and back under another, node after node of a table: the last
// two models stay with the thread.
const Model& modelFor(const CIBViewingConditions& conditions)
{
    // The reference handed out points into a slot and lasts only until a miss on the same thread
    // refills that slot.
    thread_local std::optional<Model> recent[2];
    thread_local int newest = 0;
    for (int i = 0; i < 2; ++i)
        if (recent[i] && sameConditions(recent[i]->v, conditions))
            return *recent[i];
    // Flips to the slot that was not filled last. Hits do not count as use: with S made before T,
    // a request for a third set replaces S even if S was the last one asked for.
    newest ^= 1;
    recent[newest].reset();
    recent[newest].emplace(conditions);
    return *recent[newest];
}

double encode(double v)
{
    const double a = std::fabs(v);
    const double e = a <= 0.00304 ? 12.92 * a : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
    return v < 0 ? -e : e;
}

} // namespace cam02

using namespace cam02;

bool CIBMakeViewingModel(double yb, double f, double la, double d, const double white[3], CIBViewingModel& model)
{
    if (yb == 0 || white[1] == 0)
        return false;
    // With f 1 and la 20 the exponential is 0.51, so the computed d is 1 - 0.51 / 3.6 = 0.858. A
    // NaN d also lands in the computed branch.
    model.d = d >= 0 && d <= 1 ? d : f * (1 - (1 / 3.6) * std::exp((-la - 42) / 92));
    const double k = 1 / (5 * la + 1);
    const double k4 = k * k * k * k;
    model.fl = 0.2 * k4 * (5 * la) + 0.1 * (1 - k4) * (1 - k4) * std::cbrt(5 * la);
    model.n = yb / white[1];
    model.nbb = 0.725 * std::pow(1 / model.n, 0.2);
    model.z = 1.48 + std::sqrt(model.n);
    model.chromaScale = std::pow(1.64 - std::pow(0.29, model.n), 0.73);
    multiply(kCat02, white, model.whiteCone);
    for (int i = 0; i < 3; ++i) {
        // On this failure model is already partly filled, so a caller must not use it.
        if (model.whiteCone[i] == 0)
            return false;
        // With d 1 the gain is the white's Y over its cone response, which brings the white to
        // that Y in every channel; with d 0 it is 1 and nothing adapts.
        model.gain[i] = white[1] * model.d / model.whiteCone[i] + 1 - model.d;
    }
    return true;
}

namespace {

// J, C and h with what the way back shares with the way forward: the hue's
// eccentricity and sqrt(J / 100), the same doubles either way computes.
struct Appearance {
    double j = 0, c = 0, h = 0;
    double et = 0;
    double lightness = 0;
};

void forward(const Model& model, const CIBViewingConditions& conditions, const double xyz[3], Appearance& out)
{
    double r[3];
    model.compressed(xyz, r);
    const double a = r[0] - 12 * r[1] / 11 + r[2] / 11;
    const double b = (r[0] + r[1] - 2 * r[2]) / 9;
    double h = std::atan2(b, a) * 180 / kPi;
    // atan2 gives -180 to 180 degrees; the shift makes that 0 to 360, so -90 becomes 270.
    if (h < 0)
        h += 360;
    const double et = 0.25 * (std::cos(h * kPi / 180 + 2) + 3.8);
    const double achromatic = (2 * r[0] + r[1] + r[2] / 20 - 0.305) * model.view.nbb;
    // A negative achromatic ratio is raised to 0 first, which keeps the fractional power from
    // giving NaN.
    const double j = 100 * std::pow(std::max(achromatic / model.aw, 0.0), conditions.c * model.view.z);
    const double t = (50000.0 / 13 * conditions.nc * model.view.nbb * et * std::hypot(a, b))
        / (r[0] + r[1] + 21.0 / 20 * r[2]);
    // j is never below zero here, so this is sqrt(j / 100) as well.
    const double lightness = std::sqrt(std::max(j, 0.0) / 100);
    out.j = j;
    // The divisor of t can be negative, and fabs keeps the power real. The lightness factor takes
    // the chroma down to 0 along with j.
    out.c = std::pow(std::fabs(t), 0.9) * lightness * model.view.chromaScale;
    out.h = h;
    out.et = et;
    out.lightness = lightness;
}

void inverse(const Model& model, const CIBViewingConditions& conditions, const Appearance& in, double xyz[3])
{
    const double j = in.j, c = in.c, lightness = in.lightness, et = in.et;
    // Black has no chroma to recover; t 0 skips the hue part below and avoids dividing by zero.
    const double t = lightness > 0 ? std::pow(c / (lightness * model.view.chromaScale), 1 / 0.9) : 0.0;
    const double hr = in.h * kPi / 180;
    const double achromatic = model.aw * std::pow(std::max(j, 0.0) / 100, 1 / (conditions.c * model.view.z));
    const double p2 = achromatic / model.view.nbb + 0.305;
    const double p3 = 21.0 / 20;
    double a = 0, b = 0;
    if (t > 0) {
        const double p1 = (50000.0 / 13 * conditions.nc * model.view.nbb) * et / t;
        const double sine = std::sin(hr), cosine = std::cos(hr);
        // Divides by the larger of sine and cosine, at least about 0.707 in size: at 180 degrees
        // the sine is near zero, so a is solved first and b follows.
        if (std::fabs(sine) >= std::fabs(cosine)) {
            const double p4 = p1 / sine;
            b = p2 * (2 + p3) * (460.0 / 1403)
                / (p4 + (2 + p3) * (220.0 / 1403) * (cosine / sine) - 27.0 / 1403 + p3 * (6300.0 / 1403));
            a = b * cosine / sine;
        } else {
            const double p5 = p1 / cosine;
            a = p2 * (2 + p3) * (460.0 / 1403)
                / (p5 + (2 + p3) * (220.0 / 1403) - (27.0 / 1403 - p3 * (6300.0 / 1403)) * (sine / cosine));
            b = a * sine / cosine;
        }
    }
    const double responses[3] = {460.0 / 1403 * p2 + 451.0 / 1403 * a + 288.0 / 1403 * b,
        460.0 / 1403 * p2 - 891.0 / 1403 * a - 261.0 / 1403 * b,
        460.0 / 1403 * p2 - 220.0 / 1403 * a - 6300.0 / 1403 * b};
    double cone[3], back[3], adapted[3], rgb[3];
    for (int i = 0; i < 3; ++i) {
        const double q = responses[i] - 0.1;
        // The compression approaches 400 without reaching it; this cap keeps 400 - aq above zero,
        // so the power stays finite for responses the forward direction would not produce.
        const double aq = std::min(std::fabs(q), 399.999999);
        cone[i] = std::copysign(100 / model.view.fl * std::pow(27.13 * aq / (400 - aq), 1 / 0.42), q);
    }
    multiply(kHpeInverse, cone, back);
    multiply(kCat02, back, adapted);
    for (int i = 0; i < 3; ++i)
        rgb[i] = adapted[i] / model.view.gain[i];
    multiply(kCat02Inverse, rgb, xyz);
}

} // namespace

void CIBCam02Forward(const CIBViewingConditions& conditions, double x, double y, double z, double& j, double& c,
    double& h)
{
    const double xyz[3] = {x, y, z};
    Appearance out;
    forward(modelFor(conditions), conditions, xyz, out);
    j = out.j;
    c = out.c;
    h = out.h;
}

void CIBCam02Inverse(const CIBViewingConditions& conditions, double j, double c, double h, double& x, double& y,
    double& z)
{
    const Model& model = modelFor(conditions);
    Appearance in;
    in.j = j;
    in.c = c;
    in.h = h;
    in.et = 0.25 * (std::cos(h * kPi / 180 + 2) + 3.8);
    in.lightness = std::sqrt(std::max(j, 0.0) / 100);
    double xyz[3];
    inverse(model, conditions, in, xyz);
    x = xyz[0];
    y = xyz[1];
    z = xyz[2];
}

void XYZtoYCC(double x, double y, double z, double& luma, double& cb, double& cr)
{
    x /= 100;
    y /= 100;
    z /= 100;
    const double r = encode(3.241 * x - 1.5374 * y - 0.4986 * z) * 255;
    const double g = encode(-0.9692 * x + 1.876 * y + 0.0416 * z) * 255;
    const double b = encode(0.0556 * x - 0.204 * y + 1.057 * z) * 255;
    // Only luma is clamped. cb and cr are centred on 0, not 128, and may go past their usual range
    // for colours outside sRGB.
    luma = std::clamp(0.299 * r + 0.587 * g + 0.114 * b, 0.0, 255.0);
    cb = -0.1687 * r - 0.3312 * g + 0.5 * b;
    cr = 0.5 * r - 0.4187 * g - 0.0813 * b;
}

// from and to are built from the constructor's arguments, so a white the model cannot take throws
// before the object exists.
struct CIBCam02Adaptation::Models {
    CIBViewingConditions source, target;
    Model from, to;
    Models(const CIBViewingConditions& source, const CIBViewingConditions& target)
        : source(source), target(target), from(source), to(target)
    {
    }
};

namespace {

// The picture seen under its own white, adapted to the default viewing
// conditions with the same degree of adaptation.
CIBViewingConditions sourceConditions(double whiteX, double whiteY, double whiteZ, double d)
{
    CIBViewingConditions source;
    source.d = d;
    source.whiteX = whiteX;
    source.whiteY = whiteY;
    source.whiteZ = whiteZ;
    return source;
}

CIBViewingConditions targetConditions(double d)
{
    CIBViewingConditions target;
    target.d = d;
    return target;
}

} // namespace

CIBCam02Adaptation::CIBCam02Adaptation(double whiteX, double whiteY, double whiteZ, double d)
{
    try {
        models = std::make_unique<Models>(sourceConditions(whiteX, whiteY, whiteZ, d), targetConditions(d));
    } catch (const CIBException&) {
        // Conditions the model cannot take: every colour stays as it was.
    }
}

// Defined here because unique_ptr needs the complete Models type to delete it.
CIBCam02Adaptation::~CIBCam02Adaptation() = default;

namespace {

// The model of the target is asked for only after the way forward: the
// thread's two recent models may make room for it by dropping the source's.
template <class Target>
void adaptThrough(const Model& from, const CIBViewingConditions& source, Target&& to,
    const CIBViewingConditions& target, double& luma, double& cb, double& cr)
{
    double xyz[3];
    YCCtoXYZ(luma, cb, cr, xyz[0], xyz[1], xyz[2]);
    Appearance seen;
    forward(from, source, xyz, seen);
    inverse(to(), target, seen, xyz);
    double outY = 0, outCb = 0, outCr = 0;
    XYZtoYCC(xyz[0], xyz[1], xyz[2], outY, outCb, outCr);
    // All three or none: one value that is not finite leaves the whole colour as it came in.
    if (std::isfinite(outY) && std::isfinite(outCb) && std::isfinite(outCr)) {
        luma = outY;
        cb = outCb;
        cr = outCr;
    }
}

} // namespace

void CIBCam02Adaptation::adapt(double& luma, double& cb, double& cr) const
{
    // No models means the constructor failed, and the colour is left alone. These models are the
    // object's own, so this path does not touch the thread's cache.
    if (models)
        adaptThrough(models->from, models->source, [this]() -> const Model& { return models->to; }, models->target,
            luma, cb, cr);
}

void CIECAM02(double whiteX, double whiteY, double whiteZ, double d, double& luma, double& cb, double& cr)
{
    try {
        const CIBViewingConditions source = sourceConditions(whiteX, whiteY, whiteZ, d);
        const CIBViewingConditions target = targetConditions(d);
        adaptThrough(modelFor(source), source, [&]() -> const Model& { return modelFor(target); }, target, luma,
            cb, cr);
    } catch (const CIBException&) {
        // The colour stays as it was.
    }
}
