/*
 * Keeps a fixed window of picture lines in memory and moves lines into it in packed, planar or
 * colour-converted form. Opening picks one copy function from the copy type; later stores lock the
 * target raster and run through that pointer, and closing releases the rasters and empties the
 * record. The filled count says where the next appended line goes. It does not follow a shift of
 * the window, so a caller that shifts must also set the count. Access to a raster locks the handle
 * list first and the raster second, and releases them in reverse.
 */
#include "ZeltManagerWrapper.h"
#include "ZeltNoise_p.h"

#include <array>
#include <cstring>
#include <utility>

// The raster ring buffer: rasters in handles of their own, reordered by
// swapping 18-byte handle records, and the fixed-point YCrCb conversions.
namespace {

using Products = std::array<std::int32_t, 256>;

// Holds one product for each possible byte value, so a conversion needs only lookups and
// additions. With offset 128, entry 128 is 0 and entry 0 is -128 times the coefficient, which
// recentres chroma.
Products products(std::int32_t coefficient, int offset)
{
    Products table{};
    for (int v = 0; v < 256; ++v)
        table[v] = (v - offset) * coefficient;
    return table;
}

// Coefficients are fractions scaled by 2^20: 313524 / 1048576 is about 0.299. The three Y weights
// add up to exactly 1048576, and the two negative weights of Cr and of Cb to -524288, which
// cancels the half that the shift by 19 contributes. Grey therefore keeps its value as Y and gets
// exactly 128 for both chroma values; changing one coefficient alone breaks this.
struct ConversionTables {
    Products yR = products(313524, 0), yG = products(615514, 0), yB = products(119538, 0);
    Products crG = products(-439039, 0), crB = products(-85249, 0);
    Products cbR = products(-176895, 0), cbG = products(-347393, 0);
    Products rCr = products(1470104, 128), gCr = products(-748830, 128), gCb = products(-360857, 128);
    Products bCb = products(1858077, 128);
};

// Made at load, never on first use.
const ConversionTables kConversion;

inline const ConversionTables& tables()
{
    return kConversion;
}

// The inverse conversion can overshoot: Y 255 with Cr 255 gives 433 for red, which would wrap to
// 177 in a byte without this clamp.
inline std::uint8_t limited(std::int32_t value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Leaves the list locked. A non-null result needs a matching MyUnLockPH of buffer->rasters once
// the records are no longer used.
tagPTRHDL* records(tagImageBuffer* buffer)
{
    return static_cast<tagPTRHDL*>(MyLockPH(&buffer->rasters));
}

void clearRaster(tagImageBuffer* buffer, tagPTRHDL* record)
{
    if (void* raster = MyLockPH(record)) {
        std::memset(raster, 0, buffer->rasterBytes);
        MyUnLockPH(record);
    }
}

// Releases the first `made` rasters, so a half-finished open can undo just what it allocated. The
// rasters go before the list because their handles are stored in it.
void disposeRasters(tagImageBuffer* buffer, std::uint16_t made)
{
    if (tagPTRHDL* list = records(buffer)) {
        for (std::uint16_t i = 0; i < made; ++i)
            MyDisposePH(&list[i]);
        MyUnLockPH(&buffer->rasters);
    }
    MyDisposePH(&buffer->rasters);
}

// The shift rounds down, also for negative sums. Pure red 255 gives Y 76, Cr 127 + 128 = 255, and
// a Cb sum of about -43.02 that becomes -44, so Cb is 84.
inline void toYcc(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* y, std::uint8_t* cr,
                  std::uint8_t* cb)
{
    const ConversionTables& t = tables();
    *y = limited((t.yR[r] + t.yG[g] + t.yB[b]) >> 20);
    *cr = limited((((std::int32_t(r) << 19) + t.crG[g] + t.crB[b]) >> 20) + 128);
    *cb = limited(((t.cbR[r] + t.cbG[g] + (std::int32_t(b) << 19)) >> 20) + 128);
}

inline void fromYcc(std::uint8_t y, std::uint8_t cr, std::uint8_t cb, std::uint8_t* r, std::uint8_t* g,
                    std::uint8_t* b)
{
    const ConversionTables& t = tables();
    // Luma is raised to the scale of the tables so that each sum is shifted once. The largest sum,
    // for blue, is about 503 million and fits 32 bits.
    const std::int32_t luma = std::int32_t(y) << 20;
    *r = limited((luma + t.rCr[cr]) >> 20);
    *g = limited((luma + t.gCr[cr] + t.gCb[cb]) >> 20);
    *b = limited((luma + t.bCb[cb]) >> 20);
}

// R and B are the byte positions of red and blue in an input pixel, with green at 1, so one body
// serves both orders. The output planes are Y, Cr, Cb, each `width` bytes long: at width 100,
// pixel 5 lands in bytes 5, 105 and 205.
template <int R, int B>
void toYccPlanes(std::uint8_t* raster, std::uint8_t* line, std::uint16_t width, std::uint16_t start,
                 std::uint16_t count, std::uint16_t step)
{
    std::uint16_t i = 0;
    // Only where no offset into the line wraps at 16 bits.
    if (step == 3 && std::uint32_t(start + count) * 3 <= 65536 && ZeltNoise::vectorPathUsable())
        i = ZeltNoise::toYccPlanesVector(line, raster, width, start, count, R == 0);
    // Goes on from the pixel count the vector routine returned, or does the whole run if that
    // routine was not used.
    for (; i < count; ++i) {
        const std::uint16_t pixel = static_cast<std::uint16_t>(start + i);
        const std::uint8_t* in = line + static_cast<std::uint16_t>(std::uint32_t(pixel) * step);
        toYcc(in[R], in[1], in[B], raster + pixel, raster + width + pixel, raster + 2 * width + pixel);
    }
}

template <int R, int B>
void fromYccPixels(std::uint8_t* destination, std::uint8_t* source, std::uint16_t start, std::uint16_t count,
                   std::uint16_t step)
{
    std::uint16_t i = 0;
    if (step == 3 && ZeltNoise::vectorPathUsable())
        i = ZeltNoise::fromYccPixelsVector(destination, source, start, count, R == 0);
    for (; i < count; ++i) {
        const std::size_t at = std::size_t(start + i) * step;
        // All three values are read before any is written, because source and destination may be
        // the same line.
        const std::uint8_t y = source[at], cr = source[at + 1], cb = source[at + 2];
        fromYcc(y, cr, cb, destination + at + R, destination + at + 1, destination + at + B);
    }
}

} // namespace

extern "C" {

void RGBtoYCrCb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* y, std::uint8_t* cr,
                std::uint8_t* cb)
{
    toYcc(r, g, b, y, cr, cb);
}

void YCrCbtoRGB(std::uint8_t y, std::uint8_t cr, std::uint8_t cb, std::uint8_t* r, std::uint8_t* g,
                std::uint8_t* b)
{
    fromYcc(y, cr, cb, r, g, b);
}

void CopyPixelToPixel(std::uint8_t* raster, std::uint8_t* line, std::uint16_t, std::uint16_t start,
                      std::uint16_t bytesPerPixel, std::uint16_t count, std::uint16_t step)
{
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t pixel = static_cast<std::uint16_t>(start + i);
        // The offset into the line is cut to 16 bits. BufferingImageOpenJob refuses lines above
        // 65535 bytes, so for a buffer it opened the cut changes nothing.
        std::memcpy(raster + std::size_t(pixel) * bytesPerPixel, line + static_cast<std::uint16_t>(std::uint32_t(pixel) * step),
                    bytesPerPixel);
    }
}

