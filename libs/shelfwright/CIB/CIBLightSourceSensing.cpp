// The light-source estimation's sensing half: the highlight, the skin
// window and the vote of candidate corrections that gives the temperature.

#include "CIBLightSource.h"

#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLightSource_p.h"
#include "CIBParamPrv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// These codes share lseSensingValue with real temperatures. All lie above 9999, the limit past
// which the parameter making does nothing.
constexpr int kNoHighlight = 10000;
constexpr int kFacesListed = 20000;
constexpr int kNoSkin = 30000;
constexpr int kBlackSkin = 40000;

// Per temperature class: the grey line (rows 16 and 19) and the skin line
// (rows 68 and 69) of the reference colours.
constexpr LseRgb kGrey16[6] = {{121.4244588, 79.31381275, 33.0776355}, {107.1026428, 85.80985075, 64.72767425},
    {94.49272475, 87.493348, 81.38903975}, {84.609708, 86.307622, 99.07547125}, {78.2844225, 83.173525, 112.13965},
    {76.3703115, 84.2414705, 120.4514295}};
constexpr LseRgb kGrey19[6] = {{230.1730423, 179.3507948, 104.4528505}, {212.0368278, 185.9784668, 156.722754},
    {197.859579, 189.2288168, 180.4410233}, {186.463429, 188.257752, 202.67924},
    {178.0874105, 185.1993263, 217.9308273}, {175.6641285, 186.4506843, 227.03922}};
constexpr LseRgb kSkin68[6] = {{153.5061293, 72.4181305, 20.06359975}, {137.6049268, 75.92125125, 42.5692925},
    {123.45007, 77.89122, 56.4446765}, {112.1063895, 75.29523525, 71.89972775},
    {105.2290268, 72.97998775, 83.95926925}, {103.5141215, 73.5114605, 90.749026}};
constexpr LseRgb kSkin69[6] = {{240.117642, 123.4911623, 28.2405625}, {227.0206818, 130.384189, 65.790751},
    {212.4062223, 132.057163, 86.84966575}, {200.2405483, 128.6545898, 106.9537358},
    {191.3410543, 123.4338293, 120.3942943}, {190.3732005, 124.5471293, 128.9712373}};

// Chroma magnitudes of three skin centres, whose coordinates are the end points of the lines in
// skinClasses: (-43.8029, 41.89957), (-17, 22) and (0.256888, 10.7845). For the middle one,
// sqrt(17 * 17 + 22 * 22) = 27.80.
constexpr double kWarm = 60.61574065038635;
constexpr double kMiddle = 27.80287754891569;
constexpr double kCool = 10.787559116618736;

struct Colour {
    int r, g, b;
    int count;
};

struct Point3 {
    int r, g, b;
};

// Channels are truncated but not clamped, so strong chroma can give values below 0 or above 255.
void toRgb(double y, double cb, double cr, int out[3])
{
    out[0] = int(y + 1.401978 * cr);
    out[1] = int(y - 0.34412 * cb - 0.71411 * cr);
    out[2] = int(y + 1.771973 * cb);
}

Point3 rounded(const LseRgb& c)
{
    // Adding 0.5 and truncating rounds correctly because the reference colours are positive.
    return {int(c.r + 0.5), int(c.g + 0.5), int(c.b + 0.5)};
}

int distance(int dr, int dg, int db)
{
    // Squares are taken in double so that they cannot overflow an int. Truncating the root makes
    // the comparisons slightly lenient.
    return int(std::sqrt(double(dr) * dr + double(dg) * dg + double(db) * db));
}

int distance(const Point3& a, int r, int g, int b)
{
    return distance(r - a.r, g - a.g, b - a.b);
}

// The length of a reference line, rounded up to a whole number.
int lineLength(const LseRgb& a, const LseRgb& b)
{
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    const long long squared = static_cast<long long>(dr * dr + dg * dg + db * db);
    // The floating-point root is only a first guess; the two loops make it the exact integer floor
    // of the square root.
    long long root = static_cast<long long>(std::sqrt(double(squared)));
    while (root * root > squared)
        --root;
    while ((root + 1) * (root + 1) <= squared)
        ++root;
    // Rounds up unless the square is perfect: 50 has floor root 7 and gives 8, while 49 gives 7.
    // The extra length leaves room for points close to the line.
    return int(root + (root * root != squared ? 1 : 0));
}

