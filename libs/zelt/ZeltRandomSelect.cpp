/*
 * Reduces colour noise in a line of YCrCb pixels by comparing each pixel with a pseudo-random
 * neighbour from a window of buffered rasters. Detection comes first: ExecBlockFlatDetection
 * averages blocks of the newest rasters and stores a kernel and limits per block column in
 * tagNRParam, which ExecNoiseReduction then reads for the line at the centre raster. Drawing fills
 * a Stretch, and blending turns it into output pixels while the rasters stay unchanged. The draw
 * positions and strides also live in tagNRParam and carry on from line to line, so the result
 * depends on the order of the calls.
 */
#include "ZeltManagerWrapper.h"

#include "ZeltNoise_p.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>

// Normal-mode noise filter: every eighth line the newest block row is
// classified (dark, skin, other), and each pixel of the centre line takes
// the chroma of a randomly drawn similar neighbour within its class's window.
namespace {

// Each raster holds one line as three planes of `width` bytes: Y, then Cr, then Cb. Raster 8 is
// the line being filtered, with window rows on both sides of it, and the rows to classify start at
// raster 16.
constexpr int kRasters = 24;
constexpr int kCentre = 8;
constexpr int kNewestRows = 16;

// The kernel is the window's width in pixels, odd so that it reaches equally far to both sides: 17
// reaches 8, 11 reaches 5 and 9 reaches 4. The reach must not pass 8, or a window would start
// before raster 0 or left of the line.
struct BlockClass {
    std::uint8_t kernel;
    tagCNDParam thresholds;
};

constexpr BlockClass kDark{11, {7, 20, 20}};
constexpr BlockClass kSkin{9, {7, 7, 7}};
constexpr BlockClass kOther{17, {15, 10, 10}};

// Both bounds are strict, so Cr from 141 to 179 with Cb from 96 to 124 counts as skin. Luminance
// plays no part.
bool skin(std::int16_t cr, std::int16_t cb)
{
    return std::abs(cr - 160) < 20 && std::abs(cb - 110) < 15;
}

// A draw is indexed by the low six bits of its state, so a stride divisible by 8 would visit at
// most eight of the 64 entries. Setting the bits of 154 makes the low three bits 010, which visits
// 32 of them. Stride 1 plus increment 7 gives 8, which becomes 154, a step of 26 within the table.
std::uint16_t advanced(std::uint16_t stride, std::uint16_t increment)
{
    stride = static_cast<std::uint16_t>(stride + increment);
    if (stride % 8 == 0)
        stride |= 154;
    return stride;
}

// The table a draw of `size` reads, or null when it takes a remainder (or
// gives 0 for size 0).
const std::uint8_t* drawTable(std::uint16_t size)
{
    // 17, 11 and 9 are the three kernels. The other sizes arise where a window is clipped at an
    // edge of the image.
    switch (size) {
    case 17: return RandomNumRarge;
    case 11: return RandomNumMiddle;
    case 10: return RandomNumMiddleSmall;
    case 9: return RandomNumSmall;
    default: return nullptr;
    }
}

// Reads the entry first and moves the state afterwards. The wrap at 16 bits does no harm, since
// 65536 is a multiple of 64. The state moves for size 0 too, so the place in the sequence depends
// on the number of draws and not on their sizes.
inline std::uint16_t drawWith(const std::uint8_t* table, std::uint16_t& state, std::uint16_t stride,
                              std::uint16_t size)
{
    const int index = state & 63;
    const std::uint16_t value = table ? table[index] : size == 0 ? 0 : RandomNumRarge[index] % size;
    state = static_cast<std::uint16_t>(state + stride);
    return value;
}

std::uint16_t draw(std::uint16_t& state, std::uint16_t stride, std::uint16_t size)
{
    return drawWith(drawTable(size), state, stride, size);
}

// Rasters of the buffer locked for one operation.
struct LockedRasters {
    tagImageBuffer* buffer;
    tagPTRHDL* list;
    std::uint8_t* at[kRasters] = {};

