/*
 * Counts the sample values and neighbour differences of an image area into the working heaps, then
 * takes the document type from a forced mode or from the recogniser that reads those heaps. The
 * image check has to come first, because the counting loops index pixels and fixed buffers by the
 * image's fields without testing them again. Both the 8-bit and the 16-bit pass fill the same
 * 256-bin heaps, the latter from the high byte of each sample. Working storage must be obtained
 * before counting, and IPPforPLUV must be loaded before a type is mapped to its second-base index.
 */
#include "PluvStatistics_p.h"

#include "PluvDecision_p.h"
#include "PluvState_p.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr std::size_t kBins = 256;
constexpr std::size_t kBins16 = 65536;

void clear(std::uint32_t* heap, std::size_t bins)
{
    std::memset(heap, 0, bins * sizeof(std::uint32_t));
}

std::uint32_t sum(const std::uint32_t* heap, std::size_t bins)
{
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < bins; ++i)
        total += heap[i];
    return total;
}

// The edge heaps' sample count counts the flat bin twice, and the heap is
// changed to match.
void finishEdgeHeap(std::uint32_t* heap, std::uint32_t* sampleCount)
{
    *sampleCount = sum(heap, kBins) + heap[0];
    // Must follow the sum above, which needs the single count. Bins {10, 5} give 15 + 10 = 25
    // samples, and the changed heap {20, 5} again adds up to 25.
    heap[0] *= 2;
}

struct SampleHeaps {
    std::uint32_t* density;
    std::uint32_t* density16;   // null for 8-bit images
    std::uint32_t* edgeX;
    std::uint32_t* edgeY;
};

// The 8-bit pass keeps four copies of every heap, and pixels take them in
// turn: the samples of a page fall in a few bins, so with one copy each count
// would wait for the count before it to reach memory. The copies are added
// into the library's heaps at the end. A grey pixel's mean is its sample, so
// the grey mean heap is the density heap.
constexpr int kCopies = 4;

// Lives on the stack of countArea8: 40 KB for colour. Grey leaves `w` unused, so its size there is
// cut to one copy.
template <int Colors>
struct EightBitCopies {
    std::uint32_t density[Colors][kCopies][kBins];
    std::uint32_t edgeX[Colors][kCopies][kBins];
    std::uint32_t edgeY[Colors][kCopies][kBins];
    std::uint32_t w[Colors == 1 ? 1 : kCopies][kBins];
};

// One pixel into copy k; `Across` for every pixel but a row's first, `Down`
// for every row but the area's first.
template <int Colors, bool Across, bool Down>
[[gnu::always_inline]] inline void countPixel8(EightBitCopies<Colors>& h, const std::uint8_t* p,
    const std::uint8_t* a, int k)
{
    int sum = 0;
#pragma GCC unroll 3
    for (int c = 0; c < Colors; ++c) {
        const int v = p[c];
        ++h.density[c][k][v];
        sum += v;
        // Compiled out for a row's first pixel, whose left neighbour lies outside the area and
        // possibly outside the image.
        if constexpr (Across)
            ++h.edgeX[c][k][std::abs(v - int(p[c - Colors]))];
        if constexpr (Down)
            ++h.edgeY[c][k][std::abs(v - int(a[c]))];
    }
    // The sum is at most 765, so the truncated mean stays within the 256 bins.
    if constexpr (Colors == 3)
        ++h.w[k][sum / 3];
}

// One row of the area; `a` is the row above (unread without Down).
template <int Colors, bool Down>
void countRow8(EightBitCopies<Colors>& h, const std::uint8_t* p, const std::uint8_t* a, std::size_t width)
{
    countPixel8<Colors, false, Down>(h, p, a, 0);
    // Starting at 1 makes the groups of four use copies 1, 2, 3, 0, the same as x % 4, and the
    // tail goes on in that rotation. With width 10, the groups cover x = 1..8 and x = 9 goes to
    // copy 1.
    std::size_t x = 1;
    for (; x + kCopies <= width; x += kCopies) {
        const std::uint8_t* q = p + x * Colors;
        const std::uint8_t* b = a + x * Colors;
        countPixel8<Colors, true, Down>(h, q, b, 1);
        countPixel8<Colors, true, Down>(h, q + Colors, b + Colors, 2);
        countPixel8<Colors, true, Down>(h, q + 2 * Colors, b + 2 * Colors, 3);
        countPixel8<Colors, true, Down>(h, q + 3 * Colors, b + 3 * Colors, 0);
    }
    for (; x < width; ++x)
        countPixel8<Colors, true, Down>(h, p + x * Colors, a + x * Colors, int(x % kCopies));
}

