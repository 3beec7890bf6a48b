/*
 * Runs the photo correction stages on a working image, each stage picking its steps by the bits of
 * a word and by the jobs stored in the parameter block. CIB_MakeParamMain prepares masks, tables
 * and curves that the correcting and adjusting stages rely on, so it has to run before them.
 * Positions are stored in source coordinates and converted to working size just before use. Most
 * steps go through one replaceable routine object, and each writes its result back into the work
 * image for the next step to read.
 */
#include "CIBCorrectionStages.h"

#include "CIBCorrection.h"

#include "CIBParam.h"
#include "CIBParamPrv.h"
#include "CIBParamPrvImage.h"
#include "CIBRedEyeCorrectAuto.h"
#include "CIBToneSensing.h"
#include "IBGeometry.h"

#include <algorithm>
#include <atomic>

namespace {

CIBCorrectionRoutines& library()
{
    // Built on first use; the language makes this initialisation safe when several threads arrive
    // together.
    static CIBCorrectionLibrary routines;
    return routines;
}

// Null means that the library is used.
std::atomic<CIBCorrectionRoutines*> current{nullptr};

CIBCorrectionRoutines& routines()
{
    // Loaded once, so the pointer tested is the one used even if another thread registers
    // different routines in between.
    CIBCorrectionRoutines* registered = current.load();
    return registered ? *registered : library();
}

// The block of the stage running on this thread, handed to every routine.
thread_local CIBParamPrv* stageBlock = nullptr;

// Sets the thread's block for the length of a stage and puts the former one back on leaving, by
// return or by exception. Restoring the former one instead of null lets a stage run inside another
// on the same thread.
class StageBlock {
public:
    explicit StageBlock(CIBParamPrv& prv) : previous(stageBlock) { stageBlock = &prv; }
    ~StageBlock() { stageBlock = previous; }
    // A copy would restore the former block a second time, possibly in the middle of a later
    // stage.
    StageBlock(const StageBlock&) = delete;
    StageBlock& operator=(const StageBlock&) = delete;

private:
    CIBParamPrv* previous;
};

CIBStageCall stageCallOf(CIBRoutine routine, int level, std::initializer_list<int> values,
    const CIBQuadrangle* position)
{
    CIBStageCall stageCall;
    stageCall.routine = routine;
    stageCall.level = level;
    // Values beyond the sixth are dropped, and those not given stay 0.
    std::copy(values.begin(), values.begin() + std::min<std::size_t>(values.size(), 6), stageCall.values);
    if (position)
        stageCall.position.CIBQuadrangle::operator=(*position);
    // Taken from the running thread, so a call made without a StageBlock in scope carries a null
    // block.
    stageCall.block = stageBlock;
    return stageCall;
}

void call(CIBRoutine routine, CIBImageRAW8_8* source, CIBImageRAW8_8* target, int level = 0,
    std::initializer_list<int> values = {}, const CIBQuadrangle* position = nullptr, int faceCount = 0)
{
    CIBStageCall stageCall = stageCallOf(routine, level, values, position);
    stageCall.faceCount = faceCount;
    routines().run(stageCall, source, target);
}

// A call of an automatic face job: every face of the block, in working-image
// coordinates, and the table a face-sharpness mask goes into.
void callWithFaces(CIBRoutine routine, CIBImageRAW8_8* source, CIBImageRAW8_8* target, int level,
    const CIBFaceArray& faces, UsmTable* table)
{
    CIBStageCall stageCall = stageCallOf(routine, level, {}, nullptr);
    stageCall.faceCount = faces.GetCount();
    stageCall.faces = &faces;
    stageCall.table = table;
    routines().run(stageCall, source, target);
}

CIBParamPrv& blockOf(CIBParam* param)
{
    if (!param)
        throw CIBException(CIBException::kArgument);
    return *param->GetHandle();
}


// A negative level counts as 0, because the look-up table is made whether or not the contrast and
// brightness jobs exist.
int levelOrZero(CIBParamPrv& prv, int kind)
{
    const int level = prv.JobGetLevel(kind);
    return level < 0 ? 0 : level;
}

// A second image over the work image's pixels.
class View {
public:
    // No pixels are copied: writes to the work image show through the view. The work image must
    // outlive it and keep its buffer.
    explicit View(CIBImageRAW8_8& work) : image(work.GetColorSpace())
    {
        image.SetBufferWithoutCopy(static_cast<unsigned short*>(work.GetImagePtr()), work.GetWidth(),
            work.GetHeight(), work.GetStride());
    }
    CIBImageRAW8_8 image;
};

// The scratch image may be null as long as no step needs it; the first step that does throws here.
void copyInto(CIBImageRAW8_8& work, CIBImageRAW8_8* scratch)
{
    if (!scratch)
        throw CIBException(CIBException::kArgument);
    work.CopyTo(scratch);
}

// A scratch image with the working image's pixels layout, ready to take a
// stage's output.
bool sameShape(const CIBImageRAW8_8& work, const CIBImageRAW8_8* scratch)
{
    return scratch && scratch->GetImagePtr() && scratch->GetImagePtr() != work.GetImagePtr()
        && scratch->GetWidth() == work.GetWidth() && scratch->GetHeight() == work.GetHeight()
        && scratch->GetStride() == work.GetStride() && scratch->GetColorSpace() == work.GetColorSpace();
}

// The two lists run in parallel: levels[i] belongs to quadrangles[i].
struct Positions {
    CIBClassArray<CIBQuadrangle, 256> quadrangles;
    CIBArray<int, 256> levels;
};

void positionsOf(CIBParamPrv& prv, int kind, Positions& out)
{
    prv.JobGetPositionList(kind, out.quadrangles);
    prv.JobGetLevelList(kind, out.levels);
}

} // namespace