// Splits interleaved elements into planes: at width 100 and step 4, element 2 of pixel 5 goes from
// line byte 22 to raster byte 205.
void CopyPixelToLine(std::uint8_t* raster, std::uint8_t* line, std::uint16_t width, std::uint16_t start,
                     std::uint16_t bytesPerPixel, std::uint16_t count, std::uint16_t step)
{
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t pixel = static_cast<std::uint16_t>(start + i);
        const std::uint8_t* in = line + static_cast<std::uint16_t>(std::uint32_t(pixel) * step);
        for (std::uint16_t p = 0; p < bytesPerPixel; ++p)
            raster[std::size_t(p) * width + pixel] = in[p];
    }
}

// The inverse layout change: here the line is planar, so the pixel step plays no part.
void CopyLineToPixel(std::uint8_t* raster, std::uint8_t* line, std::uint16_t width, std::uint16_t start,
                     std::uint16_t bytesPerPixel, std::uint16_t count, std::uint16_t)
{
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t pixel = static_cast<std::uint16_t>(start + i);
        for (std::uint16_t p = 0; p < bytesPerPixel; ++p)
            raster[std::size_t(pixel) * bytesPerPixel + p] = line[std::size_t(p) * width + pixel];
    }
}

// Both sides are planar, so each plane's run is one block copy. A partial line leaves the rest of
// each plane as it was.
void CopyLineToLine(std::uint8_t* raster, std::uint8_t* line, std::uint16_t width, std::uint16_t start,
                    std::uint16_t bytesPerPixel, std::uint16_t count, std::uint16_t)
{
    for (std::uint16_t p = 0; p < bytesPerPixel; ++p)
        std::memcpy(raster + std::size_t(p) * width + start, line + std::size_t(p) * width + start, count);
}

