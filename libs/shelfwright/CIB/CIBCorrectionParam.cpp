/*
 * Copies the correction state of a CIBParamPrv into a fixed-size versioned record and restores it.
 * Each producer lets the one below handle the older fields, then adds its own. A restore checks
 * version and counts, fills a fresh block set aside, and only then swaps it into the live one, so
 * a throw on the way leaves the live block as it was. Sensing flags tie the directions together: a
 * face or red-eye list is recorded only if its bit was set, and the bit is set again only if the
 * record holds the list.
 */
#include "CIBCorrectionParam.h"

#include "CIBParam.h"
#include "CIBParamPrv.h"

#include <algorithm>
#include <memory>

namespace {

// Bits of the kSensing flag word. Each says that its list was sensed, which an empty list alone
// could not show.
constexpr int kSensingFaces = 0x1;
constexpr int kSensingAutoRedEye = 0x8;
constexpr int kSensingFixRedEye = 0x40;

void require(bool condition)
{
    if (!condition)
        throw CIBException(CIBException::kArgument);
}

// The counts a record may hold, checked before the block is cleared.
void checkCounts(const CIBCorrectionParam100& rec)
{
    using R = CIBCorrectionParam100;
    // Only upper limits: a negative count is how a record says a list was not sensed.
    require(rec.facePosNum <= R::kMaxFaces);
    require(rec.fixRedEyeCount <= R::kMaxRects && rec.autoRedEyeCount <= R::kMaxRects);
    require(rec.jobCount >= 0 && rec.jobCount <= R::kMaxJobs);
    // At most 23 words, because restoreInto keeps word 23 of a job for its lock flag.
    for (int i = 0; i < rec.jobCount; ++i)
        require(rec.jobs[i].dataCount >= 0 && rec.jobs[i].dataCount <= 23);
    // A table is absent or whole. readLut takes its loop bound from this length, so nothing else
    // may pass.
    require(rec.lutALength == 0 || rec.lutALength == R::kLutBytes);
    require(rec.lutBLength == 0 || rec.lutBLength == R::kLutBytes);
}

void checkCounts(const CIBCorrectionParam300& rec)
{
    // The cast picks the overload above; without it this function would call itself without end.
    checkCounts(static_cast<const CIBCorrectionParam100&>(rec));
    require(rec.profileCount <= CIBCorrectionParam300::kMaxFaces);
}

void copyRects(CIBClassArray<CIBRect, 256>& from, int count, CIBRect* to)
{
    for (int i = 0; i < count; ++i)
        to[i] = from[i];
}

void restoreRects(CIBClassArray<CIBRect, 256>& to, int count, const CIBRect* from)
{
    to.Create(count);
    for (int i = 0; i < count; ++i)
        to.SetAt(i, from[i]);
}

// Stores each value high byte first, whatever the machine's byte order: 0x1234 becomes 0x12, 0x34.
// Without a filled table only the length is set, to 0, and the old bytes stay.
void writeLut(const CIB3DRGB& lut, std::int32_t& length, std::uint8_t* bytes)
{
    if (!lut.IsFilled() || !lut.GetTable()) {
        length = 0;
        return;
    }
    const unsigned short* values = lut.GetTable();
    for (int k = 0; k < CIB3DRGB::kValueCount; ++k) {
        bytes[2 * k] = std::uint8_t(values[k] >> 8);
        bytes[2 * k + 1] = std::uint8_t(values[k] & 0xFF);
    }
    length = 2 * CIB3DRGB::kValueCount;
}

// Puts the bytes together as writeLut split them: 0x12 * 256 + 0x34 is 0x1234. A length of 0
// leaves the table as it was, and it is marked filled only after the last value.
void readLut(CIB3DRGB& lut, std::int32_t length, const std::uint8_t* bytes)
{
    if (length <= 0 || !lut.GetTable())
        return;
    unsigned short* values = lut.GetTable();
    for (int k = 0; k + 1 < length; k += 2)
        values[k / 2] = static_cast<unsigned short>(bytes[k] * 256 + bytes[k + 1]);
    lut.MarkFilled();
}

// Writes no count: the reader goes by the number of faces or profiles in the record. Entries past
// the list's end keep what the record held.
void copyValues(const CIBArray<int, 256>& from, std::int32_t* to)
{
    const int n = std::min(from.GetSize(), CIBCorrectionParam300::kMaxFaces);
    for (int i = 0; i < n; ++i)
        to[i] = from[i];
}

void appendValues(CIBArray<int, 256>& to, const std::int32_t* from, int n)
{
    for (int i = 0; i < n; ++i)
        to.InsertAt(to.GetSize(), from[i]);
}

// Major <= limitMajor, or (for the 400 producer) at most 4.0.0.
bool acceptsVersion(CIBCorrectionParam100& rec, int limitMajor, bool upToFourZeroZero)
{
    // With limitMajor 3 and the flag set, 3.9.9 and 4.0.0 pass, while 4.0.1 and 4.1.0 do not.
    int major = 0, minor = 0, revision = 0;
    rec.GetParamVersion(major, minor, revision);
    if (major <= limitMajor)
        return true;
    return upToFourZeroZero && major == 4 && (minor < 0 || (minor == 0 && revision <= 0));
}

} // namespace

