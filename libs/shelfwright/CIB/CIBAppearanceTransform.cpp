/*
 * Runs the CIECAM02 model over arrays of double triples, in both directions. Each entry point
 * first turns the viewing conditions into one Model, so the gains, the luminance factor and the
 * white's achromatic response are worked out once per call. A colour then goes through CAT02 cone
 * responses, white gains, Hunt-Pointer-Estevez responses and compression to lightness and chroma;
 * the way back undoes these steps in reverse order. Each triple is read in full before its result
 * is written, so input and output may be the same array.
 */
#include "CIBAppearanceTransform.h"

#include "CIBException.h"
#include "CIBViewingModel_p.h"

#include <cfloat>
#include <cmath>

namespace {

using Matrix = double[3][3];

constexpr Matrix kCat02 = { { 0.7328, 0.4296, -0.1624 }, { -0.7036, 1.6975, 0.0061 }, { 0.0030, 0.0136, 0.9834 } };
constexpr Matrix kCat02Inverse
    = { { 1.096124, -0.278869, 0.182745 }, { 0.454369, 0.473533, 0.072098 }, { -0.009628, -0.005698, 1.015326 } };
constexpr Matrix kHpe = { { 0.38971, 0.68898, -0.07868 }, { -0.22981, 1.18340, 0.04641 }, { 0.0, 0.0, 1.0 } };

void multiply(const Matrix& m, const double in[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
}

// Cofactors over the determinant, so m must not be singular. out must be a different matrix, since
// m is read until the last entry.
void invert(const Matrix& m, Matrix& out)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

// Hunt-Pointer-Estevez times the inverse CAT02, to ten decimal places, and
// the way back.
struct Matrices {
    Matrix toHpe;
    Matrix fromHpe;
    Matrices()
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double v = 0;
                for (int k = 0; k < 3; ++k)
                    v += kHpe[i][k] * kCat02Inverse[k][j];
                // Rounding before the inversion below makes fromHpe the inverse of the rounded
                // matrix that is applied, so the pair undo each other.
                toHpe[i][j] = std::round(v * 1e10) / 1e10;
            }
        invert(toHpe, fromHpe);
    }
};

const Matrices& matrices()
{
    static const Matrices m;
    return m;
}

[[noreturn]] void fail()
{
    throw CIBException(CIBException::kIncomplete);
}

// Everything the viewing conditions fix for a run: the shared viewing model
// and this entry's own achromatic white.
struct Model {
    double c, nc, aw;
    CIBViewingModel view;
};

// Response compression that levels off at 400. With fl 1 and v 100, p is 1 and r is 400 / 28.13 =
// 14.22, so the result is 14.32. The sign goes on before the 0.1, so zero gives 0.1.
double compress(double fl, double v)
{
    const double p = std::pow(fl * std::fabs(v) / 100, 0.42);
    const double r = 400 * p / (27.13 + p);
    return (v < 0 ? -r : r) + 0.1;
}

// Undoes compress: 14.32 loses the 0.1, 27.13 * 14.22 / 385.78 is 1, and with fl 1 that gives 100
// again. It needs |v - 0.1| below 400, the limit compress approaches.
double expand(double fl, double v)
{
    const double x = v - 0.1;
    const double a = std::fabs(x);
    const double r = 100 / fl * std::pow(27.13 * a / (400 - a), 1 / 0.42);
    return x < 0 ? -r : r;
}

Model modelOf(const void* record)
{
    static const TCLViewingConditions defaults;
    const TCLViewingConditions& vc = record ? *static_cast<const TCLViewingConditions*>(record) : defaults;
    Model m {};
    m.c = vc.c;
    m.nc = vc.Nc;
    const double white[3] = { vc.Xw, vc.Yw, vc.Zw };
    if (!CIBMakeViewingModel(vc.Yb, vc.F, vc.LA, vc.D, white, m.view))
        fail();
    // The white takes the same path as a colour, so a colour equal to the white gets A equal to aw
    // and J 100.
    double adapted[3], hpe[3];
    for (int i = 0; i < 3; ++i)
        adapted[i] = m.view.whiteCone[i] * m.view.gain[i];
    multiply(matrices().toHpe, adapted, hpe);
    const double r = compress(m.view.fl, hpe[0]), g = compress(m.view.fl, hpe[1]), b = compress(m.view.fl, hpe[2]);
    // 0.305 is 2 * 0.1 + 0.1 + 0.1 / 20, the share of the offsets compress added, so black comes
    // to zero.
    m.aw = (2 * r + g + b / 20 - 0.305) * m.view.nbb;
    if (m.aw == 0)
        fail();
    return m;
}

} // namespace

