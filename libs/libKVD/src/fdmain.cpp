// The detector's entry points: option defaults and checks, image checks, the
// road of one call and the conversion of faces into result records.

#include "fd_p.h"

#include <cstdio>
#include <cstring>

// Runs one detection call from the caller's image and options to a result block. FdFaceDetection
// picks the options, checks them and the image, lets fdDetectFace fill a candidate array, and has
// ifdSetFaceInfo turn each candidate into corner points using a per-view template. Faces come back
// as a count, failures as negative codes that fdErrorStr can put into words. The caller owns the
// result and returns it through FdFreeDetectResult.
#define FD_SOURCE_UNIT "fdmain"

namespace {

constexpr char kMagic[4] = {'K', 'V', '1', '4'};
constexpr int kTemplateSide = 100;
constexpr int kCandidateRoom = 500;

// Face, left eye, right eye, mouth and face box of each view in a 100 x 100
// face box.
struct Template {
    int code;
    FDRect parts[5];
};
constexpr Template kTemplates[] = {
    {1, {{0, 0, 100, 100}, {10, 14, 29, 21}, {61, 14, 29, 21}, {25, 65, 50, 20}, {0, 0, 100, 100}}},
    {2, {{0, 0, 100, 100}, {9, 14, 25, 21}, {38, 14, 25, 21}, {18, 60, 35, 20}, {0, 0, 100, 100}}},
    {4, {{0, 0, 100, 100}, {36, 14, 25, 21}, {65, 14, 25, 21}, {36, 60, 35, 20}, {0, 0, 100, 100}}},
    {8, {{0, 0, 100, 100}, {11, 14, 25, 21}, {23, 14, 25, 21}, {15, 60, 30, 20}, {0, 0, 100, 100}}},
    {16, {{0, 0, 100, 100}, {52, 14, 25, 21}, {63, 14, 25, 21}, {54, 60, 30, 20}, {0, 0, 100, 100}}},
};

const Template& templateFor(int code)
{
    for (const Template& t : kTemplates)
        if (t.code == code)
            return t;
    // A code outside the table gets the layout of code 1.
    return kTemplates[0];
}

struct ErrorText {
    int code;
    const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {0, "No Error"},
    {-1, "Unspecified error"},
    {-2, "Insufficient memory"},
    {-3, "Invalid argument"},
    {-4, "Image size is bad"},
    {-5, "Unsupported image format"},
    {-6, "Bad image data"},
    {-7, "Image resizing error"},
    {-8, "Internal error"},
};

// Shared by all callers of fdErrorStr: the next unknown code overwrites the text, also when it
// comes from another thread.
char g_unknownText[256];

} // namespace

extern "C" void ifdSetFaceInfo(const FDFaceCandidate* candidate, FD_FACEINFO* out)
{
    const FDFaceCandidate& face = *candidate;
    out->channel = face.code;
    out->angle = face.angle;
    out->score = face.score;
    const Template& t = templateFor(face.code);
    // Pixels per template unit with 4096 = 1.0, so a width of 200 gives 8192. The width scales
    // both axes; the height just places the centre.
    const int s = face.width * 4096 / kTemplateSide;
    const int cx = (kTemplateSide - 1) / 2;
    const int cy = (kTemplateSide - 1) / 2;
    const int fx = (face.width - 1) / 2 + face.x;
    const int fy = (face.height - 1) / 2 + face.y;
    int sine = 0;
    int cosine = 0;
    fdGetSinCosValues(face.angle, &sine, &cosine);
    FD_POS* groups[5] = {out->face, out->eyeLeft, out->eyeRight, out->mouth, out->faceBox};
    for (int g = 0; g < 5; ++g) {
        const FDRect& r = t.parts[g];
        // Corners run top-left, bottom-left, bottom-right, top-right and name the last pixel
        // inside the part, hence the - 1.
        const FDPoint corners[4] = {
            {r.x, r.y}, {r.x, r.y + r.height - 1}, {r.x + r.width - 1, r.y + r.height - 1}, {r.x + r.width - 1, r.y}};
        for (int k = 0; k < 4; ++k) {
            // Offsets from the template centre 49 are scaled and then rotated about the face
            // centre. For width 100, x = 0 and no rotation, corner 0 gives -49 + 49 = 0 and corner
            // 99 gives 50 + 49 = 99.
            const long long dx = (long long)(corners[k].x - cx) * s / 4096;
            const long long dy = (long long)(corners[k].y - cy) * s / 4096;
            groups[g][k].x = int(fx + (dx * cosine - dy * sine) / 4096);
            groups[g][k].y = int(fy + (dx * sine + dy * cosine) / 4096);
        }
    }
}

