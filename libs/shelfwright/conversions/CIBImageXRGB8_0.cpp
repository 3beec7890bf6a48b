/*
 * Forwards copies and nearest-neighbour resizes of the four-byte layout whose filler byte comes
 * first to the shared helpers. Typed overloads exist only for the sensing image, the working image
 * and this class itself. Other layouts are reached through CIBImageBase, where the colour format
 * decides at run time whether the pair is converted.
 */
#include "CIBImageXRGB8_0.h"

#include "CIBBaseDispatch_p.h"
#include "CIBCopyFamily_p.h"
#include "CIBImageRAW8_8.h"
#include "CIBImagesRAW8_0.h"
#include "CIBResizeNNFamily_p.h"

CIBImageXRGB8_0::CIBImageXRGB8_0()
{
    SetColorFormat(kFormat);
}

CIBImageXRGB8_0::CIBImageXRGB8_0(colorSpace_t space) : CIBLayoutXRGB8(space)
{
    SetColorFormat(kFormat);
}

void CIBImageXRGB8_0::CopyTo(CIBImagesRAW8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageXRGB8_0::CopyTo(CIBImageRAW8_8* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageXRGB8_0::CopyTo(CIBImageXRGB8_0* destination)
{
    CIB_CopyToSame(this, destination);
}

void CIBImageXRGB8_0::CopyTo(CIBImageBase* destination)
{
    CIB_CopyToBase(this, destination);
}

void CIBImageXRGB8_0::CopyFrom(CIBImageBase* source)
{
    // Source goes first in the helper's arguments, so this image is the one written.
    CIB_CopyFromBase(source, this);
}

void CIBImageXRGB8_0::ResizeNN(CIBImagesRAW8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageXRGB8_0::ResizeNN(CIBImageRAW8_8* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageXRGB8_0::ResizeNN(CIBImageXRGB8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageXRGB8_0::ResizeNNFrom(CIBImageBase* source, int width, int height)
{
    // Accepts more layouts than CopyFrom: a packed BGR source can be resized into this class but
    // not copied into it.
    CIB_ResizeNNBitmapMainFastFromBase(source, this, width, height);
}
