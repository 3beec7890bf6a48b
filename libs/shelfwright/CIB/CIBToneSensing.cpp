#include "CIBToneSensing.h"

#include "CIBException.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLightSource.h"
#include "CIBParamPrv.h"
#include "CIBSensingNeeds.h"
#include "CIBSequentialControl.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

// A level from a routine's double: rounded half up, NaN as 0, kept in range.
int levelOf(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::floor(v + 0.5), -1e6, 1e6));
}

int roundHalfAway(double v)
{
    return v >= 0 ? int(std::floor(v + 0.5)) : -int(std::floor(-v + 0.5));
}

struct GamutEdges {
    const double* s;
    const double* y;
};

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

Mapped mapColour(const GamutEdges& edges, int* table, int y, int cb, int cr)
{
    double ny = y, ncb = cb, ncr = cr;
    ToneSaturationControl(edges.s, edges.y, table, ny, ncb, ncr);
    const int level = std::isfinite(ny) ? int(std::clamp(std::trunc(ny + 0.5), -1e6, 1e6)) : 0;
    if (y == 0 || !std::isfinite(ny))
        return { level, 0, 0 };
    const double k = ny / y * 0.4 + 0.6;
    return { level, int(std::trunc(cb * k + 0.5)), int(std::trunc(cr * k + 0.5)) };
}

} // namespace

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
    const double s = double(std::max(h, 245)) / h;
    double e;
    const int faces = std::min<int>(analysis.faceCount, kAnalysisMaxFaces);
    if (faces > 0) {
        e = analysis.faces[0].meanY;
        for (int i = 1; i < faces; ++i)
            e = std::min<double>(e, analysis.faces[i].meanY);
    } else {
        e = result.finalScene == 6 ? result.chosenMaxY : 130;
    }
    const double f = e * s;
    for (int i = 0; i < 65536; ++i) {
        double v = (i / 256.0) * s;
        v = v <= 0 ? 0 : std::min(v, 255.0);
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
    const GamutEdges edges = edgesFor(*prv);
    CIBRequireNeed(&ToneSaturationControl);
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
        const Mapped m = mapColour(edges, table.data(), result.faces[i].y, result.faces[i].cb, result.faces[i].cr);
        prv->lseFaceInfo.InsertAt(prv->lseFaceInfo.GetSize(), tagLSEFaceInfo { m.y, m.cb, m.cr });
    }
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        const _ANALYSIS_BLOCK& block = prv->analysisInfo.blocks[b];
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
    try {
        prv->sceneSensingResult.analysis = &prv->analysisInfo;
        CIB_ExifControl(prv);
        if (prv->exposureMode != 0) {
            prv->dynamicRangeWeight = 0;
        } else {
            CIBRequireNeed(&IICC_drc_CalcFinalDRWeight);
            IICC_drc_CalcFinalDRWeight(&prv->sceneSensingResult, 0);
            prv->dynamicRangeWeight = prv->sceneSensingResult.weight;
        }
        if (prv->whiteBalance != 0)
            return;
        CIBImageYCC24 toned;
        CIB_LSEToneCorrection(ycc, &toned, prv);
        CIBImagesRAW8_0 tonedRgb;
        toned.CopyTo(&tonedRgb);
        CIB_LSESensing(&tonedRgb, &toned, prv);
    } catch (const CIBException& e) {
        if (!e.canRecoveryException())
            throw;
        prv->exif.init();
        prv->dynamicRangeWeight = 0;
        prv->lseSensingValue = 10000;
    } catch (...) {
        throw CIBException(CIBException::kUnexpected);
    }
}