// Writes three planes whatever the pixel size says, which is why opening with copy type 5 demands
// at least 3 bytes per pixel.
void CopyRGBPixelToYCCLine(std::uint8_t* raster, std::uint8_t* line, std::uint16_t width, std::uint16_t start,
                           std::uint16_t, std::uint16_t count, std::uint16_t step)
{
    toYccPlanes<0, 2>(raster, line, width, start, count, step);
}

void CopyBGRPixelToYCCLine(std::uint8_t* raster, std::uint8_t* line, std::uint16_t width, std::uint16_t start,
                           std::uint16_t, std::uint16_t count, std::uint16_t step)
{
    toYccPlanes<2, 0>(raster, line, width, start, count, step);
}

void CopyYCCPixelToRGBPixel(std::uint8_t* destination, std::uint8_t* source, std::uint16_t, std::uint16_t start,
                            std::uint16_t, std::uint16_t count, std::uint16_t step)
{
    fromYccPixels<0, 2>(destination, source, start, count, step);
}

void CopyYCCPixelToBGRPixel(std::uint8_t* destination, std::uint8_t* source, std::uint16_t, std::uint16_t start,
                            std::uint16_t, std::uint16_t count, std::uint16_t step)
{
    fromYccPixels<2, 0>(destination, source, start, count, step);
}

// Gives a holder of a copy function a valid pointer when no conversion is wanted, so it can call
// without a null test.
void DummyCopyFunc(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                   std::uint16_t)
{
}

// The record is overwritten without releasing what it held, so an open buffer must be closed
// before it is opened again. Storage depends on rasterCount alone; the height is only recorded, so
// a small window can serve a tall picture.
std::uint16_t BufferingImageOpenJob(tagImageBuffer* buffer, std::uint16_t width, std::uint16_t height,
                                    std::uint16_t rasterCount, std::uint16_t bytesPerPixel,
                                    std::uint16_t sourceStep, std::uint16_t pixelKind, std::uint16_t copyType)
{
    if (!buffer)
        return kVashreInvalid;
    const std::uint32_t rasterBytes = std::uint32_t(width) * bytesPerPixel;
    // Offsets inside a caller's line are 16-bit: a longer line would wrap.
    const std::uint32_t lineBytes = std::uint32_t(width) * sourceStep;
    ZeltCopyFunc copy = nullptr;
    switch (copyType) {
    case 1: copy = CopyPixelToPixel; break;
    case 2: copy = CopyPixelToLine; break;
    case 3: copy = CopyLineToPixel; break;
    case 4: copy = CopyLineToLine; break;
    case 5: copy = pixelKind & 1 ? CopyRGBPixelToYCCLine : pixelKind & 2 ? CopyBGRPixelToYCCLine : nullptr; break;
    default: break;
    }
    // Both byte counts must fit 16 bits. At step 3, width 21845 gives 65535 and passes, while
    // 21846 is refused.
    if (rasterBytes == 0 || rasterBytes > 65535 || lineBytes > 65535 || rasterCount == 0 || !copy ||
        (copyType == 5 && bytesPerPixel < 3)) {
        // Among the argument refusals this is the one that empties the caller's record; the others
        // leave it untouched.
        if (copyType == 5 && !(pixelKind & 3))
            *buffer = tagImageBuffer{};
        return kVashreInvalid;
    }
    *buffer = tagImageBuffer{};
    if (MyNewPH(std::int64_t(rasterCount) * std::int64_t(sizeof(tagPTRHDL)), &buffer->rasters) != 0)
        return kVashreNoMemory;
    tagPTRHDL* list = records(buffer);
    for (std::uint16_t i = 0; i < rasterCount; ++i) {
        if (MyNewPH(rasterBytes, &list[i]) != 0) {
            // disposeRasters takes its own lock on the list. Raster i is the one that failed, so
            // exactly i rasters exist to be released.
            MyUnLockPH(&buffer->rasters);
            disposeRasters(buffer, i);
            *buffer = tagImageBuffer{};
            return kVashreNoMemory;
        }
    }
    MyUnLockPH(&buffer->rasters);
    buffer->rasterBytes = static_cast<std::uint16_t>(rasterBytes);
    buffer->rasterCount = rasterCount;
    buffer->width = width;
    buffer->height = height;
    buffer->bytesPerPixel = bytesPerPixel;
    buffer->sourceStep = sourceStep;
    buffer->pixelKind = pixelKind;
    buffer->copyType = copyType;
    buffer->copy = copy;
    return kVashreNoErr;
}

