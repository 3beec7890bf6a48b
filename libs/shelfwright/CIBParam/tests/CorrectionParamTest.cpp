// The correction records: what a get carries away, what a set brings back
// (and what it leaves for the next run to redo), the version rule, and the
// counts a record is refused for before anything of the block changes.

#include "CIBCorrectionParam.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamPrv.h"

#include "IBMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A record that reports any version.
class VersionedRecord : public CIBCorrectionParam400 {
public:
    // Lets the version rule be tested with any number while the record keeps the layout of
    // CIBCorrectionParam400.
    VersionedRecord(int major, int minor, int revision) : version {major, minor, revision} {}
    void GetParamVersion(int& major, int& minor, int& revision) override
    {
        major = version[0];
        minor = version[1];
        revision = version[2];
    }
    int version[3];
};

class CorrectionRecords : public ::testing::Test {
protected:
    // Tests reach straight into the handle's block to plant and read results. GoogleTest builds a
    // new fixture for each test, so nothing carries over from one to the next.
    CIBParamPrv& block() { return *param.handle; }
    int sensingDone() { return block().jobManager.getJobFlg()->getFlg(CIBProcessFlag::kSensing); }

    // A block with results of every kind the records carry.
    void fillBlock()
    {
        CIBParamPrv& prv = block();
        for (int i = 0; i < 3; ++i) {
            CIBFacePosition face;
            face.corners[0] = {10 * i, 20 * i};
            face.mouth = {i, i + 1};
            face.score = 40 + i;
            prv.faces.InsertAt(i, face);
            prv.faceBlurValues.InsertAt(i, 100 + i);
            prv.allFaceChannels.InsertAt(i, 1);
        }
        prv.redEyes.InsertAt(0, CIBRect {1, 2, 3, 4});
        prv.redEyeCount = 1;
        prv.jobManager.setJobFlag(CIBProcessFlag::kSensing, 0x1 | 0x8);
        prv.sceneType = 4;
        prv.sceneConfidence = 77;
        unsigned short* table = prv.lutA.GetTable();
        // Products above 65535 wrap in the cast: k = 9363 gives 65541 and is stored as 5. Only a
        // recognisable pattern is needed.
        for (int k = 0; k < CIB3DRGB::kValueCount; ++k)
            table[k] = static_cast<unsigned short>(k * 7);
        // lutB is left unfilled on purpose, so that the record shows one table present and one
        // absent.
        prv.lutA.MarkFilled();
        prv.exif.version = 221;
        prv.exif.dateTaken = 20240101;
        prv.exif.flash = 1;
        prv.colorSpace = CIBImageBase::kSpaceAdobeRGB;
        prv.dynamicRangeWeight = 35;
        // A negative value shows whether the sign survives the trip through the record.
        prv.analysisSummary.channels[2].minValue = -12;
        prv.analysisBlockValues[5][5] = 9;
        // Levels 3 and 6 both enter the contrast history, so the single step back at the end makes
        // 3 current and leaves 6 ahead. The record is expected to carry 3 alone.
        CIB_AdjustImageContrastOn(&param, 3);
        CIB_AdjustImageContrastOn(&param, 6);
        CIB_AutoMendpixOn(&param, true, false);
        prv.jobManager.reflectNewJobInfo();
        CIB_AdjustImageContrastJobBack(&param);   // the level-6 step stays ahead of the current one
    }

    CIBParam param;
};