void CIBCorrectionRoutines::run(const CIBStageCall&, CIBImageRAW8_8* source, CIBImageRAW8_8* target)
{
    // The pixel pointers are compared too, because a View is a different object over the same
    // buffer. The copy matters when the target is the scratch image: in correctImageFix the noise
    // reduction then reads the picture from there.
    if (source && target && source != target && source->GetImagePtr() != target->GetImagePtr())
        source->CopyTo(target);
}

void CIBSetCorrectionRoutines(CIBCorrectionRoutines* routinesToUse)
{
    // Only the pointer is kept, so the object has to outlive every stage that may call it.
    current.store(routinesToUse);
}

void CIB_MakeParamMain(CIBImageRAW8_8* work, CIBParamPrvImage* images, CIBParam* param, int word)
{
    CIBParamPrv& prv = blockOf(param);
    StageBlock scope(prv);
    if (!work || !images)
        throw CIBException(CIBException::kArgument);
    // The sensing step handles two colour spaces and anything else is refused. The mode, 1 for
    // Adobe RGB and 0 for sRGB, is set on both tables before the block is handed to sensing.
    if ((word & 0x1) && CIBImageFixApplies(prv)) {
        if (prv.colorSpace != CIBImageBase::kSpaceAdobeRGB && prv.colorSpace != CIBImageBase::kSpaceSRGB)
            throw CIBException(CIBException::kUnexpected);
        const int adobe = prv.colorSpace == CIBImageBase::kSpaceAdobeRGB ? 1 : 0;
        prv.lutA.SetColorMode(adobe);
        prv.lutB.SetColorMode(adobe);
        IB_SensingMain_MakeParam(&images->faceImage, &images->faceYcc, &prv);
    }
    // The flat mask depends on the grey image alone: made once per picture.
    if ((word & 0x400) && prv.flatMaskOf != images->serial()) {
        IB_SensingMain_NR(&images->greyImage, &prv.greyWork[3], &prv);
        // If no mask pixels came out, 0 is stored instead of the serial, so the empty result is
        // not recorded as this picture's mask.
        prv.flatMaskOf = prv.greyWork[3].GetImagePtr() ? images->serial() : 0;
    }
    // Either user of the mask is enough: a noise reduction job, or an image fix that applies with
    // a dynamic range weight other than 0.
    if ((word & 0x200)
        && (prv.JobGetData(kJobNoiseReduction) || (CIBImageFixApplies(prv) && prv.dynamicRangeWeight != 0)))
        IB_SensingMain_MakeMask(&images->greyImage, &prv.greyWork[2], &prv);
    // The mask goes into the block's faceUsm table, which bit 0x80 of CIB_CorrectionMainCorrect
    // applies later. The two words use different bits for the same job.
    if ((word & 0x8) && prv.JobGetData(kJobAutoFaceSharpness)) {
        CIBFaceArray converted;
        prv.transducer.transToTempImageSize(prv.faces, converted);
        callWithFaces(CIBRoutine::MakeUnSharpMask, work, nullptr, prv.JobGetLevel(kJobAutoFaceSharpness), converted,
            &prv.faceUsm);
    }
    if (word & (0x80 | 0x100))
        call(CIBRoutine::MakeLookUpTable, nullptr, nullptr, 0,
            {levelOrZero(prv, kJobContrast), levelOrZero(prv, kJobBrightness)});
    // The last value tells the curves apart, 0 for the automatic one and 1 for the manual one;
    // CorrectBackLight is later called with the same numbers. The manual curve also takes its own
    // image luminance.
    if ((word & 0x20) && prv.JobGetData(kJobAutoBackLight))
        call(CIBRoutine::MakeBackLightCurve, nullptr, nullptr, prv.JobGetLevel(kJobAutoBackLight),
            {prv.faceLuminance, prv.imageLuminance, 0});
    if ((word & 0x40) && prv.JobGetData(kJobManualBackLight))
        call(CIBRoutine::MakeBackLightCurve, nullptr, nullptr, prv.JobGetLevel(kJobManualBackLight),
            {prv.faceLuminance, prv.manualImageLuminance, 1});
}