void BufferingImageCloseJob(tagImageBuffer* buffer)
{
    if (!buffer)
        return;
    if (!MyNullPHCheck(&buffer->rasters))
        disposeRasters(buffer, buffer->rasterCount);
    *buffer = tagImageBuffer{};
}

// Flag 1 appends at the filled count and takes precedence over flag 2, which writes to the given
// raster. The run may cover part of a line but must not be empty or reach past the width.
std::uint16_t ExecBufferingImage(tagImageBuffer* buffer, std::uint8_t* line, std::uint16_t start,
                                 std::uint16_t count, std::uint16_t raster, std::uint16_t flags)
{
    if (!buffer || !buffer->copy || !line)
        return kVashreInvalid;
    const std::uint32_t bytes = std::uint32_t(buffer->bytesPerPixel) * count;
    if (bytes == 0 || bytes > 65535 || std::uint32_t(start) + count > buffer->width)
        return kVashreInvalid;
    std::uint16_t index;
    if (flags & 1) {
        if (buffer->filled >= buffer->rasterCount)
            return kVashreInvalid;
        index = buffer->filled;
    } else if (flags & 2) {
        if (raster >= buffer->rasterCount)
            return kVashreInvalid;
        index = raster;
    } else {
        return kVashreInvalid;
    }
    std::uint8_t* target = LockRasterBuffer(buffer, index);
    if (!target)
        return kVashreInvalid;
    buffer->copy(target, line, buffer->width, start, buffer->bytesPerPixel, count, buffer->sourceStep);
    UnLockRasterBuffer(buffer);
    // The count changes only after the copy. Writing raster 5 while 3 are filled raises it to 6,
    // so rasters 3 and 4 then count as filled whatever they hold.
    if (flags & 1)
        ++buffer->filled;
    else if (buffer->filled < index + 1)
        buffer->filled = static_cast<std::uint16_t>(index + 1);
    return kVashreNoErr;
}

// On success two locks stay held, on the list and on the raster, until UnLockRasterBuffer. There
// is one `current` per buffer, so lock one raster at a time.
std::uint8_t* LockRasterBuffer(tagImageBuffer* buffer, std::uint16_t raster)
{
    if (!buffer || raster >= buffer->rasterCount)
        return nullptr;
    tagPTRHDL* list = records(buffer);
    if (!list)
        return nullptr;
    buffer->current = &list[raster];
    return static_cast<std::uint8_t*>(MyLockPH(buffer->current));
}

void UnLockRasterBuffer(tagImageBuffer* buffer)
{
    if (!buffer || !buffer->current)
        return;
    // `current` points into the list, so the raster is unlocked while the list is still held.
    MyUnLockPH(buffer->current);
    MyUnLockPH(&buffer->rasters);
    buffer->current = nullptr;
}

