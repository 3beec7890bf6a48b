/*
 * Drives a photo correction from raw pixels to a converted picture through calls that share one
 * tagged PZWORK block. The block goes through PZAlloc, optionally PZHistogram and PZCalculate,
 * then PZInitImageConversion, PZCorrection, PZTerminateImageConversion and PZFree, and its state
 * bits make calls that come too early fail. CZeltImageCorrect::dmImageCorrect runs that sequence
 * on settings stored beforehand in the object. dmGetCMOnPrintImage fills the shared zeltIC object
 * and runs it under a lock, and ZeltManagerWrapper repacks bitmaps to and from the layout that
 * this entry takes.
 */
#include "ZeltConversion_p.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// The photo-correction calls on a work block, the driver object behind the
// C entry, and the class method.
namespace {

// State bits are only ever added: PZHistogram tests this one, PZCalculate needs kHistogramsDone
// when there are switches, and PZCorrection needs kConversionReady.
constexpr std::uint8_t kAllocated = 0x01;
constexpr std::uint8_t kHistogramsDone = 0x02;
constexpr std::uint8_t kConversionReady = 0x08;

// The locked work block of a handle record, or null when the record does
// not name one with the right tag.
PZWORK* workOf(tagPTRHDL* record)
{
    if (!record || MyNullPHCheck(record))
        return nullptr;
    auto* work = static_cast<PZWORK*>(MyLockPH(record));
    return work && work->tag == Zelt::kTag ? work : nullptr;
}

// Clearing the record makes a second release a no-op, which lets PZFree follow
// PZTerminateImageConversion on the same handles.
void release(tagPTRHDL& record)
{
    if (!MyNullPHCheck(&record))
        MyDisposePH(&record);
    record = tagPTRHDL {};
}

// Grids go back through IPLFree, not MyDisposePH, so they need their own release. An empty record
// counts as success, and the record is cleared even when IPLFree fails, so the same grid is not
// handed back twice.
bool releaseGrid(tagPTRHDL& record)
{
    if (MyNullPHCheck(&record))
        return true;
    const bool freed = IPLFree(&record) == 0;
    record = tagPTRHDL {};
    return freed;
}

// Held by dmGetCMOnPrintImage from the first setter to the last pass, because one caller's
// settings must not change while another's picture is being converted.
std::mutex entryLock;

} // namespace

long PZAlloc(tagPTRHDL* record)
{
    // The record must be empty on entry; a live handle is refused because overwriting it would
    // lose its block.
    if (!record || !MyNullPHCheck(record))
        return kPZBadArgument;
    // Only tag and state are written below. Later calls depend on the other fields starting at
    // zero: histogramBins of 0 means no histogram yet, and null handles mean nothing to release.
    if (MyNewPH(sizeof(PZWORK), record) != 0)
        return kPZNoMemory;
    auto* work = static_cast<PZWORK*>(MyLockPH(record));
    if (!work) {
        MyDisposePH(record);
        *record = tagPTRHDL {};
        return kPZNoMemory;
    }
    work->tag = Zelt::kTag;
    work->state = kAllocated;
    return kPZNoErr;
}

