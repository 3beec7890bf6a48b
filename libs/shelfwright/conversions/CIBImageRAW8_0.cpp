/*
 * Forwards the copies, nearest-neighbour resizes and rotation of the packed RGB image to shared
 * helpers and keeps no pixel logic here. For the typed overloads the destination's class names the
 * layout at compile time; the CIBImageBase overloads go through separate helpers that work from a
 * colour format known only at run time. Sizes, buffers and colour spaces are therefore the
 * helpers' concern.
 */
#include "CIBImageRAW8_0.h"

#include "CIBBaseDispatch_p.h"
#include "CIBCopyFamily_p.h"
#include "CIBImageBGRA8_0.h"
#include "CIBImageDIB8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImagesRAW8_0.h"
#include "CIBResizeNNFamily_p.h"
#include "CIBRotateFamily_p.h"

CIBImageRAW8_0::CIBImageRAW8_0()
{
    // Both constructors set the code, because code that holds only a CIBImageBase tells layouts
    // apart by it.
    SetColorFormat(kFormat);
}

CIBImageRAW8_0::CIBImageRAW8_0(colorSpace_t space) : CIBLayoutRGB8(space)
{
    SetColorFormat(kFormat);
}

void CIBImageRAW8_0::CopyTo(CIBImagesRAW8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_0::CopyTo(CIBImageRAW8_8* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_0::CopyTo(CIBImageRGBA8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_0::CopyTo(CIBImageBGRA8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_0::CopyTo(CIBImageRAW8_0* destination)
{
    // Same layout on both sides, so this takes the same-class helper and not the converting one.
    CIB_CopyToSame(this, destination);
}

void CIBImageRAW8_0::CopyTo(CIBImageDIB8_0* destination)
{
    CIB_CopyTo(this, destination);
}

void CIBImageRAW8_0::CopyTo(CIBImageBase* destination)
{
    CIB_CopyToBase(this, destination);
}

void CIBImageRAW8_0::CopyFrom(CIBImageBase* source)
{
    // The helpers take source before destination, so this image is the second argument here.
    CIB_CopyFromBase(source, this);
}

void CIBImageRAW8_0::ResizeNN(CIBImagesRAW8_0* destination, int width, int height)
{
    // The size is that of the result, not of this image.
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_0::ResizeNN(CIBImageRAW8_8* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_0::ResizeNN(CIBImageRGBA8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_0::ResizeNN(CIBImageBGRA8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_0::ResizeNN(CIBImageRAW8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_0::ResizeNN(CIBImageDIB8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_0::ResizeNNFrom(CIBImageBase* source, int width, int height)
{
    CIB_ResizeNNBitmapMainFastFromBase(source, this, width, height);
}

void CIBImageRAW8_0::Rotation(CIBImageRAW8_0* destination, double angle)
{
    CIB_RotateImageMain(this, destination, angle);
}
