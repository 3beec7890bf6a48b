/*
 * Turns a scanned image into tone tables, one per colour, and a result word for the curve used.
 * generate gets a type from the recognition stage, fetches base tables into BaseGammaBuffer, then
 * either copies these out or has buildCurves write new ones. Curves drawn from the density heaps
 * need the heaps rebuilt first. Parameters, heaps and table shape sit in shared static storage, so
 * calls must not overlap.
 */
#include "PLUVGamma.h"

#include "FixedRecord.h"
#include "PluvParameterData_p.h"
#include "PluvState_p.h"
#include "PluvStatistics_p.h"
#include "PluvToneCurves_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kBaseTablesRefused = 81;
// Returned when no table is written, because an output pointer is missing, the colour count is
// neither 1 nor 3, or a copy was due and the base tables were refused.
constexpr std::uint8_t kNoTables = 240;

// The shape of the tables being generated.
std::uint32_t GenerateGammaUnitSize = 0;
std::uint32_t GenerateGammaTableSize = 0;
std::uint32_t GenerateGammaUnitRange = 0;
std::uint32_t GenerateNumberOfGammaTable = 0;
std::uint16_t RequestedGammaInputBits = 0;
std::uint16_t RequestedGammaOutputBits = 0;
std::uint16_t RequestedGammaColors = 0;

// log10 of the square root of 2. A level with one sample has a log of 0 and falls below it; two
// samples give about 0.301 and pass.
constexpr double kLogOfRootTwo = 0.1505149978319906;

std::array<std::uint32_t, 21> settingsAt(std::uint32_t first)
{
    std::array<std::uint32_t, 21> settings {};
    for (std::uint32_t k = 0; k < 21; ++k)
        settings[k] = RecordGammaWord(IPPforPLUV, first + 4 * k);
    return settings;
}

// What the curve builders share during one call. The pointers refer to BaseGammaBuffer and the
// caller's output, so nothing is owned. With one colour the spare entries repeat the first table,
// and the loops stop at colors.
struct Generation {
    const tagPLUV_IMAGE_INFO& info;
    const tagPLUV_MONITOR_REQUEST* monitor;
    const std::uint16_t* base[3];
    ToneTable tables[3];
    int colors;

    void rebuildHeaps(std::uint8_t baseClass) const
    {
        if (colors == 1)
            UpdateHeapDensity_With2ndBase_MONO(baseClass, base[0]);
        else
            UpdateHeapDensity_With2ndBase_RGB(baseClass, base);
    }
    void monitorEach() const
    {
        for (int t = 0; t < colors; ++t)
            EffectMonitorGamma(monitor, tables[t]);
    }
    // Table 1 through the monitor gamma, then copied into tables 2 and 3.
    void monitorFirstAndCopy() const
    {
        // The monitor gamma has to be applied before copying, or tables 2 and 3 would lack it.
        EffectMonitorGamma(monitor, tables[0]);
        for (int t = 1; t < colors; ++t)
            std::memcpy(tables[t].bytes, tables[0].bytes, std::size_t(tables[0].size) * tables[0].unit);
    }
    // The largest (or smallest) of the base tables' values at an index.
    double baseValue(std::int64_t index, bool largest) const
    {
        // Callers may pass an index just outside the table: shadow 0 gives 0 * 256 - 127 = -127,
        // which is read as index 0.
        const std::size_t i = std::size_t(std::clamp<std::int64_t>(index, 0, 65535));
        double value = base[0][i];
        for (int t = 1; t < colors; ++t)
            value = largest ? std::max(value, double(base[t][i])) : std::min(value, double(base[t][i]));
        return value;
    }
};