// Goes from block to record, into a second block and back to a second record. Comparing the two
// records shows what either direction loses, and the checks on the second block in between cover
// what a record deliberately does not bring back.
TEST_F(CorrectionRecords, GetSetGetGivesTheSameRecord)
{
    fillBlock();
    auto first = std::make_unique<CIBCorrectionParam400>();
    CIB_GetCorrectionParam(&param, first.get(), false);
    ASSERT_EQ(param.errorCode, 0);
    EXPECT_EQ(first->facePosNum, 3);
    EXPECT_EQ(first->fixRedEyeCount, 0) << "the recorded automatic fix marks its red-eye sensing done";
    EXPECT_EQ(first->autoRedEyeCount, 1);
    // Two bytes for each of 14739 table values.
    EXPECT_EQ(first->lutALength, 29478);
    EXPECT_EQ(first->lutBLength, 0);
    // Values are stored high byte first: entry 1000 is 7000, or 0x1B58, so byte 2000 must be 0x1B.
    EXPECT_EQ(first->lutA[2 * 1000], std::uint8_t((7000 >> 8) & 0xFF));
    EXPECT_EQ(first->drcOn, 1);
    EXPECT_EQ(first->channelStats[2].minValue, -12);
    // Contrast's current step (level 3) and the automatic fix; the step
    // ahead of the current one is not carried.
    ASSERT_EQ(first->jobCount, 2);
    // The automatic fix was switched on last yet comes first, so the order in the record is not
    // the order of the calls.
    EXPECT_EQ(first->jobs[0].kind, 1);
    EXPECT_EQ(first->jobs[1].level, 3);
    EXPECT_EQ(first->jobs[1].dataCount, 23);

    CIBParam other;
    // A date unlike the recorded 20240101 separates a value that was kept from one that was
    // copied.
    other.handle->exif.dateTaken = 19991231;
    CIB_SetCorrectionParam(&other, first.get());
    ASSERT_EQ(other.errorCode, 0);
    EXPECT_EQ(other.handle->exif.dateTaken, 19991231) << "the shooting date is not restored";
    EXPECT_EQ(other.handle->exif.flash, 1);
    EXPECT_EQ(other.handle->colorSpace, CIBImageBase::kSpaceAdobeRGB);
    EXPECT_EQ(other.handle->dynamicRangeWeight, 35);
    // Altogether 0x49. The filled block set only 0x1 and 0x8; 0x40 comes in with the automatic
    // fix's red-eye result, which the record holds with a count of 0.
    EXPECT_EQ(other.handle->jobManager.getJobFlg()->getFlg(CIBProcessFlag::kSensing), 0x1 | 0x8 | 0x40);
    int level = 0;
    stFuncCurrentInfo info;
    CIB_AdjustImageContrastStatus(&other, level, info);
    EXPECT_EQ(level, 3);
    // Level 6 never reached the record, so the restored history has nothing to step forward to.
    EXPECT_FALSE(info.canForward);

    auto second = std::make_unique<CIBCorrectionParam400>();
    CIB_GetCorrectionParam(&other, second.get(), false);
    EXPECT_EQ(second->facePosNum, first->facePosNum);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(second->faces[i].corners[0], first->faces[i].corners[0]) << i;
        EXPECT_EQ(second->faces[i].mouth, first->faces[i].mouth) << i;
        EXPECT_EQ(second->faces[i].score, first->faces[i].score) << i;
        EXPECT_EQ(second->faceBlur[i], first->faceBlur[i]) << i;
        EXPECT_EQ(second->faceChannels[i], first->faceChannels[i]) << i;
    }
    EXPECT_EQ(second->autoRedEyeRects[0].bottom, 4);
    EXPECT_EQ(second->jobCount, first->jobCount);
    for (int i = 0; i < first->jobCount; ++i) {
        EXPECT_EQ(second->jobs[i].kind, first->jobs[i].kind) << i;
        EXPECT_EQ(second->jobs[i].level, first->jobs[i].level) << i;
        for (int w = 0; w < 23; ++w)
            EXPECT_EQ(second->jobs[i].data[w], first->jobs[i].data[w]) << i << "/" << w;
    }
    // Compares the full 29478 bytes, so a byte order that differed between writing and reading
    // would show here.
    EXPECT_EQ(0, std::memcmp(second->lutA, first->lutA, 29478));
    EXPECT_EQ(second->sceneType, 4);
    EXPECT_EQ(second->sceneScore, 77);
    EXPECT_EQ(second->channelStats[2].minValue, -12);
    EXPECT_EQ(second->blockFlags[5][5], 9);
    EXPECT_EQ(second->colorSpace, first->colorSpace);
}