void CIBCorrectionParamProducer100::getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam100* rec, bool lockJobs)
{
    require(prv && rec);
    const int sensing = prv->jobManager.getJobFlg()->getFlg(CIBProcessFlag::kSensing);
    rec->lockJobs = lockJobs ? 1 : 0;
    if (sensing & kSensingFaces) {
        rec->facePosNum = std::min(prv->faces.GetCount(), CIBCorrectionParam100::kMaxFaces);
        // A slot without an element still gets a default face, so later faces keep their index.
        for (int i = 0; i < rec->facePosNum; ++i)
            rec->faces[i] = prv->faces.HasElement(i) ? prv->faces[i] : CIBFacePosition();
    } else {
        // Differs from 0: -1 means not sensed, 0 means sensed with nothing found. restoreInto sets
        // the sensing bit for 0 and up only.
        rec->facePosNum = -1;
    }
    if (sensing & kSensingFixRedEye) {
        rec->fixRedEyeCount = std::min(prv->autoFixRedEyeCount, CIBCorrectionParam100::kMaxRects);
        copyRects(prv->autoFixRedEyes, rec->fixRedEyeCount, rec->fixRedEyeRects);
    } else {
        rec->fixRedEyeCount = -1;
    }
    if (sensing & kSensingAutoRedEye) {
        rec->autoRedEyeCount = std::min(prv->redEyeCount, CIBCorrectionParam100::kMaxRects);
        copyRects(prv->redEyes, rec->autoRedEyeCount, rec->autoRedEyeRects);
    } else {
        rec->autoRedEyeCount = -1;
    }
    rec->sceneType = prv->sceneType;
    rec->sceneScore = prv->sceneConfidence;

    CIBJobInfoArray jobs;
    prv->jobManager.makeJobInfoArray(jobs);
    // Entries past the limit are left out. restoreInto walks the list from its end as oldest
    // first, so those are the oldest jobs.
    rec->jobCount = std::min(jobs.GetCount(), CIBCorrectionParam100::kMaxJobs);
    for (int i = 0; i < rec->jobCount; ++i) {
        const CIBParamJobInfo& job = jobs[i];
        CIBCorrectionJobInfo& out = rec->jobs[i];
        out.kind = job.kind;
        out.level = job.level;
        for (int c = 0; c < 4; ++c)
            out.position.corners[c] = job.position.corners[c];
        // The 23 data words go as they are; the 24th is the lock flag and travels separately, so
        // lockJobs can force it for every job.
        out.dataCount = 23;
        std::copy(job.data, job.data + 23, out.data);
        out.locked = lockJobs ? 1 : job.data[23];
    }

    writeLut(prv->lutA, rec->lutALength, rec->lutA);
    writeLut(prv->lutB, rec->lutBLength, rec->lutB);
    rec->drcOn = prv->dynamicRangeWeight != 0 ? 1 : 0;
    rec->exif = prv->exif;
    rec->drcRatio = prv->dynamicRangeRatio;
}

void CIBCorrectionParamProducer100::setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam100* rec)
{
    require(prv && rec);
    if (!acceptsVersion(*rec, 1, false))
        throw CIBException(CIBException::kParamVersion);
    setCP_NoCheckVersion(prv, rec);
}