// The document curve; returns whether the density range was widened.
bool documentCurve(const Generation& g)
{
    const tagPLUV_PARAMS& p = IPPforPLUV;
    const std::uint32_t* heap = HeapDensityW;
    const double n = SampleOfDensityW;
    // a and b are sample counts of at least 1. With n = 1000, a = 20 and b = 10, lo is the first
    // level where the running count reaches 10 and hi the first where it reaches 980.
    const double a = double(std::max<std::int64_t>(1, PluvTruncate(RecordGammaWord(p, 0x070) * n * p.Ratio[7], 0, INT32_MAX)));
    const double b = double(std::max<std::int64_t>(1, PluvTruncate(RecordGammaWord(p, 0x074) * n * p.Ratio[7], 0, INT32_MAX)));
    std::int64_t lo = 255, hi = 255;
    double cumulative = 0;
    bool loFound = false, hiFound = false;
    for (int level = 0; level < 256; ++level) {
        cumulative += heap[level];
        if (!loFound && cumulative >= b) {
            lo = level;
            loFound = true;
        }
        if (!hiFound && cumulative >= n - a) {
            hi = level;
            hiFound = true;
        }
    }
    // Moves limits that are equal or adjacent to at least two steps apart, within 0..255: 120 and
    // 121 become 119 and 122, 0 and 1 become 0 and 2, 255 and 255 become 253 and 255.
    auto widen = [](std::int64_t* low, std::int64_t* high) {
        if (*high > *low + 1)
            return;
        if (*high < 255) {
            --*low;
            ++*high;
        } else {
            *low = 253;
            *high = 255;
        }
        if (*low < 0) {
            *low = 0;
            *high = 2;
        }
    };
    widen(&lo, &hi);

    double logs[256] {};
    double total = 0;
    for (std::int64_t level = lo; level <= hi; ++level) {
        logs[level] = heap[level] ? std::log10(double(heap[level])) : 0.0;
        total += logs[level];
    }
    std::int64_t lo2 = 0, hi2 = 255, median = lo, reaching = hi;
    double running = 0;
    bool reached = false;
    for (std::int64_t level = lo; level <= hi; ++level) {
        running += logs[level];
        if (running < kLogOfRootTwo)
            lo2 = level;
        if (logs[level] > kLogOfRootTwo)
            hi2 = level;
        // median ends on the last level before half the total is reached and reaching on the first
        // level at or past it, so the two enclose the halfway point.
        if (running < total / 2)
            median = level;
        else if (!reached) {
            reaching = level;
            reached = true;
        }
    }
    widen(&lo2, &hi2);
    const double lm = logs[median], lk = logs[reaching];
    // Each level is weighted by the other's log: 100 and 101 with logs 1 and 3 give (300 + 101) /
    // 4 = 100.25. Two zero logs give 0 / 0, and the plain average takes over.
    double mid = (median * lk + reaching * lm) / (lm + lk);
    if (!std::isfinite(mid))
        mid = (median + reaching) / 2.0;

    lo2 = std::max<std::int64_t>(lo2, 0);
    hi2 = std::min<std::int64_t>(hi2, 255);
    if (lo2 >= hi2) {
        lo2 = 0;
        hi2 = 255;
    }
    bool widened = false;
    // True when hi2 - lo2 is 126 or less; the span is then stretched to 127 on the side with more
    // room. 100 and 150 leave 105 above and 100 below, so hi2 becomes 227.
    if ((255 - hi2) + lo2 >= 129) {
        widened = true;
        if (255 - hi2 > lo2)
            hi2 = lo2 + 127;
        else
            lo2 = hi2 - 127;
    }
    const std::int64_t midI = std::clamp<std::int64_t>(PluvTruncate(mid + 0.5, 0, 255), lo2, hi2);
    double parts[4] {};
    for (std::int64_t level = lo2; level <= hi2; ++level) {
        const int part = level <= (lo2 + midI) / 2 ? 0 : level <= midI ? 1 : level <= (hi2 + midI) / 2 ? 2 : 3;
        parts[part] += logs[level];
    }
    const double sum = parts[0] + parts[1] + parts[2] + parts[3];
    // The share of the two outer parts sets gamma: a share of 0.25 with a word of 50 gives 1 /
    // 0.25^0.5 = 2. With no logs at all and a positive word the quotient is infinite, and gamma
    // falls back to 1.
    double gamma = 1.0 / std::pow((parts[0] + parts[3]) / (sum == 0 ? 1.0 : sum), RecordGammaWord(p, 0x068) / 100.0);
    gamma = std::isfinite(gamma) ? std::clamp(gamma, 1 / 2.8, 2.8) : 1.0;
    const double contrast = RecordGammaWord(p, 0x06C);
    // 100 is neutral: 50 gives an exponent of 1.5, 100 gives 1, 200 gives 0.5. Zero takes the
    // first form, so there is no division by zero.
    const double c2 = contrast < 100 ? (200 - contrast) / 100 : 100 / contrast;

    const ToneTable& table = g.tables[0];
    const double scale = table.unit == 2 ? 256.0 : 1.0;
    const double low = lo2 * scale, middle = midI * scale, high = hi2 * scale;
    const double range = table.range;
    const double span = high - low == 0 ? 1.0 : high - low;
    const double midOut = std::trunc((middle - low) * range / span);
    for (std::uint32_t k = 0; k < table.size; ++k) {
        const double x = table.level(k);
        if (x <= low) {
            table.set(k, 0);
            continue;
        }
        if (x >= high) {
            table.set(k, range);
            continue;
        }
        double v;
        if (x < middle)
            v = std::pow((x - low) / (middle - low == 0 ? 1.0 : middle - low), gamma) * midOut * range;
        else
            v = (range - std::pow((high - x) / (high - middle == 0 ? 1.0 : high - middle), gamma) * (range - midOut)) * range;
        // Above 0 here, since levels at or below low have already been handled, so dividing by t
        // is possible.
        const double t = x - low;
        table.set(k, std::trunc(std::pow(t / span, c2) * v / t));
    }
    g.monitorFirstAndCopy();
    return widened;
}

