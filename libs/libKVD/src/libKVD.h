#pragma once

// The face detector's function interface. Every function is exported under
// its plain C name, except the three building blocks, a test switch and four
// types that live in the namespace EXCLUSIVE_USE_KVDAPP.
//
// Not re-entrant: building a classifier writes the chosen final threshold into
// the stock channel data, and fdErrorStr formats unlisted codes into one
// static buffer. Callers serialise every call.
//
// Status codes: 0 (or a face count) on success, otherwise one of the negative
// codes below; fdErrorStr gives their texts.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "the interface records are little-endian");

enum : int {
    FD_ERR_NONE = 0,
    FD_ERR_UNSPECIFIED = -1,
    FD_ERR_MEMORY = -2,
    FD_ERR_ARGUMENT = -3,
    FD_ERR_IMAGE_SIZE = -4,
    FD_ERR_IMAGE_FORMAT = -5,
    FD_ERR_IMAGE_DATA = -6,
    FD_ERR_RESIZE = -7,
    FD_ERR_INTERNAL = -8,
};

enum : int {
    FD_IMAGE_TYPE_UCHAR = 0,
    FD_IMAGE_TYPE_UCHAR3 = 1,
    FD_IMAGE_TYPE_SHORT = 2,
    FD_IMAGE_TYPE_INT = 3,
};

struct FD_DETECTRESULT;