namespace {

// The stages of CIB_CorrectionMainCorrect that take more than a call each.

// Image fix: glow mend, the red eyes it found when the flash fired, and its
// noise reduction unless the noise stage runs later.
void correctImageFix(CIBImageRAW8_8& W, CIBParamPrv& prv, int word, CIBImageRAW8_8* scratch)
{
    View view(W);
    const int* data = prv.JobGetData(kJobAutoMendpix);
    // Skipped when bit 0x8 asks for the automatic red-eye step, which runs later in the same
    // stage. The lowest bit of the Exif flash value means that the flash fired.
    const bool redEyes = !(word & 0x8) && data[0] == 1 && (prv.exif.flash & 1);
    // With the noise reduction next, the glow mend writes straight into the
    // scratch image the noise reduction reads: one copy of the picture fewer.
    if (!redEyes && !(word & 0x400) && sameShape(W, scratch)) {
        call(CIBRoutine::Glowmend, &view.image, scratch);
        call(CIBRoutine::NoiseReduction, scratch, &W);
        return;
    }
    call(CIBRoutine::Glowmend, &view.image, &W);
    if (redEyes) {
        CIBClassArray<CIBRect, 256> eyes;
        prv.transducer.transToTempImageSize(prv.autoFixRedEyes, eyes);
        CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&view.image, &W, &eyes, prv.autoFixRedEyeCount,
            &prv.autoFixRedEyeParam, 2);
    }
    // Bit 0x400 leaves noise reduction to the end of CIB_CorrectionMainCorrect, so the picture is
    // not reduced twice.
    if (!(word & 0x400)) {
        copyInto(W, scratch);
        call(CIBRoutine::NoiseReduction, scratch, &W);
    }
}

// The user's red-eye rectangles, checked against the source picture.
void correctManualRedEyes(CIBImageRAW8_8& W, CIBParamPrv& prv, int srcWidth, int srcHeight)
{
    Positions positions;
    positionsOf(prv, kJobManualRedEye, positions);
    for (int i = 0; i < positions.quadrangles.GetCount(); ++i) {
        const CIBQuadrangle& q = positions.quadrangles[i];
        // Corners 0 and 3 are opposite but may come in either order after a turn: (459, 10) and
        // (439, 30) give left 439, top 10, right 459, bottom 30.
        CIBRect rect{std::min(q.corners[0].x, q.corners[3].x), std::min(q.corners[0].y, q.corners[3].y),
            std::max(q.corners[0].x, q.corners[3].x), std::max(q.corners[0].y, q.corners[3].y)};
        // Right and bottom may equal the picture size, being edges and not pixels. An empty
        // rectangle is an error here, and rectangles handled before it have already changed the
        // work image.
        if (rect.left < 0 || rect.top < 0 || rect.right > srcWidth || rect.bottom > srcHeight
            || rect.left >= rect.right || rect.top >= rect.bottom)
            throw CIBException(CIBException::kArgument);
        CIBRect converted;
        prv.transducer.transToTempImageSize(rect, converted);
        // A valid rectangle can shrink to nothing at working size; it is skipped, not refused.
        if (converted.right <= converted.left || converted.bottom <= converted.top)
            continue;
        CIBQuadrangle at;
        at.corners[0] = {converted.left, converted.top};
        at.corners[3] = {converted.right, converted.bottom};
        call(CIBRoutine::ManualRedEye, &W, &W, positions.levels[i], {}, &at);
    }
}

