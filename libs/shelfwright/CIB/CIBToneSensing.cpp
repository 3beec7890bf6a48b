/*
 * Runs the sensing steps of the photo correction, which pass their results on through CIBParamPrv.
 * IB_SensingMain_Sensing settles the dynamic-range weight, then brightens a temporary copy of the
 * picture through a tone table and runs the face-tone sensing on it. IB_SensingMain_MakeParam
 * comes after it, because it reads the lseSensingValue and scene result left there, and turns them
 * into switches and lookup tables. The mask and noise steps work from the grey picture alone. Null
 * arguments throw straight to the caller, while the work itself runs inside withRecovery with a
 * handler that puts neutral values in place.
 */
#include "CIBToneSensing.h"

#include "CIBException.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLightSource.h"
#include "CIBParamPrv.h"
#include "CIBCorrectionAuto.h"
#include "CIBSequentialControl.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

// Negative values are mirrored so that halves move away from zero on both sides: 2.5 gives 3 and
// -2.5 gives -3, where a plain floor(v + 0.5) would give -2.
int roundHalfAway(double v)
{
    return v >= 0 ? int(std::floor(v + 0.5)) : -int(std::floor(-v + 0.5));
}

struct GamutEdges {
    const double* s;
    const double* y;
};

// Returns pointers into constant tables, so nothing has to be freed. The S and Y edges must come
// from the same colour space, which is why they are chosen as a pair.
GamutEdges edgesFor(const CIBParamPrv& prv)
{
    if (prv.colorSpace == CIBImageBase::kSpaceSRGB)
        return { GmtEdgeLineS_sRGB, GmtEdgeLineY_sRGB };
    if (prv.colorSpace == CIBImageBase::kSpaceAdobeRGB)
        return { GmtEdgeLineS_aRGB, GmtEdgeLineY_aRGB };
    throw CIBException(CIBException::kUnexpected);
}

// One colour through the face tone mapping: the new Y rounded, the source
// chroma scaled with the lightness gained.
struct Mapped {
    int y, cb, cr;
};

// cb and cr are centred on 0. Only the new Y is taken from ToneSaturationControl; the chroma it
// returns is dropped, and the source chroma is scaled by 0.6 plus 0.4 times the gain in Y. With y
// 100 raised to 150, k is 1.2 and a cb of 20 becomes 24. Results are not limited to byte range, so
// callers that store bytes must clamp.
Mapped mapColour(const GamutEdges& edges, int* table, int y, int cb, int cr)
{
    double ny = y, ncb = cb, ncr = cr;
    ToneSaturationControl(edges.s, edges.y, table, ny, ncb, ncr);
    // Converting a NaN or an out-of-range double to int is undefined, hence the finite test and
    // the clamp before the cast.
    const int level = std::isfinite(ny) ? int(std::clamp(std::trunc(ny + 0.5), -1e6, 1e6)) : 0;
    // A source Y of 0 has no gain ratio, so the colour turns neutral instead of dividing by zero.
    if (y == 0 || !std::isfinite(ny))
        return { level, 0, 0 };
    const double k = ny / y * 0.4 + 0.6;
    return { level, int(std::trunc(cb * k + 0.5)), int(std::trunc(cr * k + 0.5)) };
}

// A lookup table set to the identity, allocated first when it never was.
void straighten(CIB3DRGB& table)
{
    if (!table.IsSetUp())
        table.SetUpLUT();
    table.SetStraightTable();
}

// The sensing records by the roles the photo fix's decisions read them in.
CIBPhotoFixFacts photoFixFactsOf(const CIBParamPrv& prv)
{
    const _ANALYSIS_INFO& analysis = prv.analysisInfo;
    const _SCENE_SENSING_RESULT& result = prv.sceneSensingResult;
    CIBPhotoFixFacts facts;
    facts.sceneType = prv.sceneType;
    facts.flashFired = prv.flashFired;
    facts.exposureSeconds = prv.exposureTime;
    facts.facesPresent = prv.faces.GetCount() > 0 ? 1 : 0;
    facts.largestFaceSize = std::clamp(analysis.faceSizePercent, 0, 100);
    // The face-colour part has its own switch; when on, it works at full strength.
    facts.faceColourStrength = prv.photoFixSwitches[3] ? 100 : 0;
    const _ANALYSIS_CHANNEL& wholeY = analysis.whole.channels[3];
    facts.imageBright = wholeY.maxValue;
    facts.imageDark = wholeY.minValue;
    facts.imageDarkReference = analysis.whole.shadowLevel;
    // Chroma is channel 6 of the whole-picture record only; the block records stop at channel 5.
    facts.imageChroma = analysis.whole.channels[6].meanValue;
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        const _ANALYSIS_BLOCK& block = analysis.blocks[b];
        facts.blockBright[b] = block.channels[3].maxValue;
        facts.blockPeak[b] = block.highlightLevel;
        facts.blockCb[b] = block.channels[4].meanValue;
        facts.blockCr[b] = block.channels[5].meanValue;
        facts.blockClass[b] = result.blockScenes[b];
    }
    facts.outputFaceCount = std::int16_t(std::clamp<int>(result.faceCount, 0, kAnalysisMaxFaces));
    for (int i = 0; i < kAnalysisMaxFaces; ++i)
        facts.facePeak[i] = analysis.faces[i].maxY;
    // Negative counts are raised to 0 first, since the unsigned cast would turn them into huge
    // ones.
    for (int level = 0; level < 256; ++level)
        facts.histogram[level] = std::uint32_t(std::max(analysis.levels[level][0], 0));
    return facts;
}

} // namespace

