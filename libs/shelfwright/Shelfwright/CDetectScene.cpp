/*
 * Sorts a picture into a scene kind and a finer detail, and maps that pair to an index number.
 * DetectScene checks the caller's record, then DetectImageType answers from the type and Exif
 * fields where it can and otherwise runs the recogniser on a reduced copy; documents go on to
 * DetectDocumentSize, photos to DetectPhotoScene. The recogniser needs the parameter data, so
 * Initialize must have succeeded before pictures that reach it. The test path and the replacement
 * functions are process-wide, each behind its own mutex, while the parameter data belongs to the
 * object.
 */
#include "CDetectScene_p.h"

#include "ShelfwrightTestSeams.h"

#include "IndexCode_p.h"
#include "ShelfwrightInterface_p.h"

#include "SceneFaces_p.h"

#include <PLUV.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace {

constexpr char kMagic[8] = {'V', 'X', 'I', 'P', 'P', 'D', 'E', 'F'};
// The magic fills bytes 0 to 7 and the total size bytes 12 to 15; bytes 8 to 11 are passed on
// unread.
constexpr std::size_t kHeaderBytes = 16;

std::mutex testPathMutex;
std::optional<std::string> testPath;

std::mutex seamMutex;
SceneDetectionSeams seams;

// Hands out a copy, so the lock is not held while a replacement runs and a later setSeamsForTest
// cannot change the functions under a detection that has already taken them.
SceneDetectionSeams currentSeams()
{
    const std::lock_guard lock(seamMutex);
    return seams;
}

constexpr std::int32_t kRecogniserTarget = 75;
// Added to the recogniser's own 8-bit code to make the result: code 3 is answered as 0x103, and
// the range ends at 0x1FF.
constexpr std::int32_t kRecogniserFailed = 0x100;
constexpr std::int32_t kLargestSide = 4096;
constexpr char kDeviceModel[17] = "QZ-73190K       ";
constexpr std::uint16_t kDeviceId = 0x1080;

// The eight paper sizes (short x long side, inches) and their aspect ratios.
struct Paper {
    double shortSide;
    double longSide;
    double ratio;
};
// The row number is itself the detail of a document, so the order is fixed: ConvertSceneToIndex
// groups rows 0, 1 to 2 and 3 to 7, and kA4Row points at row 5.
constexpr Paper kPaper[8] = {
    {2.16, 3.58, 1.654},   // card, 55 x 91 mm
    {3.93, 5.82, 1.48},    // postcard, 100 x 148 mm
    {4.0, 6.0, 1.5},       // 4 x 6 in
    {5.82, 8.26, 1.419},   // A5
    {7.16, 10.11, 1.412},  // B5
    {8.26, 11.69, 1.415},  // A4
    {8.5, 11.0, 1.294},    // Letter
    {8.5, 14.0, 1.647},    // Legal
};
// Lies outside the table, so ConvertSceneToIndex files it under its default document number,
// 2090000.
constexpr std::int32_t kNoPaperRow = 99;
constexpr std::int32_t kA4Row = 5;
// A side matches a paper's side when it is off by less than this part of it.
constexpr double kPaperTolerance = 0.2;

// Whether the picture, at its resolution, is too small on a side for any
// paper row to match, the card being the smallest on both sides.
bool SmallerThanAnyPaper(const CIDXImage& image)
{
    // Without a resolution the size in inches is unknown, and the picture is not called too small.
    if (image.resolution <= 0 || image.width <= 0 || image.height <= 0)
        return false;
    const double shortSide = double(std::min(image.width, image.height)) / image.resolution;
    const double longSide = double(std::max(image.width, image.height)) / image.resolution;
    const Paper& card = kPaper[0];
    // The limits come to 1.728 and 2.864 inches, and one side at or under its limit is enough. A
    // 200 x 200 picture at 72 dpi measures 2.78 inches a side: its short side would pass, its long
    // side does not reach a card's.
    return shortSide <= card.shortSide * (1 - kPaperTolerance) || longSide <= card.longSide * (1 - kPaperTolerance);
}

} // namespace

