/*
 * Turns calls on a CIBParam handle into job entries and history moves in its private block, one
 * job kind per function. The On forms with parameters fill a CIBParamJobInfo and pass it to
 * JobNewEntry, while the Off, back and forward forms name just the kind. The Status forms read the
 * current step back into the caller's variables and put fixed values there when no step applies.
 * The work runs inside CIBGuarded or CIBGuardedVoid, so a CIBException thrown on the way ends as
 * an error code in the handle. Two macros produce the families that keep a level or a position;
 * the functions with word data are written out.
 */
#include "CIBFunctionSwitches.h"

#include "CIBParamPrv.h"

#include <type_traits>

namespace {

// Copies the words into a fresh entry, so the caller's array may be a local. The loop does not
// check wordCount against the size of info.data; the longest list passed here has 23 words. Words
// past wordCount keep what a new CIBParamJobInfo holds.
void queue(CIBParamPrv& prv, int kind, int level, const int* words = nullptr, int wordCount = 0)
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    for (int i = 0; i < wordCount; ++i)
        info.data[i] = words[i];
    prv.JobNewEntry(info);
}

// The test and the queueing share one guarded call, so a handle without a block fails before
// either happens. The entry has level 0 and no words.
void onceWhileOff(CIBParam* param, int kind)
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        if (!prv.JobIsEnable(kind))
            queue(prv, kind, 0);
    });
}

// A failure also answers false, so false alone does not tell "off" from "no block"; the handle's
// errorCode does.
bool isOn(CIBParam* param, int kind)
{
    return CIBGuarded(param, false, [&](CIBParamPrv& prv) { return prv.JobIsEnable(kind); });
}

// The values are placed by position, so their order has to follow the fields of stFuncCurrentInfo:
// isEnable, canBack, canForward.
stFuncCurrentInfo currentInfo(CIBParamPrv& prv, int kind)
{
    return {prv.JobIsEnable(kind), prv.JobCanBack(kind), prv.JobCanForward(kind)};
}

// Contrast and brightness share one tone table: when one of them goes while
// the other stays, the table is built again without it.
void rebuildSharedTable(CIBParamPrv& prv, int kind, bool otherInEffect)
{
    // The kind handed over is the function that went, not the one that stays.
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

// Flags are stored as 1 or 0 because CIB_AutoMendpixStatus reads them back by comparing with 1.
// The scene goes in as given, without a range check.
void CIB_AutoMendpixOn(CIBParam* param, bool redEye, bool exif, bool customRendered, int scene) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        const int words[4] = {redEye ? 1 : 0, exif ? 1 : 0, customRendered ? 1 : 0, scene};
        queue(prv, kJobAutoMendpix, 0, words, 4);
    });
}

void CIB_AutoMendpixOn(CIBParam* param, bool redEye, bool exif) noexcept
{
    // With redEye true and exif false the queued words are 1, 0, 1, -1. The last two are also what
    // CIB_AutoMendpixStatus reports without a current step, so change both places together.
    CIB_AutoMendpixOn(param, redEye, exif, true, -1);
}

// Passes no words and queues no entry from here; the call goes to JobEnable for the kind.
void CIB_AutoMendpixOn(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobEnable(kJobAutoMendpix); });
}

void CIB_AutoMendpixOff(CIBParam* param) noexcept
{
    CIBGuardedVoid(param, [](CIBParamPrv& prv) { prv.JobDisable(kJobAutoMendpix); });
}

// The words are looked up just when the function is enabled, and a null pointer selects the
// defaults false, false, true and -1. Everything that can throw in the block runs before the first
// assignment, so after a failure the caller's five variables are as they were.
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

// Defines six functions for one job kind that keeps a level. The arguments offExtra and backExtra
// are pasted into the lambda bodies after JobDisable or JobBack, so they can use prv and they see
// the state that call left. Status takes the stored level when getJobStatus answers true and the
// absent value otherwise, and writes its outputs after the last lookup. The back argument is the
// tail of a function name, pasted as it stands, so it has to be spelled as in the header's list or
// the definition will not match its declaration.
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

// Fills an extra slot with a harmless statement that uses prv, so the macro body stays valid where
// a function has no follow-up work.
#define CIB_NOTHING (void)prv

// The absent level is -1 for the automatic corrections and noise reduction, and 0 for the
// adjustments and colour transforms. Contrast and brightness name each other in their extras.
// Switching contrast off while brightness is enabled calls setNewJobList(kJobContrast). Stepping
// contrast back does so just when brightness has data and contrast has none left, which is why the
// test must come after JobBack. If contrast still has an earlier step, no rebuild is asked for
// here.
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