// Can be called repeatedly to add more pixels to the same bins, provided the bit depth and colour
// space stay the same. The done bit is set only on success.
long PZHistogram(tagPTRHDL* record, const PZSPEC* spec, const void* pixels)
{
    PZWORK* work = workOf(record);
    if (!work)
        return kPZBadArgument;
    if (!(work->state & kAllocated))
        return kPZOutOfOrder;
    if (!spec || !pixels)
        return kPZBadArgument;
    if (const long r = GetColorInformation(work, spec); r != 0)
        return r == kPZNoMemory ? kPZNoMemory : kPZBadArgument;
    // The switches are worked out only while they are still zero, so a later call for the same
    // block keeps the earlier choice.
    if (work->switches == 0 && SetExifPrintFlag(work, spec->info, spec->toneSet) != 0)
        return kPZBadArgument;
    // No switches means there is nothing to correct. The step counts as done without any bins, and
    // PZCalculate returns early on the same test.
    if (work->switches == 0) {
        work->state |= kHistogramsDone;
        return kPZNoErr;
    }
    const PZCPINFO& source = work->source;
    if (!Zelt::soundInfo(source, work->sourceElement))
        return kPZBadArgument;
    const std::uint8_t bits = source.form.bits;
    const std::uint64_t bins = std::uint64_t(1) << bits;
    // The first call fixes the format, for example 8 bits and 1 << 8 = 256 bins. Later calls must
    // match it, since counts from different formats cannot share bins.
    if (work->histogramBins == 0) {
        work->histogramBits = bits;
        work->histogramSpace = source.form.colorSpace;
        work->histogramBins = bins;
    } else if (work->histogramBits != bits || work->histogramSpace != source.form.colorSpace
               || work->histogramBins != bins) {
        return kPZBadArgument;
    }
    if (source.form.colorSpace != 1 && source.form.colorSpace != 3)
        return kPZBadArgument;
    // Bins are allocated only when the handle is empty, so counts from an earlier call are kept
    // and added to.
    if (MyNullPHCheck(&work->colourBins) && MyNewPH(std::int64_t(bins * sizeof(PZHSTCOLORDIFF)), &work->colourBins))
        return kPZNoMemory;
    if (MyNullPHCheck(&work->hueBins) && MyNewPH(360 * sizeof(PZHSTHUECHROMA), &work->hueBins))
        return kPZNoMemory;
    auto* colourBins = static_cast<PZHSTCOLORDIFF*>(MyLockPH(&work->colourBins));
    auto* hueBins = static_cast<PZHSTHUECHROMA*>(MyLockPH(&work->hueBins));
    if (!colourBins || !hueBins)
        return kPZNoMemory;

    if (Zelt::histogramRows(source, static_cast<const std::uint8_t*>(pixels), colourBins, hueBins) != 0)
        return kPZBadArgument;
    work->state |= kHistogramsDone;
    return kPZNoErr;
}