void addColour(std::vector<Colour>& list, int r, int g, int b)
{
    // Clearing the two low bits merges colours into steps of 4, so 203 becomes 200. This keeps the
    // list short, which matters because each pixel scans it and every surviving candidate walks
    // it.
    r &= ~3;
    g &= ~3;
    b &= ~3;
    for (Colour& colour : list) {
        if (colour.r == r && colour.g == g && colour.b == b) {
            // The count lets one entry vote with the weight of all its pixels.
            ++colour.count;
            return;
        }
    }
    list.push_back({r, g, b, 1});
}

inline int mapChannel(int v, int gain, int offset)
{
    // Gain and offset are in 1/1024 units and the result is not clamped. For v = 100, gain 532 and
    // offset -20480: (53200 - 20480) >> 10 = 31.
    return (v * gain + offset) >> 10;
}

// 2a / (a + b), 0 when both are 0: how far a colour sits between two classes.
double closeness(int a, int b)
{
    // With a no larger than b, the result runs from 0 (at the class centre) to 1 (equally far from
    // both): 5 and 15 give 0.5.
    return a + b > 0 ? 2.0 * a / (a + b) : 0.0;
}

// Step 1's histograms, read by the face, highlight and skin-window steps.
struct Histograms {
    std::vector<long long> count = std::vector<long long>(256, 0);
    std::vector<long long> meanCb = std::vector<long long>(256, 0);
    std::vector<long long> meanCr = std::vector<long long>(256, 0);
    // Indexed by (cr + 128) * 256 + (cb + 128), with both chromas in -128..127.
    std::vector<std::int32_t> chroma = std::vector<std::int32_t>(65536, 0);
    long long total = 0;
};

// The Y, Cb, Cr triple and its RGB, as the parameter block stores a colour.
void storeColour(int y, int cb, int cr, int target[6], int rgbOut[3])
{
    toRgb(y, cb, cr, rgbOut);
    // The order is fixed: Y, Cb, Cr in 0..2 and R, G, B in 3..5. The parameter making reads the
    // skin's RGB from index 3 on.
    const int values[6] = {y, cb, cr, rgbOut[0], rgbOut[1], rgbOut[2]};
    std::copy(values, values + 6, target);
}

// 1. Luma histogram with chroma means per level, and the chroma histogram.
void fillHistograms(CIBImageYCC24* ycc, int width, int height, Histograms& h)
{
    // Sums are kept apart from the means so that the division happens once per level; a level
    // without pixels keeps mean 0.
    std::vector<long long> sumCb(256, 0), sumCr(256, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = ycc->PictureRow(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int cb = p[1] - 128, cr = p[2] - 128;
            ++h.count[p[0]];
            sumCb[p[0]] += cb;
            sumCr[p[0]] += cr;
            ++h.chroma[(cr + 128) * 256 + (cb + 128)];
        }
    }
    for (int level = 0; level < 256; ++level) {
        h.total += h.count[level];
        if (h.count[level]) {
            h.meanCb[level] = sumCb[level] / h.count[level];
            h.meanCr[level] = sumCr[level] / h.count[level];
        }
    }
}

// 3. Faces listed: only the highlight, no estimate.
void senseWithFaces(const Histograms& h, int faces, CIBParamPrv* prv)
{
    // Needs at least one face, since the sums are divided by the count; the caller branches here
    // only in that case.
    long long faceCb = 0, faceCr = 0;
    for (int i = 0; i < faces; ++i) {
        faceCb += prv->lseFaceInfo[i].cb;
        faceCr += prv->lseFaceInfo[i].cr;
    }
    faceCb /= faces;
    faceCr /= faces;
    // One percent of all pixels. The scan below starts at 254, so level 255 counts toward this
    // total but not toward the highlight.
    const long long limit = static_cast<long long>(0.01 * double(h.total));
    long long seen = 0, sY = 0, sCb = 0, sCr = 0, qualifying = 0;
    for (int level = 254; level >= 0; --level) {
        if (!h.count[level])
            continue;
        // Counts pixels of every level visited, qualifying or not, so the search stays within the
        // brightest part of the picture.
        seen += h.count[level];
        // A highlight level must have more Cb and less Cr on average than the faces, which keeps
        // bright skin out of the mean.
        if (h.meanCb[level] > faceCb && h.meanCr[level] < faceCr) {
            sY += level * h.count[level];
            sCb += h.meanCb[level] * h.count[level];
            sCr += h.meanCr[level] * h.count[level];
            qualifying += h.count[level];
        }
        // Tested after the level has been added: with 100,000 pixels the limit is 1000, and the
        // level that carries the count past 1000 is still used in full.
        if (seen > limit)
            break;
    }
    prv->lseReliability = 0;
    // Nothing qualified, so there is no mean to form; the stored highlight keeps its earlier
    // value.
    if (qualifying == 0) {
        prv->lseSensingValue = kNoHighlight;
        return;
    }
    int out[3];
    storeColour(int(sY / qualifying), int(sCb / qualifying), int(sCr / qualifying), prv->lseHighlight, out);
    prv->lseSensingValue = kFacesListed;
}