void CIBCorrectionParamProducer100::setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam100* rec)
{
    require(prv && rec);
    checkCounts(*rec);
    auto aside = makeAside(*prv);
    restoreInto(*aside, *rec);
    prv->SwapRestoredFields(*aside);
}

std::unique_ptr<CIBParamPrv> CIBCorrectionParamProducer100::makeAside(const CIBParamPrv& prv)
{
    // A cleared block; what a record may leave as it was starts as the
    // current block's.
    auto aside = std::make_unique<CIBParamPrv>();
    // The red-eye settings are reset only when the record holds the matching list, and the date
    // and time in exif outlive a restore, so these three must start from the live block.
    aside->autoFixRedEyeParam = prv.autoFixRedEyeParam;
    aside->redEyeParam = prv.redEyeParam;
    aside->exif = prv.exif;
    return aside;
}

void CIBCorrectionParamProducer100::restoreInto(CIBParamPrv& aside, const CIBCorrectionParam100& record)
{
    CIBParamPrv* prv = &aside;
    const CIBCorrectionParam100* rec = &record;
    int sensing = 0;
    if (rec->facePosNum >= 0) {
        prv->faces.Create(rec->facePosNum);
        for (int i = 0; i < rec->facePosNum; ++i)
            prv->faces.SetAt(i, rec->faces[i]);
        sensing |= kSensingFaces;
    }
    if (rec->fixRedEyeCount >= 0) {
        restoreRects(prv->autoFixRedEyes, rec->fixRedEyeCount, rec->fixRedEyeRects);
        prv->autoFixRedEyeCount = rec->fixRedEyeCount;
        prv->autoFixRedEyeParam.IBSubRedEyeGetDefaultParamsforAMX();
        sensing |= kSensingFixRedEye;
    }
    if (rec->autoRedEyeCount >= 0) {
        restoreRects(prv->redEyes, rec->autoRedEyeCount, rec->autoRedEyeRects);
        prv->redEyeCount = rec->autoRedEyeCount;
        prv->redEyeParam.IBSubRedEyeGetDefaultParams();
        sensing |= kSensingAutoRedEye;
    }
    prv->sceneType = rec->sceneType;
    prv->sceneConfidence = rec->sceneScore;

    // Oldest first, each made current at once, so every kind's history and
    // current step come back as they were. Words past an entry's count are
    // zero, not left from the entry before.
    prv->jobManager.Init();
    for (int i = rec->jobCount - 1; i >= 0; --i) {
        const CIBCorrectionJobInfo& job = rec->jobs[i];
        CIBParamJobInfo info;
        info.kind = job.kind;
        info.level = job.level;
        for (int c = 0; c < 4; ++c)
            info.position.corners[c] = job.position.corners[c];
        std::copy(job.data, job.data + job.dataCount, info.data);
        info.data[23] = job.locked;
        prv->jobManager.setNewJobList(info);
        prv->jobManager.reflectNewJobInfo();
    }

    readLut(prv->lutA, rec->lutALength, rec->lutA);
    readLut(prv->lutB, rec->lutBLength, rec->lutB);
    // getCorrectionParam writes just 0 or 1 here, so a weight of 40 comes back as 1; the 200
    // producer then puts the full value in.
    prv->dynamicRangeWeight = rec->drcOn;
    prv->dynamicRangeRatio = rec->drcRatio;
    // The record's exif replaces all but the date and time, which stay those of the live block
    // that makeAside copied in.
    const std::int32_t date = prv->exif.dateTaken;
    const std::int32_t time = prv->exif.timeTaken;
    prv->exif = rec->exif;
    prv->exif.dateTaken = date;
    prv->exif.timeTaken = time;

    // The next run redoes the sensing and parameter making the restored jobs
    // need, except what the record brought back.
    CIBProcessFlag& current = *prv->jobManager.getJobFlg();
    CIBProcessFlag& pending = *prv->jobManager.getNewJobFlg();
    // Must be read before current is overwritten: it holds the sensing the restored jobs ask for,
    // while current is then cut down to what the record brought back.
    const int needed = current.getFlg(CIBProcessFlag::kSensing);
    current.setFlg(CIBProcessFlag::kSensing, sensing);
    pending.setFlg(CIBProcessFlag::kSensing, needed & ~0x44);
    pending.setFlg(CIBProcessFlag::kMakeParam, current.getFlg(CIBProcessFlag::kMakeParam) & ~1);
    pending.setFlg(CIBProcessFlag::kCorrect, current.getFlg(CIBProcessFlag::kCorrect));
    pending.setFlg(CIBProcessFlag::kAdjustFast, current.getFlg(CIBProcessFlag::kAdjustFast));
    pending.setFlg(CIBProcessFlag::kAdjustLate, current.getFlg(CIBProcessFlag::kAdjustLate));
}