// Turns the histograms into a PZCONTENTS holding tone table, matrix, saturation and hues. Both
// histograms are released on every path that gets as far as the analysis, so another calculation
// needs a new PZHistogram first.
long PZCalculate(tagPTRHDL* record)
{
    PZWORK* work = workOf(record);
    if (!work)
        return kPZBadArgument;
    if (!(work->state & kAllocated))
        return kPZOutOfOrder;
    if (work->switches == 0)
        return kPZNoErr;
    // Analysis needs the histograms of a finished PZHistogram.
    if (!(work->state & kHistogramsDone) || MyNullPHCheck(&work->colourBins) || MyNullPHCheck(&work->hueBins))
        return kPZOutOfOrder;
    // MyNewPH below would overwrite this handle, so contents from an earlier calculation must
    // first be released by PZTerminateImageConversion.
    if (!MyNullPHCheck(&work->contents))
        return kPZBadArgument;
    const auto freeHistograms = [work] {
        release(work->colourBins);
        release(work->hueBins);
    };
    PZCOLORCTRL control {};
    PZHUEPARAMS hues {};
    // A failed analysis is not an error: the contents handle stays null and the caller can go on
    // to the conversion.
    if (HistogramAnalysis(work, &control, &hues) != 0) {
        freeHistograms();
        return kPZNoErr;
    }
    if (MyNewPH(sizeof(PZCONTENTS), &work->contents) != 0) {
        freeHistograms();
        return kPZNoMemory;
    }
    auto* contents = static_cast<PZCONTENTS*>(MyLockPH(&work->contents));
    // Neutral values come first, so whatever a later step leaves alone has no effect: tone maps i
    // to i, and the matrix has 1024 as its unit at indices 0, 4 and 8.
    for (int i = 0; i < 256; ++i)
        contents->tone[i] = std::uint8_t(i);
    for (int i = 0; i < 9; ++i)
        contents->matrix[i] = i % 4 == 0 ? 1024 : 0;
    contents->saturation = 1024;
    contents->hues[0] = contents->hues[1] = contents->hues[2] = -100;
    const std::uint16_t switches = work->switches;
    if (switches & (Zelt::kLevel | Zelt::kBalance)) {
        // Casts are compared as squared distances, which avoids a square root. With highlight (3,
        // 4) and shadow (0, 6) the values are 25 and 36, so highlightLarger is false and the
        // highlight point is stored below. The stored point is thus the one with the smaller cast,
        // and a tie stores the highlight.
        const std::int64_t highlightCast = control.highlightCb * control.highlightCb
            + control.highlightCr * control.highlightCr;
        const std::int64_t shadowCast = control.shadowCb * control.shadowCb + control.shadowCr * control.shadowCr;
        const bool highlightLarger = highlightCast > shadowCast;
        std::int64_t matrix[9];
        // The result goes to a local array, so the identity matrix survives a failure. The copy
        // takes 72 bytes, which requires contents->matrix to stay nine 64-bit integers.
        if (GetConversionMatrix(&control, matrix, highlightLarger) == 0) {
            std::memcpy(contents->matrix, matrix, sizeof matrix);
            if (highlightLarger) {
                contents->sourceLevel = control.sourceShadow;
                contents->sourceCb = control.shadowCb;
                contents->sourceCr = control.shadowCr;
                contents->targetLevel = control.targetShadow;
                contents->targetCb = control.targetShadowCb;
                contents->targetCr = control.targetShadowCr;
            } else {
                contents->sourceLevel = control.sourceHighlight;
                contents->sourceCb = control.highlightCb;
                contents->sourceCr = control.highlightCr;
                contents->targetLevel = control.targetHighlight;
                contents->targetCb = control.targetHighlightCb;
                contents->targetCr = control.targetHighlightCr;
            }
            contents->hues[0] = hues.difference;
            contents->hues[1] = hues.highlight;
            contents->hues[2] = hues.shadow;
        }
    }
    // Scales a percentage to the 1024 unit and drops the fraction: 100 gives 1024, and 110 gives
    // 1126 from 1126.4.
    contents->saturation = std::int64_t(control.saturation * 10.24);
    if (switches & Zelt::kTone) {
        std::uint64_t counts[256] {};
        const auto* bins = static_cast<const PZHSTCOLORDIFF*>(MyLockPH(&work->colourBins));
        // Both limits matter: counts has 256 entries, and the bins may be fewer than that.
        for (std::uint64_t i = 0; i < 256 && i < work->histogramBins; ++i)
            counts[i] = bins[i].shortRuns;
        ATCSTR atc {counts, work->toneIndex, std::uint8_t((switches & Zelt::kLevel) ? 1 : 0),
                    std::uint8_t(control.sourceHighlight & 0xFF), std::uint8_t(control.sourceShadow & 0xFF),
                    contents->tone};
        const int tone = ATC_Process(&atc);
        // Tested before the general negative case, because running out of memory must fail the
        // call, while other negative results only put the identity tone table back. The contents
        // are dropped too, so no half-built set remains.
        if (tone == kATCNoMemory) {
            release(work->contents);
            freeHistograms();
            return kPZNoMemory;
        }
        if (tone < 0)
            for (int i = 0; i < 256; ++i)
                contents->tone[i] = std::uint8_t(i);
    }
    freeHistograms();
    return kPZNoErr;
}

// Prepares the block for PZCorrection. It works with or without histograms, and the ready bit is
// set only after every check and table step has succeeded.
long PZInitImageConversion(tagPTRHDL* record, const PZSPEC* spec, const PZDSTPROFILE* profile)
{
    PZWORK* work = workOf(record);
    if (!work || !spec || !(work->state & kAllocated))
        return kPZBadArgument;
    // With the done bit set, PZHistogram has already read the colour information into the block,
    // so it is read here only when that step was skipped.
    if (!(work->state & kHistogramsDone)) {
        if (const long r = GetColorInformation(work, spec); r != 0)
            return r;
    }
    if (!Zelt::soundInfo(work->source, work->sourceElement)
        || !Zelt::soundInfo(*Zelt::destinationOf(work), work->destinationElement))
        return kPZBadArgument;
    // Without conversion no table is built here, which can lead PZCorrection to its plain pixel
    // operation.
    if (!spec->noConversion) {
        if (const long r = LFPZControlImageConversion(work, spec, profile); r != 0)
            return r;
    }
    work->state |= kConversionReady;
    return kPZNoErr;
}