namespace {

// Call it inside a guarded body. The public functions are noexcept, so a throw outside CIBGuarded
// would end the program instead of storing the error.
void requireArgument(bool present)
{
    if (!present)
        throw CIBException(CIBException::kArgument);
}

// Serves the position functions, whose Status passes -1 as the absent level. A stored level of -1
// could not be told from "no step" by the level alone.
int levelOrAbsent(CIBParamPrv& prv, int kind, int absent)
{
    return prv.jobManager.getJobStatus(kind) ? prv.JobGetLevelStatus(kind) : absent;
}

// The steps from the current one back to the oldest, current first.
int currentSteps(CIBParamPrv& prv, int kind, CIBJobInfoArray& steps)
{
    // The array is filled through the reference, so one call yields both the steps and their
    // count.
    prv.JobGetJobInfoStatus(kind, steps);
    return steps.GetCount();
}

// A rectangle uses corners 0 and 3 and leaves 1 and 2 as they were. Left 10, top 20, right 50,
// bottom 60 gives corner 0 = (10, 20) and corner 3 = (50, 60), and rectOf has to read the same
// two.
void setRect(CIBQuadrangle& position, const CIBRect& rect)
{
    position.corners[0] = {rect.left, rect.top};
    position.corners[3] = {rect.right, rect.bottom};
}

CIBRect rectOf(const CIBQuadrangle& position)
{
    return {position.corners[0].x, position.corners[0].y, position.corners[3].x, position.corners[3].y};
}

// Takes just the four corners, so the score, eyes and mouth of a CIBFacePosition are not kept in
// the step.
void setCorners(CIBQuadrangle& position, const CIBQuadrangle& from)
{
    for (int i = 0; i < 4; ++i)
        position.corners[i] = from.corners[i];
}

// This and copyCorners share the parameter order output, step, because positions() calls either of
// them as its Copy argument.
void copyRect(CIBRect& out, const CIBParamJobInfo& step) { out = rectOf(step.position); }
void copyCorners(CIBQuadrangle& out, const CIBParamJobInfo& step) { setCorners(out, step.position); }

// The common members of a function's switch.
void plainOn(CIBParam* param, int kind)
{
    CIBGuardedVoid(param, [kind](CIBParamPrv& prv) { prv.JobEnable(kind); });
}

void off(CIBParam* param, int kind)
{
    CIBGuardedVoid(param, [kind](CIBParamPrv& prv) { prv.JobDisable(kind); });
}

void back(CIBParam* param, int kind)
{
    CIBGuardedVoid(param, [kind](CIBParamPrv& prv) { prv.JobBack(kind); });
}

void forward(CIBParam* param, int kind)
{
    CIBGuardedVoid(param, [kind](CIBParamPrv& prv) { prv.JobForward(kind); });
}

// Answers 0 for a failure as well as for a function without steps. A caller can size its arrays
// for positions() with this count, as both go through currentSteps.
int positionCount(CIBParam* param, int kind)
{
    return CIBGuarded(param, 0, [kind](CIBParamPrv& prv) {
        CIBJobInfoArray steps;
        return currentSteps(prv, kind, steps);
    });
}

// Copies steps into the caller's arrays until either the steps or maxCount run out. With five
// steps and maxCount 3 it writes indexes 0 to 2, the current step and the two before it. The
// number written is not reported, and without steps the arrays stay untouched.
template <typename Area, typename Copy>
void positions(CIBParam* param, int kind, int* levels, Area* areas, int maxCount, Copy copy)
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        // Levels may be missing just for circles, since a circle carries the step's level as its
        // radius. The check stands before the first write, so a refused call changes nothing in
        // the arrays.
        requireArgument(areas && maxCount >= 1 && (levels || std::is_same_v<Area, CIBCircle>));
        CIBJobInfoArray steps;
        const int count = currentSteps(prv, kind, steps);
        for (int i = 0; i < count && i < maxCount; ++i) {
            // Still needed after the argument check, because the circle form passes a null levels
            // pointer.
            if (levels)
                levels[i] = steps[i].level;
            copy(areas[i], steps[i]);
        }
    });
}

} // namespace

