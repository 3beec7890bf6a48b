// Detection over an image's pyramid: each layer's feature images made and
// searched, every layer in turn, and the whole pipeline from the caller's
// image to grouped faces in its coordinates.

#include "fd_p.h"

#define FD_SOURCE_UNIT "fddetectscales"

namespace {

// A layer's feature images, released with the layer's search.
struct LayerImages {
    // The pointers start null so the destructor can tell, on an early failure, which images were
    // never created.
    FDImage* lbp1 = nullptr;
    FDImage* lbp2 = nullptr;
    FDImage* integral = nullptr;
    FDImage* edgeSum = nullptr;

    ~LayerImages()
    {
        fdImageRelease(&lbp1);
        fdImageRelease(&lbp2);
        fdImageRelease(&integral);
        fdImageRelease(&edgeSum);
    }
};

} // namespace

extern "C" {

// Layers are searched in index order and add to the same array. The first failure ends the scan,
// and candidates from earlier layers are not removed here.
int fdDetectMultiScale(const FDImagePyramid* pyramid, const FD_SEARCHAREAS* areas, FD_HidClassifier* hid,
    FDArray* faces)
{
    (void)areas;    // areas restrict nothing in this scan
    for (int layer = 0; layer < pyramid->count; ++layer) {
        if (int result = EXCLUSIVE_USE_KVDAPP::fdDetectOneScale(pyramid, layer, nullptr, hid, faces); result != 0) {
            FD_REPORT(result, kFdInner);
            return result;
        }
    }
    return 0;
}

// Maps boxes from the working image to the caller's image, in place, with 4096 standing for a
// scale of 1. Each entry in the array is converted, so this must run exactly once per detection,
// and work must have nonzero sides.
void fdNormalizeFaceArray(FDArray* faces, const FDImage* work, const FD_IMAGEINFO* image)
{
    const long long sx = (long long)image->width * 4096 / work->width;
    const long long sy = (long long)image->height * 4096 / work->height;
    auto clamp = [](long long v, int high) { return int(v < 0 ? 0 : v > high ? high : v); };
    for (int i = 0; i < FDArray_GetCount(faces); ++i) {
        auto* f = static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, i));
        const int x0 = clamp(f->x * sx / 4096, image->width - 1);
        // The last covered pixel is mapped rather than the width, so both edges can be clamped
        // inside the image. At twice the size, x 10 and width 20 give edges 20 and 58, hence width
        // 39.
        const int x1 = clamp((f->x + f->width - 1LL) * sx / 4096, image->width - 1);
        const int y0 = clamp(f->y * sy / 4096, image->height - 1);
        const int y1 = clamp((f->y + f->height - 1LL) * sy / 4096, image->height - 1);
        f->x = x0;
        f->y = y0;
        f->width = x1 - x0 + 1;
        f->height = y1 - y0 + 1;
    }
}

// Each step runs only while result is 0, so the first error skips the remaining work, falls
// through to the releases and is returned. The option record is read at once and must not be null.
int ifdDetectPipeline(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces, int extended)
{
    FD_Classifier* cf = nullptr;
    FD_HidClassifier* hid = nullptr;
    FDImage* work = nullptr;
    FDImagePyramid* pyramid = nullptr;
    FD_SEARCHAREAS* areas = nullptr;
    int result = fdClassifierCreate(&cf, option->faceType, option->falseAlarmLevel, option->omniDirection,
        option->wsLevel, option->edgeLevel);
    if (result == 0)
        result = fdHidClassifierCreate(&hid, cf);
    if (result == 0)
        result = fdGetInternalImage(&work, image, option);
    if (result == 0 && extended) {
        // Toning changes the working image in place, so it has to come before the pyramid, whose
        // layers are built from it. In the plain mode areas simply stays null.
        ifdPreProcess(work, option);
        result = fdSearchAreaCreateFrom(&areas, option);
        if (result == 0)
            fdSearchAreaNormalize(areas, work, image);
    }
    if (result == 0) {
        // The smallest face searched is never narrower than the classifier's pattern. Its height
        // is derived from that width in the pattern's proportions, with the fraction dropped.
        const int minW = fdMax(option->minFaceWidth, fdGetPatternWidth());
        const int minH = fdGetPatternHeight() * minW / fdGetPatternWidth();
        result = fdImagePyramidCreate(&pyramid, work, option->scaleFactor ? 4871 : 5160, fdSize(minW, minH));
    }
    if (result == 0)
        result = fdDetectMultiScale(pyramid, areas, hid, faces);
    // Grouping needs the candidates of all layers in one coordinate system, which fdDetectOneScale
    // provides by scaling them to layer 0. The mapping to the caller's image follows on the
    // grouped result.
    if (result == 0)
        result = fdGroupFace(faces);
    if (result == 0)
        fdNormalizeFaceArray(faces, work, image);
    // Reached on success and failure alike. Release runs in reverse order of creation, so the hid
    // classifier goes before the classifier it was made from.
    fdSearchAreaRelease(&areas);
    fdImagePyramidRelease(&pyramid);
    fdImageRelease(&work);
    fdHidClassifierRelease(&hid);
    fdClassifierRelease(&cf);
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

int fdDetectFace(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces)
{
    return ifdDetectPipeline(image, option, faces, 0);
}

} // extern "C"