// Two rules in one test. A face count of -1 means sensing was not done and 0 means it was done and
// found none, so the two must restore to different flags. A job carried as locked must then resist
// being switched off or stepped back.
TEST_F(CorrectionRecords, FaceResultAbsentOrEmptyAndLockedJobs)
{
    auto rec = std::make_unique<CIBCorrectionParam400>();
    // The last argument asks for the carried jobs to be locked; no job exists yet, so this first
    // call only shows the missing face result.
    CIB_GetCorrectionParam(&param, rec.get(), true);
    EXPECT_EQ(rec->facePosNum, -1);
    CIB_SetCorrectionParam(&param, rec.get());
    EXPECT_EQ(sensingDone() & 1, 0);
    // The same record is reused with just the count changed, so the flag can only follow from the
    // difference between -1 and 0.
    rec->facePosNum = 0;
    CIB_SetCorrectionParam(&param, rec.get());
    EXPECT_EQ(sensingDone() & 1, 1);
    EXPECT_EQ(block().faces.GetCount(), 0);

    CIB_AutoRedeyeRemovalOn(&param, 5);
    block().jobManager.reflectNewJobInfo();
    CIB_GetCorrectionParam(&param, rec.get(), true);
    ASSERT_EQ(rec->jobCount, 1);
    EXPECT_EQ(rec->jobs[0].locked, 1);
    CIB_SetCorrectionParam(&param, rec.get());
    // Both ways of undoing the job are tried on the locked entry. Neither may have an effect: the
    // status below still has to show it enabled at level 5 with no way back, and errorCode has to
    // stay 0.
    CIB_AutoRedeyeRemovalOff(&param);
    CIB_AutoRedeyeRemovalJobBack(&param);
    stFuncCurrentInfo info;
    int level = 0;
    CIB_AutoRedeyeRemovalStatus(&param, level, info);
    EXPECT_TRUE(info.isEnable);
    EXPECT_FALSE(info.canBack);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(param.errorCode, 0);
}

TEST_F(CorrectionRecords, VersionsTheTopProducerAccepts)
{
    struct Row {
        int major, minor, revision;
        int result;
    };
    // Numbers are compared from the major down, with 4.0.0 as the highest accepted. 3.9.9 passes
    // on its major alone, and 4.-1.7 passes because its minor is below 0, so the revision 7 no
    // longer matters. 4.0.1, 4.1.0 and 5.0.0 are refused with result 7.
    const Row rows[] = {
        {4, 0, 0, 0}, {3, 9, 9, 0}, {1, 0, 0, 0}, {4, -1, 7, 0}, {4, 0, 1, 7}, {4, 1, 0, 7}, {5, 0, 0, 7},
    };
    for (const Row& row : rows) {
        CIBParam fresh;
        CIBFacePosition face;
        // The block starts with one face and the record brings two, so the final count tells
        // whether the record was applied: 2 when accepted, 1 when refused.
        fresh.handle->faces.InsertAt(0, face);
        auto rec = std::make_unique<VersionedRecord>(row.major, row.minor, row.revision);
        rec->facePosNum = 2;
        CIB_SetCorrectionParam(&fresh, rec.get());
        const std::string name = std::to_string(row.major) + "." + std::to_string(row.minor) + "." + std::to_string(row.revision);
        EXPECT_EQ(fresh.errorCode, row.result) << name;
        EXPECT_EQ(fresh.handle->faces.GetCount(), row.result ? 1 : 2) << name << ": a refused record changes nothing";
    }
    // The lower producers check their own majors.
    auto three = std::make_unique<VersionedRecord>(3, 0, 0);
    // Major 3 passes the top producer above, but the two lower ones must both refuse it.
    EXPECT_THROW(CIBCorrectionParamProducer200().setCorrectionParam(&block(), three.get()), CIBException);
    try {
        CIBCorrectionParamProducer100().setCorrectionParam(&block(), three.get());
        // Without this line a call that does not throw would pass unnoticed.
        ADD_FAILURE() << "major 3 through the first producer";
    } catch (const CIBException& exception) {
        EXPECT_EQ(exception.getIBResult(), 7);
    }
}