// Picks the pixel path from what the block holds: a plain pixel operation when there is neither
// table nor profile, otherwise the converter for 8-bit or 16-bit sources.
long PZCorrection(tagPTRHDL* record, const void* source, void* destination, std::uint64_t,
                  const PZDSTPROFILE* profile)
{
    PZWORK* work = workOf(record);
    if (!work)
        return kPZBadArgument;
    if (!(work->state & kConversionReady))
        return kPZOutOfOrder;
    if (!source || !destination)
        return kPZBadArgument;
    const PZCPINFO& out = *Zelt::destinationOf(work);
    // Checked again here because the row walks below rely on these records for their steps and
    // lengths.
    if (!Zelt::soundInfo(work->source, work->sourceElement) || !Zelt::soundInfo(out, work->destinationElement))
        return kPZBadArgument;
    if (MyNullPHCheck(&work->table) && !profile)
        return LFPZPixelOperation(source, destination, &work->source, &out) == 0 ? kPZNoErr : kPZBadArgument;
    // Only 8-bit destinations have a converter.
    if (work->destinationElement != 1)
        return kPZBadArgument;
    const long r = work->sourceElement == 1 ? LFPZCorrection8bitTo8bit(work, source, destination, profile)
                                            : LFPZCorrection16bitTo8bit(work, source, destination, profile);
    return r == 0 ? kPZNoErr : r == kPZNoMemory ? kPZNoMemory : kPZBadArgument;
}

// Releases what the conversion used but keeps the block itself, its hue bins and its destination
// record, which last until PZFree.
long PZTerminateImageConversion(tagPTRHDL* record)
{
    PZWORK* work = workOf(record);
    if (!work)
        return kPZBadArgument;
    // The single & is deliberate: && would skip the second grid when freeing the first one fails.
    const bool freed = releaseGrid(work->sourceGrid) & releaseGrid(work->profileGrid);
    release(work->colourBins);
    release(work->contents);
    release(work->table);
    return freed ? kPZNoErr : kPZBadArgument;
}

long PZFree(tagPTRHDL* record)
{
    PZWORK* work = workOf(record);
    if (!work)
        return kPZBadArgument;
    release(work->destination);
    release(work->colourBins);
    release(work->hueBins);
    release(work->contents);
    release(work->table);
    // A caller that skipped PZTerminateImageConversion leaks nothing.
    releaseGrid(work->sourceGrid);
    releaseGrid(work->profileGrid);
    // The block goes last because the handles released above are stored inside it. The cleared
    // record then makes workOf refuse any later call.
    MyDisposePH(record);
    *record = tagPTRHDL {};
    return kPZNoErr;
}

CZeltImageCorrect zeltIC;

CZeltImageCorrect::CZeltImageCorrect()
    : width(0), height(0), rowBytes(0), input(nullptr), profileKinds {}, reserved {}, reserved2(0), sourceType(0),
      targetType(0), profiles {}
{
}

CZeltImageCorrect::~CZeltImageCorrect() = default;

int CZeltImageCorrect::dmSetSrcDataType(std::uint32_t type)
{
    sourceType = type;
    return kZeltEntryNoErr;
}

std::uint32_t CZeltImageCorrect::dmGetSrcDataType()
{
    return sourceType;
}

int CZeltImageCorrect::dmSetTgtDataType(std::uint32_t type)
{
    targetType = type;
    return kZeltEntryNoErr;
}

std::uint32_t CZeltImageCorrect::dmGetTgtDataType()
{
    return targetType;
}

