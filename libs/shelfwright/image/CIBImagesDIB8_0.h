/*
 * Declares the 24-bit image whose methods read this image and write a destination, the pointer's
 * type choosing the target layout.
 */
#pragma once

#include "CIBImageLayouts.h"

// Pointers need no more than these declarations; code that creates a destination must include that
// class's own header.
class CIBImagesRAW8_0;
class CIBImagesRAW8_8;
class CIBImageEXSRGB48;
class CIBImageY8;
class CIBImageYCC24;

// The engine's 24-bit image: blue, green, red, rows bottom-up and padded to
// 4 bytes, sRGB; the input layout of face detection.
class CIBImagesDIB8_0 : public CIBLayoutDIB8 {
public:
    CIBImagesDIB8_0();

    void CopyTo(CIBImageY8* destination);
    void CopyTo(CIBImageYCC24* destination);
    void CopyTo(CIBImagesDIB8_0* destination);
    void CopyTo(CIBImagesRAW8_0* destination);
    void CopyTo(CIBImagesRAW8_8* destination);
    void CopyTo(CIBImageEXSRGB48* destination);

    void Rotation(CIBImagesDIB8_0* destination, double angle);

    // Grey and YCC targets have no resize here: resize into a CIBImagesDIB8_0 or CIBImagesRAW8_0
    // first, then use its CopyTo.
    void ResizeNN(CIBImagesDIB8_0* destination, int width, int height);
    void ResizeNN(CIBImagesRAW8_0* destination, int width, int height);
    void ResizeNN(CIBImagesRAW8_8* destination, int width, int height);
    void ResizeNNShortFix(CIBImagesRAW8_0* destination, int length);
    void ResizeNNShortFix(CIBImageEXSRGB48* destination, int length);

    void ResizeAve(CIBImagesRAW8_8* destination, int width, int height);
    void ResizeAveShortFix(CIBImagesRAW8_0* destination, int length);
};