void CIBCorrectionParamProducer200::getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam200* rec, bool lockJobs)
{
    CIBCorrectionParamProducer100::getCorrectionParam(prv, rec, lockJobs);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            rec->blockFlags[r][c] = prv->analysisBlockValues[r][c];
    for (int i = 0; i < 8; ++i) {
        const CIBAnalysisChannel& in = prv->analysisSummary.channels[i];
        // Filled by position, so the order here must match the member order of
        // CIBCorrectionChannelStats.
        rec->channelStats[i] = {in.meanValue, in.maxValue, in.minValue, in.spare, in.variance};
    }
    const CIBAnalysisSummary& summary = prv->analysisSummary;
    rec->highlightLevel = summary.highlightLevel;
    rec->highlightCb = summary.highlightCb;
    rec->highlightCr = summary.highlightCr;
    rec->shadowLevel = summary.shadowLevel;
    rec->shadowCb = summary.shadowCb;
    rec->shadowCr = summary.shadowCr;
    rec->autoBacklightValue = prv->autoBacklightValue;
    rec->drcWeight = prv->dynamicRangeWeight;
    copyValues(prv->faceBlurValues, rec->faceBlur);
}

void CIBCorrectionParamProducer200::setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam200* rec)
{
    require(prv && rec);
    // A refused version gives kArgument here and in the 300 producer; the 100 and 400 producers
    // give kParamVersion.
    require(acceptsVersion(*rec, 2, false));
    setCP_NoCheckVersion(prv, rec);
}

// Repeats the steps of the 100 producer because restoreInto is chosen by class and record type:
// handing over to the older method would restore the older fields only and still swap.
void CIBCorrectionParamProducer200::setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam200* rec)
{
    require(prv && rec);
    checkCounts(*rec);
    auto aside = makeAside(*prv);
    restoreInto(*aside, *rec);
    prv->SwapRestoredFields(*aside);
}

void CIBCorrectionParamProducer200::restoreInto(CIBParamPrv& aside, const CIBCorrectionParam200& record)
{
    // Must run first: the base sets dynamicRangeWeight from the on/off flag, and the full weight
    // below replaces it.
    CIBCorrectionParamProducer100::restoreInto(aside, record);
    CIBParamPrv* prv = &aside;
    const CIBCorrectionParam200* rec = &record;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            prv->analysisBlockValues[r][c] = rec->blockFlags[r][c];
    for (int i = 0; i < 8; ++i) {
        const CIBCorrectionChannelStats& in = rec->channelStats[i];
        CIBAnalysisChannel& out = prv->analysisSummary.channels[i];
        out.meanValue = std::int16_t(in.meanValue);
        out.maxValue = std::int16_t(in.maxValue);
        out.minValue = std::int16_t(in.minValue);
        out.spare = in.spare;
        out.variance = in.variance;
    }
    CIBAnalysisSummary& summary = prv->analysisSummary;
    summary.highlightLevel = rec->highlightLevel;
    summary.highlightCb = rec->highlightCb;
    summary.highlightCr = rec->highlightCr;
    summary.shadowLevel = rec->shadowLevel;
    summary.shadowCb = rec->shadowCb;
    summary.shadowCr = rec->shadowCr;
    prv->autoBacklightValue = rec->autoBacklightValue;
    prv->dynamicRangeWeight = rec->drcWeight;
    // The record has no count for the blur values, so the face count serves as one. With no faces,
    // or faces not sensed, the list stays as the fresh block has it.
    if (rec->facePosNum > 0) {
        prv->faceBlurValues.Create(rec->facePosNum);
        for (int i = 0; i < rec->facePosNum; ++i)
            prv->faceBlurValues[i] = rec->faceBlur[i];
    }
}