TEST_F(CorrectionRecords, CountsBeyondTheRecordAreRefusedBeforeTheBlockChanges)
{
    struct Row {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*spoil)(CIBCorrectionParam400&);
    };
    // Each row damages one part of an otherwise fresh record, so a refusal can be traced to that
    // part. Counts lie just past a limit, such as 301 faces, 257 rectangles, 1001 jobs or 24 data
    // words, or below zero; the table rows give lengths that do not fit.
    const Row rows[] = {
        {"faces301", [](CIBCorrectionParam400& r) { r.facePosNum = 301; }},
        {"fixRedEyes257", [](CIBCorrectionParam400& r) { r.fixRedEyeCount = 257; }},
        {"autoRedEyes257", [](CIBCorrectionParam400& r) { r.autoRedEyeCount = 257; }},
        {"jobs1001", [](CIBCorrectionParam400& r) { r.jobCount = 1001; }},
        {"negativeJobs", [](CIBCorrectionParam400& r) { r.jobCount = -1; }},
        {"dataCount24", [](CIBCorrectionParam400& r) {
             // One job has to be counted, or the bad dataCount would sit in an entry outside the
             // list.
             r.jobCount = 1;
             r.jobs[0].dataCount = 24;
         }},
        {"lutOfOtherLength", [](CIBCorrectionParam400& r) { r.lutALength = 100; }},
        {"lutBeyondItsTable", [](CIBCorrectionParam400& r) { r.lutBLength = 215622; }},
        {"profiles301", [](CIBCorrectionParam400& r) { r.profileCount = 301; }},
    };
    for (const Row& row : rows) {
        CIBParam fresh;
        CIBFacePosition face;
        // The score marks the face as the original one. Checking it along with the count shows
        // that the list was not cleared and built again before the refusal.
        face.score = 66;
        fresh.handle->faces.InsertAt(0, face);
        auto rec = std::make_unique<CIBCorrectionParam400>();
        row.spoil(*rec);
        CIB_SetCorrectionParam(&fresh, rec.get());
        EXPECT_EQ(fresh.errorCode, 3) << row.name;
        ASSERT_EQ(fresh.handle->faces.GetCount(), 1) << row.name;
        EXPECT_EQ(fresh.handle->faces[0].score, 66) << row.name;
    }
}

// Runs the first producer directly, without its version check, and then the full call on the same
// record, to show which results come from the first producer and which need the later ones.
TEST_F(CorrectionRecords, DataWordsLutBytesAndDynamicRangeWeight)
{
    auto rec = std::make_unique<CIBCorrectionParam400>();
    rec->jobCount = 2;
    // Restored last to first: the entry with all words first, then one with two.
    rec->jobs[1].kind = 17;
    rec->jobs[1].dataCount = 23;
    // This entry gets the words 50 to 72. If the restore carried one work entry over from job to
    // job without clearing it, word 2 of the shorter entry would come out as 52.
    for (int w = 0; w < 23; ++w)
        rec->jobs[1].data[w] = 50 + w;
    rec->jobs[0].kind = 19;
    rec->jobs[0].dataCount = 2;
    rec->jobs[0].data[0] = 1;
    rec->jobs[0].data[1] = 2;
    rec->jobs[0].data[2] = 99;   // beyond its count: not read
    rec->lutBLength = 29478;
    // High byte first, so this pair must be read back as 0x1234.
    rec->lutB[0] = 0x12;
    rec->lutB[1] = 0x34;
    // The switch and the weight differ on purpose: the first producer alone leaves the weight at
    // 1, while the full call further down brings 40.
    rec->drcOn = 1;
    rec->drcWeight = 40;
    // A new result set clears the light-source results but keeps the
    // sensing value, which only the light-source sensing writes.
    block().lseSensingValue = 10000;
    // The marks sit in the last elements of their arrays, so a clear that stops short would leave
    // them standing.
    block().lseCancelWeight[255] = 0.5;
    block().lseAdaptWhite[2] = 108.0;
    block().lseIndoorReliability = 3;
    block().lseFaceInfo.InsertAt(0, tagLSEFaceInfo {1, 2, 3});
    block().analysisInfo.blocks[35].channels[5].variance = 4;
    CIBCorrectionParamProducer100().setCP_NoCheckVersion(&block(), rec.get());
    EXPECT_EQ(block().lseSensingValue, 10000);
    EXPECT_EQ(block().lseCancelWeight[255], 0.0);
    EXPECT_EQ(block().lseAdaptWhite[2], 0.0);
    EXPECT_EQ(block().lseIndoorReliability, 0);
    EXPECT_EQ(block().lseFaceInfo.GetSize(), 0);
    EXPECT_EQ(block().analysisInfo.blocks[35].channels[5].variance, 0);
    EXPECT_EQ(block().dynamicRangeWeight, 1);
    EXPECT_EQ(block().lutB.GetTable()[0], 0x1234);
    EXPECT_TRUE(block().lutB.IsFilled());
    const int* words = block().JobGetDataStatus(19);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[1], 2);
    // Covers one word more than the 23 a record can carry, so the end of the block's own entry
    // must be zero too.
    for (int w = 2; w < 24; ++w)
        EXPECT_EQ(words[w], 0) << w;
    CIB_SetCorrectionParam(&param, rec.get());
    EXPECT_EQ(block().dynamicRangeWeight, 40);
}