namespace EXCLUSIVE_USE_KVDAPP {

// Searches a single layer and appends its candidates, in layer 0 coordinates. The classifier is
// shared between layers, so it is bound to this layer's images for the search and unbound before
// returning.
int fdDetectOneScale(const FDImagePyramid* pyramid, int layer, const FD_SEARCHAREAS* areas, FD_HidClassifier* hid,
    FDArray* faces)
{
    (void)areas;
    if (!pyramid || layer < 0 || layer >= pyramid->count || !hid || !faces) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    const FDImage* image = pyramid->layers[layer];
    const int W = image->width;
    const int H = image->height;
    // Marks where this layer's candidates begin; earlier ones are already in layer 0 coordinates
    // and must not be scaled again.
    const int before = FDArray_GetCount(faces);
    LayerImages images;
    // Each feature image has one row and one column more than the layer; the height is passed
    // first.
    int result = fdImageCreate(&images.lbp1, H + 1, W + 1, FD_IMAGE_TYPE_UCHAR);
    if (result == 0)
        result = fdImageCreate(&images.lbp2, H + 1, W + 1, FD_IMAGE_TYPE_UCHAR);
    if (result == 0)
        result = fdImageCreate(&images.integral, H + 1, W + 1, FD_IMAGE_TYPE_INT);
    if (result == 0)
        result = fdImageCreate(&images.edgeSum, H + 1, W + 1, FD_IMAGE_TYPE_INT);
    if (result == 0)
        result = fdImageLBP(image, images.lbp1, 1);
    if (result == 0)
        result = fdImageLBP(image, images.lbp2, 2);
    if (result == 0)
        result = fdImageIntegral(image, images.integral);
    if (result == 0)
        result = fdImageEdgeIntegral(image, images.edgeSum);
    if (result == 0)
        result = fdHidClassifierSetImages(hid, nullptr, images.edgeSum, images.lbp1, images.lbp2, images.integral);
    if (result == 0)
        result = ifdCoarseToFineSearch(hid, W, H, faces);
    if (result == 0) {
        // The width ratio serves both axes, in units of 1/4096, and fractions are dropped. For a
        // layer 200 wide under a 320 wide layer 0, f is 6553 and x 50 becomes 79.
        const long long f = (long long)pyramid->layers[0]->width * 4096 / W;
        for (int i = before; i < FDArray_GetCount(faces); ++i) {
            auto* c = static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, i));
            c->x = int(c->x * f / 4096);
            c->y = int(c->y * f / 4096);
            c->width = int(c->width * f / 4096);
            c->height = int(c->height * f / 4096);
        }
    }
    // The bound pointers must not outlive this layer's images.
    hid->maskImg = hid->edgeSumImg = hid->integralImg = nullptr;
    hid->lbpImg[0] = hid->lbpImg[1] = nullptr;
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

} // namespace EXCLUSIVE_USE_KVDAPP
