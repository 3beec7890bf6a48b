/*
 * Turns the histograms counted for a page into a pair of measures per colour sample and picks a
 * document type code from them. For one sample, the density heap and the two edge heaps are
 * described first; the edge heaps' mean logs then set the level at which the density width is
 * taken, and that width scales the line slope fitted to each edge heap. PluvDecide works on the
 * measures alone and takes the first rule that fits. Heaps and descriptions are shared static
 * state, so counting must come before measuring, and a later measurement of the same colours
 * overwrites the descriptions.
 */
#include "PluvDecision_p.h"

#include "PluvState_p.h"
#include "PluvStatistics_p.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFractions[7] = {0.1, 0.2, 0.4, 0.5, 0.6, 0.8, 0.9};
// Indexes into kFractions and Position alike: 0.2, 0.4, 0.6 and 0.8 bound the three slope
// segments, so a change to the fraction list must move these too.
constexpr int kAt20 = 1;
constexpr int kAt40 = 2;
constexpr int kAt60 = 4;
constexpr int kAt80 = 5;

// One description per heap, kept until the next decision.
tagHEAP_LOG_INFO HeapInfoDensityM, HeapInfoEdgeMx, HeapInfoEdgeMy;
tagHEAP_LOG_INFO HeapInfoDensityR, HeapInfoEdgeRx, HeapInfoEdgeRy;
tagHEAP_LOG_INFO HeapInfoDensityG, HeapInfoEdgeGx, HeapInfoEdgeGy;
tagHEAP_LOG_INFO HeapInfoDensityB, HeapInfoEdgeBx, HeapInfoEdgeBy;

// The fraction difference times Sum is the area between two positions; divided by their distance
// it is the mean floored height there, from which the log of the sample count is taken. With Sum
// 100, fractions 0.2 and 0.4 at positions 10 and 20, and LogSamples 4, the result is 20 / 10 - 4 =
// -2.
double segmentSlope(const tagHEAP_LOG_INFO& info, int a, int b)
{
    return (kFractions[b] - kFractions[a]) * info.Sum / (info.Position[b] - info.Position[a]) - info.LogSamples;
}

struct SampleHeaps {
    const std::uint32_t* density;
    const std::uint32_t* edgeX;
    const std::uint32_t* edgeY;
    std::uint32_t samplesX;
    std::uint32_t samplesY;
    tagHEAP_LOG_INFO* densityInfo;
    tagHEAP_LOG_INFO* xInfo;
    tagHEAP_LOG_INFO* yInfo;
};

// kx and ky of one colour sample; false when a heap could not be described.
bool measureSample(const SampleHeaps& s, std::uint32_t pixels, double logFloor, double* kx, double* ky)
{
    // The call stands before && so that all three heaps are described even after one fails,
    // because the steps below read all three records. When the result is false, kx and ky carry no
    // meaning.
    bool described = CharacterizeHeapOnLog(s.density, pixels, s.densityInfo, logFloor) == 0;
    described = CharacterizeHeapOnLog(s.edgeX, s.samplesX, s.xInfo, logFloor) == 0 && described;
    described = CharacterizeHeapOnLog(s.edgeY, s.samplesY, s.yInfo, logFloor) == 0 && described;

    const double nx = s.samplesX;
    const double ny = s.samplesY;
    // Mean of the two edge levels weighted by sample count, capped at the density heap's own mean.
    // With 100 samples at 2.0 and 300 at 3.0 it is 2.75, and a density mean of 2.5 lowers it to
    // 2.5.
    double level = (nx * s.xInfo->MeanLog + ny * s.yInfo->MeanLog) / (nx + ny);
    if (level > s.densityInfo->MeanLog)
        level = s.densityInfo->MeanLog;
    SeekRangeOverHeap(s.density, level, s.densityInfo);
    // RangeWidth is set by the SeekRangeOverHeap call just above. A density range of all 256 bins
    // multiplies the fitted slope by 64, one of 128 bins by 32.
    const double width = s.densityInfo->RangeWidth;
    *kx = EstimeteLine_K(s.xInfo) * 64.0 * width / 256.0;
    *ky = EstimeteLine_K(s.yInfo) * 64.0 * width / 256.0;
    return described;
}