// Each of the user's quadrangles of `kind`, checked against the source
// picture, in working coordinates, with the work image copied to scratch;
// quadrangles that shrink to a line are skipped.
template <typename Apply>
void eachQuadrangle(CIBImageRAW8_8& W, CIBParamPrv& prv, int kind, int srcWidth, int srcHeight,
    CIBImageRAW8_8* scratch, Apply&& apply)
{
    Positions positions;
    positionsOf(prv, kind, positions);
    for (int i = 0; i < positions.quadrangles.GetCount(); ++i) {
        // The check is made in source coordinates, before conversion rounds anything.
        if (!IBQuadrangle_IsValid(&positions.quadrangles[i], srcWidth, srcHeight, nullptr))
            throw CIBException(CIBException::kArgument);
        CIBQuadrangle converted;
        prv.transducer.transToTempImageSize(positions.quadrangles[i], converted);
        // Given a braced list, std::minmax returns values and not references, so the pair stays
        // valid after the list is gone.
        const auto [minX, maxX] = std::minmax({converted.corners[0].x, converted.corners[1].x,
            converted.corners[2].x, converted.corners[3].x});
        const auto [minY, maxY] = std::minmax({converted.corners[0].y, converted.corners[1].y,
            converted.corners[2].y, converted.corners[3].y});
        if (minX == maxX || minY == maxY)
            continue;
        // Copied anew for each quadrangle, so that one overlapping an earlier one builds on its
        // result instead of undoing it.
        copyInto(W, scratch);
        apply(converted, positions.levels[i]);
    }
}

// The user's dust circles, their radius held to a sixteenth of the picture.
void eraseDust(CIBImageRAW8_8& W, CIBParamPrv& prv, int srcWidth, int srcHeight, CIBImageRAW8_8* scratch)
{
    // For a 1600 by 1200 working image the limit is 1200 / 16 = 75. Below 16 pixels on the shorter
    // side it is 0, and every circle that passes the check is skipped.
    const int limit = std::min(W.GetWidth(), W.GetHeight()) / 16;
    Positions positions;
    positionsOf(prv, kJobRemoveDust, positions);
    for (int i = 0; i < positions.quadrangles.GetCount(); ++i) {
        const CIBPoint centre = positions.quadrangles[i].corners[0];
        const int level = positions.levels[i];
        if (!IBCircle_IsValid(srcWidth, srcHeight, centre.x, centre.y, std::min(level, limit)))
            throw CIBException(CIBException::kArgument);
        CIBPoint convertedCentre;
        int convertedLevel = 0;
        prv.transducer.transToTempImageSize(centre, convertedCentre);
        // The level of a dust job is its radius, so it is scaled like a length before the limit
        // applies.
        prv.transducer.transToTempImageSize(level, convertedLevel);
        const int radius = std::min(convertedLevel, limit);
        if (radius == 0)
            continue;
        copyInto(W, scratch);
        CIBQuadrangle at;
        // Only corner 0 is filled, with the centre; the radius travels as the level.
        at.corners[0] = convertedCentre;
        call(CIBRoutine::DustEraser, scratch, &W, radius, {}, &at);
    }
}

} // namespace