void CDetectScene::setSeamsForTest(SceneDetectionSeams replacement)
{
    const std::lock_guard lock(seamMutex);
    seams = std::move(replacement);
}

std::int32_t CDetectScene::ConvertSceneToIndex(std::int32_t kind, std::int32_t detail)
{
    switch (kind) {
    case SceneKind::kOtherPhoto:
        return 1090000;
    case SceneKind::kPhoto:
        // A photo whose detail stayed open, for want of pixels or after a failed face count, goes
        // to the root. Of the settled details only 1 has its own number; 4, 5 and 99 share
        // 1090000.
        if (detail == -1)
            return kIndexRoot;
        return detail == 1 ? 1010000 : 1090000;
    case SceneKind::kDocument:
        switch (detail) {
        case -1:
            return kIndexRoot;
        case 0:
            return 2010000;
        case 1:
        case 2:
            return 2020000;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            return 2030000;
        case 10:
            return 2040000;
        default:
            return 2090000;
        }
    default:
        return kIndexRoot;
    }
}

IDXRESULT CDetectScene::DetectScene(const IDXDSDATA* data, std::int32_t* kind, std::int32_t* detail)
{
    *kind = SceneKind::kUndecided;
    *detail = -1;
    // Both outputs are already set to undecided here, so a caller that ignores the result still
    // reads defined values.
    if (!data)
        return kIDXBadArgument;
    CIDXImage image;
    image.SetImageData(*data);
    // Comes before the size and pixel checks, so a PDF record is accepted whatever its dimensions
    // and depth.
    if (image.isPDF == 1) {
        *kind = SceneKind::kDocument;
        *detail = 10;
        return kIDXNoErr;
    }
    if (image.width > 0 && image.height > 0) {
        // The lower limit is tested first: a 5000 x 40 strip is answered as a photo with detail
        // 99, not as too large.
        if (image.width < kIDXSmallestSide || image.height < kIDXSmallestSide) {
            *kind = SceneKind::kPhoto;
            *detail = 99;
            return kIDXNoErr;
        }
        if (image.width > kLargestSide || image.height > kLargestSide)
            return kIDXTooLarge;
    }
    // A record without pixels is still accepted, even with no size, and is then decided from its
    // fields alone.
    if (data->pixels) {
        // Every copy below reads height rows of row bytes and three bytes a
        // pixel: pixels that do not fit that are refused, not read.
        if (image.width <= 0 || image.height <= 0 || image.bitsPerPixel != 24
            || image.rowBytes < IDXPaddedRow(image.width, 24))
            return kIDXBadArgument;
        // Read in place: the recogniser gets its own reduced copy and the
        // engine converts the rows into its working image anyway.
        image.borrowed = data->pixels;
    }
    // Kinds other than document and photo leave with detail -1. The later steps get the full-size
    // picture, since DetectImageType reduces a copy of its own.
    if (const IDXRESULT typed = DetectImageType(image, kind); typed != kIDXNoErr)
        return typed;
    if (*kind == SceneKind::kDocument) {
        DetectDocumentSize(image, detail);
        return kIDXNoErr;
    }
    if (*kind == SceneKind::kPhoto)
        return DetectPhotoScene(image, detail);
    return kIDXNoErr;
}

