#include "StandInsSensing.h"

#include "CIBImageY8.h"
#include "CIBSensingNeeds.h"
#include "CIBSensingRecords.h"

#include <algorithm>
#include <optional>

namespace {

struct Record {
    std::vector<CIBRect> eyes;
    std::vector<std::string> calls;
    std::optional<CIBException::CIBEx_t> eyeFailure;
    int maskResult = 1;
    int finalWeight = 40;
};

Record& record()
{
    static Record r;
    return r;
}

} // namespace

namespace SensingStandIns {

void reset()
{
    record() = Record{};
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

} // namespace SensingStandIns

void CIBRedEyeCorrect::RedEyePrv_CorrectOneRedEye(CIBImageRAW8_8*, CIBImageRAW8_8*, CIBRect* rectangle,
    CIBRedEyeParam*)
{
    if (auto kind = record().eyeFailure) {
        record().eyeFailure.reset();
        throw CIBException(*kind);
    }
    record().eyes.push_back(*rectangle);
}

// Identity tone with a gamut that never limits: the table's level, chroma kept.
void ToneSaturationControl(const double*, const double*, int* table, double& y, double&, double&)
{
    record().calls.push_back("ToneSaturationControl");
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
    return info && info->constant == 0x8ffff ? record().maskResult : 0;
}

void IICN_Sensing(CIBImageY8*, CIBImageY8*, CIBParamPrv*)
{
    record().calls.push_back("IICN_Sensing");
}
