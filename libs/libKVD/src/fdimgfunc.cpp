// Image records, and the feature images the window search reads for every
// pyramid layer: LBP codes of radius 1 and 2, the grey integral image and the
// integral of a binary edge image.

#include "fd_p.h"

#include <cstring>

// Creates and views images, and derives from a grey image the LBP, edge and integral images. An
// image made by fdImageCreate owns its pixels, while fdImageInitHeader and fdImageGetSubRect fill
// a header that borrows them, so rows are addressed through the byte step rather than the width.
// fdImageEdgeIntegral chains the others: it creates a temporary edge image, fills it, integrates
// it and releases it. Output images are supplied by the caller, and their type and size are
// checked before pixels are written.
#define FD_SOURCE_UNIT "fdimgfunc"

namespace {

std::uint8_t* pixelAt(const FDImage* image, int x, int y)
{
    return image->data + std::ptrdiff_t(y) * image->step + std::ptrdiff_t(x) * fdImageGetElemSize(image->type);
}

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

Bytes16 load16(const std::uint8_t* p)
{
    Bytes16 v;
    // Going through memcpy allows any alignment, which the neighbour offsets of r and 2r need.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One row of LBP codes: bit k is set where neighbour k (0 top-left, then
// clockwise) is brighter than the centre; sixteen pixels at a time.
void lbpRow(const std::uint8_t* top, const std::uint8_t* mid, const std::uint8_t* bottom, int r, int width,
    std::uint8_t* out)
{
    // The pointers are shifted so that index x in each of them is a neighbour of c[x]; out[x]
    // therefore describes the pixel r columns to the right of x and r rows below top.
    const std::uint8_t* n[8] = {top, top + r, top + 2 * r, mid + 2 * r, bottom + 2 * r, bottom + r, bottom, mid};
    const std::uint8_t* c = mid + r;
    int x = 0;
    // A vector comparison yields 0xff or 0 per byte, so the mask leaves just bit k. Stopping while
    // 16 codes still fit keeps the furthest read, x + 2r + 15, inside the source row; the scalar
    // loop below gives the same codes for the remainder.
    for (; x + 16 <= width; x += 16) {
        const Bytes16 v = load16(c + x);
        Bytes16 code = {};
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k)
            code |= Bytes16(load16(n[k] + x) > v) & std::uint8_t(1u << k);
        std::memcpy(out + x, &code, sizeof code);
    }
    for (; x < width; ++x) {
        int code = 0;
        for (int k = 0; k < 8; ++k)
            code |= int(n[k][x] > c[x]) << k;
        out[x] = std::uint8_t(code);
    }
}

} // namespace