void IB_SensingMain_MakeParam(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv)
{
    if (!rgb || !ycc || !prv)
        throw CIBException(CIBException::kArgument);
    try {
        _SCENE_SENSING_RESULT& result = prv->sceneSensingResult;
        if (result.sceneAnalysisValid == 0)
            throw CIBException(CIBException::kIncomplete);
        result.analysis = &prv->analysisInfo;
        CIBRequireNeed(&CIB_IniGlmPrvInfo);
        CIBArray<tagGLMPRVINFO, 256> record;
        record.Create(1);
        tagGLMPRVINFO& work = record.GetData()[0];
        std::memset(&work, 0, sizeof work);
        CIB_IniGlmPrvInfo(&work, prv);

        std::uint8_t* switches = prv->photoFixSwitches;
        enum { kTone, kSaturation, kFaceColour, kFaceColourOpt, kApply };
        if (result.finalScene >= 10) {
            std::memset(switches, 0, 5);
            prv->dynamicRangeWeight = 0;
            prv->lutB.SetStraightTable();
            return;
        }
        std::memset(switches, 1, 5);
        if (prv->exposureMode != 0)
            switches[kTone] = 0;
        if (prv->whiteBalance != 0)
            switches[kFaceColour] = switches[kFaceColourOpt] = 0;
        CIBRequireNeed(&CIB_GLMException);
        CIB_GLMException(prv);

        // The faces of the analysis, or one made of the chosen block's maxima.
        const _ANALYSIS_INFO& analysis = prv->analysisInfo;
        const int faces = std::min<int>(analysis.faceCount, kAnalysisMaxFaces);
        if (faces > 0) {
            work.faceCount = faces;
            for (int i = 0; i < faces; ++i) {
                work.faceColours[i][0] = analysis.faces[i].meanY;
                work.faceColours[i][1] = analysis.faces[i].meanCb;
                work.faceColours[i][2] = analysis.faces[i].meanCr;
            }
        } else {
            work.faceCount = 1;
            work.faceColours[0][0] = result.chosenMaxY;
            work.faceColours[0][1] = result.chosenMaxCb;
            work.faceColours[0][2] = result.chosenMaxCr;
        }

        if (switches[kTone]) {
            CIB_IntelligentLevelCorrection(&work, prv);
            try {
                MakeATC(&work, prv);
            } catch (const CIBException& e) {
                if (!e.canRecoveryException())
                    throw;
                for (int i = 0; i < 256; ++i)
                    work.toneCurve[i] = i * 256;
            }
            ExpandATC(&work, prv);
            CIB_AtcIlcIntegrate(&work, prv);
            ShadowControlLutA(&work, prv);
            double reference = work.faceColours[0][0];
            for (int i = 1; i < work.faceCount; ++i)
                reference = std::min(reference, work.faceColours[i][0]);
            const int c = std::clamp(int(reference), 0, 255);
            const int f = work.expandedTable[c * 256] >> 8;
            if (f >= DrcCalcTargetY(f, prv->dynamicRangeWeight))
                prv->dynamicRangeWeight = 0;
        }
        if (switches[kSaturation])
            CIB_CalcSaturationAmount(&work, prv);

        const GamutEdges edges = edgesFor(*prv);
        auto throughTone = [&](double* colour) {
            ToneSaturationControl(edges.s, edges.y, work.toneTable, colour[0], colour[1], colour[2]);
            colour[1] *= work.saturationFactor;
            colour[2] *= work.saturationFactor;
            const int index = std::clamp(levelOf(colour[0] * 256 - 0.5), 0, 65535);
            colour[0] = work.expandedTable[index] / 256.0;
        };
        CIBRequireNeed(&ToneSaturationControl);
        for (int i = 0; i < work.faceCount; ++i)
            throughTone(work.faceColours[i]);

        if (switches[kFaceColour]) {
            if (prv->lseSensingValue < 10000) {
                CIB_LSEMakeParam(prv);
                work.viewing[0] = prv->lseAdaptWhite[0];
                work.viewing[1] = prv->lseAdaptWhite[1];
                work.viewing[2] = prv->lseAdaptWhite[2];
                work.viewing[3] = prv->lseAdaptRatio;
            }
            for (int i = 0; i < work.faceCount; ++i) {
                double* colour = work.faceColours[i];
                const double y = std::clamp(colour[0], 0.0, 255.0);
                ApplyCIECAMO2(y, colour[1], colour[2], colour[0], colour[1], colour[2], work.viewing[0],
                    work.viewing[1], work.viewing[2], work.viewing[3], prv);
            }
            if (prv->dynamicRangeWeight == 0 && switches[kFaceColourOpt])
                CIB_CalcFaceColorOptAmount(&work, prv);
        }
        CIB_Make3DLUTA(&work, prv);

        prv->dynamicRangeRatio = 0;
        if (switches[kTone] && prv->dynamicRangeWeight != 0) {
            double saved[kAnalysisMaxFaces][3];
            std::memcpy(saved, work.faceColours, sizeof saved);
            CIB_Make1DLUTforB(&work, prv);
            for (int i = 0; i < work.faceCount; ++i)
                throughTone(work.faceColours[i]);
            if (switches[kFaceColourOpt])
                CIB_CalcFaceColorOptAmount(&work, prv);
            CIB_Make3DLUTB(&work, prv);
            std::memcpy(work.faceColours, saved, sizeof saved);
            // A first reference of 0 gives no ratio rather than a division by it.
            const int first = work.lutBReference[0];
            if (first != 0)
                prv->dynamicRangeRatio = double(work.lutBReference[1] - first) * 255 / first;
        } else {
            prv->dynamicRangeWeight = 0;
        }
    } catch (const CIBException& e) {
        if (!e.canRecoveryException())
            throw;
        prv->dynamicRangeWeight = 0;
        prv->lutB.SetStraightTable();
    } catch (...) {
        throw CIBException(CIBException::kUnexpected);
    }
}