bool allAbove(const PluvMeasures& m, double t)
{
    // The negated comparison makes a measure that is not a number fail the test; allBelow does the
    // same, so such a measure counts as neither above nor below.
    for (int c = 0; c < m.colors; ++c) {
        if (!(m.kx[c] > t) || !(m.ky[c] > t))
            return false;
    }
    return true;
}

bool allBelow(const PluvMeasures& m, double t)
{
    for (int c = 0; c < m.colors; ++c) {
        if (!(m.kx[c] < t) || !(m.ky[c] < t))
            return false;
    }
    return true;
}

bool anyBelow(const PluvMeasures& m, double t)
{
    for (int c = 0; c < m.colors; ++c) {
        if (m.kx[c] < t || m.ky[c] < t)
            return true;
    }
    return false;
}

} // namespace

std::uint8_t CharacterizeHeapOnLog(const std::uint32_t* heap, std::uint32_t sampleCount, tagHEAP_LOG_INFO* info,
    double logFloor)
{
    tagHEAP_LOG_INFO& d = *info;
    d.LogSamples = std::log10(static_cast<double>(sampleCount));
    // Bins at or below the floor add no height. With 1000000 samples and a logFloor of 4 the floor
    // is 2, so a bin of 1000 counts has height 1 and a bin of 100 has height 0.
    d.Floor = std::max(0.0, d.LogSamples - logFloor);

    d.First = 255;
    for (int j = 0; j < 256; ++j) {
        if (heap[j] != 0) {
            d.First = j;
            break;
        }
    }
    double logs[256] {};
    double heights[256] {};
    d.Sum = 0;
    d.Last = 255;
    double logTotal = 0;
    int nonEmpty = 0;
    bool anyBin = false;
    for (int j = d.First; j < 256; ++j) {
        logs[j] = heap[j] != 0 ? std::log10(static_cast<double>(heap[j])) : 0.0;
        heights[j] = std::max(0.0, logs[j] - d.Floor);
        d.Sum += heights[j];
        if (heap[j] != 0) {
            d.Last = j;
            anyBin = true;
            logTotal += logs[j];
            ++nonEmpty;
        }
    }
    if (!anyBin)
        d.Last = 255;
    // The mean uses the unfloored logs. For an empty heap it is 0 / 0, not a number, which
    // SeekRangeOverHeap turns into an empty range. First and Last are then both 255, so the
    // function returns before it writes positions or slopes.
    d.MeanLog = logTotal / nonEmpty;
    if (d.First == d.Last)
        return kHeapSingleBin;

    bool placed[7] {};
    double before = 0;
    for (int j = d.First; j <= d.Last; ++j) {
        // Walks the running sum of heights and interpolates inside the bin where a target falls.
        // If 3 is summed before bin 10, its height is 2 and the target is 4, the position is 10 +
        // 1 / 2 = 10.5. A target exactly on a bin's upper edge needs the equality case, since the
        // other test excludes both ends.
        const double after = before + heights[j];
        for (int f = 0; f < 7; ++f) {
            if (placed[f])
                continue;
            const double target = kFractions[f] * d.Sum;
            if (target == after) {
                d.Position[f] = j + 1;
                placed[f] = true;
            } else if (target > before && target < after) {
                d.Position[f] = j + (target - before) / heights[j];
                placed[f] = true;
            }
        }
        before = after;
    }
    for (bool p : placed) {
        if (!p)
            return kHeapUnplaced;
    }
    // Maps the bin edges 0..256 onto 0..255. It must precede the slopes, which divide by
    // differences of these positions.
    for (double& p : d.Position)
        p *= 255.0 / 256.0;
    d.Slope2040 = segmentSlope(d, kAt20, kAt40);
    d.Slope4060 = segmentSlope(d, kAt40, kAt60);
    d.Slope6080 = segmentSlope(d, kAt60, kAt80);
    return 0;
}

