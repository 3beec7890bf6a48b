/*
 * Turns measured facts about a photo into the settings that a colour table is built from. The
 * structures are first reset to neutral values, then the level, saturation and face-colour steps
 * fill in their own fields from CIBPhotoFixFacts. CIB_AtcIlcIntegrate folds the highlight stretch
 * into the tone table of LUT A, so it needs the levels to be set. The shadow steps read the tone
 * table and therefore belong after the last change to it. Tables hold levels times 256, with 65280
 * as white.
 */
#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"
#include "IBGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

int IICC_drc_CalcMaxY(const CIBPhotoFixFacts& facts)
{
    int maximum = 0;
    for (int i = 0; i < std::clamp<int>(facts.outputFaceCount, 0, 10); ++i)
        maximum = std::max(maximum, facts.facePeak[i]);
    for (int b = 0; b < 36; ++b) {
        // The bright value counts for blocks of class 1 alone, while the peak counts for all 36.
        if (facts.blockClass[b] == 1)
            maximum = std::max<int>(maximum, facts.blockBright[b]);
        maximum = std::max(maximum, facts.blockPeak[b]);
    }
    return maximum;
}

int IICC_drc_CalcMaxS(const CIBPhotoFixFacts& facts)
{
    std::int64_t maximum = 0;
    for (int b = 0; b < 36; ++b) {
        const std::int64_t cb = facts.blockCb[b];
        const std::int64_t cr = facts.blockCr[b];
        // Squares are compared and the root is taken once at the end; cb = -30 and cr = 40 give
        // 50.
        maximum = std::max(maximum, cb * cb + cr * cr);
    }
    return maximum > 0 ? static_cast<int>(std::sqrt(static_cast<double>(maximum))) : 0;
}

// Percentage that falls linearly from 100 at s = 50 to 0 at s = 120; s = 85 gives 100 - 3500 / 70
// = 50.
int IICC_drc_CalcCorRatio(int s)
{
    if (s < 50)
        return 100;
    if (s > 120)
        return 0;
    return 100 - (100 * s - 5000) / 70;
}

// Neutral settings: straight tone and shadow tables, saturation 1 and an identity matrix. The
// matrix weights are 0 too, so a matrix has no effect until both are set. This also zeroes
// faceCount, so it has to run before the faces are filled in.
void CIB_IniGlmMake3DInfo(tagGLMMake3DInfo* info)
{
    for (int i = 0; i < 65536; ++i) {
        info->tone[i] = std::min(i, 65280);
        info->shadow[i] = std::min(i, 65280);
    }
    info->shadowLevel = 0;
    info->saturation = 1.0;
    info->white[0] = 95.04;
    info->white[1] = 100;
    info->white[2] = 108.89;
    info->adaptation = 1.0;
    for (int i = 0; i < 9; ++i)
        info->matrix[i] = i % 4 == 0 ? 1.0 : 0.0;
    std::fill(std::begin(info->matrixWeights), std::end(info->matrixWeights), 0.0);
    info->faceShiftCb = info->faceShiftCr = 0;
    std::fill(std::begin(info->faceWeights), std::end(info->faceWeights), 0.0);
    info->chosenY = info->chosenCb = info->chosenCr = 0;
    info->referenceLuminance = info->referenceAfterTone = info->drcTarget = 0;
    std::fill(std::begin(info->faceY), std::end(info->faceY), 0.0);
    std::fill(std::begin(info->faceCb), std::end(info->faceCb), 0.0);
    std::fill(std::begin(info->faceCr), std::end(info->faceCr), 0.0);
    info->faceCount = 0;
}

void CIB_IniGlmPrvInfo(tagGLMPRVINFO* info)
{
    for (int k = 0; k < 256; ++k)
        info->atc[k] = k * 256;
    info->highlightIn = info->shadowIn = info->highlightOut = info->shadowOut = 0;
    CIB_IniGlmMake3DInfo(&info->lutA);
    CIB_IniGlmMake3DInfo(&info->lutB);
}