void IB_SensingMain_MakeMask(CIBImageY8* grey, CIBImageY8* mask, CIBParamPrv* prv)
{
    if (!grey || !mask || !prv)
        throw CIBException(CIBException::kArgument);
    try {
        CIBRequireNeed(&IICC_DRC_MakeMaskImage);
        constexpr unsigned kWorkBytes = 0x300000;
        std::vector<unsigned char> work(kWorkBytes);
        mask->Create(grey->GetWidth(), grey->GetHeight());
        tagDRCMASKINFO info {};
        info.work = work.data();
        info.workSize = kWorkBytes;
        info.source = static_cast<const unsigned char*>(grey->GetImagePtr());
        info.target = static_cast<unsigned char*>(mask->GetImagePtr());
        info.sourceWidth = short(grey->GetWidth());
        info.sourceHeight = short(grey->GetHeight());
        info.sourceRowBytes = short(grey->GetStride());
        info.targetWidth = short(mask->GetWidth());
        info.targetHeight = short(mask->GetHeight());
        info.targetRowBytes = short(mask->GetStride());
        info.targetSize = unsigned(mask->GetStride()) * unsigned(mask->GetHeight());
        info.constant = 0x8ffff;
        if (IICC_DRC_MakeMaskImage(&info) != 1)
            throw CIBException(CIBException::kIncomplete);
    } catch (const CIBException& e) {
        if (!e.canRecoveryException())
            throw;
        prv->dynamicRangeWeight = 0;
    } catch (...) {
        throw CIBException(CIBException::kUnexpected);
    }
}

void IB_SensingMain_NR(CIBImageY8* grey, CIBImageY8* flat, CIBParamPrv* prv)
{
    if (!grey || !flat || !prv)
        throw CIBException(CIBException::kArgument);
    try {
        if (std::min(grey->GetWidth(), grey->GetHeight()) < 32)
            throw CIBException(CIBException::kIncomplete);
        CIBRequireNeed(&IICN_Sensing);
        flat->Create(grey->GetWidth(), grey->GetHeight());
        IICN_Sensing(grey, flat, prv);
    } catch (const CIBException& e) {
        if (!e.canRecoveryException())
            throw;
        flat->Delete();
    } catch (...) {
        throw CIBException(CIBException::kUnexpected);
    }
}
