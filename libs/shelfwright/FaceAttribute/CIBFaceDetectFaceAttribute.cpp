/*
 * Adapts the libKVD face detector to the engine's own face attributes. setKVDOption must come
 * first, as it derives the detector's options from the image's proportions and a named mode;
 * KVD_detectFace then describes the image, runs the detector and converts, sorts and rescales the
 * faces before appending them to the caller's array. Detection and the freeing of its result share
 * one process-wide lock.
 */
#include "CIBFaceDetectFaceAttribute.h"

#include "CIBException.h"
#include "CIBImagesDIB8_0.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

// The number is an index into kModeOptions, so the two tables have to stay in step.
const KVDDetectCommand KVD_detectCommand[3] = {
    {"normalMode", 0},
    {"speedMode", 1},
    {"fullSpeedMode", 2},
};

namespace {

constexpr std::int32_t kShortSide = 416;

struct ModeOptions {
    std::int32_t omniDirection;
    std::int32_t wsLevel;
    std::int32_t edgeLevel;
};
constexpr ModeOptions kModeOptions[3] = {{1, 1, 0}, {2, 1, 5}, {0, 2, 10}};

// libKVD writes into its stock data while it builds a classifier.
std::mutex& detectorLock()
{
    static std::mutex lock;
    return lock;
}

// Frees the result on every way out, exceptions included. The destructor takes the lock itself and
// std::mutex is not recursive, so an object must not be destroyed while its thread holds the lock.
class DetectResult {
public:
    ~DetectResult()
    {
        if (result) {
            std::lock_guard guard(detectorLock());
            FdFreeDetectResult(&result);
        }
    }
    FD_DETECTRESULT* result = nullptr;
};

// Returns twice the midpoint of the extent, which lets callers round once at the end: 10, 14, 21
// and 12 give 10 + 21 = 31. The sum is 64 bits wide so that two large coordinates cannot overflow.
std::int64_t minAddMax(const FD_POS (&group)[4], std::int32_t FD_POS::*axis)
{
    std::int64_t low = group[0].*axis;
    std::int64_t high = low;
    for (const FD_POS& point : group) {
        low = std::min<std::int64_t>(low, point.*axis);
        high = std::max<std::int64_t>(high, point.*axis);
    }
    return low + high;
}

bool faceInside(const FD_FACEINFO& face, int w, int h)
{
    return std::all_of(std::begin(face.face), std::end(face.face),
        [&](const FD_POS& p) { return p.x >= 0 && p.x < w && p.y >= 0 && p.y < h; });
}

CIBFaceAttribute attributeOf(const FD_FACEINFO& face)
{
    CIBFaceAttribute attribute;
    // The box's points 0, 3, 1 and 2 become corners 0 to 3; copied straight across, they would
    // land in the wrong corners.
    const FD_POS* box = face.faceBox;
    attribute.corners[0] = {box[0].x, box[0].y};
    attribute.corners[1] = {box[3].x, box[3].y};
    attribute.corners[2] = {box[1].x, box[1].y};
    attribute.corners[3] = {box[2].x, box[2].y};
    attribute.imageLeftEye = PALFDCalcCenterPoint(face.eyeLeft);
    attribute.imageRightEye = PALFDCalcCenterPoint(face.eyeRight);
    attribute.mouth = PALFDCalcCenterPoint(face.mouth);
    attribute.channel = face.channel;
    attribute.angle = face.angle;
    const double dx = double(attribute.imageRightEye.x) - attribute.imageLeftEye.x;
    const double dy = double(attribute.imageRightEye.y) - attribute.imageLeftEye.y;
    // Twice the eye distance, rounded: eyes 3 across and 4 down apart give 10.
    attribute.eyeDistance2 = IBTruncToInt(2.0 * std::sqrt(dx * dx + dy * dy) + 0.5);
    attribute.faceCenter = PALFDCalcFaceCenter(face);
    attribute.score = IBFaceScoreFromDetector(face.score);
    return attribute;
}

} // namespace

std::int32_t IBFaceScoreFromDetector(std::int32_t detectorScore)
{
    // Multiplies by 1000 / 255 in fixed point with 22 fraction bits and adds a half to round: 155
    // gives 608 and 255 gives 1000. The product passes the signed range from 131 on, hence
    // unsigned; scores up to 260 fit.
    const auto s = static_cast<std::uint32_t>(detectorScore);
    return static_cast<std::int32_t>((s * 16448250u + 2097152u) >> 22);
}

std::int32_t IBFaceScoreToLibraryScale(std::int32_t score1000)
{
    // Detector score 155 is 607.84 on the scale of 1000, and that point is mapped to
    // FID_FaceDetectScoreTh.
    const double scoreOf155 = 155000.0 / 255.0;
    const double v = score1000 * (FID_FaceDetectScoreTh / scoreOf155);
    return IBTruncToInt(v >= 0.5 ? v + 0.5 : v - 0.5);
}

CIBFaceDetectFaceAttribute::CIBFaceDetectFaceAttribute()
{
    std::memset(&options, 0, sizeof options);
    FdInitOption(&options);
}