namespace {

// Sizes the interface cannot hold or colour layouts that would read outside a
// pixel are refused after the checks above, so their codes stay as they were.
bool supportedFormat(const FD_IMAGEINFO* image)
{
    // One-byte pixels are taken as grey and their channel indices are ignored. Otherwise the
    // indices must lie below bpp, because the grey conversion adds them to the pixel pointer.
    const int bpp = image->bytesPerPixel;
    if (bpp == 1)
        return true;
    if (bpp != 3 && bpp != 4)
        return false;
    return image->rIndex < bpp && image->gIndex < bpp && image->bIndex < bpp;
}

} // namespace

extern "C" {

int FdInitOption(FD_OPTION* option)
{
    if (!option) {
        FD_REPORT(FD_ERR_ARGUMENT, "invalid argument.");
        return FD_ERR_ARGUMENT;
    }
    std::memset(option, 0, sizeof(FD_OPTION));
    // FdFaceDetection replaces a record without this mark by the defaults, so callers have to
    // start from this function and then change fields.
    std::memcpy(&option->magic, kMagic, sizeof kMagic);
    option->resizeLongSide = 320;
    option->resizeShortSide = 240;
    option->threads = 0;
    option->preProcessType = 0;
    option->preProcessDenominator = 1;
    option->preProcessNumerator = 1;
    option->searchAreas = nullptr;
    option->previousFaces = nullptr;
    // 31 = 1 + 2 + 4 + 8 + 16, the sum of the view codes in kTemplates.
    option->faceType = 31;
    option->omniDirection = 0;
    option->scaleFactor = 0;
    option->minFaceWidth = 20;
    option->falseAlarmLevel = 0;
    option->wsLevel = 1;
    option->edgeLevel = 0;
    return 0;
}

int ifdCheckOption(const FD_OPTION* o)
{
    const int pattern = fdMax(fdGetPatternWidth(), fdGetPatternHeight());
    struct Check {
        bool failed;
        int code;
        const char* message;
    };
    // Two equal negative sides pass the first check below, as both look like the same huge
    // unsigned number. Cast back to int, the smaller one is negative again and fails the pattern
    // test.
    const unsigned smaller = (unsigned(o->resizeLongSide) < unsigned(o->resizeShortSide)
            ? unsigned(o->resizeLongSide) : unsigned(o->resizeShortSide));
    // The conditions are all evaluated here, and the first failing entry in this order decides the
    // returned code. The unsigned casts let one upper bound catch negative values too. Equal long
    // and short sides are accepted.
    const Check checks[] = {
        {unsigned(o->resizeLongSide) < unsigned(o->resizeShortSide), FD_ERR_RESIZE,
            "resizeLongSide should be greater than resizeShortSide"},
        {int(smaller) < pattern, FD_ERR_RESIZE, "resizeLongSide or resizeShortSide is out of range"},
        {o->threads < -1, FD_ERR_ARGUMENT, "threads is out of range."},
        {unsigned(o->preProcessType) > 2, FD_ERR_ARGUMENT, "preProcessType is out of range"},
        {o->faceType < 1 || o->faceType > 31, FD_ERR_ARGUMENT, "faceType is out of range"},
        {unsigned(o->omniDirection) > 2, FD_ERR_ARGUMENT, "omniDirection is out of range!"},
        {o->wsLevel < 1 || o->wsLevel > 2, FD_ERR_ARGUMENT, "wsLevel is out of range!"},
        {unsigned(o->edgeLevel) > 10, FD_ERR_ARGUMENT, "edgeLevel is out of range!"},
        {unsigned(o->scaleFactor) > 1, FD_ERR_ARGUMENT, "scaleFactor is out of range."},
        {o->minFaceWidth < fdGetPatternWidth(), FD_ERR_ARGUMENT, "minFaceWidth is out of range"},
        {o->falseAlarmLevel < 0 || o->falseAlarmLevel >= fdGetLastThrNum(), FD_ERR_ARGUMENT,
            "falseAlarmLevel is out of range."},
    };
    for (const Check& check : checks) {
        if (check.failed) {
            FD_REPORT(check.code, check.message);
            return check.code;
        }
    }
    return 0;
}

int ifdCheckImage(const FD_IMAGEINFO* image)
{
    if (!image->pixels) {
        FD_REPORT(FD_ERR_IMAGE_DATA, "bad image data.");
        return FD_ERR_IMAGE_DATA;
    }
    if (image->width < 20 || image->width > 50000 || image->height < 20 || image->height > 50000) {
        FD_REPORT(FD_ERR_IMAGE_SIZE, "bad image size.");
        return FD_ERR_IMAGE_SIZE;
    }
    // A row too short for its pixels is reported before an unsupported format. Zero bytes per
    // pixel gets past this test and is refused by supportedFormat.
    if ((unsigned long long)image->bytesPerPixel * image->width > image->rowBytes) {
        FD_REPORT(FD_ERR_IMAGE_DATA, "bad image data.");
        return FD_ERR_IMAGE_DATA;
    }
    if (!supportedFormat(image)) {
        FD_REPORT(FD_ERR_IMAGE_FORMAT, "unsupported image format.");
        return FD_ERR_IMAGE_FORMAT;
    }
    return 0;
}

// Returns the number of faces, 0 included, or a negative error code. Failures up to and including
// the detection itself leave *result as the caller set it, so it should start out null.
int FdFaceDetection(const FD_IMAGEINFO* image, const FD_OPTION* option, FD_DETECTRESULT** result)
{
    return fdGuarded(FD_ERR_INTERNAL, [&]() -> int {
        if (!image || !result) {
            FD_REPORT(FD_ERR_ARGUMENT, "invalid argument.");
            return FD_ERR_ARGUMENT;
        }
        FD_OPTION defaults;
        // A missing or unmarked record is replaced without an error, whereas a marked one is
        // checked and can fail the call. The defaults live in the enclosing scope because option
        // points at them during detection.
        if (!option || std::memcmp(&option->magic, kMagic, sizeof kMagic) != 0) {
            FdInitOption(&defaults);
            option = &defaults;
        } else if (int code = ifdCheckOption(option); code != 0) {
            FD_REPORT(code, kFdInner);
            return code;
        }
        if (int code = ifdCheckImage(image); code != 0) {
            FD_REPORT(code, kFdInner);
            return code;
        }
        FDArray* faces = nullptr;
        int code = FDArray_Create(&faces, kCandidateRoom, int(sizeof(FDFaceCandidate)));
        if (code == 0)
            code = fdDetectFace(image, option, faces);
        if (code == 0) {
            const int count = FDArray_GetCount(faces);
            *result = nullptr;
            // One block holds the header and count + 1 face records, so a call that finds no face
            // still hands out a result to be freed.
            code = fdMalloc(reinterpret_cast<void**>(result),
                offsetof(FD_DETECTRESULT, faces) + sizeof(FD_FACEINFO) * (std::size_t(count) + 1));
            if (code == 0) {
                (*result)->count = count;
                for (int i = 0; i < count; ++i)
                    ifdSetFaceInfo(static_cast<const FDFaceCandidate*>(FDArray_GetAt(faces, i)), &(*result)->faces[i]);
                code = count;
            }
        }
        // Runs after success and failure alike. The result holds converted values and does not
        // point into this array.
        FDArray_Release(&faces);
        if (code < 0)
            FD_REPORT(code, kFdInner);
        return code;
    });
}

void FdFreeDetectResult(FD_DETECTRESULT** result)
{
    fdFree(reinterpret_cast<void**>(result));
}

const char* fdErrorStr(int code)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    // 3 gives "Unknown status code 3" and -9 gives "Unknown error code -9".
    std::snprintf(g_unknownText, sizeof g_unknownText, "Unknown %s code %d", code < 0 ? "error" : "status", code);
    return g_unknownText;
}

} // extern "C"
