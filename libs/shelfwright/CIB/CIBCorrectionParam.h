#pragma once

#include "CIBExif.h"
#include "CIBQuadrangle.h"
#include "CIBRect.h"

#include <cstdint>
#include <memory>

class CIBParam;
class CIBParamPrv;

// Everything the engine found and decided for a picture, as one record a
// caller keeps and hands back later. Each version adds fields behind the
// previous one's; the caller owns the records (they are large: allocate
// them) and says their version through GetParamVersion.

struct CIBCorrectionJobInfo {
    std::int32_t kind = 0;
    std::int32_t level = 0;
    CIBQuadrangle position;
    std::int32_t dataCount = 0;
    std::int32_t data[23] = {};
    std::int32_t locked = 0;
};

struct CIBCorrectionChannelStats {
    std::int32_t meanValue = 0;
    std::int32_t maxValue = 0;
    std::int32_t minValue = 0;
    std::int32_t spare = 0;
    std::int32_t variance = 0;
};

class CIBCorrectionParam100 {
public:
    static constexpr int kMaxFaces = 300;
    static constexpr int kMaxRects = 256;
    static constexpr int kMaxJobs = 1000;
    static constexpr int kLutBytes = 29478;
    static constexpr int kLutCapacity = 215622;

    virtual ~CIBCorrectionParam100() = default;
    virtual void GetParamVersion(int& major, int& minor, int& revision)
    {
        major = 1;
        minor = 0;
        revision = 0;
    }

    std::int32_t lockJobs = 0;
    std::int32_t facePosNum = -1;
    CIBFacePosition faces[kMaxFaces];
    std::int32_t fixRedEyeCount = -1;
    CIBRect fixRedEyeRects[kMaxRects];
    std::int32_t autoRedEyeCount = -1;
    CIBRect autoRedEyeRects[kMaxRects];
    std::int32_t sceneType = 0;
    std::int32_t sceneScore = 0;
    std::int32_t jobCount = 0;
    CIBCorrectionJobInfo jobs[kMaxJobs];
    std::int32_t lutALength = 0;
    std::int32_t lutBLength = 0;
    std::uint8_t lutA[kLutCapacity] = {};
    std::uint8_t lutB[kLutCapacity] = {};
    std::uint8_t drcOn = 0;
    CIBExif exif;
    double drcRatio = 0;
};

class CIBCorrectionParam200 : public CIBCorrectionParam100 {
public:
    void GetParamVersion(int& major, int& minor, int& revision) override
    {
        major = 2;
        minor = 0;
        revision = 0;
    }

    CIBCorrectionChannelStats channelStats[8];
    std::int32_t highlightLevel = 0;
    std::int32_t highlightCb = 0;
    std::int32_t highlightCr = 0;
    std::int32_t shadowLevel = 0;
    std::int32_t shadowCb = 0;
    std::int32_t shadowCr = 0;
    std::int32_t autoBacklightValue = 0;
    std::int32_t blockFlags[6][6] = {};
    std::int32_t drcWeight = 0;
    std::int32_t faceBlur[kMaxFaces] = {};
};

class CIBCorrectionParam300 : public CIBCorrectionParam200 {
public:
    void GetParamVersion(int& major, int& minor, int& revision) override
    {
        major = 3;
        minor = 0;
        revision = 0;
    }

    std::int32_t faceChannels[kMaxFaces] = {};
    std::int32_t faceAttribute1[kMaxFaces] = {};
    std::int32_t faceAttribute2[kMaxFaces] = {};
    std::int32_t faceAttribute3[kMaxFaces] = {};
    std::int32_t profileCount = 0;
    CIBFacePosition profileFaces[kMaxFaces];
    std::int32_t profileChannels[kMaxFaces] = {};
};

class CIBCorrectionParam400 : public CIBCorrectionParam300 {
public:
    void GetParamVersion(int& major, int& minor, int& revision) override
    {
        major = 4;
        minor = 0;
        revision = 0;
    }

    std::int32_t colorSpace = 100;
};

// The producers copy between a record of their version and a parameter
// block. Only the topmost one checks the version on set; a record whose
// counts exceed what it can hold (faces 300, rectangles 256, jobs 1000, data
// words 23, tables 0 or 29,478 bytes) is refused with kind 3 before anything
// of the block changes. A set builds the restored block aside and swaps it
// in only once it is complete, so a failure (an allocation, kind 2) leaves
// the block exactly as it was.
class CIBCorrectionParamProducer100 {
public:
    virtual ~CIBCorrectionParamProducer100() = default;
    void getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam100* rec, bool lockJobs);
    // Kind 7 above major 1.
    void setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam100* rec);
    void setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam100* rec);

protected:
    // A cleared block holding what a restore keeps of the current one.
    static std::unique_ptr<CIBParamPrv> makeAside(const CIBParamPrv& prv);
    static void restoreInto(CIBParamPrv& aside, const CIBCorrectionParam100& record);
};

class CIBCorrectionParamProducer200 : public CIBCorrectionParamProducer100 {
public:
    void getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam200* rec, bool lockJobs);
    // Kind 3 above major 2.
    void setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam200* rec);
    void setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam200* rec);

protected:
    static void restoreInto(CIBParamPrv& aside, const CIBCorrectionParam200& record);
};

class CIBCorrectionParamProducer300 : public CIBCorrectionParamProducer200 {
public:
    void getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam300* rec, bool lockJobs);
    // Kind 3 above major 3.
    void setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam300* rec);
    void setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam300* rec);

protected:
    static void restoreInto(CIBParamPrv& aside, const CIBCorrectionParam300& record);
};

class CIBCorrectionParamProducer400 : public CIBCorrectionParamProducer300 {
public:
    void getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam400* rec, bool lockJobs);
    // Kind 7 above 4.0.0.
    void setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam400* rec);
    void setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam400* rec);
};

// The handle's calls: failures go to the handle's errorCode, nothing escapes.
void CIB_GetCorrectionParam(CIBParam* param, CIBCorrectionParam400* rec, bool lockJobs) noexcept;
void CIB_SetCorrectionParam(CIBParam* param, CIBCorrectionParam400* rec) noexcept;