// The three pieces meet without a jump: both formulas give 100 at y 40, and at 160 the middle one
// gives 160, from where levels stay as they are. Strength blends between y and the target, so y 40
// at strength 50 gives 70.
int DrcCalcTargetY(int y, int strength)
{
    double t;
    if (y < 40)
        t = 1.25 * y + 50;
    else if (y <= 160)
        t = 0.5 * y + 80;
    else
        t = y;
    return roundHalfAway(y + strength * (t - y) / 100.0);
}

void CIB_LSEMakeToneTable(CIBParamPrv* prv, int* table)
{
    if (!prv || !table)
        throw CIBException(CIBException::kArgument);
    const _ANALYSIS_INFO& analysis = prv->analysisInfo;
    const _SCENE_SENSING_RESULT& result = prv->sceneSensingResult;
    const int h = analysis.whole.highlightLevel;
    // A black picture has nothing to stretch.
    if (h <= 0)
        throw CIBException(CIBException::kIncomplete);
    // Stretches the highlight level up to 245; a highlight already at 245 or above gives a factor
    // of 1.
    const double s = double(std::max(h, 245)) / h;
    double e;
    const int faces = std::min<int>(analysis.faceCount, kAnalysisMaxFaces);
    if (faces > 0) {
        // The darkest face mean decides, so that the lift is large enough for every face counted.
        e = analysis.faces[0].meanY;
        for (int i = 1; i < faces; ++i)
            e = std::min<double>(e, analysis.faces[i].meanY);
    } else {
        // 130 turns the face lift off: with s at 1 the curve maps each level to itself, and with a
        // larger s the test f <= 130 fails.
        e = result.finalScene == 6 ? result.chosenMaxY : 130;
    }
    const double f = e * s;
    for (int i = 0; i < 65536; ++i) {
        double v = (i / 256.0) * s;
        v = v <= 0 ? 0 : std::min(v, 255.0);
        // Two straight lines move f to 130 while 0 and 255 stay put. With highlight 200 and face
        // mean 80, s is 1.225 and f is 98, so input Y 80 becomes 130 and entry 20480 holds 33280.
        // If f is 0, v < f is never true, so the division by f is not reached.
        if (f <= 130) {
            if (v < f)
                v = v * 130 / f;
            else
                v = v * 125 / (255 - f) + 255 - 255 * 125 / (255 - f);
        }
        v = std::min(v, 255.0);
        table[i] = int(v * 256 + 0.5);
    }
}

