/*
 * Runs a picture through a sliding window of lines, applying one of two filters or copying it
 * unchanged. A job is initialised, then a part, then ExecVashre is called until it reports the
 * end, and part and job are closed in that order. Setting up the part chooses the step function,
 * and each filter step reads the status left by the one before to decide whether to take a line.
 * Output runs behind input, so further steps drain the window after the last input line.
 * ExeNoiseReduction drives the whole sequence in place on one picture.
 */
#include "ZeltManagerWrapper.h"

#include <cstring>
#include <utility>

// The line-streaming noise-reduction job: each step takes at most one input
// line into the raster window and gives out at most one filtered line.
namespace {

// In a returned status this bit tells the caller to move on to the next input line, which the next
// step will take. The filter steps drop it once the last line is in.
constexpr std::uint16_t kTaken = 0x1000;
constexpr std::uint16_t kGiven = 0x2000;
constexpr std::uint16_t kFinished = 0x8000;
// Shares its value with kTaken but belongs to the mode argument, not to a status.
constexpr std::uint16_t kConvertRgb = 0x1000;
constexpr std::uint16_t kFreshSeed = 154;

template <class Record>
Record* locked(tagPTRHDL& record)
{
    return static_cast<Record*>(MyLockPH(&record));
}

std::uint16_t makeRecord(tagPTRHDL& record, std::int64_t bytes)
{
    return MyNewPH(bytes, &record) == 0 ? kVashreNoErr : kVashreNoMemory;
}

// Converts the output line in place and counts it.
void giveOut(VashreJob* job, tagImageBuffer* buffer, std::uint8_t* output)
{
    // Source and destination are the same line, so the copy function must work in place.
    job->outputCopy(output, output, buffer->width, 0, 3, buffer->width, buffer->sourceStep);
    ++job->linesOut;
}

// Flag 1 stores at the filled count, which the steps set to the last raster beforehand.
std::uint16_t append(tagImageBuffer* buffer, std::uint8_t* input)
{
    return ExecBufferingImage(buffer, input, 0, buffer->width, 0, 1);
}

} // namespace

CZeltDNR::CZeltDNR() = default;
CZeltDNR::~CZeltDNR() = default;

// Returns 1 after filtering, and 0 with the pixels as they were when the picture is refused or
// would pass through. Working in place is possible because a line is overwritten only after the
// window has taken it.
int CZeltDNR::ExeNoiseReduction(std::uint8_t* pixels, int dataType, std::uint32_t width, std::uint32_t height,
                                int noiseMode, std::uint16_t parameter1, std::uint16_t parameter2)
{
    if (!pixels || (noiseMode != 0 && noiseMode != 1))
        return 0;
    std::uint16_t mode, kind;
    // Types 2 (B,G,R) and 3 (R,G,B) are converted by the job on the way in and out. Type 1 is not
    // converted; its kind is 4 because InitVashrePart refuses a kind with none of the low three
    // bits set.
    switch (dataType) {
    case 1: mode = noiseMode == 0 ? 1 : 2, kind = 4; break;
    case 2: mode = noiseMode == 0 ? 0x1001 : 0x1002, kind = 2; break;
    case 3: mode = noiseMode == 0 ? 0x1001 : 0x1002, kind = 1; break;
    default: return 0;
    }
    // The job keeps sizes in 16 bits and its lines in 16-bit offsets; a
    // picture it cannot hold whole is left alone rather than cut.
    if (width > 65535 || height > 65535 || std::uint64_t(width) * 3 > 65535)
        return 0;
    const std::size_t rowBytes = std::size_t(width) * 3;
    // Swaps the second and third byte of each pixel. It is its own inverse, so every exit after
    // the first call must call it again.
    const auto exchange = [&] {
        if (dataType != 1)
            return;
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
            std::swap(pixels[i * 3 + 1], pixels[i * 3 + 2]);
    };
    const auto w = std::uint16_t(width), h = std::uint16_t(height);
    if (GetVashreExecStatus(w, h, parameter1, parameter2, 0, mode) != kVashreNoErr)
        return 0;
    tagPTRHDL job{};
    if (InitVashreJob(&job) != kVashreNoErr)
        return 0;
    exchange();
    // A part that fails to start closes itself, so only the job remains to be released.
    if (InitVashrePart(&job, w, h, parameter1, parameter2, 3, kind, mode) != kVashreNoErr) {
        CloseVashreJob(&job);
        exchange();
        return 0;
    }
    std::uint8_t* input = pixels;
    std::uint8_t* output = pixels;
    std::uint16_t previous = 0;
    std::uint16_t status;
    do {
        // The input pointer moves at the start of the following turn. `previous` is 0 at first, so
        // the first step gets the first row.
        if (previous & kTaken)
            input += rowBytes;
        status = ExecVashre(&job, input, output);
        if (status & kGiven)
            output += rowBytes;
        previous = status;
    } while (status != kFinished);
    CloseVashrePart(&job);
    CloseVashreJob(&job);
    exchange();
    return 1;
}