    // `b` must not be null. If the list cannot be locked, or the buffer has fewer than 24 rasters,
    // the remaining pointers in `at` stay null, so callers check the range before they read.
    explicit LockedRasters(tagImageBuffer* b) : buffer(b), list(static_cast<tagPTRHDL*>(MyLockPH(&b->rasters)))
    {
        const int count = std::min<int>(kRasters, list ? buffer->rasterCount : 0);
        for (int i = 0; i < count; ++i)
            at[i] = static_cast<std::uint8_t*>(MyLockPH(&list[i]));
    }
    // The rasters are released before the list, because their handles are read from the locked
    // list. The count is worked out again from rasterCount, which must therefore not change while
    // this object lives. A copy would release everything a second time, so pass it by reference.
    ~LockedRasters()
    {
        if (!list)
            return;
        for (int i = 0; i < std::min<int>(kRasters, buffer->rasterCount); ++i)
            MyUnLockPH(&list[i]);
        MyUnLockPH(&buffer->rasters);
    }
    // ExecNoiseReduction works on a full set of 24 rasters, so a shorter buffer is refused
    // outright.
    bool usable() const
    {
        return list && buffer->rasterCount >= kRasters && at[kRasters - 1];
    }
};

// Classifies a block by its three means and keeps its kernel and limits.
void keepClass(const std::uint16_t means[3], std::uint8_t* kernels, tagCNDParam* thresholds,
               std::uint16_t blockColumn, tagCNDParam* result)
{
    // Dark is tested first and wins where the ranges overlap. Means of 14, 141 and 120 lie in the
    // skin range, but 141 < 142 and 8 < 18 make the block dark.
    const bool dark = JudgeDarkArea(means, 0, 0) == 1;
    const BlockClass& kind = dark ? kDark : skin(std::int16_t(means[1]), std::int16_t(means[2])) ? kSkin : kOther;
    if (kernels && thresholds) {
        kernels[blockColumn] = kind.kernel;
        thresholds[blockColumn] = kind.thresholds;
    }
    // The caller's result gets limits of its own, with 5 or 15 in front, and not the ones stored
    // for the filter.
    if (result)
        *result = tagCNDParam{static_cast<std::uint16_t>(dark ? 5 : 15), 10, 10};
}

// The three planes' means over a block of rasters already locked.
void blockMeans(const LockedRasters& rasters, std::uint16_t firstColumn, std::uint16_t endColumn,
                std::uint16_t firstRaster, std::uint16_t endRaster, bool fullBlock, std::uint16_t means[3])
{
    const std::uint16_t width = rasters.buffer->width;
    const int span = endColumn - firstColumn;
    std::uint16_t sums[3] = {0, 0, 0};
    if (span == 8) {
        // Eight bytes of a row add up in one SSE2 sum of absolute differences.
        const __m128i zero = _mm_setzero_si128();
        // Each load takes exactly eight bytes, so the last block of a plane is not overrun. Even
        // 24 rows of eight pixels at 255 add up to 48960, which fits the 16-bit sum.
        for (int plane = 0; plane < 3; ++plane) {
            __m128i sum = zero;
            for (std::uint16_t r = firstRaster; r < endRaster; ++r) {
                const std::uint8_t* at = rasters.at[r] + plane * width + firstColumn;
                sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero));
            }
            sums[plane] = static_cast<std::uint16_t>(_mm_cvtsi128_si32(sum));
        }
    } else {
        // The running sum is 16 bits wide and holds up to 257 pixels of 255, more than enough for
        // a block of at most 8 by 8.
        for (std::uint16_t r = firstRaster; r < endRaster; ++r)
            for (int plane = 0; plane < 3; ++plane)
                for (std::uint16_t x = firstColumn; x < endColumn; ++x)
                    sums[plane] = static_cast<std::uint16_t>(sums[plane] + rasters.at[r][plane * width + x]);
    }
    // A full block is taken to have 64 pixels, so a sum of 6400 shifted by 6 gives 100. With
    // another pixel count the shift would put the mean on the wrong scale, so `fullBlock` belongs
    // to 8 by 8 blocks only. Both ways round down.
    const int pixels = span * (endRaster - firstRaster);
    for (int plane = 0; plane < 3; ++plane)
        means[plane] = static_cast<std::uint16_t>(fullBlock ? sums[plane] >> 6 : sums[plane] / pixels);
}

// Must pass before blockMeans, which reads the rasters directly and divides by the pixel count.
// Refusing empty ranges rules out a division by zero.
bool blockFits(const LockedRasters& rasters, std::uint16_t firstColumn, std::uint16_t endColumn,
               std::uint16_t firstRaster, std::uint16_t endRaster)
{
    const tagImageBuffer* buffer = rasters.buffer;
    return rasters.list && endColumn > firstColumn && endRaster > firstRaster &&
           endRaster <= std::min<int>(kRasters, buffer->rasterCount) && endColumn <= buffer->width;
}

// Classifies one block under its own locks. A block that does not fit leaves both `result` and the
// stored class as they were. `blockColumn` indexes the class arrays directly and must be below the
// column count given to InitRSNoiseReduction.
void classify(tagImageBuffer* buffer, std::uint16_t firstColumn, std::uint16_t endColumn,
              std::uint16_t firstRaster, std::uint16_t endRaster, tagCNDParam* result, tagNRParam* filter,
              std::uint16_t blockColumn, bool fullBlock)
{
    if (!buffer || !filter || endColumn <= firstColumn || endRaster <= firstRaster)
        return;
    LockedRasters rasters(buffer);
    if (!blockFits(rasters, firstColumn, endColumn, firstRaster, endRaster))
        return;
    std::uint16_t means[3];
    blockMeans(rasters, firstColumn, endColumn, firstRaster, endRaster, fullBlock, means);
    auto* kernels = static_cast<std::uint8_t*>(MyLockPH(&filter->kernels));
    auto* thresholds = static_cast<tagCNDParam*>(MyLockPH(&filter->thresholds));
    keepClass(means, kernels, thresholds, blockColumn, result);
    MyUnLockPH(&filter->kernels);
    MyUnLockPH(&filter->thresholds);
}

