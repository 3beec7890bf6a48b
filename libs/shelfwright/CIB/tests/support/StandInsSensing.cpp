/*
 * Gives the sensing steps recording versions of the photo-correction routines, so that tests can
 * check which were called and steer what they answer. Tests set results and failures through the
 * SensingStandIns functions, the routines read them from one shared record, and what they saw is
 * read back the same way. The record lives as long as the program, so a test has to call reset
 * first or it sees its predecessor's calls. It has no lock and is meant for one thread at a time.
 */
#include "StandInsSensing.h"

#include "CIBImageY8.h"
#include "CIBSensingNeeds.h"
#include "CIBSensingRecords.h"

#include <algorithm>
#include <optional>

namespace {

// The defaults describe a run in which everything succeeds. The -1 means that the tone curve has
// not been expanded yet.
struct Record {
    std::vector<CIBRect> eyes;
    std::vector<std::string> calls;
    std::optional<CIBException::CIBEx_t> eyeFailure;
    int maskResult = 1;
    std::optional<CIBException::CIBEx_t> toneFailure;
    int references[2] = { 100, 120 };
    int toneEntry10 = -1;
    int finalWeight = 40;
};

Record& record()
{
    // Built on first use, so it is ready whichever function is called first.
    static Record r;
    return r;
}

} // namespace

namespace SensingStandIns {

void reset()
{
    // Assigning a fresh record also drops failures that were set but never met.
    record() = Record {};
}

const std::vector<CIBRect>& correctedEyes()
{
    return record().eyes;
}

void failNextEyeWith(CIBException::CIBEx_t kind)
{
    record().eyeFailure = kind;
}

const std::vector<std::string>& calls()
{
    return record().calls;
}

void setMaskResult(int result)
{
    record().maskResult = result;
}

void setFinalWeight(int weight)
{
    record().finalWeight = weight;
}

void failToneCurveWith(CIBException::CIBEx_t kind)
{
    record().toneFailure = kind;
}

void setLutBReferences(int first, int second)
{
    record().references[0] = first;
    record().references[1] = second;
}

int toneCurveEntry10()
{
    return record().toneEntry10;
}

} // namespace SensingStandIns

void CIBRedEyeCorrect::RedEyePrv_CorrectOneRedEye(
    CIBImageRAW8_8*, CIBImageRAW8_8*, CIBRect* rectangle, const CIBRedEyeParam*)
{
    if (auto kind = record().eyeFailure) {
        // Cleared before the throw, so just one eye fails and the next is recorded again. The
        // failing rectangle is not added to the list.
        record().eyeFailure.reset();
        throw CIBException(*kind);
    }
    record().eyes.push_back(*rectangle);
}

// Identity tone with a gamut that never limits: the table's level, chroma kept.
void ToneSaturationControl(const double*, const double*, int* table, double& y, double&, double&)
{
    record().calls.push_back("ToneSaturationControl");
    // The level becomes an 8.8 index: 100.5 reads entry 25728. Levels outside the table are held
    // at its ends, so 300 reads entry 65535.
    const int index = std::clamp(int(y * 256), 0, 65535);
    y = table[index] / 256.0;
}

const double GmtEdgeLineY_sRGB[362] = {};
const double GmtEdgeLineS_sRGB[362] = {};
const double GmtEdgeLineY_aRGB[362] = {};
const double GmtEdgeLineS_aRGB[362] = {};

void IICC_drc_CalcFinalDRWeight(_SCENE_SENSING_RESULT* result, unsigned)
{
    record().calls.push_back("IICC_drc_CalcFinalDRWeight");
    result->weight = record().finalWeight;
}

int IICC_DRC_MakeMaskImage(tagDRCMASKINFO* info)
{
    record().calls.push_back("IICC_DRC_MakeMaskImage");
    // Success needs an info block whose constant the caller has filled in; otherwise the answer is
    // 0 whatever result was set.
    return info && info->constant == 0x8ffff ? record().maskResult : 0;
}

void IICN_Sensing(CIBImageY8*, CIBImageY8*, CIBParamPrv*)
{
    record().calls.push_back("IICN_Sensing");
}

// Identity tables, saturation 1.
void CIB_IniGlmPrvInfo(tagGLMPRVINFO* info, CIBParamPrv*)
{
    record().calls.push_back("CIB_IniGlmPrvInfo");
    for (int i = 0; i < 65536; ++i)
        info->toneTable[i] = info->expandedTable[i] = i;
    // A recognisable value: if ExpandATC then finds 7 in entry 10, nothing has rewritten the curve
    // since this call.
    for (int i = 0; i < 256; ++i)
        info->toneCurve[i] = 7;
    info->saturationFactor = 1;
}

// Defines a routine that only notes its own name; #name turns the macro's argument into the
// recorded text, so the two cannot differ.
#define SENSING_RECORDING_BUILDER(name)                                                                                \
    void name(tagGLMPRVINFO*, CIBParamPrv*)                                                                            \
    {                                                                                                                  \
        record().calls.push_back(#name);                                                                               \
    }
SENSING_RECORDING_BUILDER(CIB_IntelligentLevelCorrection)
SENSING_RECORDING_BUILDER(CIB_AtcIlcIntegrate)
SENSING_RECORDING_BUILDER(ShadowControlLutA)
SENSING_RECORDING_BUILDER(CIB_CalcSaturationAmount)
SENSING_RECORDING_BUILDER(CIB_CalcFaceColorOptAmount)
SENSING_RECORDING_BUILDER(CIB_Make3DLUTA)
SENSING_RECORDING_BUILDER(CIB_Make3DLUTB)
#undef SENSING_RECORDING_BUILDER

void MakeATC(tagGLMPRVINFO*, CIBParamPrv*)
{
    // Noted before the failure is thrown, so a failing call still appears in the list. The failure
    // is used up by this one call.
    record().calls.push_back("MakeATC");
    if (auto kind = record().toneFailure) {
        record().toneFailure.reset();
        throw CIBException(*kind);
    }
}

void ExpandATC(tagGLMPRVINFO* info, CIBParamPrv*)
{
    record().calls.push_back("ExpandATC");
    record().toneEntry10 = info->toneCurve[10];
}

void CIB_Make1DLUTforB(tagGLMPRVINFO* info, CIBParamPrv*)
{
    record().calls.push_back("CIB_Make1DLUTforB");
    info->lutBReference[0] = record().references[0];
    info->lutBReference[1] = record().references[1];
}

void CIB_GLMException(CIBParamPrv*)
{
    record().calls.push_back("CIB_GLMException");
}