// Adds to what the heap already holds, so the heap must have been cleared before the pass.
void addCopies(const std::uint32_t (&copies)[kCopies][kBins], std::uint32_t* heap)
{
    for (std::size_t i = 0; i < kBins; ++i)
        heap[i] += copies[0][i] + copies[1][i] + copies[2][i] + copies[3][i];
}

template <int Colors>
void countArea8(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels, const SampleHeaps (&heaps)[Colors])
{
    EightBitCopies<Colors> copies;
    // The copies are an uninitialised local, and counting only increments.
    std::memset(&copies, 0, sizeof copies);
    for (std::uint32_t row = 0; row < info.AreaHeight; ++row) {
        const std::uint8_t* const start = pixels + static_cast<std::size_t>(info.AreaTop + row) * info.RowBytes
            + static_cast<std::size_t>(info.AreaLeft) * Colors;
        // The first row has no row above inside the area; `start` is passed only to keep the
        // pointer arithmetic valid. Later rows compare directly with the image row above, so this
        // pass does not touch LineBuffer.
        if (row == 0)
            countRow8<Colors, false>(copies, start, start, info.AreaWidth);
        else
            countRow8<Colors, true>(copies, start, start - info.RowBytes, info.AreaWidth);
    }
    for (int c = 0; c < Colors; ++c) {
        addCopies(copies.density[c], heaps[c].density);
        addCopies(copies.edgeX[c], heaps[c].edgeX);
        addCopies(copies.edgeY[c], heaps[c].edgeY);
    }
    if constexpr (Colors == 1)
        addCopies(copies.density[0], HeapDensityW);
    else
        addCopies(copies.w, HeapDensityW);
}

// One pass over the analysed area. Colors samples per pixel; 16-bit samples
// in the given byte order (HighFirst: byte order 2).
template <int Colors, bool Sixteen, bool HighFirst>
void countArea(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels, const SampleHeaps (&heaps)[Colors])
{
    constexpr std::size_t sampleBytes = Sixteen ? 2 : 1;
    constexpr std::size_t pixelBytes = sampleBytes * Colors;
    // Index of the byte that goes into the 256-bin heaps. With byte order 1, the bytes 34 12 (hex)
    // form 0x1234 and 0x12 is counted.
    constexpr std::size_t highByte = Sixteen && !HighFirst ? 1 : 0;
    const std::size_t areaWidth = info.AreaWidth;
    std::uint32_t* const w = HeapDensityW;
    std::uint32_t* const w2 = HeapDensityW2;
    // The loop below is still compiled for 8-bit samples, since it is not in an else branch; the
    // return keeps it from running.
    if constexpr (!Sixteen) {
        countArea8<Colors>(info, pixels, heaps);
        return;
    }

    for (std::uint32_t row = 0; row < info.AreaHeight; ++row) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(info.AreaTop + row) * info.RowBytes
            + static_cast<std::size_t>(info.AreaLeft) * pixelBytes;
        const bool firstRow = row == 0;
        int left[Colors] {};
        for (std::size_t x = 0; x < areaWidth; ++x, p += pixelBytes) {
            int sum8 = 0;
            unsigned sum16 = 0;
            for (int c = 0; c < Colors; ++c) {
                const std::uint8_t* s = p + c * sampleBytes;
                const int v = s[highByte];
                ++heaps[c].density[v];
                if constexpr (Sixteen) {
                    const unsigned wide = HighFirst ? (unsigned(s[0]) << 8 | s[1]) : (unsigned(s[1]) << 8 | s[0]);
                    ++heaps[c].density16[wide];
                    sum16 += wide;
                }
                sum8 += v;
                if (x > 0)
                    ++heaps[c].edgeX[std::abs(v - left[c])];
                // Holds the sample of the row above until it is overwritten below, so the
                // difference must be taken first. The index stays in bounds because the image
                // check limits the area width to 10200, the buffer's length.
                std::uint8_t& above = LineBuffer[c][x];
                if (!firstRow)
                    ++heaps[c].edgeY[std::abs(v - int(above))];
                above = static_cast<std::uint8_t>(v);
                left[c] = v;
            }
            if constexpr (Colors == 1) {
                ++w[sum8];
            } else {
                // Only colour images fill the 16-bit mean heap; for grey it stays cleared.
                ++w[sum8 / 3];
                if constexpr (Sixteen)
                    ++w2[sum16 / 3];
            }
        }
    }
}