// Classifies `rows` rasters from raster 16 on, one block per column; fewer rows than a block's
// height serve the shorter last block row. The filter must have been set up for at least as many
// columns as the detection. The result is 1 on every path.
std::uint16_t classifyRows(tagBlockFlatDetect* detection, tagNRParam* filter, tagImageBuffer* buffer,
                           std::uint16_t rows)
{
    if (!detection || !filter || !buffer || rows == 0)
        return 1;
    const std::uint16_t columns = detection->blockColumns;
    const std::uint16_t blockWidth = detection->blockWidth;
    // Width 100 in blocks of 8 gives 13 columns and a remainder of 4, so the last block covers
    // pixels 96 to 99. Without a remainder the last block has full width.
    const std::uint16_t last = detection->columnRemainder ? detection->columnRemainder : blockWidth;
    const std::uint16_t end = static_cast<std::uint16_t>(std::min<int>(kNewestRows + rows, kRasters));
    {
        // The rasters and the class records locked once for the whole row.
        LockedRasters rasters(buffer);
        auto* kernels = static_cast<std::uint8_t*>(MyLockPH(&filter->kernels));
        auto* thresholds = static_cast<tagCNDParam*>(MyLockPH(&filter->thresholds));
        for (std::uint16_t i = 0; i < columns; ++i) {
            const std::uint16_t start = static_cast<std::uint16_t>(i * blockWidth);
            const std::uint16_t span = i + 1 < columns ? blockWidth : last;
            const auto stop = static_cast<std::uint16_t>(start + span);
            // A skipped block keeps the class it had from an earlier call.
            if (!blockFits(rasters, start, stop, kNewestRows, end))
                continue;
            std::uint16_t means[3];
            // The last column takes the division even when it is eight pixels wide; for 64 pixels
            // this gives the same mean as the shift.
            blockMeans(rasters, start, stop, kNewestRows, end, rows == 8 && span == 8 && i + 1 < columns, means);
            keepClass(means, kernels, thresholds, i, nullptr);
        }
        MyUnLockPH(&filter->kernels);
        MyUnLockPH(&filter->thresholds);
    }
    // Every column gets the same flag, the low byte of `enable`. InitBlockFlatDetection sets it to
    // 1, so all columns are filtered; with 0, ExecNoiseReduction copies them.
    if (auto* flags = static_cast<std::uint8_t*>(MyLockPH(&detection->flags))) {
        std::fill(flags, flags + columns, static_cast<std::uint8_t>(detection->enable & 0xFF));
        MyUnLockPH(&detection->flags);
    }
    return 1;
}

// Says how the horizontal window is bounded: Left is clipped at the start of the line, Right at
// its end, and Centre must lie inside the line already. Copy draws nothing and passes the pixels
// through.
enum class Column { Left, Centre, Right, Copy };

// Draws of every size a column asks for, one row of 64 per size, so a
// pixel's draw is one read whatever its size: the named tables for 9, 10, 11
// and 17, the remainders of the large table for the others, 0 for size 0.
constexpr int kTabledSizes = 18;

struct DrawRows {
    std::uint8_t row[kTabledSizes][64];
};

// Reads number tables that are defined further down. They have constant initialisers, so they
// already hold their values when this runs at load.
DrawRows makeDrawRows()
{
    DrawRows rows {};
    for (int size = 0; size < kTabledSizes; ++size)
        for (int i = 0; i < 64; ++i) {
            const std::uint8_t* table = drawTable(std::uint16_t(size));
            rows.row[size][i] = table ? table[i] : size == 0 ? 0 : std::uint8_t(RandomNumRarge[i] % size);
        }
    return rows;
}

// Made at load, never on first use.
const DrawRows kDrawRows = makeDrawRows();

// Gives the same value and leaves the same state as draw. A size of 18 or more takes its remainder
// directly, and since the entries end at 16, such a draw never goes beyond 16.
inline std::uint16_t drawOf(std::uint16_t size, std::uint16_t& state, std::uint16_t stride)
{
    if (size >= kTabledSizes)
        return drawWith(nullptr, state, stride, size);
    const std::uint16_t value = kDrawRows.row[size][state & 63];
    state = static_cast<std::uint16_t>(state + stride);
    return value;
}

// A stretch of the centre line: each pixel's drawn neighbour and its block's
// limits, plane by plane, so that taking or keeping runs sixteen pixels at a
// time; the results replace the neighbours.
struct Stretch {
    // Room for 64 block columns of eight pixels. The arrays start unset, so only the pixels that
    // drawColumn has filled may be blended.
    static constexpr int kPixels = 512;
    std::uint8_t y[kPixels], cr[kPixels], cb[kPixels];
    std::uint8_t yLimit[kPixels], crLimit[kPixels], cbLimit[kPixels];
};

// Without the cap, a limit of 256 would narrow to 0 and accept only equal values.
inline std::uint8_t byteLimit(std::uint16_t limit)
{
    return static_cast<std::uint8_t>(std::min<int>(limit, 255)); // differences never pass 255
}

// The sum is formed in int, so a start row that went negative and wrapped is refused: -1 arrives
// as 65535, far beyond 24 rasters.
bool columnFits(const LockedRasters& rasters, std::uint16_t centre, std::uint16_t base, std::uint16_t window)
{
    const tagImageBuffer* buffer = rasters.buffer;
    return rasters.list && centre < buffer->rasterCount &&
           base + window <= std::min<int>(kRasters, buffer->rasterCount);
}