// 4. The highlight point, pulled toward neutral when far from the whites.
void pulledHighlight(CIBParamPrv* prv, int& hY, int& hCb, int& hCr)
{
    // The result is both returned and stored in the block. The returned chroma is the pulled one,
    // and the skin window and the near-white label are both placed by it.
    CIB_LSECalcHLP(hY, hCb, hCr, prv);
    double distances[7];
    int order[7];
    for (int i = 0; i < 7; ++i) {
        distances[i] = std::hypot(hCb - kLseWhiteCb[i], hCr - kLseWhiteCr[i]);
        order[i] = i;
    }
    // Sorts the distances in ascending order and carries the white's index along; the two nearest
    // whites are what is used.
    for (int j = 0; j < 6; ++j)
        for (int k = j + 1; k < 7; ++k)
            if (distances[k] < distances[j]) {
                std::swap(distances[k], distances[j]);
                std::swap(order[k], order[j]);
            }
    const double between = std::hypot(kLseWhiteCb[order[0]] - kLseWhiteCb[order[1]],
        kLseWhiteCr[order[0]] - kLseWhiteCr[order[1]]);
    // The detour through the highlight compared with going straight between its two nearest
    // whites: 0 on the line joining them, growing with the distance from it.
    const double e = distances[0] + distances[1] - between;
    // A detour under 5 keeps the chroma and one above 15 removes it; a detour of 10 gives 0.5 and
    // halves both components. Luma is not changed.
    const double u = e < 5 ? 1.0 : e <= 15 ? 1.0 - 0.1 * (e - 5) : 0.0;
    hCb = int(hCb * u);
    hCr = int(hCr * u);
    int out[3];
    storeColour(hY, hCb, hCr, prv->lseHighlight, out);
}

// 5. The skin window at a fixed offset from the highlight; bins beyond the
// chroma histogram's range hold nothing. False when the window is empty.
bool skinWindowMean(const std::vector<std::int32_t>& chroma, int hCb, int hCr, int& wCb, int& wCr)
{
    long long m = 0, windowCb = 0, windowCr = 0;
    // The window is 7 x 7 bins. For a highlight at (0, 0) it covers Cr 19..25 and Cb -20..-14.
    // Both loops are cut to -128..127 because the index would otherwise leave the histogram or
    // wrap into another row.
    for (int cr = hCr + 19; cr <= std::min(hCr + 25, 127); ++cr) {
        if (cr < -128)
            continue;
        for (int cb = std::max(hCb - 20, -128); cb <= std::min(hCb - 14, 127); ++cb) {
            const std::int32_t n = chroma[(cr + 128) * 256 + (cb + 128)];
            m += n;
            windowCb += static_cast<long long>(cb) * n;
            windowCr += static_cast<long long>(cr) * n;
        }
    }
    // Guards the division; a picture without pixels also ends here.
    if (m == 0)
        return false;
    wCb = int(windowCb / m);
    wCr = int(windowCr / m);
    return true;
}

