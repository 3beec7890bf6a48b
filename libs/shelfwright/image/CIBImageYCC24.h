#pragma once

#include "CIBImageLayouts.h"

class CIBImagesRAW8_0;
class CIB3DRGB;
struct CIBRect;

// The engine's 8-bit full-range YCbCr image: per pixel Y, Cb + 128 and
// Cr + 128, rows top-down. Its elements are not red, green and blue, so the
// colour-space step leaves them alone.
class CIBImageYCC24 : public CIBLayoutRGB8 {
public:
    static constexpr bool kHoldsRgb = false;

    CIBImageYCC24();

    void CopyTo(CIBImagesRAW8_0* destination);
    void CopyTo(CIBImageYCC24* destination);
    void Rotation(CIBImageYCC24* destination, double angle);
    void ResizeNN(CIBImageYCC24* destination, int width, int height);
    // Y, Cb and Cr taken as the three axes of the table.
    void Apply3DLUT(CIBImageYCC24* destination, CIB3DRGB* table, CIBRect* rectangle);
};