// Finds the input black and white points, then moves them outwards by a strength that depends on
// scene, faces and flash. The results are written after the last check, so a throw leaves info as
// it was.
void CIB_IntelligentLevelCorrection(const CIBPhotoFixFacts& facts, tagGLMPRVINFO* info)
{
    const int m = IICC_drc_CalcMaxY(facts);
    const int B = facts.imageBright;
    const int D = facts.imageDark;
    const int R = facts.imageDarkReference;
    int d = B - m;
    const double c = d > 70 ? 0.0 : d < 20 ? 1.0 : 1 - 0.02 * (d - 20);
    // A brightest measured value close to B is used as it is, one more than 70 below gives way to
    // B, and the range between is blended. B = 245 and m = 200 give c = 0.5 and hi = 223. The
    // shadow side below works alike with R and D.
    const int hi = static_cast<int>(std::trunc(m * c + B * (1 - c) + 0.5));
    d = R - D;
    const double e = d > 50 ? 0.0 : d < 20 ? 1.0 : 1 - (d - 20) / 30.0;
    const int lo = static_cast<int>(std::trunc(R * e + D * (1 - e) + 0.5));
    const int g = IICC_drc_CalcCorRatio(IICC_drc_CalcMaxS(facts));
    // The white target is 250 for weakly coloured images and moves back to hi as chroma grows: hi
    // = 220 with g = 50 gives 235. It is never below hi.
    const int h = std::max((100 - g) * (hi - 250) / 100 + 250, hi);
    const int l = std::min(lo, 5);
    double k = 0;
    switch (facts.sceneType) {
    case 3:
    case 5:
    case 6:
        k = 1;
        break;
    case 0:
        k = 0.5;
        break;
    case 2:
    case 4:
        k = 0.2;
        break;
    default:
        k = 0;
    }
    if (facts.sceneType != 6) {
        if (facts.facesPresent) {
            const int size = facts.largestFaceSize;
            // For sizes from 5 to 50 the strength fades out: k = 0.5 with size 23 becomes 0.5 * (1
            // - 18 / 45) = 0.3.
            k = size > 50 ? 0.0 : size < 5 ? 1.0 : k * (1 - (size - 5) / 45.0);
        }
        if (facts.flashFired)
            k = 0;
    }
    const int dl = static_cast<int>(std::trunc((l - lo) * k));
    const int dh = static_cast<int>(std::trunc((h - hi) * k));
    const int half = (hi - lo) / 2;
    // Between 20 and 100 the shadow shift fades out. For lo = 60 and k = 1, dl is -55, r is 0.5,
    // lift is 27 and the output black is 33.
    const double r = lo > 100 ? 0.0 : lo < 20 ? 1.0 : (1 - 0.0125 * (lo - 20)) * k;
    const int lift = static_cast<int>(std::trunc(-dl * r));
    int so = lo <= lift ? 0 : lo - lift;
    so = std::min(so, 255);
    // The highlight rises by at most half the input span and at most 100 levels.
    const int ho = std::clamp(hi + std::min(std::min(half, 100), dh), 0, 255);
    if (so >= ho)
        throw CIBException(CIBException::kIncomplete);
    info->highlightIn = hi;
    info->shadowIn = lo;
    info->shadowOut = so;
    info->highlightOut = ho;
}

void CIB_CalcSaturationAmount(const CIBPhotoFixFacts& facts, tagGLMMake3DInfo* info)
{
    const int S = IICC_drc_CalcMaxS(facts);
    const int f = static_cast<int>(std::trunc(facts.imageChroma * 1.58775 + 0.5));
    const int type = facts.sceneType;
    double e = (type >= 2 && type <= 5) ? 1.3 : 1.0;
    const double small = f < 20 ? 1.1 : f < 30 ? 1.05 : 1.0;
    bool scaled = false;
    if (type == 0 || type == 1)
        e = small;
    else if (type == 2 || type == 4)
        scaled = !facts.flashFired;
    else if (type == 3 || type == 5)
        scaled = !(facts.exposureSeconds > 0 && facts.flashFired);
    if ((type >= 2 && type <= 5) && !scaled)
        e = small;
    // A strongly coloured image gets less gain: with e = 1.3, f = 30 gives 1.2, and both branches
    // meet at 1.1 for f = 60.
    if (scaled && e > 1)
        e = f > 60 ? (e - 1) / 3 + 1 : (90 - f) * (e - 1) / 90 + 1;
    if (facts.facesPresent && e > 1.1)
        e = 1.1;
    // Keeps the strongest block chroma at about 80 without going below a factor of 1: S = 70 with
    // e = 1.3 would reach 91, so e becomes 80 / 70.
    if (e * S > 80)
        e = std::max(80.0 / S, 1.0);
    info->saturation = e;
}