// Keeps only the pointer, so the pixels must stay alive until dmImageCorrect returns. Rows must be
// packed at 3 bytes a pixel.
int CZeltImageCorrect::dmSetInputData(const std::uint8_t* pixels, std::uint32_t w, std::uint32_t h)
{
    // The row length must fit 32 bits: a width of 1431655765 gives exactly UINT32_MAX and passes,
    // one more is refused. A refusal leaves the earlier settings in place.
    if (!pixels || std::uint64_t(w) * 3 > UINT32_MAX)
        return kZeltEntryFailed;
    input = pixels;
    width = w;
    height = h;
    rowBytes = w * 3;
    return kZeltEntryNoErr;
}

// Runs the whole sequence on the stored input. The two unnamed size arguments are ignored, so
// destination must hold the stored width * height * 3 bytes. A failure in PZAlloc, PZHistogram or
// PZCalculate returns before destination is written.
int CZeltImageCorrect::dmImageCorrect(std::uint8_t* destination, std::uint32_t, std::uint32_t, std::uint32_t kind,
                                      const ZeltInfo* info, int autoCorrection, std::uint32_t profileSlot,
                                      std::uint32_t noiseMode, int noiseReduction, std::uint16_t noise1,
                                      std::uint16_t noise2)
{
    if (!destination || !input || width == 0 || height == 0)
        return kZeltEntryFailed;
    // The profile slots are never filled, so no profile is ever made.
    PZCPINFO source {};
    // A sourceType of 2 gives 1 here, 3 gives 2, and anything else gives 3.
    source.form = {3, 8, 0, std::uint8_t(sourceType == 2 ? 1 : sourceType == 3 ? 2 : 3), 3};
    source.rowBytes = rowBytes;
    source.width = width;
    source.rows = height;
    PZCPINFO target = source;
    target.form = {3, 8, 1, 1, 3};
    target.rowBytes = std::uint64_t(width) * 3;
    PZSPEC spec {};
    // Slot 1 gives 10 for kind 256 and 1 for other kinds; other slots give 0, which is what
    // dmGetCMOnPrintImage gets.
    spec.vividMode = profileSlot == 1 ? (kind == 256 ? 10 : 1) : 0;
    spec.toneSet = 1;
    spec.source = &source;
    spec.destination = &target;
    spec.info = info;

    const auto code = [](long r) { return r == kPZNoMemory ? kZeltEntryNoMemory : kZeltEntryFailed; };
    tagPTRHDL work {};
    if (const long r = PZAlloc(&work); r != 0)
        return code(r);
    if (autoCorrection) {
        long r = PZHistogram(&work, &spec, input);
        if (r == 0)
            r = PZCalculate(&work);
        if (r != 0) {
            PZFree(&work);
            return code(r);
        }
    }
    // Widened before multiplying: 40000 by 40000 pixels need 4800000000 bytes, more than 32 bits
    // can hold.
    const std::size_t bytes = std::size_t(width) * height * 3;
    // The destination holds a copy of the photo. A conversion that succeeds
    // writes every byte of it, so without noise reduction the copy is made
    // only when a step fails.
    const auto copyInput = [&] {
        if (destination != input)
            std::memmove(destination, input, bytes);
    };
    const std::uint8_t* from = input;
    if (noiseReduction) {
        // The caller's source is never written: the copy is filtered and
        // converted in place.
        copyInput();
        const int type = sourceType == 2 || sourceType == 3 ? int(sourceType) : 1;
        noise.ExeNoiseReduction(destination, type, width, height, int(noiseMode), noise1, noise2);
        from = destination;
    }
    // PZTerminateImageConversion and PZFree also run after a failure here, to release whatever was
    // already built. With noise reduction the filtered copy is already in destination, and copying
    // the input again would undo the filter.
    if (const long r = PZInitImageConversion(&work, &spec, nullptr); r != 0) {
        PZTerminateImageConversion(&work);
        PZFree(&work);
        if (!noiseReduction)
            copyInput();
        return code(r);
    }
    const long r = PZCorrection(&work, from, destination, 0, nullptr);
    PZTerminateImageConversion(&work);
    PZFree(&work);
    // A failed correction may have written some rows already, so the copy replaces them with the
    // unconverted photo.
    if (r != 0 && !noiseReduction)
        copyInput();
    return r == 0 ? kZeltEntryNoErr : code(r);
}