// Every check comes before the first write to the detection settings, so a refused call leaves
// them as they were. An unknown or null mode name also prints a message.
bool CIBFaceDetectFaceAttribute::setKVDOption(CIBImagesDIB8_0* image, const char* modeName)
{
    const KVDDetectCommand* command = nullptr;
    if (modeName) {
        for (const KVDDetectCommand& entry : KVD_detectCommand) {
            if (std::strcmp(entry.name, modeName) == 0)
                command = &entry;
        }
    }
    if (!command) {
        std::fputs("faceMode_error\n", stdout);
        std::fflush(stdout);
        return false;
    }
    if (!image)
        return false;
    const std::uint32_t w = static_cast<std::uint32_t>(std::abs(image->GetWidth()));
    const std::uint32_t h = static_cast<std::uint32_t>(std::abs(image->GetHeight()));
    if (w == 0 || h == 0)
        return false;

    options.resizeShortSide = kShortSide;
    options.threads = 0;
    options.faceType = 31;
    // Computes double the long side, then halves it with rounding: 896x640 gives 416 * 896 * 2 /
    // 640 = 1164, and (1164 + 1) >> 1 = 582.
    const std::uint32_t t = w > h ? kShortSide * w * 2 / h : kShortSide * h * 2 / w;
    options.resizeLongSide = static_cast<std::int32_t>((t + 1) >> 1);
    const ModeOptions& mode = kModeOptions[command->mode];
    options.omniDirection = mode.omniDirection;
    options.wsLevel = mode.wsLevel;
    options.edgeLevel = mode.edgeLevel;
    return true;
}

void CIBFaceDetectFaceAttribute::KVD_detectFace(CIBImagesDIB8_0* image, CIBFaceAttributeArray* out)
{
    withRecovery([&] {
        if (!image || !out)
            throw CIBException(CIBException::kArgument);
        const int width = image->GetWidth();
        const int height = image->GetHeight();
        const int rows = height < 0 ? -height : height;
        // Width and rows are narrowed to 16 bits below, where 65536 would turn into 0.
        if (width < 1 || width > 0xFFFF || rows < 1 || rows > 0xFFFF || !image->GetImagePtr())
            throw CIBException(CIBException::kIncomplete);

        FD_IMAGEINFO info{};
        info.pixels = image->GetImagePtr();
        info.width = static_cast<std::uint16_t>(width);
        info.height = static_cast<std::uint16_t>(rows);
        // A positive height means that the rows are stored from the bottom up, as in a DIB; the
        // pixels are in B, G, R order.
        info.bottomUp = height > 0 ? 1 : 0;
        info.rowBytes = static_cast<std::uint32_t>(image->GetStride());
        info.reserved = 0;
        info.bytesPerPixel = 3;
        info.rIndex = 2;
        info.gIndex = 1;
        info.bIndex = 0;

        // Declared outside the locked block, so that its destructor runs after the guard has let
        // go.
        DetectResult detected;
        int count;
        {
            std::lock_guard guard(detectorLock());
            count = FdFaceDetection(&info, &options, &detected.result);
        }
        if (count < 0)
            throw CIBException(CIBException::kIncomplete);

        std::vector<CIBFaceAttribute> faces;
        faces.reserve(std::size_t(count));
        for (int i = 0; i < count && detected.result; ++i)
            faces.push_back(attributeOf(detected.result->faces[i]));
        // Sorted on the scale of 1000, before the rescaling rounds the scores a second time. Faces
        // already in out stay in front of the new ones.
        std::sort(faces.begin(), faces.end(), PALFaceAttributeComp);
        for (CIBFaceAttribute& face : faces) {
            face.score = IBFaceScoreToLibraryScale(face.score);
            out->InsertAt(out->GetCount(), face);
        }
    });
}

// The centre of the points' extent, not their average, with halves rounded up: 31 gives 16.
CIBPoint PALFDCalcCenterPoint(const FD_POS (&group)[4])
{
    return {static_cast<std::int32_t>((minAddMax(group, &FD_POS::x) + 1) >> 1),
            static_cast<std::int32_t>((minAddMax(group, &FD_POS::y) + 1) >> 1)};
}

CIBPoint PALFDCalcFaceCenter(const FD_FACEINFO& face)
{
    auto axis = [&](std::int32_t FD_POS::*member) {
        // Adds three doubled midpoints, so dividing by 6 gives their mean and the 3 rounds it: 20,
        // 41 and 62 make 126 / 6 = 21.
        const std::int64_t sum = minAddMax(face.eyeLeft, member) + minAddMax(face.eyeRight, member)
            + minAddMax(face.mouth, member) + 3;
        return static_cast<std::int32_t>(sum / 6);
    };
    return {axis(&FD_POS::x), axis(&FD_POS::y)};
}

// Higher score first, then wider eyes, then further left, then further up. Equal faces compare
// false both ways, as std::sort requires.
bool PALFaceAttributeComp(const CIBFaceAttribute& a, const CIBFaceAttribute& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.eyeDistance2 != b.eyeDistance2)
        return a.eyeDistance2 > b.eyeDistance2;
    if (a.faceCenter.x != b.faceCenter.x)
        return a.faceCenter.x < b.faceCenter.x;
    return a.faceCenter.y < b.faceCenter.y;
}

int PALFDCalcMinAddMax(int a, int b, int c, int d)
{
    return static_cast<int>(static_cast<std::int64_t>(std::max({a, b, c, d})) + std::min({a, b, c, d}));
}

// A null result fails, but one without faces passes. The limits w and h are themselves outside.
bool PALFDCheckFaceDetectResult(const FD_DETECTRESULT* result, int w, int h)
{
    if (!result)
        return false;
    for (int i = 0; i < result->count; ++i) {
        if (!faceInside(result->faces[i], w, h))
            return false;
    }
    return true;
}

bool PALFDCheckFaceDetectResultPerFace(const FD_FACEINFO* face, int w, int h)
{
    return face && faceInside(*face, w, h);
}