// 6. Labels: near white 128, skin 255; the skin's mean colour. False when
// no pixel is near the window's mean.
bool labelSkinAndWhite(CIBImageYCC24* ycc, int width, int height, int hCb, int hCr, int wCb, int wCr,
    std::vector<std::uint8_t>& labels, int& sY, int& sCb, int& sCr)
{
    labels.assign(std::size_t(width) * std::size_t(std::max(height, 0)), 0);
    long long skinY = 0, skinCb = 0, skinCr = 0, skinCount = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = ycc->PictureRow(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int cb = p[1] - 128, cr = p[2] - 128;
            std::uint8_t& label = labels[std::size_t(y) * width + x];
            // A squared distance of 24 is a radius of about 4.9. The window's mean lies at least
            // 14 in Cb and 19 in Cr away from the highlight, so a pixel cannot match both centres.
            if ((cb - hCb) * (cb - hCb) + (cr - hCr) * (cr - hCr) <= 24) {
                label = 128;
            } else if ((cb - wCb) * (cb - wCb) + (cr - wCr) * (cr - wCr) <= 24) {
                label = 255;
                skinY += p[0];
                skinCb += cb;
                skinCr += cr;
                ++skinCount;
            }
        }
    }
    // The window's mean need not coincide with a pixel's chroma, so the set can be empty even
    // though the window was not.
    if (skinCount == 0)
        return false;
    sY = int(skinY / skinCount);
    sCb = int(skinCb / skinCount);
    sCr = int(skinCr / skinCount);
    return true;
}

// 7. Distinct quantised colours of the skin and near-white pixels.
void distinctColours(CIBImagesRAW8_0* rgb, int width, int height, const std::vector<std::uint8_t>& labels,
    std::vector<Colour>& skinList, std::vector<Colour>& whiteList)
{
    for (int y = 0; y < height; ++y) {
        // The labels come from the YCbCr image and are applied here by position, which is why the
        // caller insists on equal sizes.
        const std::uint8_t* p = rgb->PictureRow(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const std::uint8_t label = labels[std::size_t(y) * width + x];
            if (label == 255)
                addColour(skinList, p[0], p[1], p[2]);
            else if (label == 128)
                addColour(whiteList, p[0], p[1], p[2]);
        }
    }
}

// 8's answer: the classes the window skin can belong to and the ellipse
// between its foci that a corrected skin must fall in.
struct SkinClasses {
    // dW, dM and dC are distances from the warm, middle and cool magnitudes; (pCb, pCr) and (fCb,
    // fCr) are the two foci; first and last bound the classes that may receive votes.
    int dW, dM, dC, dmin;
    int pCb, pCr, fCb, fCr, first, last;
    int ellipse;
};

// 8. Which classes the window skin can belong to.
SkinClasses skinClasses(int wCb, int wCr, CIBParamPrv* prv)
{
    SkinClasses s {};
    const double magnitude = std::hypot(double(wCb), double(wCr));
    s.dW = int(std::fabs(kWarm - magnitude));
    s.dM = int(std::fabs(kMiddle - magnitude));
    s.dC = int(std::fabs(kCool - magnitude));
    s.dmin = std::min({s.dW, s.dM, s.dC});
    // The default for the cool branches; the two warmer ones replace it with a measured value.
    prv->lseIndoorReliability = 100;
    double pCb, pCr;
    // Ties go to warm first, then to cool. For a mean of (-30, 40) the magnitude is 50, so dW =
    // 10, dM = 22 and t = 20 / 32 = 0.625. The moving focus is then (-27, 29), 20 away from (-43,
    // 41), and the ellipse bound is 25.
    if (s.dmin == s.dW) {
        const double t = closeness(s.dW, s.dM);
        pCb = 26.8029 * t - 43.8029;
        pCr = -19.89957 * t + 41.89957;
        s.fCb = -43, s.fCr = 41, s.first = 0, s.last = 2;
        CIB_LSEIndoorReliability(prv);
    } else if (s.dmin == s.dC) {
        // t moves the focus from the cool centre at 0 to the middle centre at 1, the mirror image
        // of the warm branch. Classes 3..5 stand for 6000 to 8000 K.
        const double t = closeness(s.dC, s.dM);
        pCb = -17.256888 * t + 0.256888;
        pCr = 11.2155 * t + 10.7845;
        s.fCb = 0, s.fCr = 10, s.first = 3, s.last = 5;
    } else if (s.dW < s.dC) {
        const double t = closeness(s.dM, s.dW);
        pCb = -26.8029 * t - 17;
        pCr = 19.89957 * t + 22;
        s.fCb = -17, s.fCr = 22, s.first = 2, s.last = 3;
        CIB_LSEIndoorReliability(prv);
    } else {
        const double t = closeness(s.dM, s.dC);
        pCb = 17.256888 * t - 17;
        pCr = -11.2155 * t + 22;
        s.fCb = -17, s.fCr = 22, s.first = 3, s.last = 4;
    }
    s.pCb = int(pCb);
    s.pCr = int(pCr);
    // The bound on the summed distances to both foci. The extra 5 leaves an area to hit even when
    // the foci coincide.
    s.ellipse = int(std::hypot(double(s.fCb - s.pCb), double(s.fCr - s.pCr))) + 5;
    return s;
}

