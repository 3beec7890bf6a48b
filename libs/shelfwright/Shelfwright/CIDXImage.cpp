// The detector's picture copies: whole, through the gamma table, and reduced
// toward the recogniser's resolution.

#include "CDetectScene_p.h"

#include <LargeBlock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <emmintrin.h>

namespace {

// The byte-wise sums of `factor` rows `rowBytes` apart over their first
// `bytes` bytes. Up to 257 rows, sixteen columns at a time in 16 bits.
void addBandColumns(
    const std::uint8_t* band, std::size_t rowBytes, std::int32_t factor, std::size_t bytes, std::uint32_t* columns)
{
    std::size_t k = 0;
    // 257 rows of 255 add up to 65535, the most a 16-bit lane can hold; one more row could wrap.
    if (factor <= 257) {
        const __m128i zero = _mm_setzero_si128();
        for (; k + 16 <= bytes; k += 16) {
            __m128i low = zero, high = zero;
            const std::uint8_t* in = band + k;
            for (std::int32_t y = 0; y < factor; ++y, in += rowBytes) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
                low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
                high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
            }
            __m128i* out = reinterpret_cast<__m128i*>(columns + k);
            // Pairing with zero widens the sixteen 16-bit sums to 32 bits in their original order,
            // four to a store.
            _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
            _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
            _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
        }
    }
    // Takes the last bytes short of sixteen, or all of them when the factor is above 257.
    for (; k < bytes; ++k) {
        std::uint32_t sum = 0;
        for (std::int32_t y = 0; y < factor; ++y)
            sum += band[std::size_t(y) * rowBytes + k];
        columns[k] = sum;
    }
}

// Each output pixel's sums: its `factor` columns' sums, sample by sample.
template <int PixelBytes>
void addBlockColumnsOf(const std::uint32_t* columns, std::int32_t newWidth, std::int32_t factor, std::uint32_t* sums)
{
    // `columns` is read straight through, one block after the other. With three samples and a
    // factor of 2, entries 0 and 3 make the first sum, 1 and 4 the second, 2 and 5 the third.
    for (std::int32_t j = 0; j < newWidth; ++j, sums += PixelBytes) {
        std::uint32_t sum[PixelBytes] = {};
        for (std::int32_t x = 0; x < factor; ++x, columns += PixelBytes)
            for (int c = 0; c < PixelBytes; ++c)
                sum[c] += columns[c];
        for (int c = 0; c < PixelBytes; ++c)
            sums[c] = sum[c];
    }
}

void addBlockColumns(
    const std::uint32_t* columns, std::int32_t newWidth, std::int32_t factor, std::int32_t pixelBytes, std::uint32_t* sums)
{
    // The two fixed sizes let the compiler unroll the sample loops; other sizes take the indexed
    // loop, which gives the same sums.
    switch (pixelBytes) {
    case 3:
        addBlockColumnsOf<3>(columns, newWidth, factor, sums);
        return;
    case 1:
        addBlockColumnsOf<1>(columns, newWidth, factor, sums);
        return;
    default:
        for (std::int32_t j = 0; j < newWidth; ++j)
            for (std::int32_t c = 0; c < pixelBytes; ++c) {
                std::uint32_t sum = 0;
                for (std::int32_t x = 0; x < factor; ++x)
                    sum += columns[std::size_t(j * factor + x) * std::size_t(pixelBytes) + std::size_t(c)];
                sums[std::size_t(j) * std::size_t(pixelBytes) + std::size_t(c)] = sum;
            }
    }
}

} // namespace

void CIDXPixelsFree::operator()(std::uint8_t* bytes) const
{
    // Pairs with allocateLargeBlock, whose blocks are released with free and not with delete[].
    std::free(bytes);
}

CIDXPixels CIDXAllocatePixels(std::size_t bytes)
{
    // At least one byte is asked for, so a null answer means missing memory and not an empty
    // request.
    return CIDXPixels(static_cast<std::uint8_t*>(allocateLargeBlock(std::max<std::size_t>(bytes, 1))));
}

const std::uint8_t ka1DLUT[256] = {
#include "GammaTable_p.inc"
};