// Both bounds are inclusive. Swapping loses no raster: A, B, C with first 1, last 2 and shift -1
// becomes B, C, A, which puts the oldest at the end for reuse.
std::uint16_t ShiftImageBuffer(tagImageBuffer* buffer, std::uint16_t first, std::uint16_t last, std::int16_t shift)
{
    if (!buffer)
        return kVashreInvalid;
    const int count = buffer->rasterCount;
    if (first + shift < 0 || last + shift >= count)
        return kVashreInvalid;
    if (first > last || shift == 0)
        return kVashreNoErr;
    // Matters for negative shifts: with 24 rasters, last 24 and shift -1 pass the range test
    // above.
    if (last >= count)
        return kVashreInvalid;
    tagPTRHDL* list = records(buffer);
    if (!list)
        return kVashreInvalid;
    // The walk starts at the end the rasters move towards, so each one leaves its place before
    // another moves in.
    if (shift > 0) {
        for (int i = last; i >= first; --i)
            std::swap(list[i], list[i + shift]);
    } else {
        for (int i = first; i <= last; ++i)
            std::swap(list[i], list[i + shift]);
    }
    MyUnLockPH(&buffer->rasters);
    return kVashreNoErr;
}

// Unlike in ShiftImageBuffer, `last` is exclusive. Flag 1 clears the range and keeps the filled
// count; flag 2 alone clears every raster and resets the count.
std::uint16_t ClearImageBuffer(tagImageBuffer* buffer, std::uint16_t first, std::uint16_t last,
                               std::uint16_t flags)
{
    if (!buffer || last > buffer->rasterCount || !(flags & 3))
        return kVashreInvalid;
    tagPTRHDL* list = records(buffer);
    if (!list)
        return kVashreInvalid;
    if (flags & 1) {
        for (std::uint16_t i = first; i < last; ++i)
            clearRaster(buffer, &list[i]);
    } else {
        for (std::uint16_t i = 0; i < buffer->rasterCount; ++i)
            clearRaster(buffer, &list[i]);
        buffer->filled = 0;
    }
    MyUnLockPH(&buffer->rasters);
    return kVashreNoErr;
}

// The lowest of the four flags decides. Counting up stops at rasterCount and down at 0, but flag 8
// stores the number unchecked; appends fail while the count is rasterCount or more.
std::uint16_t SetFilledRasterNum(tagImageBuffer* buffer, std::uint16_t number, std::uint16_t flags)
{
    if (!buffer)
        return kVashreInvalid;
    if (flags & 1)
        buffer->filled = 0;
    else if (flags & 2) {
        if (buffer->filled < buffer->rasterCount)
            ++buffer->filled;
    } else if (flags & 4) {
        if (buffer->filled > 0)
            --buffer->filled;
    } else if (flags & 8)
        buffer->filled = number;
    return kVashreNoErr;
}

std::uint16_t GetFilledRasterNum(tagImageBuffer* buffer)
{
    return buffer ? buffer->filled : 0;
}

// Both buffers need equal raster sizes, and the destination's filled count stays as it was. The
// index sums are computed as int, so they cannot wrap at 16 bits.
std::uint16_t CopyBufferObject(tagImageBuffer* destination, std::uint16_t destinationIndex,
                               tagImageBuffer* source, std::uint16_t sourceIndex, std::uint16_t count)
{
    if (!destination || !source || destination->rasterBytes != source->rasterBytes ||
        destinationIndex + count > destination->rasterCount || sourceIndex + count > source->rasterCount)
        return kVashreInvalid;
    tagPTRHDL* to = records(destination);
    tagPTRHDL* from = records(source);
    if (!to || !from)
        return kVashreInvalid;
    for (std::uint16_t i = 0; i < count; ++i) {
        auto* target = static_cast<std::uint8_t*>(MyLockPH(&to[destinationIndex + i]));
        auto* origin = static_cast<std::uint8_t*>(MyLockPH(&from[sourceIndex + i]));
        // Copying a raster onto itself is skipped, since memcpy does not allow overlap.
        if (target && origin && target != origin)
            std::memcpy(target, origin, destination->rasterBytes);
        MyUnLockPH(&to[destinationIndex + i]);
        MyUnLockPH(&from[sourceIndex + i]);
    }
    MyUnLockPH(&destination->rasters);
    MyUnLockPH(&source->rasters);
    return kVashreNoErr;
}

} // extern "C"