void TCLTransformXYZtoJCH(const void* input, void* output, const void* conditions, unsigned count)
{
    if (!input || !output || count == 0)
        fail();
    const Model m = modelOf(conditions);
    const double* in = static_cast<const double*>(input);
    double* out = static_cast<double*>(output);
    const Matrices& mx = matrices();
    for (unsigned i = 0; i < count; ++i, in += 3, out += 3) {
        double cone[3], hpe[3];
        multiply(kCat02, in, cone);
        for (int k = 0; k < 3; ++k)
            cone[k] *= m.view.gain[k];
        multiply(mx.toHpe, cone, hpe);
        const double r = compress(m.view.fl, hpe[0]), g = compress(m.view.fl, hpe[1]),
                     b = compress(m.view.fl, hpe[2]);
        const double A = (2 * r + g + b / 20 - 0.305) * m.view.nbb;
        if (A < 0)
            fail();
        // The weights in a and in bb sum to zero, so equal responses, a grey, give zero for both
        // and the 0.1 offsets cancel.
        const double a = r - 12 * g / 11 + b / 11;
        const double bb = (r + g - 2 * b) / 9;
        const double h = std::atan2(bb, a);
        const double et = (std::cos(h + 2) + 3.8) / 4;
        const double t = (50000.0 / 13) * m.nc * m.view.nbb * et * std::sqrt(a * a + bb * bb) / (r + g + 21 * b / 20);
        // t can turn negative through the weighted sum it is divided by; the power 0.9 below has
        // no real value there.
        if (t < 0)
            fail();
        const double J = 100 * std::pow(A / m.aw, m.c * m.view.z);
        const double C = std::pow(t, 0.9) * std::sqrt(J / 100) * m.view.chromaScale;
        out[0] = J;
        out[1] = C * std::cos(h);
        out[2] = C * std::sin(h);
    }
}

void TCLTransformJCHtoXYZ(const void* input, void* output, const void* conditions, unsigned count)
{
    if (!input || !output || count == 0)
        fail();
    const Model m = modelOf(conditions);
    const double* in = static_cast<const double*>(input);
    double* out = static_cast<double*>(output);
    const Matrices& mx = matrices();
    for (unsigned i = 0; i < count; ++i, in += 3, out += 3) {
        const double J = in[0];
        if (J < 0)
            fail();
        const double C = std::sqrt(in[1] * in[1] + in[2] * in[2]);
        const double h = std::atan2(in[2], in[1]);
        const double A = m.aw * std::pow(J / 100, 1 / (m.c * m.view.z));
        double t;
        // Near black the division by sqrt(J / 100) would blow up; the largest double takes the
        // place of t, which makes p1 practically zero.
        if (J < double(0.001f))
            t = DBL_MAX;
        else
            t = std::pow(C / (std::sqrt(J / 100) * m.view.chromaScale), 1 / 0.9);
        const double et = (std::cos(h + 2) + 3.8) / 4;
        // The opposite end: with almost no chroma p1 becomes huge and pushes a and b to zero.
        const double p1 = t < 0.001 ? DBL_MAX : 3846 * m.nc * m.view.nbb * et / t;
        const double p2 = A / m.view.nbb + 0.305;
        const double p3 = 21.0 / 20;
        double a = 0, b = 0;
        if (C >= 0.001) {
            const double sinH = std::sin(h), cosH = std::cos(h);
            // Solves first for the one of a and b that goes with the larger of sine and cosine, so
            // the divisor is at least about 0.707. At 90 degrees the cosine is near zero, so b
            // comes first and a follows from it.
            if (std::fabs(sinH) >= std::fabs(cosH)) {
                const double p4 = p1 / sinH;
                b = p2 * (2 + p3) * (460.0 / 1403)
                    / (p4 + (2 + p3) * (220.0 / 1403) * (cosH / sinH) - 27.0 / 1403 + p3 * (6300.0 / 1403));
                a = b * cosH / sinH;
            } else {
                const double p5 = p1 / cosH;
                a = p2 * (2 + p3) * (460.0 / 1403)
                    / (p5 + (2 + p3) * (220.0 / 1403) - (27.0 / 1403 - p3 * (6300.0 / 1403)) * (sinH / cosH));
                b = a * sinH / cosH;
            }
        }
        // Solves p2, a and b for the three compressed responses. For a grey a and b are 0, and a
        // p2 of 30.5 gives 460 * 30.5 / 1403 = 10 for each.
        const double ra = (460 * p2 + 451 * a + 288 * b) / 1403;
        const double ga = (460 * p2 - 891 * a - 261 * b) / 1403;
        const double ba = (460 * p2 - 220 * a - 6300 * b) / 1403;
        const double hpe[3] = { expand(m.view.fl, ra), expand(m.view.fl, ga), expand(m.view.fl, ba) };
        double cone[3];
        multiply(mx.fromHpe, hpe, cone);
        for (int k = 0; k < 3; ++k)
            cone[k] /= m.view.gain[k];
        multiply(kCat02Inverse, cone, out);
    }
}