// Converts with the requested settings and, on any result other than 0 or 2, tries once more
// without auto correction, so a photo whose histogram step fails can still be converted. The
// stored input serves both passes.
int dmGetCMOnPrintImage(const std::uint8_t* source, int sourceType, std::uint32_t width, std::uint32_t height,
                        std::uint64_t, int noiseReduction, std::uint32_t noiseMode, const ZeltInfo* info,
                        int autoCorrection, std::uint8_t* destination, std::uint16_t noise1, std::uint16_t noise2)
{
    if (!source || !destination)
        return kZeltEntryFailed;
    // zeltIC is one object for the whole process.
    const std::lock_guard<std::mutex> hold(entryLock);
    zeltIC.dmSetSrcDataType(std::uint32_t(sourceType));
    zeltIC.dmSetTgtDataType(2);
    if (zeltIC.dmSetInputData(source, width, height) != 0)
        return kZeltEntryFailed;
    const int r = zeltIC.dmImageCorrect(destination, width, height, 256, info, autoCorrection, 0, noiseMode,
                                        noiseReduction, noise1, noise2);
    if (r == 0 || r == 2)
        return r;
    return zeltIC.dmImageCorrect(destination, width, height, 256, info, 0, 0, noiseMode, noiseReduction, noise1,
                                 noise2);
}

// Returns a new 3-sample bitmap that the caller must give to releaseImage, or null on failure. The
// input is only read, and its alpha is dropped.
ZeltBitmap* ZeltManagerWrapper::convertAdobeToSRGBImage(const ZeltBitmap* image, ZeltInfo info)
{
    if (!image || !image->pixels || image->width == 0 || image->height == 0
        || (image->samples != 3 && image->samples != 4))
        return nullptr;
    const std::uint64_t width = image->width, height = image->height;
    // Rows may be longer than their pixels, since the copy below steps by rowBytes, but never
    // shorter.
    if (image->rowBytes < width * image->samples || width * 3 > UINT32_MAX)
        return nullptr;
    const std::size_t bytes = std::size_t(width * height * 3);
    std::unique_ptr<std::uint8_t[]> source(new (std::nothrow) std::uint8_t[bytes]);
    if (!source)
        return nullptr;
    // Skips a leading alpha byte: with 4 samples and alphaFirst set, output bytes 0, 1 and 2 come
    // from input bytes 3, 2 and 1. Otherwise they come from 2, 1 and 0.
    const std::uint32_t skip = image->samples == 4 && image->alphaFirst ? 1 : 0;
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint8_t* in = image->pixels + y * image->rowBytes;
        std::uint8_t* out = source.get() + y * width * 3;
        for (std::uint64_t x = 0; x < width; ++x, in += image->samples, out += 3) {
            out[0] = in[skip + 2];
            out[1] = in[skip + 1];
            out[2] = in[skip];
        }
    }
    std::unique_ptr<std::uint8_t[]> converted(new (std::nothrow) std::uint8_t[bytes]);
    if (!converted)
        return nullptr;
    // Noise reduction is off, so the two values of 100 are not used.
    if (dmGetCMOnPrintImage(source.get(), 2, image->width, image->height, 0, 0, 0, &info, 0, converted.get(), 100,
                            100)
        != 0)
        return nullptr;
    auto* result = new (std::nothrow) ZeltBitmap {};
    if (!result)
        return nullptr;
    result->width = image->width;
    result->height = image->height;
    result->rowBytes = width * 3;
    result->samples = 3;
    result->alphaFirst = 0;
    // Swaps the outer bytes of each pixel back, undoing the reversal made when the rows were
    // packed.
    for (std::size_t i = 0; i < bytes; i += 3)
        std::swap(converted[i], converted[i + 2]);
    // Ownership moves only once the result exists; until then each early return frees both
    // buffers.
    result->pixels = converted.release();
    return result;
}

// Accepts null. The pixels must come from new[], as those of convertAdobeToSRGBImage do.
void ZeltManagerWrapper::releaseImage(ZeltBitmap* image)
{
    if (!image)
        return;
    delete[] image->pixels;
    delete image;
}
