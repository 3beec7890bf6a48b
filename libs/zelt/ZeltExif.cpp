/*
 * Fills a PZWORK with correction switches, a tone-table index and copies of the image
 * descriptions. SetExifPrintFlag derives the switches and the index from a ZeltInfo, while
 * GetColorInformation copies the descriptions and uses the Adobe RGB check to settle a source
 * color space left at 0. In both paths an Exif field counts only when its bit in validBits is set.
 * soundInfo is a separate test that a description's dimensions agree with its row size and fit in
 * memory.
 */
#include "ZeltConversion_p.h"

#include <cstring>

// The Exif record decides which automatic corrections a photo may get, which
// scene tone table they use, and whether its pixels are Adobe RGB.
namespace {

constexpr std::uint64_t kInfoSize = 248;

bool valid(const ZeltInfo& info, std::uint64_t bit)
{
    return (info.validBits & bit) != 0;
}

// Exif sets bit 0 when the flash fired, and every listed value has it, but the match is exact: 3
// and 11 are odd too and still count as not fired.
bool fired(std::uint16_t flash)
{
    static constexpr std::uint16_t kFired[] {1, 5, 7, 9, 13, 15, 25, 29, 31, 65, 69, 71, 73, 77, 79, 89, 93, 95};
    for (const std::uint16_t value : kFired)
        if (value == flash)
            return true;
    return false;
}

// Tone-table index by scene code, WD set and CP set.
constexpr std::int16_t kIndexWd[8] {1, 5, 9, 13, 3, 7, 11, 15};
constexpr std::int16_t kIndexCp[8] {2, 6, 10, 14, 4, 8, 12, 16};

// Compares the stored pair without reducing it, so 64/100 matches 64 over 100 but the equal ratio
// 16/25 does not.
bool same(const Zelt_Rational& r, std::uint64_t numerator, std::uint64_t denominator)
{
    return r.numerator == numerator && r.denominator == denominator;
}

} // namespace

// Defaults are written before info is looked at, so a null info or an Exif version outside 220 to
// 299 succeeds with all three corrections on and index 1 or 2. A wrong record size returns an
// error, yet the defaults are already in work. Each early return below keeps the default
// toneIndex.
long SetExifPrintFlag(PZWORK* work, const ZeltInfo* info, std::uint64_t toneSet)
{
    if (!work)
        return kPZBadArgument;
    const bool wd = toneSet == 1;
    work->switches = Zelt::kLevel | Zelt::kBalance | Zelt::kTone;
    work->toneIndex = wd ? 1 : 2;
    if (!info)
        return kPZNoErr;
    if (info->size != kInfoSize)
        return kPZBadArgument;
    if (!valid(*info, kZeltValidExifVersion) || info->exifVersion < 220 || info->exifVersion > 299)
        return kPZNoErr;
    if (valid(*info, kZeltValidCustomRendered) && info->customRendered == 1) {
        work->switches = 0;
        return kPZNoErr;
    }
    const bool flash = valid(*info, kZeltValidFlash) && fired(info->flash);
    // Whole-number division: 3/2 gives 1 and counts as long, 9/10 gives 0 and does not. The zero
    // tests must come first to protect the division.
    const bool longExposure = valid(*info, kZeltValidExposureTime) && info->exposureTime.numerator != 0
        && info->exposureTime.denominator != 0
        && info->exposureTime.numerator / info->exposureTime.denominator >= 1;
    const bool manualExposure = valid(*info, kZeltValidExposureMode)
        && (info->exposureMode == 1 || info->exposureMode == 2);
    const bool manualBalance = valid(*info, kZeltValidWhiteBalance) && info->whiteBalance == 1;
    // A missing or out-of-range scene is treated as scene 0, which keeps the table index below
    // within 0 to 7.
    const bool sceneGiven = valid(*info, kZeltValidSceneType) && info->sceneType < 4;
    const int scene = sceneGiven ? info->sceneType : 0;

    std::uint16_t switches = manualBalance ? 0 : Zelt::kBalance;
    int code = -1;
    if (sceneGiven && scene == 1 && !(flash && longExposure)) {
        switches |= Zelt::kSaturation;
        work->saturationTarget = 130;
    }
    // Scene 3 without flash fixes code at 3, which skips the block below and so never turns on
    // kLevel.
    if (sceneGiven && scene == 3 && !flash) {
        switches |= Zelt::kSaturation;
        work->saturationTarget = 130;
        if (manualExposure) {
            work->switches = switches;
            return kPZNoErr;
        }
        switches |= Zelt::kTone;
        code = 3;
    }
    if (code < 0) {
        if (!manualExposure && !flash && (scene == 0 || scene == 1))
            switches |= Zelt::kLevel;
        if (manualExposure) {
            work->switches = switches;
            return kPZNoErr;
        }
        // Codes 0 to 3 are the scenes without flash and 4 to 7 those with it; flash plus a long
        // exposure is 7 for any scene. Scene 2 with flash gives 6, hence index 11 or 12.
        code = flash && longExposure ? 7 : flash ? scene + 4 : scene;
        switches |= Zelt::kTone;
    }
    work->switches = switches;
    work->toneIndex = wd ? kIndexWd[code] : kIndexCp[code];
    return kPZNoErr;
}