void CIB_LSEToneCorrection(CIBImageYCC24* source, CIBImageYCC24* target, CIBParamPrv* prv)
{
    if (!source || !target || !prv)
        throw CIBException(CIBException::kArgument);
    // The colour space and the tone table are settled before target is created, so a failure in
    // either leaves target as it was.
    const GamutEdges edges = edgesFor(*prv);
    std::vector<int> table(65536);
    CIB_LSEMakeToneTable(prv, table.data());
    const int width = source->GetWidth(), height = source->GetHeight();
    target->Create(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source->PictureRow(y);
        std::uint8_t* out = target->PictureRow(y);
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            const Mapped m = mapColour(edges, table.data(), in[0], in[1] - 128, in[2] - 128);
            out[0] = std::uint8_t(std::clamp(m.y, 0, 255));
            out[1] = std::uint8_t(std::clamp(m.cb + 128, 0, 255));
            out[2] = std::uint8_t(std::clamp(m.cr + 128, 0, 255));
        }
    }
    const _SCENE_SENSING_RESULT& result = prv->sceneSensingResult;
    for (int i = 0; i < std::min<int>(result.faceCount, kAnalysisMaxFaces); ++i) {
        // These values are stored as mapColour returns them, without the byte clamp the pixels
        // get.
        const Mapped m = mapColour(edges, table.data(), result.faces[i].y, result.faces[i].cb, result.faces[i].cr);
        prv->lseFaceInfo.InsertAt(prv->lseFaceInfo.GetSize(), tagLSEFaceInfo { m.y, m.cb, m.cr });
    }
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        const _ANALYSIS_BLOCK& block = prv->analysisInfo.blocks[b];
        // The block's highlight Cb and Cr already have 128 taken off, so unlike the pixels above
        // they go in directly.
        const Mapped m = mapColour(edges, table.data(), block.highlightLevel, block.highlightCb, block.highlightCr);
        prv->lseBlockHighlights[b][0] = m.y;
        prv->lseBlockHighlights[b][1] = m.cb;
        prv->lseBlockHighlights[b][2] = m.cr;
    }
}

void IB_SensingMain_Sensing(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv)
{
    if (!rgb || !ycc || !prv)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] {
        prv->sceneSensingResult.analysis = &prv->analysisInfo;
        CIB_ExifControl(prv);
        if (prv->exposureMode != 0 || prv->drcRefused == 1) {
            prv->dynamicRangeWeight = 0;
        } else {
            _SCENE_SENSING_RESULT& result = prv->sceneSensingResult;
            CIBDrcWeightInput record;
            record.weight = result.weight;
            record.sceneCode = result.finalScene;
            record.faceCount = std::clamp<int>(result.faceCount, 0, kAnalysisMaxFaces);
            for (int i = 0; i < record.faceCount; ++i)
                record.faceMeanY[i] = prv->analysisInfo.faces[i].meanY;
            IICC_drc_CalcFinalDRWeight(&record, photoFixFactsOf(*prv), 0);
            // The weight is worked out on a separate record, so it has to be copied back; both
            // places then hold the same number.
            result.weight = record.weight;
            prv->dynamicRangeWeight = record.weight;
        }
        // Leaves only the lambda: the weight set above stands and the face-tone sensing is
        // skipped. MakeParam switches the face colour off under the same condition, so it does not
        // read lseSensingValue then.
        if (prv->whiteBalance != 0)
            return;
        CIBImageYCC24 toned;
        CIB_LSEToneCorrection(ycc, &toned, prv);
        CIBImagesRAW8_0 tonedRgb;
        toned.CopyTo(&tonedRgb);
        CIB_LSESensing(&tonedRgb, &toned, prv);
    }, [&] {
        // Also reached when the tone step fails after the weight was computed, so a good weight is
        // dropped too. MakeParam accepts only an lseSensingValue below 10000, which makes this
        // value switch off its face-tone part.
        prv->exif.init();
        prv->dynamicRangeWeight = 0;
        prv->lseSensingValue = 10000;
    });
}

