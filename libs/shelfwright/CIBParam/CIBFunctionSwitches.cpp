#include "CIBFunctionSwitches.h"

#include "CIBParamPrv.h"

namespace {

void queue(CIBParamPrv& prv, int kind, int level, const int* words = nullptr, int wordCount = 0)
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    for (int i = 0; i < wordCount; ++i)
        info.data[i] = words[i];
    prv.JobNewEntry(info);
}

void onceWhileOff(CIBParam* param, int kind)
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        if (!prv.JobIsEnable(kind))
            queue(prv, kind, 0);
    });
}

bool isOn(CIBParam* param, int kind)
{
    return CIBGuarded(param, false, [&](CIBParamPrv& prv) { return prv.JobIsEnable(kind); });
}

stFuncCurrentInfo currentInfo(CIBParamPrv& prv, int kind)
{
    return {prv.JobIsEnable(kind), prv.JobCanBack(kind), prv.JobCanForward(kind)};
}

// Contrast and brightness share one tone table: when one of them goes while
// the other stays, the table is built again without it.
void rebuildSharedTable(CIBParamPrv& prv, int kind, bool otherInEffect)
{
    if (otherInEffect)
        prv.jobManager.setNewJobList(kind);
}

} // namespace

void CIB_FaceDetectOn(CIBParam* param) noexcept { onceWhileOff(param, kJobFaceDetect); }
void CIB_FaceDetectOff(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobDisable(kJobFaceDetect); });
}
bool CIB_FaceDetectStatus(CIBParam* param) noexcept { return isOn(param, kJobFaceDetect); }
void CIB_SensingForLayoutOn(CIBParam* param) noexcept { onceWhileOff(param, kJobSensingForLayout); }
void CIB_SensingForLayoutOff(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobDisable(kJobSensingForLayout); });
}
bool CIB_SensingForLayoutStatus(CIBParam* param) noexcept { return isOn(param, kJobSensingForLayout); }

void CIB_AutoMendpixOn(CIBParam* param, bool redEye, bool exif, bool customRendered, int scene) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        const int words[4] = {redEye ? 1 : 0, exif ? 1 : 0, customRendered ? 1 : 0, scene};
        queue(prv, kJobAutoMendpix, 0, words, 4);
    });
}

void CIB_AutoMendpixOn(CIBParam* param, bool redEye, bool exif) noexcept
{
    CIB_AutoMendpixOn(param, redEye, exif, true, -1);
}

void CIB_AutoMendpixOn(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobEnable(kJobAutoMendpix); });
}

void CIB_AutoMendpixOff(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobDisable(kJobAutoMendpix); });
}

void CIB_AutoMendpixStatus(CIBParam* param, bool& redEye, bool& exif, bool& customRendered, int& scene,
    stFuncCurrentInfo& info) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        const stFuncCurrentInfo current = currentInfo(prv, kJobAutoMendpix);
        const int* words = current.isEnable ? prv.JobGetDataStatus(kJobAutoMendpix) : nullptr;
        redEye = words ? words[0] == 1 : false;
        exif = words ? words[1] == 1 : false;
        customRendered = words ? words[2] == 1 : true;
        scene = words ? words[3] : -1;
        info = current;
    });
}

void CIB_AutoMendpixJobBack(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobBack(kJobAutoMendpix); });
}

void CIB_AutoMendpixJobForward(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobForward(kJobAutoMendpix); });
}

#define CIB_LEVEL_SWITCH(stem, back, kind, absent, offExtra, backExtra)                         \
    void CIB_##stem##On(CIBParam* param, int level) noexcept                                    \
    {                                                                                           \
        CIBGuardedVoid(param, [&](CIBParamPrv& prv) { queue(prv, kind, level); });             \
    }                                                                                           \
    void CIB_##stem##On(CIBParam* param) noexcept                                               \
    {                                                                                           \
        CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobEnable(kind); });                  \
    }                                                                                           \
    void CIB_##stem##Off(CIBParam* param) noexcept                                              \
    {                                                                                           \
        CIBGuardedVoid(param, [](CIBParamPrv& prv) {                                            \
            prv.JobDisable(kind);                                                               \
            offExtra;                                                                           \
        });                                                                                     \
    }                                                                                           \
    void CIB_##stem##Status(CIBParam* param, int& level, stFuncCurrentInfo& info) noexcept     \
    {                                                                                           \
        CIBGuardedVoid(param, [&](CIBParamPrv& prv) {                                           \
            const stFuncCurrentInfo current = currentInfo(prv, kind);                           \
            const int stored = prv.JobGetLevelStatus(kind);                                     \
            level = prv.jobManager.getJobStatus(kind) ? stored : (absent);                      \
            info = current;                                                                     \
        });                                                                                     \
    }                                                                                           \
    void CIB_##stem##back(CIBParam* param) noexcept                                             \
    {                                                                                           \
        CIBGuardedVoid(param, [](CIBParamPrv& prv) {                                            \
            prv.JobBack(kind);                                                                  \
            backExtra;                                                                          \
        });                                                                                     \
    }                                                                                           \
    void CIB_##stem##JobForward(CIBParam* param) noexcept                                       \
    {                                                                                           \
        CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobForward(kind); });                 \
    }

#define CIB_NOTHING (void)prv

CIB_LEVEL_SWITCH(AutoRedeyeRemoval, JobBack, kJobAutoRedEye, -1, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(AutoSmartSkin, JobBack, kJobAutoSmartSkin, -1, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(AutoFaceSharpness, JobBack, kJobAutoFaceSharpness, -1, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(AutoBackLight, JobBack, kJobAutoBackLight, -1, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(DCNoiseReduction, JobBack, kJobNoiseReduction, -1, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(AdjustImageContrast, JobBack, kJobContrast, 0,
    rebuildSharedTable(prv, kJobContrast, prv.JobIsEnable(kJobBrightness)),
    rebuildSharedTable(prv, kJobContrast, prv.JobGetData(kJobBrightness) && !prv.JobGetData(kJobContrast)))
CIB_LEVEL_SWITCH(AdjustImageBrightness, JobBack, kJobBrightness, 0,
    rebuildSharedTable(prv, kJobBrightness, prv.JobIsEnable(kJobContrast)),
    rebuildSharedTable(prv, kJobBrightness, prv.JobGetData(kJobContrast) && !prv.JobGetData(kJobBrightness)))
CIB_LEVEL_SWITCH(AdjustImageSharpness, JobBack, kJobSharpness, 0, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(AdjustImageShadeoff, JobBack, kJobShadeOff, 0, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(AdjustImageRemoveGraundwork, JobBack, kJobRemoveGroundwork, 0, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(MonoTrans, JobBack, kJobMonochrome, 0, CIB_NOTHING, CIB_NOTHING)
CIB_LEVEL_SWITCH(SepiaTrans, JobBakc, kJobSepia, 0, CIB_NOTHING, CIB_NOTHING)
