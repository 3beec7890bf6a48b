/*
 * Gives a picture a pinhole look: soft focus, contrast, a falloff outside a central circle and a
 * change of saturation. The input is first copied to the scratch image, the soft focus writes from
 * there into the destination, and one pass over the destination then does the other three steps
 * pixel by pixel. The tables and the shape are worked out before that copy, while a recovery can
 * still read the source.
 */
#include "CIBEffects.h"

#include "CIBEffectGeometry_p.h"
#include "CIBEffectKernels_p.h"
#include "CIBRGBFineTune.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace CIBEffectKernels;

// The unnamed last argument is ignored: the soft focus runs at level 3 whatever is passed.
void CIBPinhole::gradeControl(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int)
{
    CIBSoftFocus().softFocus(src, dst, 3);
}

// The engine hands in a source that borrows the destination's buffer, which
// the soft focus replaces; from then on the scratch copy is the only
// unchanged input, so it lives to the end and a recovery copies from it.
void CIBPinhole::pinholeFAST(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBImageRAW8_8* scratch)
{
    if (level < 1 || level > 10 || !scratch)
        throw CIBException(CIBException::kArgument);
    checkEffectImages(src, dst);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    bool scratchHoldsInput = false;
    withRecovery([&] {
        std::vector<double> tables(3 * static_cast<std::size_t>(CIBRGBFineTune::kEntries));
        double* red = tables.data();
        double* green = red + CIBRGBFineTune::kEntries;
        double* blue = green + CIBRGBFineTune::kEntries;
        RGBTuneParam param{};
        // The cast drops the fraction: level 5 gives 12, level 6 gives 15.
        for (int c = 0; c < 3; ++c)
            param.contrast[c] = static_cast<std::int32_t>(2.5 * level);
        for (int c = 0; c < 4; ++c) {
            param.white[c] = 255;
            param.mid[c] = 128;
            param.black[c] = 0;
        }
        CIBRGBFineTune::makeRGBToneTBL(red, green, blue, &param);

        const CIBEffectGeometry::PinholeShape shape = CIBEffectGeometry::pinholeShape(W, H, level);
        src->CopyTo(scratch);
        scratchHoldsInput = true;
        gradeControl(scratch, dst, 3);

        const int R0 = shape.keptRadius;
        const int cx = W / 2;
        const int cy = H / 2;
        const double* toneOf[3] = {red, green, blue};
        for (int y = 0; y < H; ++y) {
            std::uint16_t* row = dst->PictureRow(y);
            const double dy = std::abs(cy - y);
            for (int x = 0; x < W; ++x) {
                const double dx = std::abs(cx - x);
                const double q = std::sqrt(dx * dx + dy * dy);
                // The distance is truncated for the test, so a pixel at R0 + 0.9 still has m = 1.
                const double m = static_cast<std::int64_t>(q) <= R0 ? 1 : shape.curve * (q - R0) * (q - R0) + 1;
                int c[3];
                for (int k = 0; k < 3; ++k) {
                    int t = static_cast<int>(toneOf[k][std::min<int>(row[x * 3 + k], kFull16)]);
                    t = t <= 0 ? 0 : std::min(t, kFull16);
                    // The falloff is an offset, not a product: m = 0.75 takes 16320 from each
                    // channel, and m = 1 changes nothing.
                    c[k] = std::clamp(static_cast<int>(t - (1 - m) * 65280), 0, kFull16);
                }
                // Scaling the distances from the median keeps equal channels equal, so a grey
                // pixel stays grey. With 100, 200 and 400, a factor of 1.5 gives 50, 200 and 500.
                const int median = std::max(std::min(c[0], c[1]), std::min(std::max(c[0], c[1]), c[2]));
                for (int k = 0; k < 3; ++k)
                    row[x * 3 + k] = static_cast<std::uint16_t>(
                        std::clamp(static_cast<int>(median + (c[k] - median) * shape.saturation), 0, kFull16));
            }
        }
    }, [&] {
        (scratchHoldsInput ? scratch : src)->CopyTo(dst);
    });
    scratch->Delete();
}
