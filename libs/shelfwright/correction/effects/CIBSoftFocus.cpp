#include "CIBEffects.h"

#include "CIBEffectGeometry_p.h"
#include "CIBEffectKernels_p.h"
#include "CIBEffectTool.h"

#include <cstdint>

using namespace CIBEffectKernels;

void CIBSoftFocus::softFocus(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level)
{
    if (level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    checkEffectImages(src, dst);
    const int W = src->GetWidth();
    const int H = src->GetHeight();
    recovering(src, dst, [&] {
        const auto [w, h] = CIBEffectGeometry::softFocusBlurSize(W, H, level);
        CIBEffectTool tool;
        tool.ResizeFast(src, dst, w, h);
        tool.GaussianFiller(dst, 2);
        tool.ResizeFast(dst, W, H);
        for (int y = 0; y < H; ++y) {
            const std::uint16_t* in = src->PictureRow(y);
            std::uint16_t* out = dst->PictureRow(y);
            for (int i = 0; i < 3 * W; ++i)
                out[i] = static_cast<std::uint16_t>(in[i] * 0.4 + out[i] * 0.6);
        }
    });
}
