#include "CIBLightSource.h"

#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "IBGeometry.h"
#include "CIBColourAppearance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kNoHighlight = 10000;
constexpr int kFacesListed = 20000;
constexpr int kNoSkin = 30000;
constexpr int kBlackSkin = 40000;

// White points of 3000, 4000, 5000, 5500, 6000, 7000 and 8000 K.
constexpr double kWhiteCb[7] = {-32.17, -19.0053, -5.83098, 0, 5, 13, 21};
constexpr double kWhiteCr[7] = {25.8, 15.40767, 5.029829, 0, -6, -18, -30};

struct Rgb {
    double r, g, b;
};

// Per temperature class: the grey line (rows 16 and 19) and the skin line
// (rows 68 and 69) of the reference colours.
constexpr Rgb kGrey16[6] = {{121.4244588, 79.31381275, 33.0776355}, {107.1026428, 85.80985075, 64.72767425},
    {94.49272475, 87.493348, 81.38903975}, {84.609708, 86.307622, 99.07547125}, {78.2844225, 83.173525, 112.13965},
    {76.3703115, 84.2414705, 120.4514295}};
constexpr Rgb kGrey19[6] = {{230.1730423, 179.3507948, 104.4528505}, {212.0368278, 185.9784668, 156.722754},
    {197.859579, 189.2288168, 180.4410233}, {186.463429, 188.257752, 202.67924},
    {178.0874105, 185.1993263, 217.9308273}, {175.6641285, 186.4506843, 227.03922}};
constexpr Rgb kSkin68[6] = {{153.5061293, 72.4181305, 20.06359975}, {137.6049268, 75.92125125, 42.5692925},
    {123.45007, 77.89122, 56.4446765}, {112.1063895, 75.29523525, 71.89972775},
    {105.2290268, 72.97998775, 83.95926925}, {103.5141215, 73.5114605, 90.749026}};
constexpr Rgb kSkin69[6] = {{240.117642, 123.4911623, 28.2405625}, {227.0206818, 130.384189, 65.790751},
    {212.4062223, 132.057163, 86.84966575}, {200.2405483, 128.6545898, 106.9537358},
    {191.3410543, 123.4338293, 120.3942943}, {190.3732005, 124.5471293, 128.9712373}};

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

void toRgb(double y, double cb, double cr, int out[3])
{
    out[0] = int(y + 1.401978 * cr);
    out[1] = int(y - 0.34412 * cb - 0.71411 * cr);
    out[2] = int(y + 1.771973 * cb);
}

Point3 rounded(const Rgb& c)
{
    return {int(c.r + 0.5), int(c.g + 0.5), int(c.b + 0.5)};
}

int distance(int dr, int dg, int db)
{
    return int(std::sqrt(double(dr) * dr + double(dg) * dg + double(db) * db));
}

int distance(const Point3& a, int r, int g, int b)
{
    return distance(r - a.r, g - a.g, b - a.b);
}

// The length of a reference line, rounded up to a whole number.
int lineLength(const Rgb& a, const Rgb& b)
{
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    const long long squared = static_cast<long long>(dr * dr + dg * dg + db * db);
    long long root = static_cast<long long>(std::sqrt(double(squared)));
    while (root * root > squared)
        --root;
    while ((root + 1) * (root + 1) <= squared)
        ++root;
    return int(root + (root * root != squared ? 1 : 0));
}

void addColour(std::vector<Colour>& list, int r, int g, int b)
{
    r &= ~3;
    g &= ~3;
    b &= ~3;
    for (Colour& colour : list) {
        if (colour.r == r && colour.g == g && colour.b == b) {
            ++colour.count;
            return;
        }
    }
    list.push_back({r, g, b, 1});
}

inline int mapChannel(int v, int gain, int offset)
{
    return (v * gain + offset) >> 10;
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
    cr = weights > 0 ? int(sumCr / weights + 0.5) : 0;
}

