#pragma once

#include "CIBImageLayouts.h"

class CIBMatrixY32;

// One 8-bit grey channel (colour space 99): luma images, masks and work
// images.
class CIBImageY8 : public CIBLayoutGrey8 {
public:
    CIBImageY8();

    void CopyTo(CIBImageY8* destination);
    void ResizeNN(CIBImageY8* destination, int width, int height);
    void MakeIntegralImage(CIBMatrixY32* sums);
    void MakeIntegralImage(CIBMatrixY32* sums, CIBMatrixY32* squares);
};