// Settles the kind by the first source that answers: the record's image type, then the Exif
// fields, then the recogniser. Types 21 and 23 are not listed in the switch, so they count only
// later, in DetectPhotoScene, once another source has said photo.
IDXRESULT CDetectScene::DetectImageType(const CIDXImage& image, std::int32_t* kind)
{
    switch (image.imageType) {
    case 2:
    case 31:
    case 33:
        *kind = SceneKind::kPhoto;
        return kIDXNoErr;
    case 1:
    case 13:
        *kind = SceneKind::kDocument;
        return kIDXNoErr;
    case 5:
        *kind = SceneKind::kOtherPhoto;
        return kIDXNoErr;
    default:
        break;
    }
    if (image.exifFileSource == 3 || (image.exifSceneType >= 1 && image.exifSceneType <= 3)) {
        *kind = SceneKind::kPhoto;
        return kIDXNoErr;
    }
    if (!image.Pixels()) {
        *kind = SceneKind::kUndecided;
        return kIDXNoErr;
    }
    // The copy starts with the fields alone; the next call gives it pixels and may change its
    // width, height, row length and resolution. The info record must therefore be filled from
    // `reduced` after that call.
    CIDXImage reduced(image);
    if (const IDXRESULT made = reduced.SetImageBufferWithResolution(image.Pixels(), kRecogniserTarget, true);
        made != kIDXNoErr)
        return made;
    // Tested only here, so pictures settled by their fields are still answered when no parameter
    // file was loaded.
    if (parameterSize == 0 || !parameterData)
        return kIDXNoParameters;

    tagPLUV_IMAGE_INFO info {};
    info.Device = kDeviceId;
    // DetectScene lets only 24-bit pixels through, so pictures coming from it take the default
    // row.
    switch (reduced.bitsPerPixel) {
    case 8: info.Colors = 1; info.BitsPerColor = 8; break;
    case 16: info.Colors = 1; info.BitsPerColor = 16; break;
    case 48: info.Colors = 3; info.BitsPerColor = 16; break;
    default: info.Colors = 3; info.BitsPerColor = 8; break;
    }
    info.ByteOrder = 1;
    info.ColorOrder = 1;
    info.Width = std::uint32_t(reduced.width);
    info.RowBytes = std::uint32_t(reduced.rowBytes);
    info.Height = std::uint32_t(reduced.height);
    // The full-size copy keeps the record's resolution, which can be 0 or below the target; the
    // recogniser is told 75 dpi at least. A 200 dpi picture halved to 100 dpi is passed as 100.
    const std::int32_t dpi = std::max(reduced.resolution, kRecogniserTarget);
    info.ResolutionX = std::uint32_t(dpi);
    info.ResolutionY = std::uint32_t(dpi);
    // Five millimetres of margin on a side, where the side keeps 50 pixels.
    const std::int32_t margin = std::int32_t(dpi * 5 / 25.4);
    // Each direction is judged by itself. At 75 dpi the margin is 14 pixels: a side of 78 keeps
    // exactly 50 and gets it, a side of 77 would keep 49 and is used whole.
    const auto marginFor = [margin](std::int32_t side) {
        return side > 2 * margin && side - 2 * margin >= kIDXSmallestSide ? margin : 0;
    };
    info.AreaLeft = std::uint32_t(marginFor(reduced.width));
    info.AreaTop = std::uint32_t(marginFor(reduced.height));
    info.AreaWidth = std::uint32_t(reduced.width - 2 * std::int32_t(info.AreaLeft));
    info.AreaHeight = std::uint32_t(reduced.height - 2 * std::int32_t(info.AreaTop));
    info.GammaInputBits = 16;
    info.GammaOutputBits = 16;

    std::uint16_t type = 0;
    // One copy serves both the test and the call, so the function tested is the function run.
    const SceneDetectionSeams replaced = currentSeams();
    const std::uint8_t recognised = replaced.recognise
        ? replaced.recognise(info, reduced.pixels.get(), &type)
        : DocumentTypeRecognize(0, kDeviceModel, &info, reduced.pixels.get(), &type, std::uint32_t(parameterSize),
              parameterData.get());
    if (recognised != 0) {
        *kind = SceneKind::kUndecided;
        return kRecogniserFailed + recognised;
    }
    // Only the top four bits choose the kind: 0x2345 belongs to family 0x2000. That family counts
    // as a document unless the size check below turns it into a photo; families other than 0x1000
    // and 0x2000 are photos.
    const std::uint16_t family = type & 0xF000;
    *kind = family == 0x1000 || family == 0x2000 ? SceneKind::kDocument : SceneKind::kPhoto;
    // The recogniser cannot call a picture of a few hundred pixels either way
    // (a web or account picture read at 72 dpi: its whole scene in 200
    // pixels has edges as steep as print). When it leaves such a picture open
    // and no paper could be that small, it is a photo, not a document of no
    // known size.
    if (family == 0x2000 && SmallerThanAnyPaper(image))
        *kind = SceneKind::kPhoto;
    return kIDXNoErr;
}

