/*
 * Builds, clears, exchanges and queries the state kept for one parameter handle. The constructors
 * allocate three raw tone tables that the destructor frees; the other members manage themselves.
 * ParamClear returns the results to their starting values, and SwapRestoredFields lets a second
 * block, filled aside, take the place of the live results. The Job functions look entries up in
 * jobManager and answer -1 or null when there is none, while TransPosition moves the stored
 * coordinates after a turn or crop.
 */
#include "CIBParamPrv.h"

#include "CIBTransPosition.h"
#include "IBMemory.h"

#include <cstring>
#include <utility>

CIBParamPrv::CIBParamPrv()
{
    // The tables must exist before Initialize, which writes through their pointers. If Initialize
    // throws, C++ destroys the finished members itself, but the raw tables have to be freed by
    // hand.
    allocateToneTables();
    try {
        Initialize();
    } catch (...) {
        // The destructor does not run for a block that failed to build.
        freeToneTables();
        throw;
    }
}

CIBParamPrv::CIBParamPrv(CIBParam*)
{
    allocateToneTables();
}

CIBParamPrv::~CIBParamPrv()
{
    freeToneTables();
}

// Each table takes 65281 doubles, 522248 bytes. The pointers start null in the class, so after a
// failure on the second table only the first holds memory. The result is not tested for null:
// failure is expected as an exception.
void CIBParamPrv::allocateToneTables()
{
    try {
        for (double*& table : rgbToneTables)
            table = static_cast<double*>(IBAlloc(sizeof(double) * kToneEntries));
    } catch (...) {
        // Tables made before the failed one are ours to free; the failure goes on.
        freeToneTables();
        throw;
    }
}

void CIBParamPrv::freeToneTables() noexcept
{
    // The loop takes each pointer by reference so that the member itself becomes null; a second
    // call then cannot free the same table twice.
    for (double*& table : rgbToneTables) {
        IBFree(table);
        table = nullptr;
    }
}

void CIBParamPrv::Initialize()
{
    for (double* table : rgbToneTables)
        std::memset(table, 0, sizeof(double) * kToneEntries);
    ParamClear();
}

// Clears in place, so a throw part way leaves a half-cleared block. Exif values, red-eye settings,
// the grey work images, the face detection size and lseSensingValue are left alone. A field added
// here normally belongs in SwapRestoredFields too.
void CIBParamPrv::ParamClear()
{
    colorSpace = CIBImageBase::kSpaceUnset;
    jobManager.Init();
    faces.RemoveAll();
    // The grey work images are not cleared, so the zero serial is what marks the old flat mask as
    // belonging to no sensing set.
    flatMaskOf = 0;

    faceLuminance = imageLuminance = manualImageLuminance = 0;
    dynamicRangeWeight = 0;
    std::memset(photoFixSwitches, 0, sizeof photoFixSwitches);
    // These three rest at -1, the same start as in the class, so that 0 stays free as a real
    // value.
    exifSwitch = -1;
    sceneOverride = -1;
    drcRefused = -1;
    whiteBalance = exposureMode = flashFired = exposureTime = sceneType = sceneConfidence = 0;

    autoFixRedEyes.RemoveAll();
    autoFixRedEyeCount = 0;
    redEyes.RemoveAll();
    redEyeCount = 0;
    std::memset(&sceneSensingResult, 0, sizeof sceneSensingResult);
    analysisSummary = {};
    std::memset(analysisBlockValues, 0, sizeof analysisBlockValues);
    autoBacklightValue = 0;
    lseFaceInfo.RemoveAll();
    std::memset(&analysisInfo, 0, sizeof analysisInfo);
    std::memset(lseCancelMatrix, 0, sizeof lseCancelMatrix);
    std::memset(lseCancelWeight, 0, sizeof lseCancelWeight);
    std::memset(lseSkin, 0, sizeof lseSkin);
    std::memset(lseHighlight, 0, sizeof lseHighlight);
    lseAdaptRatio = 0;
    std::memset(lseAdaptWhite, 0, sizeof lseAdaptWhite);
    lseReliability = lseIndoorReliability = 0;
    dynamicRangeRatio = 0;
    std::memset(lseBlockHighlights, 0, sizeof lseBlockHighlights);

    lutA.Delete();
    lutA.SetUpLUT();
    lutB.Delete();
    lutB.SetUpLUT();
    // Has to follow the memset of sceneSensingResult above, which would wipe the flag again.
    sceneSensingResult.sceneAnalysisValid = 1;
    toneTable.RemoveAll();

    for (double* table : rgbToneTables)
        std::memset(table, 0, sizeof(double) * kToneEntries);
    autoBacklightCurve.RemoveAll();
    manualBacklightCurve.RemoveAll();
    blurGrey.Delete();

    faceBlurValues.RemoveAll();
    allFaceChannels.RemoveAll();
    for (auto& list : partValueLists)
        list.RemoveAll();
    profileFaces.RemoveAll();
    profileChannels.RemoveAll();

    faceUsm.Reset();
    workUsm.Reset();
}

