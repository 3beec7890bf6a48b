// The grey working image and its pyramid of ever smaller copies, so that one
// 20 x 20 window finds faces of every size. Fixed point, 4096 = 1.0.

#include "fd_p.h"

#include <cstring>

// Builds the grey image the search works on and a pyramid of shrinking copies. fdGetInternalImage
// decides whether the caller's image is reduced; SourceRows then delivers it as grey rows, either
// straight into an image or into resizeArea, which also serves the pyramid through
// fdImageResizeArea. fdImagePyramidCreate plans its layer count with ifdImagePyramidGetLayerNum
// and fills each layer by halving or area averaging an earlier one. The working image becomes
// layer 0 but stays the caller's, so it has to outlive the pyramid.
#define FD_SOURCE_UNIT "fdpyramid"

namespace {

// Reads the caller's image row by row as grey bytes, top row first.
class SourceRows {
public:
    explicit SourceRows(const FD_IMAGEINFO* image) : image(image)
    {
        CalcColorTable(tableB, tableG, tableR, 14);
    }

    void read(int y, std::uint8_t* out) const
    {
        // For a bottom-up image, y = 0 reads the last stored row.
        const int row = image->bottomUp ? image->height - 1 - y : y;
        const auto* p = static_cast<const std::uint8_t*>(image->pixels) + std::size_t(row) * image->rowBytes;
        if (image->bytesPerPixel == 1) {
            std::memcpy(out, p, image->width);
            return;
        }
        const int bpp = image->bytesPerPixel;
        // The shift must match the precision of 14 given to CalcColorTable. tableB already
        // includes the rounding half, so none is added here.
        for (int x = 0; x < image->width; ++x, p += bpp)
            out[x] = std::uint8_t((tableB[p[image->bIndex]] + tableG[p[image->gIndex]] + tableR[p[image->rIndex]]) >> 14);
    }

private:
    const FD_IMAGEINFO* image;
    unsigned tableB[256];
    unsigned tableG[256];
    unsigned tableR[256];
};

struct ColumnEntry {
    int source;
    int destination;
    long long weight;
};

// A zero-filled work buffer from the detector's allocator, freed on every way out.
template <typename T>
struct Buffer {
    // A Buffer must not be copied, since both destructors would then free the same block.
    T* data = nullptr;
    int allocate(std::size_t count) { return fdMalloc(reinterpret_cast<void**>(&data), sizeof(T) * count); }
    ~Buffer() { fdFree(reinterpret_cast<void**>(&data)); }
    T& operator[](std::size_t i) { return data[i]; }
};

// Area averaging from sw x sh grey rows (fetched by `row`) into dst.
template <typename RowFn>
int resizeArea(int sw, int sh, RowFn&& row, FDImage* dst)
{
    if (!dst || dst->type != FD_IMAGE_TYPE_UCHAR || dst->width > sw || dst->height > sh || dst->width <= 0
        || dst->height <= 0) {
        FD_REPORT(FD_ERR_INTERNAL, "bad image size.");
        return FD_ERR_INTERNAL;
    }
    const int dw = dst->width;
    const int dh = dst->height;
    // Source pixels per output pixel, 4096 = 1.0; both are at least 4096 because larger outputs
    // were refused above.
    const long long xs = (long long)sw * 4096 / dw;
    const long long ys = (long long)sh * 4096 / dh;
    long long norm = 0;
    // norm is the share of one source pixel in an output pixel: 40 x 40 to 20 x 20 gives 1024, a
    // quarter. While the product dw * dh * 4096 stays below 2^31 it is formed before dividing;
    // otherwise dividing by sw comes first, which can round differently.
    if ((long long)dw * 4096 < 2147483647LL / dh)
        norm = ((long long)dh * ((long long)dw * 4096) / sw) / sh;
    else
        norm = ((long long)dh * (((long long)dw * 4096) / sw)) / sh;

    Buffer<ColumnEntry> table;
    Buffer<long long> cur;
    Buffer<long long> carry;
    Buffer<std::uint8_t> source;
    // A source column lies whole in at most one output column, and an output column has at most
    // two partial ones, hence sw + 2 * dw entries. cur and carry have to start at zero, as they
    // are added to.
    if (table.allocate(std::size_t(sw) + 2 * std::size_t(dw)) != 0 || cur.allocate(std::size_t(dw)) != 0
        || carry.allocate(std::size_t(dw)) != 0 || source.allocate(std::size_t(sw) + 1) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    std::size_t entries = 0;
    for (int i = 0; i < dw; ++i) {
        // Output column i covers g to g + xs: a partial left column, whole ones from c to e - 1,
        // and a partial right one unless it is 4/4096 or less. For 30 to 20 columns xs is 6144, so
        // source column 1 goes half to output 0 and half to output 1.
        const long long g = xs * i;
        const long long c = (g + 4095) / 4096;
        const long long e = (g + xs) / 4096;
        if (g < c * 4096)
            table[entries++] = {int(c - 1), i, ((c * 4096 - g) * norm) >> 12};
        for (long long k = c; k < e; ++k)
            table[entries++] = {int(k), i, norm};
        if ((g + xs) % 4096 > 4)
            table[entries++] = {int(e), i, (norm * ((g + xs) % 4096)) >> 12};
    }

    int k = 0;
    for (int l = 0; l < sh && k < dh; ++l) {
        row(l, source.data);
        for (std::size_t t = 0; t < entries; ++t) {
            const ColumnEntry& entry = table[t];
            if (entry.source < sw)
                cur[std::size_t(entry.destination)] += source[std::size_t(entry.source)] * entry.weight;
        }
        // Source row l ends before output row k does, so its sums are put aside in carry and the
        // next row is read.
        if ((long long)(l + 1) * 4096 < (long long)(k + 1) * ys) {
            for (int d = 0; d < dw; ++d) {
                carry[std::size_t(d)] += cur[std::size_t(d)];
                cur[std::size_t(d)] = 0;
            }
            continue;
        }
        // The part of this source row that lies past the end of output row k. With ys = 6144 row 1
        // ends at 8192, so over = 2048: half goes to output 0, half starts the carry for output 1.
        // As ys is at least 4096, a source row completes at most one output row.
        long long over = (long long)(l + 1) * 4096 - (long long)(k + 1) * ys;
        if (over < 0)
            over = 0;
        std::uint8_t* out = dst->data + std::ptrdiff_t(k) * dst->step;
        for (int d = 0; d < dw; ++d) {
            long long value = 0;
            if (over > 3) {
                value = (((cur[std::size_t(d)] * (4096 - over)) >> 12) + carry[std::size_t(d)]) >> 12;
                carry[std::size_t(d)] = (cur[std::size_t(d)] * over) >> 12;
            } else {
                value = (cur[std::size_t(d)] + carry[std::size_t(d)]) >> 12;
                carry[std::size_t(d)] = 0;
            }
            cur[std::size_t(d)] = 0;
            out[d] = std::uint8_t(value > 255 ? 255 : value);
        }
        ++k;
    }
    return 0;
}

int scaled(int side, int step)
{
    return int((long long)side * 4096 / step);
}

} // namespace

extern "C" {

void CalcColorTable(unsigned* tableB, unsigned* tableG, unsigned* tableR, unsigned precision)
{
    // At precision 14 the weights are 4899, 9617 and 1868. Blue takes the remainder so that they
    // add up to exactly 16384 and white stays 255. Precision must be 1 to 22: the rounding half
    // shifts by one less, and 587 << precision has to fit 32 bits.
    const unsigned r = ((299u << precision) + 500) / 1000;
    const unsigned g = ((587u << precision) + 500) / 1000;
    const unsigned b = (1u << precision) - r - g;
    for (unsigned i = 0; i < 256; ++i) {
        tableB[i] = (1u << (precision - 1)) + i * b;
        tableG[i] = i * g;
        tableR[i] = i * r;
    }
}

int fdGrayImageCreateFrom(FDImage** out, const FD_IMAGEINFO* image)
{
    int result = fdImageCreate(out, image->height, image->width, FD_IMAGE_TYPE_UCHAR);
    if (result != 0) {
        fdError(result, "ifdGrayImageCreateFrom", kFdInner, FD_SOURCE_UNIT, __LINE__);
        return result;
    }
    const SourceRows rows(image);
    for (int y = 0; y < image->height; ++y)
        rows.read(y, (*out)->data + std::ptrdiff_t(y) * (*out)->step);
    return 0;
}

int fdImageResize(const FD_IMAGEINFO* image, int factor, FDImage** out)
{
    // factor is source size over output size, so values below 4096 would enlarge and are refused.
    if (factor < 4096) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    int result = fdImageCreate(out, scaled(image->height, factor), scaled(image->width, factor), FD_IMAGE_TYPE_UCHAR);
    if (result == 0) {
        const SourceRows rows(image);
        // Grey rows are produced on demand, so no full-size grey copy is needed. On failure the
        // new image is released here, leaving the caller nothing to free.
        result = resizeArea(image->width, image->height, [&](int y, std::uint8_t* row) { rows.read(y, row); }, *out);
        if (result != 0)
            fdImageRelease(out);
    }
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

int fdImageResizeArea(const FDImage* src, FDImage* dst)
{
    if (!src || src->type != FD_IMAGE_TYPE_UCHAR) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    return resizeArea(src->width, src->height,
        [&](int y, std::uint8_t* row) { std::memcpy(row, src->data + std::ptrdiff_t(y) * src->step, std::size_t(src->width)); },
        dst);
}

int fdGetInternalImage(FDImage** out, const FD_IMAGEINFO* image, const FD_OPTION* option)
{
    const int longSide = fdMax(image->width, image->height);
    const int shortSide = fdMin(image->width, image->height);
    int result = 0;
    // Both sides must exceed their limits: 1000 x 200 against 320 and 240 keeps its full size
    // because 200 is not above 240.
    if (longSide > option->resizeLongSide && shortSide > option->resizeShortSide) {
        const long long byLong = (long long)longSide * 4096 / option->resizeLongSide;
        const long long byShort = (long long)shortSide * 4096 / option->resizeShortSide;
        // The smaller ratio leaves neither side below its limit. 1280 x 720 against 320 and 240
        // gives 16384 and 12288, and dividing by 3 yields 426 x 240. A ratio barely above 1
        // truncates to 4096 and takes the plain copy.
        const long long factor = byLong < byShort ? byLong : byShort;
        if (factor != 4096)
            result = fdImageResize(image, int(factor > 0x7fffffff ? 0x7fffffff : factor), out);
        else
            result = fdGrayImageCreateFrom(out, image);
    } else {
        result = fdGrayImageCreateFrom(out, image);
    }
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

int fdImage2xDownSize(const FDImage* src, FDImage* dst)
{
    if (!src || !dst || src->type != FD_IMAGE_TYPE_UCHAR || dst->type != FD_IMAGE_TYPE_UCHAR
        || dst->width != src->width / 2 || dst->height != src->height / 2) {
        FD_REPORT(FD_ERR_INTERNAL, "bad image size.");
        return FD_ERR_INTERNAL;
    }
    for (int y = 0; y < dst->height; ++y) {
        const std::uint8_t* a = src->data + std::ptrdiff_t(2 * y) * src->step;
        const std::uint8_t* b = a + src->step;
        std::uint8_t* out = dst->data + std::ptrdiff_t(y) * dst->step;
        // An odd last column or row of src is not read. The shift truncates, so 1, 1, 1, 0
        // averages to 0.
        for (int x = 0; x < dst->width; ++x)
            out[x] = std::uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
    }
    return 0;
}

int fdImagePyramidCreate(FDImagePyramid** out, FDImage* work, int step, FDSize minLayer)
{
    if (!out || !work || work->type != FD_IMAGE_TYPE_UCHAR || minLayer.width <= 0 || minLayer.height <= 0
        || step <= 4096) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    const int count = EXCLUSIVE_USE_KVDAPP::ifdImagePyramidGetLayerNum(fdSize(work->width, work->height), minLayer, step);
    if (fdMalloc(reinterpret_cast<void**>(out), sizeof(FDImagePyramid) + sizeof(FDImage*) * std::size_t(count)) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    FDImagePyramid* pyramid = *out;
    pyramid->count = count;
    pyramid->layers[0] = work;
    // Index of the layer that further layers are shrunk from; it moves on halving alone, so
    // area-averaged layers do not pile up losses from one another. The nominal size still shrinks
    // by step every time.
    int base = 0;
    int nominalWidth = work->width;
    int nominalHeight = work->height;
    for (int j = 1; j < count; ++j) {
        const int targetWidth = scaled(nominalWidth, step);
        const int targetHeight = scaled(nominalHeight, step);
        const FDImage* b = pyramid->layers[base];
        int result = 0;
        // Within 2 pixels of half the base, the layer is halved exactly and becomes the new base.
        // With step 5793, 320 x 240 leads to 226 x 169 and then 159 x 119, which is stored as 160
        // x 120 and also resets the nominal size.
        if (fdAbs(targetWidth - b->width / 2) <= 2 && fdAbs(targetHeight - b->height / 2) <= 2) {
            result = fdImageCreate(&pyramid->layers[j], b->height / 2, b->width / 2, FD_IMAGE_TYPE_UCHAR);
            if (result == 0)
                result = fdImage2xDownSize(b, pyramid->layers[j]);
            base = j;
            nominalWidth = b->width / 2;
            nominalHeight = b->height / 2;
        } else {
            result = fdImageCreate(&pyramid->layers[j], targetHeight, targetWidth, FD_IMAGE_TYPE_UCHAR);
            if (result == 0)
                result = fdImageResizeArea(b, pyramid->layers[j]);
            nominalWidth = targetWidth;
            nominalHeight = targetHeight;
        }
        // The partly built pyramid stays in *out for the caller to release. Slots not reached yet
        // still hold the allocator's zeros.
        if (result != 0) {
            FD_REPORT(result, kFdInner);
            return result;
        }
    }
    return 0;
}

void fdImagePyramidRelease(FDImagePyramid** pyramid)
{
    if (!pyramid || !*pyramid)
        return;
    // Starts at 1 because layer 0 is the caller's working image.
    for (int j = 1; j < (*pyramid)->count; ++j)
        fdImageRelease(&(*pyramid)->layers[j]);
    fdFree(reinterpret_cast<void**>(pyramid));
}

} // extern "C"

namespace EXCLUSIVE_USE_KVDAPP {

int ifdImagePyramidGetLayerNum(FDSize size, FDSize minLayer, int step)
{
    // Such a step would not shrink the sizes, and the loop below would not end.
    if (step <= 4096)
        return 1;
    int count = 0;
    int w = size.width;
    int h = size.height;
    // Counts sizes while both sides still hold minLayer. 320 x 240 with a 20 x 20 minimum and step
    // 8192 gives 320, 160, 80 and 40 wide, then stops at 20 x 15: 4 layers. An image already too
    // small still counts as 1, which keeps a slot for layer 0.
    while (w >= minLayer.width && h >= minLayer.height && w > 0 && h > 0) {
        ++count;
        w = scaled(w, step);
        h = scaled(h, step);
    }
    return count > 0 ? count : 1;
}

} // namespace EXCLUSIVE_USE_KVDAPP