long CheckExifColorSpaceAsAdobeRGB(const ZeltInfo* info)
{
    if (!info || info->size != kInfoSize)
        return kPZBadArgument;
    // All five fields must be present, because a single absent one leaves the color space unproven
    // and the answer is then an error code.
    const std::uint64_t needed = kZeltValidExifVersion | kZeltValidColorSpace | kZeltValidWhitePoint
        | kZeltValidPrimaries | kZeltValidGamma;
    if ((info->validBits & needed) != needed)
        return kPZBadArgument;
    if (info->exifVersion < 221 || info->exifVersion > 299 || info->colorSpace != 65535)
        return kPZBadArgument;
    if (!same(info->whitePoint[0], 313, 1000) || !same(info->whitePoint[1], 329, 1000))
        return kPZBadArgument;
    static constexpr std::uint64_t kPrimaries[6] {64, 33, 21, 71, 15, 6};
    for (int i = 0; i < 6; ++i)
        if (!same(info->primaries[i], kPrimaries[i], 100))
            return kPZBadArgument;
    return same(info->gamma, 22, 10) ? kPZNoErr : kPZBadArgument;
}

long CopyPixelFormat(const PZPXLFORM* source, PZPXLFORM* destination)
{
    if (!source || !destination)
        return kPZBadArgument;
    // memmove allows source and destination to overlap or be the same object.
    std::memmove(destination, source, sizeof(PZPXLFORM));
    return kPZNoErr;
}

long CopyColorInformation(const PZCPINFO* source, PZCPINFO* destination)
{
    if (!source || !destination)
        return kPZBadArgument;
    std::memmove(destination, source, sizeof(PZCPINFO));
    return kPZNoErr;
}

long GetColorInformation(PZWORK* work, const PZSPEC* spec)
{
    if (!work || !spec || !spec->source || !spec->destination)
        return kPZBadArgument;
    CopyColorInformation(spec->source, &work->source);
    const std::uint8_t bits = work->source.form.bits;
    if (bits < 5 || bits > 16)
        return kPZBadArgument;
    work->sourceElement = Zelt::elementOf(bits);
    // Only an unspecified color space is replaced: 3 when the Exif data passes every Adobe RGB
    // test, otherwise 1. The caller's own description is left unchanged.
    if (spec->source->form.colorSpace == 0)
        work->source.form.colorSpace = CheckExifColorSpaceAsAdobeRGB(spec->info) == 0 ? 3 : 1;
    const PZCPINFO* destination = spec->destination;
    // Sharing one description for both ends skips the allocation and leaves work->destination as
    // it was. Otherwise that handle must pass MyNullPHCheck before a new one is stored in it.
    if (destination != spec->source) {
        if (!MyNullPHCheck(&work->destination))
            return kPZBadArgument;
        if (MyNewPH(sizeof(PZCPINFO), &work->destination) != 0)
            return kPZNoMemory;
        auto* copy = static_cast<PZCPINFO*>(MyLockPH(&work->destination));
        if (!copy)
            return kPZNoMemory;
        CopyColorInformation(destination, copy);
    }
    const std::uint8_t destinationBits = destination->form.bits;
    if (destinationBits < 5 || destinationBits > 16)
        return kPZBadArgument;
    work->destinationElement = Zelt::elementOf(destinationBits);
    return kPZNoErr;
}

namespace Zelt {

// step counts elements, not bytes, and may exceed the three channels. Width 100, step 4 and
// two-byte elements need 800 bytes per row, so a rowBytes of 801 fails the alignment test and 798
// the length test. element must not be zero.
bool soundInfo(const PZCPINFO& info, std::uint64_t element)
{
    if (info.form.channels != 3 || info.form.step < 3 || info.width == 0 || info.rows == 0)
        return false;
    // Two-byte elements stay aligned from row to row.
    if (info.rowBytes % element != 0)
        return false;
    // The products are formed in 128 bits because in 64 bits a huge width or row count could wrap
    // to a small number and pass.
    const unsigned __int128 row = (unsigned __int128)info.width * std::uint64_t(info.form.step) * element;
    if (row > info.rowBytes)
        return false;
    const unsigned __int128 all = (unsigned __int128)info.rows * info.rowBytes;
    return all <= (unsigned __int128)SIZE_MAX;
}

} // namespace Zelt