// The other block leaves with the old contents and frees them when it is destroyed. greyWork and
// flatMaskOf both stay where they are, so the serial still describes the mask beside it;
// lseSensingValue and quickPreview stay as well.
void CIBParamPrv::SwapRestoredFields(CIBParamPrv& other) noexcept
{
    using std::swap;
    swap(colorSpace, other.colorSpace);
    jobManager.Swap(other.jobManager);
    faces.Swap(other.faces);

    swap(faceLuminance, other.faceLuminance);
    swap(imageLuminance, other.imageLuminance);
    swap(manualImageLuminance, other.manualImageLuminance);
    swap(dynamicRangeWeight, other.dynamicRangeWeight);
    swap(photoFixSwitches, other.photoFixSwitches);
    swap(exifSwitch, other.exifSwitch);
    swap(sceneOverride, other.sceneOverride);
    swap(drcRefused, other.drcRefused);
    swap(whiteBalance, other.whiteBalance);
    swap(exposureMode, other.exposureMode);
    swap(flashFired, other.flashFired);
    swap(exposureTime, other.exposureTime);
    swap(sceneType, other.sceneType);
    swap(sceneConfidence, other.sceneConfidence);

    swap(autoFixRedEyeParam, other.autoFixRedEyeParam);
    autoFixRedEyes.Swap(other.autoFixRedEyes);
    swap(autoFixRedEyeCount, other.autoFixRedEyeCount);
    swap(redEyeParam, other.redEyeParam);
    redEyes.Swap(other.redEyes);
    swap(redEyeCount, other.redEyeCount);

    // The scene result may point at its own block's analysis.
    swap(sceneSensingResult, other.sceneSensingResult);
    // If this block's result pointed at this block's analysisInfo, the pointer now sits in the
    // other block while the data it means moves there too. Each pass repoints one block to its own
    // analysisInfo; null or foreign pointers stay as they are.
    for (auto [block, from] : {std::pair{this, &other}, std::pair{&other, this}})
        if (block->sceneSensingResult.analysis == &from->analysisInfo)
            block->sceneSensingResult.analysis = &block->analysisInfo;
    swap(analysisSummary, other.analysisSummary);
    swap(analysisBlockValues, other.analysisBlockValues);
    swap(autoBacklightValue, other.autoBacklightValue);
    lseFaceInfo.Swap(other.lseFaceInfo);
    swap(analysisInfo, other.analysisInfo);
    swap(lseCancelMatrix, other.lseCancelMatrix);
    swap(lseCancelWeight, other.lseCancelWeight);
    swap(lseSkin, other.lseSkin);
    swap(lseHighlight, other.lseHighlight);
    swap(lseAdaptRatio, other.lseAdaptRatio);
    swap(lseAdaptWhite, other.lseAdaptWhite);
    swap(lseReliability, other.lseReliability);
    swap(lseIndoorReliability, other.lseIndoorReliability);
    swap(dynamicRangeRatio, other.dynamicRangeRatio);
    swap(lseBlockHighlights, other.lseBlockHighlights);

    lutA.Swap(other.lutA);
    lutB.Swap(other.lutB);
    toneTable.Swap(other.toneTable);
    // Only the three pointers change hands, so no table is copied and each block still owns one
    // full set to free.
    swap(rgbToneTables, other.rgbToneTables);
    autoBacklightCurve.Swap(other.autoBacklightCurve);
    manualBacklightCurve.Swap(other.manualBacklightCurve);
    blurGrey.Swap(other.blurGrey);
    swap(exif, other.exif);

    faceBlurValues.Swap(other.faceBlurValues);
    allFaceChannels.Swap(other.allFaceChannels);
    for (int i = 0; i < 3; ++i)
        partValueLists[i].Swap(other.partValueLists[i]);
    profileFaces.Swap(other.profileFaces);
    profileChannels.Swap(other.profileChannels);

    faceUsm.Swap(other.faceUsm);
    workUsm.Swap(other.workUsm);
}

