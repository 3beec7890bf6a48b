/*
 * Turns the bottom-up 24-bit image into grey, YCC, 8-bit and 16-bit RGB images, and rotates or
 * resizes it. Each method hands this image and the destination to a shared template: grey and YCC
 * targets have conversions of their own, while the RGB targets share CIB_CopyTo. The ShortFix
 * methods add one step, deriving both sides from a length before the ordinary resize.
 */
#include "CIBImagesDIB8_0.h"

#include "CIBColourConversion_p.h"
#include "CIBCopyFamily_p.h"
#include "CIBImageEXSRGB48.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBImagesRAW8_8.h"
#include "CIBResizeAveFamily_p.h"
#include "CIBResizeNNFamily_p.h"
#include "CIBRotateFamily_p.h"

CIBImagesDIB8_0::CIBImagesDIB8_0() : CIBLayoutDIB8(kSpaceSRGB)
{
    SetColorFormat(kFormatDIB8);
}

void CIBImagesDIB8_0::CopyTo(CIBImageY8* destination)
{
    CIB_CopyToMono(this, destination);
}

void CIBImagesDIB8_0::CopyTo(CIBImageYCC24* destination)
{
    CIB_CopyRGBToYCC(this, destination);
}

void CIBImagesDIB8_0::CopyTo(CIBImagesDIB8_0* destination)
{
    CIB_CopyToSame(this, destination);
}

// The target differs in channel order, row direction and row padding, so the pixels cannot go over
// as one block: 5 pixels take 16 bytes a row here and 15 there.
void CIBImagesDIB8_0::CopyTo(CIBImagesRAW8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImagesDIB8_0::CopyTo(CIBImagesRAW8_8* destination)
{
    CIB_CopyTo(this, destination);
}

// The target's 10.6 format has 64 steps to a unit, so 255 corresponds to 16320, against 65280 in
// the 8.8 format of CIBImagesRAW8_8.
void CIBImagesDIB8_0::CopyTo(CIBImageEXSRGB48* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImagesDIB8_0::Rotation(CIBImagesDIB8_0* destination, double angle)
{
    CIB_RotateImageMain(this, destination, angle);
}

void CIBImagesDIB8_0::ResizeNN(CIBImagesDIB8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImagesDIB8_0::ResizeNN(CIBImagesRAW8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImagesDIB8_0::ResizeNN(CIBImagesRAW8_8* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImagesDIB8_0::ResizeNNShortFix(CIBImagesRAW8_0* destination, int length)
{
    int width, height;
    // Sets both sides from this image's size and length; until then they hold no value.
    CIBResizeChecks::shortSideSize(*this, length, width, height);
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImagesDIB8_0::ResizeNNShortFix(CIBImageEXSRGB48* destination, int length)
{
    int width, height;
    CIBResizeChecks::shortSideSize(*this, length, width, height);
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImagesDIB8_0::ResizeAve(CIBImagesRAW8_8* destination, int width, int height)
{
    CIB_ResizeAveBitmap(this, destination, width, height);
}

void CIBImagesDIB8_0::ResizeAveShortFix(CIBImagesRAW8_0* destination, int length)
{
    int width, height;
    CIBResizeChecks::shortSideSize(*this, length, width, height);
    CIB_ResizeAveBitmap(this, destination, width, height);
}