// 9. Reference lines, as points and lengths rounded as the vote compares them.
struct ReferenceLines {
    Point3 grey16[6], grey19[6], skin68[6], skin69[6];
    int greyLength[6], skinLength[6];
};

ReferenceLines referenceLines()
{
    // Rounded once here, because the vote compares against these lines for every surviving
    // candidate and every listed colour.
    ReferenceLines lines {};
    for (int c = 0; c < 6; ++c) {
        lines.grey16[c] = rounded(kGrey16[c]);
        lines.grey19[c] = rounded(kGrey19[c]);
        lines.skin68[c] = rounded(kSkin68[c]);
        lines.skin69[c] = rounded(kSkin69[c]);
        lines.greyLength[c] = lineLength(kGrey16[c], kGrey19[c]);
        lines.skinLength[c] = lineLength(kSkin68[c], kSkin69[c]);
    }
    return lines;
}

// One candidate correction: a gain and an offset per channel (x 1024).
struct Candidate {
    int rGain, gGain, bGain, rOffset, gOffset, bOffset;
};

// Whether the candidate puts the skin colour near its luma and inside the
// classes' ellipse.
bool candidateFitsSkin(const Candidate& k, const int skinRgb[3], int sY, const SkinClasses& s)
{
    // A cheap test on the mean skin colour alone, which drops most of the work before the colour
    // lists are walked.
    const int r = mapChannel(skinRgb[0], k.rGain, k.rOffset);
    const int g = mapChannel(skinRgb[1], k.gGain, k.gOffset);
    const int b = mapChannel(skinRgb[2], k.bGain, k.bOffset);
    const int luma = int(0.299 * r + 0.587 * g + 0.114 * b);
    if (std::abs(luma - sY) > 60)
        return false;
    const int cb = int(-0.1687 * r - 0.3312 * g + 0.5 * b);
    const int cr = int(0.5 * r - 0.4187 * g - 0.0813 * b);
    // A point lies inside an ellipse when its distances to the two foci add up to no more than a
    // fixed sum.
    return int(std::hypot(double(cb - s.fCb), double(cr - s.fCr)))
            + int(std::hypot(double(cb - s.pCb), double(cr - s.pCr)))
        <= s.ellipse;
}

// The candidate's votes per class: skin colours it puts on a class's skin
// line and, when any did, near-white colours it puts on its grey line.
// False when no skin colour voted.
bool candidateVotes(const Candidate& k, const std::vector<Colour>& skinList, const std::vector<Colour>& whiteList,
    const SkinClasses& s, const ReferenceLines& lines, long long votes[6])
{
    // Adds to votes without clearing it, so the caller passes zeros.
    bool any = false;
    for (const Colour& colour : skinList) {
        const int mr = mapChannel(colour.r, k.rGain, k.rOffset);
        const int mg = mapChannel(colour.g, k.gGain, k.gOffset);
        const int mb = mapChannel(colour.b, k.bGain, k.bOffset);
        for (int c = s.first; c <= s.last; ++c) {
            // A colour counts as on the line when its distances to both ends add up to no more
            // than the line's length. The lines of several classes may accept the same colour, and
            // each then gets its votes.
            if (distance(lines.skin69[c], mr, mg, mb) + distance(lines.skin68[c], mr, mg, mb)
                <= lines.skinLength[c]) {
                votes[c] += colour.count;
                any = true;
            }
        }
    }
    // Near-white colours alone cannot carry a candidate: without skin on a skin line its grey
    // votes are not counted.
    if (!any)
        return false;
    for (const Colour& colour : whiteList) {
        const int mr = mapChannel(colour.r, k.rGain, k.rOffset);
        const int mg = mapChannel(colour.g, k.gGain, k.gOffset);
        const int mb = mapChannel(colour.b, k.bGain, k.bOffset);
        for (int c = s.first; c <= s.last; ++c)
            if (distance(lines.grey19[c], mr, mg, mb) + distance(lines.grey16[c], mr, mg, mb)
                <= lines.greyLength[c])
                votes[c] += colour.count;
    }
    return true;
}

