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
#include <cmath>
#include <vector>

namespace {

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
        return {GmtEdgeLineS_sRGB, GmtEdgeLineY_sRGB};
    if (prv.colorSpace == CIBImageBase::kSpaceAdobeRGB)
        return {GmtEdgeLineS_aRGB, GmtEdgeLineY_aRGB};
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
    if (y == 0)
        return {int(ny + 0.5), 0, 0};
    const double k = ny / y * 0.4 + 0.6;
    return {int(ny + 0.5), int(cb * k + 0.5), int(cr * k + 0.5)};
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
        prv->lseFaceInfo.InsertAt(prv->lseFaceInfo.GetSize(), tagLSEFaceInfo{m.y, m.cb, m.cr});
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

void IB_SensingMain_MakeMask(CIBImageY8* grey, CIBImageY8* mask, CIBParamPrv* prv)
{
    if (!grey || !mask || !prv)
        throw CIBException(CIBException::kArgument);
    try {
        CIBRequireNeed(&IICC_DRC_MakeMaskImage);
        constexpr unsigned kWorkBytes = 0x300000;
        std::vector<unsigned char> work(kWorkBytes);
        mask->Create(grey->GetWidth(), grey->GetHeight());
        tagDRCMASKINFO info{};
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
