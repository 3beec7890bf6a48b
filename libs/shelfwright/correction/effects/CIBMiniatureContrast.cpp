/*
 * Turns a contrast level into three tone tables and runs a picture through them, the in-place form
 * by passing a view of the picture's own buffer as the source of the two-image form.
 */
#include "CIBEffects.h"

#include "CIBRGBFineTune.h"

#include <vector>

// The miniature's last step: contrast 8 x level on every channel through the
// RGB fine tune's tables.
void CIBMiniature::contrast(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level)
{
    std::vector<double> tables(3 * static_cast<std::size_t>(CIBRGBFineTune::kEntries));
    double* red = tables.data();
    double* green = red + CIBRGBFineTune::kEntries;
    double* blue = green + CIBRGBFineTune::kEntries;
    RGBTuneParam param{};
    for (int c = 0; c < 3; ++c)
        param.contrast[c] = 8 * level;
    // These points are the same for each level, so the level reaches the tables through the
    // contrast alone.
    for (int c = 0; c < 4; ++c) {
        param.white[c] = 255;
        param.mid[c] = 128;
        param.black[c] = 0;
    }
    CIBRGBFineTune::makeRGBToneTBL(red, green, blue, &param);
    CIBRGBFineTune::adjustRGBFineTune(src, dst, red, green, blue);
}

void CIBMiniature::contrast(CIBImageRAW8_8* img, int level)
{
    CIBImageRAW8_8 view;
    view.SetBufferWithoutCopy(static_cast<std::uint16_t*>(img->GetImagePtr()), img->GetWidth(), img->GetHeight(),
                              img->GetStride());
    // SetBufferWithoutCopy is given no colour space, so the view takes the picture's here.
    view.SetColorSpace(img->GetColorSpace());
    contrast(&view, img, level);
}