void IB_SensingMain_MakeParam(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv)
{
    if (!rgb || !ycc || !prv)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] {
        _SCENE_SENSING_RESULT& result = prv->sceneSensingResult;
        if (result.sceneAnalysisValid == 0)
            throw CIBException(CIBException::kIncomplete);
        result.analysis = &prv->analysisInfo;

        std::uint8_t* switches = prv->photoFixSwitches;
        enum { kTone, kSaturation, kFaceColour, kFaceColourOpt, kApply };
        // Scene codes from 10 up, such as monochrome, get no correction: the switches go off and
        // both tables become the identity. This is a normal finish, so the recovery handler does
        // not run.
        if (result.finalScene >= 10) {
            std::memset(switches, 0, 5);
            prv->dynamicRangeWeight = 0;
            prv->dynamicRangeRatio = 0;
            straighten(prv->lutA);
            straighten(prv->lutB);
            return;
        }
        std::memset(switches, 1, 5);
        if (prv->exposureMode != 0)
            switches[kTone] = 0;
        if (prv->whiteBalance != 0)
            switches[kFaceColour] = switches[kFaceColourOpt] = 0;

        CIBPhotoFixRun run;
        // The switches must be final by now, because photoFixFactsOf reads entry 3 to set the face
        // colour strength.
        run.facts = photoFixFactsOf(*prv);
        run.levelCorrection = switches[kTone] != 0;
        run.saturation = switches[kSaturation] != 0;
        run.faceColour = switches[kFaceColourOpt] != 0;
        // The faces of the analysis, or one made of the chosen block's maxima.
        const _ANALYSIS_INFO& analysis = prv->analysisInfo;
        const int faces = std::clamp<int>(analysis.faceCount, 0, kAnalysisMaxFaces);
        if (faces > 0) {
            run.faceCount = faces;
            for (int i = 0; i < faces; ++i) {
                run.faceY[i] = analysis.faces[i].meanY;
                run.faceCb[i] = analysis.faces[i].meanCb;
                run.faceCr[i] = analysis.faces[i].meanCr;
            }
        } else {
            run.faceCount = 1;
            run.faceY[0] = result.chosenMaxY;
            run.faceCb[0] = result.chosenMaxCb;
            run.faceCr[0] = result.chosenMaxCr;
        }
        // The viewing conditions exist only when the face-tone sensing worked.
        if (switches[kFaceColour] && prv->lseSensingValue < 10000) {
            CIB_LSEMakeParam(prv);
            run.colourAppearance = true;
        }

        // With 4-byte ints the record's two 65,536-entry tables alone take 512 KB, too much for an
        // ordinary local variable.
        CIBArray<tagGLMPRVINFO, 256> record;
        record.Create(1);
        CIBPhotoFixMakeParam(prv, run, record.GetData());
    }, [&] {
        // Both tables return to the identity, so an interrupted build leaves no partly filled
        // table behind.
        prv->dynamicRangeWeight = 0;
        prv->dynamicRangeRatio = 0;
        straighten(prv->lutA);
        straighten(prv->lutB);
    });
}

void IB_SensingMain_MakeMask(CIBImageY8* grey, CIBImageY8* mask, CIBParamPrv* prv)
{
    if (!grey || !mask || !prv)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] {
        const int width = grey->GetWidth(), height = grey->GetHeight();
        // The mask record holds 16-bit sizes.
        if (!grey->GetImagePtr() || width <= 0 || height <= 0 || width > 0xffff || height > 0xffff
            || grey->GetStride() > 0xffff)
            throw CIBException(CIBException::kIncomplete);
        constexpr unsigned kWorkBytes = 0x300000;
        std::vector<std::uint8_t> work(kWorkBytes);
        // The maker writes its rows packed; the mask's rows may be padded.
        std::vector<std::uint8_t> packed(std::size_t(width) * std::size_t(height));
        mask->Create(width, height);
        IICC_DRC_MASKINFO info;
        info.work = work.data();
        info.workSize = kWorkBytes;
        info.source = static_cast<const std::uint8_t*>(grey->GetImagePtr());
        info.sourceWidth = info.targetWidth = info.regionWidth = std::uint16_t(width);
        info.sourceHeight = info.targetHeight = info.regionHeight = std::uint16_t(height);
        info.sourceRowBytes = std::uint16_t(grey->GetStride());
        info.destination = packed.data();
        // Fits in 32 bits thanks to the size check: 65535 x 65535 is 4,294,836,225, just below 2
        // to the power 32.
        info.destinationSize = std::uint32_t(packed.size());
        info.maxRowLength = 0x8ffff;
        // Success needs both a return of 1 and the full picture size; a mask of another size would
        // not match the row copy below.
        if (IICC_DRC_MakeMaskImage(&info) != 1 || info.produced[0] != width || info.produced[1] != height)
            throw CIBException(CIBException::kIncomplete);
        // Source rows are width apart and target rows a stride apart: with width 5 and stride 8,
        // row 2 goes from offset 10 to offset 16.
        auto* out = static_cast<std::uint8_t*>(mask->GetImagePtr());
        for (int y = 0; y < height; ++y)
            std::copy_n(packed.data() + std::size_t(y) * std::size_t(width), width,
                out + std::size_t(y) * std::size_t(mask->GetStride()));
    }, [&] {
        prv->dynamicRangeWeight = 0;
        // No half-made mask for the noise reduction to read.
        mask->Delete();
    });
}

void IB_SensingMain_NR(CIBImageY8* grey, CIBImageY8* flat, CIBParamPrv* prv)
{
    if (!grey || !flat || !prv)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] {
        // A shorter side of 31 takes the failure path and 32 is measured. The test comes before
        // Create, and the handler's Delete means no flat picture is left for the caller.
        if (std::min(grey->GetWidth(), grey->GetHeight()) < 32)
            throw CIBException(CIBException::kIncomplete);
        flat->Create(grey->GetWidth(), grey->GetHeight());
        IICN_Sensing(grey, flat, prv);
    }, [&] {
        flat->Delete();
    });
}
