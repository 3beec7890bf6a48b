#pragma once

#include "CIBImageLayouts.h"

class CIBImagesDIB8_0;
class CIBImagesRAW8_8;
class CIBImageEXSRGB48;
class CIBImageY8;
class CIBImageYCC24;

// The engine's 8-bit RGB sensing image: red, green, blue, rows top-down,
// sRGB. The source of the YCbCr and grey analysis images and of the face
// detector's input.
class CIBImagesRAW8_0 : public CIBLayoutRGB8 {
public:
    CIBImagesRAW8_0();

    void CopyTo(CIBImageY8* destination);
    void CopyTo(CIBImageYCC24* destination);
    void CopyTo(CIBImagesRAW8_0* destination);
    void CopyTo(CIBImagesDIB8_0* destination);
    void CopyTo(CIBImagesRAW8_8* destination);
    void CopyTo(CIBImageEXSRGB48* destination);

    void Rotation(CIBImagesRAW8_0* destination, double angle);

    void ResizeNN(CIBImagesRAW8_0* destination, int width, int height);
    void ResizeNN(CIBImagesRAW8_8* destination, int width, int height);
    void ResizeNNShortFix(CIBImagesRAW8_0* destination, int length);
    void ResizeNNShortFix(CIBImageEXSRGB48* destination, int length);
    // Resizes an image of any colour format 0..6 into this one.
    void ResizeNNFrom(CIBImageBase* source, int width, int height);

    void ResizeAve(CIBImagesRAW8_8* destination, int width, int height);
    void ResizeAveShortFix(CIBImagesRAW8_0* destination, int length);
};