// 10. Candidate corrections vote for the classes whose lines they put the
// skin and the near-white colours on. Returns how many candidates voted.
long long voteForClasses(const int skinRgb[3], int sY, const SkinClasses& s, const std::vector<Colour>& skinList,
    const std::vector<Colour>& whiteList, double weight[6])
{
    const ReferenceLines lines = referenceLines();
    // Counts candidates, not votes; temperatureFromVotes uses it to tell "nothing matched" from a
    // real vote.
    long long matched = 0;
    // The grid has 9 * 10 * 9 offsets times 4 * 4 * 5 gains, 64,800 candidates in all, so the
    // order of the tests inside matters for speed.
    for (int bo = 0; bo < 9; ++bo)
        for (int go = 0; go < 10; ++go)
            for (int ro = 0; ro < 9; ++ro)
                for (int bk = 0; bk < 4; ++bk)
                    for (int gk = 0; gk < 4; ++gk)
                        for (int rk = 0; rk < 5; ++rk) {
                            // In 1/1024 units, red gains run from about 0.10 to 1.78, green to
                            // 1.72 and blue to 1.54; the offsets run from -20 to about +17.6 for
                            // red and blue and +17.8 for green.
                            const Candidate k {102 + 430 * rk, 102 + 553 * gk, 102 + 492 * bk,
                                -20480 + 4812 * ro, -20480 + 4301 * go, -20480 + 4812 * bo};
                            if (!candidateFitsSkin(k, skinRgb, sY, s))
                                continue;
                            long long votes[6] = {};
                            if (!candidateVotes(k, skinList, whiteList, s, lines, votes))
                                continue;
                            // Classes outside first..last received no votes and add 0.
                            for (int c = 0; c < 6; ++c)
                                weight[c] += double(votes[c]);
                            ++matched;
                        }
    return matched;
}

// 11. The temperature.
double temperatureFromVotes(const double weight[6], long long matched, const SkinClasses& s, CIBParamPrv* prv)
{
    // The result when neither branch below sets another, including an unmatched skin nearest the
    // middle centre.
    double temperature = 5500;
    double weights = 0, weighted = 0;
    for (int c = 0; c < 6; ++c) {
        weights += weight[c];
        // Class c stands for 1000 * (c + 3) kelvin, so the result is a weighted mean within
        // 3000..8000. Weights of 30 on class 2 and 10 on class 3 give (150000 + 60000) / 40 =
        // 5250.
        weighted += 1000.0 * (c + 3) * weight[c];
    }
    if (matched > 0 && weights > 0) {
        temperature = weighted / weights;
    } else if (matched == 0 && prv->analysisInfo.faceCount != 0) {
        // Without a match, the skin's place between two centres gives the answer: t = 0.625 on the
        // warm side gives 0.625 * 4250 + 0.375 * 3000 = 3781.25. The cool side runs from 8000 down
        // to 6750.
        if (s.dmin == s.dW) {
            const double t = closeness(s.dW, s.dM);
            temperature = t * 4250 + (1 - t) * 3000;
        } else if (s.dmin == s.dC) {
            const double t = closeness(s.dC, s.dM);
            temperature = t * 6750 + (1 - t) * 8000;
        }
    }
    return temperature;
}

} // namespace