// `borrowed` stays null as well, so Pixels() answers null until one of the SetImageBuffer methods
// has run; the source rows must be handed to them.
CIDXImage::CIDXImage(const CIDXImage& other)
    : width(other.width), height(other.height), rowBytes(other.rowBytes), bitsPerPixel(other.bitsPerPixel),
      resolution(other.resolution), isPDF(other.isPDF), imageType(other.imageType),
      exifFileSource(other.exifFileSource), exifSceneType(other.exifSceneType), bufferSize(other.bufferSize),
      bytesPerPixel(other.bytesPerPixel)
{
}

// Takes the record as it is, without checking it: DetectScene tests the values afterwards.
// `pixels` and `borrowed` are left alone.
std::int32_t CIDXImage::SetImageData(const IDXDSDATA& data)
{
    width = data.width;
    height = data.height;
    rowBytes = data.rowBytes;
    bitsPerPixel = data.bitsPerPixel;
    resolution = data.dpi;
    isPDF = data.isPDF;
    imageType = std::uint32_t(data.imageType);
    exifFileSource = data.exifFileSource;
    exifSceneType = data.exifSceneType;
    // Widened before multiplying, so a large height and row length do not overflow 32 bits.
    bufferSize = std::int64_t(height) * rowBytes;
    // 24 bits give 3. Depths below 8 give 0, which SetImageBufferWithResolution raises to 1.
    bytesPerPixel = bitsPerPixel / 8;
    return kIDXNoErr;
}

std::int32_t CIDXImage::SetImageBuffer(const std::uint8_t* source)
{
    if (!source || bufferSize <= 0)
        return kIDXBadArgument;
    CIDXPixels copy = CIDXAllocatePixels(std::size_t(bufferSize));
    if (!copy)
        return kIDXNoMemory;
    std::memcpy(copy.get(), source, std::size_t(bufferSize));
    // The member is replaced only once the copy is complete, so a failure leaves the earlier
    // pixels in place.
    pixels = std::move(copy);
    return kIDXNoErr;
}

std::int32_t CIDXImage::SetImageBufferWithGammaTransfer(const std::uint8_t* source)
{
    if (!source || bufferSize <= 0)
        return kIDXBadArgument;
    CIDXPixels copy = CIDXAllocatePixels(std::size_t(bufferSize));
    if (!copy)
        return kIDXNoMemory;
    // Three samples a pixel are assumed whatever bitsPerPixel says, so `rowBytes` must be at least
    // three times the width; DetectScene's row check sees to that. A row 101 pixels wide has 303
    // colour bytes: 37 words, 7 single bytes and one byte of padding up to 304.
    const std::size_t colourBytes = std::size_t(std::max(width, 0)) * 3;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* in = source + std::size_t(row) * std::size_t(rowBytes);
        std::uint8_t* out = copy.get() + std::size_t(row) * std::size_t(rowBytes);
        // Eight samples are read and written as one word: a byte loop costs
        // a load and a store per sample besides the table read.
        std::size_t i = 0;
        // Each byte returns to the position it was taken from, so the result does not depend on
        // the machine's byte order.
        for (; i + 8 <= colourBytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            std::uint64_t mapped = 0;
            for (int k = 0; k < 8; ++k)
                mapped |= std::uint64_t(ka1DLUT[(word >> (8 * k)) & 0xFF]) << (8 * k);
            std::memcpy(out + i, &mapped, 8);
        }
        for (; i < colourBytes; ++i)
            out[i] = ka1DLUT[in[i]];
        // The padding is zeroed, so no stale memory reaches the recogniser.
        std::fill(out + colourBytes, out + rowBytes, std::uint8_t(0));
    }
    pixels = std::move(copy);
    return kIDXNoErr;
}

