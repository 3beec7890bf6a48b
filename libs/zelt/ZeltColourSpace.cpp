/*
 * Converts one colour between sRGB, sYCC, Adobe RGB, a wide-gamut RGB, XYZ and Lab.
 * TransformColorSpace copies the input, picks a function by the source space, and that function
 * tests the bits of the target code in a fixed order. Most roads decode to linear light, multiply
 * by one matrix and encode again, with Lab computed from XYZ and a white point. The two ZeltColour
 * functions offer the halves of the Adobe to sRGB road separately, so a caller can decode once and
 * reuse the result.
 */
#include "ZeltConversion_p.h"

#include <cmath>

// Colour-space conversion of one colour. Every matrix keeps its four
// decimals and every sum runs in the order written, so the conversion table
// built from it is the same on every build.
namespace {

using Matrix = double[3][3];

// Rows produce output channels and columns take input channels, all in linear light. In the RGB to
// RGB matrices each row adds up to within 0.0005 of 1, so white stays white.
constexpr Matrix kSrgbToXyzD50 {{0.4361, 0.3851, 0.1431}, {0.2225, 0.7169, 0.0606}, {0.0139, 0.0971, 0.7141}};
constexpr Matrix kSrgbToXyzD65 {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
constexpr Matrix kSrgbToAdobe {{0.7152, 0.2848, 0}, {0, 1, -0.0001}, {0, 0.0412, 0.9591}};
constexpr Matrix kSrgbToWide {{0.5929, 0.4043, 0.0029}, {0.0951, 0.8433, 0.0616}, {0.0117, 0.0697, 0.9189}};
constexpr Matrix kAdobeToXyzD50 {{0.6097, 0.2053, 0.1492}, {0.3111, 0.6257, 0.0632}, {0.0195, 0.0609, 0.7446}};
constexpr Matrix kAdobeToXyzD65 {{0.5767, 0.1856, 0.1882}, {0.2974, 0.6274, 0.0753}, {0.027, 0.0706, 0.991}};
constexpr Matrix kAdobeToSrgb {{1.3978, -0.3982, -0.0001}, {0.0004, 1, 0}, {0.0001, -0.0429, 1.0427}};
constexpr Matrix kAdobeToWide {{0.8288, 0.1681, 0.003}, {0.133, 0.8028, 0.0642}, {0.0164, 0.0256, 0.9582}};
constexpr Matrix kWideToXyzD50 {{0.7165, 0.101, 0.1467}, {0.2587, 0.7247, 0.0166}, {0, 0.0512, 0.7737}};
constexpr Matrix kWideToXyzD65 {{0.6786, 0.083, 0.1888}, {0.241, 0.7302, 0.0289}, {0.0035, 0.0544, 1.0307}};
constexpr Matrix kWideToSrgb {{1.8267, -0.8802, 0.0531}, {-0.2051, 1.2913, -0.0858}, {-0.0077, -0.0867, 1.0941}};
constexpr Matrix kWideToAdobe {{1.2481, -0.2618, 0.0136}, {-0.2056, 1.2915, -0.0859}, {-0.0158, -0.03, 1.0458}};
constexpr Matrix kXyzD50ToAdobe {{1.9625, -0.6107, -0.3414}, {-0.9788, 1.9162, 0.0334}, {0.0287, -0.1407, 1.3493}};

constexpr double kWhiteSrgbD50[3] {0.9643, 1, 0.8251};
constexpr double kWhiteSrgbD65[3] {0.9505, 1, 1.089};
constexpr double kWhiteAdobeD50[3] {0.9642, 1, 0.825};
constexpr double kWhiteAdobeD65[3] {0.9505, 1.0001, 1.0886};
constexpr double kWhiteWideD50[3] {0.9642, 1, 0.8249};
constexpr double kWhiteWideD65[3] {0.9504, 1.0001, 1.0886};
constexpr double kWhiteXyzD50[3] {0.9642, 1, 0.8249};

// Each code is a single bit. The target is tested with a mask, so with several bits set the first
// test in the source's function wins, while the source code must match exactly.
enum Code : int {
    kSrgb = 0x0001,
    kSycc = 0x0002,
    kAdobe = 0x0010,
    kWide = 0x0020,
    kLabD50 = 0x0400,
    kLabD65 = 0x0800,
    kXyzD50 = 0x4000,
    kXyzD65 = 0x8000,
};

void apply(const Matrix& m, const double in[3], double out[3])
{
    const double x = in[0], y = in[1], z = in[2];
    out[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    out[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    out[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

double srgbDecodeSimple(double x)
{
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// Mirrors the curve for negative values, which fromSycc can produce: Y 0.1 with Cr 0.5 gives a
// green of about -0.26. The simple form would run its straight piece on below zero.
double srgbDecodeGeneral(double x)
{
    if (x < -0.04045)
        return -std::pow((-x + 0.055) / 1.055, 2.4);
    return srgbDecodeSimple(x);
}

// Mirrored around zero and without an upper limit, so colours outside the sRGB range keep their
// excess until the caller clamps them.
double srgbEncode(double x)
{
    if (x < -0.0031308)
        return -(1.055 * std::pow(-x, 1 / 2.4) - 0.055);
    if (x <= 0.0031308)
        return 12.92 * x;
    return 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

double gammaDecode(double x)
{
    return std::pow(x, 2.2);
}

// Clips to 0 to 1, unlike srgbEncode. Matrix results can be negative, and pow has no real result
// for a negative base with this exponent.
double gammaEncode(double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    return std::pow(x, 1 / 2.2);
}

void each(double (*f)(double), double v[3])
{
    for (int i = 0; i < 3; ++i)
        v[i] = f(v[i]);
}

// Below the threshold a straight line replaces the cube root; both give about 0.2069 there, so the
// pieces meet. Zero and negative values take the line.
double labF(double t)
{
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

void toLab(const double xyz[3], const double white[3], double out[3])
{
    const double fx = labF(xyz[0] / white[0]);
    const double fy = labF(xyz[1] / white[1]);
    const double fz = labF(xyz[2] / white[2]);
    out[0] = 116 * fy - 16;
    out[1] = 500 * (fx - fy);
    out[2] = 200 * (fy - fz);
}

// Chroma comes out centred on 0, from -0.5 to 0.5 for RGB within 0 to 1. Callers that store bytes
// must add their own offset.
void toSycc(const double rgb[3], double out[3])
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    out[0] = 0.299 * r + 0.587 * g + 0.114 * b;
    out[1] = -0.1687 * r - 0.3312 * g + 0.5 * b;
    out[2] = 0.5 * r - 0.4187 * g - 0.0813 * b;
}

void fromSycc(const double ycc[3], double out[3])
{
    const double y = ycc[0], cb = ycc[1], cr = ycc[2];
    out[0] = y + 1.402 * cr;
    out[1] = y - 0.3441 * cb - 0.7141 * cr;
    out[2] = y + 1.772 * cb;
}

void clipTo(double v[3], const double white[3])
{
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] < 0 ? 0 : v[i] > white[i] ? white[i] : v[i];
}

void copy(const double in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = in[i];
}

// Linear values through a matrix into XYZ, then Lab when asked.
int viaXyz(const Matrix& m, const double linear[3], double out[3], bool lab, const double white[3])
{
    double xyz[3];
    apply(m, linear, xyz);
    if (lab)
        toLab(xyz, white, out);
    else
        copy(xyz, out);
    return kPZNoErr;
}

int fromSrgb(const double in[3], double out[3], int to)
{
    double v[3];
    copy(in, v);
    // The D50 targets are tested before the others. The masked value passed as lab is 0x400 or 0,
    // which turns into true or false.
    if (to & kLabD50 || to & kXyzD50) {
        each(srgbDecodeSimple, v);
        return viaXyz(kSrgbToXyzD50, v, out, to & kLabD50, kWhiteSrgbD50);
    }
    if (to & kSycc) {
        toSycc(v, out);
        return kPZNoErr;
    }
    if (to & (kAdobe | kWide)) {
        each(srgbDecodeSimple, v);
        apply(to & kAdobe ? kSrgbToAdobe : kSrgbToWide, v, out);
        each(gammaEncode, out);
        return kPZNoErr;
    }
    if (to & (kLabD65 | kXyzD65)) {
        each(srgbDecodeSimple, v);
        return viaXyz(kSrgbToXyzD65, v, out, to & kLabD65, kWhiteSrgbD65);
    }
    if (to & kSrgb) {
        copy(v, out);
        return kPZNoErr;
    }
    return kPZBadArgument;
}

int fromSyccSpace(const double in[3], double out[3], int to)
{
    double v[3];
    fromSycc(in, v);
    if (to & kSrgb) {
        copy(v, out);
        return kPZNoErr;
    }
    if (to & kSycc) {
        copy(in, out);
        return kPZNoErr;
    }
    each(srgbDecodeGeneral, v);
    double xyz[3];
    if (to & kLabD50) {
        apply(kSrgbToXyzD50, v, xyz);
        // XYZ is limited to between 0 and white before Lab, as sYCC can describe colours outside
        // the sRGB cube. The plain XYZ target below skips this and may hold negative values.
        clipTo(xyz, kWhiteSrgbD50);
        toLab(xyz, kWhiteSrgbD50, out);
        return kPZNoErr;
    }
    if (to & kXyzD50) {
        apply(kSrgbToXyzD50, v, out);
        return kPZNoErr;
    }
    if (to & (kAdobe | kWide)) {
        apply(to & kAdobe ? kSrgbToAdobe : kSrgbToWide, v, out);
        each(gammaEncode, out);
        return kPZNoErr;
    }
    if (to & kLabD65) {
        apply(kSrgbToXyzD65, v, xyz);
        clipTo(xyz, kWhiteSrgbD65);
        toLab(xyz, kWhiteSrgbD65, out);
        return kPZNoErr;
    }
    if (to & kXyzD65) {
        apply(kSrgbToXyzD65, v, out);
        return kPZNoErr;
    }
    return kPZBadArgument;
}

// Adobe RGB and the wide-gamut space share one road.
int fromGammaSpace(const double in[3], double out[3], int to, int self, const Matrix& toD50, const Matrix& toD65,
                   const Matrix& toSrgb, const Matrix& toOther, int other, const double whiteD50[3],
                   const double whiteD65[3])
{
    double v[3];
    copy(in, v);
    // Tested before decoding, so a colour that stays in its own space keeps its exact values.
    if (to & self) {
        copy(v, out);
        return kPZNoErr;
    }
    each(gammaDecode, v);
    if (to & (kLabD50 | kXyzD50))
        return viaXyz(toD50, v, out, to & kLabD50, whiteD50);
    if (to & (kSrgb | kSycc)) {
        double linear[3];
        apply(toSrgb, v, linear);
        // No clipping here: pure Adobe green has a linear red of -0.3982, which is encoded as
        // about -0.66. The sYCC result is formed from these unclipped values as well.
        each(srgbEncode, linear);
        if (to & kSrgb)
            copy(linear, out);
        else
            toSycc(linear, out);
        return kPZNoErr;
    }
    if (to & other) {
        apply(toOther, v, out);
        each(gammaEncode, out);
        return kPZNoErr;
    }
    if (to & (kLabD65 | kXyzD65))
        return viaXyz(toD65, v, out, to & kLabD65, whiteD65);
    return kPZBadArgument;
}

} // namespace

double ZeltColour::adobeDecode(double x)
{
    return gammaDecode(x);
}

// The part of fromGammaSpace that follows decoding when the target is sRGB. Matrix and encoding
// must stay the same in both places, or tables built on the two roads would differ.
void ZeltColour::linearAdobeToSrgb(const double linear[3], double out[3])
{
    double v[3];
    apply(kAdobeToSrgb, linear, v);
    each(srgbEncode, v);
    copy(v, out);
}

int TransformColorSpace(const double* source, double* destination, int from, int to)
{
    if (!source || !destination)
        return kPZBadArgument;
    // The copy lets source and destination be the same array.
    const double in[3] {source[0], source[1], source[2]};
    if (from == to)
        copy(in, destination);
    switch (from) {
    case kSrgb:
        return fromSrgb(in, destination, to);
    case kSycc:
        return fromSyccSpace(in, destination, to);
    case kAdobe:
        return fromGammaSpace(in, destination, to, kAdobe, kAdobeToXyzD50, kAdobeToXyzD65, kAdobeToSrgb,
                              kAdobeToWide, kWide, kWhiteAdobeD50, kWhiteAdobeD65);
    case kWide:
        return fromGammaSpace(in, destination, to, kWide, kWideToXyzD50, kWideToXyzD65, kWideToSrgb, kWideToAdobe,
                              kAdobe, kWhiteWideD50, kWhiteWideD65);
    case kXyzD50:
        if (to & kAdobe) {
            apply(kXyzD50ToAdobe, in, destination);
            return kPZNoErr;
        }
        if (to & kLabD50) {
            toLab(in, kWhiteXyzD50, destination);
            return kPZNoErr;
        }
        return kPZBadArgument;
    default:
        return kPZBadArgument;
    }
}
