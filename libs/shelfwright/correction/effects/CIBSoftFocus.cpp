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
        for (int y = 0; y < H; ++y)
            blendRow(src->PictureRow(y), 0.4, 0.6, dst->PictureRow(y), 3 * static_cast<std::size_t>(W));
    });
}