// Defines the functions of one job kind that works at positions. The store argument writes the
// caller's shape into the entry and the copy argument reads it back for Pos, so the two must agree
// on which corners they use. The parameter is called jobKind, not kind, because the preprocessor
// would also replace the member name in info.kind. The null check comes before the entry is built,
// so a missing position queues nothing.
#define CIB_POSITION_SWITCH(stem, Position, Area, jobKind, store, copy)                            \
    void CIB_##stem##On(CIBParam* param, Position* position, int level) noexcept               \
    {                                                                                           \
        CIBGuardedVoid(param, [&](CIBParamPrv& prv) {                                           \
            requireArgument(position != nullptr);                                               \
            CIBParamJobInfo info;                                                               \
            info.kind = jobKind;                                                                   \
            info.level = level;                                                                 \
            store(info.position, *position);                                                    \
            prv.JobNewEntry(info);                                                              \
        });                                                                                     \
    }                                                                                           \
    void CIB_##stem##On(CIBParam* param) noexcept { plainOn(param, jobKind); }                     \
    void CIB_##stem##Off(CIBParam* param) noexcept { off(param, jobKind); }                        \
    void CIB_##stem##Status(CIBParam* param, int& level, stFuncCurrentInfo& info) noexcept     \
    {                                                                                           \
        CIBGuardedVoid(param, [&](CIBParamPrv& prv) {                                           \
            const stFuncCurrentInfo current = currentInfo(prv, jobKind);                           \
            level = levelOrAbsent(prv, jobKind, -1);                                               \
            info = current;                                                                     \
        });                                                                                     \
    }                                                                                           \
    void CIB_##stem##JobBack(CIBParam* param) noexcept { back(param, jobKind); }                   \
    void CIB_##stem##JobForward(CIBParam* param) noexcept { forward(param, jobKind); }             \
    int CIB_##stem##PosNum(CIBParam* param) noexcept { return positionCount(param, jobKind); }     \
    void CIB_##stem##Pos(CIBParam* param, int* levels, Area* areas, int maxCount) noexcept     \
    {                                                                                           \
        positions(param, jobKind, levels, areas, maxCount, copy);                                  \
    }

// Red-eye takes and returns a CIBRect, so it pairs setRect with copyRect. The face functions take
// a CIBFacePosition but return a plain CIBQuadrangle, and pair setCorners with copyCorners.
CIB_POSITION_SWITCH(ManualRedeyeRemoval, CIBRect, CIBRect, kJobManualRedEye, setRect, copyRect)
CIB_POSITION_SWITCH(ManualSmartSkin, CIBFacePosition, CIBQuadrangle, kJobManualSmartSkin, setCorners, copyCorners)
CIB_POSITION_SWITCH(ManualFaceSharpness, CIBFacePosition, CIBQuadrangle, kJobManualFaceSharpness, setCorners,
    copyCorners)
CIB_POSITION_SWITCH(ManualBackLight, CIBFacePosition, CIBQuadrangle, kJobManualBackLight, setCorners, copyCorners)
#undef CIB_POSITION_SWITCH

void CIB_CorrectionRemoveDustOn(CIBParam* param, CIBCircle* circle) noexcept
{
    // A circle is fitted into the common entry: the radius takes the level and the centre takes
    // corner 0. A radius of 12 is thus stored as level 12, and the lambda in
    // CIB_CorrectionRemoveDustPos turns it back into the circle's radius. Neither the radius nor
    // the centre is checked for range.
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        requireArgument(circle != nullptr);
        CIBParamJobInfo info;
        info.kind = kJobRemoveDust;
        info.level = circle->radius;
        info.position.corners[0] = circle->center;
        prv.JobNewEntry(info);
    });
}

void CIB_CorrectionRemoveDustOn(CIBParam* param) noexcept { plainOn(param, kJobRemoveDust); }
void CIB_CorrectionRemoveDustOff(CIBParam* param) noexcept { off(param, kJobRemoveDust); }

void CIB_CorrectionRemoveDustStatus(CIBParam* param, stFuncCurrentInfo& info) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) { info = currentInfo(prv, kJobRemoveDust); });
}

void CIB_CorrectionRemoveDustJobBack(CIBParam* param) noexcept { back(param, kJobRemoveDust); }
void CIB_CorrectionRemoveDustJobForward(CIBParam* param) noexcept { forward(param, kJobRemoveDust); }
int CIB_CorrectionRemoveDustPosNum(CIBParam* param) noexcept { return positionCount(param, kJobRemoveDust); }

void CIB_CorrectionRemoveDustPos(CIBParam* param, CIBCircle* circles, int maxCount) noexcept
{
    // Passes no levels array, which positions() accepts for CIBCircle. The lambda must mirror
    // CIB_CorrectionRemoveDustOn: corner 0 as the centre, then the level as the radius.
    positions(param, kJobRemoveDust, static_cast<int*>(nullptr), circles, maxCount,
        [](CIBCircle& out, const CIBParamJobInfo& step) { out = {step.position.corners[0], step.level}; });
}

void CIB_AdjustImageCMYDOn(CIBParam* param, int cyan, int magenta, int yellow, int density, int method) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        // The order of these words is a contract with the out array in CIB_AdjustImageCMYDStatus;
        // change both together.
        const int words[5] = {cyan, magenta, yellow, density, method};
        queue(prv, kJobCMYD, 0, words, 5);
    });
}