// Fields are asked before pixels, and Exif before the image type: type 31 with Exif scene type 1
// gets detail 5, not 1. Only photos that no field settles pay for a face count.
IDXRESULT CDetectScene::DetectPhotoScene(const CIDXImage& image, std::int32_t* detail)
{
    if (image.exifSceneType == 3) {
        *detail = 4;
        return kIDXNoErr;
    }
    if (image.exifSceneType == 1) {
        *detail = 5;
        return kIDXNoErr;
    }
    if (image.imageType == 21 || image.imageType == 31) {
        *detail = 1;
        return kIDXNoErr;
    }
    if (image.imageType == 23 || image.imageType == 33) {
        *detail = 5;
        return kIDXNoErr;
    }
    if (!image.Pixels()) {
        *detail = -1;
        return kIDXNoErr;
    }
    std::int32_t faces = 0;
    const SceneDetectionSeams replaced = currentSeams();
    const std::int32_t counted = replaced.countFaces
        ? replaced.countFaces(image, &faces)
        : CountFacesWithEngine(image.Pixels(), image.width, image.height, image.rowBytes, &faces);
    // The failure is passed on with the detail open; the kind set by DetectImageType stays photo.
    if (counted != kIDXNoErr) {
        *detail = -1;
        return counted;
    }
    *detail = faces > 0 ? 1 : 5;
    return kIDXNoErr;
}

// Picks the paper row nearest in size, or nearest in aspect ratio when the resolution is unknown.
// A 2480 x 3508 scan at 300 dpi is 8.27 x 11.69 inches: B5, A4, Letter and Legal all pass the
// tolerance, with error sums of about 0.31, 0.001, 0.09 and 0.19, so row 5 wins. With no
// resolution its ratio, 1.4145, is also nearest to row 5.
void CDetectScene::DetectDocumentSize(const CIDXImage& image, std::int32_t* detail)
{
    if (image.imageType == 13) {
        *detail = kA4Row;
        return;
    }
    if (image.width <= 0 || image.height <= 0) {
        *detail = -1;
        return;
    }
    // Sorting the sides makes portrait and landscape match alike. They are doubles so that the
    // divisions below keep their fractions.
    const double shortSide = std::min(image.width, image.height);
    const double longSide = std::max(image.width, image.height);
    // Above any error that can get here: two accepted sides add up to less than 0.4, so the first
    // match replaces it.
    double best = 200;
    std::int32_t row = kNoPaperRow;
    for (std::int32_t i = 0; i < 8; ++i) {
        const Paper& paper = kPaper[i];
        double error;
        if (image.resolution > 0) {
            const double es = std::fabs(paper.shortSide - shortSide / image.resolution) / paper.shortSide;
            if (es >= kPaperTolerance)
                continue;
            const double el = std::fabs(paper.longSide - longSide / image.resolution) / paper.longSide;
            if (el >= kPaperTolerance)
                continue;
            error = es + el;
        } else {
            // An absolute difference of ratios, not a relative one as above; sizes of similar
            // shape can only be told apart by small margins.
            error = std::fabs(paper.ratio - longSide / shortSide);
            if (error >= 0.2)
                continue;
        }
        // The strict comparison keeps the earlier row on a tie.
        if (error < best) {
            best = error;
            row = i;
        }
    }
    *detail = row;
}