template <bool Sixteen, bool HighFirst>
void countMono(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    clear(HeapDensityM, kBins);
    clear(HeapDensityW, kBins);
    clear(HeapEdgeMx, kBins);
    clear(HeapEdgeMy, kBins);
    // The 8-bit case needs no clearing of HeapDensityM2, because ExpandHeap256_to_65536 later
    // assigns every entry of it.
    if (Sixteen) {
        clear(HeapDensityM2, kBins16);
        clear(HeapDensityW2, kBins16);
    }
    const SampleHeaps heaps[1] = {{HeapDensityM, HeapDensityM2, HeapEdgeMx, HeapEdgeMy}};
    countArea<1, Sixteen, HighFirst>(info, pixels, heaps);
}

template <bool Sixteen, bool HighFirst>
void countRgb(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    for (std::uint32_t* heap : {HeapDensityR, HeapDensityG, HeapDensityB, HeapDensityW, HeapEdgeRx, HeapEdgeGx,
             HeapEdgeBx, HeapEdgeRy, HeapEdgeGy, HeapEdgeBy})
        clear(heap, kBins);
    if (Sixteen) {
        for (std::uint32_t* heap : {HeapDensityR2, HeapDensityG2, HeapDensityB2, HeapDensityW2})
            clear(heap, kBins16);
    }
    // The order R, G, B follows the position of the samples within a pixel; ColorOrder is not
    // consulted here.
    const SampleHeaps heaps[3] = {
        {HeapDensityR, HeapDensityR2, HeapEdgeRx, HeapEdgeRy},
        {HeapDensityG, HeapDensityG2, HeapEdgeGx, HeapEdgeGy},
        {HeapDensityB, HeapDensityB2, HeapEdgeBx, HeapEdgeBy},
    };
    countArea<3, Sixteen, HighFirst>(info, pixels, heaps);
}

bool inRange(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return value >= low && value <= high;
}

} // namespace

void AdaptiveGammaCountHeap_MONO_8bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    countMono<false, false>(info, pixels);
}

// Serves byte order 1, where the second byte of a sample is the high one.
void AdaptiveGammaCountHeap_MONO_Upper16bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    countMono<true, false>(info, pixels);
}

// Serves byte order 2, where the first byte of a sample is the high one.
void AdaptiveGammaCountHeap_MONO_Lower16bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    countMono<true, true>(info, pixels);
}

void AdaptiveGammaCountHeap_RGB_24bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    countRgb<false, false>(info, pixels);
}

void AdaptiveGammaCountHeap_RGB_Upper48bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    countRgb<true, false>(info, pixels);
}

void AdaptiveGammaCountHeap_RGB_Lower48bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels)
{
    countRgb<true, true>(info, pixels);
}

// Spreads each count over the 256 fine bins that share its high byte and keeps the total. The
// remainder goes outward from the middle, in the order 127, 128, 126, 129. A count of 515 puts 2
// in every bin and one more in bins 127, 128 and 126: 512 + 3.
void ExpandHeap256_to_65536(const std::uint32_t* heap256, std::uint32_t* heap65536)
{
    for (std::size_t i = 0; i < kBins; ++i) {
        const std::uint32_t c = heap256[i];
        const std::uint32_t q = c / 256;
        const std::uint32_t r = c % 256;
        std::uint32_t* run = heap65536 + i * 256;
        for (std::size_t j = 0; j < 256; ++j)
            run[j] = q;
        for (std::uint32_t k = 0; k < 128; ++k) {
            if (r > 2 * k)
                ++run[127 - k];
            if (r > 2 * k + 1)
                ++run[128 + k];
        }
    }
}

bool PluvIsAcceptedDevice(std::uint16_t device)
{
    switch (device) {
    case 0x0000:
    case 0x1000:
    case 0x1080:
    case 0x2000:
    case 0x3000:
    case 0x3100:
    case 0x3200:
        return true;
    default:
        return false;
    }
}

bool PluvIsPhotographDevice(std::uint16_t device)
{
    return device == 0x3000 || device == 0x3100 || device == 0x3200;
}

// Gamma tables may also have 12 or 14 bits, unlike pixel samples, which PluvCheckImage limits to 8
// or 16.
bool PluvIsGammaBits(std::uint16_t bits)
{
    return bits == 8 || bits == 12 || bits == 14 || bits == 16;
}

