// The colour-appearance transforms against lcms2's CIECAM02, one thread,
// under the same viewing conditions (the engine's defaults for the face
// colours, and the light-source step's conditions):
//   - 10^6 colours forward and back as one array call against one model
//     set-up looping over them;
//   - the same 10^6 colours one per call, each call with its own set-up;
// five interleaved runs each, medians and their ratio (ours / peer; the
// target is below 1.0). Then an accuracy table over the sRGB cube at 17
// steps: max and mean |dJ|, |dC|, |dh| of the forward transform against
// lcms2, and both round trips.

#include "CIBAppearanceTransform.h"

#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The race labels spell this count out as 10^6, so they need changing along with it. The peer
// loops index with 3 * i in plain int, which a much larger count would overflow.
constexpr int kColours = 1000000;
// An odd count gives median() a true middle element.
constexpr int kRuns = 5;
constexpr double kPi = 3.14159265358979323846;

// The name is printed as the heading of the speed figures. Both libraries are driven from the one
// set of conditions in ours.
struct Conditions {
    const char* name;
    TCLViewingConditions ours;
};

cmsViewingConditions peerConditions(const TCLViewingConditions& vc)
{
    cmsViewingConditions p;
    p.whitePoint = { vc.Xw, vc.Yw, vc.Zw };
    p.Yb = vc.Yb;
    p.La = vc.LA;
    p.surround = AVG_SURROUND;
    // A D outside 0 to 1 asks lcms2 to compute the degree of adaptation itself, while one in range
    // passes unchanged: -1 becomes D_CALCULATE, 1 stays 1.
    p.D_value = (vc.D < 0 || vc.D > 1) ? D_CALCULATE : vc.D;
    return p;
}

double seconds(const std::function<void()>& job)
{
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its vector by value, so sorting leaves the caller's order alone. It must not be empty; an
// even count would give the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void race(const char* what, const std::function<void()>& ours, const std::function<void()>& peer)
{
    // One untimed run of each side first, so that first touches of the output arrays and cold
    // caches stay out of the medians.
    ours();
    peer();
    std::vector<double> a, b;
    for (int run = 0; run < kRuns; ++run) {
        // The sides alternate within each round, so a slow drift in machine speed falls on both.
        a.push_back(seconds(ours));
        b.push_back(seconds(peer));
    }
    const double ma = median(a), mb = median(b);
    std::printf("%-58s ours %9.2f ms  lcms2 %9.2f ms  ratio %.2f\n", what, ma * 1e3, mb * 1e3, ma / mb);
}

double linear(double v)
{
    // The sRGB decoding curve: 10/255 = 0.0392 takes the straight part, 11/255 = 0.0431 the power
    // part.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

void srgbToXyz(int r, int g, int b, double* xyz)
{
    const double lr = linear(r / 255.0), lg = linear(g / 255.0), lb = linear(b / 255.0);
    // Linear sRGB to XYZ scaled so that white has Y = 100: 255, 255, 255 gives about 95.05, 100,
    // 108.9.
    xyz[0] = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) * 100;
    xyz[1] = (0.2126 * lr + 0.7152 * lg + 0.0722 * lb) * 100;
    xyz[2] = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) * 100;
}

void speed(const Conditions& c)
{
    std::vector<double> xyz(std::size_t(kColours) * 3), jab(xyz.size()), back(xyz.size());
    // A fixed seed gives every run of the program, and both sets of conditions, the same colours.
    std::uint32_t seed = 7;
    for (int i = 0; i < kColours; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, as this generator needs. Its lowest bits repeat
        // with short periods, so the channels come from the upper three bytes.
        seed = seed * 1664525u + 1013904223u;
        srgbToXyz(int(seed >> 24), int((seed >> 16) & 255), int((seed >> 8) & 255), &xyz[3 * std::size_t(i)]);
    }
    std::vector<cmsJCh> jch(kColours);
    std::vector<cmsCIEXYZ> peerBack(kColours);
    const cmsViewingConditions pvc = peerConditions(c.ours);
    std::printf("-- %s\n", c.name);
    // The forward races must come before the inverse ones: they fill jab and jch, from which each
    // side's inverse then starts.
    race(
        "forward, 10^6 colours, one call / one set-up",
        [&] { TCLTransformXYZtoJCH(xyz.data(), jab.data(), &c.ours, kColours); },
        [&] {
            // Set-up and release are inside the timed job, as our single call also has to prepare
            // its conditions.
            cmsHANDLE model = cmsCIECAM02Init(nullptr, &pvc);
            for (int i = 0; i < kColours; ++i) {
                const cmsCIEXYZ in { xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2] };
                cmsCIECAM02Forward(model, &in, &jch[std::size_t(i)]);
            }
            cmsCIECAM02Done(model);
        });
    race(
        "inverse, 10^6 colours, one call / one set-up",
        [&] { TCLTransformJCHtoXYZ(jab.data(), back.data(), &c.ours, kColours); },
        [&] {
            cmsHANDLE model = cmsCIECAM02Init(nullptr, &pvc);
            for (int i = 0; i < kColours; ++i)
                cmsCIECAM02Reverse(model, &jch[std::size_t(i)], &peerBack[std::size_t(i)]);
            cmsCIECAM02Done(model);
        });
    race(
        "forward, 10^6 colours, one call and one set-up each",
        [&] {
            for (int i = 0; i < kColours; ++i)
                TCLTransformXYZtoJCH(&xyz[3 * std::size_t(i)], &jab[3 * std::size_t(i)], &c.ours, 1);
        },
        [&] {
            for (int i = 0; i < kColours; ++i) {
                // Here the set-up is repeated for each colour, matching our calls with a count of
                // 1.
                cmsHANDLE model = cmsCIECAM02Init(nullptr, &pvc);
                const cmsCIEXYZ in { xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2] };
                cmsCIECAM02Forward(model, &in, &jch[std::size_t(i)]);
                cmsCIECAM02Done(model);
            }
        });
    race(
        "inverse, 10^6 colours, one call and one set-up each",
        [&] {
            for (int i = 0; i < kColours; ++i)
                TCLTransformJCHtoXYZ(&jab[3 * std::size_t(i)], &back[3 * std::size_t(i)], &c.ours, 1);
        },
        [&] {
            for (int i = 0; i < kColours; ++i) {
                cmsHANDLE model = cmsCIECAM02Init(nullptr, &pvc);
                cmsCIECAM02Reverse(model, &jch[std::size_t(i)], &peerBack[std::size_t(i)]);
                cmsCIECAM02Done(model);
            }
        });
}