CDetectScene::CDetectScene()
{
    InitializeCriticalSectionAPI(&region);
}

CDetectScene::~CDetectScene()
{
    DeleteCriticalSectionAPI(&region);
}

std::int32_t CDetectScene::Initialize()
{
    // Old data goes first, so a failed reload leaves the detector without parameters instead of
    // with the previous ones.
    Uninitialize();
    parameterData = OpenParamFile(ParameterFilePath(), &parameterSize);
    return parameterData ? kIDXNoErr : kIDXNoParameters;
}

void CDetectScene::Uninitialize()
{
    // Data and size are cleared together, since DetectImageType takes either one missing as no
    // parameters.
    parameterData.reset();
    parameterSize = 0;
}

void CDetectScene::setParameterFileForTest(std::optional<std::string> path)
{
    const std::lock_guard lock(testPathMutex);
    testPath = std::move(path);
}

void IDXSetDetectionParameterFileForTest(const char* path)
{
    CDetectScene::setParameterFileForTest(path ? std::optional<std::string>(path) : std::nullopt);
}

// An empty path stands for any failure here; OpenParamFile turns it into no data and Initialize
// into kIDXNoParameters.
std::string CDetectScene::ParameterFilePath()
{
    {
        const std::lock_guard lock(testPathMutex);
        if (testPath)
            return *testPath;
    }
    // The library lies in Tessaro.app/lib; its data in Tessaro.app/share/Tessaro.
    Dl_info info {};
    // The address of a function in this library makes dladdr name the library's file and not the
    // running program's.
    if (::dladdr(reinterpret_cast<void*>(&IDXInitialize), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    // Symbolic links are resolved first, so the "/.." below climbs from the folder the library
    // really lies in.
    if (!::realpath(info.dli_fname, resolved))
        return {};
    std::string folder = resolved;
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    folder.resize(slash);
    return folder + "/../share/Tessaro/pluvparam.dat";
}

std::unique_ptr<std::uint8_t[]> CDetectScene::OpenParamFile(const std::string& path, std::uint64_t* size)
{
    // Cleared before the first test, so each refusal below leaves a size of 0 beside the null
    // pointer.
    if (size)
        *size = 0;
    if (path.empty())
        return nullptr;
    // The "e" keeps the descriptor from passing to programs the process starts.
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return nullptr;
    std::uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        std::fclose(file);
        return nullptr;
    }
    // The size is stored low byte first: bytes 00 00 10 00 give 0x100000, or 1048576. Widening
    // each byte before its shift keeps the top byte clear of the sign bit.
    const std::uint64_t total = std::uint64_t(header[12]) | std::uint64_t(header[13]) << 8
        | std::uint64_t(header[14]) << 16 | std::uint64_t(header[15]) << 24;
    // The lower limit equals the header length, so `total - kHeaderBytes` below cannot wrap; a
    // total of 16 just reads nothing more.
    if (total < kMinParameterBytes || total > kMaxParameterBytes) {
        qCWarning(lcIndex) << "detection parameter file" << path.c_str() << "claims" << total << "bytes: refused";
        std::fclose(file);
        return nullptr;
    }
    // The trailing parentheses zero the block, which is what gives a short file its zero tail.
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[total]());
    if (!data) {
        std::fclose(file);
        return nullptr;
    }
    // The stated total counts the header, so the header stays at the front of the data.
    std::memcpy(data.get(), header, kHeaderBytes);
    // A file shorter than its header says leaves zeros; a longer one is read
    // no further than the stated size.
    const std::size_t got = std::fread(data.get() + kHeaderBytes, 1, total - kHeaderBytes, file);
    (void)got;
    std::fclose(file);
    if (size)
        *size = total;
    return data;
}