// The first failing test decides the code, so the order is part of the result:
// AdaptiveImageOptimize_DocType treats device and colour failures apart from the later ones.
std::uint8_t PluvCheckImage(std::uint8_t mode, const tagPLUV_IMAGE_INFO& info)
{
    if (!PluvIsAcceptedDevice(info.Device))
        return kPluvBadDevice;
    if (info.Colors != 1 && info.Colors != 3)
        return kPluvBadColors;
    if (info.BitsPerColor != 8 && info.BitsPerColor != 16)
        return kPluvBadBits;
    if (info.ByteOrder != 1 && info.ByteOrder != 2)
        return kPluvBadByteOrder;
    if (!inRange(info.ColorOrder, 1, 6))
        return kPluvBadColorOrder;
    // One unsigned comparison for 50..10200: a width of 49 wraps to a huge value and is refused.
    if (info.Width - 50u > 10150u)
        return kPluvBadWidth;
    // Rows may carry 0 to 3 bytes of padding: 100 pixels of 3 samples at 8 bits accept 300 to 303.
    // Fewer bytes wrap and are refused too.
    if (info.RowBytes - ((info.Width * info.BitsPerColor * info.Colors) >> 3) > 3u)
        return kPluvBadRowBytes;
    if (!inRange(info.Height, 50, 16800))
        return kPluvBadHeight;
    if (!inRange(info.ResolutionX, 25, 19200))
        return kPluvBadResolutionX;
    if (!inRange(info.ResolutionY, 25, 19200))
        return kPluvBadResolutionY;
    if (info.AreaLeft >= info.Width)
        return kPluvBadAreaLeft;
    if (info.AreaTop >= info.Height)
        return kPluvBadAreaTop;
    if (info.AreaWidth > info.Width || !inRange(info.AreaWidth, 50, 10200))
        return kPluvBadAreaWidth;
    if (info.AreaHeight > info.Height || !inRange(info.AreaHeight, 50, 16800))
        return kPluvBadAreaHeight;
    // Each term has been bounded by the tests above, so these sums cannot wrap.
    if (info.AreaLeft + info.AreaWidth > info.Width || info.AreaTop + info.AreaHeight > info.Height)
        return kPluvAreaOutside;
    switch (mode) {
    case 0: case 1: case 2: case 3: case 4: case 8: case 10: case 12: case 14:
        break;
    default:
        return kPluvBadMode;
    }
    if (!PluvIsGammaBits(info.GammaInputBits))
        return kPluvBadGammaInput;
    if (!PluvIsGammaBits(info.GammaOutputBits))
        return kPluvBadGammaOutput;
    return 0;
}

// Needs an image that passed PluvCheckImage and obtained storage. After the pass it sets the
// sample counts and completes the edge heaps, which must happen just once per count because bin 0
// is doubled in place.
void PluvCountHeaps(const tagPLUV_IMAGE_INFO& info, const void* pixels)
{
    using Routine = void (*)(const tagPLUV_IMAGE_INFO&, const std::uint8_t*);
    struct CountRow {
        std::uint16_t colors;
        std::uint16_t bits;
        std::uint16_t byteOrder;   // 0: either
        Routine routine;
    };
    static constexpr CountRow kRows[] = {
        {1, 8, 0, AdaptiveGammaCountHeap_MONO_8bit},
        {1, 16, 1, AdaptiveGammaCountHeap_MONO_Upper16bit},
        {1, 16, 2, AdaptiveGammaCountHeap_MONO_Lower16bit},
        {3, 8, 0, AdaptiveGammaCountHeap_RGB_24bit},
        {3, 16, 1, AdaptiveGammaCountHeap_RGB_Upper48bit},
        {3, 16, 2, AdaptiveGammaCountHeap_RGB_Lower48bit},
    };
    // The byte order of 8-bit images plays no part, and the first fitting row ends the search.
    for (const CountRow& row : kRows) {
        if (row.colors == info.Colors && row.bits == info.BitsPerColor
            && (row.byteOrder == 0 || row.byteOrder == info.ByteOrder)) {
            row.routine(info, static_cast<const std::uint8_t*>(pixels));
            break;
        }
    }

    // One channel is enough, since each pixel adds one count to every channel: an area of 100 by
    // 50 gives 5000.
    const std::uint32_t pixelCount = sum(info.Colors == 1 ? HeapDensityM : HeapDensityR, kBins);
    (info.Colors == 1 ? SampleOfDensityMONO : SampleOfDensityRGB) = pixelCount;
    SampleOfDensityW = pixelCount;
    if (info.BitsPerColor == 16 && info.Colors == 3)
        SampleOfDensityW2 = pixelCount;
    if (info.Colors == 1) {
        finishEdgeHeap(HeapEdgeMx, &SampleOfEdgeMx);
        finishEdgeHeap(HeapEdgeMy, &SampleOfEdgeMy);
        // 8-bit images get their 65536-bin heap from the coarse one, so later steps can read it
        // for either depth. The mean heap is not expanded.
        if (info.BitsPerColor == 8)
            ExpandHeap256_to_65536(HeapDensityM, HeapDensityM2);
    } else {
        finishEdgeHeap(HeapEdgeRx, &SampleOfEdgeRx);
        finishEdgeHeap(HeapEdgeRy, &SampleOfEdgeRy);
        finishEdgeHeap(HeapEdgeGx, &SampleOfEdgeGx);
        finishEdgeHeap(HeapEdgeGy, &SampleOfEdgeGy);
        finishEdgeHeap(HeapEdgeBx, &SampleOfEdgeBx);
        finishEdgeHeap(HeapEdgeBy, &SampleOfEdgeBy);
        if (info.BitsPerColor == 8) {
            ExpandHeap256_to_65536(HeapDensityR, HeapDensityR2);
            ExpandHeap256_to_65536(HeapDensityG, HeapDensityG2);
            ExpandHeap256_to_65536(HeapDensityB, HeapDensityB2);
        }
    }
}