// Gathers absolute values, so errors of opposite sign cannot cancel in the mean. With nothing
// added the mean is 0.
struct Stat {
    double max = 0, sum = 0;
    int n = 0;
    void add(double v)
    {
        max = std::max(max, std::fabs(v));
        sum += std::fabs(v);
        ++n;
    }
    double mean() const { return n ? sum / n : 0; }
};

void accuracy(const Conditions& c)
{
    const cmsViewingConditions pvc = peerConditions(c.ours);
    // One model serves the whole cube, since nothing is timed here.
    cmsHANDLE model = cmsCIECAM02Init(nullptr, &pvc);
    Stat dj, dc, dh, oursTrip, peerTrip;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                double xyz[3], jab[3], back[3];
                // The last step would be 16 * 16 = 256, so it is clipped to 255 and the cube
                // includes full white. That makes 17^3 = 4913 colours.
                srgbToXyz(std::min(255, 16 * r), std::min(255, 16 * g), std::min(255, 16 * b), xyz);
                TCLTransformXYZtoJCH(xyz, jab, &c.ours, 1);
                TCLTransformJCHtoXYZ(jab, back, &c.ours, 1);
                const cmsCIEXYZ in { xyz[0], xyz[1], xyz[2] };
                cmsJCh jch;
                cmsCIECAM02Forward(model, &in, &jch);
                cmsCIEXYZ peerBack;
                cmsCIECAM02Reverse(model, &jch, &peerBack);
                // Our transform returns J with two Cartesian components, whereas lcms2 returns
                // chroma and hue, so ours are turned into polar form before comparing.
                const double C = std::hypot(jab[1], jab[2]);
                double h = std::atan2(jab[2], jab[1]) * 180 / kPi;
                // atan2 gives -180 to 180 degrees; this moves it to the 0 to 360 range of lcms2's
                // hue, so -90 becomes 270.
                if (h < 0)
                    h += 360;
                dj.add(jab[0] - jch.J);
                dc.add(C - jch.C);
                double gap = std::fabs(h - jch.h);
                // Takes the shorter way round the circle: hues 359.5 and 0.5 differ by 359 at
                // first, then by 1.
                gap = std::min(gap, 360 - gap);
                // The hue of a colour without chroma means nothing.
                if (C > 1e-3)
                    dh.add(gap);
                for (int k = 0; k < 3; ++k)
                    oursTrip.add(back[k] - xyz[k]);
                // Added per component, as for ours, so both round-trip means are over the same
                // number of values.
                peerTrip.add(peerBack.X - xyz[0]);
                peerTrip.add(peerBack.Y - xyz[1]);
                peerTrip.add(peerBack.Z - xyz[2]);
            }
    cmsCIECAM02Done(model);
    std::printf("accuracy over the sRGB cube at 17 steps (%d colours):\n", dj.n);
    std::printf("  forward against lcms2: |dJ| max %.3g mean %.3g, |dC| max %.3g mean %.3g, |dh| max %.3g mean %.3g\n",
        dj.max, dj.mean(), dc.max, dc.mean(), dh.max, dh.mean());
    std::printf("  round trip XYZ: ours max %.3g mean %.3g (3846 in the inverse); lcms2 max %.3g mean %.3g\n",
        oursTrip.max, oursTrip.mean(), peerTrip.max, peerTrip.mean());
}

} // namespace

int main()
{
    Conditions faceColours { "face-colour defaults (Yb 18, LA 20, D computed, D50-like white)", {} };
    Conditions lightSource { "light-source step (Yb 20, LA 38.197, D 1, D65 white)", {} };
    // Only the fields that differ are set; the others, Yw among them, keep the defaults of
    // TCLViewingConditions.
    lightSource.ours.Yb = 20;
    lightSource.ours.LA = 38.197;
    lightSource.ours.D = 1;
    lightSource.ours.Xw = 95.04;
    lightSource.ours.Zw = 108.89;
    for (const Conditions* c : { &faceColours, &lightSource }) {
        speed(*c);
        accuracy(*c);
    }
    return 0;
}