void CIB_CorrectionMainCorrect(CIBImageRAW8_8* work, CIBParam* param, int word, CIBImageRAW8_8* scratch)
{
    CIBParamPrv& prv = blockOf(param);
    StageBlock scope(prv);
    if (!work)
        throw CIBException(CIBException::kArgument);
    CIBImageRAW8_8& W = *work;
    int srcWidth = 0;
    int srcHeight = 0;
    // The user's positions are checked against this size, not against that of the work image.
    prv.transducer.getSrcImageSize(srcWidth, srcHeight);

    if ((word & 0x1) && CIBImageFixApplies(prv))
        correctImageFix(W, prv, word, scratch);
    if ((word & 0x2) && prv.JobGetData(kJobAutoBackLight)) {
        View view(W);
        call(CIBRoutine::CorrectBackLight, &view.image, &W, 0, {0});
    }
    if ((word & 0x4) && prv.JobGetData(kJobManualBackLight)) {
        View view(W);
        call(CIBRoutine::CorrectBackLight, &view.image, &W, 0, {1});
    }
    if ((word & 0x8) && prv.JobGetData(kJobAutoRedEye)) {
        CIBClassArray<CIBRect, 256> eyes;
        prv.transducer.transToTempImageSize(prv.redEyes, eyes);
        CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&W, &W, &eyes, prv.redEyeCount, &prv.redEyeParam,
            prv.JobGetLevel(kJobAutoRedEye));
    }
    // No test for the job is needed: with no stored positions the loop does not run. The same
    // holds for the other manual steps.
    if (word & 0x10)
        correctManualRedEyes(W, prv, srcWidth, srcHeight);
    if ((word & 0x20) && prv.JobGetData(kJobAutoSmartSkin)) {
        CIBFaceArray converted;
        prv.transducer.transToTempImageSize(prv.faces, converted);
        copyInto(W, scratch);
        callWithFaces(CIBRoutine::SmartSkin, scratch, &W, prv.JobGetLevel(kJobAutoSmartSkin), converted, nullptr);
    }
    if (word & 0x40)
        eachQuadrangle(W, prv, kJobManualSmartSkin, srcWidth, srcHeight, scratch,
            [&](const CIBQuadrangle& at, int level) { call(CIBRoutine::SmartSkin, scratch, &W, level, {}, &at, 1); });
    // Applies the table that bit 0x8 of CIB_MakeParamMain filled; without that call it would hold
    // no mask for these faces.
    if ((word & 0x80) && prv.JobGetData(kJobAutoFaceSharpness)) {
        copyInto(W, scratch);
        CIBStageCall stageCall = stageCallOf(CIBRoutine::FaceSharpnessCorrect, 0, {0}, nullptr);
        stageCall.table = &prv.faceUsm;
        routines().run(stageCall, scratch, &W);
    }
    if (word & 0x100)
        eachQuadrangle(W, prv, kJobManualFaceSharpness, srcWidth, srcHeight, scratch,
            [&](const CIBQuadrangle& at, int level) {
                // Each quadrangle's mask is built and applied before the next one is begun. The
                // value 1 and the missing table set this apart from the automatic job, which
                // passes 0 and faceUsm.
                call(CIBRoutine::MakeUnSharpMask, scratch, nullptr, level, {0}, &at, 1);
                call(CIBRoutine::FaceSharpnessCorrect, scratch, &W, 0, {1});
            });
    if (word & 0x200)
        eraseDust(W, prv, srcWidth, srcHeight, scratch);
    if ((word & 0x400) && prv.JobGetData(kJobNoiseReduction)) {
        copyInto(W, scratch);
        call(CIBRoutine::NoiseReduction, scratch, &W);
    }
}