void CIB_AdjustImageCMYDOn(CIBParam* param) noexcept { plainOn(param, kJobCMYD); }
void CIB_AdjustImageCMYDOff(CIBParam* param) noexcept { off(param, kJobCMYD); }

void CIB_AdjustImageCMYDStatus(CIBParam* param, int& cyan, int& magenta, int& yellow, int& density, int& method,
    stFuncCurrentInfo& info) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        const stFuncCurrentInfo current = currentInfo(prv, kJobCMYD);
        const int* words = current.isEnable ? prv.JobGetDataStatus(kJobCMYD) : nullptr;
        // Lines the outputs up with the word order, so one loop serves both cases: stored words
        // for an enabled function, zeros otherwise.
        int* out[5] = {&cyan, &magenta, &yellow, &density, &method};
        for (int i = 0; i < 5; ++i)
            *out[i] = words ? words[i] : 0;
        info = current;
    });
}

void CIB_AdjustImageCMYDJobBack(CIBParam* param) noexcept { back(param, kJobCMYD); }
void CIB_AdjustImageCMYDJobForward(CIBParam* param) noexcept { forward(param, kJobCMYD); }

namespace {

// The six groups of the fine tune's 23 words and their values without a step.
constexpr int kFineTuneGroupSize[6] = {4, 4, 4, 4, 4, 3};
// One value per group, given to each word of that group: the four white words all become 255 and
// the four mid words 128.
constexpr int kFineTuneDefault[6] = {0, 0, 255, 128, 0, 0};

} // namespace

// Flattens six caller arrays into one run of words, group after group. The arrays must hold 4, 4,
// 4, 4, 4 and 3 ints, as the lengths cannot be checked here. White therefore starts at word 8,
// white[1] is word 9, and the balance takes words 20 to 22.
void CIB_RGBFineTuneOn(CIBParam* param, int* brightness, int* contrast, int* white, int* mid, int* black,
    int* balance) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        const int* groups[6] = {brightness, contrast, white, mid, black, balance};
        // 23 is the sum of kFineTuneGroupSize, five groups of 4 and one of 3. A change of a group
        // size needs this number, and the count passed to queue, changed too.
        int words[23];
        int word = 0;
        for (int g = 0; g < 6; ++g) {
            // A null group throws before queue is reached, so a half-filled word list is not
            // entered.
            requireArgument(groups[g] != nullptr);
            for (int i = 0; i < kFineTuneGroupSize[g]; ++i)
                words[word++] = groups[g][i];
        }
        queue(prv, kJobRGBFineTune, 0, words, 23);
    });
}

void CIB_RGBFineTuneOn(CIBParam* param) noexcept { plainOn(param, kJobRGBFineTune); }
void CIB_RGBFineTuneOff(CIBParam* param) noexcept { off(param, kJobRGBFineTune); }

void CIB_RGBFineTuneStatus(CIBParam* param, int* brightness, int* contrast, int* white, int* mid, int* black,
    int* balance, stFuncCurrentInfo& info) noexcept
{
    CIBGuardedVoid(param, [&](CIBParamPrv& prv) {
        int* groups[6] = {brightness, contrast, white, mid, black, balance};
        // The pointers are checked in a loop of their own, so a null in the last group cannot
        // leave the earlier groups already overwritten.
        for (int* group : groups)
            requireArgument(group != nullptr);
        const stFuncCurrentInfo current = currentInfo(prv, kJobRGBFineTune);
        const int* words = current.isEnable ? prv.JobGetDataStatus(kJobRGBFineTune) : nullptr;
        // Runs on across the groups while i restarts in each, which undoes the flattening of
        // CIB_RGBFineTuneOn.
        int word = 0;
        for (int g = 0; g < 6; ++g)
            for (int i = 0; i < kFineTuneGroupSize[g]; ++i, ++word)
                groups[g][i] = words ? words[word] : kFineTuneDefault[g];
        info = current;
    });
}

void CIB_RGBFineTuneJobBack(CIBParam* param) noexcept { back(param, kJobRGBFineTune); }
void CIB_RGBFineTuneJobForward(CIBParam* param) noexcept { forward(param, kJobRGBFineTune); }

CIBDebug* CIB_GetDebugObj(CIBParam* param) noexcept
{
    // The cast fixes the result type, which CIBGuarded deduces from the fallback; a bare nullptr
    // would give the wrong type. The pointer refers to a member of the block, so it must not be
    // deleted or used after the handle is gone.
    return CIBGuarded(param, static_cast<CIBDebug*>(nullptr), [](CIBParamPrv& prv) { return &prv.debug; });
}