// Least-squares slope of the segment slopes over the segment midpoints, for three points.
// Midpoints 1, 2, 3 with slopes 2, 4, 6 give (3 * 28 - 6 * 12) / (3 * 14 - 36) = 2.
double EstimeteLine_K(const tagHEAP_LOG_INFO* info)
{
    const double x[3] = {(info->Position[kAt20] + info->Position[kAt40]) / 2,
        (info->Position[kAt40] + info->Position[kAt60]) / 2, (info->Position[kAt60] + info->Position[kAt80]) / 2};
    const double y[3] = {info->Slope2040, info->Slope4060, info->Slope6080};
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = 0; i < 3; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    return (3 * sxy - sx * sy) / (3 * sxx - sx * sx);
}

double SeekRangeOverHeap(const std::uint32_t* heap, double level, tagHEAP_LOG_INFO* info)
{
    const double threshold = std::pow(10.0, level);
    // A level that is not a number, or beyond any count, leaves no bin; a
    // negative one lets every bin reach it.
    std::uint32_t t = 0;
    if (!(threshold >= 0.0))
        t = UINT32_MAX;
    else if (threshold < 4294967295.0)
        t = static_cast<std::uint32_t>(threshold);
    else
        t = UINT32_MAX;
    info->RangeLevel = level;
    info->RangeThreshold = t;
    // These starting values give width 0 when no bin reaches the threshold. Otherwise the width
    // spans gaps too: bins 10 and 50 alone give 41.
    info->RangeFirst = 0;
    info->RangeLast = -1;
    bool found = false;
    for (int j = 0; j < 256; ++j) {
        if (heap[j] >= t) {
            if (!found)
                info->RangeFirst = j;
            found = true;
            info->RangeLast = j;
        }
    }
    info->RangeWidth = static_cast<float>(info->RangeLast - info->RangeFirst + 1);
    return level;
}

PluvMeasures PluvMeasureHeaps(int colors, double logFloor)
{
    PluvMeasures m;
    m.colors = colors;
    if (colors == 1) {
        const SampleHeaps grey {HeapDensityM, HeapEdgeMx, HeapEdgeMy, SampleOfEdgeMx, SampleOfEdgeMy,
            &HeapInfoDensityM, &HeapInfoEdgeMx, &HeapInfoEdgeMy};
        m.described = measureSample(grey, SampleOfDensityMONO, logFloor, &m.kx[0], &m.ky[0]);
        return m;
    }
    const SampleHeaps samples[3] = {
        {HeapDensityR, HeapEdgeRx, HeapEdgeRy, SampleOfEdgeRx, SampleOfEdgeRy, &HeapInfoDensityR, &HeapInfoEdgeRx,
            &HeapInfoEdgeRy},
        {HeapDensityG, HeapEdgeGx, HeapEdgeGy, SampleOfEdgeGx, SampleOfEdgeGy, &HeapInfoDensityG, &HeapInfoEdgeGx,
            &HeapInfoEdgeGy},
        {HeapDensityB, HeapEdgeBx, HeapEdgeBy, SampleOfEdgeBx, SampleOfEdgeBy, &HeapInfoDensityB, &HeapInfoEdgeBx,
            &HeapInfoEdgeBy},
    };
    // The measuring call comes before && so that a failed colour does not skip the ones after it.
    for (int c = 0; c < 3; ++c)
        m.described = measureSample(samples[c], SampleOfDensityRGB, logFloor, &m.kx[c], &m.ky[c]) && m.described;
    return m;
}