// Draws `count` neighbours of a block column from pixel `from` on into the
// stretch from `into` on; the column starts at pixel `first`.
void drawColumn(Column kind, tagNRParam* filter, const LockedRasters& rasters, std::uint16_t centre,
                std::uint16_t base, std::uint16_t kernel, std::uint16_t window, const tagCNDParam* thresholds,
                int first, int from, int count, Stretch& stretch, int into)
{
    const int width = rasters.buffer->width;
    const std::uint8_t* const line = rasters.at[centre];
    // The limits are repeated for each pixel so that one step of sixteen in blendStretch can span
    // block columns of different classes.
    std::fill_n(stretch.yLimit + into, count, byteLimit(thresholds->yThreshold));
    std::fill_n(stretch.crLimit + into, count, byteLimit(thresholds->crThreshold));
    std::fill_n(stretch.cbLimit + into, count, byteLimit(thresholds->cbThreshold));
    std::uint8_t* const y = stretch.y + into;
    std::uint8_t* const cr = stretch.cr + into;
    std::uint8_t* const cb = stretch.cb + into;
    // Neither state moves here, so turning a column into a copy shifts the draws of the columns
    // after it.
    if (kind == Column::Copy) {
        // Its own pixel as the neighbour: always taken, nothing changes.
        std::copy_n(line + from, count, y);
        std::copy_n(line + width + from, count, cr);
        std::copy_n(line + 2 * width + from, count, cb);
        return;
    }
    const int h = kernel / 2;
    // The states are worked on as local copies and written back at the end, so the next column
    // continues where this one stopped.
    std::uint16_t verticalState = filter->verticalState, horizontalState = filter->horizontalState;
    const std::uint16_t verticalStride = filter->verticalStride, horizontalStride = filter->horizontalStride;
    const std::uint8_t* const* const at = rasters.at;
    // Finds the same neighbours as the Centre case of the loop below. The counters may run past 16
    // bits, but only their low six bits are read, and the narrowing at the end gives the state
    // that stepping in 16 bits would have reached.
    if (kind == Column::Centre && window < kTabledSizes && kernel < kTabledSizes) {
        // Most columns: one draw row each way and no clipping.
        const std::uint8_t* const vertical = kDrawRows.row[window];
        const std::uint8_t* const horizontal = kDrawRows.row[kernel];
        const std::uint8_t* const* const rows = at + base;
        const int shift = from - h;
        unsigned verticalAt = verticalState, horizontalAt = horizontalState;
        for (int i = 0; i < count; ++i) {
            // Pixel x reads column x - h plus the draw: with kernel 17, pixel 20 draws from
            // columns 12 to 28. One pointer serves all three planes, because they lie `width`
            // bytes apart.
            const std::uint8_t* other =
                rows[vertical[verticalAt & 63]] + (shift + i + horizontal[horizontalAt & 63]);
            verticalAt += verticalStride;
            horizontalAt += horizontalStride;
            y[i] = other[0];
            cr[i] = other[width];
            cb[i] = other[2 * width];
        }
        filter->verticalState = static_cast<std::uint16_t>(verticalAt);
        filter->horizontalState = static_cast<std::uint16_t>(horizontalAt);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int x = from + i;
        int offset, size;
        switch (kind) {
        // The window starts at column 0 until x passes h. Pixel 3 with kernel 17 has offset 3 and
        // size 12, so it draws from columns 0 to 11.
        case Column::Left:
            offset = std::min(x, h);
            size = x > h ? kernel : x + h + 1;
            break;
        case Column::Centre:
            offset = h;
            size = kernel;
            break;
        default:
            // Only the right side needs clipping here. With width 100 and kernel 17, pixel 92 gets
            // 8 + 8 = 16 columns, 84 to 99.
            if (width >= 17 && width - first >= h + 1) {
                offset = h;
                size = x + h < width ? kernel : h + (width - x);
            } else {
                // For a short last column or a narrow line, where both sides may need clipping.
                // Width 10, pixel 2 and h 8 give offset 2 and size 10, which is the whole line. In
                // a narrow line the window can be wider than the kernel, but it does not pass the
                // line's end.
                offset = std::min(x, h);
                size = std::min(h + width - x, width);
            }
            break;
        }
        const int v = drawOf(window, verticalState, verticalStride);
        const int c = drawOf(static_cast<std::uint16_t>(size), horizontalState, horizontalStride);
        const std::uint8_t* other = at[base + v] + (x - offset + c);
        y[i] = other[0];
        cr[i] = other[width];
        cb[i] = other[2 * width];
    }
    filter->verticalState = verticalState;
    filter->horizontalState = horizontalState;
}