// Kinds with the ver11 analysis: the analysis, then a builder on each table.
std::uint16_t ver11Curves(const Generation& g, std::uint32_t settingsFirst, bool throughBase, bool photoCurve)
{
    const tagPLUV_PARAMS& p = IPPforPLUV;
    const std::array<std::uint32_t, 21> settings = settingsAt(settingsFirst);
    const double scale = p.GammaRatio;
    const Ver11Result r = AnalyzeGammaPhoto_ver11(HeapDensityW2, SampleOfDensityW2, scale, settings);
    const CurveLevels levels {double(r.end), double(r.first), double(r.high), double(r.low), double(r.knee), double(r.toe)};
    // The strengths of shoulder and toe follow the run's 21 settings.
    const double shoulder = RecordGammaWord(p, settingsFirst + 84);
    const double toe = RecordGammaWord(p, settingsFirst + 88);
    for (int t = 0; t < g.colors; ++t) {
        if (throughBase)
            AdaptiveGammaPhotoCalulateType4(levels, r.exponent, scale, shoulder, toe, g.base[t], g.tables[t]);
        else if (photoCurve)
            AdaptiveGammaPhotoCalulateType3(levels, r.exponent, scale, shoulder, toe, g.tables[t]);
        else
            AdaptiveGammaCMM_CalulateType3(levels, r.exponent, scale, shoulder, toe, g.tables[t]);
    }
    g.monitorEach();
    return r.code;
}

// Uses no density analysis. Classes 0x11 and 0x22 run through each base table, between the
// smallest value at index 0 and the largest at 65407, which is 255 * 256 + 127.
void thruVer10(const Generation& g, std::uint8_t baseClass)
{
    for (int t = 0; t < g.colors; ++t) {
        if (baseClass == 0x11 || baseClass == 0x22)
            AdaptiveGammaThruCalulateType2(g.baseValue(65407, true), g.baseValue(0, false), g.base[t], g.tables[t]);
        else
            AdaptiveGammaThruCalulateType1(g.tables[t]);
    }
    g.monitorEach();
}

// Builds the curves of the type's kind; returns the answer's Result.
std::uint16_t buildCurves(const Generation& g, std::uint16_t type)
{
    const tagPLUV_PARAMS& p = IPPforPLUV;
    // The top four bits win when set: 0x1001 is kind 0x1000, while 0x0080 has none and is looked
    // up by its 0x00F0 bits. 0xF000 matches no case and takes the default.
    const std::uint16_t kind = (type & 0xF000) ? (type & 0xF000) : (type & 0x00F0);
    // Adding 0x100 tells this analysis apart from ver10 in Result: type 0x2000 with code 5 gives
    // 0x2105, where ver10 gives 0x2005.
    auto ver11Result = [&](std::uint16_t code) { return std::uint16_t((type & 0xF000) + (code & 0xFF) + 0x100); };
    switch (kind) {
    case 0x1000: {
        g.rebuildHeaps(0x33);
        const bool widened = documentCurve(g);
        // The low bits of the type are dropped, so 0x1001 reports 0x1000, or 0x1008 when the range
        // was widened.
        return std::uint16_t((type & 0xFE00) | (widened ? 8 : 0));
    }
    case 0x2000: {
        const std::uint8_t baseClass = p.SecondBaseClass[2];
        g.rebuildHeaps(baseClass);
        const bool throughBase = baseClass == 0x11 || baseClass == 0x22;
        if (GammaAlgorithmOther == 1) {
            const Ver10Result r = AnalyzeGammaPhoto_ver10(HeapDensityW, SampleOfDensityW, RecordGammaWord(p, 0x078),
                RecordGammaWord(p, 0x07C), 0, RecordGammaWord(p, 0x080), RecordGammaWord(p, 0x084), p.Ratio[6]);
            for (int t = 0; t < g.colors; ++t) {
                // Highlight 200 reads the base tables at index 51327 and shadow 20 at 4993. The
                // colours share these limits, while each is drawn through its own base table.
                if (throughBase)
                    AdaptiveGammaPhotoCalulateType2(g.baseValue(std::int64_t(r.highlight) * 256 + 127, true),
                        g.baseValue(std::int64_t(r.shadow) * 256 - 127, false), g.base[t], g.tables[t], r.exponent);
                else
                    AdaptiveGammaPhotoCalulateType1(r.highlight * 256.0, r.shadow * 256.0, g.tables[t], r.exponent);
            }
            g.monitorEach();
            return std::uint16_t((type & 0xF000) | (r.code & 0xFF));
        }
        return ver11Result(ver11Curves(g, 0x110, throughBase, true));
    }
    case 0x0080: {
        const std::uint8_t baseClass = p.SecondBaseClass[3];
        g.rebuildHeaps(baseClass);
        if (GammaAlgorithmThru == 1) {
            thruVer10(g, baseClass);
            return std::uint16_t((type & 0xF000) | 0xE0);
        }
        const bool photoCurve = baseClass == 0x11 || baseClass == 0x22;
        return ver11Result(ver11Curves(g, 0x1B0, false, photoCurve));
    }
    case 0x00A0:
        for (int t = 0; t < g.colors; ++t)
            AdaptiveGammaThruCalulateType2(65535, 0, g.base[t], g.tables[t]);
        g.monitorEach();
        return type;
    case 0x00C0:
        g.rebuildHeaps(0x33);
        if (GammaAlgorithmCMM == 1) {
            thruVer10(g, 0x33);
            return std::uint16_t((type & 0xF000) | 0xE0);
        }
        return ver11Result(ver11Curves(g, 0x210, false, false));
    default:
        AdaptiveGammaThruCalulateType1(g.tables[0]);
        g.monitorFirstAndCopy();
        return type;
    }
}

