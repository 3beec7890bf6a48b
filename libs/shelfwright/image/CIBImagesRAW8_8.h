#pragma once

#include "CIBImageLayouts.h"

// A 16-bit RGB layout (8.8, the working image's) that occurs only as the
// target of conversions; colour format 2, sRGB.
class CIBImagesRAW8_8 : public CIBLayoutRGB16 {
public:
    CIBImagesRAW8_8() : CIBLayoutRGB16(kSpaceSRGB) { SetColorFormat(kFormatRAW16); }
};