// Takes or keeps the drawn neighbours of `count` centre-line pixels from
// `first`, and writes them out. A neighbour is taken when all three planes
// lie within the limits: it gives its chroma, and the luminance moves one
// step towards it.
void blendStretch(const LockedRasters& rasters, std::uint16_t centre, int first, int count, Stretch& s,
                  std::uint8_t* output, std::uint16_t step)
{
    const int width = rasters.buffer->width;
    const std::uint8_t* const line = rasters.at[centre] + first;
    int i = 0;
    // SSE2 is part of every x86-64 processor: no plain twin needed.
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // Saturated subtraction gives 0 where the result would be negative, so joining both directions
    // yields the absolute difference. Taking off the limit then leaves 0 exactly where the
    // neighbour is acceptable: 100 against 90 differs by 10, which passes a limit of 15 and leaves
    // 3 over a limit of 7.
    const auto within = [&](__m128i a, __m128i b, __m128i limit) {
        const __m128i distance = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
        return _mm_cmpeq_epi8(_mm_subs_epu8(distance, limit), zero);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i y = load(line + i), cr = load(line + width + i), cb = load(line + 2 * width + i);
        const __m128i ny = load(s.y + i), ncr = load(s.cr + i), ncb = load(s.cb + i);
        const __m128i taken = _mm_and_si128(_mm_and_si128(within(y, ny, load(s.yLimit + i)),
                                                          within(cr, ncr, load(s.crLimit + i))),
                                            within(cb, ncb, load(s.cbLimit + i)));
        // SSE2 has no unsigned greater-than for bytes, so saturation stands in: ny - y is 0
        // wherever ny is not above y, and andnot turns that round and keeps only taken pixels.
        const __m128i up = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(ny, y), zero), taken);
        const __m128i down = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(y, ny), zero), taken);
        // The masks are -1 where set: subtracting one steps up, adding the other steps down.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.y + i), _mm_add_epi8(_mm_sub_epi8(y, up), down));
        // Selects by mask: where taken, the two XORs with cr cancel and leave ncr; elsewhere cr
        // stays.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.cr + i),
                         _mm_xor_si128(cr, _mm_and_si128(_mm_xor_si128(cr, ncr), taken)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.cb + i),
                         _mm_xor_si128(cb, _mm_and_si128(_mm_xor_si128(cb, ncb), taken)));
    }
    // The last pixels, fewer than sixteen, follow the same rule.
    for (; i < count; ++i) {
        const int y = line[i], cr = line[width + i], cb = line[2 * width + i];
        const int ny = s.y[i], ncr = s.cr[i], ncb = s.cb[i];
        const bool taken = std::abs(ny - y) <= s.yLimit[i] && std::abs(ncr - cr) <= s.crLimit[i] &&
                           std::abs(ncb - cb) <= s.cbLimit[i];
        if (taken) {
            // A luminance of 100 with a neighbour of 90 becomes 99, and equal values stay. The
            // step never passes the neighbour's value, so it cannot leave the range 0 to 255.
            s.y[i] = static_cast<std::uint8_t>(y + (int(ny > y) - int(ny < y)));
            s.cr[i] = static_cast<std::uint8_t>(ncr);
            s.cb[i] = static_cast<std::uint8_t>(ncb);
        } else {
            s.y[i] = static_cast<std::uint8_t>(y);
            s.cr[i] = static_cast<std::uint8_t>(cr);
            s.cb[i] = static_cast<std::uint8_t>(cb);
        }
    }
    i = 0;
    // The vector join writes packed 3-byte pixels, so it serves step 3 only. It stops at a
    // multiple of sixteen and the loop below goes on from there: of 40 pixels, 8 are left. With a
    // larger step the bytes after the third are not touched.
    if (step == 3 && ZeltNoise::vectorPathUsable())
        i = ZeltNoise::joinPlanesVector(s.y, s.cr, s.cb, output, std::uint16_t(count));
    for (std::uint8_t* pixel = output + std::size_t(i) * step; i < count; ++i, pixel += step) {
        pixel[0] = s.y[i];
        pixel[1] = s.cr[i];
        pixel[2] = s.cb[i];
    }
}

// One block column of the centre line, over rasters already locked.
void filterColumnLocked(Column kind, tagNRParam* filter, const LockedRasters& rasters, std::uint8_t* output,
                        std::uint16_t step, std::uint16_t centre, std::uint16_t count, std::uint16_t base,
                        std::uint16_t kernel, std::uint16_t window, const tagCNDParam* thresholds,
                        std::uint16_t first)
{
    if (!columnFits(rasters, centre, base, window))
        return;
    Stretch stretch;
    // Long columns go through in pieces of 512 pixels. `first` stays the column's start in every
    // piece, because Right chooses its clipping by it, while the pixel to draw from moves on.
    // `output` is the column's own first pixel, whereas ExecNoiseReduction gets the start of the
    // line.
    for (int done = 0; done < count; done += Stretch::kPixels) {
        const int n = std::min<int>(count - done, Stretch::kPixels);
        drawColumn(kind, filter, rasters, centre, base, kernel, window, thresholds, first, first + done, n, stretch,
                   0);
        blendStretch(rasters, centre, first + done, n, stretch, output + std::size_t(done) * step, step);
    }
}

// Locks the buffer for a single column, on behalf of the exported column functions.
// ExecNoiseReduction does not come this way, since it keeps one lock for the whole line.
void filterColumn(Column kind, tagNRParam* filter, tagImageBuffer* buffer, std::uint8_t* output,
                  std::uint16_t step, std::uint16_t centre, std::uint16_t count, std::uint16_t base,
                  std::uint16_t kernel, std::uint16_t window, const tagCNDParam* thresholds,
                  std::uint16_t first)
{
    if (!filter || !buffer || !output || !thresholds)
        return;
    LockedRasters rasters(buffer);
    filterColumnLocked(kind, filter, rasters, output, step, centre, count, base, kernel, window, thresholds, first);
}

} // namespace