void CIB_LSEIndoorReliability(CIBParamPrv* prv)
{
    int sum = 0;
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
    if (rgb->GetWidth() != width || rgb->GetHeight() != height)
        throw CIBException(CIBException::kArgument);

    // 1. Luma histogram with chroma means per level, and the chroma histogram.
    std::vector<long long> count(256, 0), sumCb(256, 0), sumCr(256, 0);
    std::vector<std::int32_t> chroma(65536, 0);
    long long total = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = ycc->PictureRow(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int cb = p[1] - 128, cr = p[2] - 128;
            ++count[p[0]];
            sumCb[p[0]] += cb;
            sumCr[p[0]] += cr;
            ++chroma[(cr + 128) * 256 + (cb + 128)];
        }
    }
    std::vector<long long> meanCb(256, 0), meanCr(256, 0);
    for (int level = 0; level < 256; ++level) {
        total += count[level];
        if (count[level]) {
            meanCb[level] = sumCb[level] / count[level];
            meanCr[level] = sumCr[level] / count[level];
        }
    }

    // 3. Faces listed: only the highlight, no estimate.
    const int faces = prv->lseFaceInfo.GetSize();
    if (faces > 0) {
        long long faceCb = 0, faceCr = 0;
        for (int i = 0; i < faces; ++i) {
            faceCb += prv->lseFaceInfo[i].cb;
            faceCr += prv->lseFaceInfo[i].cr;
        }
        faceCb /= faces;
        faceCr /= faces;
        const long long limit = static_cast<long long>(0.01 * double(total));
        long long seen = 0, sY = 0, sCb = 0, sCr = 0, qualifying = 0;
        for (int level = 254; level >= 0; --level) {
            if (!count[level])
                continue;
            seen += count[level];
            if (meanCb[level] > faceCb && meanCr[level] < faceCr) {
                sY += level * count[level];
                sCb += meanCb[level] * count[level];
                sCr += meanCr[level] * count[level];
                qualifying += count[level];
            }
            if (seen > limit)
                break;
        }
        prv->lseReliability = 0;
        if (qualifying == 0) {
            prv->lseSensingValue = kNoHighlight;
            return;
        }
        const int hy = int(sY / qualifying), hcb = int(sCb / qualifying), hcr = int(sCr / qualifying);
        int out[3];
        toRgb(hy, hcb, hcr, out);
        const int values[6] = {hy, hcb, hcr, out[0], out[1], out[2]};
        std::copy(values, values + 6, prv->lseHighlight);
        prv->lseSensingValue = kFacesListed;
        return;
    }

    // 4. The highlight point, pulled toward neutral when far from the whites.
    prv->lseReliability = 0;
    int hY = 0, hCb = 0, hCr = 0;
    CIB_LSECalcHLP(hY, hCb, hCr, prv);
    double distances[7];
    int order[7];
    for (int i = 0; i < 7; ++i) {
        distances[i] = std::hypot(hCb - kWhiteCb[i], hCr - kWhiteCr[i]);
        order[i] = i;
    }
    for (int j = 0; j < 6; ++j)
        for (int k = j + 1; k < 7; ++k)
            if (distances[k] < distances[j]) {
                std::swap(distances[k], distances[j]);
                std::swap(order[k], order[j]);
            }
    const double between = std::hypot(kWhiteCb[order[0]] - kWhiteCb[order[1]], kWhiteCr[order[0]] - kWhiteCr[order[1]]);
    const double e = distances[0] + distances[1] - between;
    const double u = e < 5 ? 1.0 : e <= 15 ? 1.0 - 0.1 * (e - 5) : 0.0;
    hCb = int(hCb * u);
    hCr = int(hCr * u);
    {
        int out[3];
        toRgb(hY, hCb, hCr, out);
        const int values[6] = {hY, hCb, hCr, out[0], out[1], out[2]};
        std::copy(values, values + 6, prv->lseHighlight);
    }

    // 5. The skin window at a fixed offset from the highlight; bins beyond
    // the chroma histogram's range hold nothing.
    long long m = 0, windowCb = 0, windowCr = 0;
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
    if (m == 0) {
        prv->lseSensingValue = kNoSkin;
        return;
    }
    const int wCb = int(windowCb / m), wCr = int(windowCr / m);

    // 6. Labels: near white 128, skin 255; the skin colour.
    std::vector<std::uint8_t> labels(std::size_t(width) * std::size_t(std::max(height, 0)), 0);
    long long skinY = 0, skinCb = 0, skinCr = 0, skinCount = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = ycc->PictureRow(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int cb = p[1] - 128, cr = p[2] - 128;
            std::uint8_t& label = labels[std::size_t(y) * width + x];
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
    if (skinCount == 0) {   // nothing near the window's mean: no skin either
        prv->lseSensingValue = kNoSkin;
        return;
    }
    const int sY = int(skinY / skinCount), sCb = int(skinCb / skinCount), sCr = int(skinCr / skinCount);
    int skinRgb[3];
    toRgb(sY, sCb, sCr, skinRgb);
    {
        const int values[6] = {sY, sCb, sCr, skinRgb[0], skinRgb[1], skinRgb[2]};
        std::copy(values, values + 6, prv->lseSkin);
    }
    if (skinRgb[0] == 0 && skinRgb[1] == 0 && skinRgb[2] == 0) {
        prv->lseSensingValue = kBlackSkin;
        return;
    }

    // 7. Distinct quantised colours of the skin and near-white pixels.
    std::vector<Colour> skinList, whiteList;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rgb->PictureRow(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const std::uint8_t label = labels[std::size_t(y) * width + x];
            if (label == 255)
                addColour(skinList, p[0], p[1], p[2]);
            else if (label == 128)
                addColour(whiteList, p[0], p[1], p[2]);
        }
    }

    // 8. Which classes the window skin can belong to.
    const double magnitude = std::hypot(double(wCb), double(wCr));
    const int dW = int(std::fabs(kWarm - magnitude));
    const int dM = int(std::fabs(kMiddle - magnitude));
    const int dC = int(std::fabs(kCool - magnitude));
    const int dmin = std::min({dW, dM, dC});
    prv->lseIndoorReliability = 100;
    double pCb, pCr;
    int fCb, fCr, first, last;
    const auto ratio = [](int a, int b) { return a + b > 0 ? 2.0 * a / (a + b) : 0.0; };
    if (dmin == dW) {
        const double t = ratio(dW, dM);
        pCb = 26.8029 * t - 43.8029;
        pCr = -19.89957 * t + 41.89957;
        fCb = -43, fCr = 41, first = 0, last = 2;
        CIB_LSEIndoorReliability(prv);
    } else if (dmin == dC) {
        const double t = ratio(dC, dM);
        pCb = -17.256888 * t + 0.256888;
        pCr = 11.2155 * t + 10.7845;
        fCb = 0, fCr = 10, first = 3, last = 5;
    } else if (dW < dC) {
        const double t = ratio(dM, dW);
        pCb = -26.8029 * t - 17;
        pCr = 19.89957 * t + 22;
        fCb = -17, fCr = 22, first = 2, last = 3;
        CIB_LSEIndoorReliability(prv);
    } else {
        const double t = ratio(dM, dC);
        pCb = 17.256888 * t - 17;
        pCr = -11.2155 * t + 22;
        fCb = -17, fCr = 22, first = 3, last = 4;
    }
    const int pCbI = int(pCb), pCrI = int(pCr);
    const int ellipse = int(std::hypot(double(fCb - pCbI), double(fCr - pCrI))) + 5;

    // 9. Reference lines.
    Point3 grey16[6], grey19[6], skin68[6], skin69[6];
    int greyLength[6], skinLength[6];
    for (int c = 0; c < 6; ++c) {
        grey16[c] = rounded(kGrey16[c]);
        grey19[c] = rounded(kGrey19[c]);
        skin68[c] = rounded(kSkin68[c]);
        skin69[c] = rounded(kSkin69[c]);
        greyLength[c] = lineLength(kGrey16[c], kGrey19[c]);
        skinLength[c] = lineLength(kSkin68[c], kSkin69[c]);
    }

    // 10. Candidate corrections vote for the classes whose lines they put
    // the skin and the near-white colours on.
    double weight[6] = {};
    long long matched = 0;
    for (int bo = 0; bo < 9; ++bo)
        for (int go = 0; go < 10; ++go)
            for (int ro = 0; ro < 9; ++ro)
                for (int bk = 0; bk < 4; ++bk)
                    for (int gk = 0; gk < 4; ++gk)
                        for (int rk = 0; rk < 5; ++rk) {
                            const int bOffset = -20480 + 4812 * bo, gOffset = -20480 + 4301 * go;
                            const int rOffset = -20480 + 4812 * ro;
                            const int bGain = 102 + 492 * bk, gGain = 102 + 553 * gk, rGain = 102 + 430 * rk;
                            const int r = mapChannel(skinRgb[0], rGain, rOffset);
                            const int g = mapChannel(skinRgb[1], gGain, gOffset);
                            const int b = mapChannel(skinRgb[2], bGain, bOffset);
                            const int luma = int(0.299 * r + 0.587 * g + 0.114 * b);
                            if (std::abs(luma - sY) > 60)
                                continue;
                            const int cb = int(-0.1687 * r - 0.3312 * g + 0.5 * b);
                            const int cr = int(0.5 * r - 0.4187 * g - 0.0813 * b);
                            if (int(std::hypot(double(cb - fCb), double(cr - fCr)))
                                    + int(std::hypot(double(cb - pCbI), double(cr - pCrI)))
                                > ellipse)
                                continue;
                            long long votes[6] = {};
                            bool any = false;
                            for (const Colour& colour : skinList) {
                                const int mr = mapChannel(colour.r, rGain, rOffset);
                                const int mg = mapChannel(colour.g, gGain, gOffset);
                                const int mb = mapChannel(colour.b, bGain, bOffset);
                                for (int c = first; c <= last; ++c) {
                                    if (distance(skin69[c], mr, mg, mb) + distance(skin68[c], mr, mg, mb)
                                        <= skinLength[c]) {
                                        votes[c] += colour.count;
                                        any = true;
                                    }
                                }
                            }
                            if (!any)
                                continue;
                            for (const Colour& colour : whiteList) {
                                const int mr = mapChannel(colour.r, rGain, rOffset);
                                const int mg = mapChannel(colour.g, gGain, gOffset);
                                const int mb = mapChannel(colour.b, bGain, bOffset);
                                for (int c = first; c <= last; ++c)
                                    if (distance(grey19[c], mr, mg, mb) + distance(grey16[c], mr, mg, mb)
                                        <= greyLength[c])
                                        votes[c] += colour.count;
                            }
                            for (int c = 0; c < 6; ++c)
                                weight[c] += double(votes[c]);
                            ++matched;
                        }

    // 11. The temperature.
    double temperature = 5500;
    double weights = 0, weighted = 0;
    for (int c = 0; c < 6; ++c) {
        weights += weight[c];
        weighted += 1000.0 * (c + 3) * weight[c];
    }
    if (matched > 0 && weights > 0) {
        temperature = weighted / weights;
    } else if (matched == 0 && prv->analysisInfo.faceCount != 0) {
        if (dmin == dW) {
            const double t = ratio(dW, dM);
            temperature = t * 4250 + (1 - t) * 3000;
        } else if (dmin == dC) {
            const double t = ratio(dC, dM);
            temperature = t * 6750 + (1 - t) * 8000;
        }
    }
    prv->lseSensingValue = int(temperature + 0.5);
}

