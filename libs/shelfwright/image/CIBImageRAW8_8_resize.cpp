/*
 * Resizes the working image into a destination, or another image into this one, through two
 * template families, one for ResizeNN and one for ResizeAve. Callers give either both sides or a
 * single length, from which shortSideSize works out the pair before the same resize runs. BGR8_0
 * and XRGB8_0 are copy targets without a ResizeNN overload.
 */
#include "CIBImageRAW8_8.h"

#include "CIBBaseDispatch_p.h"
#include "CIBImageBGRA8_0.h"
#include "CIBImageDIB8_0.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImagesRAW8_0.h"
#include "CIBResizeAveFamily_p.h"
#include "CIBResizeNNFamily_p.h"

void CIBImageRAW8_8::ResizeNN(CIBImageRAW8_8* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_8::ResizeNN(CIBImagesRAW8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_8::ResizeNN(CIBImageRAW8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_8::ResizeNN(CIBImageDIB8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_8::ResizeNN(CIBImageRGBA8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_8::ResizeNN(CIBImageBGRA8_0* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

void CIBImageRAW8_8::ResizeNNShortFix(CIBImageRAW8_8* destination, int length)
{
    int width, height;
    // Both variables are uninitialised until this call fills them from this image's size and
    // length, so it must come before the resize.
    CIBResizeChecks::shortSideSize(*this, length, width, height);
    CIB_ResizeNNBitmapMainFast(this, destination, width, height);
}

// The roles are reversed: this image is written, and source, known only by its base type, needs
// its layout found at run time.
void CIBImageRAW8_8::ResizeNNFrom(CIBImageBase* source, int width, int height)
{
    CIB_ResizeNNBitmapMainFastFromBase(source, this, width, height);
}

void CIBImageRAW8_8::ResizeAve(CIBImageRAW8_8* destination, int width, int height)
{
    CIB_ResizeAveBitmap(this, destination, width, height);
}

void CIBImageRAW8_8::ResizeAveShortFix(CIBImageRAW8_8* destination, int length)
{
    int width, height;
    CIBResizeChecks::shortSideSize(*this, length, width, height);
    CIB_ResizeAveBitmap(this, destination, width, height);
}