extern "C" {

// The index is masked with 63, so each table needs 64 entries. An entry is used directly as an
// offset and must stay below its table's size, here 17, or a draw would step out of its window.
const std::uint8_t RandomNumRarge[64] = {7,  2,  12, 6,  5,  16, 6, 4,  0,  4,  16, 10, 15, 1,  3,  0,
                                         3,  15, 15, 9,  6,  12, 16, 8, 9,  14, 10, 14, 8,  13, 16, 12,
                                         14, 4,  0,  16, 10, 9,  12, 13, 13, 10, 0,  13, 5,  0,  8,  16,
                                         15, 6,  3,  6,  10, 9,  11, 16, 10, 8,  10, 7,  16, 13, 3,  8};
const std::uint8_t RandomNumMiddle[64] = {10, 3, 2, 10, 2, 1, 4, 5, 6, 5, 7, 10, 8, 0, 0, 8, 6, 10, 9, 2, 5, 9,
                                          6,  8, 9, 9,  6, 4, 4, 5, 5, 9, 1, 0,  1, 4, 4, 7, 0, 0,  9, 8, 1, 2,
                                          2,  7, 5, 0,  0, 4, 3, 8, 10, 3, 7, 4, 4, 4, 8, 10, 6, 5, 6, 8};
const std::uint8_t RandomNumMiddleSmall[64] = {2, 9, 5, 7, 7, 3, 2, 8, 1, 9, 0, 2, 9, 6, 4, 8, 6, 5, 6, 9, 9, 3,
                                               4, 3, 2, 3, 5, 9, 3, 6, 9, 6, 1, 5, 3, 2, 4, 2, 0, 2, 8, 6, 9, 5,
                                               9, 7, 4, 8, 9, 3, 8, 5, 8, 4, 0, 2, 8, 6, 7, 8, 2, 7, 4, 9};
const std::uint8_t RandomNumSmall[64] = {5, 4, 6, 4, 1, 5, 4, 6, 2, 1, 4, 5, 2, 8, 3, 8, 1, 8, 3, 4, 4, 8,
                                         2, 4, 0, 6, 6, 2, 8, 3, 0, 3, 4, 6, 6, 1, 3, 6, 7, 0, 4, 3, 3, 5,
                                         7, 4, 3, 4, 3, 3, 6, 0, 8, 4, 2, 7, 2, 1, 0, 4, 0, 1, 6, 5};

// Whatever `detection` held is overwritten without being released, so one that is in use needs
// EndBlockFlatDetection first.
std::uint16_t InitBlockFlatDetection(tagBlockFlatDetect* detection, std::uint16_t width, std::uint16_t height,
                                     std::uint16_t blockWidth, std::uint16_t blockHeight)
{
    if (!detection || blockWidth == 0 || blockHeight == 0)
        return kVashreInvalid;
    *detection = tagBlockFlatDetect{};
    const std::uint16_t columns = static_cast<std::uint16_t>((width + blockWidth - 1) / blockWidth);
    // At least one flag is requested, so a width of 0 does not ask for an empty allocation.
    if (MyNewPH(std::max<int>(columns, 1), &detection->flags) != 0) {
        *detection = tagBlockFlatDetect{};
        return kVashreNoMemory;
    }
    detection->enable = 1;
    detection->blockColumns = columns;
    detection->blockRows = static_cast<std::uint16_t>((height + blockHeight - 1) / blockHeight);
    detection->blockWidth = blockWidth;
    detection->blockHeight = blockHeight;
    detection->columnRemainder = width % blockWidth;
    detection->rowRemainder = height % blockHeight;
    detection->firstBandEnd = blockHeight;
    detection->fullRows = static_cast<std::uint16_t>(height - height % blockHeight);
    // Wraps to a large value when the image is lower than one block. ExecNoiseReduction is not
    // affected, because all lines of such an image fall into its first band, which is tested
    // earlier.
    detection->bottomBandStart = static_cast<std::uint16_t>(detection->fullRows - blockHeight);
    // Width 100 gives 88. A column that starts before this has a whole block to its right, so a
    // reach of 8 stays inside the line. The value wraps for a width below one block, but it is
    // compared only from 17 pixels on.
    detection->lastFullColumnStart = static_cast<std::uint16_t>(width - width % blockWidth - blockWidth);
    return kVashreNoErr;
}

void EndBlockFlatDetection(tagBlockFlatDetect* detection)
{
    if (!detection)
        return;
    MyDisposePH(&detection->flags);
    *detection = tagBlockFlatDetect{};
}

std::uint16_t ExecBlockFlatDetection(tagBlockFlatDetect* detection, tagImageBuffer* buffer, tagNRParam* filter,
                                     std::uint16_t line)
{
    if (!detection || !buffer || !filter)
        return 0;
    if (line < detection->firstBandEnd) {
        if (buffer->height >= detection->blockHeight) {
            ExecBlockFlatDetectionTop(detection, filter, buffer, detection->blockHeight);
            return 0;
        }
        // The image is lower than one block, so the remainder is its whole height.
        ExecBlockFlatDetectionTop(detection, filter, buffer, detection->rowRemainder);
        return 1;
    }
    if (line < detection->fullRows)
        return ExecBlockFlatDetectionMiddleBottom(detection, filter, buffer, detection->blockHeight);
    if (detection->rowRemainder != 0)
        ExecBlockFlatDetectionMiddleBottom(detection, filter, buffer, detection->rowRemainder);
    return 1;
}

std::uint16_t ExecBlockFlatDetectionTop(tagBlockFlatDetect* detection, tagNRParam* filter, tagImageBuffer* buffer,
                                        std::uint16_t rows)
{
    return classifyRows(detection, filter, buffer, rows);
}

std::uint16_t ExecBlockFlatDetectionMiddleBottom(tagBlockFlatDetect* detection, tagNRParam* filter,
                                                 tagImageBuffer* buffer, std::uint16_t rows)
{
    return classifyRows(detection, filter, buffer, rows);
}

// Divides by the real number of pixels, so it suits cut-off blocks at the edges as well.
void GetDnsDependParam(tagImageBuffer* buffer, std::uint16_t firstColumn, std::uint16_t endColumn,
                       std::uint16_t firstRaster, std::uint16_t endRaster, tagCNDParam* result, tagNRParam* filter,
                       std::uint16_t blockColumn)
{
    classify(buffer, firstColumn, endColumn, firstRaster, endRaster, result, filter, blockColumn, false);
}

// Takes the mean by the shift and so expects a block of exactly 64 pixels.
void GetDnsDependParamFullBlock(tagImageBuffer* buffer, std::uint16_t firstColumn, std::uint16_t endColumn,
                                std::uint16_t firstRaster, std::uint16_t endRaster, tagCNDParam* result,
                                tagNRParam* filter, std::uint16_t blockColumn)
{
    classify(buffer, firstColumn, endColumn, firstRaster, endRaster, result, filter, blockColumn, true);
}

// The darker the block, the further its chroma may lie from 128. Means of 10, 130 and 130 are
// dark, since 130 < 138 and 2 < 22. From a luminance of 32 on, 32 - y is no longer positive and
// neither test can hold.
std::uint16_t JudgeDarkArea(const std::uint16_t* means, std::uint16_t, std::uint16_t)
{
    if (!means)
        return 0;
    const std::int16_t y = std::int16_t(means[0]), cr = std::int16_t(means[1]), cb = std::int16_t(means[2]);
    const bool dark = (cr < y + 128 && std::abs(cb - 128) < 32 - y) || (cb < y + 128 && std::abs(cr - 128) < 32 - y);
    return dark ? 1 : 0;
}

std::uint16_t JudgeSkinArea(const std::uint16_t* means, std::uint16_t, std::uint16_t)
{
    return means && skin(std::int16_t(means[1]), std::int16_t(means[2])) ? 1 : 0;
}

// The Cr bound falls as luminance rises: at 100 it must be below 205, at 200 below 155. Cb has to
// be at least 128 in either case.
std::uint16_t JudgeBlueArea(const std::uint16_t* means, std::uint16_t, std::uint16_t)
{
    if (!means)
        return 0;
    return means[1] < 255 - means[0] / 2 && means[2] > 127 ? 1 : 0;
}

// Both states start from the seed, but strides of 1 and 3 keep the row and column draws from
// running in step. Arrays held from an earlier setup are not released here, so EndRSNoiseReduction
// has to come first.
std::uint16_t InitRSNoiseReduction(tagNRParam* filter, std::uint16_t blockColumns, std::uint16_t* seed)
{
    if (!filter || !seed)
        return kVashreInvalid;
    *filter = tagNRParam{};
    const int columns = std::max<int>(blockColumns, 1);
    if (MyNewPH(columns, &filter->kernels) != 0 ||
        MyNewPH(std::int64_t(columns) * std::int64_t(sizeof(tagCNDParam)), &filter->thresholds) != 0) {
        // EndRSNoiseReduction stores the vertical state, still 0 at this point, in the seed it is
        // given. The local copy takes that, and the caller's seed survives the failure.
        std::uint16_t kept = *seed;
        EndRSNoiseReduction(filter, &kept);
        return kVashreNoMemory;
    }
    filter->verticalState = *seed;
    filter->horizontalState = *seed;
    filter->verticalStride = 1;
    filter->horizontalStride = 3;
    return kVashreNoErr;
}

void EndRSNoiseReduction(tagNRParam* filter, std::uint16_t* seed)
{
    if (!filter)
        return;
    // Hands back the vertical state, so that a later InitRSNoiseReduction can carry the sequence
    // on. This has to happen before the reset clears it.
    if (seed)
        *seed = filter->verticalState;
    MyDisposePH(&filter->kernels);
    MyDisposePH(&filter->thresholds);
    *filter = tagNRParam{};
}

void SetRandomSelectGain(tagNRParam* filter, std::uint16_t verticalIncrement, std::uint16_t horizontalIncrement)
{
    if (!filter)
        return;
    filter->verticalStride = advanced(filter->verticalStride, verticalIncrement);
    filter->horizontalStride = advanced(filter->horizontalStride, horizontalIncrement);
}

// Moves the same state the filter draws from, so an additional call changes the neighbours of the
// pixels that follow.
std::uint16_t GenerateRandomVrt(tagNRParam* filter, std::uint16_t size)
{
    return filter ? draw(filter->verticalState, filter->verticalStride, size) : 0;
}

std::uint16_t GenerateRandomHrz(tagNRParam* filter, std::uint16_t size)
{
    return filter ? draw(filter->horizontalState, filter->horizontalStride, size) : 0;
}

// `centre` and `base` are raster numbers, while `first` is the column's start within the line.
// Nothing is written if the window does not fit the buffer.
void RSNoiseReductionLeft(tagNRParam* filter, tagImageBuffer* buffer, std::uint8_t* output, std::uint16_t step,
                          std::uint16_t centre, std::uint16_t count, std::uint16_t base, std::uint16_t kernel,
                          std::uint16_t window, const tagCNDParam* thresholds, std::uint16_t first)
{
    filterColumn(Column::Left, filter, buffer, output, step, centre, count, base, kernel, window, thresholds, first);
}

// Nothing is clipped here, so at least kernel / 2 pixels must lie before the column and after it.
void RSNoiseReductionCenter(tagNRParam* filter, tagImageBuffer* buffer, std::uint8_t* output, std::uint16_t step,
                            std::uint16_t centre, std::uint16_t count, std::uint16_t base, std::uint16_t kernel,
                            std::uint16_t window, const tagCNDParam* thresholds, std::uint16_t first)
{
    filterColumn(Column::Centre, filter, buffer, output, step, centre, count, base, kernel, window, thresholds,
                 first);
}

// Only the window is clipped, not the column itself: `count` must not exceed width - first.
void RSNoiseReductionRight(tagNRParam* filter, tagImageBuffer* buffer, std::uint8_t* output, std::uint16_t step,
                           std::uint16_t centre, std::uint16_t count, std::uint16_t base, std::uint16_t kernel,
                           std::uint16_t window, const tagCNDParam* thresholds, std::uint16_t first)
{
    filterColumn(Column::Right, filter, buffer, output, step, centre, count, base, kernel, window, thresholds,
                 first);
}

// No window is drawn from, yet `base` + `window` must still fit the buffer and `thresholds` must
// not be null, or nothing is written.
void NotExecuteRSNR(tagNRParam* filter, tagImageBuffer* buffer, std::uint8_t* output, std::uint16_t step,
                    std::uint16_t centre, std::uint16_t count, std::uint16_t base, std::uint16_t kernel,
                    std::uint16_t window, const tagCNDParam* thresholds, std::uint16_t first)
{
    filterColumn(Column::Copy, filter, buffer, output, step, centre, count, base, kernel, window, thresholds, first);
}

// `line` counts from the top of the image and must be the one held in raster 8. `output` is the
// start of that line's pixels. The classes and flags have to be in place, so
// ExecBlockFlatDetection runs before the first line.
void ExecNoiseReduction(tagNRParam* filter, tagImageBuffer* buffer, tagBlockFlatDetect* detection,
                        std::uint8_t* output, std::uint16_t line)
{
    if (!filter || !buffer || !detection || !output)
        return;
    // Comes before the checks on locks and rasters, so the strides move on even for a line that is
    // then not filtered.
    SetRandomSelectGain(filter, line, line);
    auto* kernels = static_cast<const std::uint8_t*>(MyLockPH(&filter->kernels));
    auto* thresholds = static_cast<const tagCNDParam*>(MyLockPH(&filter->thresholds));
    auto* flags = static_cast<const std::uint8_t*>(MyLockPH(&detection->flags));
    LockedRasters rasters(buffer);
    if (kernels && thresholds && flags && rasters.usable()) {
        const int width = buffer->width, height = buffer->height;
        const std::uint16_t step = buffer->sourceStep;
        // Block columns are drawn one after another into a stretch, which is
        // taken or kept and written out whole.
        Stretch stretch;
        int stretchStart = 0, filled = 0;
        const auto flush = [&] {
            if (filled > 0)
                blendStretch(rasters, kCentre, stretchStart, filled, stretch,
                             output + std::size_t(stretchStart) * step, step);
            filled = 0;
        };
        for (int b = 0; b < detection->blockColumns; ++b) {
            // Columns are eight pixels wide here, so the detection must have been set up with a
            // block width of 8.
            const int start = 8 * b;
            const int kernel = kernels[b], h = kernel / 2;
            int base, window;
            if (line < detection->firstBandEnd) {
                base = kCentre - line;
                window = std::min(line + 1 + h, height);
            } else if (line < detection->bottomBandStart) {
                base = kCentre - h;
                window = kernel;
            } else {
                base = kCentre - h;
                window = height - line > 8 ? kernel : h + height - line;
            }
            Column kind;
            // 17 is the largest kernel. In a narrower line one window can meet both edges, which
            // only Right provides for, so it then takes every column.
            if (width >= 17 && b == 0)
                kind = Column::Left;
            else if (width >= 17 && start < detection->lastFullColumnStart)
                kind = Column::Centre;
            else
                kind = Column::Right;
            const int count = kind == Column::Right ? std::min(8, width - start) : 8;
            // Changed only after `count` is known, so a copied last column still ends with the
            // line.
            if (flags[b] == 0)
                kind = Column::Copy;
            const auto base16 = static_cast<std::uint16_t>(base), window16 = static_cast<std::uint16_t>(window);
            // A stretch is written out as one unbroken run from stretchStart, so a skipped column
            // has to end it.
            if (!columnFits(rasters, kCentre, base16, window16)) {
                flush(); // a column that does not fit is left as it is
                continue;
            }
            // Happens after 64 full columns: a line of 1024 pixels goes out in two stretches.
            if (filled + count > Stretch::kPixels)
                flush();
            if (filled == 0)
                stretchStart = start;
            drawColumn(kind, filter, rasters, kCentre, base16, static_cast<std::uint16_t>(kernel), window16,
                       &thresholds[b], start, start, count, stretch, filled);
            filled += count;
        }
        flush();
    }
    // These are released whether or not the line was filtered. The rasters follow when `rasters`
    // goes out of scope.
    MyUnLockPH(&filter->kernels);
    MyUnLockPH(&filter->thresholds);
    MyUnLockPH(&detection->flags);
}

} // extern "C"
