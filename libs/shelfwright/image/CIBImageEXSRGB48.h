#pragma once

#include "CIBImageLayouts.h"

// A signed 16-bit RGB layout (10.6) that occurs only as the target of
// conversions; colour format 2, sRGB.
class CIBImageEXSRGB48 : public CIBLayoutRGB16S {
public:
    CIBImageEXSRGB48() : CIBLayoutRGB16S(kSpaceSRGB) { SetColorFormat(kFormatRAW16); }
};