extern "C" {

struct FD_OPTION {
    std::int32_t magic;                 // the bytes "KV14" in memory order
    std::int32_t resizeLongSide;
    std::int32_t resizeShortSide;
    std::int32_t threads;
    std::int32_t preProcessType;
    std::int32_t preProcessDenominator;
    std::int32_t preProcessNumerator;
    std::int32_t _pad0;
    const void* searchAreas;            // i32 count, then count FD_SEARCHAREA
    const FD_DETECTRESULT* previousFaces;
    std::int32_t faceType;
    std::int32_t omniDirection;
    std::int32_t scaleFactor;
    std::int32_t minFaceWidth;
    std::int32_t falseAlarmLevel;
    std::int32_t wsLevel;
    std::int32_t edgeLevel;
    std::int32_t _pad1;
};
static_assert(sizeof(FD_OPTION) == 80);
static_assert(offsetof(FD_OPTION, searchAreas) == 32);
static_assert(offsetof(FD_OPTION, faceType) == 48);
static_assert(offsetof(FD_OPTION, edgeLevel) == 72);
static_assert(std::is_trivially_copyable_v<FD_OPTION>);

struct FD_IMAGEINFO {
    const void* pixels;                 // top row in memory order (bottom image row when bottomUp)
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t rowBytes;
    std::uint32_t reserved;
    std::uint8_t bottomUp;
    std::uint8_t bytesPerPixel;         // 1 grey; 3 or 4 colour
    std::uint8_t rIndex;
    std::uint8_t gIndex;
    std::uint8_t bIndex;
    std::uint8_t _pad0[7];
};
static_assert(sizeof(FD_IMAGEINFO) == 32);
static_assert(offsetof(FD_IMAGEINFO, rowBytes) == 12);
static_assert(offsetof(FD_IMAGEINFO, bottomUp) == 20);
static_assert(std::is_trivially_copyable_v<FD_IMAGEINFO>);

struct FD_POS {
    std::int32_t x;
    std::int32_t y;
};

// Each group of four points runs top-left, bottom-left, bottom-right,
// top-right of the unrotated rectangle.
struct FD_FACEINFO {
    FD_POS face[4];
    FD_POS eyeLeft[4];                  // the eye on the image's left
    FD_POS eyeRight[4];
    FD_POS mouth[4];
    FD_POS faceBox[4];
    std::int32_t reserved;
    std::int32_t channel;               // 1, 2, 4, 8 or 16
    std::int32_t angle;                 // 0..359
    std::int32_t score;                 // 0..255
};
static_assert(sizeof(FD_FACEINFO) == 176);
static_assert(offsetof(FD_FACEINFO, channel) == 164);

// One zero-filled block: the count, count faces, then one zeroed face.
struct FD_DETECTRESULT {
    std::int32_t count;
    FD_FACEINFO faces[1];
};
static_assert(offsetof(FD_DETECTRESULT, faces) == 4);

struct FD_SEARCHAREA {
    std::int32_t left, top, right, bottom;  // inclusive pixel coordinates
    std::int32_t minSize, maxSize;          // face widths in pixels
};

struct FD_SEARCHAREAS {
    std::int32_t count;
    FD_SEARCHAREA areas[1];
};

struct FDSize {
    std::int32_t width, height;
};
struct FDPoint {
    std::int32_t x, y;
};
struct FDRect {
    std::int32_t x, y, width, height;
};

// An image inside the detector: a header usually allocated in one block with
// its unpadded rows; views made by fdImageGetSubRect or fdImageInitHeader do
// not own their pixels.
struct FDImage {
    std::int32_t type;
    std::int32_t step;                  // bytes from one row to the next
    std::uint8_t* data;
    std::int32_t height;
    std::int32_t width;
};

// Stock data layout: packed trained features of one cascade.
struct FD_LbpFeature {
    std::uint8_t x, y;
    std::uint8_t radiusIndex;           // 0: radius-1 LBP (3 x 3 block), 1: radius-2 (5 x 5)
    std::int8_t weights[59];            // by uniform-LBP bin
    std::int16_t threshold;
};
static_assert(sizeof(FD_LbpFeature) == 64 && offsetof(FD_LbpFeature, threshold) == 62);

struct FD_RectFeature {
    std::uint8_t size[4];               // w, h of rectangles 0-2, w, h of rectangles 3-5
    std::uint8_t x[6];
    std::uint8_t y[6];
    std::int8_t weights[16];            // by the 4-bit comparison result
    std::int16_t threshold;
};
static_assert(sizeof(FD_RectFeature) == 34 && offsetof(FD_RectFeature, threshold) == 32);

struct FD_Channel {
    std::int32_t rotation;              // 0, 90, 180, 270
    std::int32_t code;                  // 1, 2, 4, 8, 16
    std::int32_t angle;
    std::int32_t lbpCount;
    FD_LbpFeature* lbpFeatures;
    std::int32_t rectCount;
    FD_RectFeature* rectFeatures;
    std::int16_t* alarmThresholds;      // increasing
    std::int32_t alarmThresholdCount;
    std::int32_t owned;                 // 1: the two feature arrays are one allocation of the classifier
    std::int32_t group;                 // 0 frontal, 1 half profile, 2 profile
};

enum { FD_MAX_CHANNELS = 100 };

struct FD_Classifier {
    std::int32_t omniDirection;
    std::int32_t wsLevel;
    std::int32_t edgeLevel;
    std::int32_t patternWidth;
    std::int32_t patternHeight;
    std::int32_t channelCount;
    FD_Channel channels[FD_MAX_CHANNELS];
};

enum { FD_UPRIGHT_WEIGHT_STRIDE = 64 };

struct FD_HidLbpFeature {
    const std::uint8_t* pixel;          // the feature's LBP code for the window at the origin
    const std::int8_t* weights;
    const std::int8_t* uprightWeights;  // weights by the upright bin of the code (the channel's turn folded in);
                                        // a channel's lie FD_UPRIGHT_WEIGHT_STRIDE bytes apart
    std::int16_t threshold;
};

// Integral elements are read as unsigned 32-bit values: the sums wrap, and a
// rectangle's sum comes out exact whatever the image size.
struct FD_HidRectFeature {
    const std::uint32_t* corner[6];
    std::int32_t width1, heightStep1, width2, heightStep2;
    const std::int8_t* weights;
    std::int16_t threshold;
};

struct FD_HidChannel {
    std::int32_t rotation;
    std::int32_t code;
    std::int32_t angle;
    std::int32_t windowWidth;
    std::int32_t windowHeight;
    std::int32_t lbpCount;
    FD_HidLbpFeature* lbpFeatures;
    std::int32_t rectCount;
    FD_HidRectFeature* rectFeatures;
    const std::int16_t* alarmThresholds;
    std::int32_t alarmThresholdCount;
    const std::uint8_t* lbpBinTable;
    std::int32_t group;
};

// Window candidate, later a grouped face.
struct FDFaceCandidate {
    std::int32_t x, y, width, height;
    std::int32_t code;
    std::int32_t angle;
    std::int32_t score;
};

} // extern "C"