std::uint8_t generate(const std::uint8_t* modeByte, const char* model, const tagPLUV_IMAGE_INFO* imageInfo,
    const void* pixels, const tagPLUV_TYPE_REQUEST* typeRequest, const tagPLUV_MONITOR_REQUEST* monitor,
    tagPLUV_GAMMA_INFO* gammaInfo, void* tables, std::uint32_t parameterSize, const void* parameterData)
{
    if (!imageInfo)
        return kPluvBadDevice;
    if (!modeByte)
        return kPluvBadMode;
    const tagPLUV_IMAGE_INFO& info = *imageInfo;
    // A working copy: the request and the recognition stage may change it, while the caller's byte
    // is read again for Result.
    std::uint8_t mode = *modeByte;
    bool undecidedByRequest = false;
    if (mode == 0 && typeRequest) {
        switch (typeRequest->RequestedType) {
        case 0: break;
        case 1: case 0x1000: mode = 1; break;
        case 2: case 0x2000: mode = 2; break;
        case 3: case 0x3000: mode = 4; break;
        default: undecidedByRequest = true; break;
        }
    }
    const bool photographDevice = PluvIsPhotographDevice(info.Device);

    std::uint8_t recognition = 0;
    std::uint16_t type = 0;
    bool mayGenerate = false;
    if (photographDevice) {
        // As recognition: a photograph device needs neither parameters nor pixels.
        mode = 4;
        type = 0x3000;
        SecondBaseGammaSelected = IPPforPLUV.SecondBaseIndex[0];
        if (!PluvObtainWorkStorage())
            return kPluvNoStorage;
    } else {
        std::uint32_t entryWord = 0;
        // Loading and range selection come before the work storage, so their error returns have
        // nothing to release.
        if (const std::uint8_t code = LoadParameterOfPLUV(model, imageInfo, &IPPforPLUV, &entryWord, parameterSize, parameterData))
            return code;
        std::int32_t rangeCount = 0, rangeIndex = 0;
        if (SelectParameterOfPLUV(imageInfo, &rangeCount, &rangeIndex) != 0)
            return kPluvNoRange;
        if (!PluvObtainWorkStorage())
            return kPluvNoStorage;
        recognition = PluvRecognitionStage(&mode, info, pixels, &type);
        if (recognition == 0) {
            mayGenerate = true;
            if (undecidedByRequest)
                type = 0xF000;
        } else if (PluvIsNotJudged(recognition)) {
            // Not judged counts as success, but mayGenerate stays false, so the caller gets the
            // base tables.
            recognition = 0;
            type = 0;
        }
    }
    std::uint16_t result = type;

    // The base tables: identity tables of 65536 two-byte entries.
    tagL2BG_GAMMA_REQUEST baseRequest {8, info.Device, SecondBaseGammaSelected, info.Colors, info.ColorOrder, 16, 16, 0, 0x60000};
    tagL2BG_GAMMA_INFO baseInfo {};
    std::uint32_t baseBytes = 0;
    // The code below steps through BaseGammaBuffer in strides of 65536 two-byte entries, so any
    // other shape is refused. Three colours need exactly 3 * 131072 = 393216 bytes.
    const bool baseAccepted = GetSecondBaseGammaLUT(model, &baseRequest, &baseInfo, &baseBytes, BaseGammaBuffer, 0, nullptr) == 0
        && baseInfo.UnitSize == 2 && baseInfo.TableSize == 65536 && baseInfo.NumberOfTables == info.Colors
        && baseBytes == (1u << 17) * info.Colors;
    const std::uint8_t baseStatus = baseAccepted ? 0 : kBaseTablesRefused;
    // 0xF000 leads buildCurves to its default curve, which does without base tables.
    if (!baseAccepted)
        result = type = 0xF000;

    std::uint8_t tableCode = 0;
    const bool colorsValid = info.Colors == 1 || info.Colors == 3;
    auto* out = static_cast<std::uint8_t*>(tables);
    // Copies the base tables unchanged, at 65536 two-byte entries whatever GammaInputBits and
    // GammaOutputBits ask for.
    if (!mayGenerate || mode == 4 || (type & 0xF000) == 0x3000) {
        if (gammaInfo && tables && colorsValid && baseAccepted) {
            std::memcpy(out, BaseGammaBuffer, std::size_t(info.Colors) * 65536 * 2);
            gammaInfo->UnitSize = 2;
            gammaInfo->TableSize = 65536;
            gammaInfo->NumberOfTables = info.Colors;
        } else {
            tableCode = kNoTables;
        }
    } else if (!gammaInfo || !tables || !colorsValid) {
        tableCode = kNoTables;
    } else {
        RequestedGammaInputBits = info.GammaInputBits;
        RequestedGammaOutputBits = info.GammaOutputBits;
        RequestedGammaColors = info.Colors;
        GenerateGammaTableSize = 1u << info.GammaInputBits;
        GenerateGammaUnitSize = info.GammaOutputBits <= 8 ? 1 : 2;
        GenerateGammaUnitRange = GenerateGammaUnitSize == 1 ? 255 : 65535;
        GenerateNumberOfGammaTable = info.Colors;
        gammaInfo->UnitSize = std::int32_t(GenerateGammaUnitSize);
        gammaInfo->TableSize = std::int32_t(GenerateGammaTableSize);
        gammaInfo->NumberOfTables = info.Colors;

        Generation g {info, monitor, {}, {}, info.Colors};
        // Tables lie one after another in the output: 12 input bits and 16 output bits put them
        // 4096 * 2 = 8192 bytes apart.
        for (int t = 0; t < 3; ++t) {
            g.base[t] = BaseGammaBuffer + std::size_t(info.Colors == 1 ? 0 : t) * 65536;
            g.tables[t] = ToneTable {out + std::size_t(t < info.Colors ? t : 0) * GenerateGammaTableSize * GenerateGammaUnitSize,
                GenerateGammaUnitSize, GenerateGammaTableSize, GenerateGammaUnitRange};
        }
        result = buildCurves(g, type);
    }

    // Modes 12 and 14 report 0 whatever was written. The test uses the caller's byte, as mode may
    // have changed.
    if (gammaInfo)
        gammaInfo->Result = (*modeByte == 12 || *modeByte == 14) ? 0 : result;
    PluvReleaseWorkStorage();
    if (recognition != 0)
        return recognition;
    if (baseStatus != 0)
        return baseStatus;
    return tableCode;
}

} // namespace

// generate checks imageInfo before mode, so with both null the answer is kPluvBadDevice.
extern "C" PLUV_EXPORT uint8_t AdaptiveGammaGenerate(const uint8_t* mode, const char* model,
    const tagPLUV_IMAGE_INFO* imageInfo, const void* pixels, const tagPLUV_TYPE_REQUEST* typeRequest,
    const tagPLUV_MONITOR_REQUEST* monitorRequest, tagPLUV_GAMMA_INFO* gammaInfo, void* tables,
    uint32_t parameterSize, const void* parameterData)
{
    return guarded<std::uint8_t>(kPluvNoStorage, [&] {
        return generate(mode, model, imageInfo, pixels, typeRequest, monitorRequest, gammaInfo, tables, parameterSize,
            parameterData);
    });
}
