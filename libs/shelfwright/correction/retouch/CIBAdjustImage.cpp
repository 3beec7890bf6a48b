/*
 * Adjusts a picture either sample by sample, through a table or a formula, or from the mean of a
 * box around each pixel. Each operation checks its images and level first, so those errors reach
 * the caller; the work itself runs inside recoverByCopy, where a recoverable failure ends in a
 * copy of the source. Sharpening and shade-off share one row loop and differ only in what they ask
 * of the box sums.
 */
#include "CIBAdjustImage.h"

#include "CIBBoxMean_p.h"
#include "CIBRetouchKernels_p.h"

#include <algorithm>
#include <cstdint>
#include <memory>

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
        // With 400 rows, row 1 gives 0, which equals the initial last and is not sent; row 5 gives
        // 1. Rows stay below 100, so that value comes from finished alone.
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
        // Throwing leaves the row loop at once. A false answer to the final 100 also counts,
        // although all rows are written by then.
        if (callback && !callback(percent, context))
            throw CIBException(CIBException::kIncomplete);
    }
    CIBAdjustImage::Progress callback;
    void* context;
    int height;
    int last = 0;
};

enum class BoxUse { Sharpen, Mean };

void boxAdjust(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level, CIBAdjustImage::Progress progress,
    void* context, BoxUse use)
{
    CIBRetouch::checkPair(source, destination);
    if (level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    // Neighbours are read from the source: never from pixels already written.
    std::unique_ptr<CIBImageRAW8_8> privateCopy;
    CIBImageRAW8_8* input = source;
    // The box sums read a row again when it leaves the window, to subtract it. Had it been
    // overwritten meanwhile, the sums would be wrong for the rows that follow.
    if (source->GetImagePtr() == destination->GetImagePtr()) {
        privateCopy = std::make_unique<CIBImageRAW8_8>(source->GetColorSpace());
        source->CopyTo(privateCopy.get());
        input = privateCopy.get();
    }
    // Recovery copies from input, not source: when the two images share pixels, source is already
    // partly overwritten.
    CIBRetouch::recoverByCopy(input, destination, [&] {
        const int width = source->GetWidth();
        const int height = source->GetHeight();
        const int radius = CIBAdjustImage::BoxRadius(width, height, level);
        ProgressReport report(progress, context, height);
        // The sums carry over between rows, so going down one row at a time costs at most one row
        // added and one removed.
        CIBRetouch::BoxSums box(*input, radius, 0, width);
        for (int y = 0; y < height; ++y) {
            report.beforeRow(y);
            std::uint16_t* out = destination->PictureRow(y);
            if (use == BoxUse::Mean)
                box.meansOfRow(y, out);
            else
                box.sharpenedRow(y, input->PictureRow(y), out);
        }
        report.finished();
    });
}

} // namespace

int CIBAdjustImage::BoxRadius(int width, int height, int level)
{
    const std::int64_t t = static_cast<std::int64_t>(std::min(width, height)) * level / 1200;
    // The level is the smallest radius: a shorter side of 800 at level 5 gives 3, so 5; 2400 gives
    // 10. The limit of 90 keeps a window sum, at most 181 x 181 x 65535, below 2^31, which the
    // vector division requires.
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
        // Brightness counts in 8-bit levels and comes before contrast, which then stretches the
        // shifted value about the middle, 32768.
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
        // Thrown inside the recovery, unlike the range checks elsewhere, so a short table yields
        // the unchanged picture.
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
                // 2097152 is 128 cubed, so a grey of 128 rises by exactly level. At level 5, paper
                // of 240 rises by about 33 and becomes white, while ink of 40 gains only 0.15.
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