// Everything of a block that clearing or restoring touches, by field; large
// tables as a checksum of their bytes.
using BlockState = std::map<std::string, std::vector<long long>>;

// Each byte is mixed in by XOR and the sum then multiplied, so the order of the bytes counts as
// well as their values. Unsigned overflow wraps by definition. Equal bytes always give equal sums;
// different tables could in principle collide. An empty range returns the starting value.
long long restoreChecksum(const void* bytes, std::size_t size)
{
    unsigned long long hash = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return static_cast<long long>(hash);
}

// Taking the value by reference keeps an array an array, so sizeof covers all its elements. Use it
// only on plain data: a pointer would be summed by its address, and padding bytes count too.
template <typename T>
long long restoreChecksumOf(const T& value)
{
    return restoreChecksum(&value, sizeof value);
}

std::vector<long long> quadrangleState(const CIBQuadrangle& q)
{
    std::vector<long long> out;
    for (const CIBPoint& c : q.corners) {
        out.push_back(c.x);
        out.push_back(c.y);
    }
    return out;
}

void putFaces(BlockState& state, const std::string& name, const CIBFaceArray& faces)
{
    std::vector<long long>& out = state[name];
    // The count comes first, so two lists of different length never look alike.
    out.push_back(faces.GetCount());
    for (int i = 0; i < faces.GetCount(); ++i) {
        const CIBFacePosition& face = faces[i];
        const std::vector<long long> corners = quadrangleState(face);
        out.insert(out.end(), corners.begin(), corners.end());
        out.insert(out.end(), {face.mouth.x, face.mouth.y, face.imageLeftEye.x, face.imageRightEye.y, face.score});
    }
}