void CIBCorrectionParamProducer300::getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam300* rec, bool lockJobs)
{
    CIBCorrectionParamProducer200::getCorrectionParam(prv, rec, lockJobs);
    copyValues(prv->allFaceChannels, rec->faceChannels);
    copyValues(prv->partValueLists[0], rec->faceAttribute1);
    copyValues(prv->partValueLists[1], rec->faceAttribute2);
    copyValues(prv->partValueLists[2], rec->faceAttribute3);
    rec->profileCount = std::min(prv->profileFaces.GetCount(), CIBCorrectionParam300::kMaxFaces);
    for (int i = 0; i < rec->profileCount; ++i)
        rec->profileFaces[i] = prv->profileFaces.HasElement(i) ? prv->profileFaces[i] : CIBFacePosition();
    copyValues(prv->profileChannels, rec->profileChannels);
}

void CIBCorrectionParamProducer300::setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam300* rec)
{
    require(prv && rec);
    require(acceptsVersion(*rec, 3, false));
    setCP_NoCheckVersion(prv, rec);
}

void CIBCorrectionParamProducer300::setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam300* rec)
{
    require(prv && rec);
    checkCounts(*rec);
    auto aside = makeAside(*prv);
    restoreInto(*aside, *rec);
    prv->SwapRestoredFields(*aside);
}

void CIBCorrectionParamProducer300::restoreInto(CIBParamPrv& aside, const CIBCorrectionParam300& record)
{
    CIBCorrectionParamProducer200::restoreInto(aside, record);
    CIBParamPrv* prv = &aside;
    const CIBCorrectionParam300* rec = &record;
    // copyValues wrote at most kMaxFaces entries per list, so the face count is capped to that; -1
    // for not sensed skips them all.
    const int faces = std::min(rec->facePosNum, CIBCorrectionParam300::kMaxFaces);
    if (faces > 0) {
        appendValues(prv->allFaceChannels, rec->faceChannels, faces);
        appendValues(prv->partValueLists[0], rec->faceAttribute1, faces);
        appendValues(prv->partValueLists[1], rec->faceAttribute2, faces);
        appendValues(prv->partValueLists[2], rec->faceAttribute3, faces);
    }
    // A profileCount of 0 or less adds nothing. Face and channel are appended together, so both
    // lists keep the same index.
    for (int i = 0; i < rec->profileCount; ++i) {
        prv->profileFaces.InsertAt(prv->profileFaces.GetCount(), rec->profileFaces[i]);
        prv->profileChannels.InsertAt(prv->profileChannels.GetSize(), rec->profileChannels[i]);
    }
}

void CIBCorrectionParamProducer400::getCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam400* rec, bool lockJobs)
{
    CIBCorrectionParamProducer300::getCorrectionParam(prv, rec, lockJobs);
    rec->colorSpace = prv->colorSpace;
}

void CIBCorrectionParamProducer400::setCorrectionParam(CIBParamPrv* prv, CIBCorrectionParam400* rec)
{
    require(prv && rec);
    // Records with a major version of 3 or less pass as well, and still go through the 400 layout,
    // colour space included.
    if (!acceptsVersion(*rec, 3, true))
        throw CIBException(CIBException::kParamVersion);
    setCP_NoCheckVersion(prv, rec);
}

void CIBCorrectionParamProducer400::setCP_NoCheckVersion(CIBParamPrv* prv, CIBCorrectionParam400* rec)
{
    require(prv && rec);
    checkCounts(*rec);
    auto aside = makeAside(*prv);
    // This producer adds just the colour space, so it borrows the 300 restore. The colour space
    // must be set on the block set aside, before the swap.
    CIBCorrectionParamProducer300::restoreInto(*aside, *rec);
    aside->colorSpace = static_cast<CIBImageBase::colorSpace_t>(rec->colorSpace);
    prv->SwapRestoredFields(*aside);
}

// noexcept means an exception leaving here would end the program, so the producer runs inside
// CIBGuardedVoid. A null rec is refused inside it, by require.
void CIB_GetCorrectionParam(CIBParam* param, CIBCorrectionParam400* rec, bool lockJobs) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) { CIBCorrectionParamProducer400().getCorrectionParam(&prv, rec, lockJobs); });
}

void CIB_SetCorrectionParam(CIBParam* param, CIBCorrectionParam400* rec) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) { CIBCorrectionParamProducer400().setCorrectionParam(&prv, rec); });
}