void CIB_CalcFaceColorOptAmount(const CIBPhotoFixFacts& facts, tagGLMMake3DInfo* info)
{
    const int strength = facts.faceColourStrength;
    auto clear = [info] {
        info->faceShiftCb = info->faceShiftCr = 0;
        std::fill(std::begin(info->faceWeights), std::end(info->faceWeights), 0.0);
    };
    if (!facts.facesPresent || info->faceCount <= 0 || strength == 0) {
        clear();
        return;
    }
    int chosen = -1;
    double best = 255;
    for (int i = 0; i < std::min(info->faceCount, 10); ++i) {
        // Distance to the target colour (-17, 22); the nearest face wins, and the first one on a
        // tie.
        const double distance = std::hypot(info->faceCb[i] + 17, info->faceCr[i] - 22);
        if (distance < best) {
            best = distance;
            chosen = i;
        }
    }
    if (chosen < 0) {
        clear();
        return;
    }
    info->chosenY = info->faceY[chosen];
    info->chosenCb = info->faceCb[chosen];
    info->chosenCr = info->faceCr[chosen];
    const CIBPoint P{static_cast<int>(std::trunc(info->chosenCb)), static_cast<int>(std::trunc(info->chosenCr))};
    const CIBPoint region[4] = {{-18, 14}, {-7, 10}, {-12, 26}, {-29, 32}};
    bool inside = true;
    for (int i = 0; i < 4; ++i)
        inside = inside && IBQuadrangle_IsPointRightSide(P, region[i], region[(i + 1) % 4]);
    // No shift for a face already inside the target region, or with more chroma than the target
    // itself, as 17² + 22² = 773.
    if (inside || std::hypot(info->chosenCb, info->chosenCr) > std::sqrt(773.0)) {
        clear();
        return;
    }
    double shiftCb = -17 - info->chosenCb;
    double shiftCr = 22 - info->chosenCr;
    const double length = std::hypot(shiftCb, shiftCr);
    // Shortens the shift to length 20 and keeps its direction: a face at (3, 7) needs (-20, 15),
    // length 25, and gets (-16, 12).
    if (length > 20) {
        shiftCb = shiftCb * 20 / length;
        shiftCr = shiftCr * 20 / length;
    }
    info->faceShiftCb = shiftCb;
    info->faceShiftCr = shiftCr;
    const double yf = info->chosenY;
    const int n = std::clamp(static_cast<int>(std::trunc(yf)), 0, 255);
    for (int i = 0; i < 256; ++i)
        info->faceWeights[i] = 0;
    // The weights rise from 0 at black to about 1 at the face's luma and fall back to 0 at 255. A
    // luma of 0 skips this loop and 255 skips the next, which avoids dividing by zero.
    for (int i = 0; i < n; ++i)
        info->faceWeights[i] = i / yf;
    if (n != 255) {
        for (int i = n; i < 256; ++i)
            info->faceWeights[i] = (i - 255) / (yf - 255);
    }
    for (double& weight : info->faceWeights)
        weight *= strength / 100.0;
}

void CIB_AtcIlcIntegrate(tagGLMPRVINFO* info)
{
    if (info->highlightIn <= 0)
        throw CIBException(CIBException::kIncomplete);
    const double r = static_cast<double>(info->highlightOut) / info->highlightIn;
    // Needs its own buffer, since the loop reads tone entries at other indices than it writes.
    // With highlights 200 to 250, level 100 takes the tone of level 125. A second call would
    // stretch again.
    std::vector<std::int32_t> stretched(65536);
    for (int i = 0; i < 65536; ++i) {
        const double at = i * r;
        const int index = at <= 0 ? 0 : at > 65280 ? 65280 : static_cast<int>(at);
        stretched[i] = info->lutA.tone[index];
    }
    std::copy(stretched.begin(), stretched.end(), info->lutA.tone);
}

namespace {

// The straight line through (65280, 65280) that sends tone[k] to v; left as
// it is when tone[k] is already white (the line would divide by zero).
void shadowLine(tagGLMMake3DInfo* info, int k, int v)
{
    if (k < 0 || k >= 65280 || info->tone[k] >= 65280)
        return;
    // The shadow table is indexed by levels after the tone curve, so the line is anchored at
    // tone[k]. With tone[k] = 5120 and v = 2560, a is about 1.043 and entry 5120 becomes 2560.
    const double a = static_cast<double>(65280 - v) / (65280 - info->tone[k]);
    for (int i = 0; i < 65536; ++i) {
        const double value = std::clamp(i * a + (1 - a) * 65280, 0.0, 65280.0);
        info->shadow[i] = static_cast<int>(std::trunc(value + 0.5));
    }
}

} // namespace

void ShadowControlLutA(tagGLMMake3DInfo* info, int shadowInput)
{
    shadowLine(info, shadowInput * 256, info->shadowLevel * 256);
}

void ShadowControlLutB(tagGLMMake3DInfo* info)
{
    // Brings the level that the tone table made of shadowLevel back to shadowLevel.
    shadowLine(info, info->shadowLevel * 256, info->shadowLevel * 256);
}
