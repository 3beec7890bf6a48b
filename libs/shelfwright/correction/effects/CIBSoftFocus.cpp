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
        if (dst->GetOwnerFlag() == 1 && separateBuffers(src, dst)) {
            // The small blurred copy is a picture of its own, so dst keeps
            // its buffer, usually of the source's size already, for the
            // copy grown back.
            CIBImageRAW8_8 small(src->GetColorSpace());
            tool.ResizeFast(src, &small, w, h);
            tool.GaussianFiller(&small, 2);
            tool.ResizeFast(&small, dst, W, H);
        } else {
            tool.ResizeFast(src, dst, w, h);
            tool.GaussianFiller(dst, 2);
            tool.ResizeFast(dst, W, H);
        }
        for (int y = 0; y < H; ++y)
            blendRow(src->PictureRow(y), 0.4, 0.6, dst->PictureRow(y), 3 * static_cast<std::size_t>(W));
    });
}