namespace EXCLUSIVE_USE_KVDAPP {

struct FDArray {
    void* data;
    std::int32_t capacity;
    std::int32_t count;
    std::int32_t elemSize;
};

struct FDImagePyramid {
    std::int32_t count;
    FDImage* layers[1];                 // layer 0 is the caller's working image
};

struct FD_HidClassifier {
    std::int32_t channelCount;
    FD_HidChannel channels[FD_MAX_CHANNELS];
    const FD_Classifier* classifier;
    const FDImage* maskImg;
    const FDImage* edgeSumImg;
    const FDImage* lbpImg[2];
    const FDImage* integralImg;
    // The channels' bound feature arrays follow in the same block.
};

using ::FDSize;

int ifdImagePyramidGetLayerNum(FDSize size, FDSize minLayer, int step);
int FDArray_Partition(const FDArray* array, int* labels, int* classCount, int (*isEqual)(const void*, const void*));
int fdDetectOneScale(const FDImagePyramid* pyramid, int layer, const FD_SEARCHAREAS* areas, FD_HidClassifier* hid,
    FDArray* faces);
// Tests turn the coarse search's vector path off (and on again) to compare
// it with the plain one; without AVX2 the plain path runs either way.
void fdUseVectorSearchForTest(bool allowed);

} // namespace EXCLUSIVE_USE_KVDAPP

using EXCLUSIVE_USE_KVDAPP::FDArray;
using EXCLUSIVE_USE_KVDAPP::FDImagePyramid;
using EXCLUSIVE_USE_KVDAPP::FD_HidClassifier;