namespace {

// Row 81 of the reference skin colours, per temperature class.
constexpr Rgb kTargetSkin[6] = {{153.8946198, 80.30608125, 17.51301675}, {137.3747223, 84.966326, 40.2318395},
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
    for (int threshold = 3000; threshold <= 8000; threshold += 1000)
        k += temperature > threshold ? 1 : 0;
    // Above 8000 K (the sensing never stores it) the coolest reference.
    Rgb target = k >= 6 ? kTargetSkin[5] : kTargetSkin[0];
    if (k >= 1 && k <= 5) {
        const int upper = k;
        const Rgb& a = kTargetSkin[upper - 1];
        const Rgb& b = kTargetSkin[upper];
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
        const double cosine = std::clamp((skin[1] * reference[1] + skin[2] * reference[2]) / (skinChroma * targetChroma),
            -1.0, 1.0);
        const double angle = std::acos(cosine) * 180 / 3.14159265358979323846;
        strength = angle <= 20 ? 1 - angle / 20 : 0;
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
    if (skinLength <= 0 || correctedLength <= 0) {
        for (int i = 0; i < 9; ++i)
            m[i] = i % 4 == 0 ? 1.0 : 0.0;
        return;
    }
    const double u[3] = {skin[0] / skinLength, skin[1] / skinLength, skin[2] / skinLength};
    const double v[3] = {corrected[0] / correctedLength, corrected[1] / correctedLength, corrected[2] / correctedLength};
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double sine = length(w);
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (sine >= 0.0001) {
        const double a[3] = {w[0] / sine, w[1] / sine, w[2] / sine};
        const double cosine = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
        const double c = 1 - cosine;
        const double cross[9] = {0, -a[2], a[1], a[2], 0, -a[0], -a[1], a[0], 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rotation[3 * i + j] = (i == j ? cosine : 0.0) + sine * cross[3 * i + j] + c * a[i] * a[j];
    }
    const double rho = correctedLength / skinLength - 1;
    double scale[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scale[3 * i + j] = (i == j ? 1.0 : 0.0) + rho * u[i] * u[j];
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
    if (!(y >= 0 && y <= 255))
        throw CIBException(CIBException::kArgument);
    const double* m = prv->lseCancelMatrix;
    const double w = prv->lseCancelWeight[int(y)];
    const double x[3] = {y, cb, cr};
    double out[3];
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
    x = std::max(0.0, (0.4124 * r + 0.3576 * g + 0.1805 * b) * 100);
    yOut = std::max(0.0, (0.2126 * r + 0.7152 * g + 0.0722 * b) * 100);
    z = std::max(0.0, (0.0193 * r + 0.1192 * g + 0.9505 * b) * 100);
}

void ApplyCIECAMO2(double y, double cb, double cr, double& outY, double& outCb, double& outCr, double whiteX,
    double whiteY, double whiteZ, double d, CIBParamPrv* prv)
{
    ApplyCanselingforFace(y, cb, cr, outY, outCb, outCr, prv);
    CIECAM02(whiteX, whiteY, whiteZ, d, outY, outCb, outCr);
}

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
    double whiteCb = kWhiteCb[0], whiteCr = kWhiteCr[0];
    if (k == 7) {
        whiteCb = whiteCr = 0;
    } else if (k >= 1) {
        const double f = (temperature - kTemperatures[k - 1]) * (k == 3 || k == 4 ? 0.002 : 0.001);
        whiteCb = kWhiteCb[k - 1] - f * (kWhiteCb[k - 1] - kWhiteCb[k]);
        whiteCr = kWhiteCr[k - 1] - f * (kWhiteCr[k - 1] - kWhiteCr[k]);
    }
    // 2. How far to adapt.
    const double amount = temperature <= 5500 ? (5500 - temperature) * 0.4 / 2500 : (temperature - 5500) * 0.2 / 2500;
    // 3, 4. The skin, its target and the cancelled skin.
    double skin[3];
    toYcc(prv->lseSkin[3], prv->lseSkin[4], prv->lseSkin[5], skin);
    double targetCb = 0, targetCr = 0;
    CIB_LSECalcTargetSkinColor(skin[1], skin[2], targetCb, targetCr);
    const double before = std::hypot(skin[1] - targetCb, skin[2] - targetCr);
    double cY = 0, cCb = 0, cCr = 0;
    ApplyCanselingforFace(std::clamp(skin[0], 0.0, 255.0), skin[1], skin[2], cY, cCb, cCr, prv);
    // 5. The white on the line to the highlight that adapts the skin nearest
    // its target.
    const double whiteY = std::max(double(prv->lseHighlight[0]), 245.0);
    const double hCb = prv->lseHighlight[1], hCr = prv->lseHighlight[2];
    double best = 1000, bestCb = 0, bestCr = 0;
    for (int i = 0; i < 10; ++i) {
        const double stepCb = ((10 - i) * whiteCb + i * hCb) / 10;
        const double stepCr = ((10 - i) * whiteCr + i * hCr) / 10;
        if (!(stepCb > cCb && stepCr < cCr && std::hypot(cCb - stepCb, cCr - stepCr) > 15))
            continue;
        double x = 0, y = 0, z = 0;
        YCCtoXYZ(whiteY, stepCb, stepCr, x, y, z);
        double aY = 0, aCb = 0, aCr = 0;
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
        prv->lseAdaptRatio = 1 - amount * s;
        white[0] = 255 - (255 - whiteY) * s;
        white[1] = s * bestCb;
        white[2] = s * bestCr;
    } else {
        std::fill(std::begin(prv->lseCancelWeight), std::end(prv->lseCancelWeight), 0.0);
        prv->lseAdaptRatio = 1;
    }
    YCCtoXYZ(white[0], white[1], white[2], prv->lseAdaptWhite[0], prv->lseAdaptWhite[1], prv->lseAdaptWhite[2]);
}

void CIB_LSEMakeParam(CIBParamPrv* prv)
{
    CIB_LSEMakeParamCancel(prv);
    CIB_LSEMakeParamCam02(prv);
}

void CIB_LSETestCIECAM02()
{
    double x = 0, y = 0, z = 0;
    YCCtoXYZ(255, -20.6, 16.6, x, y, z);
    for (int i = 0; i <= 10; ++i) {
        const double inY = (10 - i) * 25.5, inCb = -20.6, inCr = 16.6;
        double outY = inY, outCb = inCb, outCr = inCr;
        CIECAM02(x, y, z, 1.0, outY, outCb, outCr);
        std::FILE* file = std::fopen("LSEtestCIECAM02.csv", "a");
        if (!file)
            continue;
        std::fprintf(file, "%d, %f, %f, %f, %f, %f, %f, %f\n", i, inY, inCb, inCr, outY, outCb, outCr,
            std::hypot(outCb - inCb, outCr - inCr));
        std::fclose(file);
    }
}