// The block keeps its valid count apart from the array size, so both are recorded and a change to
// either one shows.
void putRects(BlockState& state, const std::string& name, const CIBClassArray<CIBRect, 256>& rects, int count)
{
    std::vector<long long>& out = state[name];
    out.push_back(rects.GetCount());
    out.push_back(count);
    for (int i = 0; i < rects.GetCount(); ++i)
        out.insert(out.end(), {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
}

template <typename T, int Grow>
void putArray(BlockState& state, const std::string& name, const CIBArray<T, Grow>& array)
{
    state[name] = {array.GetSize(),
        array.GetSize() ? restoreChecksum(array.GetData(), sizeof(T) * std::size_t(array.GetSize())) : 0};
}

void putLut(BlockState& state, const std::string& name, const CIB3DRGB& lut)
{
    // For an unfilled table only the three states are compared, since its bytes have no agreed
    // content.
    state[name] = {lut.IsSetUp(), lut.IsFilled(), lut.GetTable() != nullptr,
        lut.IsFilled() ? restoreChecksum(lut.GetTable(), sizeof(unsigned short) * CIB3DRGB::kValueCount) : 0};
}

void putRedEyeParam(BlockState& state, const std::string& name, const CIBRedEyeParam& settings)
{
    // Doubles are scaled by 1000 and cut to whole numbers, so 0.4 becomes 400 and the other set's
    // 0.3 becomes 300. A difference smaller than a thousandth may go unseen.
    state[name] = {restoreChecksumOf(settings.checkOn), settings.darkMeanYMax, settings.meanYMax,
        settings.redSatPeakMin, static_cast<long long>(settings.hueShareMin * 1000)};
}

void putUsm(BlockState& state, const std::string& name, const UsmTable& table)
{
    putArray(state, name + ".map", table.map);
    state[name] = {table.width, table.height, table.xOffset, table.yOffset, table.valid, table.radius,
        static_cast<long long>(table.amount * 1000)};
}

// Each part of the block is stored under its name, so a failed comparison can say which one
// changed. A field that clearing or restoring starts to touch must be added here, or the failure
// test below will not notice it. lseSensingValue is included although neither touches it, because
// it has to stay the same.
BlockState stateOf(CIBParamPrv& prv)
{
    BlockState state;
    state["colorSpace"] = {prv.colorSpace};
    putFaces(state, "faces", prv.faces);
    putFaces(state, "profileFaces", prv.profileFaces);
    state["scalars"] = {prv.faceLuminance, prv.imageLuminance, prv.manualImageLuminance, prv.dynamicRangeWeight,
        prv.exifSwitch, prv.sceneOverride, prv.whiteBalance, prv.exposureMode, prv.flashFired, prv.exposureTime,
        prv.sceneType, prv.sceneConfidence, prv.autoBacklightValue, prv.lseReliability, prv.lseIndoorReliability,
        prv.lseSensingValue, static_cast<long long>(prv.dynamicRangeRatio * 1000),
        static_cast<long long>(prv.lseAdaptRatio * 1000)};
    state["photoFixSwitches"] = {restoreChecksumOf(prv.photoFixSwitches)};
    putRedEyeParam(state, "autoFixRedEyeParam", prv.autoFixRedEyeParam);
    putRedEyeParam(state, "redEyeParam", prv.redEyeParam);
    putRects(state, "autoFixRedEyes", prv.autoFixRedEyes, prv.autoFixRedEyeCount);
    putRects(state, "redEyes", prv.redEyes, prv.redEyeCount);
    // The analysis pointer is recorded only as null or not null. Its address differs from block to
    // block, and two separate blocks are compared at the end.
    state["sceneSensingResult"] = {prv.sceneSensingResult.finalScene, prv.sceneSensingResult.confidence,
        prv.sceneSensingResult.analysis == nullptr, prv.sceneSensingResult.sceneAnalysisValid};
    state["analysis"] = {restoreChecksumOf(prv.analysisInfo), restoreChecksumOf(prv.analysisBlockValues),
        prv.analysisSummary.channels[2].minValue, prv.analysisSummary.highlightLevel,
        prv.analysisSummary.shadowCr};
    state["lightSource"] = {restoreChecksumOf(prv.lseCancelMatrix), restoreChecksumOf(prv.lseCancelWeight),
        restoreChecksumOf(prv.lseSkin), restoreChecksumOf(prv.lseHighlight), restoreChecksumOf(prv.lseAdaptWhite),
        restoreChecksumOf(prv.lseBlockHighlights)};
    putArray(state, "lseFaceInfo", prv.lseFaceInfo);
    putLut(state, "lutA", prv.lutA);
    putLut(state, "lutB", prv.lutB);
    putArray(state, "toneTable", prv.toneTable);
    putArray(state, "autoBacklightCurve", prv.autoBacklightCurve);
    putArray(state, "manualBacklightCurve", prv.manualBacklightCurve);
    // All three sums go into one entry, in table order.
    for (int i = 0; i < 3; ++i)
        state["rgbToneTables"].push_back(
            restoreChecksum(prv.rgbToneTables[i], sizeof(double) * CIBParamPrv::kToneEntries));
    state["blurGrey"] = {prv.blurGrey.GetWidth(), prv.blurGrey.GetHeight(),
        prv.blurGrey.GetImagePtr() ? restoreChecksum(prv.blurGrey.GetImagePtr(), prv.blurGrey.GetImageBufSize())
                                   : 0};
    state["exif"] = {prv.exif.version, prv.exif.dateTaken, prv.exif.timeTaken, prv.exif.flash,
        prv.exif.colorSpace, prv.exif.customRendered};
    putArray(state, "faceBlurValues", prv.faceBlurValues);
    putArray(state, "allFaceChannels", prv.allFaceChannels);
    for (int i = 0; i < 3; ++i)
        putArray(state, "partValueLists" + std::to_string(i), prv.partValueLists[i]);
    putArray(state, "profileChannels", prv.profileChannels);
    putUsm(state, "faceUsm", prv.faceUsm);
    putUsm(state, "workUsm", prv.workUsm);

    CIBJobManager& jobs = prv.jobManager;
    std::vector<long long>& flags = state["jobFlags"];
    // Every word of both flag sets is read, the flags in effect and those of newly added jobs, so
    // work that was only requested shows as well.
    for (int word = 0; word < CIBProcessFlag::kWords; ++word) {
        flags.push_back(jobs.getJobFlg()->getFlg(static_cast<CIBProcessFlag::JobFlag_t>(word)));
        flags.push_back(jobs.getNewJobFlg()->getFlg(static_cast<CIBProcessFlag::JobFlag_t>(word)));
    }
    flags.push_back(jobs.getNewJobCount());
    for (int kind = 0; kind < CIBJobManager::kKinds; ++kind) {
        std::vector<long long>& out = state["history" + std::to_string(kind)];
        out.push_back(jobs.isJobOn(kind));
        // Walks from the newest entry to the oldest, including steps ahead of the current one.
        // Recording which entry is current reveals a step back or forward even when the entries
        // themselves are unchanged.
        for (auto* e = jobs.history(kind)->head; e; e = e->older) {
            out.insert(out.end(), {e->value.kind, e->value.level, e == jobs.history(kind)->current,
                restoreChecksumOf(e->value.data)});
            const std::vector<long long> corners = quadrangleState(e->value.position);
            out.insert(out.end(), corners.begin(), corners.end());
        }
    }
    return state;
}

// The first field in which two states differ; empty when they are equal.
std::string firstDifference(const BlockState& a, const BlockState& b)
{
    // The map is sorted, so the first difference is the first by name, with analysis before faces,
    // and not the first by position in the block.
    for (const auto& [name, values] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != values)
            return name;
    }
    // The loop sees only names from the first state; the size check catches a name that exists
    // only in the second.
    return a.size() == b.size() ? std::string() : std::string("(field count)");
}

// A record unlike the filled block in every part it carries.
std::unique_ptr<CIBCorrectionParam400> differentRecord()
{
    auto rec = std::make_unique<CIBCorrectionParam400>();
    // The counts differ from the filled block, 4 faces against 3 and 3 automatic rectangles
    // against 1, so a mix of old and new contents cannot pass for either.
    rec->facePosNum = 4;
    for (int i = 0; i < 4; ++i) {
        rec->faces[i].corners[0] = {100 + i, 200 + i};
        rec->faces[i].score = 60 + i;
        rec->faceBlur[i] = 7 * i;
        rec->faceChannels[i] = 2;
        rec->faceAttribute2[i] = i;
    }
    rec->fixRedEyeCount = 2;
    rec->fixRedEyeRects[1] = CIBRect{5, 6, 7, 8};
    rec->autoRedEyeCount = 3;
    rec->autoRedEyeRects[2] = CIBRect{9, 10, 11, 12};
    rec->sceneType = 2;
    rec->sceneScore = 12;
    rec->jobCount = 3;
    const int kinds[] = {7, 17, 11};
    for (int i = 0; i < 3; ++i) {
        rec->jobs[i].kind = kinds[i];
        rec->jobs[i].level = 2 + i;
        rec->jobs[i].dataCount = 3;
        rec->jobs[i].data[0] = 40 + i;
    }
    // Both tables have full length, so lutB, unfilled in the block, must become filled as well.
    rec->lutALength = rec->lutBLength = CIBCorrectionParam100::kLutBytes;
    for (int k = 0; k < CIBCorrectionParam100::kLutBytes; ++k) {
        // Products wrap at 256, so k = 86 gives 258 and is stored as 2. The different factors make
        // the two tables distinct, and mixing them up would show.
        rec->lutA[k] = static_cast<std::uint8_t>(k * 3);
        rec->lutB[k] = static_cast<std::uint8_t>(k * 5);
    }
    rec->drcWeight = 20;
    rec->drcRatio = 0.25;
    rec->exif.version = 230;
    rec->exif.flash = 0;
    rec->blockFlags[0][1] = 3;
    rec->highlightLevel = 250;
    rec->profileCount = 2;
    rec->profileFaces[1].score = 33;
    rec->profileChannels[1] = 4;
    rec->colorSpace = CIBImageBase::kSpaceSRGB;
    return rec;
}

// Makes allocation 0 fail, then 1, then 2 and so on, restoring the same record each time. If a
// restore needs N allocations, steps 0 to N-1 must end in kNoMemory with the block unchanged, and
// step N is the first to succeed. That last restore must then equal one that was never disturbed.
TEST_F(CorrectionRecords, FailedAllocationAtAnyStepOfARestoreLeavesTheBlockAsItWas)
{
    fillBlock();
    // What clearing resets but no record carries back, so a half-cleared
    // block shows.
    CIBParamPrv& prv = block();
    for (int i = 0; i < 5; ++i) {
        prv.toneTable.InsertAt(i, static_cast<unsigned short>(1000 * i));
        prv.autoBacklightCurve.InsertAt(i, static_cast<unsigned short>(i));
    }
    prv.rgbToneTables[1][500] = 0.75;
    prv.blurGrey.Create(8, 4);
    static_cast<std::uint8_t*>(prv.blurGrey.GetImagePtr())[3] = 200;
    prv.faceUsm.map.InsertAt(0, 255);
    prv.faceUsm.width = prv.faceUsm.height = 1;
    prv.faceUsm.valid = true;
    prv.faceUsm.radius = 4;
    prv.lseFaceInfo.InsertAt(0, tagLSEFaceInfo{1, 2, 3});
    prv.lseCancelMatrix[4] = 1.0;
    prv.profileFaces.InsertAt(0, CIBFacePosition());
    prv.partValueLists[1].InsertAt(0, 9);
    prv.photoFixSwitches[2] = 1;
    prv.redEyeParam.IBSubRedEyeGetDefaultParams();
    prv.exif.timeTaken = 123456;
    // Taken after all the values above are planted; every failed step is compared with this one
    // state.
    const BlockState before = stateOf(prv);
    const auto rec = differentRecord();

    // The restore a block with no failure ends in.
    CIBParam reference;
    CIB_SetCorrectionParam(&reference, rec.get());
    ASSERT_EQ(reference.errorCode, 0);

    int failedSteps = 0;
    // The upper bound only keeps the loop from running on if the restore never succeeds; normally
    // the break ends it.
    for (int step = 0; step < 100000; ++step) {
        // Clears the previous step's kNoMemory, so that the check below sees this step's own
        // result.
        param.errorCode = 0;
        IBFailAllocationForTest(step);
        CIB_SetCorrectionParam(&param, rec.get());
        // Switched off right after the call, so the checks that follow are not hit by the forced
        // failure.
        IBFailAllocationForTest(-1);
        if (param.errorCode == 0)
            break;
        ASSERT_EQ(param.errorCode, CIBException::kNoMemory) << "allocation step " << step;
        ASSERT_EQ(firstDifference(stateOf(prv), before), "") << "allocation step " << step;
        ++failedSteps;
    }
    // Guards against an empty pass: if the forced failure never took hold, the first step would
    // succeed and no unchanged state would have been checked.
    EXPECT_GT(failedSteps, 20) << "every table, array and history entry allocates";
    // Shows that the loop ended in a successful restore and did not merely run out of steps.
    ASSERT_EQ(param.errorCode, 0);
    BlockState after = stateOf(prv);
    BlockState expected = stateOf(*reference.handle);
    // The shooting time and red-eye settings a record leaves are the block's own.
    EXPECT_EQ(after["exif"][2], 123456);
    // The Exif entries hold each block's own date and time, which a restore leaves alone, so they
    // would differ between the two blocks.
    after.erase("exif");
    expected.erase("exif");
    EXPECT_EQ(firstDifference(after, expected), "");
}

} // namespace