// Averages square blocks of pixels. At 300 dpi and a target of 75 the factor is 4, and 2480 x 3508
// becomes 620 x 877. The fields then describe the reduced copy, while the full-size path leaves
// them as they were.
std::int32_t CIDXImage::SetImageBufferWithResolution(const std::uint8_t* source, std::int32_t target, bool gamma)
{
    if (!source)
        return kIDXBadArgument;
    // An unknown resolution is taken as the target itself, which gives factor 1 and a full-size
    // copy.
    const std::int32_t dpi = resolution > 0 ? resolution : target;
    const std::int32_t factor = target > 0 ? dpi / target : 0;
    // Testing the factor first also keeps a factor of 0 out of the divisions. A 180-pixel side at
    // factor 4 would shrink to 45, under the 50 required, so such a picture stays at full size.
    if (factor <= 1 || width / factor < kIDXSmallestSide || height / factor < kIDXSmallestSide)
        return gamma ? SetImageBufferWithGammaTransfer(source) : SetImageBuffer(source);

    // Whole blocks only: a width of 2483 at factor 4 still gives 620, and the last three columns
    // are not read.
    const std::int32_t newWidth = width / factor;
    const std::int32_t newHeight = height / factor;
    const std::int64_t newRowBytes = IDXPaddedRow(newWidth, bitsPerPixel);
    const std::int64_t newSize = newRowBytes * newHeight;
    CIDXPixels copy = CIDXAllocatePixels(std::size_t(newSize));
    if (!copy)
        return kIDXNoMemory;
    const std::int32_t pixelBytes = std::max(bytesPerPixel, 1);
    const std::size_t rowSums = std::size_t(newWidth) * std::size_t(pixelBytes);
    // Samples in the part of a source row that is used. It covers no more than `width` pixels, so
    // the sums stay clear of the padding.
    const std::size_t bandBytes = rowSums * std::size_t(factor);
    // A band of f rows is summed down its columns first, then across each
    // block's f columns.
    std::unique_ptr<std::uint32_t[]> columns(new (std::nothrow) std::uint32_t[bandBytes]);
    std::unique_ptr<std::uint32_t[]> sums(new (std::nothrow) std::uint32_t[rowSums]);
    if (!columns || !sums)
        return kIDXNoMemory;
    const std::uint32_t count = std::uint32_t(factor) * std::uint32_t(factor);
    // The mean is rounded down, and the gamma table is applied to the mean, not to the single
    // samples. At factor 4 a sum of 1000 over 16 pixels gives 62, which is then looked up.
    const auto byteOf = [count, gamma](std::uint32_t sum) {
        const std::uint32_t mean = std::min(sum / count, std::uint32_t(255));
        return gamma ? ka1DLUT[mean] : std::uint8_t(mean);
    };
    // Where there are fewer possible block sums than samples (small
    // factors), each sum's output byte is worked out once and read per
    // sample instead of dividing.
    const std::size_t sumsPossible = std::size_t(255) * count + 1;
    std::unique_ptr<std::uint8_t[]> byteOfSum;
    if (sumsPossible <= rowSums * std::size_t(newHeight)) {
        byteOfSum.reset(new (std::nothrow) std::uint8_t[sumsPossible]);
        if (!byteOfSum)
            return kIDXNoMemory;
        for (std::size_t sum = 0; sum < sumsPossible; ++sum)
            byteOfSum[sum] = byteOf(std::uint32_t(sum));
    }
    // Each output row uses up `factor` source rows, and both sum arrays are overwritten for each
    // band, so nothing carries over.
    for (std::int32_t i = 0; i < newHeight; ++i) {
        const std::uint8_t* band = source + std::size_t(i * factor) * std::size_t(rowBytes);
        addBandColumns(band, std::size_t(rowBytes), factor, bandBytes, columns.get());
        addBlockColumns(columns.get(), newWidth, factor, pixelBytes, sums.get());
        std::uint8_t* out = copy.get() + std::size_t(i) * std::size_t(newRowBytes);
        if (byteOfSum)
            for (std::size_t k = 0; k < rowSums; ++k)
                out[k] = byteOfSum[sums[k]];
        else
            for (std::size_t k = 0; k < rowSums; ++k)
                out[k] = byteOf(sums[k]);
        // The block came uninitialised, so the bytes up to the padded row length have to be
        // written too.
        std::fill(out + rowSums, out + newRowBytes, std::uint8_t(0));
    }
    // Nothing can fail from here on, so pixels and fields change together; an earlier failure
    // leaves the picture as it was. The source has been read by now, so it may even be this
    // object's own old pixels.
    pixels = std::move(copy);
    width = newWidth;
    height = newHeight;
    rowBytes = std::int32_t(newRowBytes);
    // Whole dpi, the fraction dropped: 310 at factor 4 becomes 77. DetectImageType works out its
    // margin from this value.
    resolution = dpi / factor;
    bufferSize = newSize;
    return kIDXNoErr;
}