extern "C" {

// The limits are inclusive. With mode bit 1 and no 0x8000 in the kind, 25 to 1200 is filtered
// while 24 or 1201 passes through; with 0x8000 the range is 33 to 400.
std::uint16_t GetVashreExecStatus(std::uint16_t width, std::uint16_t height, std::uint16_t parameter1,
                                  std::uint16_t parameter2, std::uint16_t pixelKind, std::uint16_t mode)
{
    std::uint16_t upper;
    if (mode & 1)
        upper = pixelKind & 0x8000 ? 400 : 1200;
    else if (mode & 2)
        upper = 65535;
    else
        return kVashreInvalid;
    if (width < 2 || height < 2)
        return kVashrePassThrough;
    const std::uint16_t lower = pixelKind & 0x8000 ? 33 : 25;
    if (parameter1 < lower || parameter1 > upper || parameter2 < lower || parameter2 > upper)
        return kVashrePassThrough;
    return kVashreNoErr;
}

std::uint16_t InitVashreJob(tagPTRHDL* job)
{
    if (!job)
        return kVashreInvalid;
    if (MyNewPH(sizeof(VashreJob), job) != 0)
        return kVashreNoMemory;
    VashreJob* record = locked<VashreJob>(*job);
    // Set once per job: parts hand its address to the noise setup and teardown, so the value
    // outlives a part.
    record->seed = kFreshSeed;
    MyUnLockPH(job);
    return kVashreNoErr;
}

// kVashrePassThrough still leaves a part that can be run, with the step that copies lines. Any
// other result except kVashreNoErr means there is no part to run.
std::uint16_t InitVashrePart(tagPTRHDL* job, std::uint16_t width, std::uint16_t height, std::uint16_t parameter1,
                             std::uint16_t parameter2, std::uint16_t channels, std::uint16_t pixelKind,
                             std::uint16_t mode)
{
    if (!job || (channels != 3 && channels != 4) || !(pixelKind & 7) || !(mode & 3))
        return kVashreInvalid;
    VashreJob* record = locked<VashreJob>(*job);
    if (!record)
        return kVashreInvalid;
    record->mode = mode;
    const auto fail = [&](std::uint16_t result) {
        // CloseVashrePart locks the job itself, so the lock taken here is given up first.
        MyUnLockPH(job);
        CloseVashrePart(job);
        return result;
    };
    std::uint16_t result = makeRecord(record->buffer, sizeof(tagImageBuffer));
    if (result != kVashreNoErr)
        return fail(result);
    auto* buffer = locked<tagImageBuffer>(record->buffer);
    const std::uint16_t rasters = (mode & 2) ? 17 : 24;
    // Either type leaves three planes in each raster; type 5 also converts the colours as the line
    // comes in.
    const std::uint16_t copyType = (mode & kConvertRgb) ? 5 : 2;
    result = BufferingImageOpenJob(buffer, width, height, rasters, 3, channels, pixelKind, copyType);
    if (result != kVashreNoErr)
        return fail(result);
    SetFilledRasterNum(buffer, rasters - 1, 8);
    if (mode & 1) {
        if ((result = makeRecord(record->detection, sizeof(tagBlockFlatDetect))) != kVashreNoErr ||
            (result = InitBlockFlatDetection(locked<tagBlockFlatDetect>(record->detection), width, height, 8, 8)) !=
                kVashreNoErr)
            return fail(result);
        // The noise parameters are sized by the detection's column count, so the detection has to
        // be initialised first.
        const std::uint16_t columns = locked<tagBlockFlatDetect>(record->detection)->blockColumns;
        if ((result = makeRecord(record->parameters, sizeof(tagNRParam))) != kVashreNoErr ||
            (result = InitRSNoiseReduction(locked<tagNRParam>(record->parameters), columns, &record->seed)) != kVashreNoErr)
            return fail(result);
    }
    if (mode & 2) {
        if ((result = makeRecord(record->highIso, sizeof(HISO_WORK))) != kVashreNoErr)
            return fail(result);
    }
    const std::uint16_t status = GetVashreExecStatus(width, height, parameter1, parameter2, pixelKind, mode);
    result = kVashreNoErr;
    if (status == kVashrePassThrough) {
        record->step = ExecVashre_OFF;
        result = kVashrePassThrough;
    } else if (mode & 1) {
        record->step = ExecVashre_ON;
        locked<tagBlockFlatDetect>(record->detection)->enable = 1;
    } else {
        // One high parameter is enough: 400 and 600 give level 2, while 550 and 550 give level 1.
        const std::uint16_t level = parameter1 > 550 || parameter2 > 550 ? 2 : 1;
        const std::uint16_t made = Init_DNR_HighISO(locked<HISO_WORK>(record->highIso), width, height, level, 3);
        if (made != kVashreNoErr)
            return fail(made);
        record->step = ExecVashre_HIso_ON;
    }
    if (mode & kConvertRgb)
        record->outputCopy = pixelKind & 1 ? CopyYCCPixelToRGBPixel : pixelKind & 2 ? CopyYCCPixelToBGRPixel
                                                                                     : DummyCopyFunc;
    else
        record->outputCopy = DummyCopyFunc;
    record->linesIn = 0;
    record->linesOut = 0;
    // Makes the first step take an input line, as if an earlier step had asked for one.
    record->status = kTaken;
    MyUnLockPH(job);
    return result;
}

// The input may be null once no more lines are taken, but the output may not. After kFinished,
// further calls return kFinished without running a step.
std::uint16_t ExecVashre(tagPTRHDL* job, std::uint8_t* input, std::uint8_t* output)
{
    if (!job)
        return kFinished;
    VashreJob* record = locked<VashreJob>(*job);
    if (!record || !record->step || (record->status & kFinished) || !output)
        return kFinished;
    record->status = record->step(record, input, output);
    const std::uint16_t status = record->status;
    MyUnLockPH(job);
    return status;
}

// Each record's contents are ended before its handle is disposed. The job record survives, so
// another part can be started on it.
std::uint16_t CloseVashrePart(tagPTRHDL* job)
{
    if (!job)
        return kVashreNoErr;
    VashreJob* record = locked<VashreJob>(*job);
    if (!record)
        return kVashreNoErr;
    if (auto* buffer = locked<tagImageBuffer>(record->buffer))
        BufferingImageCloseJob(buffer);
    MyDisposePH(&record->buffer);
    if (auto* detection = locked<tagBlockFlatDetect>(record->detection))
        EndBlockFlatDetection(detection);
    MyDisposePH(&record->detection);
    if (auto* parameters = locked<tagNRParam>(record->parameters))
        EndRSNoiseReduction(parameters, &record->seed);
    MyDisposePH(&record->parameters);
    if (auto* work = locked<HISO_WORK>(record->highIso))
        End_DNR_HighISO(work);
    MyDisposePH(&record->highIso);
    // With no step and a finished status, ExecVashre stops before it could touch the released
    // records.
    record->step = nullptr;
    record->status = kFinished;
    MyUnLockPH(job);
    return kVashreNoErr;
}

// Releases the job record alone, so CloseVashrePart has to come first.
std::uint16_t CloseVashreJob(tagPTRHDL* job)
{
    if (job)
        MyDisposePH(job);
    return kVashreNoErr;
}

std::uint16_t ExecVashre_OFF(void* opaque, std::uint8_t* input, std::uint8_t* output)
{
    auto* job = static_cast<VashreJob*>(opaque);
    auto* buffer = locked<tagImageBuffer>(job->buffer);
    if (!buffer || job->linesOut >= buffer->height || !input || !output)
        return kFinished;
    // Input and output may be the same row, hence memmove. The raster buffer is bypassed, so the
    // bytes need no conversion on the way out.
    std::memmove(output, input, std::size_t(buffer->width) * buffer->sourceStep);
    ++job->linesIn;
    ++job->linesOut;
    return kTaken | kGiven;
}

std::uint16_t ExecVashre_ON(void* opaque, std::uint8_t* input, std::uint8_t* output)
{
    auto* job = static_cast<VashreJob*>(opaque);
    auto* buffer = locked<tagImageBuffer>(job->buffer);
    auto* detection = locked<tagBlockFlatDetect>(job->detection);
    auto* filter = locked<tagNRParam>(job->parameters);
    if (!buffer || !detection || !filter)
        return kFinished;
    const std::uint16_t height = buffer->height;
    if (job->linesOut >= height)
        return kFinished;
    // The oldest raster moves to position 23, and the filled count of 23 makes the append
    // overwrite it. Draining steps shift too, which brings the next line to the place the filter
    // expects.
    ShiftImageBuffer(buffer, 1, 23, -1);
    SetFilledRasterNum(buffer, 23, 8);
    const std::uint16_t previous = job->status;
    std::uint16_t status;
    if (previous & kTaken) {
        if (!input || append(buffer, input) != kVashreNoErr)
            return kFinished;
        const std::uint16_t n = job->linesIn;
        if (n + 1 == height) {
            if (height < 16) {
                // A short picture is moved up so that its lines start on a block boundary. At
                // height 12, lines in rasters 12 to 23 move by -4 to 8 to 19; at height 5, lines
                // in 19 to 23 move by -3 to 16 to 20.
                const int h8 = height % 8;
                ShiftImageBuffer(buffer, std::uint16_t(8 - h8), 23, std::int16_t(h8 - 8));
                SetFilledRasterNum(buffer, std::uint16_t(8 + height - 1), 8);
            }
            ExecBlockFlatDetection(detection, buffer, filter, n);
            if (height < 8) {
                ShiftImageBuffer(buffer, 8, std::uint16_t(height + 8), 8);
                SetFilledRasterNum(buffer, std::uint16_t(height - 1), 8);
            }
            status = kGiven;
        } else if ((n + 1) % 8 != 0) {
            // Between detections, output goes on if it had already begun.
            status = std::uint16_t(kTaken | (previous & kGiven));
        } else {
            // Detection runs after every eighth line, at n = 7, 15, 23 and so on; its result 1
            // starts or continues the output.
            status = ExecBlockFlatDetection(detection, buffer, filter, n) == 1 ? (kTaken | kGiven) : kTaken;
        }
        ++job->linesIn;
    } else {
        status = (previous & kGiven) ? kGiven : kFinished;
    }
    if (status & kGiven) {
        // The filter needs the index of the line going out, so it runs before giveOut raises
        // linesOut.
        ExecNoiseReduction(filter, buffer, detection, output, job->linesOut);
        giveOut(job, buffer, output);
    }
    return status;
}

std::uint16_t ExecVashre_HIso_ON(void* opaque, std::uint8_t* input, std::uint8_t* output)
{
    auto* job = static_cast<VashreJob*>(opaque);
    auto* buffer = locked<tagImageBuffer>(job->buffer);
    auto* work = locked<HISO_WORK>(job->highIso);
    if (!buffer || !work)
        return kFinished;
    const std::uint16_t height = buffer->height;
    if (job->linesOut >= height)
        return kFinished;
    // The same scheme as in ExecVashre_ON with 17 rasters: the newest line sits at 16.
    ShiftImageBuffer(buffer, 1, 16, -1);
    SetFilledRasterNum(buffer, 16, 8);
    const std::uint16_t previous = job->status;
    std::uint16_t status;
    if (previous & kTaken) {
        if (!input || append(buffer, input) != kVashreNoErr)
            return kFinished;
        const std::uint16_t taken = ++job->linesIn;
        status = taken < height ? kTaken : 0;
        if (taken > work->margin) {
            status |= kGiven;
        } else if (taken == height) {
            if (job->linesOut == 0)
                ShiftImageBuffer(buffer, std::uint16_t(17 - height), 16, std::int16_t(height - 9));
            status |= kGiven;
        }
    } else {
        // With the input used up, each call gives one line until linesOut reaches the height and
        // the test above ends the job.
        status = (previous & kGiven) ? kGiven : kFinished;
    }
    if (status & kGiven) {
        Exec_DNR_HighISO(work, buffer, output, job->linesOut);
        giveOut(job, buffer, output);
    }
    return status;
}

} // extern "C"