void CIB_LSECalcHLP(int& y, int& cb, int& cr, CIBParamPrv* prv)
{
    const auto& cells = prv->lseBlockHighlights;
    int top = 0, bottom = 255;
    for (const auto& cell : cells) {
        top = std::max(top, cell[0]);
        bottom = std::min(bottom, cell[0]);
    }
    // The weight ramp starts 50 below the brightest cell, or at the darkest cell if that is
    // higher. With top 200 and floor 150, a cell at 180 weighs 0.6. If all cells are equal each
    // weighs 1, and the ramp's division is not reached.
    const int floor = std::max(top - 50, bottom);
    double weights = 0, sumCb = 0, sumCr = 0;
    for (const auto& cell : cells) {
        double weight = 0;
        if (cell[0] >= top)
            weight = 1;
        else if (cell[0] > floor)
            weight = double(cell[0] - floor) / double(top - floor);
        weights += weight;
        sumCb += weight * cell[1];
        sumCr += weight * cell[2];
    }
    y = top;
    // Rounded as the engine rounds: 0.5 added, then truncated.
    cb = weights > 0 ? int(sumCb / weights + 0.5) : 0;
    // Truncation goes toward zero, so negative means come out differently from positive ones: 3.6
    // gives 4 but -3.6 gives -3.
    cr = weights > 0 ? int(sumCr / weights + 0.5) : 0;
}

void CIB_LSEIndoorReliability(CIBParamPrv* prv)
{
    int sum = 0;
    // Ties pass the channel test, so a neutral flat cell counts as well. Means of 90 and 70 sum to
    // 160 and give 100 - 80 = 20; no qualifying cell gives 100, and a sum of 200 or more gives 0.
    for (const _ANALYSIS_BLOCK& cell : prv->analysisInfo.blocks) {
        const auto& c = cell.channels;
        if (c[2].meanValue >= c[0].meanValue && c[2].meanValue >= c[1].meanValue && c[3].variance <= 99)
            sum += c[3].meanValue;
    }
    prv->lseIndoorReliability = 100 - std::min(sum, 200) / 2;
}
void CIB_LSESensing(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv)
{
    if (!rgb || !ycc || !prv)
        throw CIBException(CIBException::kArgument);
    const int width = ycc->GetWidth();
    const int height = ycc->GetHeight();
    // The labels are built from one image and used to index the other, so different sizes would
    // pair the wrong pixels or read outside a row.
    if (rgb->GetWidth() != width || rgb->GetHeight() != height)
        throw CIBException(CIBException::kArgument);

    Histograms histograms;
    fillHistograms(ycc, width, height, histograms);
    const int faces = prv->lseFaceInfo.GetSize();
    // Listed faces end the work here with a code in place of a temperature; the skin colour and
    // the indoor reliability are not touched on this path.
    if (faces > 0) {
        senseWithFaces(histograms, faces, prv);
        return;
    }

    prv->lseReliability = 0;
    int hY = 0, hCb = 0, hCr = 0;
    pulledHighlight(prv, hY, hCb, hCr);
    int wCb = 0, wCr = 0;
    // The highlight has already been stored by now, so it is valid even when no skin is found.
    if (!skinWindowMean(histograms.chroma, hCb, hCr, wCb, wCr)) {
        prv->lseSensingValue = kNoSkin;
        return;
    }
    std::vector<std::uint8_t> labels;
    int sY = 0, sCb = 0, sCr = 0;
    if (!labelSkinAndWhite(ycc, width, height, hCb, hCr, wCb, wCr, labels, sY, sCb, sCr)) {
        prv->lseSensingValue = kNoSkin;
        return;
    }
    int skinRgb[3];
    storeColour(sY, sCb, sCr, prv->lseSkin, skinRgb);
    // Tested on the truncated RGB, after the skin has been stored. Every gain would leave such a
    // colour at 0, so candidates could differ on it only by their offsets.
    if (skinRgb[0] == 0 && skinRgb[1] == 0 && skinRgb[2] == 0) {
        prv->lseSensingValue = kBlackSkin;
        return;
    }

    std::vector<Colour> skinList, whiteList;
    distinctColours(rgb, width, height, labels, skinList, whiteList);
    // Classes come from the window's mean chroma, while the vote tests the mean colour of the
    // labelled pixels. This call also sets lseIndoorReliability, which the early returns above
    // leave as it was.
    const SkinClasses classes = skinClasses(wCb, wCr, prv);
    double weight[6] = {};
    const long long matched = voteForClasses(skinRgb, sY, classes, skinList, whiteList, weight);
    prv->lseSensingValue = int(temperatureFromVotes(weight, matched, classes, prv) + 0.5);
}
