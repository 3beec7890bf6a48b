/*
 * Converts a YCC image to RGB, and copies, rotates, resizes or table-maps it within YCC; only the
 * CopyTo into CIBImagesRAW8_0 changes what the elements mean.
 */
#include "CIBImageYCC24.h"

#include "CIB3DRGB.h"
#include "CIBColourConversion_p.h"
#include "CIBCopyFamily_p.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLutApply_p.h"
#include "CIBResizeNNFamily_p.h"
#include "CIBRotateFamily_p.h"

CIBImageYCC24::CIBImageYCC24() : CIBLayoutRGB8(kSpaceSRGB)
{
}

void CIBImageYCC24::CopyTo(CIBImagesRAW8_0* destination)
{
    CIB_CopyYCCToRGB(this, destination);
}

void CIBImageYCC24::CopyTo(CIBImageYCC24* destination)
{
    CIB_CopyToSame(this, destination);
}

void CIBImageYCC24::Rotation(CIBImageYCC24* destination, double angle)
{
    CIB_RotateImageMain(this, destination, angle);
}

void CIBImageYCC24::ResizeNN(CIBImageYCC24* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

// A sample is indexed as sample << 8, so a neutral Cb of 128 enters at 32768; the sum then loses
// 18 bits, 10 of weight and 8 of fraction.
void CIBImageYCC24::Apply3DLUT(CIBImageYCC24* destination, CIB3DRGB* table, CIBRect* rectangle)
{
    CIB_TetraIPLRGB(this, destination, table, rectangle);
}