extern "C" {

// Interface (fdmain, fddetectext)
int FdInitOption(FD_OPTION* option);
int FdFaceDetection(const FD_IMAGEINFO* image, const FD_OPTION* option, FD_DETECTRESULT** result);
void FdFreeDetectResult(FD_DETECTRESULT** result);
int fdDetectFaceExt(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces);
const char* fdErrorStr(int code);
int ifdCheckOption(const FD_OPTION* option);
int ifdCheckImage(const FD_IMAGEINFO* image);
void ifdSetFaceInfo(const FDFaceCandidate* face, FD_FACEINFO* out);

// Memory and utilities (fdalloc)
int fdMalloc(void** out, std::size_t size);
int fdRealloc(void** block, std::size_t size);
void fdFree(void** block);
void fdError(int code, const char* functionName, const char* message, const char* sourceUnit, int line);
void fdBubbleSort(void* base, int count, int elemSize, int (*compare)(const void*, const void*));
void fdGetSinCosValues(int angle, int* sine, int* cosine);

// Arrays (fdarray)
int FDArray_Create(FDArray** out, int capacity, int elemSize);
void FDArray_Release(FDArray** array);
int FDArray_Append(FDArray* array, const void* element);
int FDArray_AppendRange(FDArray* array, const void* elements, int n);
int FDArray_EnsureBuffer(FDArray* array, int n);
void FDArray_Clear(FDArray* array);
void* FDArray_GetAt(const FDArray* array, int index);
void* FDArray_GetHead(const FDArray* array);
int FDArray_GetCount(const FDArray* array);

// Image records and feature images (fdimgfunc)
FDSize fdSize(int width, int height);
FDPoint fdPoint(int x, int y);
FDRect fdRect(int x, int y, int width, int height);
int fdImageGetElemSize(int type);
int fdImageCreate(FDImage** out, int height, int width, int type);
void fdImageRelease(FDImage** image);
void fdImageInitHeader(FDImage* header, int height, int width, int type, void* data, int step);
int fdImageGetSubRect(const FDImage* src, FDImage* view, FDRect rect);
void fdImageSetZero(FDImage* image);
void fdImageSet(FDImage* image, int value);
int fdImageCopy(const FDImage* src, FDImage* dst);
int fdImageLBP(const FDImage* src, FDImage* dst, int radius);
int fdImageEdge(const FDImage* src, FDImage* dst);
int fdImageIntegral(const FDImage* src, FDImage* dst);
int fdImageEdgeIntegral(const FDImage* src, FDImage* dst);

// Working image and pyramid (fdpyramid)
int fdGetInternalImage(FDImage** out, const FD_IMAGEINFO* image, const FD_OPTION* option);
int fdGrayImageCreateFrom(FDImage** out, const FD_IMAGEINFO* image);
int fdImageResize(const FD_IMAGEINFO* image, int factor, FDImage** out);
void CalcColorTable(unsigned* tableB, unsigned* tableG, unsigned* tableR, unsigned precision);
int fdImageResizeArea(const FDImage* src, FDImage* dst);
int fdImage2xDownSize(const FDImage* src, FDImage* dst);
int fdImagePyramidCreate(FDImagePyramid** out, FDImage* work, int step, FDSize minLayer);
void fdImagePyramidRelease(FDImagePyramid** pyramid);

// Cascade classifier (fdclassifier, fdstockdata)
extern std::uint8_t g_uniformLbpTable0[256];
extern std::uint8_t g_uniformLbpTable90[256];
extern std::uint8_t g_uniformLbpTable180[256];
extern std::uint8_t g_uniformLbpTable270[256];
extern std::uint8_t g_uniformLbpMirror[59];
FD_Channel* fdGetStockChannels(int* count);
int fdGetPatternWidth(void);
int fdGetPatternHeight(void);
int fdGetLastThrNum(void);
int fdClassifierCreate(FD_Classifier** out, int faceType, int falseAlarmLevel, int omniDirection, int wsLevel,
    int edgeLevel);
void fdClassifierRelease(FD_Classifier** cf);
int fdHidClassifierCreate(FD_HidClassifier** out, const FD_Classifier* cf);
void fdHidClassifierRelease(FD_HidClassifier** hid);
int fdHidClassifierClone(const FD_HidClassifier* src, FD_HidClassifier** out);
int fdHidClassifierSetImages(FD_HidClassifier* hid, const FDImage* mask, const FDImage* edgeSum, const FDImage* lbp1,
    const FDImage* lbp2, const FDImage* integral);
int ifdChannelClone(FD_Channel* dst, const FD_Channel* src);
int ifdSetupUprightChannels(FD_Classifier* cf, int faceType);

// Window search (fddetect)
int fdDetectFace(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces);
// The pipeline of both entries; `extended` adds tone pre-processing and search areas.
int ifdDetectPipeline(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces, int extended);
void ifdPreProcess(FDImage* work, const FD_OPTION* option);
int fdDetectMultiScale(const FDImagePyramid* pyramid, const FD_SEARCHAREAS* areas, FD_HidClassifier* hid,
    FDArray* faces);
void fdNormalizeFaceArray(FDArray* faces, const FDImage* work, const FD_IMAGEINFO* image);
int ifdCoarseToFineSearch(FD_HidClassifier* hid, int layerWidth, int layerHeight, FDArray* faces);
int ifdLbpStage(const FD_HidChannel* channel, int offset, int* sum);
int ifdEvalRectStages(const FD_HidChannel* channel, int offset, int* sum);
int ifdNormalizeScore(const FD_HidChannel* channel, int sum);

// Grouping (fdgroup)
int fdGroupFace(FDArray* faces);
int ifdIsSameFace(const void* a, const void* b);

// Search areas (fdsearcharea)
int fdSearchAreaCreateFrom(FD_SEARCHAREAS** out, const FD_OPTION* option);
void fdSearchAreaNormalize(FD_SEARCHAREAS* areas, const FDImage* work, const FD_IMAGEINFO* image);
void fdSearchAreaRelease(FD_SEARCHAREAS** areas);
int fdGetSearchMask(FDImage* mask, const FD_SEARCHAREAS* areas, int scale, int windowWidth, int windowHeight);

} // extern "C"