// The types with a zero top digit need the first switch, as masking with 0xF000 would turn them
// all into 0. The second one drops the lower digits, so 0x3001 shares slot 0 with 0x3000, while
// 0xF000 falls through to 0.
std::uint8_t PluvSecondBaseIndexForType(std::uint16_t type)
{
    const tagPLUV_PARAMS& p = IPPforPLUV;
    switch (type) {
    case 0x0080:
    case 0x00A0:
        return p.SecondBaseIndex[3];
    case 0x00C0:
    case 0x00E0:
        return p.SecondBaseIndex[4];
    default:
        break;
    }
    switch (type & 0xF000) {
    case 0x1000:
        return p.SecondBaseIndex[1];
    case 0x2000:
        return p.SecondBaseIndex[2];
    case 0x3000:
        return p.SecondBaseIndex[0];
    default:
        return 0;
    }
}

// Without pixels only the check can run, and even an image that passes it gets kPluvAreaOutside,
// so 0 is returned only after real counting.
std::uint8_t PluvRecognitionStage(std::uint8_t* mode, const tagPLUV_IMAGE_INFO& info, const void* pixels,
    std::uint16_t* type)
{
    if (pixels) {
        std::uint16_t colors = 0;
        return AdaptiveImageOptimize_DocType(mode, &info, pixels, type, &colors);
    }
    const std::uint8_t check = PluvCheckImage(*mode, info);
    return check != 0 ? check : kPluvAreaOutside;
}

// True only for image or area dimensions outside their limits; an area that reaches over the
// image's edge has its own code and is not included.
bool PluvIsNotJudged(std::uint8_t code)
{
    return code == kPluvBadWidth || code == kPluvBadHeight || code == kPluvBadAreaWidth || code == kPluvBadAreaHeight;
}

// `colors` stays 15 when the device or the colour count is refused, and holds the image's count in
// all other cases. `type` is left untouched whenever the check fails.
std::uint8_t AdaptiveImageOptimize_DocType(const std::uint8_t* mode, const tagPLUV_IMAGE_INFO* imageInfo,
    const void* pixels, std::uint16_t* type, std::uint16_t* colors)
{
    const tagPLUV_IMAGE_INFO& info = *imageInfo;
    *colors = 15;
    const std::uint8_t check = PluvCheckImage(*mode, info);
    if (check == kPluvBadDevice || check == kPluvBadColors)
        return check;
    *colors = info.Colors;
    if (check != 0)
        return check;

    // Runs for the forced modes as well, so the heaps and sample counts describe this image
    // whatever the mode.
    PluvCountHeaps(info, pixels);

    std::uint16_t result = 0;
    std::uint8_t code = 0;
    switch (*mode) {
    case 1: result = 0x1000; break;
    case 2: result = 0x2000; break;
    // Modes 3 and 4 give the same type and differ only in the photo algorithm, which replaces the
    // value loaded from the record. Loading the record afterwards would undo the choice.
    case 3: result = 0x3000; GammaAlgorithmPhoto = 1; break;
    case 4: result = 0x3000; GammaAlgorithmPhoto = 2; break;
    case 8: result = 0x0080; break;
    case 10: result = 0x00A0; break;
    case 12: result = 0x00C0; break;
    case 14: result = 0x00E0; break;
    default:
        // Only mode 0 gets here, because the check refuses every mode not listed above.
        code = info.Colors == 1 ? AdaptiveGammaDocumentRecognize_MONO(imageInfo, &result)
                                : AdaptiveGammaDocumentRecognize_RGB(imageInfo, &result);
        break;
    }
    *type = result;
    // Set even when the recogniser reports a code, from whatever type it left in `result`, which
    // starts at 0.
    SecondBaseGammaSelected = PluvSecondBaseIndexForType(result);
    return code;
}
