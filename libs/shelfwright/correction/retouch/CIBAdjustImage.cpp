#include "CIBAdjustImage.h"

#include "CIBBoxMean_p.h"
#include "CIBRetouchKernels_p.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Calls the progress callback before odd rows and after the last one; a
// false answer is kind 16, which passes the source through.
class ProgressReport {
public:
    ProgressReport(CIBAdjustImage::Progress callback, void* context, int height)
        : callback(callback), context(context), height(height)
    {
    }
    void beforeRow(int y)
    {
        if (y % 2 == 1)
            report(static_cast<int>(static_cast<std::int64_t>(y) * 100 / height));
    }
    void finished() { report(100); }

private:
    void report(int percent)
    {
        if (percent == last)
            return;
        last = percent;
        if (callback && !callback(percent, context))
            throw CIBException(CIBException::kIncomplete);
    }
    CIBAdjustImage::Progress callback;
    void* context;
    int height;
    int last = 0;
};

enum class BoxUse { Sharpen, Mean };

// 2 x value - mean, held within 0..65280.
void sharpenPlain(const std::uint16_t* in, const std::uint16_t* means, std::uint16_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::uint16_t>(CIBRetouch::clampWhite(2 * int(in[i]) - int(means[i])));
}

__attribute__((target("avx2"))) void sharpenVector(const std::uint16_t* in, const std::uint16_t* means,
    std::uint16_t* out, int count)
{
    const __m256i white = _mm256_set1_epi32(CIBRetouch::kWhite);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        const __m256i m = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(means + i)));
        __m256i r = _mm256_sub_epi32(_mm256_add_epi32(v, v), m);
        r = _mm256_min_epi32(_mm256_max_epi32(r, zero), white);
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    sharpenPlain(in + i, means + i, out + i, count - i);
}

void boxAdjust(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level, CIBAdjustImage::Progress progress,
    void* context, BoxUse use)
{
    CIBRetouch::checkPair(source, destination);
    if (level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    // Neighbours are read from the source: never from pixels already written.
    std::unique_ptr<CIBImageRAW8_8> privateCopy;
    CIBImageRAW8_8* input = source;
    if (source->GetImagePtr() == destination->GetImagePtr()) {
        privateCopy = std::make_unique<CIBImageRAW8_8>(source->GetColorSpace());
        source->CopyTo(privateCopy.get());
        input = privateCopy.get();
    }
    CIBRetouch::recoverByCopy(input, destination, [&] {
        const int width = source->GetWidth();
        const int height = source->GetHeight();
        const int radius = CIBAdjustImage::BoxRadius(width, height, level);
        ProgressReport report(progress, context, height);
        CIBRetouch::BoxSums box(*input, radius, 0, width);
        std::vector<std::uint16_t> means(static_cast<std::size_t>(width) * 3);
        const bool vector = CIBRetouch::vectorKernels();
        for (int y = 0; y < height; ++y) {
            report.beforeRow(y);
            const std::uint16_t* in = input->PictureRow(y);
            std::uint16_t* out = destination->PictureRow(y);
            if (use == BoxUse::Mean) {
                box.meansOfRow(y, out);
            } else {
                box.meansOfRow(y, means.data());
                if (vector)
                    sharpenVector(in, means.data(), out, width * 3);
                else
                    sharpenPlain(in, means.data(), out, width * 3);
            }
        }
        report.finished();
    });
}

} // namespace

int CIBAdjustImage::BoxRadius(int width, int height, int level)
{
    const std::int64_t t = static_cast<std::int64_t>(std::min(width, height)) * level / 1200;
    return t <= level ? level : static_cast<int>(std::min<std::int64_t>(t, 90));
}

void CIBAdjustImage::MakeLookUpTable(int contrast, int brightness, CIBArray<unsigned short, 256>& table)
{
    if (contrast < -100 || contrast > 100 || brightness < -100 || brightness > 100)
        throw CIBException(CIBException::kArgument);
    table.Create(CIBRetouch::kTableEntries);
    unsigned short* entries = table.GetData();
    const std::int64_t c = static_cast<std::int64_t>(contrast) * 65535 / 100;
    for (int i = 0; i < CIBRetouch::kTableEntries; ++i) {
        const std::int64_t d = std::clamp<std::int64_t>(i + brightness * 256, 0, 65535);
        std::int64_t r = d - 32768;
        if (contrast > 0)
            r = r * 65536 / (65536 - c);
        else if (contrast < 0)
            r = r * (65536 + c) / 65536;
        entries[i] = static_cast<unsigned short>(CIBRetouch::clampWhite(r + 32768));
    }
}

void CIBAdjustImage::AdjustImage(CIBImageRAW8_8* source, CIBImageRAW8_8* destination,
    const CIBArray<unsigned short, 256>& table)
{
    CIBRetouch::checkPair(source, destination);
    CIBRetouch::recoverByCopy(source, destination, [&] {
        if (table.GetSize() < CIBRetouch::kTableEntries)
            throw CIBException(CIBException::kIncomplete);
        CIBRetouch::ChannelTables tables;
        for (int c = 0; c < 3; ++c)
            std::copy(table.GetData(), table.GetData() + CIBRetouch::kTableEntries, tables.channel(c));
        CIBRetouch::applyTables(source, destination, tables);
    });
}

void CIBAdjustImage::Sharpness(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level, Progress progress,
    void* context)
{
    boxAdjust(source, destination, level, progress, context, BoxUse::Sharpen);
}

void CIBAdjustImage::ShadeOff(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level, Progress progress,
    void* context)
{
    boxAdjust(source, destination, level, progress, context, BoxUse::Mean);
}

void CIBAdjustImage::RemoveGroundwork(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level)
{
    CIBRetouch::checkPair(source, destination);
    if (level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::recoverByCopy(source, destination, [&] {
        const int width = source->GetWidth();
        for (int y = 0; y < source->GetHeight(); ++y) {
            const std::uint16_t* in = source->PictureRow(y);
            std::uint16_t* out = destination->PictureRow(y);
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                const double f = in[0] / 256.0;
                const double g = in[1] / 256.0;
                const double h = in[2] / 256.0;
                const double lift = f * g * h * level / 2097152;
                const double channels[3] = {f, g, h};
                for (int c = 0; c < 3; ++c) {
                    const double lifted = channels[c] + lift;
                    out[c] = lifted <= 0 ? 0 : static_cast<std::uint16_t>(std::min(255.0, lifted) * 256);
                }
            }
        }
    });
}