void CIBParamPrv::ChangeSizeClear()
{
    CIBProcessFlag* added = jobManager.getNewJobFlg();
    CIBProcessFlag* done = jobManager.getJobFlg();
    // Both flag sets are checked before anything is changed.
    if (!added || !done)
        throw CIBException(CIBException::kArgument);
    if (done->getFlg(CIBProcessFlag::kCorrect) & 0x80) {
        faceUsm.Reset();
        faceUsm.valid = true;
        // The OR keeps steps that are already requested: a word of 0x5 becomes 0xD.
        added->setFlg(CIBProcessFlag::kMakeParam, added->getFlg(CIBProcessFlag::kMakeParam) | 0x8);
    }
}

void CIBParamPrv::JobNewEntry(int kind, int level, const CIBQuadrangle& position)
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    // The qualified call assigns just the CIBQuadrangle part of the position.
    info.position.CIBQuadrangle::operator=(position);
    jobManager.setNewJobList(info);
}

int CIBParamPrv::JobGetLevel(int kind)
{
    const CIBParamJobInfo* info = jobManager.getJobList(kind);
    return info ? info->level : -1;
}

// The address lies inside the entry that jobManager returned, not in a copy, so do not hold it
// across changes to the history.
CIBQuadrangle* CIBParamPrv::JobGetPosition(int kind)
{
    CIBParamJobInfo* info = jobManager.getJobList(kind);
    return info ? &info->position : nullptr;
}

int* CIBParamPrv::JobGetData(int kind)
{
    CIBParamJobInfo* info = jobManager.getJobList(kind);
    return info ? info->data : nullptr;
}

void CIBParamPrv::JobGetLevelList(int kind, CIBArray<int, 256>& list)
{
    CIBJobInfoArray entries;
    jobManager.getJobList(kind, entries);
    // Entries are appended and the caller's list is not emptied first, so a list used twice holds
    // both results.
    for (int i = 0; i < entries.GetCount(); ++i)
        list.InsertAt(list.GetSize(), entries[i].level);
}

void CIBParamPrv::JobGetPositionList(int kind, CIBClassArray<CIBQuadrangle, 256>& list)
{
    CIBJobInfoArray entries;
    jobManager.getJobList(kind, entries);
    for (int i = 0; i < entries.GetCount(); ++i)
        list.InsertAt(list.GetCount(), entries[i].position);
}

void CIBParamPrv::JobGetDataList(int kind, CIBArray<int*, 256>& list)
{
    jobManager.getJobDataList(kind, list);
}

int CIBParamPrv::JobGetLevelStatus(int kind)
{
    const CIBParamJobInfo* info = jobManager.getJobStatus(kind);
    return info ? info->level : -1;
}

int* CIBParamPrv::JobGetDataStatus(int kind)
{
    CIBParamJobInfo* info = jobManager.getJobStatus(kind);
    return info ? info->data : nullptr;
}

bool CIBParamPrv::TransPosition(const CIBTransInfo& info)
{
    const CIBTransPosition transform(info);
    transform.checkTransParam();
    for (int i = 0; i < faces.GetCount(); ++i)
        transform.transPosition(faces[i]);
    // The count is kept apart from the array, so the loop stops at the smaller of the two: a count
    // of 3 with 2 rectangles moves 2, and a negative count moves none.
    for (int i = 0; i < autoFixRedEyeCount && i < autoFixRedEyes.GetCount(); ++i)
        transform.transPosition(autoFixRedEyes[i]);
    for (int i = 0; i < redEyeCount && i < redEyes.GetCount(); ++i)
        transform.transPosition(redEyes[i]);
    jobManager.transJobInfo(transform);
    return true;
}