extern "C" {

FDSize fdSize(int width, int height) { return FDSize{width, height}; }
FDPoint fdPoint(int x, int y) { return FDPoint{x, y}; }
FDRect fdRect(int x, int y, int width, int height) { return FDRect{x, y, width, height}; }

int fdImageGetElemSize(int type)
{
    switch (type) {
    case FD_IMAGE_TYPE_UCHAR: return 1;
    case FD_IMAGE_TYPE_UCHAR3: return 3;
    case FD_IMAGE_TYPE_SHORT: return 2;
    case FD_IMAGE_TYPE_INT: return 4;
    // The zero size makes the step zero, and fdImageCreate refuses the unknown type.
    default: return 0;
    }
}

int fdImageCreate(FDImage** out, int height, int width, int type)
{
    const long long step = (long long)fdImageGetElemSize(type) * width;
    if (!out || width <= 0 || height <= 0 || step <= 0 || step > 0x7fffffffLL) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    if (out)
        *out = nullptr;
    void* block = nullptr;
    // Header and pixels share one block, so a single fdFree releases both. The rows are packed
    // without padding.
    if (fdMalloc(&block, sizeof(FDImage) + std::size_t(step) * std::size_t(height)) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    auto* image = static_cast<FDImage*>(block);
    image->type = type;
    image->step = int(step);
    image->data = static_cast<std::uint8_t*>(block) + sizeof(FDImage);
    image->height = height;
    image->width = width;
    *out = image;
    return 0;
}

// Meant for images from fdImageCreate; a header that borrows its pixels must not be passed here.
void fdImageRelease(FDImage** image)
{
    fdFree(reinterpret_cast<void**>(image));
}

void fdImageInitHeader(FDImage* header, int height, int width, int type, void* data, int step)
{
    if (!header)
        return;
    header->type = type;
    header->height = height;
    header->width = width;
    header->data = static_cast<std::uint8_t*>(data);
    header->step = step ? step : fdImageGetElemSize(type) * width;
}

int fdImageGetSubRect(const FDImage* src, FDImage* view, FDRect rect)
{
    // A rectangle may reach exactly to the right and bottom edges. The sums are taken in 64 bits
    // so that large values cannot wrap past the test.
    if (!src || !view || rect.x < 0 || (long long)rect.x + rect.width > src->width || rect.y < 0
        || (long long)rect.y + rect.height > src->height) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    view->type = src->type;
    view->step = src->step;
    view->width = rect.width;
    view->height = rect.height;
    // The view shares the pixels and step of src, so writes show in both and it is usable just as
    // long as those pixels exist.
    view->data = pixelAt(src, rect.x, rect.y);
    return 0;
}

void fdImageSet(FDImage* image, int value)
{
    if (!image || image->width <= 0 || image->height <= 0)
        return;
    const std::size_t rowBytes = std::size_t(image->width) * std::size_t(fdImageGetElemSize(image->type));
    // Going row by row leaves the pixels beside a view untouched. The low byte of value fills
    // every byte of an element: 1 in an INT image gives 0x01010101.
    for (int y = 0; y < image->height; ++y)
        std::memset(image->data + std::ptrdiff_t(y) * image->step, value & 0xff, rowBytes);
}

void fdImageSetZero(FDImage* image)
{
    fdImageSet(image, 0);
}

int fdImageCopy(const FDImage* src, FDImage* dst)
{
    if (!src || !dst || src->type != dst->type || src->width != dst->width || src->height != dst->height) {
        FD_REPORT(FD_ERR_INTERNAL, "image types or sizes differ.");
        return FD_ERR_INTERNAL;
    }
    const int bytes = src->step < dst->step ? src->step : dst->step;
    for (int y = 0; y < src->height; ++y)
        std::memcpy(dst->data + std::ptrdiff_t(y) * dst->step, src->data + std::ptrdiff_t(y) * src->step,
            std::size_t(bytes));
    return 0;
}

int fdImageLBP(const FDImage* src, FDImage* dst, int radius)
{
    if (!src || !dst || src->type != FD_IMAGE_TYPE_UCHAR || dst->type != FD_IMAGE_TYPE_UCHAR
        || src->width > dst->width || src->height > dst->height || (radius != 1 && radius != 2)) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    const int r = radius;
    const std::ptrdiff_t s = src->step;
    // Codes are stored r up and to the left, so dst (0, 0) belongs to src (r, r). A source 320
    // wide with radius 2 fills columns 0..315; the rest of dst keeps its old content. A source too
    // small for one neighbourhood writes nothing and still returns 0.
    const int width = src->width - 2 * r;
    for (int y = 0; y + 2 * r < src->height; ++y) {
        // Neighbour k, k = 0 top-left, clockwise; row by row so that the
        // comparisons go many pixels at a time.
        const std::uint8_t* top = src->data + std::ptrdiff_t(y) * s;
        const std::uint8_t* mid = top + r * s;
        const std::uint8_t* bottom = mid + r * s;
        std::uint8_t* out = dst->data + std::ptrdiff_t(y) * dst->step;
        lbpRow(top, mid, bottom, r, width, out);
    }
    return 0;
}

int fdImageEdge(const FDImage* src, FDImage* dst)
{
    if (!src || !dst || src->type != FD_IMAGE_TYPE_UCHAR || dst->type != FD_IMAGE_TYPE_UCHAR) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    // The loops skip the outermost pixels, so this clearing is what makes the border 0.
    fdImageSetZero(dst);
    const int w = fdMin(src->width, dst->width);
    const int h = fdMin(src->height, dst->height);
    for (int y = 1; y < h - 1; ++y) {
        const std::uint8_t* row = src->data + std::ptrdiff_t(y) * src->step;
        std::uint8_t* out = dst->data + std::ptrdiff_t(y) * dst->step;
        for (int x = 1; x < w - 1; ++x) {
            // Central differences against a squared threshold: gx = 20 and gy = 10 give 400 + 100
            // = 500, which counts as an edge. Results stay at their source position, unlike the
            // LBP codes.
            const int gx = row[x + 1] - row[x - 1];
            const int gy = row[x + src->step] - row[x - src->step];
            out[x] = gx * gx + gy * gy >= 500 ? 1 : 0;
        }
    }
    return 0;
}

int fdImageIntegral(const FDImage* src, FDImage* dst)
{
    if (!src || !dst || src->type != FD_IMAGE_TYPE_UCHAR || dst->type != FD_IMAGE_TYPE_INT
        || dst->width < src->width + 1 || dst->height < src->height + 1) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    // Unsigned 32-bit additions: on a large working image the running sums
    // wrap, and every rectangle sum (a difference of four of them) stays exact.
    auto* top = reinterpret_cast<std::uint32_t*>(dst->data);
    // With row 0 and column 0 zero, entry (x + 1, y + 1) sums the pixels up to and including (x,
    // y). Pixels 1 2 / 3 4 give the rows 0 0 0, 0 1 3 and 0 4 10; the last pixel alone is 10 - 3 -
    // 4 + 1 = 4.
    std::memset(top, 0, std::size_t(src->width + 1) * sizeof(std::uint32_t));
    for (int y = 0; y < src->height; ++y) {
        const std::uint8_t* row = src->data + std::ptrdiff_t(y) * src->step;
        const auto* above = reinterpret_cast<const std::uint32_t*>(dst->data + std::ptrdiff_t(y) * dst->step);
        auto* out = reinterpret_cast<std::uint32_t*>(dst->data + std::ptrdiff_t(y + 1) * dst->step);
        out[0] = 0;
        std::uint32_t rowSum = 0;
        for (int x = 0; x < src->width; ++x) {
            rowSum += row[x];
            out[x + 1] = above[x + 1] + rowSum;
        }
    }
    return 0;
}

int fdImageEdgeIntegral(const FDImage* src, FDImage* dst)
{
    if (!src || !dst || src->type != FD_IMAGE_TYPE_UCHAR || dst->type != FD_IMAGE_TYPE_INT
        || dst->width != src->width + 1 || dst->height != src->height + 1) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    FDImage* edge = nullptr;
    int result = fdImageCreate(&edge, src->height, src->width, FD_IMAGE_TYPE_UCHAR);
    if (result == 0)
        result = fdImageEdge(src, edge);
    if (result == 0)
        result = fdImageIntegral(edge, dst);
    fdImageRelease(&edge);
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

} // extern "C"