void CIB_CorrectionMainAdjustLate(CIBImageRAW8_8* work, CIBParam* param, int word, CIBProgressFunction,
    void*, CIBImageRAW8_8* scratch)
{
    CIBParamPrv& prv = blockOf(param);
    StageBlock scope(prv);
    if (!work)
        throw CIBException(CIBException::kArgument);
    CIBImageRAW8_8& W = *work;
    // Routines used through this read the scratch copy and write the work image, so they never
    // read pixels they have already changed.
    auto copied = [&](CIBRoutine routine, int kind, std::initializer_list<int> values = {}) {
        copyInto(W, scratch);
        call(routine, scratch, &W, prv.JobGetLevel(kind), values);
    };
    if ((word & 0x2) && prv.JobGetData(kJobShadeOff))
        copied(CIBRoutine::ShadeOff, kJobShadeOff);
    if ((word & 0x4) && prv.JobGetData(kJobSharpness))
        copied(CIBRoutine::Sharpness, kJobSharpness);
    if ((word & 0x80) && prv.JobGetData(kJobMonochrome)) {
        View view(W);
        call(CIBRoutine::Monotone, &view.image, &W, 0, {-1});
    }
    // With both jobs and both bits set, this works on the monochrome result.
    if ((word & 0x100) && prv.JobGetData(kJobSepia)) {
        View view(W);
        call(CIBRoutine::Monotone, &view.image, &W, 0, {147});
    }
    if ((word & 0x800) && prv.JobGetData(kJobMiniature)) {
        const int* data = prv.JobGetData(kJobMiniature);
        CIBPoint row;
        // Only the row is used, so x is a plain 0. The second value of the job is passed on
        // unscaled.
        prv.transducer.transToTempImageSize(CIBPoint{0, data[0]}, row);
        copied(CIBRoutine::Miniature, kJobMiniature, {row.y, data[1]});
    }
    if ((word & 0x1000) && prv.JobGetData(kJobSoftFocus))
        copied(CIBRoutine::SoftFocus, kJobSoftFocus);
    if ((word & 0x2000) && prv.JobGetData(kJobBackgroundBlur))
        copied(CIBRoutine::BackgroundBlur, kJobBackgroundBlur);
    if ((word & 0x4000) && prv.JobGetData(kJobPinhole))
        copied(CIBRoutine::Pinhole, kJobPinhole);
    // The order of the steps decides, not the bit values: fish-eye comes last, after the miniature
    // row has been placed on the unbent picture.
    if ((word & 0x400) && prv.JobGetData(kJobFishEye)) {
        const int* data = prv.JobGetData(kJobFishEye);
        CIBPoint centre;
        prv.transducer.transToTempImageSize(CIBPoint{data[0], data[1]}, centre);
        copied(CIBRoutine::FishEye, kJobFishEye, {centre.x, centre.y});
    }
}

void CIB_CorrectionMainAdjustFast(CIBImageRAW8_8* work, CIBParam* param, int word)
{
    CIBParamPrv& prv = blockOf(param);
    StageBlock scope(prv);
    if (!work)
        throw CIBException(CIBException::kArgument);
    CIBImageRAW8_8& W = *work;
    // This stage gets no scratch image, so its routines read and write the same pixels through the
    // view.
    View view(W);
    // One call covers both jobs. Their levels are not passed here, since they went into
    // MakeLookUpTable, which must have run with the current levels.
    if ((word & (0x8 | 0x200)) && (prv.JobGetData(kJobBrightness) || prv.JobGetData(kJobContrast)))
        call(CIBRoutine::AdjustImage, &view.image, &W);
    if ((word & 0x10) && prv.JobGetData(kJobRGBFineTune))
        call(CIBRoutine::RGBFineTune, &view.image, &W);
    if ((word & 0x20) && prv.JobGetData(kJobCMYD)) {
        const int* data = prv.JobGetData(kJobCMYD);
        // The sixth value reports only that an image fix job exists, even when CIBImageFixApplies
        // would turn it down.
        call(CIBRoutine::ManualCMYD, &view.image, &W, 0,
            {data[0], data[1], data[2], data[3], data[4], prv.JobGetData(kJobAutoMendpix) ? 1 : 0});
    }
    if ((word & 0x40) && prv.JobGetData(kJobRemoveGroundwork))
        call(CIBRoutine::RemoveGroundwork, &view.image, &W, prv.JobGetLevel(kJobRemoveGroundwork));
}

bool CIBImageFixApplies(CIBParamPrv& prv)
{
    const int* data = prv.JobGetData(kJobAutoMendpix);
    // No job gives false. With data[2] at 1, a picture whose customRendered is 1 is left alone;
    // with data[2] at 0 the same picture is fixed.
    return data && !(data[2] == 1 && prv.exif.customRendered == 1);
}