// The order of the rules matters, as the first match returns. The 0x1000 group needs all measures
// above some threshold and the 0x3000 group needs all below one, so a measure that is not a number
// ends in 0x2000.
std::uint16_t PluvDecide(const PluvMeasures& m, const PluvThresholds& thresholds)
{
    if (!m.described)
        return 0xF000;
    const double t1 = thresholds.t[0], t2 = thresholds.t[1], t3 = thresholds.t[2];
    const double t4 = thresholds.t[3], t5 = thresholds.t[4];
    const double twiceT2 = static_cast<float>(thresholds.t[1] + thresholds.t[1]);
    double sumX = 0, sumY = 0;
    for (int c = 0; c < m.colors; ++c) {
        sumX += m.kx[c];
        sumY += m.ky[c];
    }
    const double kx = sumX / m.colors;
    const double ky = sumY / m.colors;

    if (allAbove(m, t1))
        return 0x1001;
    if (allAbove(m, t2))
        return 0x1000;
    bool everySampleHasOneAbove = true;
    bool someSampleHasBothAbove = false;
    for (int c = 0; c < m.colors; ++c) {
        everySampleHasOneAbove = everySampleHasOneAbove && (m.kx[c] > t2 || m.ky[c] > t2);
        someSampleHasBothAbove = someSampleHasBothAbove || (m.kx[c] > t2 && m.ky[c] > t2);
    }
    // One strong direction can make up for a weaker one. With T2 = 3 and T3 = 1, a grey sample of
    // kx 5 and ky 2 passes, since 7 > 6 and both exceed 1.
    if (everySampleHasOneAbove && kx + ky > twiceT2 && allAbove(m, t3))
        return 0x1000;
    // This can match only with several colours: for a single sample the means are the measures
    // themselves, and the test against T2 above would already have returned.
    if (kx > t2 && ky > t2 && someSampleHasBothAbove && allAbove(m, t3))
        return 0x1000;
    if (allBelow(m, t5))
        return 0x3001;
    bool everyXBelowT3 = true;
    bool everyYBelowT3 = true;
    for (int c = 0; c < m.colors; ++c) {
        everyXBelowT3 = everyXBelowT3 && m.kx[c] < t3;
        everyYBelowT3 = everyYBelowT3 && m.ky[c] < t3;
    }
    if (everyXBelowT3 || everyYBelowT3)
        return allBelow(m, t2) ? 0x3000 : 0x2000;
    return allBelow(m, t2) && anyBelow(m, t4) ? 0x3000 : 0x2000;
}

namespace {

std::uint8_t recognize(int colors, std::uint16_t* type)
{
    // Ratio[0] is the log floor; Ratio[1] to Ratio[5] become T1 to T5 in that order.
    const tagPLUV_PARAMS& p = IPPforPLUV;
    const PluvMeasures measures = PluvMeasureHeaps(colors, p.Ratio[0]);
    *type = PluvDecide(measures, PluvThresholds {{p.Ratio[1], p.Ratio[2], p.Ratio[3], p.Ratio[4], p.Ratio[5]}});
    return 0;
}

} // namespace

std::uint8_t AdaptiveGammaDocumentRecognize_MONO(const tagPLUV_IMAGE_INFO* /*imageInfo*/, std::uint16_t* type)
{
    return recognize(1, type);
}

std::uint8_t AdaptiveGammaDocumentRecognize_RGB(const tagPLUV_IMAGE_INFO* /*imageInfo*/, std::uint16_t* type)
{
    return recognize(3, type);
}

std::uint8_t PluvMeasureImage(const tagPLUV_IMAGE_INFO& info, const void* pixels, double logFloor,
    PluvMeasures* measures)
{
    if (const std::uint8_t check = PluvCheckImage(0, info))
        return check;
    if (!PluvObtainWorkStorage())
        return kPluvNoStorage;
    // The heaps must be counted before they are measured, and the work storage is released after
    // the measures are stored. On either early return above, *measures is left unwritten.
    PluvCountHeaps(info, pixels);
    *measures = PluvMeasureHeaps(info.Colors, logFloor);
    PluvReleaseWorkStorage();
    return 0;
}
