/*
 * Converts the working image to other layouts and back, rotates it and maps it through 3-D tables.
 * The methods hold no pixel loops: each passes this image and its counterpart to a shared
 * template, and the pointer's static type picks the instantiation. With a CIBImageBase pointer the
 * layout has to be found at run time instead. CopyFrom reverses the roles, with this image as the
 * destination.
 */
#include "CIBImageRAW8_8.h"

#include "CIB3DRGB.h"
#include "CIBBaseDispatch_p.h"
#include "CIBCopyFamily_p.h"
#include "CIBImageBGR8_0.h"
#include "CIBImageBGRA8_0.h"
#include "CIBImageDIB8_0.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImageXRGB8_0.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLutApply_p.h"
#include "CIBRotateFamily_p.h"

CIBImageRAW8_8::CIBImageRAW8_8() : CIBImageRAW8_8(kSpaceUnset)
{
}

CIBImageRAW8_8::CIBImageRAW8_8(colorSpace_t space) : CIBLayoutRGB16(space)
{
    SetColorFormat(kFormatRAW16);
    // The member is already constructed when the body runs; if its set-up throws for want of
    // memory, no image comes into being.
    extendedTable.SetUpLUT();
}

void CIBImageRAW8_8::CopyTo(CIBImageRAW8_8* destination)
{
    CIB_CopyToSame(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImagesRAW8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImageRAW8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImageDIB8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImageBGR8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImageRGBA8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImageBGRA8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImageXRGB8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_8::CopyTo(CIBImageBase* destination)
{
    CIB_CopyToBase(this, destination);
}

void CIBImageRAW8_8::CopyFrom(CIBImageBase* source)
{
    CIB_CopyFromBase(source, this);
}

void CIBImageRAW8_8::Rotation(CIBImageRAW8_8* destination, double angle)
{
    CIB_RotateImageMain(this, destination, angle);
}

void CIBImageRAW8_8::Apply3DLUT(CIBImageRAW8_8* destination, CIB3DRGB* table)
{
    CIB_TetraIPLRGB(this, destination, table, nullptr);
}

// The result starts at destination (0, 0): a rectangle from (10, 20) to (110, 70) fills its
// top-left 100 x 50 pixels, even when the destination is this image.
void CIBImageRAW8_8::Apply3DLUT(CIBImageRAW8_8* destination, CIB3DRGB* table, CIBRect* rectangle)
{
    CIB_TetraIPLRGB(this, destination, table, rectangle);
}

void CIBImageRAW8_8::Apply3DLUT(CIBImageRAW8_8* destination, CIB3DexsRGB* table)
{
    CIB_TetraIPLRGB(this, destination, table, nullptr);
}

void CIBImageRAW8_8::Apply3DLUT(CIBImageRAW8_8* destination, CIB3DexsRGB* table, CIBRect* rectangle)
{
    CIB_TetraIPLRGB(this, destination, table, rectangle);
}
